// Read-only inputs look read-only and follow their switch; a background of an input's own stays.
#include "ui/read_only_look.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// One input for each case: a writable one, a read-only line, a read-only memo, a read-only one
// with its own background, and an editable combo box.
TEST(ReadOnlyLook, ReadOnlyInputsTakeTheWindowsColourAndGiveItBack) {
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit;
    auto* shown = new QLineEdit;
    shown->setReadOnly(true);
    auto* memo = new QPlainTextEdit;
    memo->setReadOnly(true);
    auto* required = new QLineEdit;
    required->setReadOnly(true);
    // The colour is set before readOnlyLook() runs, so the look finds a background that is already
    // the input's own and has to leave it.
    QPalette yellow = required->palette();
    yellow.setColor(QPalette::Base, QColor(255, 255, 225));
    required->setPalette(yellow);
    auto* combo = new QComboBox;
    combo->setEditable(true);
    // An editable combo box has its read-only switch on the inner line edit, while the look is
    // checked on the combo box as a whole.
    combo->lineEdit()->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, shown, memo, required, combo})
        layout->addWidget(w);
    // Both colours are read before the look is applied, as it changes palettes. They are the
    // reference for all checks below.
    const QColor white = edit->palette().color(QPalette::Base);
    const QColor window = form.palette().color(QPalette::Window);
    ASSERT_NE(white, window) << "the style must tell the two apart for the test to mean anything";

    ui::readOnlyLook(&form);
    EXPECT_FALSE(ui::looksReadOnly(edit));
    EXPECT_EQ(edit->palette().color(QPalette::Base), white);
    for (QWidget* w : std::initializer_list<QWidget*>{shown, memo, combo}) {
        EXPECT_TRUE(ui::looksReadOnly(w)) << w->metaObject()->className();
        EXPECT_EQ(w->palette().color(QPalette::Base), window) << w->metaObject()->className();
    }
    EXPECT_FALSE(ui::looksReadOnly(required));
    EXPECT_EQ(required->palette().color(QPalette::Base), QColor(255, 255, 225));

    // The look follows the switch both ways.
    edit->setReadOnly(true);
    // readOnlyLook() is not called again: the one call above must also cover later changes of the
    // switch.
    EXPECT_TRUE(ui::looksReadOnly(edit));
    EXPECT_EQ(edit->palette().color(QPalette::Base), window);
    shown->setReadOnly(false);
    EXPECT_FALSE(ui::looksReadOnly(shown));
    // This input was read-only from the start, so its ordinary colour has to be recovered, not
    // merely left alone.
    EXPECT_EQ(shown->palette().color(QPalette::Base), white);
    memo->setReadOnly(false);
    EXPECT_EQ(memo->palette().color(QPalette::Base), white);
}

} // namespace
