// Building parts of the record add and record modify families (see record_parts.h).
#include "masterdata/record_parts.h"

#include "masterdata/form_parts.h"
#include "masterdata/key_rename_dialog.h"
#include "masterdata/postal_code.h"
#include "masterdata/record_delete_form.h"
#include "masterdata/record_modify_form.h"

#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/masked_input.h"
#include "ui/services.h"

#include "dbase/table.h"

#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace masterdata {

QColor requiredColour() {
    return QToolTip::palette().color(QPalette::ToolTipBase);
}

void markRequired(QWidget* input) {
    QPalette p = input->palette();
    p.setColor(QPalette::Base, requiredColour());
    input->setPalette(p);
    input->setProperty("kelvaroRequired", true);
}

// Both the property and the present colour must agree, so an input whose background was changed
// after markRequired() no longer counts as marked. A null input gives false.
bool isMarkedRequired(const QWidget* input) {
    return input && input->property("kelvaroRequired").toBool() &&
           input->palette().color(QPalette::Base) == requiredColour();
}

QString qtInputMask(const QString& vclMask) {
    // Characters with a meaning of their own in a Qt mask are escaped to stay literals.
    static const QString special = QStringLiteral("AaNnXx9D0dHhBb#><!\\;{}[]");
    QString out;
    for (QChar c : vclMask) {
        // The two digit codes swap: Qt writes an optional digit as 0 and a required one as 9.
        // "00-99" becomes "99-00; ", and a literal letter is escaped, so "A9" becomes "\A0; ".
        // Only 9, 0 and # are taken as codes here.
        if (c == u'9')
            out += u'0';
        else if (c == u'0')
            out += u'9';
        else if (c == u'#')
            out += u'#';
        else if (special.contains(c))
            out += u'\\' + QString(c);
        else
            out += c;
    }
    return out + QStringLiteral("; ");
}

// Compares text and mask position by position. With the mask "99-9", the text "  - " is blank,
// while "1 - " is not. An empty text is blank too.
bool maskIsBlank(const QString& text, const QString& vclMask) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u' ') continue;
        // The mask's own codes are excluded, or a typed 9 standing over a 9 in the mask would pass
        // for a literal and the text for blank.
        const bool literal = i < vclMask.size() && vclMask.at(i) == c && c != u'9' && c != u'0' && c != u'#';
        if (!literal) return false;
    }
    return true;
}

// Walks the whole column on each call and keeps duplicates and empty values. A table that is not
// active or has no database gives an empty list.
QStringList columnValues(dbase::Table& source, const std::string& field) {
    QStringList values;
    if (!source.active() || !source.database()) return values;
    // The cursor repeats the source's file, index and filter settings; leaving one out would list
    // other rows, or the same rows in another order.
    dbase::Table cursor(*source.database(), source.fileName(), source.indexDefs());
    cursor.setIndexName(source.indexName());
    if (!source.filter().empty()) {
        cursor.setFilter(source.filter());
        cursor.setFilterCaseInsensitive(source.filterCaseInsensitive());
    }
    cursor.open();
    cursor.setFiltered(source.filtered());
    for (cursor.first(); !cursor.eof(); cursor.next())
        values << QString::fromStdString(cursor.asString(field));
    cursor.close();
    return values;
}

void fillLookupList(QComboBox* combo, dbase::Table& source, const std::string& field) {
    const QString keep = combo->currentText();
    const bool hadChoice = combo->currentIndex() >= 0;
    // Keeps the clearing and refilling from being signalled as a change of choice.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(columnValues(source, field));
    // The index is set in either case, because adding items to an empty combo that is not editable
    // selects the first one. With "B" kept, the list A, B, C gives index 1, while A, C gives -1,
    // no choice.
    combo->setCurrentIndex(hadChoice ? combo->findText(keep) : -1);
}

// Also the base of the three functions below, which change the kind and add what that kind needs.
// Labels are read as UTF-8 for their accented letters.
AddInput addEdit(const char* name, const char* label, const char* field, int maxLength) {
    AddInput in;
    in.name = QString::fromLatin1(name);
    in.label = QString::fromUtf8(label);
    in.field = field;
    in.maxLength = maxLength;
    return in;
}

AddInput addLookup(const char* name, const char* label, const char* field, const char* table,
                   const char* column) {
    AddInput in = addEdit(name, label, field);
    in.kind = AddInput::Kind::Lookup;
    in.lookup = {table, column};
    return in;
}

AddInput addMasked(const char* name, const char* label, const char* field, const char* mask) {
    AddInput in = addEdit(name, label, field);
    in.kind = AddInput::Kind::MaskEdit;
    in.mask = QString::fromLatin1(mask);
    return in;
}

AddInput addMemo(const char* name, const char* label, const char* field) {
    AddInput in = addEdit(name, label, field);
    in.kind = AddInput::Kind::Memo;
    return in;
}

// Blanks at the ends are dropped first: " 2024 " is Valid, "   " is Blank and "12a" is Invalid.
// Blank is a result of its own, so the caller decides whether nothing is acceptable.
CheckResult digitsOnly(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty()) return CheckResult::Blank;
    return ui::allDigits(t) ? CheckResult::Valid : CheckResult::Invalid;
}

QLineEdit* lineEdit(const QWidget& form, const char* name) {
    return form.findChild<QLineEdit*>(QString::fromLatin1(name));
}

void createMember(ui::FormHost& host, RecordAddFormDef member) {
    // Copied out first, as the next call moves the member away.
    const QString name = member.formName;
    host.createLater<RecordAddForm>(name, std::move(member));
}

void createMember(ui::FormHost& host, RecordModifyFormDef member) {
    const QString name = member.formName;
    host.createLater<RecordModifyForm>(name, std::move(member));
}

void createMember(ui::FormHost& host, RecordDeleteFormDef member) {
    // Delete and rename members are registered under `instance`, add and modify members under
    // `formName`.
    const QString name = member.instance;
    host.createLater<RecordDeleteForm>(name, std::move(member));
}

void createMember(ui::FormHost& host, KeyRenameDialogDef member) {
    const QString name = member.instance;
    host.createLater<KeyRenameDialog>(name, std::move(member));
}

QVBoxLayout* recordFormLayout(QDialog* form, const QString& formName, const QString& caption) {
    form->setObjectName(formName);
    form->setProperty("formClass", formClassOf(formName));
    form->setWindowTitle(caption);
    form->setWindowFlags((form->windowFlags() | Qt::MSWindowsFixedSizeDialogHint) &
                         ~Qt::WindowContextHelpButtonHint);
    auto* main = new QVBoxLayout(form);
    // The window follows the layout's size hint, so it grows with the rows added later and cannot
    // be resized by hand.
    main->setSizeConstraint(QLayout::SetFixedSize);
    return main;
}

std::map<QString, QToolButton*> createFormButtons(QWidget* form, const std::vector<FormButton>& buttons,
                                                  const std::function<void(const QString&)>& open) {
    std::map<QString, QToolButton*> beside;
    for (const FormButton& b : buttons) {
        auto* button = new QToolButton(form);
        button->setObjectName(b.name);
        button->setText(b.caption);
        // A click leaves the focus in the input being typed in, and Tab passes the button by.
        button->setFocusPolicy(Qt::NoFocus);
        ui::setHint(button, b.hint);
        // The click handler holds copies, since the descriptor and `open` are passed by reference
        // and may be gone when the button is clicked.
        const QString opens = b.opens;
        QObject::connect(button, &QToolButton::clicked, form,
                         [button, opens, open] { ui::guard(button, [&] { open(opens); }); });
        // A later button with the same `beside` takes the earlier one's place in the map, so use
        // each value once per form.
        beside[b.beside] = button;
    }
    return beside;
}

QComboBox* fixedItemsCombo(QWidget* form, const QStringList& items, int maxLength) {
    auto* c = new QComboBox(form);
    c->setEditable(true);
    // Pressing Enter on a typed text does not add it to the fixed items.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    if (maxLength > 0) c->lineEdit()->setMaxLength(maxLength);
    return c;
}

QComboBox* lookupCombo(QWidget* form) {
    auto* c = new QComboBox(form);
    c->setMinimumContentsLength(20);
    return c;
}

QPlainTextEdit* memoInput(QWidget* form) {
    auto* m = new QPlainTextEdit(form);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next input instead of putting a tab character into the text.
    m->setTabChangesFocus(true);
    m->setFixedHeight(90);
    return m;
}

void addInputRow(QGridLayout* fields, int row, const QString& label, QWidget* input, bool memo,
                 const std::map<QString, QToolButton*>& beside, QWidget*& previous) {
    auto* l = new QLabel(label, input->parentWidget());
    l->setObjectName(QStringLiteral("Label") + QString::number(row + 3));
    l->setBuddy(input);
    fields->addWidget(l, row, 0, memo ? Qt::AlignTop : Qt::AlignVCenter);
    fields->addWidget(input, row, 1);
    // The button is found by the input's object name, which must therefore be set before this
    // call.
    if (auto it = beside.find(input->objectName()); it != beside.end()) fields->addWidget(it->second, row, 2);
    // `previous` is passed by reference through the calls, so the order of the calls gives the tab
    // order.
    chainTab(previous, input);
}

void reportSearchError(const QString& caption) {
    ui::services().message(QStringLiteral("Hiba történt !!!"), caption);
}

void reportPostalSearchFailed() {
    ui::services().message(QString::fromUtf8(kPostalSearchFailed), QString::fromUtf8(kPostalSearchCaption));
}

} // namespace masterdata
