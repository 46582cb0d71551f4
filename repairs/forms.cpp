// Creation of the repair and maintenance log's forms and reports at start-up.
#include "repairs/forms.h"

#include "repairs/form_names.h"
#include "repairs/record_members.h"
#include "repairs/repair_rules.h"
#include "repairs/reports.h"
#include "repairs/view_members.h"

#include "ui/error_handler.h"
#include "ui/form_host.h"

namespace repairs {

namespace {

// A typed repair date that is no day of the calendar is refused by its field with the words of the
// date check, so "2024.13.45" never reaches the key.
// The work hours take the add form's three digits: anything else is refused with its words.
constexpr ui::FieldMessage kFieldMessages[] = {
    {form_name::RepairModify, "DBEdit9", "Jav_karb.DAT", kDateFormatMessage},
    {form_name::RepairModify, "DBEdit11", "Jav_karb.FMUNKO", "Hibás a felhasznált munkaóra adat !!!"},
};

} // namespace

void createForms(ui::FormHost& host) {
    registerReports();
    createViewForms(host);
    createRecordForms(host);
    ui::registerFieldMessages(kFieldMessages);
}

} // namespace repairs
