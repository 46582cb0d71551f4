#include "invoices/forms.h"

#include "ui/form_host.h"

namespace invoices {

// Each form family adds its creation function here.

void createForms(ui::FormHost& host) {
    (void)host;
}

} // namespace invoices
