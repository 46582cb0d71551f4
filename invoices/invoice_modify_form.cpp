// The invoice modify form (see invoice_modify_form.h).
#include "invoices/invoice_modify_form.h"

#include "invoices/form_names.h"

#include "masterdata/staging.h"

#include "store/data_module.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "dbase/table_state.h"

#include <QComboBox>
#include <QLineEdit>

#include <set>

namespace invoices {

namespace {

// Holds what sets this form apart from its InvoiceForm base: the input numbers, captions, button
// texts and the question asked before a reset. The constructor passes it up once, and the methods
// below read it back through def().
InvoiceFormDef modifyFormDef() {
    InvoiceFormDef d;
    d.form = QString::fromLatin1(form::InvoiceModify);
    d.setCaptions(QStringLiteral("Számla adatok módosítása:"));
    d.nameEdits(
        {.supplierData = 1, .number = 7, .references = 8, .article = 11, .itemName = 12, .remark = 13});
    d.itemGroup = QStringLiteral(" Számla tételek módosítása ");
    d.itemStore = {QStringLiteral("BitBtn4"), QStringLiteral("Módosítás"),
                   QStringLiteral("Módosított számla tétel adatok tárolása !")};
    d.itemDiscard = {QStringLiteral("BitBtn5"), QStringLiteral("Elvetés"),
                     QStringLiteral("Módosított számla tétel adatok elvetése !")};
    d.save = {QStringLiteral("BitBtn2"), QStringLiteral("Módosítás"),
              QStringLiteral(" Számla adatok módosításának végrehajtása !")};
    d.reset = {QStringLiteral("BitBtn3"), QStringLiteral("Alaphelyzet"),
               QStringLiteral("Módosított adatok elvetése !")};
    d.resetQuestion = QStringLiteral(
        "A számla eddig módosított minden adata elfog veszni (a rögzített tételek is). Biztosan folytatja ?");
    return d;
}

} // namespace

InvoiceModifyForm::InvoiceModifyForm(QWidget* parent) : InvoiceForm(modifyFormDef(), parent) {}

QString InvoiceModifyForm::idleItemNumber() const {
    return QStringLiteral("0");
}

// Each show starts again from the stored invoice, because load() empties the staging table and the
// inputs before it fills them.
void InvoiceModifyForm::FormShow() {
    load();
    // Not the supplier box: entering it would replace the stored supplier data at once.
    edit(def().number)->setFocus(Qt::OtherFocusReason);
}

void InvoiceModifyForm::resetForm() {
    load();
}

// Brings the form to the state of the stored invoice, both on show and on reset. Everything left
// from before is cleared first, so when no head record is current the form simply stays empty.
void InvoiceModifyForm::load() {
    endItemEdit();
    showRecordCount();
    reloadSuppliers();
    clearHead();
    clearItemInputs();
    // The keys are record numbers of the staging table, so the map has to be emptied together with
    // it. A leftover entry could tie a new staged row to the wrong stored item at the save.
    storedItem_.clear();
    masterdata::emptyStaging(staging());

    dbase::Table& h = heads();
    // The number is kept because the save has to come back to this very record. 0 stands for no
    // current invoice and skips the copying below.
    headRec_ = h.active() ? h.recNo() : 0;
    if (headRec_ != 0) {
        showHead(h);

        // The invoice's items as its detail view shows them, each remembered by its record.
        dbase::Table& s = staging();
        std::unique_ptr<dbase::Table> stored = dbase::Table::cursorOf(items());
        dbase::UnitOfWork work(*s.database());
        for (stored->first(); !stored->eof(); stored->next()) {
            s.insert();
            masterdata::copySharedFields(*stored, s);
            s.post();
            // Read after the post, when the new row has its record number. If stored item 41
            // becomes staged row 3, storedItem_[3] is 41.
            storedItem_[s.recNo()] = stored->recNo();
        }
        work.commit();
        ui::TableEvents::of(s).refresh();
    }
    showItemSummary();
}

void InvoiceModifyForm::storeItem(const ItemAmounts& amounts) {
    dbase::Table& t = staging();
    // The row opened for editing comes first, otherwise the grid's current row is taken.
    const std::uint32_t row = editRow_ ? *editRow_ : t.recNo();
    if (row == 0 || !t.gotoRecNo(row)) return; // no staged row to change
    t.edit();
    writeItem(amounts, true);
}

// Runs inside the unit of work of saveInvoice(). Say items 41, 42 and 43 were loaded as rows 1, 2
// and 3 and the user deleted row 2: rows 1 and 3 are written into 41 and 43, kept holds those two,
// and the last loop removes 42.
void InvoiceModifyForm::writeBackItems() {
    dbase::Table& s = staging();
    dbase::Table& it = items();
    // The master link and the filter are lifted so that the record numbers are looked up in the
    // whole table, not just in the current detail view. The guard remembers both, and the
    // position, for restore().
    dbase::TableStateGuard keep(it, dbase::Keep::Master | dbase::Keep::Filter | dbase::Keep::Position);
    it.setMasterSource(nullptr);
    it.setFiltered(false);
    std::set<std::uint32_t> kept;
    for (std::uint32_t rec : masterdata::stagedRows(s)) {
        s.gotoRecNo(rec);
        const auto from = storedItem_.find(rec);
        if (from != storedItem_.end() && it.gotoRecNo(from->second)) {
            it.edit();
            kept.insert(from->second);
        } else {
            // A row without a remembered item, or whose item can't be reached any more, is stored
            // as a new item.
            it.insert();
        }
        masterdata::copySharedFields(s, it);
        // Linked after the copy, so that no copied field can overwrite the link to the head.
        linkItem(it);
        it.post();
        s.remove();
    }
    // The items the user deleted from the grid.
    for (const auto& [row, item] : storedItem_)
        if (!kept.count(item) && it.gotoRecNo(item)) it.remove();
    keep.restore();
}

void InvoiceModifyForm::saveInvoice() {
    dbase::Table& h = heads();
    const bool saved = saveInUnitOfWork(headRec_, headRec_, [this, &h] {
        // Checked before the first write, so a vanished head raises while nothing has been changed
        // yet.
        if (!h.gotoRecNo(headRec_))
            dbase::raise(dbase::ErrorCode::NoCurrRec, h.fileName() + ": the invoice is no longer stored");
        ui::TableEvents& events = ui::TableEvents::of(h);
        events.edit();
        writeHead();
        events.post();
        writeBackItems();
    });
    // A failed save leaves the form open, with its inputs and storedItem_ not cleared here.
    if (!saved) return;
    h.gotoRecNo(headRec_);
    ui::TableEvents::of(h).refresh();
    ui::TableEvents::of(items()).refresh();
    storedItem_.clear();
    emptyAfterSave();
    clearHead();
    clearItemInputs();
    showItemSummary();
    ui::services().message(QStringLiteral("A számla adatainak módosítása megtörtént !!!"),
                           def().messageCaption);
    accept();
}

} // namespace invoices
