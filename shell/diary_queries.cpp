/*
 * Answers the diary commands by putting a temporary filter for unfinished tasks of a period on the
 * diary table. registerDiaryQueries binds each action id to a period; when the action runs,
 * runDiaryQuery builds the filter from diaryRange, counts the matches, and shows either the list
 * form or a message that there are none. The diary table is shared with the rest of the program,
 * so its earlier filter is put back on leaving.
 */
#include "shell/diary_queries.h"

#include "shell/commands.h"
#include "store/data_module.h"
#include "ui/form_host.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/filter.h"
#include "dbase/table.h"
#include "dbase/table_state.h"

#include <QDialog>
#include <QLabel>

namespace shell {

namespace {

// Year first, with month and day padded to two digits, so texts in this form sort in date order.
std::string dayText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy.MM.dd")).toStdString();
}

struct PeriodTexts {
    DiaryPeriod period;
    const char* action;
    const char* heading;
    const char* nothing;
};

// clang-format off
const PeriodTexts periods[] = {
    {DiaryPeriod::Today, action::DiaryToday, "Mai napra szóló határidő napló bejegyzések száma",
     "Mai napra nincs a határidő naplóba bejegyzett és el nem végzett feladat !!!"},
    {DiaryPeriod::Week, action::DiaryWeek, "Erre a hétre szóló határidő napló bejegyzések száma",
     "Erre a hétre nincs a határidő naplóba bejegyzett és el nem végzett feladat !!!"},
    {DiaryPeriod::Month, action::DiaryMonth, "Erre a hónapra szóló határidő napló bejegyzések száma",
     "Erre a hónapra nincs a határidő naplóba bejegyzett és el nem végzett feladat !!!"},
    {DiaryPeriod::Year, action::DiaryYear, "Erre az évre szóló határidő napló bejegyzések száma",
     "Erre az évre nincs a határidő naplóba bejegyzett és el nem végzett feladat !!!"},
    {DiaryPeriod::Overdue, action::DiaryOverdue, "Lejárt határidő napló bejegyzések száma",
     "Nincs erre az évre bejegyzett, és a mai napig el nem végzett (lejárt) határidő !!!"},
};
// clang-format on

const PeriodTexts& textsOf(DiaryPeriod p) {
    // The enumerator's value is the index, so the rows of `periods` must stay in the order of the
    // enumerators.
    return periods[static_cast<int>(p)];
}

} // namespace

// Both ends belong to the range. Week, month and year start at today, not at the period's first
// day, so earlier days are left out.
DiaryRange diaryRange(DiaryPeriod period, const QDate& today) {
    switch (period) {
    case DiaryPeriod::Today:
        return {today, today};
    case DiaryPeriod::Week: // Monday is 1, Sunday 7
        // On a Wednesday (3) this adds 4 days and ends on Sunday; on a Sunday it adds 0 and the
        // range is today alone.
        return {today, today.addDays(7 - today.dayOfWeek())};
    case DiaryPeriod::Month:
        // On the 15th of a 31-day month this adds 16 days, giving the 31st. The year case counts
        // the same way, leap years included.
        return {today, today.addDays(today.daysInMonth() - today.day())};
    case DiaryPeriod::Year:
        return {today, today.addDays(today.daysInYear() - today.dayOfYear())};
    case DiaryPeriod::Overdue:
        return {QDate(today.year(), 1, 1), today};
    }
    // Reached only by a value outside the enumeration, which is treated as today.
    return {today, today};
}

// Tasks whose OK is "true" are excluded for every period. Today's range has equal ends, so a
// single equality replaces the two bounds.
std::string diaryFilter(DiaryPeriod period, const QDate& today) {
    const DiaryRange r = diaryRange(period, today);
    const std::string open = " and OK<>" + dbase::quote("true");
    if (period == DiaryPeriod::Today) return "DAT=" + dbase::quote(dayText(r.first)) + open;
    return "DAT>=" + dbase::quote(dayText(r.first)) + " and DAT<=" + dbase::quote(dayText(r.last)) + open;
}

QString diaryHeading(DiaryPeriod period) {
    return QString::fromUtf8(textsOf(period).heading);
}

QString diaryNothingFound(DiaryPeriod period) {
    return QString::fromUtf8(textsOf(period).nothing);
}

long long runDiaryQuery(DiaryPeriod period, store::TDataModule2& dataModule, ui::FormHost& host,
                        ui::Services& services, const QDate& today) {
    dbase::Table& diary = dataModule.tbl_HInaplo;
    // Restores the earlier filter on every way out, exceptions included, and then refreshes the
    // controls. It must be created before setFilter, or it would save the diary's own filter.
    const dbase::TableStateGuard keep(diary, dbase::Keep::Filter,
                                      [&diary] { ui::TableEvents::of(diary).refresh(); });
    diary.setFilter(diaryFilter(period, today));
    diary.setFiltered(true);
    ui::TableEvents::of(diary).refresh();
    // Taken after the filter is switched on, so it counts only the matching tasks; it is also the
    // return value, even when the list form cannot be had.
    const long long count = diary.recordCount();
    if (count != 0) {
        // The list of the tasks; the filter stays in force while it is open.
        if (QDialog* list = host.form(QString::fromLatin1(DiaryListForm))) {
            if (auto* heading = list->findChild<QLabel*>(QStringLiteral("Label1")))
                heading->setText(diaryHeading(period));
            host.show(*list);
        }
    } else {
        services.message(diaryNothingFound(period), QStringLiteral("Figyelem:"));
    }
    return count;
}

void registerDiaryQueries() {
    for (const PeriodTexts& p : periods) {
        // A local copy, so the stored action holds the period itself and not a reference to the
        // loop variable.
        const DiaryPeriod period = p.period;
        // Run at the time of the command: the data module, host, services and date of that moment.
        registerAction(QString::fromLatin1(p.action), [period] {
            store::TDataModule2* dm = store::currentDataModule();
            ui::FormHost* host = ui::FormHost::current();
            // Without a data module or a form host the command ends silently.
            if (!dm || !host) return;
            ui::Services& services = ui::services();
            runDiaryQuery(period, *dm, *host, services, services.now().date());
        });
    }
}

} // namespace shell
