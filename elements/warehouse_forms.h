// Creation of the small warehouse's forms (receipt, issue, hand-over, reversal chooser and the two
// reversal forms) over the data module's tables.
#pragma once

namespace ui {
class FormHost;
}

namespace elements {

void createWarehouseForms(ui::FormHost& host);

} // namespace elements
