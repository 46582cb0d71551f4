// What an input may store: a date text field takes a calendar date or no date; a text is stored
// composed (NFC), and a character Windows-1250 cannot hold is refused at the input with a message
// naming it, never replaced.
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temp_database.h"

#include "ui/conversion.h"
#include "ui/enter_to_next.h"
#include "ui/errors.h"
#include "ui/field_binding.h"
#include "ui/table_events.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace testsupport;

// Tells the binding which text fields hold dates, by file and field name. MEGJ is left out
// although it has the same type and width as SZLAKELET, so the tests can show that the name
// decides and not the shape of the field.
bool testDateTexts(std::string_view file, std::string_view field) {
    return file == "Szamla.DBF" && (field == "SZLAKELET" || field == "FIZHI");
}

// An invoice form: its date text input, its name input and a memo, all bound.
class StoredText : public testing::Test {
protected:
    void SetUp() override {
        // The lookup is set through a free function and outlasts the fixture, so TearDown has to
        // clear it again.
        ui::setDateTextLookup(&testDateTexts);
        table = db.create("Szamla.DBF", {textField("SZALL", 25), textField("SZLAKELET", 10),
                                         textField("MEGJ", 10), memoField("LEIRAS")});
        // SZLAKELET and MEGJ start with the same text, and the memo is given no value. The tests
        // compare against these starting values after a refusal or a cancel.
        TempDatabase::append(*table, {"Acme", "2024.01.31", "2024.01.31"});
        table->first();
        auto* l = new QVBoxLayout(&form);
        for (QWidget* w : std::initializer_list<QWidget*>{name = new QLineEdit, date = new QLineEdit,
                          other = new QLineEdit, notes = new QPlainTextEdit})
            l->addWidget(w);
        ui::bind(name, *table, "SZALL");
        ui::bind(date, *table, "SZLAKELET");
        ui::bind(other, *table, "MEGJ");
        ui::bind(notes, *table, "LEIRAS");
        // Makes Enter move on to the next input. An accepted date therefore leaves the focus on
        // the input after it, and a refused one is recognised by the focus staying.
        ui::enterToNextAll(&form);
        form.show();
        activate(&form);
    }
    void TearDown() override {
        // A test may end with the record still being edited; the edit is dropped here, so no
        // half-typed value is left for the table's destruction to deal with.
        if (table->state() != dbase::State::Browse) table->cancel();
        ui::setDateTextLookup(nullptr);
    }

    // Types over the input's text and leaves it with Enter, as the user does: one key per
    // character (a character beyond the 16-bit range comes as one key too).
    void typeAndLeave(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        // With no character to type, nothing would replace the selected text, so it is deleted by
        // a key of its own.
        if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
        for (const char32_t c : text.toUcs4()) {
            const QString one = QString::fromUcs4(&c, 1);
            // The character travels as the event's text with an unknown key code, since letters
            // such as ő or 東 have no plain key to name.
            QTest::sendKeyEvent(QTest::Press, e, Qt::Key_unknown, one, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, e, Qt::Key_unknown, one, Qt::NoModifier);
        }
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents(); // the handler gives the focus back from the event loop
    }

    // A shared object reached by reference, so messages from an earlier case stay in it until
    // reset() is called.
    FakeServices& fake = fakeServices();
    // The order of the members matters: they are destroyed from the last to the first, so the form
    // and its bound inputs go before the table, and the table before its database.
    TempDatabase db;
    std::unique_ptr<dbase::Table> table;
    QDialog form;
    QLineEdit *name, *date, *other;
    QPlainTextEdit* notes;
};

TEST_F(StoredText, ADateTextFieldTakesACalendarDateOrNoDate) {
    struct Case {
        const char* typed;
        const char* stored; // nullptr: refused
    };
    // No date may be an empty text or the mask with just its points and spaces. A half-filled mask
    // such as "2024.  .  " is refused, as are a missing leading zero, other separators, the year
    // 0000 and days the calendar does not have.
    const Case cases[] = {
        {"2024.02.29", "2024.02.29"},
        {"1999.12.31", "1999.12.31"},
        {"", ""},
        {".  .", ".  ."},
        {"    .  .  ", "    .  ."}, // the empty mask
        {"2023.02.30", nullptr},
        {"2023.13.01", nullptr},
        {"2023.13.45", nullptr},
        {"2023.00.10", nullptr},
        {"hétfő", nullptr},
        {"2024.5.1", nullptr},
        {"2024-05-01", nullptr},
        {"2024.  .  ", nullptr},
        {"0000.01.01", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears the messages of the case before, because an accepted text is recognised by there
        // being none.
        fake.reset();
        typeAndLeave(date, QString::fromUtf8(c.typed));
        if (c.stored) {
            EXPECT_TRUE(fake.messages.empty());
            EXPECT_EQ(table->asString("SZLAKELET"), c.stored);
            EXPECT_EQ(QApplication::focusWidget(), other);
        } else {
            ASSERT_EQ(fake.messages.size(), 1u);
            EXPECT_EQ(fake.messages[0].text,
                      QStringLiteral("'%1' nem érvényes dátum !").arg(QString::fromUtf8(c.typed)));
            EXPECT_EQ(QApplication::focusWidget(), date) << "the input keeps the focus";
            EXPECT_EQ(table->asString("SZLAKELET"), "2024.01.31") << "nothing is written";
        }
        // Brings the record back to 2024.01.31, the value that a refused case later in the table
        // expects to find untouched.
        table->cancel();
    }
    // A text field the catalogue does not name as a date takes any text.
    fake.reset();
    // The very text refused above as a date is stored here, since testDateTexts does not name
    // MEGJ.
    typeAndLeave(other, QStringLiteral("2023.13.45"));
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(table->asString("MEGJ"), "2023.13.45");
}

TEST_F(StoredText, TextIsComposedAndACharacterTheFileCannotHoldIsRefusedByName) {
    struct Case {
        QString typed;
        const char* stored;  // nullptr: refused
        const char* refused; // the character the message names
    };
    // Composing comes before the check against the character set. O with U+030B becomes Ő, which
    // Windows-1250 has, so it is stored. In the second case o with U+0308 becomes ö, and the
    // U+030B left over has no place in the set, so the message names that mark alone.
    const Case cases[] = {
        {QStringLiteral("Cafe\u0301 Kft."), "Café Kft.", nullptr}, // e + combining acute
        {QStringLiteral("Gro\u0308\u030Bber"), nullptr, "\u030B"}, // ö takes no second mark
        {QStringLiteral("O\u030Brs Bt."), "Őrs Bt.", nullptr},     // O + double acute
        {QStringLiteral("Árvíztűrő tükörfúrógép"), "Árvíztűrő tükörfúrógép", nullptr},
        {QStringLiteral("Æbelø"), nullptr, "Æ"},
        {QStringLiteral("Tokió 東京"), nullptr, "東"},
        {QStringLiteral("Mosoly \U0001F600"), nullptr, "\U0001F600"},
        {QStringLiteral("€ 100 – „idézet”"), "€ 100 – „idézet”", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        fake.reset();
        typeAndLeave(name, c.typed);
        if (c.stored) {
            EXPECT_TRUE(fake.messages.empty());
            EXPECT_EQ(table->asString("SZALL"), c.stored);
        } else {
            // One message for each refusal, even where two characters are unfit: for "Tokió 東京"
            // the first, 東, is named. The emoji takes two 16-bit units and must be named whole.
            ASSERT_EQ(fake.messages.size(), 1u);
            EXPECT_TRUE(
                fake.messages[0].text.contains(QStringLiteral("„%1”").arg(QString::fromUtf8(c.refused))))
                << fake.messages[0].text.toStdString();
            EXPECT_TRUE(fake.messages[0].text.contains(QStringLiteral("nem tárolható")));
            EXPECT_EQ(QApplication::focusWidget(), name);
            EXPECT_EQ(table->asString("SZALL"), "Acme") << "nothing is written, nothing replaced";
        }
        table->cancel();
    }
}

TEST_F(StoredText, AMemoRefusesTooAndAPostStoresNothing) {
    notes->setFocus();
    // Typed as keys, so that the memo is edited as a user would edit it. The line break is sent as
    // Return, which must stay in the memo although enterToNextAll() was applied to its form; the
    // check of the plain text below proves that it did.
    for (const QChar c : QStringLiteral("Első sor\nmásodik: \u00C6")) {
        if (c == u'\n') {
            QTest::keyClick(notes, Qt::Key_Return);
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, notes, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, notes, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    ASSERT_EQ(notes->toPlainText(), QStringLiteral("Első sor\nmásodik: \u00C6"));
    // The memo still has the focus, so post() itself has to fetch its text, and the refusal comes
    // as an exception. The record stays in the Edit state, so the user can correct the text and
    // post again.
    EXPECT_THROW(ui::TableEvents::of(*table).post(), ui::ConversionError);
    EXPECT_EQ(table->state(), dbase::State::Edit);
    table->cancel();
    EXPECT_EQ(table->memo("LEIRAS"), "");
}

TEST(DateTexts, OnlyACalendarDateOrNoDatePasses) {
    // Leap years follow the Gregorian rule: 2000 has a 29 February and 1900 has none. Spaces
    // around a whole date are accepted, but a one-digit day or a letter after the date is not.
    const std::pair<const char*, bool> cases[] = {
        {"2024.02.29", true}, {"2000.02.29", true},  {"1900.02.29", false}, {"2023.04.31", false},
        {"", true},           {".  .", true},        {"    .  .  ", true},  {" 2024.01.05 ", true},
        {"2024.01.5", false}, {"2024/01/05", false}, {"20240105", false},   {"2024.01.05x", false},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(text);
        // The same rule is offered in two forms, one that answers and one that throws; each text
        // goes through both so that they cannot drift apart.
        EXPECT_EQ(ui::isValidDateText(QString::fromUtf8(text)), valid);
        if (valid)
            EXPECT_NO_THROW(ui::checkDateText(QString::fromUtf8(text)));
        else
            EXPECT_THROW(ui::checkDateText(QString::fromUtf8(text)), ui::ConversionError);
    }
}

} // namespace
