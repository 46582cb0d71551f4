/*
 * Describes the invoice delete form as data and leaves the work to the general
 * masterdata::RecordDeleteForm. invoiceDeleteDef() fills in the tables, fields, texts and options,
 * and createDeleteForm() hands that definition to the form host. What the general form has no
 * setting for, the item grid and the totals, is added by the extend callback, which borrows the
 * builders of the invoice views.
 */
#include "invoices/record_delete_members.h"

#include "invoices/form_names.h"
#include "invoices/invoice_views.h"

#include "masterdata/form_parts.h"

#include "store/data_module.h"
#include "ui/form_host.h"

namespace invoices {

masterdata::RecordDeleteFormDef invoiceDeleteDef() {
    using Field = masterdata::DeleteFormField;
    masterdata::RecordDeleteFormDef d;
    d.instance = QString::fromLatin1(form::InvoiceDelete);
    d.caption = QStringLiteral(" Számla adatok törlése:");
    d.table = "tbl_Szla";
    // Works together with d.details below, which names the item table whose records go with the
    // head.
    d.variant = masterdata::RecordDeleteFormDef::Variant::Cascade;
    d.navigator = false;
    d.countCaption = QStringLiteral("Tárolt számla adatok száma");
    const std::pair<const char*, const char*> fields[] = {{"Szállító", "SZALL"},
                                                          {"Adószám", "ADOSZ"},
                                                          {"Bankszámla szám", "BANKSZLA"},
                                                          {"Ir. sz.", "IRSZ"},
                                                          {"Település", "TELEP"},
                                                          {"Utca", "UTCA"},
                                                          {"Ház szám", "HAZSZ"},
                                                          {"Számla száma", "SZLASZ"},
                                                          {"Számla kelte", "SZLAKELET"},
                                                          {"Teljesítés kelte", "TKELET"},
                                                          {"Fizetési határidő", "FIZHI"},
                                                          {"Fizetés módja", "FIZMOD"},
                                                          {"Rendelés szám", "RENDSZAM"},
                                                          {"Szállítólevél szám", "SZLEVSZ"},
                                                          {"Kereskedő azonosító", "KERESKAZ"}};
    // The counter numbers the inputs in list order, from Edit1 for SZALL to Edit15 for KERESKAZ. A
    // field put in the middle renames all inputs after it.
    int n = 0;
    for (const auto& [label, field] : fields)
        d.fields.push_back(
            Field{QStringLiteral("Edit") + QString::number(++n), QString::fromUtf8(label), field});
    d.details = {"tbl_Szla_Tet"};
    d.emptyMessage = QStringLiteral("Üres a számla adatbázis !!!");
    d.emptyCaption = QStringLiteral("Számla törlés:");
    d.question = QStringLiteral("Biztosan törli az adatokat ?");
    d.questionCaption = QStringLiteral("Számla adatok törlése:");
    d.deleteHint = QStringLiteral("Számla adatainak törlése az adatbázisból !");
    d.doneMessage = QStringLiteral("A számla adatainak törlése megtörtént !!!");
    d.doneCaption = QStringLiteral("Számla adatok törlése:");
    d.closeAfterDelete = true;
    // Captures nothing and asks for the data module only when it is called, so the definition
    // itself can be built without touching the tables. The grid is added before the totals, which
    // puts the totals under it.
    d.extend = [](masterdata::RecordDeleteForm& form, const masterdata::FormPages& pages) {
        QVBoxLayout& layout = *pages.otherPage;
        store::TDataModule2& dm = store::DataModule2();
        addItemGrid(&form, layout, dm.tbl_Szla_Tet, QStringLiteral("DBGrid1"), QStringLiteral("Egységár"));
        addHeadTotals(&form, layout, dm.tbl_Szla);
    };
    return d;
}

// The host gets the same form name that the definition carries as its instance, so the two have to
// change together.
void createDeleteForm(ui::FormHost& host) {
    host.createLater<masterdata::RecordDeleteForm>(QString::fromLatin1(form::InvoiceDelete),
                                                   invoiceDeleteDef());
}

} // namespace invoices
