// The program's locale: Hungarian whatever the system is set to, so the calendars name months and days
// in Hungarian and numbers shown take the decimal comma and digit groups; the values stored keep their
// own form (a decimal point in the data files, "yyyy.MM.dd" dates).
#include "ui/application.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLocale>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

TEST(ProgramLocale, IsHungarianFromTheStart) {
    EXPECT_EQ(QLocale().language(), QLocale::Hungarian);
    EXPECT_EQ(QLocale().territory(), QLocale::Hungary);
    EXPECT_EQ(ui::programLocale(), QLocale());
}

TEST(ProgramLocale, NumbersShowTheDecimalCommaAndGroups) {
    const QLocale locale;
    EXPECT_EQ(locale.toString(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(locale.toString(1234567.891, 'f', 2), QStringLiteral("1\u00a0234\u00a0567,89"));
    EXPECT_EQ(locale.toString(qlonglong(2097152)), QStringLiteral("2\u00a0097\u00a0152"));
    // Text written for the files is not the locale's: QString's own numbers keep the point.
    EXPECT_EQ(QString::number(2.5, 'f', 2), QStringLiteral("2.50"));
}

// The application object adopts the desktop's locale but gives the C library's number format back to
// "C": printf in any library the program calls writes a point. ctest runs this once more under
// LC_ALL=hu_HU.UTF-8; the other categories keep what the desktop says.
TEST(ProgramLocale, TheCLibraryWritesNumbersWithAPointOnEveryDesktop) {
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 2.5);
    EXPECT_STREQ(text, "2.50");
    if (const char* desktop = std::getenv("LC_ALL"); desktop && std::strncmp(desktop, "hu_HU", 5) == 0) {
        EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), desktop);
    }
}

TEST(ProgramLocale, ACalendarNamesMonthsAndDaysInHungarian) {
    QDateEdit picker; // as the forms set up their date drop-downs
    picker.setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    picker.setCalendarPopup(true);
    picker.setDate(QDate(2024, 2, 29));
    EXPECT_EQ(picker.text(), QStringLiteral("2024.02.29")); // the date text stays as it was

    QCalendarWidget* calendar = picker.calendarWidget();
    ASSERT_NE(calendar, nullptr);
    calendar->setCurrentPage(2024, 2);
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("február"));
    // The week starts on Monday; the header row names the days.
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList names;
    for (int column = 0; column < 7; ++column)
        names << days->model()->index(0, column).data().toString();
    EXPECT_EQ(names, QStringList({QStringLiteral("H"), QStringLiteral("K"), QStringLiteral("Sze"),
                                  QStringLiteral("Cs"), QStringLiteral("P"), QStringLiteral("Szo"),
                                  QStringLiteral("V")}));
}

} // namespace
