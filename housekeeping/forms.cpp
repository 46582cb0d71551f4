#include "housekeeping/forms.h"

#include "ui/form_host.h"

namespace housekeeping {

void createForms(ui::FormHost& host) {
    (void)host;
}

} // namespace housekeeping
