// The invoice add form (see invoice_add_form.h).
#include "invoices/invoice_add_form.h"

#include "invoices/form_names.h"

#include "masterdata/staging.h"

#include "store/data_module.h"
#include "ui/field_binding.h"
#include "ui/table_events.h"

#include "dbase/table.h"

#include <QComboBox>

namespace invoices {

namespace {

// The edit numbers expand in nameEdits: supplierData 2 gives Edit2 to Edit7 and references 11
// gives Edit11 to Edit13. They must not overlap, because InvoiceForm finds its inputs by these
// names.
InvoiceFormDef addFormDef() {
    InvoiceFormDef d;
    d.form = QString::fromLatin1(form::InvoiceAdd);
    d.setCaptions(QStringLiteral("Számla adatok felvétele:"));
    d.nameEdits(
        {.supplierData = 2, .number = 8, .references = 11, .article = 14, .itemName = 15, .remark = 22});
    d.itemGroup = QStringLiteral(" Számla tételek rögzítése ");
    d.itemStore = {QStringLiteral("BitBtn2"), QStringLiteral("Tárolás"),
                   QStringLiteral("Megadott számla tétel adatok tárolása !")};
    d.itemDiscard = {QStringLiteral("BitBtn4"), QStringLiteral("Elvetés"),
                     QStringLiteral("Megadott számla tétel adatok elvetése !")};
    d.save = {QStringLiteral("BitBtn5"), QStringLiteral("Tárol"),
              QStringLiteral("Megadott adatok tárolása !")};
    d.reset = {QStringLiteral("BitBtn6"), QStringLiteral("Alaphelyzet"),
               QStringLiteral("Megadott adatok elvetése !")};
    d.resetQuestion = QStringLiteral(
        "A számla eddig tárolt minden adata elfog veszni (a rögzített tételek is). Biztosan folytatja ?");
    return d;
}

} // namespace

InvoiceAddForm::InvoiceAddForm(QWidget* parent) : InvoiceForm(addFormDef(), parent) {}

QString InvoiceAddForm::idleItemNumber() const {
    // With three rows staged the next item is number 4; a staging table that is not open counts as
    // empty and gives 1.
    return QString::number(staging().active() ? staging().recordCount() + 1 : 1);
}

void InvoiceAddForm::clearAll() {
    // Ends a row edit first, since showItemSummary shows the next item number only while no row is
    // being edited.
    endItemEdit();
    clearHead();
    clearItemInputs();
    showRecordCount();
    showItemSummary();
}

void InvoiceAddForm::FormShow() {
    // Rows a crash or another owner left behind belong to no invoice of this entry.
    masterdata::emptyStaging(staging());
    reloadSuppliers();
    clearAll();
    supplierBox()->setFocus(Qt::OtherFocusReason);
}

void InvoiceAddForm::storeItem(const ItemAmounts& amounts) {
    dbase::Table& t = staging();
    if (editRow_) {
        t.gotoRecNo(*editRow_);
        t.edit();
    } else {
        // Counted before insert(), so the new row itself cannot enter the count.
        const long long next = t.recordCount() + 1;
        t.insert();
        t.setInt("TETSZ", next);
    }
    // Only a new row is linked to the supplier and number here; an edited row keeps its link, and
    // saving links the copied rows again.
    writeItem(amounts, !editRow_);
}

void InvoiceAddForm::saveInvoice() {
    dbase::Table& h = heads();
    // The 0 stands for a head that has no record yet. h.recNo() is taken before the insert moves
    // the cursor, so a failed save can return to the row shown before.
    const bool saved = saveInUnitOfWork(0, h.recNo(), [this, &h] {
        ui::TableEvents& events = ui::TableEvents::of(h);
        events.insert();
        writeHead();
        events.post();
        // Linking at copy time gives the items the supplier and number as they stand at saving,
        // even if the head was changed after an item was staged.
        masterdata::copyStagedRows(staging(), items(), [this](dbase::Table& row) { linkItem(row); });
    });
    // A refused number leaves the head and the staged items in place, so the user can correct the
    // number and save again.
    if (!saved) return;
    ui::TableEvents::of(h).refresh();
    emptyAfterSave();
    clearAll();
}

void InvoiceAddForm::resetForm() {
    masterdata::emptyStaging(staging());
    clearAll();
}

} // namespace invoices
