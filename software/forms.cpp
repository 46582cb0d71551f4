#include "software/forms.h"

#include "ui/form_host.h"

namespace software {

namespace {

constexpr ui::FieldMessage kFieldMessages[] = {
    {"Form41", "DBEdit7", "Szoftver.LICSZ", "Hibás a licencek száma adat !!!"},
    {"Form41", "DBEdit10", "Szoftver.BAR", "Hibás a beszerzési ár adat !!!"},
    {"Form41", "DBEdit13", "Szoftver.TERVEL", "Hibás a tervezett élettartam adat !!!"},
    {"Form41", "DBEdit16", "Szoftver.SZERT", "Hibás a számviteli érték adat !!!"},
};

} // namespace

std::span<const ui::FieldMessage> fieldMessages() {
    return kFieldMessages;
}

void createForms(ui::FormHost& host) {
    (void)host;
    ui::registerFieldMessages(fieldMessages());
}

} // namespace software
