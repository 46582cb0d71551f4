#include "devices/forms.h"
#include "devices/browse_members.h"
#include "devices/characteristics_import_form.h"
#include "devices/current_value_members.h"
#include "devices/filter_builder_members.h"
#include "devices/form_names.h"
#include "devices/record_members.h"
#include "devices/reports.h"
#include "devices/search_dialog_members.h"

#include "ui/form_host.h"

namespace devices {

namespace {

constexpr ui::FieldMessage kFieldMessages[] = {
    {form_name::DeviceModify, "DBEdit4", "Hardver.GYARTEV", "Hibás a gyártás éve adat !!!"},
    {form_name::DeviceModify, "DBEdit7", "Hardver.BAR", "Hibás a beszerzési ár adat !!!"},
    {form_name::DeviceModify, "DBEdit10", "Hardver.TERVEL", "Hibás a tervezett élettartam adat !!!"},
    {form_name::DeviceModify, "DBEdit13", "Hardver.SZERT", "Hibás a számviteli érték adat !!!"},
};

// A date that is not a day of the calendar is refused with the same words as on the add form.
constexpr ui::FieldMessage kDateMessages[] = {
    {form_name::DeviceModify, "DBEdit5", "Hardver.BESZDAT", "Hibás a beszerzés dátuma adat !!!"},
    {form_name::DeviceModify, "DBEdit9", "Hardver.HVETDAT", "Hibás a használatba vétel dátuma adat !!!"},
};

} // namespace

std::span<const ui::FieldMessage> fieldMessages() {
    return kFieldMessages;
}

std::span<const ui::FieldMessage> dateFieldMessages() {
    return kDateMessages;
}

void createForms(ui::FormHost& host) {
    registerReports();
    // Before the record forms: the add form's import button looks for the import form when it is made.
    createCharacteristicsImportForms(host);
    createRecordForms(host);
    createSearchSortForms(host);
    createFilterForm(host);
    createBrowseForms(host);
    createCurrentValueForms(host);
    ui::registerFieldMessages(fieldMessages());
    ui::registerFieldMessages(dateFieldMessages());
}

} // namespace devices
