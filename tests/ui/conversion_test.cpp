// Text to number conversions of the inputs.
#include "ui/conversion.h"
#include "ui/errors.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(Conversion, WholeNumbers) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    };
    // Refused texts carry a value of 0 that is not compared. The twenty nines are well-formed
    // digits but exceed a long long, so overflow must be refused too.
    const Case cases[] = {
        {"1995", true, 1995}, {" 12 ", true, 12}, {"-3", true, -3},  {"+4", true, 4},
        {"19-5", false, 0},   {"", false, 0},     {"1.5", false, 0}, {"12a", false, 0},
        {"--1", false, 0},    {"-", false, 0},    {"1 2", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        if (c.ok) {
            EXPECT_EQ(ui::toInt(text), c.value) << c.text;
        } else {
            try {
                ui::toInt(text);
                // This records the failure without throwing, so the remaining cases still run.
                ADD_FAILURE() << "accepted " << c.text;
            } catch (const ui::ConversionError& e) {
                // The message must quote the text as typed: "19-5" appears as '19-5', and an empty
                // input as a bare pair of quotes.
                EXPECT_TRUE(e.text().contains(QStringLiteral("'%1'").arg(text))) << e.what();
            }
        }
    }
}

TEST(Conversion, NumbersTakeAPointOrAComma) {
    EXPECT_DOUBLE_EQ(ui::toNumber(QStringLiteral("2,5")), 2.5);
    EXPECT_DOUBLE_EQ(ui::toNumber(QStringLiteral("-3.25")), -3.25);
    EXPECT_DOUBLE_EQ(ui::toNumber(QStringLiteral("7")), 7);
    // "1e5" and "nan" are here because common floating-point parsers take them.
    for (const char* bad : {"1.2.3", "", ".", "19-5", "1e5", "nan"})
        EXPECT_THROW(ui::toNumber(QString::fromUtf8(bad)), ui::ConversionError) << bad;
    // Blank input gives no value here, while the plain conversions throw on an empty text.
    EXPECT_EQ(ui::toOptionalNumber(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(ui::toOptionalInt(QString()), std::nullopt);
}

TEST(Conversion, TheErrorNamesItsInput) {
    QLineEdit edit;
    edit.setText(QStringLiteral("19-5"));
    try {
        // Passing the widget instead of its text lets the error carry the editor it came from.
        ui::toInt(&edit);
        FAIL();
    } catch (const ui::ConversionError& e) {
        EXPECT_EQ(e.editor(), &edit);
    }
}

TEST(Conversion, Dates) {
    // 2024 is a leap year and 2023 is not, so the same day passes once and throws once.
    EXPECT_EQ(ui::toDate(QStringLiteral("2024.02.29")), QDate(2024, 2, 29));
    EXPECT_THROW(ui::toDate(QStringLiteral("2023.02.29")), ui::ConversionError);
    EXPECT_THROW(ui::toDate(QStringLiteral("29.02.2024")), ui::ConversionError);
    EXPECT_TRUE(ui::isBlankDate(QStringLiteral("    .  .  ")));
    EXPECT_TRUE(ui::isBlankDate(QString()));
    // A year alone already makes the date not blank, though it is incomplete.
    EXPECT_FALSE(ui::isBlankDate(QStringLiteral("2024.  .  ")));
}

} // namespace
