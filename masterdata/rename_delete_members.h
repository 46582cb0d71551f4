// The master-data members of the key rename dialog and record delete form families: the
// manufacturer, supplier and directory rename dialogs with the supplier's tax-number and
// bank-account dialogs, and the delete forms of manufacturers, suppliers, users and directory
// entries.
#pragma once

#include "masterdata/key_rename_dialog.h"
#include "masterdata/record_delete_form.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace masterdata {

// Form18, Form22, Form23, Form24, Form188.
const std::vector<KeyRenameDialogDef>& keyRenameMembers();
// Form16, Form20, Form14, Form189.
const std::vector<RecordDeleteFormDef>& recordDeleteMembers();

// Create the members in the host under their instance names. Need the data module.
void createRenameDialogs(ui::FormHost& host);
void createDeleteForms(ui::FormHost& host);

} // namespace masterdata
