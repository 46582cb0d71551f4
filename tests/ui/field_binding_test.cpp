// Controls bound to fields: they show the current record and write what the user types.
#include "tests/support/fake_services.h"
#include "tests/support/modal_driver.h"
#include "tests/support/temp_database.h"
#include "tests/support/typing.h"

#include "ui/enter_to_next.h"
#include "ui/errors.h"
#include "ui/field_binding.h"
#include "ui/table_events.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace testsupport;

// Fixture for a seven-field table with a control bound to each field and a label that shares
// MEGNEV with the name input. Every test starts on the first record, in a form that is already
// shown and activated, so a test only has to type, move the focus and then look at the table.
class FieldBindingTest : public testing::Test {
protected:
    void SetUp() override {
        // ARANY has two decimals, so 0.5 is held as 0.50. TPF is a text field that keeps a check
        // box's state as the words True and False, next to the real logical AKTIV.
        table = db.create("Szoftver.dbf", {textField("MEGNEV", 20), numberField("BAR", 10),
                                           numberField("ARANY", 6, 2), logicalField("AKTIV"),
                                           textField("TPF", 5), dateField("BESZDAT"), memoField("LEIRAS")});
        // Values follow the field order. The memo gets none, so LEIRAS starts empty in both
        // records; the second record also leaves the numbers and the date blank, to show that
        // blank is not zero.
        TempDatabase::append(*table, {"Office", "1000", "0.5", "T", "True", "20240131"});
        TempDatabase::append(*table, {"Paint", "", "", "F", "False", ""});
        table->first();

        auto* l = new QVBoxLayout(&form);
        // The layout gives the widgets to the form, which deletes them. Their order here is also
        // Qt's default Tab order: price is followed by rate, which the refused-exit test depends
        // on.
        for (QWidget* w : std::initializer_list<QWidget*>{name = new QLineEdit, price = new QLineEdit,
                          rate = new QLineEdit, active = new QCheckBox, full = new QCheckBox,
                          date = new QLineEdit, notes = new QPlainTextEdit, caption = new QLabel})
            l->addWidget(w);
        ui::bind(name, *table, "MEGNEV");
        ui::bind(price, *table, "BAR");
        ui::bind(rate, *table, "ARANY");
        ui::bind(active, *table, "AKTIV");
        ui::bind(full, *table, "TPF");
        ui::bind(date, *table, "BESZDAT");
        ui::bind(notes, *table, "LEIRAS");
        ui::bind(caption, *table, "MEGNEV");
        // Return now leaves a line edit as Tab does; the tests use it to trigger the write on
        // exit.
        ui::enterToNextAll(&form);
        form.show();
        activate(&form);
    }

    // Replaces the text as a user would: the first key overwrites the selection. Taking the focus
    // also makes the previous control write its value. An empty text sends no key at all and only
    // leaves the old text selected.
    void type(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }

    FakeServices& fake = fakeServices();
    // Members are destroyed in reverse order: the form with its bound controls goes first, then
    // the table, then the database. Keep this order so that no control outlives the table it is
    // bound to.
    TempDatabase db;
    std::unique_ptr<dbase::Table> table;
    QDialog form;
    QLineEdit *name, *price, *rate, *date;
    QCheckBox *active, *full;
    QPlainTextEdit* notes;
    QLabel* caption;
};

TEST_F(FieldBindingTest, ControlsShowTheCurrentRecordAndFollowTheCursor) {
    EXPECT_EQ(name->text(), QStringLiteral("Office"));
    EXPECT_EQ(price->text(), QStringLiteral("1000"));
    EXPECT_EQ(rate->text(), QStringLiteral("0,5")) << "the shown form, not the stored 0.50";
    EXPECT_TRUE(active->isChecked());
    EXPECT_TRUE(full->isChecked());
    EXPECT_EQ(date->text(), QStringLiteral("2024.01.31"));
    EXPECT_EQ(caption->text(), QStringLiteral("Office"));
    table->next();
    EXPECT_EQ(name->text(), QStringLiteral("Paint"));
    // A blank number is shown as empty text, not as 0.
    EXPECT_EQ(price->text(), QString());
    EXPECT_FALSE(active->isChecked());
    EXPECT_FALSE(full->isChecked());
    EXPECT_EQ(date->text(), QString());
    EXPECT_EQ(table->state(), dbase::State::Browse) << "showing a record changes nothing";
}

TEST_F(FieldBindingTest, TypingEditsLeavingWritesAndPostStores) {
    type(name, QStringLiteral("Excel"));
    EXPECT_EQ(table->state(), dbase::State::Edit);
    EXPECT_EQ(table->asString("MEGNEV"), "Office") << "written only when the control is left";
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(table->asString("MEGNEV"), "Excel");

    // Each call moves the focus on, so price is written when rate is entered and rate when date is
    // entered. Only date still holds unwritten text at the post.
    type(price, QStringLiteral("1250"));
    type(rate, QStringLiteral("0,75"));
    type(date, QStringLiteral("2023.12.01"));
    // Post writes what the last control still holds.
    ui::TableEvents::of(*table).post();
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(table->state(), dbase::State::Browse);
    EXPECT_EQ(table->asString("MEGNEV"), "Excel");
    EXPECT_EQ(table->asInt("BAR"), 1250);
    EXPECT_DOUBLE_EQ(table->asFloat("ARANY"), 0.75);
    // The file holds a decimal point whatever the program's locale shows.
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(table->asString("ARANY"), "0.75");
    EXPECT_EQ(table->asString("BESZDAT"), "2023.12.01");
    EXPECT_EQ(caption->text(), QStringLiteral("Excel"));
}

// An input refused on its exit gets the focus back with its text selected. The bound input the Tab
// took the focus to on the way is not left by the user when the focus passes back through it: it
// writes nothing then, though it holds text of its own not yet written (typed into it while it did not
// have the focus), and the user reads the one message of the refusal.
TEST_F(FieldBindingTest, AnInputTheFocusPassesOnItsWayBackToARefusingOneWritesNothing) {
    // keyClicks sends the key straight to rate without giving it the focus. The x makes its text
    // unreadable as a number, so a write during the pass through would raise a second message.
    QTest::keyClicks(rate, QStringLiteral("x"));
    ASSERT_TRUE(ui::FieldBinding::of(rate)->modified());
    type(price, QStringLiteral("12y"));
    QTest::keyClick(price, Qt::Key_Tab);
    // Lets pending events run, so the checks see where the focus finally rests.
    QApplication::processEvents();
    EXPECT_EQ(fake.messages.size(), 1u) << fake.messageTexts().join(u'/').toStdString();
    EXPECT_TRUE(price->hasFocus());
    EXPECT_EQ(price->selectedText(), QStringLiteral("12y"));
    EXPECT_TRUE(ui::FieldBinding::of(rate)->modified()) << "the input passed through wrote its text";
    ui::TableEvents::of(*table).cancel();
}

// A number field shows the program's form and reads back what it shows: typed with a comma or a point,
// shown with the comma, stored with the point; left unchanged, the stored value stays exactly. The same
// under Qt's C default locale.
TEST_F(FieldBindingTest, ANumberFieldShowsAndStoresTheSameValueUnderEveryLocale) {
    // The default locale is shared by the whole process, so it is kept here and put back after the
    // loop.
    const QLocale kept;
    for (const QLocale& locale : {QLocale(QLocale::Hungarian, QLocale::Hungary), QLocale::c()}) {
        QLocale::setDefault(locale);
        const struct {
            const char* keys;
            const char* stored;
            const char* shown;
        } cases[] = {{"2,5", "2.50", "2,5"},
                     {"1.25", "1.25", "1,25"},
                     {"3", "3.00", "3"},
                     {"-0,05", "-0.05", "-0,05"}};
        // For example, 1.25 typed with a point is stored as 1.25 and shown again as 1,25, while 3
        // is stored as 3.00 and shown without its zeros.
        for (const auto& c : cases) {
            type(rate, QString::fromLatin1(c.keys));
            QTest::keyClick(rate, Qt::Key_Return);
            ui::TableEvents::of(*table).post();
            EXPECT_TRUE(fake.messages.empty()) << c.keys;
            EXPECT_EQ(table->asString("ARANY"), c.stored) << c.keys;
            EXPECT_EQ(rate->text(), QString::fromLatin1(c.shown)) << c.keys;
        }
        // Typed over with the text it shows: the same value, to the last digit.
        table->edit();
        // Ten digits fill BAR's whole width, so a display that rounded or switched to an exponent
        // would lose some of them when typed back.
        table->setString("BAR", "1234567890");
        table->post();
        type(price, price->text());
        type(rate, rate->text());
        QTest::keyClick(rate, Qt::Key_Return);
        ui::TableEvents::of(*table).post();
        EXPECT_EQ(table->asString("BAR"), "1234567890");
        // The value left by the last case above, -0,05, typed over with itself.
        EXPECT_EQ(table->asString("ARANY"), "-0.05");
    }
    // The loop uses EXPECT, not ASSERT, so a failed check does not return before this line.
    QLocale::setDefault(kept);
}

TEST_F(FieldBindingTest, ABlankNumberOrDateClearsTheField) {
    type(price, QString());
    // Typing an empty text left the old one selected; Backspace is what deletes it and counts as
    // the edit.
    QTest::keyClick(price, Qt::Key_Backspace);
    // Only the separators of a date remain, which must count as blank and not as a bad date.
    type(date, QStringLiteral("    .  .  "));
    ui::TableEvents::of(*table).post();
    EXPECT_TRUE(table->isBlank("BAR"));
    EXPECT_TRUE(table->isBlank("BESZDAT"));
}

TEST_F(FieldBindingTest, CancelPutsTheRecordBackIntoTheControls) {
    type(name, QStringLiteral("Valami"));
    ui::TableEvents::of(*table).cancel();
    EXPECT_EQ(name->text(), QStringLiteral("Office"));
    EXPECT_FALSE(ui::FieldBinding::of(name)->modified());
    EXPECT_EQ(table->state(), dbase::State::Browse);
}

TEST_F(FieldBindingTest, AConversionErrorAtPostStoresNothing) {
    type(price, QStringLiteral("12x"));
    // A bad text met during a post comes out as an exception, and the record stays in Edit with
    // the old value, so the caller can still correct or cancel it.
    EXPECT_THROW(ui::TableEvents::of(*table).post(), ui::ConversionError);
    EXPECT_EQ(table->state(), dbase::State::Edit);
    table->cancel();
    EXPECT_EQ(table->asInt("BAR"), 1000);
}

TEST_F(FieldBindingTest, CheckBoxesStoreALogicalOrTheirTexts) {
    active->setFocus();
    // Both boxes start checked, so one Space each turns them off.
    QTest::keyClick(active, Qt::Key_Space);
    full->setFocus();
    QTest::keyClick(full, Qt::Key_Space);
    EXPECT_EQ(table->state(), dbase::State::Edit);
    ui::TableEvents::of(*table).post();
    EXPECT_FALSE(table->asBool("AKTIV"));
    EXPECT_EQ(table->asString("TPF"), "False");
}

TEST_F(FieldBindingTest, AMemoKeepsItsLinesWithCrLf) {
    notes->setFocus();
    // The letter ő lies outside Latin-1, which QTest::keyClicks is limited to, hence the separate
    // helper.
    typeText(notes, QStringLiteral("első"));
    // In the memo, Return starts a new line instead of moving to the next control.
    QTest::keyClick(notes, Qt::Key_Return);
    typeText(notes, QStringLiteral("második"));
    ui::TableEvents::of(*table).post();
    EXPECT_EQ(table->memo("LEIRAS"), "első\r\nmásodik");
    // Moving away and back makes the control read the stored memo again, so the last check covers
    // the way from CrLf to Lf.
    table->next();
    EXPECT_EQ(notes->toPlainText(), QString());
    table->prior();
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("első\nmásodik"));
}

TEST(MemoText, EveryLineEndIsStoredAsCrLfAndShownAsLf) {
    const struct {
        const char* shown;
        const char* stored;
    } cases[] = {
        {"egy", "egy"},
        {"egy\nkettő", "egy\r\nkettő"},
        {"egy\r\nkettő\n", "egy\r\nkettő\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"", ""},
    };
    // The third case mixes both line ends: an existing CrLf must not gain a second Cr. The shown
    // form has only Lf, so the expected text is normalised before comparing.
    for (const auto& c : cases) {
        EXPECT_EQ(ui::storedMemoText(QString::fromUtf8(c.shown)), QString::fromUtf8(c.stored)) << c.shown;
        EXPECT_EQ(ui::shownMemoText(QString::fromUtf8(c.stored)),
                  QString::fromUtf8(c.shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
            << c.stored;
    }
    // A character the file cannot hold is refused, not dropped.
    EXPECT_THROW(ui::storedMemoText(QStringLiteral("\u4e2d")), ui::ConversionError);
}

TEST_F(FieldBindingTest, TypingIntoAnEmptyTableMakesANewRecordAndKeepsTheText) {
    auto empty = db.create("Ures.dbf", {textField("NEV", 20)});
    QDialog d;
    auto* edit = new QLineEdit(&d);
    ui::bind(edit, *empty, "NEV");
    d.show();
    activate(&d);
    edit->setFocus();
    // The first key has to open a new record, whose blank field must not wipe out the letter just
    // typed.
    QTest::keyClicks(edit, QStringLiteral("Kiss"));
    EXPECT_EQ(empty->state(), dbase::State::Insert);
    EXPECT_EQ(edit->text(), QStringLiteral("Kiss"));
    ui::TableEvents::of(*empty).post();
    EXPECT_EQ(empty->recordCount(), 1u);
    EXPECT_EQ(empty->asString("NEV"), "Kiss");
}

TEST_F(FieldBindingTest, AComboBoxWithAFixedList) {
    auto* combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("Office"), QStringLiteral("Paint"), QStringLiteral("Word")});
    // The list is filled before binding, so the field's value already has an item to match.
    ui::bind(combo, *table, "MEGNEV");
    EXPECT_EQ(combo->currentText(), QStringLiteral("Office"));
    combo->addItem(QStringLiteral("Excel")); // the form refilling its list is not an edit
    combo->setCurrentIndex(0);
    EXPECT_EQ(table->state(), dbase::State::Browse);
    combo->setFocus();
    // Down moves from Office to Paint. Unlike the calls above, it comes through the keyboard and
    // so puts the table into Edit.
    QTest::keyClick(combo, Qt::Key_Down); // a user's choice
    EXPECT_EQ(combo->currentText(), QStringLiteral("Paint"));
    EXPECT_EQ(table->state(), dbase::State::Edit);
    ui::TableEvents::of(*table).post();
    EXPECT_EQ(table->asString("MEGNEV"), "Paint");
}

} // namespace
