#include "imaging/forms.h"

#include "ui/form_host.h"

namespace imaging {

// Each form of the subsystem adds its creation here.

void createForms(ui::FormHost& host) {
    (void)host;
}

} // namespace imaging
