// Creation of the diary's forms at start-up.
#pragma once

namespace ui {
class FormHost;
}

namespace diary {

// Creates every diary form once in the host (under its instance name) and registers the print of an
// entry. Needs the data module.
void createForms(ui::FormHost& host);

} // namespace diary
