/*
 * Moves text both ways between a control and a table field, converting by field type. Table
 * signals call read(), which fills the control through showText(). A user's change calls
 * userChanged(), which marks the control as pending and asks TableEvents for edit state; write()
 * later stores the text, called by the writer registered with TableEvents, by the event filter on
 * leaving, or at once for a check box. Two flags hold this together: modified_ means input not yet
 * stored, and loading_ means the program itself is changing the control.
 */
#include "field_binding.h"

#include "conversion.h"
#include "error_handler.h"
#include "errors.h"
#include "input_exit.h"
#include "masked_input.h"
#include "number_text.h"
#include "table_events.h"

#include "dbase/table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ui {

namespace {

// The constructor stores the binding under this property name and of() looks it up there, so both
// must use the same key.
constexpr const char* kBindingProperty = "kelvaroFieldBinding";

// An insert or edit counts as a record even while recNo() is 0; in other states 0 means there is
// nothing to show. A closed table is ruled out first.
bool hasRecord(const dbase::Table& t) {
    if (!t.active()) return false;
    return t.state() == dbase::State::Insert || t.state() == dbase::State::Edit || t.recNo() != 0;
}

// Memo texts keep the CR LF line ends of the data files; controls use LF.
QString fromStored(QString s) {
    return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
QString toStored(QString s) {
    // Existing CR LF pairs are reduced to LF first. Without this step "a\r\nb" would be stored as
    // "a\r\r\nb".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s.replace(u'\n', QStringLiteral("\r\n"));
}

} // namespace

QString storedMemoText(const QString& shown, QWidget* editor) {
    return toStored(storableText(shown, editor));
}

QString shownMemoText(const QString& stored) {
    return fromStored(stored);
}

// The type 'M' goes first because its text comes from memo(), not asString().
QString shownFieldText(const dbase::Table& table, std::string_view field) {
    const dbase::FieldDef& f = table.field(field);
    if (f.type == 'M') return fromStored(QString::fromStdString(table.memo(field)));
    if (f.isNumeric()) return shownNumber(table.asString(field));
    return QString::fromStdString(table.asString(field));
}

void writeFieldText(dbase::Table& table, const std::string& field, const QString& text, QWidget* editor) {
    const dbase::FieldDef& f = table.field(field);
    if (f.type == 'M') {
        table.setMemo(field, storedMemoText(text, editor).toStdString());
        return;
    }
    if (f.isMemo()) {
        table.setMemo(field, toStored(text).toStdString());
        return;
    }
    switch (f.type) {
    case 'N':
    case 'F':
    case 'I':
    case '+':
    case 'O': {
        // A whole-number input takes digits only, no more than its places: "-1", "1 5" or a tenth
        // digit in nine places is refused with the input's message, never stored.
        const auto* number = qobject_cast<const QLineEdit*>(editor);
        if (isWholeNumberInput(number) && !acceptsWholeNumber(number, text))
            throw ConversionError(QStringLiteral("'%1' nem érvényes egész szám !").arg(text.trimmed()),
                                  editor);
        // Spaces alone count as blank. Otherwise 'I', '+' and an 'N' or 'F' without decimals go
        // through toInt, while an 'N' with 2 decimals, or an 'O' whatever its decimals, goes
        // through toNumber.
        if (text.trimmed().isEmpty()) {
            table.clear(field);
        } else if (f.type == 'I' || f.type == '+' || (f.type != 'O' && f.decimals == 0)) {
            table.setInt(field, toInt(text, editor));
        } else {
            table.setFloat(field, toNumber(text, editor));
        }
        return;
    }
    case 'D':
        // The field takes eight digits without dots: an input of "2024.03.05" is stored as
        // "20240305".
        if (isBlankDate(text))
            table.clear(field);
        else
            table.setString(field, toDate(text, editor).toString(QStringLiteral("yyyyMMdd")).toStdString());
        return;
    default: {
        // Both checks come before setString, so a refused text leaves the edit buffer as it was.
        const QString stored = storableText(text, editor);
        if (f.type == 'C' && isDateTextField(table.fileName(), f.name)) checkDateText(stored, editor);
        table.setString(field, stored.toStdString());
    }
    }
}

// The table is held by plain pointer, so it must outlive the last read() or write(). The final
// read() runs after the signals are connected, which is harmless because loading_ silences the
// control's own signals meanwhile.
FieldBinding::FieldBinding(QWidget* control, dbase::Table& table, std::string field)
    : QObject(control), control_(control), table_(&table), field_(std::move(field)) {
    // The cast fixes the stored type as QObject*, the type of() asks the property for.
    control->setProperty(kBindingProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    control->installEventFilter(this);

    TableEvents& ev = TableEvents::of(table);
    events_ = &ev;
    for (auto signal : {&TableEvents::afterScroll, &TableEvents::afterPost, &TableEvents::afterDelete,
                        &TableEvents::stateChanged, &TableEvents::refreshed})
        connect(&ev, signal, this, &FieldBinding::read);
    writerId_ = ev.addWriter([this] { write(); }, this);

    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        // textEdited is not emitted by setText, so only typing arrives here.
        connect(e, &QLineEdit::textEdited, this, &FieldBinding::userChanged);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(control)) {
        // textChanged also fires for setPlainText; userChanged() tells the two apart by loading_.
        connect(p, &QPlainTextEdit::textChanged, this, &FieldBinding::userChanged);
    } else if (auto* c = qobject_cast<QCheckBox*>(control)) {
        // A tick is a complete input, so it is written at once instead of on leaving.
        // userChanged() must run first: it sets modified_ and the edit state, without which
        // write() stores nothing.
        connect(c, &QCheckBox::toggled, this, [this] {
            if (loading_) return;
            userChanged();
            guard(control_, [this] { write(); });
        });
    } else if (auto* c = qobject_cast<QComboBox*>(control)) {
        // Only the user's choices: a form that refills the list changes nothing in the record.
        connect(c, &QComboBox::activated, this, &FieldBinding::userChanged);
        if (QLineEdit* e = c->lineEdit())
            connect(e, &QLineEdit::textEdited, this, &FieldBinding::userChanged);
    }
    read();
}

FieldBinding::~FieldBinding() {
    // events_ is a QPointer and turns null if the TableEvents object goes first; then there is no
    // writer left to remove.
    if (events_) events_->removeWriter(writerId_);
}

FieldBinding* FieldBinding::of(const QWidget* control) {
    if (!control) return nullptr;
    return qobject_cast<FieldBinding*>(control->property(kBindingProperty).value<QObject*>());
}

QString FieldBinding::controlText() const {
    if (auto* e = qobject_cast<QLineEdit*>(control_)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(control_)) return p->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(control_)) return c->currentText();
    if (auto* c = qobject_cast<QCheckBox*>(control_)) return c->isChecked() ? checked_ : unchecked_;
    if (auto* l = qobject_cast<QLabel*>(control_)) return l->text();
    return {};
}

// Check boxes are not handled here; callers set them themselves. In a fixed list, a text that is
// not among the items gives index -1, so nothing is selected.
void FieldBinding::showText(const QString& text) {
    loading_ = true;
    if (auto* e = qobject_cast<QLineEdit*>(control_)) {
        e->setText(text);
        // Shows the start of a text longer than the box, as setText leaves the cursor at the end.
        e->setCursorPosition(0);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(control_)) {
        p->setPlainText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(control_)) {
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentIndex(c->findText(text));
    } else if (auto* l = qobject_cast<QLabel*>(control_)) {
        l->setText(text);
    }
    loading_ = false;
}

void FieldBinding::read() {
    if (!control_) return;
    // Once the table has left edit state, as after a cancel, pending input is dropped and the
    // record's value replaces it.
    if (modified_ && events_ && events_->editing()) return; // pending input stays
    modified_ = false;
    const bool record = hasRecord(*table_);
    if (auto* c = qobject_cast<QCheckBox*>(control_)) {
        bool on = false;
        if (record && table_->field(field_).type == 'L') {
            on = table_->asBool(field_);
        } else if (record) {
            // Over a text field "TRUE" or "true" ticks the box; anything else, blank included,
            // leaves it unticked.
            const QString stored = QString::fromStdString(table_->asString(field_));
            on = stored.compare(checked_, Qt::CaseInsensitive) == 0;
        }
        loading_ = true;
        c->setChecked(on);
        loading_ = false;
        return;
    }
    if (table_->active()) {
        // A text field takes no more than its width (known once the table is open).
        const dbase::FieldDef& f = table_->field(field_);
        if (auto* e = qobject_cast<QLineEdit*>(control_); e && f.type == 'C' && e->maxLength() != f.length)
            e->setMaxLength(f.length);
    }
    QString text;
    if (record) {
        // Memo kinds other than 'M' are shown blank.
        const dbase::FieldDef& f = table_->field(field_);
        text = f.isMemo()
                   ? (f.type == 'M' ? fromStored(QString::fromStdString(table_->memo(field_))) : QString())
                   : shownFieldText(*table_, field_);
    }
    showText(text);
}

void FieldBinding::userChanged() {
    if (loading_ || !control_) return;
    // Set before edit(), so that a read() triggered by the state change keeps the input if the
    // table already counts as editing.
    modified_ = true;
    if (!events_ || events_->editing()) return;
    // Edit state first. On an empty table that makes a new record, whose blank fields would be
    // shown over what the user has just typed: the input is put back.
    const QString keep = controlText();
    int cursor = -1;
    if (auto* e = qobject_cast<QLineEdit*>(control_)) cursor = e->cursorPosition();
    // If edit state is refused, the typed text stays visible, but write() only clears the flag
    // while the table is not editing.
    if (!guard(control_, [this] { events_->edit(); })) return;
    // A read() during edit() may have cleared the flag; without it the input put back below would
    // never be written.
    modified_ = true;
    if (controlText() != keep) {
        showText(keep);
        // showText() moves the cursor to 0, so the next typed character would land in front of the
        // text without this.
        if (auto* e = qobject_cast<QLineEdit*>(control_); e && cursor >= 0) e->setCursorPosition(cursor);
        if (auto* c = qobject_cast<QCheckBox*>(control_)) {
            loading_ = true;
            c->setChecked(keep == checked_);
            loading_ = false;
        }
    }
}

// modified_ is cleared only after the value is stored. When the conversion throws, the input stays
// pending, and the next leave or post tries it again.
void FieldBinding::write() {
    if (!modified_ || !control_ || qobject_cast<QLabel*>(control_)) return;
    if (!events_ || !events_->editing()) {
        modified_ = false;
        return;
    }
    if (auto* c = qobject_cast<QCheckBox*>(control_); c && table_->field(field_).type == 'L')
        table_->setBool(field_, c->isChecked());
    else
        writeFieldText(*table_, field_, controlText(), control_);
    modified_ = false;
}

bool FieldBinding::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the control writes it; a window losing activation, a popup, or the focus passing
    // through on its way back to a refusing input is not leaving.
    if (watched == control_ && modified_ && leavesInput(watched, event)) guard(control_, [this] { write(); });
    // The event is only observed, so the control still handles it as usual.
    return false;
}

FieldBinding* bind(QWidget* control, dbase::Table& table, std::string field) {
    return new FieldBinding(control, table, std::move(field));
}

} // namespace ui
