/*
 * Runs the dialog that adds, modifies or deletes one diary entry; EntryKind decides the captions,
 * the buttons and whether the inputs can be changed. Showing the form loads the inputs: an empty
 * entry for the chosen day when adding, otherwise the current record of tbl_HInaplo. The inputs
 * are a plain copy, so the table changes only when BitBtn2 is clicked, which for adding and
 * modifying checks the texts, writes the fields and posts. Modify and delete are given no key:
 * they act on whichever record is current in the shared table.
 */
#include "diary/entry_form.h"

#include "diary/form_names.h"
#include "diary/maintenance_form.h"
#include "masterdata/record_parts.h"
#include "store/data_module.h"
#include "ui/default_buttons.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace diary {

namespace {

const QString kTimeMask = QStringLiteral("99:99");

struct Shape {
    const char* form;
    const char* caption;
};

// Delete leaves the switch by its break and is answered by the last return, so every path returns
// a value.
Shape shapeOf(EntryKind kind) {
    switch (kind) {
    case EntryKind::Add:
        return {form_name::Add, "Határidő napló bejegyzések felvétele:"};
    case EntryKind::Modify:
        return {form_name::Modify, "Határidő napló bejegyzések módosítása:"};
    case EntryKind::Delete:
        break;
    }
    return {form_name::Delete, "Határidő napló bejegyzések törlése:"};
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) ui::setHint(b, hint);
    return b;
}

} // namespace

// Only the first problem is reported. "  :  " without its blanks is ":" and counts as missing;
// "12:3 " has five characters but one is a blank, so the format is wrong; "12:30" passes and the
// text is looked at next. A text of blanks alone counts as empty.
QString entryProblem(const QString& time, const QString& text) {
    // Must come before the format test: an untouched mask contains blanks, so it would fail there
    // too and be reported as badly formed instead of missing.
    if (QString(time).remove(u' ') == QStringLiteral(":"))
        return QStringLiteral("Az időpont megadása kötelező !!!");
    if (time.size() != 5 || time.contains(u' '))
        return QStringLiteral("Hibás az időpont formátuma (helyes formátum: oo:pp) !!!");
    if (text.trimmed().isEmpty()) return QStringLiteral("A bejegyzéshez szöveg megadása kötelező !!!");
    return {};
}

DiaryEntryForm::DiaryEntryForm(EntryKind kind, store::TDataModule2& dataModule, ui::FormHost& host,
                               QWidget* parent)
    : QDialog(parent), kind_(kind), dm_(dataModule), host_(host) {
    const Shape shape = shapeOf(kind);
    setObjectName(QString::fromLatin1(shape.form));
    setProperty("formClass", QStringLiteral("T") + QString::fromLatin1(shape.form));
    setWindowTitle(QString::fromUtf8(shape.caption));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setInputMask(masterdata::qtInputMask(kTimeMask));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaxLength(50);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // A delete only shows the entry, so the time, text and description are locked. Edit1 is locked
    // for all kinds, because the day comes from the calendar or the record and is not typed here.
    const bool readOnly = kind == EntryKind::Delete;
    MaskEdit1->setReadOnly(readOnly);
    Edit3->setReadOnly(readOnly);
    Memo1->setReadOnly(readOnly);

    auto* grid = new QGridLayout;
    const struct {
        const char* name;
        const char* text;
        QWidget* input;
    } rows[] = {{"Label1", "Dátum", Edit1},
                {"Label2", "Időpont", MaskEdit1},
                {"Label3", "Szöveg", Edit3},
                {"Label4", "Leírás", Memo1}};
    int row = 0;
    for (const auto& r : rows) {
        auto* l = new QLabel(QString::fromUtf8(r.text), this);
        l->setObjectName(QString::fromLatin1(r.name));
        l->setBuddy(r.input);
        grid->addWidget(l, row, 0, Qt::AlignTop);
        grid->addWidget(r.input, row++, 1);
    }
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    // The delete form has no BitBtn3: with locked inputs there is nothing to discard.
    if (kind == EntryKind::Delete) {
        auto* BitBtn2 =
            button(this, "BitBtn2", QStringLiteral("Töröl"), QStringLiteral("Törlés végrehajtása !"));
        connect(BitBtn2, &QPushButton::clicked, this,
                [this, BitBtn2] { ui::guard(BitBtn2, [this] { BitBtn2Click(); }); });
        buttons->addWidget(BitBtn2);
    } else {
        auto* BitBtn2 =
            button(this, "BitBtn2", QStringLiteral("Tárol"), QStringLiteral("Megadott adatok tárolása !"));
        auto* BitBtn3 =
            button(this, "BitBtn3", QStringLiteral("Elvet"), QStringLiteral("Megadott adatok elvetése !"));
        connect(BitBtn2, &QPushButton::clicked, this,
                [this, BitBtn2] { ui::guard(BitBtn2, [this] { BitBtn2Click(); }); });
        connect(BitBtn3, &QPushButton::clicked, this,
                [this, BitBtn3] { ui::guard(BitBtn3, [this] { BitBtn3Click(); }); });
        buttons->addWidget(BitBtn2);
        buttons->addWidget(BitBtn3);
    }
    buttons->addStretch(1);
    auto* BitBtn1 = button(this, "BitBtn1", QStringLiteral("Befejezés"), QString());
    connect(BitBtn1, &QPushButton::clicked, this,
            [this, BitBtn1] { ui::guard(BitBtn1, [this] { BitBtn1Click(); }); });
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    // Push buttons in a QDialog are auto-default, so Enter in a line edit could press one and
    // store a half-filled entry. Memo1 is left out of the list below because Enter has to start a
    // new line there.
    ui::noDefaultButtons(this);
    for (QWidget* input :
         {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(MaskEdit1), static_cast<QWidget*>(Edit3)})
        ui::enterToNext(input);
}

// Loading happens here and not in the constructor because the same form object is shown many
// times, each time for another day or record.
void DiaryEntryForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

void DiaryEntryForm::FormShow() {
    if (kind_ == EntryKind::Add)
        resetForDay();
    else
        fillFromEntry();
}

// The day is taken from the maintenance form's calendar; if the host has no such form, today is
// used. Both give the same yyyy.MM.dd text, which goes into DAT as it stands.
void DiaryEntryForm::resetForDay() {
    const auto* maintenance = host_.form<TForm176>(QString::fromLatin1(form_name::Maintenance));
    Edit1->setText(maintenance ? maintenance->dayText()
                               : ui::services().now().date().toString(QStringLiteral("yyyy.MM.dd")));
    MaskEdit1->clear();
    Edit3->clear();
    Memo1->clear();
}

void DiaryEntryForm::fillFromEntry() {
    const dbase::Table& t = dm_.tbl_HInaplo;
    Edit1->setText(QString::fromStdString(t.asString("DAT")));
    MaskEdit1->setText(QString::fromStdString(t.asString("TIME")));
    Edit3->setText(QString::fromStdString(t.asString("SZOV")));
    Memo1->setPlainText(QString::fromStdString(t.memo("LEIR")));
}

// Unlike resetForDay this empties the date as well, since no entry is left to show. The next show
// fills the inputs again.
void DiaryEntryForm::clearInputs() {
    Edit1->clear();
    MaskEdit1->clear();
    Edit3->clear();
    Memo1->clear();
}

// The table must already be in insert or edit state, and the caller posts. The time is taken with
// displayText, the same text entryProblem checked; text() would drop the mask's blanks.
void DiaryEntryForm::writeEntry() {
    dbase::Table& t = dm_.tbl_HInaplo;
    ui::writeFieldText(t, "DAT", Edit1->text(), Edit1);
    ui::writeFieldText(t, "TIME", MaskEdit1->displayText(), MaskEdit1);
    ui::writeFieldText(t, "SZOV", Edit3->text(), Edit3);
    ui::writeFieldText(t, "LEIR", Memo1->toPlainText(), Memo1);
}

void DiaryEntryForm::BitBtn2Click() {
    dbase::Table& t = dm_.tbl_HInaplo;
    if (kind_ == EntryKind::Delete) {
        // The diary asks no question before a delete.
        t.remove();
        ui::TableEvents::of(t).refresh();
        clearInputs();
        ui::services().message(QStringLiteral("A napló bejegyzés törlése megtörtént !"),
                               QStringLiteral("Eljárás:"));
        close();
        return;
    }
    // Checked before insert or edit, so a refused entry leaves the table untouched and the typed
    // texts in place for correction.
    const QString problem = entryProblem(MaskEdit1->displayText(), Edit3->text());
    if (!problem.isEmpty()) {
        ui::services().message(problem, QStringLiteral("Figyelem:"));
        return;
    }
    try {
        if (kind_ == EntryKind::Add) {
            t.insert();
            writeEntry();
            // A new entry starts as not settled. The modify branch leaves OK alone, so correcting
            // a settled entry keeps its mark.
            t.setBool("OK", false);
        } else {
            t.edit();
            writeEntry();
        }
        t.post();
    } catch (...) {
        // A failed write or post must not leave the shared table in insert or edit state, where
        // the other diary forms would meet it. The exception then goes on to the guard around the
        // click.
        if (t.state() != dbase::State::Browse) t.cancel();
        throw;
    }
    ui::TableEvents::of(t).refresh();
    if (kind_ == EntryKind::Add) {
        resetForDay(); // ready for the next entry of the day
        return;
    }
    // Rereading shows the values as the table now holds them. The modify form stays open after
    // storing.
    fillFromEntry();
    ui::services().message(QStringLiteral("Adatok módosítása rendben megtörtént !!!"),
                           QStringLiteral("Figyelem:"));
}

// Nothing reaches the table before BitBtn2, so loading the inputs again is enough to discard what
// was typed.
void DiaryEntryForm::BitBtn3Click() {
    FormShow();
}

void DiaryEntryForm::BitBtn1Click() {
    close();
}

} // namespace diary
