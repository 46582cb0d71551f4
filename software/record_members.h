// The software register's members of the record families: the add form (three pages, the
// associations staged, several copies in one save), the modify form ("Módosít", the associations
// and the update source changed in place) and the cascade delete form. The modify and delete forms
// show the record through the software record view.
#pragma once

#include "masterdata/record_add_form.h"
#include "masterdata/record_delete_form.h"
#include "masterdata/record_modify_form.h"

namespace ui {
class FormHost;
}

namespace software {

masterdata::RecordAddFormDef addMember(ui::FormHost* host);
masterdata::RecordModifyFormDef modifyMember(ui::FormHost* host);
masterdata::RecordDeleteFormDef deleteMember(ui::FormHost* host);

void createRecordForms(ui::FormHost& host);

} // namespace software
