/*
 * Lets the user put together a filter from rows of field, operator, value and connector, and
 * applies it to a table. When the focus leaves a row control, the rows are turned into condition
 * lines in the memo; in the three-row layout this also happens when a control gains the focus. The
 * apply button joins the memo's lines, not the rows, into one expression, so text edited in the
 * memo counts as long as no row control rebuilds it. The table then takes the expression and the
 * on/off choice, and the open forms named in the definition get the new record count.
 */
#include "masterdata/filter_builder.h"

#include "dbase/error.h"
#include "dbase/filter.h"
#include "dbase/table.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

#include <algorithm>

namespace masterdata {

namespace {

// Suggestions for the operator box only; what is typed there is not compared with this list.
const QStringList kOperators = {"<", ">", "=", "<=", ">=", "<>"};
// Fills the connector box and also decides in conditionLine what counts as a connector. The
// comparison is case-sensitive, so "and" in lower case is not found and is quoted like any other
// text.
const QStringList kConnectors = {"And", "Or", "Xor"};

// Both conversions use UTF-8, so accented letters come through unchanged.
QString quoted(const QString& text) {
    return QString::fromStdString(dbase::quote(text.toStdString()));
}

// The match is exact, including case, and the first of two equal captions wins. The pointer refers
// into member.fields, so it holds only while that vector is left alone; null means the text was
// not picked from the list.
const FilterField* fieldByCaption(const FilterBuilderFormDef& member, const QString& caption) {
    for (const FilterField& f : member.fields)
        if (f.caption == caption) return &f;
    return nullptr;
}

} // namespace

// Strips characters up to code 0x20, that is blanks, tabs, line ends and other control characters,
// but not a non-breaking space, which QString::trimmed would remove too. For "  a " begin stops at
// 2 and end at 3, which leaves "a"; in a text of nothing but blanks the two meet and the result is
// empty.
QString trimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// Translates one row into a piece of the expression. With a text field captioned Név and named
// NEV, the row Név, =, abc, And becomes NEV, =, the quoted abc and And, separated by single
// blanks.
QString conditionLine(const FilterBuilderFormDef& member, const FilterRow& row) {
    const QString fieldText = trimBlanks(row.field);
    const QString opText = trimBlanks(row.op);
    const QString valueText = trimBlanks(row.value);
    const QString connectorText = trimBlanks(row.connector);
    const FilterField* picked = fieldByCaption(member, fieldText);

    // A field typed by hand enters as a text, which the engine refuses in that place.
    QString field;
    // A picked caption is replaced by the field's name, unquoted, so that the engine sees a field
    // there.
    if (picked)
        field = QString::fromStdString(picked->field);
    else if (!fieldText.isEmpty())
        field = quoted(fieldText);

    // Operators enter as they stand: anything else typed there is refused by the engine.
    const QString op = opText;

    QString value;
    // Only a picked field can be numeric; one typed by hand takes the text branches below, even if
    // the name is in the list.
    const bool numeric = picked && std::find(member.numericFields.begin(), member.numericFields.end(),
                                             picked->field) != member.numericFields.end();
    if (numeric) {
        // The engine compares a number field with a quoted text as a number. An empty value
        // leaves the comparison incomplete, so it is refused.
        if (!valueText.isEmpty()) value = quoted(valueText);
    } else if (!valueText.isEmpty()) {
        value = quoted(valueText);
    } else if (!fieldText.isEmpty() && !opText.isEmpty()) {
        // A text field with an operator but no value is compared with the empty text, so NEV <>
        // with the value left blank becomes NEV <> ''.
        value = QStringLiteral("''");
    } else {
        // The untrimmed value is used here, so two blanks in an otherwise empty row still produce
        // a line, five blanks long, which filterText later reduces to nothing.
        value = row.value; // nothing, or only blanks
    }

    QString connector;
    if (kConnectors.contains(connectorText))
        connector = connectorText;
    else if (!connectorText.isEmpty())
        connector = quoted(connectorText);

    // Only a row without any content is dropped; a lone connector or operator still gives a line.
    if (field.isEmpty() && op.isEmpty() && value.isEmpty() && connector.isEmpty()) return {};
    // The three blanks are added even around missing parts, so a row without a connector ends in a
    // blank.
    return field + u' ' + op + u' ' + value + u' ' + connector;
}

// Empty rows leave no gap: if rows 1 and 3 are filled, the result has two lines, and line numbers
// need not match row numbers. A connector stays at the end of its own line, even the last one.
QStringList conditionLines(const FilterBuilderFormDef& member, const std::vector<FilterRow>& rows) {
    QStringList lines;
    for (const FilterRow& row : rows) {
        QString line = conditionLine(member, row);
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}

// The blank after each line keeps the end of one from running into the start of the next: "A = 1
// And " and "B = 2 " become "A = 1 And B = 2". No lines, or only blank ones, give an empty text.
QString filterText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += trimBlanks(line) + u' ';
    return trimBlanks(text);
}

// ----------------------------------------------------------------------------------------------

FilterBuilderForm::FilterBuilderForm(FilterBuilderFormDef member, dbase::Table& table, ui::FormHost* host,
                                     QWidget* parent)
    : QDialog(parent), member_(std::move(member)), table_(&table), host_(host) {
    // There are two layouts, so any count other than 5 becomes 3. This has to come before build(),
    // which takes the number of rows and the positions from it.
    if (member_.rows != 5) member_.rows = 3;
    if (!member_.form.isEmpty()) {
        setObjectName(member_.form);
        setProperty("formClass", QStringLiteral("T") + member_.form); // Form78 is a TForm78
    }
    build();
}

FilterBuilderForm::~FilterBuilderForm() = default;

// Runs once, from the constructor. Every widget gets a parent here, so Qt deletes them with the
// form and the members are plain pointers.
void FilterBuilderForm::build() {
    const bool five = member_.rows == 5;
    setWindowTitle(member_.caption);
    // With CustomizeWindowHint the title bar has only the buttons listed here, so there is no
    // maximise button to go with the fixed size.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(541, five ? 327 : 265);

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    // Top strip: state of the table's filter and the three commands.
    Panel1 = new QFrame(this);
    named(Panel1, "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setGeometry(0, 0, 541, 41);
    const int labelWidth = five ? 190 : 185;
    Label1 = new QLabel(QStringLiteral("Szűrés"), Panel1);
    named(Label1, "Label1");
    Label1->setGeometry(232, 3, labelWidth, 17);
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(QStringLiteral("Kikapcsolva"), Panel1);
    named(Label2, "Label2");
    Label2->setGeometry(232, 20, labelWidth, 17);
    Label2->setAlignment(Qt::AlignCenter);
    BitBtn2 = new QPushButton(QStringLiteral("Beállít"), Panel1);
    named(BitBtn2, "BitBtn2");
    ui::setHint(BitBtn2, QStringLiteral("Szűrés|Megadott szűrési feltétel beállítása !"));
    BitBtn2->setGeometry(8, 8, 100, 25);
    BitBtn3 = new QPushButton(QStringLiteral("Alaphelyzet"), Panel1);
    named(BitBtn3, "BitBtn3");
    ui::setHint(BitBtn3, QStringLiteral("Alaphelyzet|Szűrési beállítások elvetése !"));
    BitBtn3->setGeometry(120, 8, 100, 25);
    BitBtn1 = new QPushButton(QStringLiteral("Befejezés"), Panel1);
    named(BitBtn1, "BitBtn1");
    ui::setHint(BitBtn1, QStringLiteral("Befejezés !"));
    BitBtn1->setGeometry(433, 8, 100, 25);

    // Condition rows.
    Panel2 = new QFrame(this);
    named(Panel2, "Panel2");
    Panel2->setFrameShape(QFrame::StyledPanel);
    // height() already gives the size fixed above, so the panel fills the rest: 265 - 41 = 224
    // with three rows, 327 - 41 = 286 with five.
    Panel2->setGeometry(0, 41, 541, height() - 41);
    QStringList captions;
    for (const FilterField& f : member_.fields)
        captions << f.caption;
    // Uses Panel2 as parent, so that has to exist before the first call. The box is editable and
    // NoInsert keeps typed texts out of its list.
    auto combo = [&](int number, const QStringList& items, int x, int y, int width) {
        auto* c = new QComboBox(Panel2);
        c->setObjectName(QStringLiteral("ComboBox%1").arg(number));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(items);
        // Adding items to an empty box selects the first of them; without these two lines each row
        // would start out with a condition already filled in.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        c->setGeometry(x, y, width, 21);
        return c;
    };
    // Numbers continue from row to row: the second row (r = 1) lies at y = 48 and holds ComboBox4
    // to ComboBox6 and Edit2. Its label is Label4, since Label1 and Label2 belong to the top
    // strip.
    for (int r = 0; r < member_.rows; ++r) {
        const int y = 16 + 32 * r;
        Row row;
        row.label = new QLabel(QStringLiteral("%1.").arg(r + 1), Panel2);
        row.label->setObjectName(QStringLiteral("Label%1").arg(r + 3));
        row.label->setGeometry(16, y + 3, 14, 15);
        row.field = combo(3 * r + 1, captions, 32, y, 169);
        row.op = combo(3 * r + 2, kOperators, 208, y, 65);
        row.value = new QLineEdit(Panel2);
        row.value->setObjectName(QStringLiteral("Edit%1").arg(r + 1));
        row.value->setGeometry(280, y, 173, 21);
        row.connector = combo(3 * r + 3, kConnectors, 460, y, 65);
        row.label->setBuddy(row.field);
        for (QWidget* w : {static_cast<QWidget*>(row.field), static_cast<QWidget*>(row.op),
                           static_cast<QWidget*>(row.value), static_cast<QWidget*>(row.connector)}) {
            ui::enterToNext(w);
            w->installEventFilter(this);
        }
        rowControls.push_back(row);
    }

    // The condition lines and the switch.
    GroupBox1 = new QGroupBox(QStringLiteral(" Szűrési feltétel "), Panel2);
    named(GroupBox1, "GroupBox1");
    // Two more rows of 32 pixels push the box from 112 to 176, so it starts 11 pixels below the
    // last row in both layouts.
    GroupBox1->setGeometry(16, five ? 176 : 112, 510, 93);
    Memo1 = new QPlainTextEdit(GroupBox1);
    named(Memo1, "Memo1");
    Memo1->setGeometry(8, 24, five ? 371 : 373, 60);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setTabChangesFocus(true);
    Memo1->setVerticalScrollBarPolicy(five ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    Memo1->setPalette(memoPalette);
    Memo1->setAutoFillBackground(true);
    Panel3 = new QFrame(GroupBox1);
    named(Panel3, "Panel3");
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setGeometry(five ? 388 : 390, 24, 108, 60);
    RadioButton1 = new QRadioButton(QStringLiteral("Bekapcsolva"), Panel3);
    named(RadioButton1, "RadioButton1");
    RadioButton1->setGeometry(8, 4, 96, 17);
    RadioButton2 = new QRadioButton(QStringLiteral("Kikapcsolva"), Panel3);
    named(RadioButton2, "RadioButton2");
    RadioButton2->setGeometry(8, 21, 96, 17);
    // The radio buttons share Panel3 as parent, which makes them exclusive. The form starts with
    // the filter choice set to off.
    RadioButton2->setChecked(true);
    CheckBox1 = new QCheckBox(QStringLiteral("Betűtípus"), Panel3);
    named(CheckBox1, "CheckBox1");
    CheckBox1->setGeometry(8, 38, 96, 17);
    ui::enterTogglesCheckBox(CheckBox1);

    // Tab order: the three-row members start at the top strip, the five-row members at row 1.
    std::vector<QWidget*> order;
    std::vector<QWidget*> strip = {BitBtn1, BitBtn2, BitBtn3};
    std::vector<QWidget*> rowsOrder;
    for (const Row& row : rowControls)
        rowsOrder.insert(rowsOrder.end(), {row.field, row.op, row.value, row.connector});
    std::vector<QWidget*> group = {Memo1, RadioButton1, RadioButton2, CheckBox1};
    if (five) {
        order = rowsOrder;
        order.insert(order.end(), group.begin(), group.end());
        order.insert(order.end(), strip.begin(), strip.end());
    } else {
        order = strip;
        order.insert(order.end(), rowsOrder.begin(), rowsOrder.end());
        order.insert(order.end(), group.begin(), group.end());
    }
    // setTabOrder links two widgets at a time, so the pairs have to be set from first to last to
    // form one chain.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    connect(BitBtn2, &QPushButton::clicked, this,
            ui::guarded(BitBtn2, [this](auto&&...) { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this,
            ui::guarded(BitBtn3, [this](auto&&...) { BitBtn3Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this,
            ui::guarded(BitBtn1, [this](auto&&...) { BitBtn1Click(); }));
}

// Returns the raw texts in screen order; trimming and checking are left to conditionLine.
std::vector<FilterRow> FilterBuilderForm::rows() const {
    std::vector<FilterRow> out;
    for (const Row& r : rowControls)
        out.push_back(
            {r.field->currentText(), r.op->currentText(), r.value->text(), r.connector->currentText()});
    return out;
}

// Compares addresses only, so a null pointer, as when no widget has the focus, simply gives false.
bool FilterBuilderForm::isRowControl(const QObject* object) const {
    for (const Row& r : rowControls)
        for (const QObject* c :
             {static_cast<const QObject*>(r.field), static_cast<const QObject*>(r.op),
              static_cast<const QObject*>(r.value), static_cast<const QObject*>(r.connector)})
            if (object == c) return true;
    return false;
}

bool FilterBuilderForm::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a control rebuilds the lines in both layouts, entering one does so only in the
    // three-row layout.
    const bool in = event->type() == QEvent::FocusIn;
    const bool out = event->type() == QEvent::FocusOut;
    if ((in || out) && isRowControl(watched)) {
        // A popup list or another window taking the focus for a moment is not leaving the control.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            (out || member_.rows == 3))
            ui::guard(watched, [this] { RebuildFilterMemo(); });
    }
    // The event is passed on in every case, so the control still handles its own focus change.
    return QDialog::eventFilter(watched, event);
}

// Replaces the whole memo, so lines edited by hand are lost at the next rebuild.
void FilterBuilderForm::RebuildFilterMemo() {
    Memo1->setPlainText(conditionLines(member_, rows()).join(u'\n'));
}

void FilterBuilderForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored; the label and the focus then stay as they are.
    if (event->spontaneous()) return;
    FormShow();
    (member_.rows == 5 ? static_cast<QWidget*>(rowControls.front().field) : BitBtn1)->setFocus();
}

// Only the label follows the table. The radio buttons keep their last setting, so the label can
// say on while the choice for the next apply is off.
void FilterBuilderForm::FormShow() {
    Label2->setText(table_->filtered() ? QStringLiteral("Bekapcsolva") : QStringLiteral("Kikapcsolva"));
}

void FilterBuilderForm::BitBtn2Click() {
    // A click takes the focus from a row control first, so its lines are rebuilt before they are
    // applied; a click that moves no focus (keyboard shortcut, accessibility) does the same.
    if (isRowControl(QApplication::focusWidget())) RebuildFilterMemo();

    dbase::Table& t = *table_;
    // Has to be read before the filter is switched off on the next line; the branch for a refused
    // condition depends on it.
    const bool wasOn = t.filtered();
    t.setFiltered(false);
    const QString text = filterText(Memo1->toPlainText().split(u'\n'));
    bool accepted = true;
    try {
        t.setFilter(text.toStdString());
    } catch (const dbase::Error&) {
        // The table keeps the expression it had.
        accepted = false;
        ui::services().message(QStringLiteral("Hibás a szűrési feltétel !!!"),
                               QStringLiteral("Szűrő beállítása:"), ui::Button::Ok);
    }
    const bool on = RadioButton1->isChecked();
    if (accepted) {
        // Ticking the box makes the comparison case-sensitive. The setting changes only along with
        // an accepted expression.
        t.setFilterCaseInsensitive(!CheckBox1->isChecked());
        t.setFiltered(on);
    } else {
        // A refused condition switches nothing on: the filter in force stays as it was (switching
        // off needs no condition and is done). The label tells what is in force.
        t.setFiltered(wasOn && on);
    }
    // Read back from the table rather than from the radio button, because the two differ after a
    // refused condition.
    Label2->setText(t.filtered() ? QStringLiteral("Bekapcsolva") : QStringLiteral("Kikapcsolva"));
    ui::TableEvents::of(t).refresh();

    // Without a host there are no other forms to update; the filter itself is already in force.
    if (!host_) return;
    const QString count = QString::number(t.recordCount());
    // Forms that are not showing are skipped. The count goes into Label2 unless countLabels names
    // another label for that form, and a form without such a label is passed over.
    for (const QString& name : member_.refreshForms) {
        if (!host_->isShowing(name)) continue;
        const auto named = member_.countLabels.find(name);
        const QString labelName =
            named != member_.countLabels.end() ? named->second : QStringLiteral("Label2");
        if (auto* label = host_->form(name)->findChild<QLabel*>(labelName)) label->setText(count);
    }
}

// Resets the dialog only. The table keeps its filter until the apply button is pressed, which then
// sets an empty expression and leaves the filter off.
void FilterBuilderForm::BitBtn3Click() {
    for (const Row& r : rowControls) {
        for (QComboBox* c : {r.field, r.op, r.connector}) {
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        }
        r.value->clear();
    }
    // Clearing the rows from code moves no focus and so triggers no rebuild; the memo has to be
    // cleared separately.
    Memo1->clear();
    RadioButton2->setChecked(true);
    CheckBox1->setChecked(false);
}

// Closes without applying anything, so the table stays with the filter last set.
void FilterBuilderForm::BitBtn1Click() {
    close();
}

} // namespace masterdata
