/*
 * Registers the module's reports, then builds its record, browse, movement and warehouse forms in
 * the given host, with the field messages registered in between.
 */
#include "elements/forms.h"
#include "elements/browse_members.h"
#include "elements/form_names.h"
#include "elements/movement_views.h"
#include "elements/record_members.h"
#include "elements/reports.h"

#include "elements/warehouse_forms.h"

#include "ui/form_host.h"

namespace elements {

namespace {

// Static storage, so the span from fieldMessages() stays valid for the whole run.
constexpr ui::FieldMessage kFieldMessages[] = {
    {form_name::ElementModify, "DBEdit3", "Hardver_elem.GYARTEV", "Hibás a gyártás éve adat !!!"},
};

} // namespace

std::span<const ui::FieldMessage> fieldMessages() {
    return kFieldMessages;
}

void createForms(ui::FormHost& host) {
    registerReports();
    createRecordForms(host);
    createBrowseForms(host);
    createMovementViews(host);
    ui::registerFieldMessages(fieldMessages());
    createWarehouseForms(host);
}

} // namespace elements
