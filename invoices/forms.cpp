#include "invoices/forms.h"

#include "invoices/form_names.h"
#include "invoices/invoice_add_form.h"
#include "invoices/invoice_modify_form.h"

#include "ui/form_host.h"

namespace invoices {

void createForms(ui::FormHost& host) {
    host.create<InvoiceAddForm>(QString::fromLatin1(names::InvoiceAdd));
    host.create<InvoiceModifyForm>(QString::fromLatin1(names::InvoiceModify));
}

} // namespace invoices
