// The diary's period queries: the open tasks of today, of the rest of this week, month and year, and
// the overdue ones of this year. Each filters the diary table for a while, lists the hits in the list
// form or says that the period holds no open task, and puts the table's filter back. The day texts
// come from pure functions of the date, so every calendar edge is tested without a clock.
#pragma once

#include <QDate>
#include <QString>

namespace ui {
class FormHost;
class Services;
} // namespace ui

namespace store {
class TDataModule2;
}

namespace shell {

// The list form the queries show their hits in (its heading label is Label1).
inline constexpr char DiaryListForm[] = "Form173";

enum class DiaryPeriod { Today, Week, Month, Year, Overdue };

struct DiaryRange {
    QDate first;
    QDate last;
};

// Today; today to Sunday; today to the month's last day; today to 31 December; 1 January to today.
DiaryRange diaryRange(DiaryPeriod period, const QDate& today);
// DAT='2026.03.05' and OK<>'true' for today, DAT>='…' and DAT<='…' and OK<>'true' for the others.
std::string diaryFilter(DiaryPeriod period, const QDate& today);
QString diaryHeading(DiaryPeriod period);
QString diaryNothingFound(DiaryPeriod period);

// Runs a query: the diary table is filtered to the period's open entries and counted. With entries
// the heading goes into Label1 of the list form, which is shown modally (when it exists); without,
// the period's message is shown under "Figyelem:". The table's filter text and switch are put back on
// every path. Gives the count.
long long runDiaryQuery(DiaryPeriod period, store::TDataModule2& dataModule, ui::FormHost& host,
                        ui::Services& services, const QDate& today);

// Registers the five query commands (Ma, Héten, Hónapban, Évben, Lejárt; the tool button of today).
void registerDiaryQueries();

} // namespace shell
