// The element register's members of the record families: the add form (characteristics staged, the
// photo, the stock figures shown as zero), the navigator-post modify form with its characteristics
// and photo, the rename dialog that carries the name over to the element's characteristics and
// software rows in one unit of work, and the cascade delete form that keeps an element which has
// stock or movement items.
#pragma once

#include "masterdata/key_rename_dialog.h"
#include "masterdata/record_add_form.h"
#include "masterdata/record_delete_form.h"
#include "masterdata/record_modify_form.h"

namespace ui {
class FormHost;
}

namespace elements {

masterdata::RecordAddFormDef addMember(ui::FormHost* host);
masterdata::RecordModifyFormDef modifyMember(ui::FormHost* host);
masterdata::KeyRenameDialogDef renameMember();
masterdata::RecordDeleteFormDef deleteMember();

void createRecordForms(ui::FormHost& host);

} // namespace elements
