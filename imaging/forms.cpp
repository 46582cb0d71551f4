/*
 * Hands the form host one form type, TForm900, with its shared instance name.
 */
#include "imaging/forms.h"

#include "imaging/form_names.h"
#include "imaging/scanner_form.h"

#include "ui/form_host.h"

namespace imaging {

void createForms(ui::FormHost& host) {
    host.createLater<TForm900>(QString::fromLatin1(names::Scanner));
}

} // namespace imaging
