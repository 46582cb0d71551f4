/*
 * Builds a data entry dialog from a descriptor and turns what was typed into a new record. The
 * constructor lays out the widgets and keeps them by name in `inputs_`; reading, filling and
 * checking an input go through that map. A save runs the required inputs, the input checks,
 * beforeSave, the duplicate search and then the insert or the store hook; a refused save does not
 * reach reset(). Leaving a postal input runs complete(), which fills in the other address inputs.
 */
#include "masterdata/record_add_form.h"

#include "masterdata/form_parts.h"
#include "masterdata/name_search.h"
#include "masterdata/postal_code.h"
#include "masterdata/record_parts.h"
#include "masterdata/tables.h"

#include "store/data_module.h"
#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/input_exit.h"
#include "ui/masked_input.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/error.h"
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

using Kind = AddInput::Kind;

// A masked input of a whole number (its mask digit places only): it keeps what is typed into it, so a
// gap or a character it has no place for reaches the input's check instead of vanishing.
bool isNumberInput(const AddInput& in) {
    if (in.kind != Kind::MaskEdit || in.mask.isEmpty()) return false;
    // A literal or other mask character rules the mask out: "9999" counts as a number,
    // "99999999-9-99" does not because of its dashes.
    for (QChar c : in.mask)
        if (c != u'9' && c != u'0') return false;
    return true;
}

// A memo's text as it is stored: every line followed by a line break, CR LF.
QString memoText(const QString& plain) {
    QString s = plain;
    // "a\nb" gets its missing last break here and ends up as "a\r\nb\r\n"; an empty memo stays
    // empty instead of being stored as one blank line.
    if (!s.isEmpty() && !s.endsWith(u'\n')) s += u'\n';
    return s.replace(u'\n', QStringLiteral("\r\n"));
}

} // namespace

// `descriptor` is copied, not moved, into the other constructor: the order in which arguments are
// evaluated is not fixed, so a move could empty it before `descriptor.table` is read.
RecordAddForm::RecordAddForm(RecordAddFormDef descriptor, QWidget* parent)
    : RecordAddForm(descriptor, dataModuleTable(descriptor.table), parent) {}

// Only the address of `table` is kept, so the table must outlive the form.
RecordAddForm::RecordAddForm(RecordAddFormDef descriptor, dbase::Table& table, QWidget* parent)
    : QDialog(parent), d_(std::move(descriptor)), table_(&table) {
    build();
}

RecordAddForm::~RecordAddForm() = default;

QString RecordAddForm::formClass() const {
    return formClassOf(d_.formName);
}

void RecordAddForm::build() {
    QVBoxLayout* main = recordFormLayout(this, d_.formName, d_.caption);

    // The inputs first, so that they lead the tab order; the panel goes above them.
    auto* fields = new QGridLayout;
    // Without a tab name both pointers are the same grid, and the test `memos != fields` below
    // then puts the memos in line with the other inputs, under the one row counter.
    auto* memos = d_.fieldsTab.isEmpty() ? fields : new QGridLayout;
    const std::map<QString, QToolButton*> beside =
        createFormButtons(this, d_.buttons, [this](const QString& name) { openForm(name); });

    int row = 0;
    int memoRow = 0;
    QWidget* previous = nullptr;
    for (const AddInput& in : d_.inputs) {
        QWidget* w = nullptr;
        switch (in.kind) {
        case Kind::Edit:
        case Kind::MaskEdit: {
            auto* e = new QLineEdit(this);
            if (in.kind == Kind::MaskEdit) e->setInputMask(qtInputMask(in.mask));
            if (in.maxLength > 0) e->setMaxLength(in.maxLength);
            if (isNumberInput(in)) ui::keepTypedText(e);
            w = e;
            break;
        }
        case Kind::Combo: {
            auto* c = fixedItemsCombo(this, in.items, in.maxLength);
            c->setCurrentIndex(-1);
            w = c;
            break;
        }
        case Kind::Lookup:
            w = lookupCombo(this);
            break;
        case Kind::Memo:
            w = memoInput(this);
            break;
        }
        w->setObjectName(in.name);
        if (!in.hint.isEmpty()) ui::setHint(w, in.hint);
        if (in.kind == Kind::Memo && memos != fields)
            addInputRow(memos, memoRow++, in.label, w, true, beside, previous);
        else
            addInputRow(fields, row++, in.label, w, in.kind == Kind::Memo, beside, previous);
        inputs_[in.name] = w;
    }
    // Needs `inputs_` as filled by the loop above; a name that matches no input is passed over.
    for (const RequiredInput& r : d_.required)
        if (QWidget* w = input(r.input)) markRequired(w);

    // Top panel: the record count and the buttons.
    const CountPanel panel = addCountPanel(this);
    label2_ = panel.count;
    panel.layout->addStretch();
    if (auto it = beside.find(QString()); it != beside.end()) panel.layout->addWidget(it->second);
    auto* beforeButtons = new QHBoxLayout;
    panel.layout->addLayout(beforeButtons);

    QPushButton* store = addPanelButton(panel, "BitBtn2", QStringLiteral("Tárol"),
                                        QStringLiteral("Megadott adatok tárolása !"));
    chainTab(previous, store);
    QPushButton* discard = addPanelButton(panel, "BitBtn3", d_.resetCaption, d_.resetHint);
    chainTab(previous, discard);
    QPushButton* finish = addFinishButton(panel);
    chainTab(previous, finish);
    connect(store, &QPushButton::clicked, this, ui::guarded(store, [this](auto&&...) { BitBtn2Click(); }));
    connect(discard, &QPushButton::clicked, this,
            ui::guarded(discard, [this](auto&&...) { BitBtn3Click(); }));
    connect(finish, &QPushButton::clicked, this, ui::guarded(finish, [this](auto&&...) { BitBtn1Click(); }));

    main->addWidget(panel.frame);
    FormPages pages = addPages(this, main, d_.fieldsTab, d_.otherTab);
    // Set before fillPages(), which receives `pages` together with the extend hook, so that the
    // slot ahead of the panel's buttons is already known there.
    pages.top = beforeButtons;
    tabs_ = pages.tabs;
    fillPages(*this, pages, {fields, memos}, d_.extend);

    if (d_.postal) {
        ui::onExitGuarded(input(d_.postal->postalCode), [this] { postalCodeExit(); });
        ui::onExitGuarded(input(d_.postal->settlement), [this] { settlementExit(); });
    }
    ui::enterToNextAll(this);
    ui::noDefaultButtons(this);
}

// The map holds QPointers, so a widget that has been destroyed reads as nullptr, just like an
// unknown name.
QWidget* RecordAddForm::input(const QString& name) const {
    auto it = inputs_.find(name);
    return it == inputs_.end() ? nullptr : it->second.data();
}

QString RecordAddForm::text(const QString& name) const {
    QWidget* w = input(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (ui::numberPlaces(e) > 0) return ui::maskedText(e);
        // QLineEdit::text() leaves out the blank places of a mask while displayText() keeps them,
        // so masked text is read with its gaps in position.
        return !e->inputMask().isEmpty() ? e->displayText() : e->text();
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    return {};
}

// An editable combo takes the text as it is; a fixed one can only select a listed item, and for an
// unlisted text findText() gives -1, which leaves nothing chosen. A name without an input has no
// effect.
void RecordAddForm::setText(const QString& name, const QString& text) {
    QWidget* w = input(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable())
        c->setEditText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentIndex(c->findText(text));
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setPlainText(text);
}

QString RecordAddForm::storedText(const QString& name) const {
    for (const AddInput& in : d_.inputs) {
        if (in.name != name) continue;
        const QString t = text(name);
        switch (in.kind) {
        case Kind::Memo:
            return memoText(t);
        case Kind::MaskEdit:
            // Without this choice an untouched masked input would put its blanks and literals into
            // the field; EmptyWhenBlank turns just that case into an empty text.
            return in.maskStore == MaskStore::EmptyWhenBlank && maskIsBlank(t, in.mask) ? QString() : t;
        default:
            return t;
        }
    }
    return {};
}

void RecordAddForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored.
    // Running FormShow() for them would wipe what the user has typed.
    if (!event->spontaneous()) ui::guard(this, [this] { FormShow(); });
}

// The lists are read before the reset because reloading keeps a combo's text; the reset then
// leaves every input blank for the new record.
void RecordAddForm::FormShow() {
    reloadLookups();
    reset(true);
    if (!d_.inputs.empty())
        if (QWidget* first = input(d_.inputs.front().name)) first->setFocus(Qt::OtherFocusReason);
}

void RecordAddForm::BitBtn1Click() {
    reject();
}

void RecordAddForm::BitBtn2Click() {
    save();
}

void RecordAddForm::BitBtn3Click() {
    reset(d_.resetRefreshesCount);
}

// The `cleared` hook runs last, so it finds the inputs already empty and the first tab in front,
// and what it sets is not wiped again.
void RecordAddForm::reset(bool count) {
    if (count) label2_->setText(QString::number(table_->recordCount()));
    for (const AddInput& in : d_.inputs) {
        QWidget* w = input(in.name);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->clear();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->setCurrentIndex(-1);
            if (c->isEditable()) c->clearEditText();
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->clear();
        }
    }
    if (tabs_) tabs_->setCurrentIndex(0);
    if (d_.cleared) d_.cleared(*this);
}

// The hook runs before QDialog::done() hides the dialog and gives the result to the caller, so
// `closed` can still work with the form's widgets.
void RecordAddForm::done(int result) {
    if (d_.closed) ui::guard(this, [this] { d_.closed(*this); });
    QDialog::done(result);
}

void RecordAddForm::reloadLookups() {
    for (const AddInput& in : d_.inputs) {
        if (in.kind != Kind::Lookup) continue;
        auto* combo = qobject_cast<QComboBox*>(input(in.name));
        dbase::Table* source = store::DataModule2().table(in.lookup.table);
        if (combo && source) fillLookupList(combo, *source, in.lookup.field);
    }
}

void RecordAddForm::openForm(const QString& name) {
    if (ui::FormHost* host = ui::FormHost::current()) host->show(name);
    reloadLookups();
}

// Stops at the first blank input in the order of `required`, so the user gets one message at a
// time. A name without an input reads as empty and therefore counts as missing.
bool RecordAddForm::requiredInputsGiven() {
    for (const RequiredInput& r : d_.required) {
        if (text(r.input).trimmed().isEmpty()) {
            ui::services().message(r.message, r.caption);
            return false;
        }
    }
    return true;
}

bool RecordAddForm::inputChecksPass() {
    for (const AddInput& in : d_.inputs) {
        if (!in.check || !in.check->check) continue;
        // A number input also refuses a digit typed past its last places, which its text reads along.
        const bool past =
            isNumberInput(in) && ui::typedPastLastPlace(qobject_cast<QLineEdit*>(input(in.name)));
        // `past` comes first, so the check function is not asked about a number with surplus
        // digits. The function gets the text as the input holds it, not the form storedText()
        // would give.
        if (past || in.check->check(text(in.name)) == CheckResult::Invalid) {
            ui::services().message(in.check->message, in.check->caption);
            return false;
        }
    }
    return true;
}

// The three results keep a failed search apart from a free name, so save() can stop on both Found
// and Failed. An error from the pending update above the try block is not turned into Failed but
// passes on to the caller.
RecordAddForm::Search RecordAddForm::searchName() {
    ui::TableEvents& events = ui::TableEvents::of(*table_);
    // A change another form left pending goes along with the post the search makes.
    if (events.editing()) events.updateRecord();
    try {
        // The table is left on the name index; the search itself sees every record, whatever filter
        // the filter builder left on the table.
        table_->setIndexName(d_.nameIndex);
        // The name as it will be stored (composed), so a name typed decomposed finds its twin.
        const QString key = text(d_.keyInput).normalized(QString::NormalizationForm_C);
        return nameTaken(*table_, d_.nameIndex, key) ? Search::Found : Search::NotFound;
    } catch (const dbase::Error&) {
        // Not knowing whether the name is taken is no licence to store it twice.
        reportSearchError(d_.searchErrorCaption);
        return Search::Failed;
    }
}

// The hook fillRecord comes after the inputs and before the post, so it can add to or replace what
// they wrote and still be part of the same record. An input with an empty `field` is left to the
// hooks.
void RecordAddForm::insertRecord() {
    ui::TableEvents& events = ui::TableEvents::of(*table_);
    events.insert();
    try {
        for (const AddInput& in : d_.inputs)
            if (!in.field.empty()) ui::writeFieldText(*table_, in.field, storedText(in.name), input(in.name));
        if (d_.fillRecord) d_.fillRecord(*this, *table_);
        events.post();
    } catch (...) {
        // No half-filled record stays behind in the shared table's buffer.
        if (events.editing()) events.cancel();
        throw;
    }
}

// The order matters: checks on the form alone come first, then the hook, which may still change
// inputs, and only then the search, so the name searched is the one that gets stored.
bool RecordAddForm::save() {
    if (!requiredInputsGiven()) return false;
    if (!inputChecksPass()) return false;
    if (d_.beforeSave && !d_.beforeSave(*this)) return false;
    if (!d_.nameIndex.empty()) {
        switch (searchName()) {
        case Search::Found:
            ui::services().message(d_.duplicateMessage, d_.duplicateCaption);
            return false;
        case Search::Failed:
            return false;
        case Search::NotFound:
            break;
        }
    }
    // A store hook replaces insertRecord() completely, so fillRecord is not called on this path,
    // while afterSave and the reset still follow.
    if (d_.store) {
        if (!d_.store(*this)) return false;
    } else {
        insertRecord();
    }
    if (d_.afterSave) d_.afterSave(*this, *table_);
    reset(true);
    return true;
}

void RecordAddForm::postalCodeExit() {
    complete(true);
}

void RecordAddForm::settlementExit() {
    complete(false);
}

// Fills in the input opposite to the one just left, which keeps its own text. The trim of the
// postal code matters in the settlement search: a masked input showing only blanks becomes empty,
// which findBySettlement() takes as no code given.
void RecordAddForm::complete(bool byPostalCode) {
    if (!d_.postal) return;
    const PostalInputs& p = *d_.postal;
    dbase::Table& irsz = masterdata::dataModuleTable(masterdata::table::tbl_Irsz);
    const PostalMatch m = byPostalCode
                              ? findByPostalCode(irsz, text(p.postalCode))
                              : findBySettlement(irsz, text(p.settlement), text(p.postalCode).trimmed());
    if (m.searchFailed) {
        reportPostalSearchFailed();
        return;
    }
    if (!m.found) return;
    if (byPostalCode)
        setText(p.settlement, m.settlement);
    else
        setText(p.postalCode, m.postalCode);
    // An area code of "1" puts "(1) - " into both inputs, ready for the number to be typed after
    // it.
    if (const QString prefix = m.phonePrefix(); !prefix.isEmpty()) {
        setText(p.phone, prefix);
        setText(p.fax, prefix);
    }
}

} // namespace masterdata
