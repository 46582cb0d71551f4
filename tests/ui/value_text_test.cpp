// How the program writes values for people: figures with the decimal comma and digit groups split by
// a no-break space whatever the desktop's locale, the same in the charts, the reports and the about
// box; a moment in local time and the program's date form; logical values.
#include "shell/about_box.h"
#include "ui/chart_view.h"
#include "ui/report/format.h"
#include "ui/value_text.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The text with its no-break spaces written as "_", so a failure shows where each one stands.
std::string marked(QString text) {
    return text.replace(QChar(ui::kDigitGroupSeparator), QLatin1Char('_')).toStdString();
}

TEST(ValueText, DigitGroupsOfWrittenNumbers) {
    const struct {
        const char* written;
        const char* grouped;
    } cases[] = {
        {"0", "0"},
        {"999", "999"},
        {"1000", "1_000"},
        {"-1234", "-1_234"},
        {"-123", "-123"},
        {"100000", "100_000"},
        {"2097152", "2_097_152"},
        {"1234567,25", "1_234_567,25"},
        {"-12345,5", "-12_345,5"},
        {"0,12345", "0,12345"}, // the places after the comma stay together
        {"1e+20", "1e+20"},     // no plain number: as it is
        {"-", "-"},
        {"", ""},
        {"12a4567", "12a4567"},
        {"1,2,3456", "1,2,3456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(marked(ui::groupDigits(QString::fromLatin1(c.written))), c.grouped) << c.written;
}

TEST(ValueText, FiguresAreWrittenTheSameWhateverTheLocale) {
    const QLocale before;
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 0, "0"},           {1234567.891, 2, "1_234_567,89"}, {-0.0001, 2, "0,00"},
        {-2500, 0, "-2_500"},  {0.26, 1, "0,3"},                 {999.6, 0, "1_000"},
        {12.5, 3, "12,500"},   {-1e6, 0, "-1_000_000"},
    };
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Hungarian, QLocale::Hungary)}) {
        QLocale::setDefault(locale);
        SCOPED_TRACE(locale.name().toStdString());
        for (const auto& c : cases) {
            EXPECT_EQ(marked(ui::groupedNumber(c.value, c.decimals)), c.text) << c.value;
            // The charts' figures are these.
            EXPECT_EQ(marked(ui::chartNumber(c.value, c.decimals)), c.text) << c.value;
        }
        EXPECT_EQ(marked(ui::groupedNumber(2097152LL)), "2_097_152");
        // The reports and the about box group their digits the same way.
        EXPECT_EQ(marked(ui::report::groupedNumber(1234567.25)), "1_234_567,25");
        EXPECT_EQ(marked(shell::physicalMemoryText(qint64(2) * 1024 * 1024 * 1024)), "2_097_152 KB");
        EXPECT_EQ(marked(ui::valueTicks(0, 4200, true).labels.join(QLatin1Char('|'))),
                  "0|1_000|2_000|3_000|4_000|5_000");
    }
    QLocale::setDefault(before);
    // What the program's own locale writes is the same figure.
    EXPECT_EQ(ui::groupedNumber(1234567.891, 2),
              QLocale(QLocale::Hungarian, QLocale::Hungary).toString(1234567.891, 'f', 2));
}

TEST(ValueText, AMomentIsWrittenInLocalTimeInTheProgramsDateForm) {
    const QDateTime utc(QDate(2026, 12, 15), QTime(10, 33, 31), Qt::UTC);
    const QDateTime local = utc.toLocalTime();
    const QString expected = QStringLiteral("%1.%2.%3 %4:%5:%6")
                                 .arg(local.date().year())
                                 .arg(local.date().month(), 2, 10, QLatin1Char('0'))
                                 .arg(local.date().day(), 2, 10, QLatin1Char('0'))
                                 .arg(local.time().hour(), 2, 10, QLatin1Char('0'))
                                 .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
                                 .arg(local.time().second(), 2, 10, QLatin1Char('0'));
    EXPECT_EQ(ui::dateTimeText(utc), expected);
    EXPECT_EQ(ui::dateTimeText(local), expected);
    // A moment given in another zone is shown as the local clock read it then.
    const QDateTime tokyo = utc.toTimeZone(QTimeZone("Asia/Tokyo"));
    ASSERT_TRUE(tokyo.isValid());
    EXPECT_EQ(ui::dateTimeText(tokyo), expected);
    EXPECT_EQ(ui::dateTimeText(QDateTime(QDate(2024, 2, 29), QTime(7, 5, 9))), "2024.02.29 07:05:09");
}

TEST(ValueText, LogicalValues) {
    EXPECT_EQ(ui::logicalText(true), "True");
    EXPECT_EQ(ui::logicalText(false), "False");
}

} // namespace
