/*
 * Builds a dialog from a descriptor to change the current record of a shared table through bound
 * controls, and keeps the dialog in step with that table. build() creates the inputs, fills the
 * lookup lists, binds the controls and connects the table's events to followRecord(), which locks
 * the inputs while there is no record. Showing the form refreshes the lists, the count and the
 * focus. In the ModifyButton variant BitBtn2Click() checks and posts, while refuseWhileEditing()
 * holds back both moving and closing. Leaving a postal input runs complete(), which fills in the
 * code and settlement together.
 */
#include "masterdata/record_modify_form.h"

#include "masterdata/form_parts.h"
#include "masterdata/postal_code.h"
#include "masterdata/record_parts.h"
#include "masterdata/tables.h"

#include "store/data_module.h"
#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/focus_chain.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/input_exit.h"
#include "ui/masked_input.h"
#include "ui/read_only_look.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace masterdata {

namespace {

using Kind = ModifyInput::Kind;
using Nav = ui::NavigatorBar;

} // namespace

// The descriptor is copied, not moved, into the other constructor: the order in which arguments
// are evaluated is unspecified, so a move could empty descriptor.table before it is looked up.
RecordModifyForm::RecordModifyForm(RecordModifyFormDef descriptor, QWidget* parent)
    : RecordModifyForm(descriptor, dataModuleTable(descriptor.table), parent) {}

// The form keeps only a pointer to the table and does not delete it, so the table must outlive the
// form.
RecordModifyForm::RecordModifyForm(RecordModifyFormDef descriptor, dbase::Table& table, QWidget* parent)
    : QDialog(parent), d_(std::move(descriptor)), table_(&table) {
    build();
}

RecordModifyForm::~RecordModifyForm() = default;

QString RecordModifyForm::formClass() const {
    return formClassOf(d_.formName);
}

void RecordModifyForm::build() {
    QVBoxLayout* main = recordFormLayout(this, d_.formName, d_.caption);

    // Keyed by the name of the input each button stands beside; addInputRow() picks them up row by
    // row, and the one under the empty key goes to the top panel.
    const std::map<QString, QToolButton*> beside =
        createFormButtons(this, d_.buttons, [this](const QString& name) { openForm(name); });

    // The bound controls first, so that they lead the tab order. With tabs the memos stand on the
    // second one.
    auto* fields = new QGridLayout;
    // Without tabs both names point to the same grid, which is what the comparison `memos !=
    // fields` tests below.
    auto* memos = d_.fieldsTab.isEmpty() ? fields : new QGridLayout;
    int row = 0;
    int memoRow = 0;
    QWidget* previous = nullptr;
    for (const ModifyInput& in : d_.inputs) {
        QWidget* w = nullptr;
        switch (in.kind) {
        case Kind::Edit: {
            auto* e = new QLineEdit(this);
            e->setReadOnly(in.readOnly);
            if (in.places > 0) ui::wholeNumberInput(e, in.places);
            w = e;
            break;
        }
        case Kind::Combo: {
            // The field's length caps the typed text. An inactive table gives 0, which
            // fixedItemsCombo() takes as no limit.
            auto* c = fixedItemsCombo(this, in.items, table_->active() ? table_->field(in.field).length : 0);
            c->setEnabled(!in.readOnly);
            w = c;
            break;
        }
        case Kind::Lookup: {
            auto* c = lookupCombo(this);
            c->setEnabled(!in.readOnly);
            w = c;
            break;
        }
        case Kind::Memo: {
            auto* m = memoInput(this);
            m->setReadOnly(in.readOnly);
            w = m;
            break;
        }
        }
        w->setObjectName(in.name);
        if (!in.hint.isEmpty()) ui::setHint(w, in.hint);
        if (in.required) markRequired(w);
        // The tabbed memos count their rows apart. Edit, Memo, Edit gives rows 0, 0, 1 with tabs
        // (the memo in its own grid) and rows 0, 1, 2 without.
        if (in.kind == Kind::Memo && memos != fields)
            addInputRow(memos, memoRow++, in.label, w, true, beside, previous);
        else
            addInputRow(fields, row++, in.label, w, in.kind == Kind::Memo, beside, previous);
        // Must be filled before the lists are loaded and the controls bound, since both find their
        // control by name through input().
        inputs_[in.name] = w;
    }
    // Lists first, so that the bound lookups find their value in them.
    ui::guard(this, [this] { reloadLookups(); });
    for (const ModifyInput& in : d_.inputs)
        ui::bind(input(in.name), *table_, in.field);

    // Top panel: record count, navigator, buttons.
    const CountPanel panel = addCountPanel(this);
    label2_ = panel.count;
    navigator_ = addNavigator(panel, table_, d_.navigatorButtons);
    for (const auto& [b, hint] : d_.navigatorHints) {
        ui::setHint(navigator_->button(b), hint);
        navigator_->button(b)->setAccessibleName(ui::shortHint(hint));
    }
    navigator_->setBeforeAction([this](Nav::Button b) { return DBNavigator1BeforeAction(b); });
    panel.layout->addStretch();
    if (auto it = beside.find(QString()); it != beside.end()) panel.layout->addWidget(it->second);
    // Reserves a place in the panel ahead of the buttons added below; it is handed to fillPages()
    // as pages.top.
    auto* beforeButtons = new QHBoxLayout;
    panel.layout->addLayout(beforeButtons);

    if (d_.variant == ModifyVariant::ModifyButton) {
        QPushButton* modify = addPanelButton(panel, "BitBtn2", QStringLiteral("Módosít"), d_.modifyHint);
        chainTab(previous, modify);
        connect(modify, &QPushButton::clicked, this,
                ui::guarded(modify, [this](auto&&...) { BitBtn2Click(); }));
    }
    QPushButton* finish = addFinishButton(panel);
    chainTab(previous, finish);
    connect(finish, &QPushButton::clicked, this, ui::guarded(finish, [this](auto&&...) { BitBtn1Click(); }));

    main->addWidget(panel.frame);
    FormPages pages = addPages(this, main, d_.fieldsTab, d_.otherTab);
    pages.top = beforeButtons;
    tabs_ = pages.tabs;
    fillPages(*this, pages, {fields, memos}, d_.extend);

    if (d_.postal) {
        ui::onExitGuarded(input(d_.postal->postalCode), [this] { postalCodeExit(); });
        ui::onExitGuarded(input(d_.postal->settlement), [this] { settlementExit(); });
    }
    ui::enterToNextAll(this);
    ui::noDefaultButtons(this);

    // The signals come from the shared table, so a move, post or delete made elsewhere through it
    // also updates these inputs.
    ui::TableEvents& events = ui::TableEvents::of(*table_);
    for (auto signal :
         {&ui::TableEvents::afterScroll, &ui::TableEvents::afterPost, &ui::TableEvents::afterDelete,
          &ui::TableEvents::stateChanged, &ui::TableEvents::refreshed})
        connect(&events, signal, this, &RecordModifyForm::followRecord);
    followRecord();
    ui::readOnlyLook(this);
}

void RecordModifyForm::followRecord() {
    // A table that is not editing and has record number 0 counts as having no record, so each
    // input is locked. At record 5 only those with in.readOnly are.
    const bool record = table_->active() && (table_->state() == dbase::State::Edit || table_->recNo() != 0);
    for (const ModifyInput& in : d_.inputs) {
        QWidget* w = input(in.name);
        const bool readOnly = in.readOnly || !record;
        // Text inputs turn read-only, so their text can still be selected and copied. A combo has
        // no read-only mode and is disabled instead.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(readOnly);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->setReadOnly(readOnly);
        else if (w)
            w->setEnabled(!readOnly);
    }
}

// Gives nullptr for an unknown name and also for a control already destroyed, as the QPointer
// clears itself.
QWidget* RecordModifyForm::input(const QString& name) const {
    auto it = inputs_.find(name);
    return it == inputs_.end() ? nullptr : it->second.data();
}

bool RecordModifyForm::editing() const {
    return table_->state() == dbase::State::Edit;
}

void RecordModifyForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // They are passed over so that the tab and the focus stay where the user left them.
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

// followRecord() comes before the focus is placed, because it decides which inputs can be edited.
// The member's `shown` hook runs after the first tab is selected, so it may choose another.
void RecordModifyForm::FormShow() {
    reloadLookups();
    followRecord();
    label2_->setText(QString::number(table_->recordCount()));
    if (tabs_) tabs_->setCurrentIndex(0);
    if (d_.shown) d_.shown(*this);
    // Typing starts where it can go: past a read-only key.
    QList<QWidget*> inputs;
    for (const ModifyInput& in : d_.inputs)
        inputs << input(in.name);
    if (!ui::focusFirstEditable(inputs) && !inputs.isEmpty() && inputs.front())
        inputs.front()->setFocus(Qt::OtherFocusReason);
}

void RecordModifyForm::reloadLookups() {
    for (const ModifyInput& in : d_.inputs) {
        if (in.kind != Kind::Lookup) continue;
        auto* combo = qobject_cast<QComboBox*>(input(in.name));
        dbase::Table* source = store::DataModule2().table(in.lookup.table);
        if (!combo || !source) continue;
        fillLookupList(combo, *source, in.lookup.field);
        // In build() the combos have no binding yet and are only filled. Later the binding reads
        // the field again, as the refill may have dropped the choice.
        if (ui::FieldBinding* binding = ui::FieldBinding::of(combo)) binding->read();
    }
}

void RecordModifyForm::openForm(const QString& name) {
    if (ui::FormHost* host = ui::FormHost::current()) host->show(name);
    // The form just shown may have changed a table that a lookup lists.
    reloadLookups();
}

// True means refused, and the message has then been shown, so call it once per attempt. The
// NavigatorPost variant is not refused here.
bool RecordModifyForm::refuseWhileEditing() {
    if (d_.variant != ModifyVariant::ModifyButton || !editing()) return false;
    ui::services().message(d_.editingMessage, d_.messageCaption);
    return true;
}

bool RecordModifyForm::DBNavigator1BeforeAction(Nav::Button button) {
    switch (button) {
    case Nav::First:
    case Nav::Prior:
    case Nav::Next:
    case Nav::Last:
        return !refuseWhileEditing();
    default:
        return true; // "Elvet" is never refused
    }
}

void RecordModifyForm::BitBtn1Click() {
    // reject() ends in done(), where the refusal sits; hiding the form directly would pass it by.
    reject();
}

void RecordModifyForm::done(int result) {
    // Returning without the base call leaves the dialog open.
    if (refuseWhileEditing()) return;
    QDialog::done(result);
}

// The order of the checks decides which message appears: with a blank required field and nothing
// being edited, the user sees requiredMessage, not notEditingMessage. An exception from either way
// of posting skips the saved message.
void RecordModifyForm::BitBtn2Click() {
    ui::TableEvents& events = ui::TableEvents::of(*table_);
    // The required fields are read with what the controls hold.
    if (events.editing()) events.updateRecord();
    if (d_.beforeChecks && !d_.beforeChecks(*this)) return;
    for (const std::string& f : d_.requiredFields) {
        if (QString::fromStdString(table_->asString(f)).trimmed().isEmpty()) {
            ui::services().message(d_.requiredMessage, d_.messageCaption);
            return;
        }
    }
    if (!editing()) {
        ui::services().message(d_.notEditingMessage, d_.messageCaption);
        return;
    }
    if (d_.beforePost && !d_.beforePost(*this)) return;
    if (d_.post)
        d_.post(*this, [&events] { events.post(); });
    else
        events.post();
    ui::services().message(d_.savedMessage, d_.savedCaption.isEmpty() ? d_.messageCaption : d_.savedCaption);
}

void RecordModifyForm::postalCodeExit() {
    complete(true);
}

void RecordModifyForm::settlementExit() {
    complete(false);
}

void RecordModifyForm::complete(bool byPostalCode) {
    if (!d_.postal) return;
    auto* source =
        qobject_cast<QLineEdit*>(input(byPostalCode ? d_.postal->postalCode : d_.postal->settlement));
    if (!source) return;
    const QString typed = source->text();
    ui::TableEvents& events = ui::TableEvents::of(*table_);
    // What was typed goes into the record first, so the completion writes over it, not it over the
    // completion.
    if (events.editing()) events.updateRecord();
    dbase::Table& irsz = masterdata::dataModuleTable(masterdata::table::tbl_Irsz);
    // The settlement search also gets the record's postal code, read after updateRecord() so that
    // a code just typed counts.
    const PostalMatch m =
        byPostalCode
            ? findByPostalCode(irsz, typed)
            : findBySettlement(irsz, typed,
                               QString::fromStdString(table_->asString(d_.postal->postalField)).trimmed());
    if (m.searchFailed) {
        reportPostalSearchFailed();
        return;
    }
    // Without a match what was typed stays as it is; only a search that failed is reported.
    if (!m.found) return;
    // Both fields are written, so code and settlement come from the same match. The record is left
    // in editing and still has to be posted.
    events.edit();
    table_->setString(d_.postal->postalField, m.postalCode.toStdString());
    table_->setString(d_.postal->settlementField, m.settlement.toStdString());
    events.refresh();
}

} // namespace masterdata
