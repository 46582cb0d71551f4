/*
 * Gathers the start-up of the invoice register: it creates the add and modify forms itself and
 * leaves the delete, search, sort and browse forms to the functions of their own units. Creation
 * is deferred by the host, so work on a finished form, such as fitting the input widths, is
 * registered to run once that form is made. The texts for refused item amounts are kept here as
 * well, keyed by form, control and field.
 */
#include "invoices/forms.h"

#include "invoices/browse_members.h"
#include "invoices/form_names.h"
#include "invoices/invoice_add_form.h"
#include "invoices/invoice_modify_form.h"
#include "invoices/record_delete_members.h"
#include "invoices/search_dialog_members.h"

#include "masterdata/form_parts.h"

#include "ui/error_handler.h"
#include "ui/form_host.h"

#include <QDialog>

namespace invoices {

namespace {

// An amount that is no whole number ("1 5": a blank between its digits) is refused with the words
// the other forms use for their number fields.
constexpr ui::FieldMessage kAmountMessages[] = {
    {form::InvoiceAdd, "MaskEdit4", "Szla_Tet.MENNY", "Hibás a mennyiség adat !!!"},
    {form::InvoiceAdd, "MaskEdit5", "Szla_Tet.EGYSAR", "Hibás az egység ár adat !!!"},
    {form::InvoiceAdd, "MaskEdit6", "Szla_Tet.NETTAR", "Hibás a nettó ár adat !!!"},
    {form::InvoiceAdd, "MaskEdit7", "Szla_Tet.AFASZ", "Hibás az ÁFA % adat !!!"},
    {form::InvoiceAdd, "MaskEdit8", "Szla_Tet.AFA", "Hibás az ÁFA adat !!!"},
    {form::InvoiceAdd, "MaskEdit9", "Szla_Tet.BRAR", "Hibás a bruttó ár adat !!!"},
    {form::InvoiceModify, "MaskEdit4", "Szla_Tet.MENNY", "Hibás a mennyiség adat !!!"},
    {form::InvoiceModify, "MaskEdit5", "Szla_Tet.EGYSAR", "Hibás az egység ár adat !!!"},
    {form::InvoiceModify, "MaskEdit6", "Szla_Tet.NETTAR", "Hibás a nettó ár adat !!!"},
    {form::InvoiceModify, "MaskEdit7", "Szla_Tet.AFASZ", "Hibás az ÁFA % adat !!!"},
    {form::InvoiceModify, "MaskEdit8", "Szla_Tet.AFA", "Hibás az ÁFA adat !!!"},
    {form::InvoiceModify, "MaskEdit9", "Szla_Tet.BRAR", "Hibás a bruttó ár adat !!!"},
};

} // namespace

void createForms(ui::FormHost& host) {
    host.createLater<InvoiceAddForm>(QString::fromLatin1(form::InvoiceAdd));
    host.createLater<InvoiceModifyForm>(QString::fromLatin1(form::InvoiceModify));
    createDeleteForm(host);
    createSearchSortForms(host);
    createBrowseForms(host);
    // Every input at least as wide as what it may hold.
    for (const char* name : {form::InvoiceAdd, form::InvoiceModify, form::InvoiceDelete})
        host.whenMade(QString::fromLatin1(name), [](QDialog& f) { masterdata::fitInputWidths(&f); });
    // The entries name MaskEdit4 to MaskEdit9 as InvoiceForm::buildItems numbers its six amounts
    // (i + 4), once for the add form and once for the modify form. Renumbering the inputs there
    // must be followed in this table.
    ui::registerFieldMessages(kAmountMessages);
}

} // namespace invoices
