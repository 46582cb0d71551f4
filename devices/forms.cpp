#include "devices/forms.h"
#include "devices/browse_members.h"
#include "devices/current_value_members.h"
#include "devices/filter_builder_members.h"
#include "devices/search_dialog_members.h"

#include "ui/form_host.h"

namespace devices {

namespace {

constexpr ui::FieldMessage kFieldMessages[] = {
    {"Form31", "DBEdit4", "Hardver.GYARTEV", "Hibás a gyártás éve adat !!!"},
    {"Form31", "DBEdit7", "Hardver.BAR", "Hibás a beszerzési ár adat !!!"},
    {"Form31", "DBEdit10", "Hardver.TERVEL", "Hibás a tervezett élettartam adat !!!"},
    {"Form31", "DBEdit13", "Hardver.SZERT", "Hibás a számviteli érték adat !!!"},
};

} // namespace

std::span<const ui::FieldMessage> fieldMessages() {
    return kFieldMessages;
}

void createForms(ui::FormHost& host) {
    createSearchSortForms(host);
    createFilterForm(host);
    createBrowseForms(host);
    createCurrentValueForms(host);
    ui::registerFieldMessages(fieldMessages());
}

} // namespace devices
