// Creation of the backup, restore and backup log forms at start-up.
#pragma once

namespace ui {
class FormHost;
}

namespace housekeeping {

// Creates the backup form ("Form183"), the restore form ("Form184") and the backup log viewer
// ("Form182") once in the host. Needs the data module.
void createForms(ui::FormHost& host);

} // namespace housekeeping
