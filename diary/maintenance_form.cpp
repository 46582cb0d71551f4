/*
 * Runs the diary's day view: a calendar picks the day, and the form shows that day's entries, its
 * name day and the buttons to add, modify, delete or settle an entry. Each change of day goes
 * through selectDay, which looks up the name day and puts a day filter on tbl_HInaplo. That table
 * is shared with the other diary forms, so FormShow saves the filters first and FormClose gives
 * them back. The buttons rely on the day filter being in force and act on the table's current
 * record.
 */
#include "diary/maintenance_form.h"

#include "diary/form_names.h"
#include "diary/name_days.h"
#include "store/data_module.h"
#include "ui/db_grid.h"
#include "ui/default_buttons.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/filter.h"
#include "dbase/table.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace diary {

namespace {

QLabel* namedLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    ui::setHint(b, hint);
    return b;
}

// Stands in both labels when the day has no key, the key is not found or the search fails.
const QString kNotKnown = QStringLiteral("Nem ismert");

} // namespace

TForm176::TForm176(store::TDataModule2& dataModule, ui::FormHost& host, QWidget* parent)
    : QDialog(parent), dm_(dataModule), host_(host) {
    setObjectName(QString::fromLatin1(form_name::Maintenance));
    setProperty("formClass", QStringLiteral("TForm176"));
    setWindowTitle(QStringLiteral("Határidő napló karbantartás:"));

    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setFirstDayOfWeek(Qt::Monday);
    ui::setHint(MonthCalendar1, QStringLiteral("Aktuális dátum kiválasztása !"));
    // Qt sends selectionChanged for dates set by code as well as by the user, which is why
    // FormShow blocks it while setting today.
    connect(MonthCalendar1, &QCalendarWidget::selectionChanged, this,
            [this] { ui::guard(this, [this] { selectDay(); }); });

    auto* facts = new QGridLayout;
    facts->addWidget(namedLabel(this, "Label1", QStringLiteral("Napi bejegyzések:")), 0, 0);
    Label2 = namedLabel(this, "Label2", QString());
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    facts->addWidget(Label2, 0, 1);
    facts->addWidget(namedLabel(this, "Label4", QStringLiteral("Névnap:")), 1, 0);
    Label5 = namedLabel(this, "Label5", QString());
    Label5->setWordWrap(true);
    facts->addWidget(Label5, 1, 1);
    facts->addWidget(namedLabel(this, "Label6", QStringLiteral("Jelentés:")), 2, 0);
    Label7 = namedLabel(this, "Label7", QString());
    Label7->setWordWrap(true);
    facts->addWidget(Label7, 2, 1);
    facts->setColumnStretch(1, 1);

    dbase::Table& diaryTable = dm_.tbl_HInaplo;
    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows only the chosen day's entries because selectDay filters the table; nothing is
    // filtered in the grid itself. There is no date column, as the day stands in Label2.
    DBGrid1->setTable(diaryTable)
        .setColumns({{"TIME", QStringLiteral("Időp.")},
                     {"SZOV", QStringLiteral("Szöveg")},
                     // The settled mark: a column without a title, "True" once the entry is settled.
                     {"OK", QString(), true, false, Qt::AlignHCenter, true}});
    DBGrid1->setReadOnly(true);

    auto* memoLabel = namedLabel(this, "Label3", QStringLiteral("Leírás:"));
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    memoLabel->setBuddy(DBMemo1);
    // The description follows the current record, so moving in the grid changes the memo too.
    ui::bind(DBMemo1, diaryTable, "LEIR");

    auto* BitBtn1 = button(this, "BitBtn1", QStringLiteral("Új tétel"),
                           QStringLiteral("Új bejegyzés felvétele az aktuális napra !"));
    auto* BitBtn2 = button(this, "BitBtn2", QStringLiteral("Módosítás"),
                           QStringLiteral("Kiválasztott napi bejegyzés módosítása !"));
    auto* BitBtn3 = button(this, "BitBtn3", QStringLiteral("Törlés"),
                           QStringLiteral("Kiválasztott napi bejegyzés törlése !"));
    auto* BitBtn5 = button(this, "BitBtn5", QStringLiteral("OK"),
                           QStringLiteral("Kiválasztott napi bejegyzés elintézettként megjelölése !"));
    auto* BitBtn4 = button(this, "BitBtn4", QStringLiteral("Befejezés"), QString());
    connect(BitBtn1, &QPushButton::clicked, this,
            [this, BitBtn1] { ui::guard(BitBtn1, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this, BitBtn2] { ui::guard(BitBtn2, [this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this,
            [this, BitBtn3] { ui::guard(BitBtn3, [this] { BitBtn3Click(); }); });
    connect(BitBtn5, &QPushButton::clicked, this,
            [this, BitBtn5] { ui::guard(BitBtn5, [this] { BitBtn5Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this,
            [this, BitBtn4] { ui::guard(BitBtn4, [this] { BitBtn4Click(); }); });

    auto* left = new QVBoxLayout;
    left->addWidget(MonthCalendar1);
    left->addLayout(facts);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(DBGrid1, 2);
    right->addWidget(memoLabel);
    right->addWidget(DBMemo1, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    // BitBtn5 stands with the buttons that work on an entry, and BitBtn4, which closes the form,
    // is set apart at the right edge.
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn5})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    ui::noDefaultButtons(this);
}

TForm176::~TForm176() = default;

// The one text form of the chosen day: it is shown in Label2, compared with DAT in the filter and
// stored in DAT by the add form. A change of format here alone would hide the entries already
// stored.
QString TForm176::dayText() const {
    return MonthCalendar1->selectedDate().toString(QStringLiteral("yyyy.MM.dd"));
}

void TForm176::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

// Order matters: the filters are saved before they are switched off, and the date is set before
// selectDay reads it. Each opening starts at today, whatever day was chosen last time.
void TForm176::FormShow() {
    dbase::Table& diaryTable = dm_.tbl_HInaplo;
    dbase::Table& nameDays = dm_.tbl_Nevnap;
    // Saved only when nothing is held yet. If the form is shown again before it was closed, the
    // filter in force is its own day filter, and saving that would lose the one to be restored.
    if (!diaryKept_)
        diaryKept_.emplace(diaryTable, dbase::Keep::Filter,
                           [&diaryTable] { ui::TableEvents::of(diaryTable).refresh(); });
    if (!nameDaysKept_)
        nameDaysKept_.emplace(nameDays, dbase::Keep::Filter,
                              [&nameDays] { ui::TableEvents::of(nameDays).refresh(); });
    diaryTable.setFiltered(false);
    // The name days stay unfiltered while the form is open, so that the key search can reach all
    // of them.
    nameDays.setFiltered(false);
    {
        // Without the blocker a change of date would run selectDay here and again below. The
        // direct call is still needed, because Qt sends no signal when the date is already today.
        const QSignalBlocker quiet(MonthCalendar1);
        MonthCalendar1->setSelectedDate(ui::services().now().date());
    }
    selectDay();
}

// The name day comes first and the diary filter last, and a failed name day search does not stop
// the diary from following the calendar.
void TForm176::selectDay() {
    const QDate day = MonthCalendar1->selectedDate();
    Label2->setText(dayText());

    dbase::Table& nameDays = dm_.tbl_Nevnap;
    bool found = false;
    // A day may have no key. The table is then not searched, and found stays false.
    if (const std::optional<QString> key = nameDayKey(day)) {
        try {
            nameDays.first();
            // findKey searches through the index in force, so the index by DAT has to be chosen
            // before it.
            nameDays.setIndexName("DAT");
            found = nameDays.findKey(key->toStdString());
        } catch (const std::exception&) {
            // The error is reported here and not passed on, so the filter below is still set. With
            // found false, the labels do not show the fields of a record that was not the one
            // sought.
            ui::services().message(QStringLiteral("Hiba történt !!!"), QStringLiteral("Névnap keresés:"));
            found = false;
        }
    }
    // The fields are read only after a hit, when the search has made the right record current.
    Label5->setText(found ? QString::fromStdString(nameDays.asString("NEV")) : kNotKnown);
    Label7->setText(found ? QString::fromStdString(nameDays.asString("LEIR")) : kNotKnown);

    dbase::Table& diaryTable = dm_.tbl_HInaplo;
    // The day is quoted as text, because DAT is compared with the yyyy.MM.dd string and not with a
    // date value.
    diaryTable.setFilter("DAT=" + dbase::quote(dayText().toStdString()));
    diaryTable.setFiltered(true);
    // The filter was changed on the table directly, so the widgets showing it have to be told.
    ui::TableEvents::of(diaryTable).refresh();
}

// Guards the actions that need a current record. The count is taken under the day filter, so with
// no entry on the chosen day it is 0, the user gets the message and the action is dropped.
bool TForm176::dayHasEntries() {
    if (dm_.tbl_HInaplo.recordCount() > 0) return true;
    ui::services().message(
        QStringLiteral("Eljárás nem hajtható végre (nincs bejegyzés az aktuális napra) !!!"),
        QStringLiteral("Figyelem:"));
    return false;
}

// Needs no entry on the day, so there is no test. The add form fetches the day itself through
// dayText.
void TForm176::BitBtn1Click() {
    host_.show(QString::fromLatin1(form_name::Add));
}

// The modify form loads the table's current record, so the entry chosen in the grid is the one it
// changes.
void TForm176::BitBtn2Click() {
    if (dayHasEntries()) host_.show(QString::fromLatin1(form_name::Modify));
}

void TForm176::BitBtn3Click() {
    if (dayHasEntries()) host_.show(QString::fromLatin1(form_name::Delete));
}

void TForm176::BitBtn5Click() {
    if (!dayHasEntries()) return;
    dbase::Table& diaryTable = dm_.tbl_HInaplo;
    // An entry already settled is left unwritten and the user is told so. No button of this form
    // takes the mark off again.
    if (diaryTable.asBool("OK")) {
        ui::services().message(
            QStringLiteral("A kiválasztott bejegyzés már meg van jelölve elintézettként !!!"),
            QStringLiteral("Figyelem:"));
        return;
    }
    diaryTable.edit();
    diaryTable.setBool("OK", true);
    diaryTable.post();
    ui::services().message(QStringLiteral("Kiválasztott bejegyzés elintézettként megjelölve !"),
                           QStringLiteral("Eljárás:"));
}

void TForm176::BitBtn4Click() {
    close();
}

void TForm176::FormClose() {
    // The filters back as they were: a period query's, or none. The name days keep their index "DAT",
    // the table's default.
    nameDaysKept_.reset();
    // Dropping the keeper puts the filter back and leaves the member empty, so the next FormShow
    // saves afresh. A second reset does nothing.
    diaryKept_.reset();
}

// In Qt the close button, Escape and close() on a visible dialog all end in done, so the filters
// are given back however the form is left, and before it is hidden.
void TForm176::done(int result) {
    ui::guard(this, [this] { FormClose(); });
    QDialog::done(result);
}

} // namespace diary
