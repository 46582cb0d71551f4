// Number inputs read as typed: a blank typed between digits stays a gap whatever character the mask
// shows its empty places with, and a character the input has no place for stays where it was typed,
// so the field's check can refuse "1 5" or "12,5" instead of storing 1, 15 or 125.
#include "ui/masked_input.h"

#include "tests/support/modal_driver.h"

#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class MaskedInput : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(edit = new QLineEdit);
        form.show();
        testsupport::activate(&form);
    }
    QString typed(const QString& mask, const QString& keys, bool keepBlanks = true) {
        edit->setInputMask(mask);
        if (keepBlanks) ui::keepTypedText(edit);
        edit->setFocus();
        edit->clear();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, keys);
        return ui::maskedText(edit);
    }
    QDialog form;
    QLineEdit* edit = nullptr;
};

TEST_F(MaskedInput, ABlankTypedBetweenDigitsStaysAGap) {
    struct Case {
        const char* mask;
        const char* keys;
        const char* read;
    };
    const Case cases[] = {
        {"00000000;_", "1 5", "1 5"},  // empty places shown as "_"
        {"00000000;_", "15", "15"},    //
        {"00000000;_", " 15", "15"},   // a leading blank is trimmed away
        {"00000000;_", "", ""},        //
        {"000000000; ", "1 5", "1 5"}, // empty places shown as blanks: Qt keeps the blank itself
        {"0000.00.00; ", "2024 0229", "2024. 0.229"}, // the last digit had no place left
        {"00; ", "1 5", "1 5"},                       // a gap at the last place of a short amount
        {"00;_", "1 5", "1 5"},                       //
        {"00; ", "15", "15"},                         //
        {"00; ", "155", "155"},                       // a digit past the last place
        {"000; ", "12,5", "12,5"},                    // a comma a digits-only mask cannot take
        {"00000000;_", "12.5", "12.5"},               //
        {"00000000;_", "-3", "-3"},                   //
        {"00000000;_", "1a2", "1a2"},                 //
        {"0000.00.00; ", "2024.02.29", "2024.02.29"}, // a separator typed is the mask's own
    };
    for (const Case& c : cases)
        EXPECT_EQ(typed(QString::fromUtf8(c.mask), QString::fromUtf8(c.keys)), QString::fromUtf8(c.read))
            << c.mask << " / " << c.keys;
}

TEST_F(MaskedInput, WithoutTheRuleQtDropsWhatItCannotTake) {
    // What the rule is for: the plain mask makes "1 5" into 15 or 1, and "12,5" into 125.
    EXPECT_EQ(typed(QStringLiteral("00000000;_"), QStringLiteral("1 5"), false), QStringLiteral("15"));
    EXPECT_EQ(typed(QStringLiteral("00; "), QStringLiteral("1 5"), false), QStringLiteral("1"));
    EXPECT_EQ(typed(QStringLiteral("000; "), QStringLiteral("12,5"), false), QStringLiteral("125"));
}

TEST_F(MaskedInput, DeletingOrANewTextLetsTheKeptCharactersGo) {
    EXPECT_EQ(typed(QStringLiteral("000; "), QStringLiteral("12,5")), QStringLiteral("12,5"));
    QTest::keyClick(edit, Qt::Key_Backspace); // the user corrects what the input shows: "12"
    EXPECT_EQ(ui::maskedText(edit), QStringLiteral("12"));
    QTest::keyClicks(edit, QStringLiteral("3-"));
    EXPECT_EQ(ui::maskedText(edit), QStringLiteral("123-"));
    edit->setText(QStringLiteral("7")); // a form resets the input
    EXPECT_EQ(ui::maskedText(edit), QStringLiteral("7"));
    // Typing over the whole text starts afresh.
    EXPECT_EQ(typed(QStringLiteral("00; "), QStringLiteral("1 5")), QStringLiteral("1 5"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("42"));
    EXPECT_EQ(ui::maskedText(edit), QStringLiteral("42"));
}

TEST_F(MaskedInput, AnAmountWithDecimalsTakesTheCommaAndAPointForIt) {
    struct Case {
        const char* keys;
        const char* read;
    };
    const Case cases[] = {
        {"1234,5", "1234,5"}, {"1234.5", "1234,5"}, {"12.345.6", "12,345,6"}, // the check refuses two commas
        {"1 5", "1 5"},       {"-3", "-3"},         {"12345678,999", "12345678,999"}, // past the length
    };
    for (const Case& c : cases) {
        edit->setInputMask(QString());
        edit->setMaxLength(11);
        ui::takeDecimalComma(edit);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(ui::maskedText(edit), QString::fromLatin1(c.read)) << c.keys;
    }
    // The comma is what the input shows, under Qt's C default locale as well.
    const QLocale kept;
    QLocale::setDefault(QLocale::c());
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("2.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("2,5"));
    QLocale::setDefault(kept);
}

// A digit typed into a full input reads along with the others, and is marked as typed past the last
// place so that a number check refuses it; a blank there, or a character kept inside, is not.
TEST_F(MaskedInput, ADigitTypedPastTheLastPlaceIsMarked) {
    struct Case {
        const char* mask; // empty: no mask, four characters at most
        const char* keys;
        bool past;
    };
    const Case cases[] = {
        {"000; ", "1000", true}, {"000; ", "12 5", true}, {"000; ", "123 ", false}, {"000; ", "12,", false},
        {"000; ", "1,5", false}, {"000; ", "123", false}, {"", "12345", true},      {"", "1234", false},
    };
    for (const Case& c : cases) {
        edit->setInputMask(QString::fromLatin1(c.mask));
        if (edit->inputMask().isEmpty()) edit->setMaxLength(4);
        ui::keepTypedText(edit);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(ui::typedPastLastPlace(edit), c.past) << c.mask << " / " << c.keys;
    }
    // Deleting lets the digit go with the rest of what was kept.
    typed(QStringLiteral("000; "), QStringLiteral("1000"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(ui::typedPastLastPlace(edit));
}

TEST_F(MaskedInput, AnInputWithoutMaskReadsItsTextTrimmed) {
    edit->setText(QStringLiteral("  12 3 "));
    EXPECT_EQ(ui::maskedText(edit), QStringLiteral("12 3"));
    edit->setReadOnly(true);
    edit->setInputMask(QStringLiteral("000;_"));
    ui::keepTypedText(edit);
    edit->setText(QStringLiteral("7"));
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Space); // a read-only input takes no blank either
    EXPECT_EQ(ui::maskedText(edit), QStringLiteral("7"));
}

} // namespace
