#include "invoices/forms.h"

#include "invoices/form_names.h"
#include "invoices/invoice_add_form.h"
#include "invoices/invoice_modify_form.h"
#include "invoices/record_delete_members.h"
#include "invoices/search_dialog_members.h"

#include "ui/form_host.h"

namespace invoices {

void createForms(ui::FormHost& host) {
    host.create<InvoiceAddForm>(QString::fromLatin1(form::InvoiceAdd));
    host.create<InvoiceModifyForm>(QString::fromLatin1(form::InvoiceModify));
    createDeleteForm(host);
    createSearchSortForms(host);
}

} // namespace invoices
