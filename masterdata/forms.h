// Creation of the master-data forms and reports at start-up.
#pragma once

namespace ui {
class FormHost;
}

namespace masterdata {

// Creates every master-data form once in the host (under its instance name, "Form3") and registers the
// master-data reports (store/report_registry.h). Needs the data module.
void createForms(ui::FormHost& host);

} // namespace masterdata
