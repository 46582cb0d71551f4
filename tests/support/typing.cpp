/*
 * Sends a widget the key events of a text one character at a time; typeOver() first takes the
 * focus and selects what a line edit holds.
 */
#include "typing.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        // 'a' goes as a plain key click; 'á' (0xE1) takes the other branch, its text carried by
        // the event.
        if (c.unicode() < 0x80 && c.unicode() >= 0x20) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void typeOver(QWidget* input, const QString& text) {
    ASSERT_NE(input, nullptr);
    input->setFocus(Qt::TabFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(input)) {
        e->selectAll();
        if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
    }
    typeText(input, text);
}

} // namespace testsupport
