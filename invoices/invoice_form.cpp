// The parts the invoice add and modify forms share (see invoice_form.h).
#include "invoices/invoice_form.h"

#include "invoices/invoice_views.h"

#include "masterdata/form_names.h"
#include "masterdata/form_parts.h"
#include "masterdata/name_search.h"
#include "masterdata/record_parts.h"
#include "masterdata/staging.h"
#include "masterdata/tables.h"

#include "store/data_module.h"
#include "ui/conversion.h"
#include "ui/db_grid.h"
#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/input_exit.h"
#include "ui/masked_input.h"
#include "ui/read_only_look.h"
#include "ui/services.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace invoices {

namespace {

// The amount arrays run parallel: index i means the same amount here, in the labels and masks
// below, in amounts_ and in the value arrays of writeItem and itemExit. Reordering one of them
// alone would store amounts in the wrong fields.
const char* const kAmountFields[6] = {"MENNY", "EGYSAR", "NETTAR", "AFASZ", "AFA", "BRAR"};
const char* const kAmountLabels[6] = {"Mennyiség", "Egység ár", "Nettó ár", "ÁFA %", "ÁFA", "Bruttó ár"};
// The masks set the largest amounts that can be typed: 999 for the quantity, 99 for the VAT
// percentage and nine digits for the rest. refusalText quotes the two- and nine-digit limits to
// the user.
const char* const kAmountMasks[6] = {"999", "999999999", "999999999", "99", "999999999", "999999999"};
const char* const kSupplierLabels[6] = {"Adószám", "Bankszámla szám", "Ir. sz.", "Település",
                                        "Utca",    "Ház szám"};
// The supplier register's fields copied into the supplier data, and the head's fields they go to.
const char* const kSupplierSource[6] = {"ADOSZ", "BSZLA", "IRSZAM", "TELEP", "UTCA", "HAZSZ"};
// Matched by index with kSupplierSource, because the two tables name some fields differently:
// BSZLA in the supplier register becomes BANKSZLA in the head, and IRSZAM becomes IRSZ.
const char* const kSupplierTarget[6] = {"ADOSZ", "BANKSZLA", "IRSZ", "TELEP", "UTCA", "HAZSZ"};
const char* const kDateLabels[3] = {"Számla kelte", "Teljesítés kelte", "Fizetési határidő"};
const char* const kDateFields[3] = {"SZLAKELET", "TKELET", "FIZHI"};
const char* const kDateMessages[3] = {"Hibás a számla kelte !!!", "Hibás a teljesítés kelte !!!",
                                      "Hibás a fizetési határidő !!!"};
const char* const kReferenceLabels[3] = {"Rendelés szám", "Szállítólevél szám", "Kereskedő azonosító"};
const char* const kReferenceFields[3] = {"RENDSZAM", "SZLEVSZ", "KERESKAZ"};
const int kReferenceWidths[3] = {20, 20, 15};
const char* const kTotalCaptions[3] = {"Nettó összesen:", "ÁFA összesen:", "Bruttó összesen:"};
const char* const kTotalNames[3] = {"NetTotal", "VatTotal", "GrossTotal"};

const QStringList& paymentMethods() {
    static const QStringList items = {
        QStringLiteral("Készpénz"),           QStringLiteral("Átutalás"),
        QStringLiteral("Átutalás -   8 nap"), QStringLiteral("Átutalás - 15 nap"),
        QStringLiteral("Átutalás - 30 nap"),  QStringLiteral("Postai utánvétel")};
    return items;
}

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// Runs `handler` whenever `control` gets the focus.
class EnterFilter : public QObject {
public:
    // The filter is made a child of the control it watches, so it is deleted with that control and
    // the caller need not keep the pointer.
    EnterFilter(QWidget* control, std::function<void()> handler)
        : QObject(control), control_(control), handler_(std::move(handler)) {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) ui::guard(control_, handler_);
        // Returning false passes the event on, so the control still takes the focus in the normal
        // way.
        return false;
    }

private:
    QWidget* control_;
    std::function<void()> handler_;
};

// An amount as typed; a text that is no whole number ("1 5", "12,5", "-3") raises the amount's field
// message.
std::optional<long long> amountOf(const QLineEdit* e) {
    return ui::typedWholeNumber(e);
}

// An amount without a value becomes an empty text and not "0", which keeps an amount not yet given
// apart from a typed zero.
QString amountText(const std::optional<long long>& v) {
    return v ? QString::number(*v) : QString();
}

QString refusalText(CalcRefusal why) {
    switch (why) {
    case CalcRefusal::AmountTooWide:
        return QStringLiteral("A számított összeg nem fér el a mezőben (legfeljebb 9 számjegy) !!!");
    case CalcRefusal::VatPercentTooWide:
        return QStringLiteral("A számított ÁFA % nem fér el a mezőben (legfeljebb 2 számjegy) !!!");
    case CalcRefusal::GrossBelowNet:
        return QStringLiteral("A bruttó ár nem lehet kisebb a nettó árnál !!!");
    case CalcRefusal::None:
        break;
    }
    return {};
}

QLabel* valueLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumWidth(90);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

QString editName(int number) {
    return QStringLiteral("Edit") + QString::number(number);
}

// Gives consecutive names: first 11 and count 3 yield Edit11, Edit12 and Edit13.
QStringList editNames(int first, int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << editName(first + i);
    return names;
}

} // namespace

void InvoiceFormDef::setCaptions(const QString& message) {
    // The window title carries a leading blank; the caption of message boxes is the same text
    // without it.
    caption = QLatin1Char(' ') + message;
    messageCaption = message;
}

// Turns the starting numbers into object names. The supplier data takes six consecutive numbers
// and the references take three, in the order of the label arrays that buildHead walks with the
// same index.
void InvoiceFormDef::nameEdits(const InvoiceEditNumbers& n) {
    supplierData = editNames(n.supplierData, 6);
    number = editName(n.number);
    references = editNames(n.references, 3);
    article = editName(n.article);
    itemName = editName(n.itemName);
    remark = editName(n.remark);
}

// build() needs the definition, so it runs after d_ is set. It must not call the virtual handlers,
// which do not reach the derived class during construction; the first filling of the form waits
// for FormShow.
InvoiceForm::InvoiceForm(InvoiceFormDef def, QWidget* parent) : QDialog(parent), d_(std::move(def)) {
    build();
}

InvoiceForm::~InvoiceForm() = default;

dbase::Table& InvoiceForm::heads() const {
    return masterdata::dataModuleTable(masterdata::table::tbl_Szla);
}

dbase::Table& InvoiceForm::items() const {
    return masterdata::dataModuleTable(masterdata::table::tbl_Szla_Tet);
}

// The forms derived from this class use the same staging table of the data module, so rows left by
// one would turn up in the other. This is why done() empties it.
dbase::Table& InvoiceForm::staging() const {
    return masterdata::dataModuleTable(masterdata::table::tbl_Szla_Tet_tmp);
}

// Gives null for a name that was not built. The callers use the result unchecked, so each name in
// the definition must belong to an input that buildHead or buildItems has created.
QLineEdit* InvoiceForm::edit(const QString& name) const {
    auto it = edits_.find(name);
    return it == edits_.end() ? nullptr : it->second.data();
}

// Builds the count panel with its buttons, then the head, then the items. The steps that walk over
// the finished widgets, such as the tab order, have to come last.
void InvoiceForm::build() {
    QVBoxLayout* main = masterdata::recordFormLayout(this, d_.form, d_.caption);

    const masterdata::CountPanel panel =
        masterdata::addCountPanel(this, QStringLiteral("Tárolt számla adatok száma"));
    count_ = panel.count;
    panel.layout->addStretch();
    auto* hub =
        masterdata::hintSpeedButton(panel.frame, QStringLiteral("SpeedButton1"),
                                    QStringLiteral("Törzsadat karbantartás|Törzsadatok karbantartása !"));
    panel.layout->addWidget(hub);
    connect(hub, &QToolButton::clicked, this, ui::guarded(hub, [this](auto&&...) { SpeedButton1Click(); }));
    auto button = [&](const InvoiceButton& b, void (InvoiceForm::*handler)()) {
        // The Latin-1 name is a temporary that lives until this call ends, so the pointer passed
        // must not be kept beyond it.
        QPushButton* p = masterdata::addPanelButton(panel, b.name.toLatin1().constData(), b.caption, b.hint);
        connect(p, &QPushButton::clicked, this,
                ui::guarded(p, [this, handler](auto&&...) { (this->*handler)(); }));
        return p;
    };
    button(d_.save, &InvoiceForm::saveClick);
    button(d_.reset, &InvoiceForm::resetClick);
    QPushButton* finish = masterdata::addFinishButton(panel);
    connect(finish, &QPushButton::clicked, this, ui::guarded(finish, [this](auto&&...) { BitBtn1Click(); }));
    main->addWidget(panel.frame);

    buildHead(main);
    buildItems(main);

    // The tab order follows the inputs from the supplier box to the item buttons.
    QWidget* previous = nullptr;
    for (QWidget* w : findChildren<QWidget*>()) {
        // Left out of the chain are push buttons, the item grid and widgets that belong to another
        // window, such as the popup menu. The supplier data drops out too, because it takes no
        // focus.
        if (!(w->focusPolicy() & Qt::TabFocus) || qobject_cast<QPushButton*>(w) || w == grid_ ||
            w->window() != this)
            continue;
        // The line edit inside an editable combo box is skipped, since the combo box itself
        // already holds that place in the order.
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) continue;
        if (previous) setTabOrder(previous, w);
        previous = w;
    }

    // These three calls take the whole form, so an input added to build() belongs above them.
    ui::enterToNextAll(this);
    ui::noDefaultButtons(this);
    ui::readOnlyLook(this);
}

void InvoiceForm::buildHead(QVBoxLayout* main) {
    // Each logical column takes two grid columns, one for the label and one for the input: c = 1
    // puts the label in column 2 and the input in column 3.
    auto row = [this](QGridLayout* g, int r, int c, const QString& label, QWidget* input) {
        auto* l = new QLabel(label, this);
        l->setBuddy(input);
        g->addWidget(l, r, c * 2);
        g->addWidget(input, r, c * 2 + 1);
    };
    // Creates an input and enters it in edits_, which is what lets edit() find it by name later. A
    // maxLength of 0 leaves the length at the default of the line edit.
    auto lineEdit = [this](const QString& name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (maxLength > 0) e->setMaxLength(maxLength);
        edits_[name] = e;
        return e;
    };

    auto* supplierGroup = new QGroupBox(QStringLiteral(" Szállító adatok "), this);
    auto* sg = new QGridLayout(supplierGroup);
    supplier_ = masterdata::lookupCombo(this);
    supplier_->setObjectName(QStringLiteral("DBLookupComboBox1"));
    masterdata::markRequired(supplier_);
    row(sg, 0, 0, QStringLiteral("Szállító"), supplier_);
    // Fills two fields to a row under the supplier box: i = 3 ("Település") goes to row 1 + 3 / 2
    // = 2 and column 3 % 2 = 1.
    for (int i = 0; i < 6; ++i) {
        QLineEdit* e = lineEdit(d_.supplierData.value(i), 0);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        row(sg, 1 + i / 2, i % 2, u8(kSupplierLabels[i]), e);
    }
    main->addWidget(supplierGroup);
    // The lookup runs on entering the supplier box as well as on leaving it, so the supplier data
    // is read from the register again when the user comes back to the box.
    new EnterFilter(supplier_, [this] { DBLookupComboBox1Exit(); });
    ui::onExitGuarded(supplier_, [this] { DBLookupComboBox1Exit(); });

    auto* headGroup = new QGroupBox(QStringLiteral(" Számla adatok "), this);
    auto* hg = new QGridLayout(headGroup);
    QLineEdit* number = lineEdit(d_.number, 20);
    masterdata::markRequired(number);
    row(hg, 0, 0, QStringLiteral("Számla száma"), number);
    for (int i = 0; i < 3; ++i) {
        dates_[i] = lineEdit(QStringLiteral("MaskEdit") + QString::number(i + 1), 0);
        dates_[i]->setInputMask(masterdata::qtInputMask(QStringLiteral("9999.99.99")));
        row(hg, 1 + i, 0, u8(kDateLabels[i]), dates_[i]);
    }
    payment_ = masterdata::fixedItemsCombo(this, paymentMethods(), 20);
    payment_->setObjectName(QStringLiteral("ComboBox1"));
    // No payment method is preselected, so the user has to choose one before headGiven lets an
    // item or the invoice be stored.
    payment_->setCurrentIndex(-1);
    masterdata::markRequired(payment_);
    row(hg, 0, 1, QStringLiteral("Fizetés módja"), payment_);
    for (int i = 0; i < 3; ++i)
        row(hg, 1 + i, 1, u8(kReferenceLabels[i]), lineEdit(d_.references.value(i), kReferenceWidths[i]));
    main->addWidget(headGroup);
}

void InvoiceForm::buildItems(QVBoxLayout* main) {
    auto* itemGroup = new QGroupBox(d_.itemGroup, this);
    auto* ig = new QGridLayout(itemGroup);
    auto labelled = [this, ig](int r, int c, const QString& label, QLineEdit* e, int span = 1) {
        auto* l = new QLabel(label, this);
        l->setBuddy(e);
        ig->addLayout(masterdata::labelledInput(l, e), r, c, 1, span);
    };
    auto lineEdit = [this](const QString& name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(maxLength);
        edits_[name] = e;
        return e;
    };
    labelled(0, 0, QStringLiteral("Cikkszám"), lineEdit(d_.article, 15));
    QLineEdit* name = lineEdit(d_.itemName, 40);
    masterdata::markRequired(name);
    labelled(0, 1, QStringLiteral("Megnevezés"), name, 3);
    for (int i = 0; i < 6; ++i) {
        // The amounts continue the numbering of the three dates, so they are MaskEdit4 to
        // MaskEdit9. The field messages registered in createForms refer to these names.
        QLineEdit* e = lineEdit(QStringLiteral("MaskEdit") + QString::number(i + 4), 0);
        e->setInputMask(masterdata::qtInputMask(u8(kAmountMasks[i])));
        ui::keepTypedText(e); // "1 5" in the two places of "ÁFA %" reads as typed and is refused
        masterdata::markRequired(e);
        amounts_[i] = e;
        labelled(1, i, u8(kAmountLabels[i]), e);
    }
    labelled(2, 0, QStringLiteral("Megjegyzés"), lineEdit(d_.remark, 20));

    auto* store = new QPushButton(d_.itemStore.caption, this);
    store->setObjectName(d_.itemStore.name);
    ui::setHint(store, d_.itemStore.hint);
    auto* discard = new QPushButton(d_.itemDiscard.caption, this);
    discard->setObjectName(d_.itemDiscard.name);
    ui::setHint(discard, d_.itemDiscard.hint);
    connect(store, &QPushButton::clicked, this, ui::guarded(store, [this](auto&&...) { itemStoreClick(); }));
    connect(discard, &QPushButton::clicked, this,
            ui::guarded(discard, [this](auto&&...) { itemDiscardClick(); }));
    ig->addWidget(store, 2, 4);
    ig->addWidget(discard, 2, 5);

    // The literal start values serve until FormShow; idleItemNumber is virtual and must not be
    // called while the constructor is running.
    currentItem_ = valueLabel(this, "CurrentItem", QStringLiteral("1"));
    itemCount_ = valueLabel(this, "ItemCount", QStringLiteral("0"));
    auto* currentCaption = new QLabel(QStringLiteral("Aktuális tétel szám"), this);
    currentCaption->setBuddy(currentItem_);
    auto* countCaption = new QLabel(QStringLiteral("Számla tételeinek száma"), this);
    countCaption->setBuddy(itemCount_);
    ig->addLayout(masterdata::labelledInput(currentCaption, currentItem_), 2, 1);
    ig->addLayout(masterdata::labelledInput(countCaption, itemCount_), 2, 2);
    main->addWidget(itemGroup);

    // The item calculator runs on leaving the name or any amount.
    ui::onExitGuarded(name, [this] { itemExit(); });
    for (QLineEdit* e : amounts_)
        ui::onExitGuarded(e, [this, e] { itemExit(e); });

    auto* gridGroup = new QGroupBox(QStringLiteral(" Rögzített számla tételek "), this);
    auto* gl = new QVBoxLayout(gridGroup);
    grid_ = new ui::DbGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    // The grid works directly on the staging table, so the row selected in it is the cursor of
    // that table. The popup handlers depend on this when they take t.recNo() as the chosen item.
    ui::TableModel& model = grid_->setTable(staging());
    model.setColumns(itemColumns(QStringLiteral("Egységár")));
    grid_->setReadOnly(true);
    grid_->setMinimumHeight(160);
    gl->addWidget(grid_);
    main->addWidget(gridGroup);

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    modifyAction_ = popup_->addAction(QStringLiteral("Módosítás"));
    modifyAction_->setObjectName(QStringLiteral("Mdosts1"));
    ui::setHint(modifyAction_, QStringLiteral("Számla tétel módosítása !"));
    deleteAction_ = popup_->addAction(QStringLiteral("Törlés"));
    deleteAction_->setObjectName(QStringLiteral("rls1"));
    ui::setHint(deleteAction_, QStringLiteral("Számla tétel törlése !"));
    // The actions are enabled or disabled just before the menu opens, so they follow the staged
    // rows of that moment.
    connect(popup_, &QMenu::aboutToShow, this, ui::guarded(grid_, [this](auto&&...) { PopupMenu1Popup(); }));
    connect(modifyAction_, &QAction::triggered, this,
            ui::guarded(grid_, [this](auto&&...) { Mdosts1Click(); }));
    connect(deleteAction_, &QAction::triggered, this, ui::guarded(grid_, [this](auto&&...) { rls1Click(); }));
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the coordinates of the viewport and has to be turned into screen
    // coordinates before the menu is placed.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup_->popup(grid_->viewport()->mapToGlobal(pos)); });

    auto* totalGroup = new QGroupBox(QStringLiteral(" Számla végösszege "), this);
    auto* tl = new QHBoxLayout(totalGroup);
    for (int i = 0; i < 3; ++i) {
        totals_[i] = valueLabel(this, kTotalNames[i], QStringLiteral("0"));
        totals_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* caption = new QLabel(u8(kTotalCaptions[i]), this);
        caption->setBuddy(totals_[i]);
        tl->addWidget(caption);
        tl->addWidget(totals_[i]);
    }
    main->addWidget(totalGroup);
}

void InvoiceForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Running FormShow then would throw away an entry in progress.
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

void InvoiceForm::done(int result) {
    // Whatever closes the form, staged items of an unsaved entry go.
    ui::guard(this, [this] {
        // The edit ends before the rows go, because editRow_ holds the record number of a staged
        // row and would mean nothing once the table is empty.
        endItemEdit();
        masterdata::emptyStaging(staging());
    });
    QDialog::done(result);
}

void InvoiceForm::message(const QString& text) const {
    ui::services().message(text, d_.messageCaption);
}

void InvoiceForm::showRecordCount() {
    // A table that is not open is shown as 0 records instead of being asked for its count.
    count_->setText(QString::number(heads().active() ? heads().recordCount() : 0));
}

void InvoiceForm::reloadSuppliers() {
    masterdata::fillLookupList(supplier_, masterdata::dataModuleTable(masterdata::table::tbl_T_Szall),
                               "SZALL");
}

// Clears the whole head, including the read-only supplier data, which would otherwise stay beside
// an empty supplier box.
void InvoiceForm::clearHead() {
    supplier_->setCurrentIndex(-1);
    for (const QString& name : d_.supplierData)
        edit(name)->clear();
    edit(d_.number)->clear();
    for (QLineEdit* e : dates_)
        e->clear();
    payment_->setCurrentIndex(-1);
    // The payment box also takes free text, so its edit text is cleared along with the selection.
    payment_->clearEditText();
    for (const QString& name : d_.references)
        edit(name)->clear();
}

void InvoiceForm::clearItemInputs() {
    edit(d_.article)->clear();
    edit(d_.itemName)->clear();
    for (QLineEdit* e : amounts_)
        e->clear();
    edit(d_.remark)->clear();
}

// Recounts the staged rows and adds up their amounts. It must follow each change of the staged
// rows, because writeHead stores the totals from these labels. Items of 1000 + 270 = 1270 and 500
// + 135 = 635 show 1500, 405 and 1905.
void InvoiceForm::showItemSummary() {
    long long sums[3] = {0, 0, 0};
    int rows = 0;
    if (staging().active()) {
        // A cursor of its own, so that the grid's row stays where the user left it.
        std::unique_ptr<dbase::Table> t = dbase::Table::cursorOf(staging());
        for (t->first(); !t->eof(); t->next()) {
            ++rows;
            sums[0] += t->asInt("NETTAR");
            sums[1] += t->asInt("AFA");
            sums[2] += t->asInt("BRAR");
        }
    }
    itemCount_->setText(QString::number(rows));
    for (int i = 0; i < 3; ++i)
        totals_[i]->setText(QString::number(sums[i]));
    // While a row is being edited the label keeps that row's own number, set by Mdosts1Click;
    // otherwise it shows the number the form gives for the next item.
    if (!editRow_) currentItem_->setText(idleItemNumber());
}

// Leaves the editing of a staged row and gives back the grid that Mdosts1Click disabled. The item
// inputs are not touched, and callers that want the next item number shown call showItemSummary
// afterwards.
void InvoiceForm::endItemEdit() {
    editRow_.reset();
    grid_->setEnabled(true);
    grid_->viewport()->update();
}

// The number check, the head and the item links all take the number from here, so " A12 " is
// compared and stored as "A12" throughout and the items cannot differ from their head by a blank.
QString InvoiceForm::numberText() const {
    return edit(d_.number)->text().trimmed();
}

// Tests the three required parts of the head: supplier, invoice number and payment method. Text
// made up of blanks counts as not given. The dates are left to datesValid.
bool InvoiceForm::headGiven() const {
    return !supplier_->currentText().trimmed().isEmpty() && !numberText().isEmpty() &&
           !payment_->currentText().trimmed().isEmpty();
}

// Stops at the first date that is no day and reports that one, so the user sees a single message
// at a time.
bool InvoiceForm::datesValid() const {
    for (int i = 0; i < 3; ++i) {
        // The empty mask or a day of the calendar ("2024.02.30" is none).
        if (!ui::isValidDateText(dates_[i]->displayText())) {
            message(u8(kDateMessages[i]));
            return false;
        }
    }
    return true;
}

// Reads the six amounts in field order. With no amount named first, as when an item is stored, a
// fault in the quantity is met before one in the unit price.
ItemAmounts InvoiceForm::readAmounts(const QLineEdit* first) const {
    // The amount named first is read first: a fault of its own is the one reported.
    if (first) amountOf(first);
    ItemAmounts a;
    a.quantity = amountOf(amounts_[0]);
    a.unitPrice = amountOf(amounts_[1]);
    a.net = amountOf(amounts_[2]);
    a.vatPercent = amountOf(amounts_[3]);
    a.vat = amountOf(amounts_[4]);
    a.gross = amountOf(amounts_[5]);
    return a;
}

// An item needs a name and all six amounts; the article number and the remark may stay empty. A
// typed 0 counts as given, since only an empty text is missing.
bool InvoiceForm::itemGiven() const {
    if (edit(d_.itemName)->text().trimmed().isEmpty()) return false;
    for (QLineEdit* e : amounts_)
        if (ui::maskedText(e).isEmpty()) return false;
    return true;
}

// Fills and posts the current staged row. The caller must already have put the table into insert
// or edit state, as storeItem does.
void InvoiceForm::writeItem(const ItemAmounts& a, bool link) {
    dbase::Table& t = staging();
    try {
        if (link) linkItem(t);
        ui::writeFieldText(t, "CIKKSZ", edit(d_.article)->text(), edit(d_.article));
        ui::writeFieldText(t, "MEGNEV", edit(d_.itemName)->text(), edit(d_.itemName));
        ui::writeFieldText(t, "MEGJ", edit(d_.remark)->text(), edit(d_.remark));
        const std::optional<long long> values[6] = {a.quantity,   a.unitPrice, a.net,
                                                    a.vatPercent, a.vat,       a.gross};
        for (int i = 0; i < 6; ++i)
            t.setInt(kAmountFields[i], values[i].value_or(0));
        t.post();
    } catch (...) {
        // A row left half written is cancelled, so the staging table is back in browse state for
        // the next attempt. The error goes on to the caller, which stops itemStoreClick before it
        // clears the inputs, and the typed item stays on screen.
        if (t.state() != dbase::State::Browse) t.cancel();
        throw;
    }
}

// Fills the head fields but neither opens nor posts the record: the caller inserts or edits before
// and posts after, as InvoiceAddForm::saveInvoice does.
void InvoiceForm::writeHead() {
    dbase::Table& t = heads();
    ui::writeFieldText(t, "SZALL", supplier_->currentText(), supplier_);
    for (int i = 0; i < 6; ++i) {
        QLineEdit* e = edit(d_.supplierData.value(i));
        ui::writeFieldText(t, kSupplierTarget[i], e->text(), e);
    }
    ui::writeFieldText(t, "SZLASZ", numberText(), edit(d_.number));
    // Dates are stored as typed, the empty mask included; the form checked they name a day.
    for (int i = 0; i < 3; ++i)
        t.setString(kDateFields[i], dates_[i]->displayText().toStdString());
    ui::writeFieldText(t, "FIZMOD", payment_->currentText(), payment_);
    for (int i = 0; i < 3; ++i) {
        QLineEdit* e = edit(d_.references.value(i));
        ui::writeFieldText(t, kReferenceFields[i], e->text(), e);
    }
    // The totals are read back from the labels, so "1270" is stored as 1270. They are right only
    // if showItemSummary has run since the staged rows last changed.
    const char* totalFields[3] = {"SUMNETT", "SUMAFA", "SUMBR"};
    for (int i = 0; i < 3; ++i)
        t.setInt(totalFields[i], totals_[i]->text().toLongLong());
}

// Loads a stored head into the inputs, the counterpart of writeHead. The totals are not loaded,
// because showItemSummary works them out from the staged rows.
void InvoiceForm::showHead(const dbase::Table& h) {
    auto text = [&h](const char* field) { return QString::fromStdString(h.asString(field)); };
    supplier_->setCurrentIndex(supplier_->findText(text("SZALL")));
    for (int i = 0; i < 6; ++i)
        edit(d_.supplierData.value(i))->setText(text(kSupplierTarget[i]));
    edit(d_.number)->setText(text("SZLASZ"));
    for (int i = 0; i < 3; ++i)
        dates_[i]->setText(text(kDateFields[i]));
    // Set as edit text and not by index, so a stored payment method that is not in the fixed list
    // is shown too.
    payment_->setEditText(text("FIZMOD"));
    for (int i = 0; i < 3; ++i)
        edit(d_.references.value(i))->setText(text(kReferenceFields[i]));
}

// Writes the two fields that tie an item to its invoice, taken from the head inputs at the moment
// of the call. The row must be in insert or edit state.
void InvoiceForm::linkItem(dbase::Table& row) const {
    ui::writeFieldText(row, "SZALL", supplier_->currentText(), supplier_);
    ui::writeFieldText(row, "SZLASZ", numberText(), edit(d_.number));
}

// Reports a failed search as a result of its own instead of throwing, so saveInUnitOfWork can
// treat it like a taken number and write nothing. self is the record number of the invoice being
// saved, 0 when it has none yet.
InvoiceForm::NumberCheck InvoiceForm::checkNumber(std::uint32_t self) const {
    try {
        // The number is brought to composed form for the comparison, so an "Á" entered as A with a
        // combining accent is searched for as the single character.
        const QString number = numberText().normalized(QString::NormalizationForm_C);
        return masterdata::nameTaken(heads(), "SZLASZ", number, self) ? NumberCheck::Taken
                                                                      : NumberCheck::Free;
    } catch (const dbase::Error&) {
        // Not knowing whether the number is taken is no licence to store it twice.
        return NumberCheck::Failed;
    }
}

// A free number produces no message. The other two results are worded differently, since only one
// of them says that the number exists.
void InvoiceForm::reportNumber(NumberCheck check) const {
    if (check == NumberCheck::Taken) message(u8(kDuplicateNumber));
    if (check == NumberCheck::Failed) masterdata::reportSearchError(d_.messageCaption);
}

// Brings the three tables back to a usable state after a failed save. Pending edits are cancelled
// before the cursor is moved, and the refresh comes last so that whatever follows the tables sees
// the final position.
void InvoiceForm::afterRollback(std::uint32_t headRec) {
    dbase::Table* tables[3] = {&heads(), &items(), &staging()};
    for (dbase::Table* t : tables)
        if (t->state() == dbase::State::Edit || t->state() == dbase::State::Insert) t->cancel();
    try {
        // headRec 0 means there was no row to return to; in that case, or if the row cannot be
        // reached, the first head is taken.
        if (heads().active() && (headRec == 0 || !heads().gotoRecNo(headRec))) heads().first();
    } catch (const dbase::Error&) {
        // The cursor stays where it is; the error being reported is the one that matters.
    }
    for (dbase::Table* t : tables)
        ui::TableEvents::of(*t).refresh();
}

// Returns true only when the writes were committed. A taken number or a failed search is reported
// and gives false, while an error during writing is thrown on. self is the record the number check
// is told about, headRec the row to return to after an error.
bool InvoiceForm::saveInUnitOfWork(std::uint32_t self, std::uint32_t headRec,
                                   const std::function<void()>& write) {
    // Declared outside the try block because the result is needed after the unit of work has
    // ended.
    NumberCheck check = NumberCheck::Free;
    try {
        // The number check and the writes share one unit of work, so the answer still holds when
        // the head is written. On an error this object is destroyed before the handler below runs,
        // which is why afterRollback finds the unit already closed.
        dbase::UnitOfWork work(*heads().database());
        check = checkNumber(self);
        if (check == NumberCheck::Free) {
            write();
            work.commit();
        }
    } catch (...) {
        afterRollback(headRec);
        throw;
    }
    // The refusal is shown once the unit of work has let the folder go.
    if (check == NumberCheck::Free) return true;
    reportNumber(check);
    return false;
}

// Runs after the commit, so a failure here must not look like a failed save: the invoice is
// already stored, and an error passed on would invite the user to save it again.
void InvoiceForm::emptyAfterSave() {
    try {
        masterdata::emptyStaging(staging());
    } catch (const dbase::Error&) {
        // The save deleted the staged rows with its own writes: none can be saved twice.
        ui::TableEvents::of(staging()).refresh();
    }
}

// Checks in the order head, dates, items and reports the first failure only. Whether the number is
// taken is not tested here but inside the unit of work, next to the writes.
bool InvoiceForm::saveChecksPass() const {
    if (!headGiven()) {
        message(QStringLiteral("Nincsenek megadva a számla szükséges adatai !!!"));
        return false;
    }
    if (!datesValid()) return false;
    if (staging().recordCount() < 1) {
        message(QStringLiteral("Nincs tétel rögzítve a számla adatokhoz !!!"));
        return false;
    }
    return true;
}

// --- Handlers

void InvoiceForm::DBLookupComboBox1Exit() {
    // Looks the supplier up in the register's shared table, so both the index and the cursor of
    // that table are changed by entering or leaving the supplier box.
    dbase::Table& suppliers = masterdata::dataModuleTable(masterdata::table::tbl_T_Szall);
    bool found = false;
    try {
        suppliers.setIndexName("SZALL");
        const QString name = supplier_->currentText();
        // An empty name is not searched for, so passing through the empty box has no effect on the
        // data shown.
        found = !name.isEmpty() && suppliers.findKey(dbase::KeyValue(name.toStdString()));
    } catch (const dbase::Error&) {
        masterdata::reportSearchError(QStringLiteral("Szállító keresés:"));
        return;
    }
    if (!found) return;
    // The index ties source to input: i = 1 copies BSZLA into the second supplier input (Edit3 in
    // the add form), and writeHead later stores that input as BANKSZLA.
    for (int i = 0; i < 6; ++i)
        edit(d_.supplierData.value(i))
            ->setText(QString::fromStdString(suppliers.asString(kSupplierSource[i])));
}

// Runs the calculator over the amounts after the item name or an amount is left; left is null when
// it was the name. A refusal is shown as a message and leaves the inputs exactly as typed.
void InvoiceForm::itemExit(const QLineEdit* left) {
    // The amount left is checked first; the calculator then needs the others, and one that holds a
    // refused text is named with its own message and takes the focus.
    const ItemAmounts typed = readAmounts(left);
    const CalcResult r = calculateItem(typed);
    if (r.refusal != CalcRefusal::None) {
        message(refusalText(r.refusal));
        return;
    }
    const std::optional<long long> values[6] = {r.amounts.quantity,   r.amounts.unitPrice, r.amounts.net,
                                                r.amounts.vatPercent, r.amounts.vat,       r.amounts.gross};
    const std::optional<long long> before[6] = {typed.quantity,   typed.unitPrice, typed.net,
                                                typed.vatPercent, typed.vat,       typed.gross};
    // Only amounts the calculator changed are written back. An empty net price that comes back as
    // 3000 is filled in, while a quantity that comes back as typed keeps its text untouched.
    for (int i = 0; i < 6; ++i)
        if (values[i] != before[i]) amounts_[i]->setText(amountText(values[i]));
}

void InvoiceForm::PopupMenu1Popup() {
    const bool rows = staging().active() && staging().recordCount() > 0;
    modifyAction_->setEnabled(rows);
    deleteAction_->setEnabled(rows);
}

// Copies the selected staged row into the item inputs. The row itself stays unchanged until
// "Tárolás" stores it, so discarding needs no undo.
void InvoiceForm::Mdosts1Click() {
    dbase::Table& t = staging();
    // A record number of 0 means that the cursor stands on no row, so there is nothing to load.
    if (!t.active() || t.recordCount() < 1 || t.recNo() == 0) return;
    // The grid is locked during the edit so the user cannot move to another row; endItemEdit
    // unlocks it again.
    grid_->setEnabled(false);
    edit(d_.article)->setText(QString::fromStdString(t.asString("CIKKSZ")));
    edit(d_.itemName)->setText(QString::fromStdString(t.asString("MEGNEV")));
    for (int i = 0; i < 6; ++i)
        amounts_[i]->setText(QString::number(t.asInt(kAmountFields[i])));
    edit(d_.remark)->setText(QString::fromStdString(t.asString("MEGJ")));
    currentItem_->setText(QString::number(t.asInt("TETSZ")));
    // From here on storeItem updates this record instead of adding a new one. The record number is
    // kept, not the item number, because the renumbering after a delete can change TETSZ.
    editRow_ = t.recNo();
}

void InvoiceForm::rls1Click() {
    dbase::Table& t = staging();
    if (!t.active() || t.recordCount() < 1 || t.recNo() == 0) return;
    const QString question = QStringLiteral("Biztosan törli a kijelölt tételt (tétel szám: ") +
                             QString::number(t.asInt("TETSZ")) + QStringLiteral(") ?");
    if (!ui::services().askToDelete(question, d_.messageCaption)) return;
    // If the row being edited is the one to go, the edit ends first; otherwise storeItem would
    // later return to a deleted record.
    if (editRow_ && *editRow_ == t.recNo()) endItemEdit();
    {
        // The delete and the renumbering of the rows after it go together.
        dbase::UnitOfWork work(*t.database());
        t.remove();
        long long n = 0;
        // Closes the gap left by the delete. With items 1, 2, 3, 4 and item 2 removed, 1 stays, 3
        // becomes 2 and 4 becomes 3. The add form numbers a new item by the row count plus one, so
        // without this the next item would be a second 4.
        for (std::uint32_t rec : masterdata::stagedRows(t)) {
            t.gotoRecNo(rec);
            // The counter advances in the comparison, for rows that keep their number as well;
            // moving the increment below the continue would break the numbering.
            if (t.asInt("TETSZ") == ++n) continue;
            t.edit();
            t.setInt("TETSZ", n);
            t.post();
        }
        work.commit();
    }
    // The views are told after the commit, when the rows have their final numbers, and the totals
    // are then added up without the deleted item.
    ui::TableEvents::of(t).refresh();
    showItemSummary();
}

void InvoiceForm::itemStoreClick() {
    // The head comes first because a new staged row is given the supplier and invoice number right
    // away through linkItem.
    if (!headGiven()) {
        message(QStringLiteral("A szállító, a számla szám és a fizetés módja kötelezően megadandó !!!"));
        return;
    }
    // Every amount is read before a row is touched: a bad one leaves the staged rows as they were,
    // and is refused with its own message rather than counted as missing.
    const ItemAmounts amounts = readAmounts();
    if (!itemGiven()) {
        message(QStringLiteral("Nincsenek megadva a számla tétel szükséges adatai !!!"));
        return;
    }
    // The derived form decides between a new row and the edited one. The inputs are cleared only
    // after this has succeeded, so an error here does not cost the user the typed item.
    storeItem(amounts);
    clearItemInputs();
    // Has to come after storeItem, which needs editRow_ to find its row, and before
    // showItemSummary, which shows the next item number only when no edit is open.
    endItemEdit();
    ui::TableEvents::of(staging()).refresh();
    showItemSummary();
}

// Drops what was typed and ends a row edit. Staged rows stay as they are, because an edit lives in
// the inputs until it is stored.
void InvoiceForm::itemDiscardClick() {
    clearItemInputs();
    endItemEdit();
    showItemSummary();
}

// The checks common to the forms come first; the virtual saveInvoice then does the writing and may
// still be refused over the invoice number.
void InvoiceForm::saveClick() {
    if (!saveChecksPass()) return;
    saveInvoice();
}

void InvoiceForm::resetClick() {
    // Anything but a yes leaves the entry untouched; what a reset means is left to the derived
    // form.
    if (!ui::services().ask(d_.resetQuestion, QStringLiteral("Adatok elvetése:"))) return;
    resetForm();
}

void InvoiceForm::BitBtn1Click() {
    // reject() ends in done(), which also empties the staging table, so leaving this way drops the
    // items of an unsaved invoice without a question.
    reject();
}

void InvoiceForm::SpeedButton1Click() {
    // Without a current host no form is opened, but the supplier list is still read again so that
    // the box follows the register.
    if (ui::FormHost* host = ui::FormHost::current())
        host->show(QString::fromLatin1(masterdata::form::MasterDataHub));
    reloadSuppliers();
}

} // namespace invoices
