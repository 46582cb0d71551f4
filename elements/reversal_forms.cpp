// The reversal chooser and the two reversal forms; see reversal_forms.h.
#include "elements/reversal_forms.h"

#include "elements/element_search_panel.h"
#include "elements/form_names.h"
#include "elements/issue_prefill.h"
#include "elements/movement_parts.h"
#include "elements/slips.h"

#include "masterdata/form_parts.h"

#include "dbase/table.h"
#include "dbase/table_state.h"
#include "ui/busy_cursor.h"
#include "ui/db_grid.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/number_text.h"
#include "ui/read_only_look.h"
#include "ui/services.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <memory>

namespace elements {

namespace {

// The columns of the chooser's item grid.
std::vector<ui::GridColumn> itemColumns() {
    // Used for the empty title model and for the filled grid alike, so the headings stay the same
    // when an element is picked.
    return {{"TTSZ", QStringLiteral("Tétel sz.")},       {"DAT", QStringLiteral("Dátum")},
            {"BIZ", QStringLiteral("Bizonylat szám")},   {"BEVBIZ", QStringLiteral("Bev.-i biz.")},
            {"KIVBIZ", QStringLiteral("Kiv.-i biz.")},   {"KESZLE", QStringLiteral("Készl. m. előtt")},
            {"EGYSAR", QStringLiteral("Egys. ár")},      {"BEVET", QStringLiteral("Bevét")},
            {"KIVET", QStringLiteral("Kivét")},          {"AR", QStringLiteral("Ár")},
            {"KESZL", QStringLiteral("Készlet")},        {"STORNO", QStringLiteral("Sztornózva")},
            {"STORNOT", QStringLiteral("Sztornó tétel")}};
}

// Serves both as the name the form gives itself in build() and as the name under which the chooser
// asks the host for it, so the two cannot drift apart.
const QString kReceiptReversalForm = QString::fromLatin1(form_name::ReceiptReversal);
const QString kIssueReversalForm = QString::fromLatin1(form_name::IssueReversal);

QString text(const dbase::Table& t, const char* field) {
    return QString::fromStdString(t.asString(field));
}

// A blank field gives an empty box instead of a zero, so a missing price can be told from a price
// of 0.
QString number(const dbase::Table& t, const char* field) {
    return t.isBlank(field) ? QString() : ui::shownNumber(t.asFloat(field));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TForm52 / TForm54

ReversalForm::ReversalForm(Kind kind, const WarehouseTables& tables, QWidget* parent)
    : QDialog(parent), kind_(kind), tables_(tables) {
    build();
}

ReversalForm::~ReversalForm() = default;

// Builds either form from one body. The boxes that exist for one kind alone stay without a widget
// in the other, so later code has to look at kind_ before it touches them.
void ReversalForm::build() {
    const bool receipt = kind_ == Kind::Receipt;
    const auto [root, top] =
        startMovementForm(this, receipt ? kReceiptReversalForm : kIssueReversalForm,
                          receipt ? QStringLiteral("Hardver elem bevételezés sztornózása:")
                                  : QStringLiteral("Hardver elem kivételezés sztornózása:"),
                          QStringLiteral("Hardver elem mozgási tételeinek száma"));
    Label2 = top.count;
    BitBtn2 = addStoreButton(top);
    BitBtn3 = addDiscardButton(top);
    BitBtn1 = masterdata::addFinishButton(top);
    root->addWidget(top.frame);

    auto* head = new QGridLayout;
    // The order of the tuple is fixed: name, type, manufacturer, year, stock. FormShow fills the
    // boxes by that order, and the chooser ties its own head the same way.
    std::tie(Edit6, Edit9, Edit7, Edit8, Edit12) = addElementHead(this, head, 5);
    root->addLayout(head);

    auto* groups = new QHBoxLayout;
    auto* original = new QGroupBox(QStringLiteral(" Eredti tétel "), this);
    auto* og = new QGridLayout(original);
    Edit1 = addLabelledEdit(original, og, 0, 0, "Edit1", QStringLiteral("Tétel sz."));
    Edit2 = addLabelledEdit(original, og, 0, 1, "Edit2", QStringLiteral("Bizonylat szám"));
    // MaskEdit5, MaskEdit6 and Edit4 belong to the receipt form, Edit20 to the issue form. Edit18
    // and Edit3 exist in both but show the received or the issued quantity and voucher.
    if (receipt) {
        Edit18 = addLabelledEdit(original, og, 1, 0, "Edit18", QStringLiteral("Bevételezendő menny."));
        MaskEdit5 = addLabelledEdit(original, og, 1, 1, "MaskEdit5", QStringLiteral("Egység ár"));
        MaskEdit6 = addLabelledEdit(original, og, 2, 0, "MaskEdit6", QStringLiteral("Ár"));
        Edit3 = addLabelledEdit(original, og, 2, 1, "Edit3", QStringLiteral("Bevételezési bizonylat szám"));
        Edit4 = addLabelledEdit(original, og, 3, 0, "Edit4", QStringLiteral("Szállító"));
    } else {
        Edit18 = addLabelledEdit(original, og, 1, 0, "Edit18", QStringLiteral("Kivételezendő menny."));
        Edit3 = addLabelledEdit(original, og, 1, 1, "Edit3", QStringLiteral("Kivételezési bizonylat szám"));
        Edit20 = addLabelledEdit(original, og, 2, 0, "Edit20", QStringLiteral("Kivételezés oka"));
    }
    Edit5 = addLabelledEdit(original, og, 4, 0, "Edit5", QStringLiteral("Egyéb - A"));
    Edit10 = addLabelledEdit(original, og, 4, 1, "Edit10", QStringLiteral("Egyéb - B"));
    Memo2 = new QPlainTextEdit(original);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    og->addLayout(
        masterdata::labelledInput(new QLabel(QStringLiteral("Megjegyzés a mozgáshoz"), original), Memo2), 5,
        0, 1, 2);
    groups->addWidget(original, 1);

    auto* reversal = new QGroupBox(QStringLiteral(" Sztornózás adatai "), this);
    auto* rg = new QGridLayout(reversal);
    Edit11 = addLabelledEdit(reversal, rg, 0, 0, "Edit11", QStringLiteral("Tétel sz."));
    Edit19 = addLabelledEdit(reversal, rg, 0, 1, "Edit19", QStringLiteral("Sztornózandó menny."));
    Edit13 = addLabelledEdit(reversal, rg, 1, 0, "Edit13", QStringLiteral("Sztornózási bizonylat szám"));
    Edit16 = addLabelledEdit(reversal, rg, 1, 1, "Edit16", QStringLiteral("Rakt.-i készl. a műv. után"));
    Edit14 = addLabelledEdit(reversal, rg, 2, 0, "Edit14",
                             receipt ? QStringLiteral("Szállító") : QStringLiteral("Kivételezés oka"));
    // Edit15, Edit17 and Memo1 take the user's input. They are what BitBtn3Click resets and what
    // BitBtn2Click reads as the free texts of the reversal.
    Edit15 = addLabelledEdit(reversal, rg, 3, 0, "Edit15", QStringLiteral("Egyéb - A"), false, 20);
    Edit17 = addLabelledEdit(reversal, rg, 3, 1, "Edit17", QStringLiteral("Egyéb - B"), false, 20);
    Memo1 = new QPlainTextEdit(reversal);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Tab leaves the memo instead of writing a tab character into it, which keeps keyboard users
    // from getting stuck at the end of the chain.
    Memo1->setTabChangesFocus(true);
    rg->addLayout(masterdata::labelledInput(
                      new QLabel(QStringLiteral("Megjegyzések a sztornózáshoz"), reversal), Memo1),
                  4, 0, 1, 2);
    groups->addWidget(reversal, 1);
    root->addLayout(groups, 1);

    // The chain runs through the three buttons first and then the three inputs; the display boxes
    // are not part of it.
    setTabOrder(BitBtn2, BitBtn3);
    setTabOrder(BitBtn3, BitBtn1);
    setTabOrder(BitBtn1, Edit15);
    setTabOrder(Edit15, Edit17);
    setTabOrder(Edit17, Memo1);
    // These calls are handed the whole form, so they come after the last box has been created.
    ui::enterToNextAll(this);
    ui::readOnlyLook(this);
    masterdata::fitInputWidths(this);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
    connect(BitBtn2, &QPushButton::clicked, this, ui::guarded(BitBtn2, [this](bool) { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, ui::guarded(BitBtn3, [this](bool) { BitBtn3Click(); }));
}

// Has to be called before the form is shown, since FormShow loads everything from these two
// copies. They are kept afterwards, so FormShow can run again for the same item.
void ReversalForm::prepare(const ChooserElement& element, const ChosenItem& item) {
    element_ = element;
    item_ = item;
}

void ReversalForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

// Reads the item number from Edit1, so it gives a useful text just after the item has been loaded.
// Item 57 gives "57. t. sztornózása".
QString ReversalForm::defaultOtherA() const {
    return Edit1->text().trimmed() + QStringLiteral(". t. sztornózása");
}

// Runs on showing and is also handed to passed() as the reload step after a check or a store. It
// works in order: clear, element head, chosen item, current figures, then the values derived from
// them. An early return leaves the store button off.
void ReversalForm::FormShow() {
    const bool receipt = kind_ == Kind::Receipt;
    masterdata::showRecordCount(Label2, *tables_.movements);
    for (QLineEdit* e : {Edit11, Edit13, Edit14, Edit15, Edit16, Edit17, Edit19})
        e->clear();
    Memo1->clear();
    // An earlier run may have switched the button off for an item or element that could not be
    // read.
    BitBtn2->setEnabled(true);
    // The chooser takes a value here as proof of a completed reversal. Left over from an earlier
    // one, it would make the chooser show an old stock after a form closed without saving.
    storedStock_.reset();
    stockAfterShown_ = 0;
    Edit6->setText(element_.name);
    Edit9->setText(element_.type);
    Edit7->setText(element_.manufacturer);
    Edit8->setText(element_.year);
    Edit12->setText(element_.stock);

    // The chosen item, read by its record number through a cursor of the form's own.
    std::unique_ptr<dbase::Table> item = dbase::Table::cursorOf(*tables_.movements);
    // Without master link and filter the record number alone decides which item is found, whatever
    // the shared movement table is restricted to.
    item->setMasterSource(nullptr);
    item->setFiltered(false);
    if (!item->gotoRecNo(item_.recNo)) {
        BitBtn2->setEnabled(false);
        return;
    }
    Edit1->setText(text(*item, "TTSZ"));
    Edit2->setText(text(*item, "BIZ"));
    Edit18->setText(number(*item, receipt ? "BEVET" : "KIVET"));
    // Touches just the boxes that build() created for this kind.
    if (receipt) {
        MaskEdit5->setText(number(*item, "EGYSAR"));
        MaskEdit6->setText(number(*item, "AR"));
        Edit3->setText(text(*item, "BEVBIZ"));
        Edit4->setText(text(*item, "SZALL"));
    } else {
        Edit3->setText(text(*item, "KIVBIZ"));
        Edit20->setText(text(*item, "KIVOK"));
    }
    Edit5->setText(text(*item, "EA"));
    Edit10->setText(text(*item, "EB"));
    Memo2->setPlainText(ui::shownMemoText(QString::fromStdString(item->memo("MEGJ"))));
    // The reversed quantity at its two stored places: a stock with a fraction moves exactly.
    const long long quantity = storedHundredths(item->asString(receipt ? "BEVET" : "KIVET")).value_or(0);

    // Stays empty both when reading fails and when the element is not found. After a read error
    // the user therefore gets that message first and the general one below next, and the save is
    // off in either case.
    std::optional<ElementFigures> f;
    {
        ui::BusyCursor busy;
        try {
            f = readFigures(tables_, element_.name.toStdString());
        } catch (const dbase::Error&) {
            ui::services().message(QStringLiteral("Hiba történt !!!"),
                                   QStringLiteral("Hardver elem adat keresés:"));
        }
    }
    if (!f) {
        ui::services().message(
            QStringLiteral("Nem találhatók a hardver elem adatai, ezért a sztornózás nem hajtható végre !!!"),
            QStringLiteral("Hiba történt:"));
        BitBtn2->setEnabled(false);
        return;
    }
    // Kept for BitBtn2Click, which hands these figures to the check and the store as the ones the
    // user had on screen.
    shown_ = *f;
    Edit19->setText(shownHundredths(quantity));
    // The supplier or the reason for the issue is taken over from the original item, trimmed.
    Edit14->setText(receipt ? Edit4->text().trimmed() : Edit20->text().trimmed());
    Edit15->setText(defaultOtherA());
    // One above the element's last item number: after 41 the box shows 42. The box is for display
    // and the slip; the movement built for storing does not read it.
    Edit11->setText(QString::number(f->lastItem + 1));
    // Reversing a receipt takes the quantity out of stock, reversing an issue puts it back. All in
    // hundredths: a stock of 12.50 and a quantity of 3 give 1250 - 300 = 950 for a receipt and
    // 1250 + 300 = 1550 for an issue.
    stockAfterShown_ = f->stockHundredths + (receipt ? -quantity : quantity);
    Edit16->setText(shownHundredths(stockAfterShown_));
    const int year = ui::services().now().date().year();
    // When no number can be proposed, numbering starts at 1 of the current year.
    document_ = proposeDocumentNumber(*tables_.config, year).value_or(DocumentNumber{1, year});
    Edit13->setText(QString::fromStdString(document_.text()));
}

// Puts the three inputs back to their starting state. Item, figures and document number stay as
// loaded.
void ReversalForm::BitBtn3Click() {
    Edit15->setText(defaultOtherA());
    Edit17->clear();
    Memo1->clear();
}

void ReversalForm::BitBtn2Click() {
    if (waiting_) return; // a save waits for its slip: this click starts nothing
    const bool receipt = kind_ == Kind::Receipt;
    // Just a receipt's reversal lowers the stock, so the issue form needs no such test. With 3
    // left of a receipt of 5 the result is 300 - 500 = -200 and the reversal is refused; exactly 0
    // is allowed.
    if (receipt && stockAfterShown_ < 0) {
        ui::services().message(
            QStringLiteral(
                "Sztornózás nem hajtható végre, mert a művelet utáni készlet negatív előjelű lenne !!!"),
            QStringLiteral("Hiba történt:"));
        return;
    }
    // Figures, document number and chosen item come from what FormShow and prepare() stored, not
    // from the boxes; the element name and the free texts are read from the form.
    Movement m;
    m.kind = receipt ? MovementType::ReceiptReversal : MovementType::IssueReversal;
    m.element = Edit6->text().trimmed().toStdString();
    m.shown = shown_;
    m.document = document_;
    m.reversed = item_;
    m.otherA = Edit15->text().toStdString();
    m.otherB = Edit17->text().toStdString();
    m.remarks = ui::storedMemoText(Memo1->toPlainText(), Memo1).toStdString();
    // Checked before the question about printing, so no slip is offered for a reversal that the
    // check turns down.
    if (!passed(check(tables_, m), [this] { FormShow(); })) return;
    // The answer is part of the stored movement, so it has to be known before the save.
    m.slipPrinted = ui::services().ask(QStringLiteral("Kíván sztornózási bizonylatot nyomtatni ?"),
                                       QStringLiteral("Figyelem:"));
    // Without a slip the save follows at once; with one it is left to the callback given to
    // previewSlip.
    if (!m.slipPrinted) {
        finishSave(m);
        return;
    }
    const Slip slip = receipt ? Slip::ReceiptReversal : Slip::IssueReversal;
    // The values go to the slip by position: first the original item, then the reversal. A receipt
    // has 16 and an issue 14, because price, amount and supplier drop out and the reason comes in.
    // A change in order here has to match the slip.
    QStringList values;
    if (receipt)
        values = {Edit1->text(),     Edit2->text(),  Edit18->text(), MaskEdit5->text(),
                  MaskEdit6->text(), Edit3->text(),  Edit4->text(),  Edit5->text(),
                  Edit10->text(),    Edit11->text(), Edit19->text(), Edit13->text(),
                  Edit16->text(),    Edit14->text(), Edit15->text(), Edit17->text()};
    else
        values = {Edit1->text(),  Edit2->text(),  Edit18->text(), Edit3->text(),  Edit20->text(),
                  Edit5->text(),  Edit10->text(), Edit11->text(), Edit19->text(), Edit13->text(),
                  Edit16->text(), Edit14->text(), Edit15->text(), Edit17->text()};
    const SlipTexts t =
        slipTexts({Edit13, Edit6, Edit9, Edit7, Edit8, Memo1}, element_.serial, std::move(values));
    // The movement is copied into the callback, because this method may have returned by the time
    // the save runs. The callback brings its own guard, as it does not run inside the click's.
    // waiting_ is handed over so that clicks in the meantime are refused at the top.
    previewSlip(slip, t, this, waiting_, [this, m] { ui::guard(this, [&] { finishSave(m); }); });
}

// Common end of both ways, with or without a slip. If the store does not pass, the form stays open
// and storedStock_ stays empty, so the chooser will not take it for a reversal.
void ReversalForm::finishSave(const Movement& m) {
    const StoreResult r = storeBusy(tables_, m);
    if (!passed(r, [this] { FormShow(); })) return;
    // Set before close(), because closing emits finished() and the chooser reads the value in that
    // handler.
    storedStock_ = r.stockAfterHundredths;
    masterdata::showRecordCount(Label2, *tables_.movements);
    ui::services().message(QStringLiteral("Sztornózás rendben megtörtént !!!"),
                           QStringLiteral("Eljárás végrehajtva:"));
    close();
}

// ---------------------------------------------------------------------------------------------------
// TForm51

ReversalChooserForm::ReversalChooserForm(const WarehouseTables& tables, ui::FormHost* host, QWidget* parent)
    : QDialog(parent), tables_(tables), host_(host) {
    // Lays out the element search above and the movement items below. An element has to be picked
    // in the panel before the grid accepts a double click on an item.
    const auto [root, top] = startMovementForm(this, QString::fromLatin1(form_name::ReversalChooser),
                                               QStringLiteral("Raktári mozgás sztornózása:"),
                                               QStringLiteral("Hardver elemek száma"));
    Label2 = top.count;
    BitBtn1 = masterdata::addFinishButton(top);
    BitBtn3 = addDiscardButton(top);
    root->addWidget(top.frame);

    auto* upper = new QHBoxLayout;
    panel_ = new ElementSearchPanel(
        *tables_.elements, host_, QStringLiteral("Hardver elem kiválasztása a sztornózáshoz !"), true, this);
    upper->addWidget(panel_, 1);
    auto* head = new QGridLayout;
    std::tie(Edit6, Edit9, Edit7, Edit8, Edit12) = addElementHead(this, head, 1);
    upper->addLayout(head);
    root->addLayout(upper, 1);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Hardver elem raktári mozgásainak tételei:"), this));
    Label3 = new QLabel(QStringLiteral("0"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    countRow->addWidget(Label3);
    countRow->addStretch(1);
    root->addLayout(countRow);
    DBGrid2 = new ui::DbGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setReadOnly(true);
    ui::setHint(DBGrid2, QStringLiteral("Dupla click: Tétel megtekintése és sztornózása|Dupla click: Tétel "
                                        "megtekintése és sztornózása !"));
    // In a scrolling view the mouse events go to the viewport, so a filter on the grid itself
    // would miss the double click.
    DBGrid2->viewport()->installEventFilter(this);
    root->addWidget(DBGrid2, 1);

    ui::enterToNextAll(this);
    ui::readOnlyLook(this);
    masterdata::fitInputWidths(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
    connect(BitBtn3, &QPushButton::clicked, this, ui::guarded(BitBtn3, [this](bool) { BitBtn3Click(); }));
    // The panel just signals that an element was picked; BitBtn4Click does the work. The panel's
    // own button is given to the guard.
    connect(panel_, &ElementSearchPanel::pickRequested, this,
            ui::guarded(panel_->BitBtn4, [this] { BitBtn4Click(); }));
}

ReversalChooserForm::~ReversalChooserForm() = default;

void ReversalChooserForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

// Counterpart of the state taken in FormShow. The refresh is passed along so that views on the
// element table can follow the restored state.
void ReversalChooserForm::restoreTableState() {
    masterdata::restoreKept(this, keep_, [this] { ui::TableEvents::of(*tables_.elements).refresh(); });
}

void ReversalChooserForm::FormShow() {
    // Taken once and then left alone: on a second showing the table may already carry this form's
    // own changes, and they must not replace the state to go back to.
    if (!keep_) keep_.emplace(*tables_.elements, dbase::Keep::Index);
    reset();
}

void ReversalChooserForm::BitBtn3Click() {
    reset();
}

// Returns to the state before an element was picked; both showing the form and the discard button
// end up here.
void ReversalChooserForm::reset() {
    masterdata::showRecordCount(Label2, *tables_.elements);
    panel_->setFixed(false);
    panel_->reset();
    for (QLineEdit* e : {Edit6, Edit9, Edit7, Edit8, Edit12})
        e->clear();
    serial_.clear();
    DBGrid2->clearTable();
    // Before "Kiválaszt" the grid shows its column titles over no rows.
    auto* titles = findChild<QStandardItemModel*>(QStringLiteral("ItemTitles"));
    // Created on the first reset and found again by its object name later. The form owns it, so
    // without this lookup each reset would leave one more model behind.
    if (!titles) {
        const std::vector<ui::GridColumn> columns = itemColumns();
        titles = new QStandardItemModel(0, int(columns.size()), this);
        titles->setObjectName(QStringLiteral("ItemTitles"));
        for (int i = 0; i < int(columns.size()); ++i)
            titles->setHeaderData(i, Qt::Horizontal, columns[std::size_t(i)].title);
    }
    DBGrid2->setModel(titles);
    // DBGrid2DblClick tests this flag, so no reversal can start until showItems() enables the grid
    // again.
    DBGrid2->setEnabled(false);
    Label3->setText(QStringLiteral("0"));
}

void ReversalChooserForm::BitBtn4Click() {
    ui::BusyCursor busy;
    dbase::Table& e = *tables_.elements;
    // Without an open table or a current record there is no element to pick; the form stays as it
    // was.
    if (!e.active() || e.recNo() == 0) return;
    // Held until reset() lifts it, so that the search and the items shown below keep to the same
    // element.
    panel_->setFixed(true);
    showElementHead(e, Edit6, Edit9, Edit7, Edit8);
    // Goes through hundredths like the figures in the reversal form, so both forms write the same
    // stock the same way.
    Edit12->setText(shownHundredths(figuresOf(e).stockHundredths));
    // The chooser has no box for the serial number. It is kept aside for prepare() and ends up on
    // the printed slip.
    serial_ = QString::fromStdString(e.asString("GYARISZ"));
    showItems();
}

// Does no filtering of its own: count and grid take the movement table as it stands, so it has to
// follow the picked element already.
void ReversalChooserForm::showItems() {
    Label3->setText(QString::number(tables_.movements->recordCount()));
    // Replaces the empty title model set in reset(), so the columns have to be given again.
    ui::TableModel& model = DBGrid2->setTable(*tables_.movements);
    model.setColumns(itemColumns());
    DBGrid2->setEnabled(true);
}

// Takes the current item, finds out which kind of reversal it needs, and opens the matching form
// with the element and item handed over. A disabled grid, a closed table or no current record ends
// it quietly.
void ReversalChooserForm::DBGrid2DblClick() {
    dbase::Table& items = *tables_.movements;
    if (!DBGrid2->isEnabled() || !items.active() || items.recNo() == 0) return;
    // The route is decided from the two voucher numbers and the two reversal flags, not from the
    // quantities.
    const ReversalRoute route = reversalRoute(items.asString("BEVBIZ"), items.asString("KIVBIZ"),
                                              items.asBool("STORNO"), items.asBool("STORNOT"));
    const QString caption = QStringLiteral("Hiba történt:");
    if (route == ReversalRoute::AlreadyReversed) {
        ui::services().message(QStringLiteral("Sztornózott vagy sztornó tétel nem sztornózható !!!"),
                               caption);
        return;
    }
    if (route == ReversalRoute::UnknownKind) {
        ui::services().message(
            QStringLiteral("A bizonylatok alapján nem állapítható meg a mozgás típusa !!!"), caption);
        return;
    }
    const QString target = route == ReversalRoute::ReverseReceipt ? kReceiptReversalForm : kIssueReversalForm;
    // Without a host, or when it has no such form, nothing is opened.
    auto* form = host_ ? host_->form<ReversalForm>(target) : nullptr;
    if (!form) return;
    // Comes before show(), because showing the form already loads the item. The record number is
    // what the form uses to find it again.
    form->prepare(
        ChooserElement{Edit6->text(), Edit9->text(), Edit7->text(), Edit8->text(), Edit12->text(), serial_},
        ChosenItem{items.recNo(), items.asString("MEGN"), items.asInt("TTSZ")});
    // After the reversal form, the chooser shows the stock and items as stored.
    connect(
        form, &QDialog::finished, this,
        [this, form] {
            // Filled after a completed save alone; a form closed without saving leaves the
            // chooser's stock, count and grid untouched. The connection is good for one closing,
            // so opening the same form again does not pile up handlers.
            if (const std::optional<long long> s = form->storedStock()) {
                Edit12->setText(shownHundredths(*s));
                Label3->setText(QString::number(tables_.movements->recordCount()));
                ui::TableEvents::of(*tables_.movements).refresh();
            }
        },
        Qt::SingleShotConnection);
    // Shown after connecting, so the handler is in place however soon the form is closed.
    host_->show(*form);
}

bool ReversalChooserForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBGrid2->viewport()) {
        ui::guard(DBGrid2, [this] { DBGrid2DblClick(); });
        // Reports the double click as handled, so the grid does not act on it as well. Everything
        // else goes on to the base class.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace elements
