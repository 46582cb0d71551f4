// Read-only inputs look read-only: the window's colour behind their text instead of the white of an
// input that takes typing, as the platform draws them, so that a user sees where typing goes. The
// look follows the input's read-only switch whenever it changes. An input whose background was set
// on purpose (the required inputs) keeps it.
#pragma once

class QWidget;

namespace ui {

// Gives the look to every line edit, text edit and editable combo box under `form` that is
// read-only now, and keeps it in step with their read-only switch from then on.
void readOnlyLook(QWidget* form);
// Whether an input shows the read-only look.
bool looksReadOnly(const QWidget* input);

} // namespace ui
