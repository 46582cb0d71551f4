// The serial-number search field takes digits only.
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"

#include "ui/digits_only.h"
#include "ui/enter_to_next.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Sends typed keys, key combinations and pastes to one line edit, then checks the text left in it
// and the messages the fake services recorded. Each test gets a new dialog with the edit and one
// button, so focus has a place to go after Enter. A refusal must do two things: leave the text as
// it was and record exactly one message. Tests that provoke several refusals reset the fake
// between them, as its messages would otherwise add up.
const QString kMessage = QStringLiteral("Hibás a karakter (csak numerikus karakter adható meg) !!!");

class DigitsOnly : public testing::Test {
protected:
    void SetUp() override {
        auto* l = new QVBoxLayout(&dialog);
        search = new QLineEdit;
        search->setObjectName(QStringLiteral("Edit1"));
        next = new QPushButton(QStringLiteral("Keres"));
        // A push button in a QDialog is auto-default and could take the Return that is meant to
        // move the focus.
        next->setAutoDefault(false);
        l->addWidget(search);
        l->addWidget(next);
        ui::enterToNext(search); // what a form's enterToNextAll would do before...
        ui::digitsOnly(search);
        ui::enterToNextAll(&dialog); // ...or after
        dialog.show();
        testsupport::activate(&dialog);
        search->setFocus();
    }

    testsupport::FakeServices& fake = testsupport::fakeServices();
    QDialog dialog;
    QLineEdit* search = nullptr;
    QPushButton* next = nullptr;
};

TEST_F(DigitsOnly, ALetterAfterDigitsIsRefusedOnceWithTheMessage) {
    QTest::keyClicks(search, QStringLiteral("12a"));
    EXPECT_EQ(search->text(), QStringLiteral("12"));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, kMessage);
    EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Figyelem:"));
    EXPECT_EQ(fake.messages[0].buttons, ui::Buttons(ui::Button::Ok));
}

TEST_F(DigitsOnly, EveryKindOfCharacterIsJudged) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool refused;
    };
    const Case cases[] = {
        {"digit", Qt::Key_7, Qt::NoModifier, false},
        {"letter", Qt::Key_A, Qt::NoModifier, true},
        {"blank", Qt::Key_Space, Qt::NoModifier, true},
        {"minus", Qt::Key_Minus, Qt::NoModifier, true},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, true},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, true},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, false},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, false},
        {"Left", Qt::Key_Left, Qt::NoModifier, false},
    };
    // The clipboard holds digits only, so Ctrl+V is refused for the key itself: a paste let
    // through would give "1234".
    QApplication::clipboard()->setText(QStringLiteral("34"));
    for (const Case& c : cases) {
        fake.reset();
        search->setText(QStringLiteral("12"));
        search->setCursorPosition(2);
        QTest::keyClick(search, c.key, c.mods);
        EXPECT_EQ(fake.messages.size(), c.refused ? 1u : 0u) << c.what;
        // The text is compared for refused keys alone, since accepted ones may change it: 7 gives
        // "127", Backspace gives "1".
        if (c.refused) {
            EXPECT_EQ(search->text(), QStringLiteral("12")) << c.what;
        }
    }
}

TEST_F(DigitsOnly, PastedTextWithANonDigitIsRefused) {
    search->setText(QStringLiteral("12"));
    search->setCursorPosition(2);
    QApplication::clipboard()->setText(QStringLiteral("3x4"));
    // No key press is involved here, so a check of keys alone would miss it. The paste is refused
    // whole: dropping just the x would leave "1234".
    search->paste(); // what the context menu's Paste does
    QCoreApplication::processEvents();
    EXPECT_EQ(search->text(), QStringLiteral("12"));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, kMessage);

    fake.reset();
    QApplication::clipboard()->setText(QStringLiteral("34"));
    search->paste();
    QCoreApplication::processEvents();
    EXPECT_EQ(search->text(), QStringLiteral("1234"));
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(DigitsOnly, EnterMovesOnAndKeepsTheDigits) {
    QTest::keyClicks(search, QStringLiteral("42"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next);
    // Return is no digit either, yet it must pass without a message and without touching the text.
    EXPECT_EQ(search->text(), QStringLiteral("42"));
    EXPECT_TRUE(fake.messages.empty());
}

} // namespace
