// Typing text into a control the way the keyboard does, accented letters included (QTest's own
// keyClicks takes ASCII only).
#pragma once

#include <QString>

class QWidget;

namespace testsupport {

void typeText(QWidget* widget, const QString& text);

} // namespace testsupport
