// The one shown form of numbers: the general form with the program's decimal comma, digits of a stored
// value kept exactly, the same whatever locale the desktop or Qt's default is set to.
#include "ui/number_text.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct StoredCase {
    const char* stored;
    const char* shown;
};

const StoredCase kStored[] = {
    {"35.00", "35"},
    {"10.00", "10"},
    {"1000.00", "1000"},
    {"2.50", "2,5"},
    {"   24", "24"},
    {"  -12.50", "-12,5"},
    {"-0.00", "0"},
    {"0.05", "0,05"},
    {".5", "0,5"},
    {"007.10", "7,1"},
    {"12345678901234.56", "12345678901234,56"}, // no digit lost through a double
    {"9999999999999999999", "9999999999999999999"},
    {"1.5E3", "1500"},
    {"", ""},
    {"   ", ""},
    {"*****", "*****"}, // a field that overflowed: shown as it is
};

// Runs `check` under the program's locale, under Qt's C default and under the C library's "C" and
// Hungarian number settings: the shown form is the same in each.
template <class Check> void underEveryLocale(Check check) {
    const QLocale kept;
    const std::string keptC = std::setlocale(LC_NUMERIC, nullptr);
    for (const QLocale& qt : {QLocale(QLocale::Hungarian, QLocale::Hungary), QLocale::c()}) {
        QLocale::setDefault(qt);
        for (const char* c : {"C", "hu_HU.UTF-8"}) {
            std::setlocale(LC_NUMERIC, c); // unavailable: stays as it was
            check(qt.name() + QLatin1Char('/') + QLatin1String(c));
        }
    }
    std::setlocale(LC_NUMERIC, keptC.c_str());
    QLocale::setDefault(kept);
}

TEST(ShownNumber, AStoredValueIsShownInTheGeneralFormWithTheDecimalComma) {
    underEveryLocale([](const QString& locale) {
        for (const StoredCase& c : kStored)
            EXPECT_EQ(ui::shownNumber(std::string_view(c.stored)), QString::fromUtf8(c.shown))
                << '"' << c.stored << "\" under " << locale.toStdString();
        EXPECT_EQ(ui::decimalSeparator(), QStringLiteral(","));
    });
}

TEST(ShownNumber, AComputedValueAsWell) {
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {3.0, "3"},         {2.5, "2,5"},
        {-0.75, "-0,75"},   {1234567.0, "1234567"},
        {0.1 + 0.2, "0,3"}, {1.0 / 3, "0,333333333333333"},
        {1e20, "1e+20"},    {std::numeric_limits<double>::infinity(), ""},
        {std::nan(""), ""},
    };
    underEveryLocale([&](const QString& locale) {
        for (const auto& c : cases)
            EXPECT_EQ(ui::shownNumber(c.value), QString::fromUtf8(c.shown))
                << c.value << " under " << locale.toStdString();
    });
}

} // namespace
