// Typing text into a control the way the keyboard does, accented letters included (QTest's own
// keyClicks takes ASCII only).
#pragma once

#include <QString>

class QWidget;

namespace testsupport {

void typeText(QWidget* widget, const QString& text);
// Types over an input's text: focus by Tab, a line edit's text selected and typed over (an empty
// text deletes it), anything else typed into.
void typeOver(QWidget* input, const QString& text);

} // namespace testsupport
