// The invoice add form (see invoice_add_form.h).
#include "invoices/invoice_add_form.h"

#include "invoices/form_names.h"

#include "masterdata/staging.h"

#include "app/data_module.h"
#include "ui/field_binding.h"
#include "ui/table_events.h"

#include "dbase/database.h"
#include "dbase/table.h"

#include <QComboBox>

namespace invoices {

namespace {

InvoiceFormDef addFormDef() {
    InvoiceFormDef d;
    d.form = QString::fromLatin1(form::InvoiceAdd);
    d.caption = QStringLiteral(" Számla adatok felvétele:");
    d.messageCaption = QStringLiteral("Számla adatok felvétele:");
    d.supplierData = {QStringLiteral("Edit2"), QStringLiteral("Edit3"), QStringLiteral("Edit4"),
                      QStringLiteral("Edit5"), QStringLiteral("Edit6"), QStringLiteral("Edit7")};
    d.number = QStringLiteral("Edit8");
    d.references = {QStringLiteral("Edit11"), QStringLiteral("Edit12"), QStringLiteral("Edit13")};
    d.article = QStringLiteral("Edit14");
    d.itemName = QStringLiteral("Edit15");
    d.remark = QStringLiteral("Edit22");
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
    return QString::number(staging().active() ? staging().recordCount() + 1 : 1);
}

void InvoiceAddForm::clearAll() {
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
        const long long next = t.recordCount() + 1;
        t.insert();
        t.setInt("TETSZ", next);
    }
    try {
        if (!editRow_) linkItem(t);
        writeItem(amounts);
    } catch (...) {
        // No half-filled row stays behind.
        if (t.state() != dbase::State::Browse) t.cancel();
        throw;
    }
}

void InvoiceAddForm::saveInvoice() {
    dbase::Table& h = heads();
    const std::uint32_t before = h.recNo();
    NumberCheck check = NumberCheck::Free;
    try {
        dbase::UnitOfWork work(*h.database());
        check = checkNumber(0);
        if (check == NumberCheck::Free) {
            ui::TableEvents& events = ui::TableEvents::of(h);
            events.insert();
            writeHead();
            events.post();
            masterdata::copyStagedRows(staging(), items(), [this](dbase::Table& row) { linkItem(row); });
            work.commit();
        }
    } catch (...) {
        afterRollback(before);
        throw;
    }
    // The refusal is shown once the unit of work has let the folder go.
    if (check != NumberCheck::Free) return reportNumber(check);
    ui::TableEvents::of(h).refresh();
    emptyAfterSave();
    clearAll();
}

void InvoiceAddForm::resetForm() {
    masterdata::emptyStaging(staging());
    clearAll();
}

} // namespace invoices
