#include "elements/forms.h"

#include "ui/form_host.h"

namespace elements {

namespace {

constexpr ui::FieldMessage kFieldMessages[] = {
    {"Form34", "DBEdit3", "Hardver_elem.GYARTEV", "Hibás a gyártás éve adat !!!"},
};

} // namespace

std::span<const ui::FieldMessage> fieldMessages() {
    return kFieldMessages;
}

void createForms(ui::FormHost& host) {
    (void)host;
    ui::registerFieldMessages(fieldMessages());
}

} // namespace elements
