// Masked inputs read as typed: a blank typed between digits stays a gap whatever character the mask
// shows its empty places with, so the field's check can refuse "1 5" instead of storing 15.
#include "ui/masked_input.h"

#include "tests/support/modal_driver.h"

#include <QDialog>
#include <QLineEdit>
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
        if (keepBlanks) ui::keepTypedBlanks(edit);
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
        {"0000.00.00; ", "2024 0229", "2024. 0.22"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typed(QString::fromUtf8(c.mask), QString::fromUtf8(c.keys)), QString::fromUtf8(c.read))
            << c.mask << " / " << c.keys;
}

TEST_F(MaskedInput, WithoutTheRuleQtDropsTheBlank) {
    // What the rule is for: the plain mask makes "1 5" into 15.
    EXPECT_EQ(typed(QStringLiteral("00000000;_"), QStringLiteral("1 5"), false), QStringLiteral("15"));
}

TEST_F(MaskedInput, AnInputWithoutMaskReadsItsTextTrimmed) {
    edit->setText(QStringLiteral("  12 3 "));
    EXPECT_EQ(ui::maskedText(edit), QStringLiteral("12 3"));
    edit->setReadOnly(true);
    edit->setInputMask(QStringLiteral("000;_"));
    ui::keepTypedBlanks(edit);
    edit->setText(QStringLiteral("7"));
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Space); // a read-only input takes no blank either
    EXPECT_EQ(ui::maskedText(edit), QStringLiteral("7"));
}

} // namespace
