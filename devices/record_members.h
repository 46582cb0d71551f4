// The device register's members of the record families: the add form (three tabs, users and
// characteristics staged, the photo, several copies in one save), the modify form ("Módosít", with
// the users' and characteristics' pickers and the full photo popup) and the cascade delete form.
#pragma once

#include "masterdata/record_add_form.h"
#include "masterdata/record_delete_form.h"
#include "masterdata/record_modify_form.h"

namespace ui {
class FormHost;
}

namespace devices {

masterdata::RecordAddFormDef addMember(ui::FormHost* host);
masterdata::RecordModifyFormDef modifyMember(ui::FormHost* host);
masterdata::RecordDeleteFormDef deleteMember();

// The date checks of a device's purchase date and date put into use (texts "yyyy.MM.dd"; "" and
// ".  ." are no date): each given date must be a calendar date, and the purchase may not come after
// the use when both are given. Shows the first failure's message; false then.
bool datesPass(const QString& purchase, const QString& inUse);

void createRecordForms(ui::FormHost& host);

} // namespace devices
