#include "repairs/forms.h"

#include "ui/form_host.h"

namespace repairs {

void createForms(ui::FormHost& host) {
    (void)host;
}

} // namespace repairs
