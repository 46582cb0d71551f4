// The add and modify forms of the master data (manufacturers, suppliers, users, address
// directory) as members of the record add and record modify families. The building parts those
// families share with every register's members are in record_parts.h.
#pragma once

#include "masterdata/record_modify_form.h"
#include "masterdata/record_parts.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace masterdata {

// --- Members ------------------------------------------------------------------------------------

// Add forms: manufacturer TForm15, supplier TForm19, user TForm12, directory entry TForm185.
RecordAddFormDef manufacturerAddForm();
RecordAddFormDef supplierAddForm();
RecordAddFormDef userAddForm();
RecordAddFormDef directoryAddForm();
std::vector<RecordAddFormDef> recordAddMembers();

// Modify forms: manufacturer TForm17, supplier TForm21 and directory TForm187 (navigator-post),
// user TForm13 ("Módosít").
RecordModifyFormDef manufacturerModifyForm();
RecordModifyFormDef supplierModifyForm();
RecordModifyFormDef directoryModifyForm();
RecordModifyFormDef userModifyForm();
std::vector<RecordModifyFormDef> recordModifyMembers();

// Create the members in the host under their instance names. Need the data module.
void createRecordAddForms(ui::FormHost& host);
void createRecordModifyForms(ui::FormHost& host);

} // namespace masterdata
