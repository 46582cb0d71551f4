// Creation of the statistics forms at start-up.
#pragma once

namespace ui {
class FormHost;
}

namespace statistics {

// Creates the share-of-whole forms and every statistics form once in the host. Needs the data module.
void createForms(ui::FormHost& host);

} // namespace statistics
