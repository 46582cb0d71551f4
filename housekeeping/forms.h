// Creation of the housekeeping forms at start-up: the register exports, reindex, purge, undelete,
// backup, restore and the backup log.
#pragma once

namespace ui {
class FormHost;
}

namespace housekeeping {

// Creates the eight register export dialogs ("Form58" to "Form64", "Form163"), the reindex, purge
// and undelete forms ("Form65", "Form66", "Form67"), the backup form ("Form183"), the restore form
// ("Form184") and the backup log viewer ("Form182") once in the host.
// Needs the data module.
void createForms(ui::FormHost& host);

} // namespace housekeeping
