#include "invoices/forms.h"

#include "invoices/browse_members.h"
#include "invoices/form_names.h"
#include "invoices/invoice_add_form.h"
#include "invoices/invoice_modify_form.h"
#include "invoices/record_delete_members.h"
#include "invoices/search_dialog_members.h"

#include "masterdata/form_parts.h"

#include "ui/form_host.h"

#include <QDialog>

namespace invoices {

void createForms(ui::FormHost& host) {
    host.createLater<InvoiceAddForm>(QString::fromLatin1(form::InvoiceAdd));
    host.createLater<InvoiceModifyForm>(QString::fromLatin1(form::InvoiceModify));
    createDeleteForm(host);
    createSearchSortForms(host);
    createBrowseForms(host);
    // Every input at least as wide as what it may hold.
    for (const char* name : {form::InvoiceAdd, form::InvoiceModify, form::InvoiceDelete})
        host.whenMade(QString::fromLatin1(name), [](QDialog& f) { masterdata::fitInputWidths(&f); });
}

} // namespace invoices
