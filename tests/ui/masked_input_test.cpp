// Number inputs show and read what is typed: a gap, a comma, point, minus or letter, or a digit past the
// last place stays in the box as typed (painted and read out alike), so the field's check refuses "1 5"
// or "12,5" instead of storing 1, 15 or 125.
#include "ui/masked_input.h"

#include "ui/errors.h"

#include "tests/support/modal_driver.h"

#include <QAccessible>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MaskedInput : public testing::Test {
protected:
    void SetUp() override {
        layout = new QVBoxLayout(&form);
        layout->addWidget(edit = new QLineEdit);
        form.show();
        testsupport::activate(&form);
    }
    // A new input with the mask (or, without one, the length limit 4) typed into with the rule.
    QLineEdit* typed(const QString& mask, const QString& keys, bool rule = true) {
        auto* e = new QLineEdit;
        layout->addWidget(e);
        if (mask.isEmpty())
            e->setMaxLength(4);
        else
            e->setInputMask(mask);
        if (rule) ui::keepTypedText(e);
        e->setFocus();
        e->setCursorPosition(0);
        QTest::keyClicks(e, keys);
        return e;
    }
    static QString heard(QLineEdit* e) {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(e);
        return i ? i->text(QAccessible::Value) : QString();
    }
    QDialog form;
    QVBoxLayout* layout = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(MaskedInput, AWholeNumberInputShowsAndReadsWhatIsTyped) {
    struct Case {
        const char* mask; // empty: no mask, four characters at most
        const char* keys;
        const char* read; // maskedText: what is typed, trimmed
        bool past;        // more characters than places
    };
    const Case cases[] = {
        {"00000000;_", "1 5", "1 5", false},  {"00000000;_", "15", "15", false},
        {"00000000;_", " 15", "15", false},   {"00000000;_", "", "", false},
        {"000000000; ", "1 5", "1 5", false}, {"00; ", "1 5", "1 5", true}, // a gap past the last place
        {"00;_", "15", "15", false},          {"00; ", "155", "155", true}, // a digit past the last place
        {"000; ", "12,5", "12,5", true},      {"00000000;_", "12.5", "12.5", false},
        {"00000000;_", "-3", "-3", false},    {"00000000;_", "1a2", "1a2", false},
        {"99999999", "1,", "1,", false},      {"", "12345", "12345", true},
        {"", "1234", "1234", false},          {"000; ", "123 ", "123", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + c.keys);
        QLineEdit* e = typed(QString::fromLatin1(c.mask), QString::fromLatin1(c.keys));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.keys)); // painted as typed
        EXPECT_EQ(heard(e), QString::fromLatin1(c.keys));  // and read out the same
        EXPECT_EQ(ui::maskedText(e), QString::fromLatin1(c.read));
        EXPECT_EQ(ui::typedPastLastPlace(e), c.past);
        EXPECT_TRUE(ui::isWholeNumberInput(e));
    }
}

TEST_F(MaskedInput, WithoutTheRuleQtDropsWhatItCannotTake) {
    // What the rule is for: the plain mask makes "1 5" into 15 or 1, and "12,5" into 125.
    EXPECT_EQ(typed(QStringLiteral("00000000;_"), QStringLiteral("1 5"), false)->text(),
              QStringLiteral("15"));
    EXPECT_EQ(typed(QStringLiteral("00; "), QStringLiteral("1 5"), false)->text(), QStringLiteral("1"));
    EXPECT_EQ(typed(QStringLiteral("000; "), QStringLiteral("12,5"), false)->text(), QStringLiteral("125"));
}

// The input keeps its places for its width and its check; a mask of other places (a date) is left as it is.
TEST_F(MaskedInput, TheInputKeepsItsPlacesAndOtherMasksStay) {
    EXPECT_EQ(ui::numberPlaces(typed(QStringLiteral("99999999;1; "), QString())), 8);
    EXPECT_EQ(ui::numberPlaces(typed(QStringLiteral("00;_"), QString())), 2);
    EXPECT_EQ(ui::numberPlaces(typed(QString(), QString())), 4);
    QLineEdit* date = typed(QStringLiteral("0000.00.00; "), QStringLiteral("20240229"));
    EXPECT_FALSE(date->inputMask().isEmpty());
    EXPECT_EQ(ui::numberPlaces(date), 0);
    EXPECT_EQ(ui::maskedText(date), QStringLiteral("2024.02.29"));
    // A text set by the form shows as set, the mask's text taken over.
    auto* set = new QLineEdit;
    layout->addWidget(set);
    set->setInputMask(QStringLiteral("0000;_"));
    set->setText(QStringLiteral("2024"));
    ui::keepTypedText(set);
    EXPECT_EQ(set->text(), QStringLiteral("2024"));
    EXPECT_TRUE(set->inputMask().isEmpty());
}

// The whole number typed: the digits, or ConversionError naming the input for anything else, with the
// input's own refusal message when it has one.
TEST_F(MaskedInput, TheWholeNumberTypedIsReadOrRefused) {
    EXPECT_EQ(ui::typedWholeNumber(typed(QStringLiteral("000;_"), QStringLiteral("042"))), 42);
    EXPECT_EQ(ui::typedWholeNumber(typed(QStringLiteral("000;_"), QString())), std::nullopt);
    for (const char* keys : {"1 5", "1,5", "1.5", "-1", "1a", "1000"}) {
        SCOPED_TRACE(keys);
        QLineEdit* e = typed(QStringLiteral("000;_"), QString::fromLatin1(keys));
        try {
            ui::typedWholeNumber(e);
            ADD_FAILURE() << "read as a number";
        } catch (const ui::ConversionError& error) {
            EXPECT_EQ(error.editor(), e);
            EXPECT_EQ(error.text(),
                      QStringLiteral("'%1' nem érvényes egész szám !").arg(QString::fromLatin1(keys)));
        }
        ui::setRefusalMessage(e, QStringLiteral("Hibás a karakter !!!"));
        try {
            ui::typedWholeNumber(e);
            ADD_FAILURE() << "read as a number";
        } catch (const ui::ConversionError& error) {
            EXPECT_EQ(error.text(), QStringLiteral("Hibás a karakter !!!"));
        }
    }
}

TEST_F(MaskedInput, AnAmountWithDecimalsTakesTheCommaAndAPointForIt) {
    struct Case {
        const char* keys;
        const char* read;
        bool past;
    };
    const Case cases[] = {
        {"1234,5", "1234,5", false},
        {"1234.5", "1234,5", false},
        {"12.345.6", "12,345,6", false},
        {"1 5", "1 5", false},
        {"-3", "-3", false},
        {"12345678,999", "12345678,999", true}, // past the eleven places, and shown
    };
    for (const Case& c : cases) {
        auto* e = new QLineEdit;
        layout->addWidget(e);
        ui::decimalInput(e, 11);
        e->setFocus();
        QTest::keyClicks(e, QString::fromLatin1(c.keys));
        EXPECT_EQ(ui::maskedText(e), QString::fromLatin1(c.read)) << c.keys;
        EXPECT_EQ(e->text(), QString::fromLatin1(c.read)) << c.keys;
        EXPECT_EQ(ui::typedPastLastPlace(e), c.past) << c.keys;
        EXPECT_FALSE(ui::isWholeNumberInput(e));
    }
    // The comma is what the input shows, under Qt's C default locale as well.
    const QLocale kept;
    QLocale::setDefault(QLocale::c());
    edit->setMaxLength(11);
    ui::takeDecimalComma(edit);
    EXPECT_EQ(ui::numberPlaces(edit), 11);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("2.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("2,5"));
    QLocale::setDefault(kept);
}

TEST_F(MaskedInput, AReadOnlyInputTakesNoTyping) {
    edit->setText(QStringLiteral("  12 3 "));
    EXPECT_EQ(ui::maskedText(edit), QStringLiteral("12 3"));
    edit->setReadOnly(true);
    ui::wholeNumberInput(edit, 3);
    edit->setText(QStringLiteral("7"));
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(ui::maskedText(edit), QStringLiteral("7"));
}

} // namespace
