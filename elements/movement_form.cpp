// The receipt and issue forms; see movement_form.h.
#include "elements/movement_form.h"

#include "elements/element_search_panel.h"
#include "elements/form_names.h"
#include "elements/handover_form.h"
#include "elements/issue_prefill.h"
#include "elements/movement_parts.h"
#include "elements/slips.h"

#include "devices/invoice_prompt.h"
#include "masterdata/form_parts.h"
#include "masterdata/record_parts.h"

#include "dbase/table.h"
#include "dbase/table_state.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/input_exit.h"
#include "ui/masked_input.h"
#include "ui/number_text.h"
#include "ui/read_only_look.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace elements {

namespace {

const QString kErrorCaption = QStringLiteral("Hiba történt:");
// Limits on whole digits; the two decimals of a price come on top of them.
constexpr int kQuantityDigits = 8;
constexpr int kUnitPriceDigits = 8;
constexpr int kPriceDigits = 10;

// A quantity: whole pieces, up to `digits` of them; it shows what is typed, so "1 5", "1,5" or a digit
// past the last place is seen and refused, never stored as the digits left.
QLineEdit* addQuantity(QWidget* form, QGridLayout* grid, int row, int column, const char* name,
                       const QString& label, int digits) {
    QLineEdit* e = addLabelledEdit(form, grid, row, column, name, label, false);
    ui::wholeNumberInput(e, digits);
    return e;
}

// An amount stored with decimals (unit price, price): `digits` whole digits and two decimals, typed
// with the decimal comma or a point.
QLineEdit* addAmount(QWidget* form, QGridLayout* grid, int row, int column, const char* name,
                     const QString& label, int digits) {
    QLineEdit* e = addLabelledEdit(form, grid, row, column, name, label, false);
    // The three extra places hold the separator and two decimals, so 8 whole digits need 11
    // characters, as in 12345678,90.
    ui::decimalInput(e, digits + 3);
    return e;
}

// Hundredths of an amount typed as "1234", "1234,5" or "1234,56" with at most `digits` whole digits
// (a point typed shows as the comma); nullopt for any other text.
std::optional<long long> hundredthsOf(const QString& text, int digits) {
    // Works on the text to avoid rounding. "12,5" splits into "12" and "5"; the fraction is padded
    // to "500" and cut to "50", which gives 1250. "1234" has no fraction and gives 123400. "12,"
    // and ",5" are refused, because a separator needs digits on both sides.
    const qsizetype comma = text.indexOf(ui::decimalSeparator());
    const QString whole = comma < 0 ? text : text.left(comma);
    const QString fraction = comma < 0 ? QString() : text.mid(comma + 1);
    if (whole.isEmpty() || whole.size() > digits || !ui::allDigits(whole)) return std::nullopt;
    if (comma >= 0 && (fraction.isEmpty() || fraction.size() > 2 || !ui::allDigits(fraction)))
        return std::nullopt;
    return whole.toLongLong() * 100 + (fraction + QStringLiteral("00")).left(2).toLongLong();
}

void fail(const QString& message) {
    ui::services().message(message, kErrorCaption);
}

} // namespace

// finishSave compares the stored reason with the first two texts, and the prefill offers the first
// through kBuildInReason, so a change of wording has to be made in all these places.
QStringList issueReasons() {
    return {QStringLiteral("Beépítés sz. gépbe"), QStringLiteral("Társítás sz. géphez"),
            QStringLiteral("Selejtezés"), QStringLiteral("Értékesítés"), QStringLiteral("Egyéb")};
}

MovementForm::MovementForm(Kind kind, const WarehouseTables& tables, const SoftwareTables& software,
                           ui::FormHost* host, QWidget* parent)
    : QDialog(parent), kind_(kind), tables_(tables), software_(software), host_(host) {
    build();
}

MovementForm::~MovementForm() = default;

// Builds one layout for both kinds. MaskEdit2, MaskEdit3 and Edit14 are created for a receipt,
// ComboBox1 for an issue, so code shared by the two must test these pointers before use.
void MovementForm::build() {
    const bool receipt = kind_ == Kind::Receipt;
    const auto [root, top] =
        startMovementForm(this, QString::fromLatin1(receipt ? form_name::Receipt : form_name::Issue),
                          receipt ? QStringLiteral("Hardver elemek bevételezése:")
                                  : QStringLiteral("Hardver elemek kivételezése:"),
                          QStringLiteral("Hardver elemek száma"));
    Label2 = top.count;
    BitBtn1 = masterdata::addFinishButton(top);
    BitBtn2 = addStoreButton(top);
    BitBtn3 = addDiscardButton(top);
    root->addWidget(top.frame);

    auto* body = new QHBoxLayout;
    panel_ = new ElementSearchPanel(*tables_.elements, host_,
                                    receipt ? QStringLiteral("Hardver elem kiválasztása a bevételezéshez !")
                                            : QStringLiteral("Hardver elem kiválasztása a kivételezéshez !"),
                                    false, this);
    body->addWidget(panel_, 1);

    auto* grid = new QGridLayout;
    // The order of the tie follows the tuple that addElementHead returns, name, type, maker, year
    // and stock, and not the numbers of the edits.
    std::tie(Edit6, Edit9, Edit7, Edit8, Edit12) = addElementHead(this, grid, 2);
    Edit10 = addLabelledEdit(this, grid, 2, 1, "Edit10", QStringLiteral("Tétel sz."));
    Edit11 = addLabelledEdit(this, grid, 3, 0, "Edit11", QStringLiteral("Bizonylat szám"), false, 15);
    MaskEdit1 =
        addQuantity(this, grid, 3, 1, "MaskEdit1",
                    receipt ? QStringLiteral("Bevételezendő menny.") : QStringLiteral("Kivételezendő menny."),
                    kQuantityDigits);
    // A receipt puts its two price inputs in row 4 and moves the following inputs down to row 5;
    // an issue continues in row 4.
    int row = 4;
    if (receipt) {
        MaskEdit2 = addAmount(this, grid, 4, 0, "MaskEdit2", QStringLiteral("Egység ár"), kUnitPriceDigits);
        MaskEdit3 = addAmount(this, grid, 4, 1, "MaskEdit3", QStringLiteral("Ár"), kPriceDigits);
        // Leaving the unit price is what triggers the calculation of the price, see eventFilter.
        MaskEdit2->installEventFilter(this);
        row = 5;
    }
    Edit13 = addLabelledEdit(this, grid, row, 0, "Edit13",
                             receipt ? QStringLiteral("Bevételezési bizonylat szám")
                                     : QStringLiteral("Kivételezési bizonylat szám"));
    if (receipt) {
        Edit14 = addLabelledEdit(this, grid, row, 1, "Edit14", QStringLiteral("Szállító"), false, 20);
    } else {
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox1->setEditable(true);
        ComboBox1->addItems(issueReasons());
        ComboBox1->lineEdit()->setMaxLength(20);
        // The user may type a reason of his own, up to 20 characters; NoInsert keeps it from being
        // added to the list.
        ComboBox1->setInsertPolicy(QComboBox::NoInsert);
        auto* l = new QLabel(QStringLiteral("Kivételezés oka"), this);
        l->setBuddy(ComboBox1);
        grid->addLayout(masterdata::labelledInput(l, ComboBox1), row, 1);
    }
    ++row;
    Edit15 = addLabelledEdit(this, grid, row, 0, "Edit15", QStringLiteral("Egyéb - A"), false, 20);
    Edit16 = addLabelledEdit(this, grid, row, 1, "Edit16", QStringLiteral("Egyéb - B"), false, 20);
    ++row;
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    auto* memoLabel = new QLabel(QStringLiteral("Megjegyzés a mozgáshoz"), this);
    memoLabel->setBuddy(Memo1);
    grid->addLayout(masterdata::labelledInput(memoLabel, Memo1), row, 0, 1, 2);
    // The inputs keep their own widths; the element grid takes the width the window gives.
    body->addLayout(grid);
    root->addLayout(body, 1);

    // Tab order: the top panel's buttons, the search panel, the inputs, "Gyártó" last.
    QList<QWidget*> order = {BitBtn1,       BitBtn2,       BitBtn3,         panel_->RadioButton1,
                             panel_->Edit1, panel_->Edit2, panel_->BitBtn4, Edit6,
                             Edit9,         Edit7,         Edit8,           Edit12,
                             Edit10,        Edit11,        MaskEdit1};
    if (receipt)
        order << MaskEdit2 << MaskEdit3 << Edit13 << Edit14;
    else
        order << Edit13 << ComboBox1;
    order << Edit15 << Edit16 << Memo1 << panel_->RadioButton3;
    // setTabOrder links two widgets at a time, so the chain is built pair by pair from the second
    // entry on.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    ui::enterToNextAll(this);
    ui::readOnlyLook(this);
    masterdata::fitInputWidths(this);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
    connect(BitBtn2, &QPushButton::clicked, this, ui::guarded(BitBtn2, [this](bool) { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, ui::guarded(BitBtn3, [this](bool) { BitBtn3Click(); }));
    // Closing by any route ends in finished, which makes this the one place where closing gives
    // the element table its index back.
    connect(this, &QDialog::finished, this, [this] { restoreTableState(); });
    connect(panel_, &ElementSearchPanel::pickRequested, this,
            ui::guarded(panel_->BitBtn4, [this] { BitBtn4Click(); }));
    if (receipt) devices::attachInvoicePrompt(Edit11);
}

void MovementForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

// While a slip preview is pending the restore is put off, because the save that follows still
// works on the table. The callback in BitBtn2Click then calls this again if the form has been
// closed meanwhile.
void MovementForm::restoreTableState() {
    if (keep_ && !waiting_) {
        masterdata::restoreKept(this, keep_);
        ui::TableEvents::of(*tables_.elements).refresh();
    }
}

void MovementForm::FormShow() {
    // An existing guard is kept: replacing it at a second show could record the index the search
    // panel has chosen instead of the one found at the start.
    if (!keep_) keep_.emplace(*tables_.elements, dbase::Keep::Index);
    const bool prefilled = kind_ == Kind::Issue && property(kIssuePrefilledProperty).toBool();
    if (prefilled) {
        // The prefill's inputs stay; only the search panel, "Bizonylat szám" and the count are reset.
        setProperty(kIssuePrefilledProperty, false);
        panel_->resetSearchOnly();
        Edit11->clear();
        masterdata::showRecordCount(Label2, *tables_.elements);
        // The document number in Edit13 came with the prefill, so its counter and year are taken
        // over and no new number is proposed.
        document_.counter = property(kIssueDocumentCounterProperty).toLongLong();
        document_.year = property("IssueDocumentYear").toInt();
        // The stock as stored (the prefill shows it as the grids do, "2,5").
        const std::optional<ElementFigures> f = readFigures(tables_, Edit6->text().toStdString());
        // If the element cannot be read, the stock counts as 0 and collect refuses any quantity
        // above that.
        shown_.stockHundredths = f ? f->stockHundredths : 0;
        // Edit10 shows the next item number, so 8 on the form means 7 as the last one stored.
        shown_.lastItem = Edit10->text().toLongLong() - 1;
        shown_.unitPrice = f ? f->unitPrice : 0;
        // The prefill carries no factory serial number, and one left from an earlier pick would
        // end up on the wrong slip.
        serial_.clear();
        return;
    }
    fullReset();
}

// Brings the form back to its empty state after a plain show, a discard or a finished save. The
// remembered figures, document and serial number are cleared with the inputs, so nothing of the
// previous element can enter the next movement.
void MovementForm::fullReset() {
    masterdata::showRecordCount(Label2, *tables_.elements);
    panel_->reset();
    for (QLineEdit* e :
         {Edit6, Edit9, Edit7, Edit8, Edit12, Edit10, Edit11, Edit13, MaskEdit1, Edit15, Edit16})
        e->clear();
    if (MaskEdit2) MaskEdit2->clear();
    if (MaskEdit3) MaskEdit3->clear();
    if (Edit14) Edit14->clear();
    if (ComboBox1) ComboBox1->setEditText(QString());
    Memo1->clear();
    shown_ = {};
    document_ = {};
    serial_.clear();
}

void MovementForm::BitBtn3Click() {
    // Clearing the inputs now would take away the element texts that finishSave still reads for
    // the hand-over once the preview is done.
    if (waiting_) return;
    fullReset();
}

// Keeps shown_ and the two edits in step: collect judges the stock by shown_ and passes it on with
// the movement, while the user sees the edits. A last item of 7 is shown as 8.
void MovementForm::showFigures(const ElementFigures& f) {
    shown_ = f;
    Edit12->setText(shownHundredths(f.stockHundredths));
    Edit10->setText(QString::number(f.lastItem + 1));
}

// Sets document_, its text in Edit13 and the counter property together, so that the number on the
// form is the one collect hands to the save. The year comes from the application's clock service.
void MovementForm::proposeNumber() {
    const int year = ui::services().now().date().year();
    const std::optional<DocumentNumber> d = proposeDocumentNumber(*tables_.config, year);
    document_ = d.value_or(DocumentNumber{1, year}); // a failed lookup counts as a missing entry
    Edit13->setText(QString::fromStdString(document_.text()));
    setProperty(kIssueDocumentCounterProperty, document_.counter);
}

// Takes over the current element of the table: head texts, serial number, figures and a newly
// proposed document number. Without a current record, or while a save waits for its slip, the
// click has no effect.
void MovementForm::BitBtn4Click() {
    if (waiting_) return;
    dbase::Table& e = *tables_.elements;
    if (!e.active() || e.recNo() == 0) return;
    showElementHead(e, Edit6, Edit9, Edit7, Edit8);
    serial_ = QString::fromStdString(e.asString("GYARISZ"));
    showFigures(figuresOf(e));
    proposeNumber();
}

// Rereads the element by the name on the form and proposes a new number. Quantity, prices and
// texts stay as typed, so the user can save again without entering them anew. If the element is
// not found, the old figures remain.
void MovementForm::refreshAfterStale() {
    if (const std::optional<ElementFigures> f = readFigures(tables_, Edit6->text().toStdString()))
        showFigures(*f);
    proposeNumber();
}

// Fills in the price from quantity and unit price, replacing what the price field held. Missing or
// malformed input just ends the calculation without a message, since collect reports it at the
// save.
void MovementForm::MaskEdit2Exit() {
    if (!MaskEdit2 || !MaskEdit3) return;
    const QString q = maskedText(MaskEdit1);
    if (q.isEmpty() || !ui::acceptsWholeNumber(MaskEdit1, q)) return; // the save names the quantity
    const std::optional<long long> unit = hundredthsOf(maskedText(MaskEdit2), kUnitPriceDigits);
    if (!unit) return;
    const std::optional<long long> price = receiptPriceHundredths(q.toLongLong(), *unit);
    if (!price) return; // past the ten positions: the field stays as it is
    // The result is in hundredths: 3750 is passed on as 37.5.
    MaskEdit3->setText(ui::shownNumber(double(*price) / 100));
}

// The filter only observes: the price is calculated before the unit price edit gets the event, and
// the event then goes on as usual.
bool MovementForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MaskEdit2 && ui::leavesInput(watched, event))
        ui::guard(MaskEdit2, [this] { MaskEdit2Exit(); });
    return QDialog::eventFilter(watched, event);
}

// Turns the inputs into a Movement or shows the message of the first failed check and returns
// nullopt. It writes to no table, so after a refusal the user can correct the input and try again.
// The checks run in a fixed order, with the comparison against the stock last.
std::optional<Movement> MovementForm::collect() {
    const bool receipt = kind_ == Kind::Receipt;
    const QString quantity = maskedText(MaskEdit1);
    const QString unit = receipt ? maskedText(MaskEdit2) : QString();
    const QString price = receipt ? maskedText(MaskEdit3) : QString();
    if (Edit6->text().trimmed().isEmpty())
        return fail(QStringLiteral("Hardver elem kiválasztása kötelező !!!")), std::nullopt;
    if (quantity.isEmpty())
        return fail(receipt ? QStringLiteral("A bevételezendő mennyiség megadása kötelező !!!")
                            : QStringLiteral("A kivételezendő mennyiség megadása kötelező !!!")),
               std::nullopt;
    // Each input is judged before the next is asked for, so a quantity or unit price that is typed
    // wrong gets its own message, not the one of the price it left empty.
    if (!ui::acceptsWholeNumber(MaskEdit1, quantity))
        return fail(receipt ? QStringLiteral("Hibás formátumú a bevételezendő mennyiség adat (helyes "
                                             "formátum: 999999999,99) !!!")
                            : QStringLiteral("Hibás formátumú a kivételezendő mennyiség adat (helyes "
                                             "formátum: 999999999,99) !!!")),
               std::nullopt;
    if (receipt && unit.isEmpty())
        return fail(QStringLiteral("Az egység ár megadása kötelező !!!")), std::nullopt;
    // An issue has no prices; its optional holds 0 and not nullopt, so the format checks below let
    // it through.
    const std::optional<long long> unitHundredths = receipt ? hundredthsOf(unit, kUnitPriceDigits) : 0;
    if (!unitHundredths)
        return fail(QStringLiteral("Hibás formátumú az egység ár adat (helyes formátum: 999999999,99) !!!")),
               std::nullopt;
    if (receipt && price.isEmpty()) return fail(QStringLiteral("Az ár megadása kötelező !!!")), std::nullopt;
    const std::optional<long long> priceHundredths = receipt ? hundredthsOf(price, kPriceDigits) : 0;
    if (!priceHundredths)
        return fail(QStringLiteral("Hibás formátumú az ár adat (helyes formátum: 999999999,99) !!!")),
               std::nullopt;
    const long long q = quantity.toLongLong();
    if (q == 0)
        return fail(receipt ? QStringLiteral("A bevételezendő mennyiség nem lehet nulla !!!")
                            : QStringLiteral("A kivételezendő mennyiség nem lehet nulla !!!")),
               std::nullopt;
    // Both sides are in hundredths. With a stock of 2,5, held as 250, an issue of 2 pieces (200)
    // passes and one of 3 (300) is refused. Issuing exactly the whole stock is allowed. The stock
    // compared is the one shown on the form; BitBtn2Click has it checked against the tables
    // afterwards.
    if (!receipt && q * kHundredths > shown_.stockHundredths)
        return fail(QStringLiteral(
                   "A kivételezendő mennyiség nem lehet nagyobb, mint az aktuális készlet a raktárban !!!")),
               std::nullopt;
    Movement m;
    m.kind = receipt ? MovementType::Receipt : MovementType::Issue;
    m.element = Edit6->text().trimmed().toStdString();
    // The figures and the document number travel with the movement, so the save can tell what the
    // user saw when he decided.
    m.shown = shown_;
    m.document = document_;
    m.quantity = q;
    if (receipt) {
        // Back from hundredths to an amount, 1250 becoming 12.5.
        m.unitPrice = double(*unitHundredths) / 100;
        m.price = double(*priceHundredths) / 100;
        m.supplier = Edit14->text().toStdString();
    } else {
        m.reason = ComboBox1->currentText().toStdString();
    }
    m.document2 = Edit11->text().toStdString();
    m.otherA = Edit15->text().toStdString();
    m.otherB = Edit16->text().toStdString();
    m.remarks = ui::storedMemoText(Memo1->toPlainText(), Memo1).toStdString();
    return m;
}

// Collects and checks the movement, then asks about the slip. Without a slip the movement is
// stored at once; with one, the store waits until the preview calls back. Until then waiting_
// blocks a second save, a discard and a new pick.
void MovementForm::BitBtn2Click() {
    if (waiting_) return; // a save waits for its slip: this click starts nothing
    // Restores the index on each return below. It is gone once this function ends, which is why
    // the preview's callback sets up a guard of its own.
    dbase::TableStateGuard keepIndex(*tables_.elements, dbase::Keep::Index);
    std::optional<Movement> m = collect();
    if (!m) return;
    const StoreResult checked = check(tables_, *m);
    if (!passed(checked, [this] { refreshAfterStale(); })) return;
    const bool receipt = kind_ == Kind::Receipt;
    // The answer is part of the stored movement and has to be set before finishSave or the copy
    // for the callback.
    m->slipPrinted =
        ui::services().ask(receipt ? QStringLiteral("Kíván bevételezési bizonylatot nyomtatni ?")
                                   : QStringLiteral("Kíván kivételezési bizonylatot nyomtatni ?"),
                           QStringLiteral("Figyelem:"));
    if (!m->slipPrinted) {
        finishSave(*m);
        return;
    }
    const Slip slip = receipt ? Slip::Receipt : Slip::Issue;
    // Starts from the stock just read, not from the one on the form. The change carries its sign
    // by kind: an issue of 200 hundredths from 250 leaves 50.
    const long long after = checked.fresh.stockHundredths + stockChange(m->kind, checked.quantityHundredths);
    QStringList values;
    // The values are passed by position, so their order has to match the slip's layout. A receipt
    // has eleven, with both prices and the supplier; an issue has nine, with the reason instead.
    if (receipt)
        values = {Edit10->text(),
                  Edit11->text(),
                  shownHundredths(checked.fresh.stockHundredths),
                  shownHundredths(checked.quantityHundredths),
                  shownHundredths(after),
                  slipNumber(double(m->unitPrice)),
                  slipNumber(double(m->price)),
                  Edit13->text(),
                  Edit14->text(),
                  Edit15->text(),
                  Edit16->text()};
    else
        values = {Edit10->text(),
                  Edit11->text(),
                  shownHundredths(checked.fresh.stockHundredths),
                  shownHundredths(checked.quantityHundredths),
                  shownHundredths(after),
                  Edit13->text(),
                  ComboBox1->currentText(),
                  Edit15->text(),
                  Edit16->text()};
    const SlipTexts texts =
        slipTexts({Edit13, Edit6, Edit9, Edit7, Edit8, Memo1}, serial_, std::move(values));
    // The callback may run after this function has returned, so it gets a copy and not a reference
    // to the local movement.
    const Movement held = *m;
    previewSlip(slip, texts, this, waiting_, [this, held] {
        ui::guard(this, [&] {
            dbase::TableStateGuard keep(*tables_.elements, dbase::Keep::Index);
            finishSave(held);
        });
        // If the form was closed during the preview, restoreTableState did nothing because of
        // waiting_; the index is put back here instead.
        if (!isVisible()) restoreTableState();
    });
}

// Stores the movement and resets the form. If the store is refused, the inputs stay for another
// try.
void MovementForm::finishSave(const Movement& m) {
    if (!passed(storeBusy(tables_, m), [this] { refreshAfterStale(); })) return;
    if (kind_ == Kind::Issue) {
        const QString reason = QString::fromStdString(m.reason);
        // The comparison is exact, so a reason typed in other words brings no hand-over. It has to
        // happen before fullReset, because handOver reads the element from the edits.
        if (reason == QStringLiteral("Beépítés sz. gépbe") || reason == QStringLiteral("Társítás sz. géphez"))
            handOver();
    }
    fullReset();
}

void MovementForm::handOver() {
    // The hand-over dereferences all three tables; if one is not supplied, the step is left out
    // and the stored movement stands.
    if (!software_.links || !software_.staging || !software_.software) return;
    handOverSoftware(host_, software_, Edit6->text(),
                     HandOverElement{Edit6->text(), Edit9->text(), Edit7->text(), Edit8->text()});
}

} // namespace elements
