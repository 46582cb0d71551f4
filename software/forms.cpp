// The software register's forms, registered at start-up and made on first use, and the words of its
// inputs' errors.
#include "software/forms.h"

#include "software/browse_members.h"
#include "software/collected_views.h"
#include "software/current_value_members.h"
#include "software/filter_builder_members.h"
#include "software/form_names.h"
#include "software/list_reports.h"
#include "software/picker_members.h"
#include "software/record_members.h"
#include "software/search_dialog_members.h"

#include "ui/form_host.h"

namespace software {

namespace {

constexpr ui::FieldMessage kFieldMessages[] = {
    {form_name::SoftwareModify, "DBEdit7", "Szoftver.LICSZ", "Hibás a licencek száma adat !!!"},
    {form_name::SoftwareModify, "DBEdit10", "Szoftver.BAR", "Hibás a beszerzési ár adat !!!"},
    {form_name::SoftwareModify, "DBEdit13", "Szoftver.TERVEL", "Hibás a tervezett élettartam adat !!!"},
    {form_name::SoftwareModify, "DBEdit16", "Szoftver.SZERT", "Hibás a számviteli érték adat !!!"},
};

// A date that is not a day of the calendar is refused with the add form's words.
constexpr ui::FieldMessage kDateMessages[] = {
    {form_name::SoftwareModify, "DBEdit9", "Szoftver.BESZDAT", "Hibás a beszerzés dátuma adat !!!"},
    {form_name::SoftwareModify, "DBEdit12", "Szoftver.HVETDAT", "Hibás a haználatba vétel dátuma adat !!!"},
};

} // namespace

std::span<const ui::FieldMessage> fieldMessages() {
    return kFieldMessages;
}

void createForms(ui::FormHost& host) {
    createPickerForms(host);
    createRecordForms(host);
    registerReports();
    createSearchSortForms(host);
    createFilterForm(host);
    createBrowseForms(host);
    createCurrentValueForms(host);
    createCollectedViews(host);
    ui::registerFieldMessages(fieldMessages());
    ui::registerFieldMessages(kDateMessages);
}

} // namespace software
