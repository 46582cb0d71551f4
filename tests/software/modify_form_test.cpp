// The software modify form: its own checks before the post (required fields one by one, dates, the
// licence count check), the edit-state guard, the full/update rule and the update source chosen
// in the picker (stored at once) or removed.
#include "tests/software/software_fixture.h"

#include "software/form_names.h"
#include "software/picker_form.h"

#include "masterdata/record_modify_form.h"

#include "ui/navigator_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using namespace softwaretest;

// Works the modify form through typed text, mouse clicks and navigator buttons, and compares what
// the table has stored with what the input boxes show. Typing puts the shared software table into
// edit state. From there "Módosít" runs the checks and posts, Cancel drops the changes, and other
// ways out are refused with this text. Tests therefore cancel or store before they close the form
// or open it again. Answers to questions are queued in the fake before the press that asks them,
// and stored values are read through a cursor of their own so that an open edit is not disturbed.
const QString kEditing =
    q("Az adatrekord szerkesztés alatt áll (előbb fejezze be azt - Módosít vagy Elvet) !!!");

class SoftwareModify : public SoftwareTest {
protected:
    void SetUp() override {
        SoftwareTest::SetUp();
        addSoftware(1, "Első");
        // One licence per device against one linked device and one linked element, so 1 + 1 = 2 is
        // over 1. Saving this record brings up the licence question, which the other two records
        // are not set up for.
        addSoftware(2, "Második", "Per device", "1");
        addSoftware(3, "Harmadik");
        linkDevice(2, 10);
        linkElement(2, "Memória");
        addDevice(10);
        // Gives the device table an index that the licence check must leave in place.
        table("tbl_Hardver").setIndexName("MEGNEV");
    }
    masterdata::RecordModifyForm& open(int serial) {
        goToSoftware(serial);
        return showForm<masterdata::RecordModifyForm>(q(software::form_name::SoftwareModify));
    }
    void type(QWidget& form, const char* name, const QString& text) {
        testsupport::typeOver(testsupport::child<QWidget>(form, name), text);
    }
    std::string stored(int serial, const char* field) {
        const std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(table("tbl_Szoftver"));
        // Set on the private cursor, where the key search needs it; the index of the form's table
        // stays as it is.
        own->setIndexName("SORSZ");
        return own->findKey(double(serial)) ? own->asString(field) : "<none>";
    }
    bool editing() { return table("tbl_Szoftver").state() == dbase::State::Edit; }
    // A click on the box itself (a wide check box takes clicks on its box and text only).
    void toggle(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    void clickSpeed(QWidget& form, const char* name) {
        QTest::mouseClick(testsupport::child<QToolButton>(form, name), Qt::LeftButton);
    }
};

TEST_F(SoftwareModify, WhileEditingEveryWayOutIsRefusedButCancel) {
    struct Way {
        const char* name;
        std::function<void(masterdata::RecordModifyForm&)> act;
        QString message;
    };
    const QString updateRefused =
        q("Az adatrekord szerkesztés alatt áll (szerkesztési mód alatt a frissítés forrása "
          "nem adható meg - Módosít vagy Elvet) !!!");
    // A refused window close is tried beside the button, since it reaches the form by another
    // road. The update source has its own text because the button asks for something other than
    // leaving.
    const std::vector<Way> ways = {
        {"Befejezés", [](auto& f) { testsupport::press(f, "BitBtn1"); }, kEditing},
        {"window close", [](auto& f) { f.close(); }, kEditing},
        {"first",
         [](auto& f) { QTest::mouseClick(f.navigator()->button(ui::NavigatorBar::First), Qt::LeftButton); },
         kEditing},
        {"prior",
         [](auto& f) { QTest::mouseClick(f.navigator()->button(ui::NavigatorBar::Prior), Qt::LeftButton); },
         kEditing},
        {"next",
         [](auto& f) { QTest::mouseClick(f.navigator()->button(ui::NavigatorBar::Next), Qt::LeftButton); },
         kEditing},
        {"last",
         [](auto& f) { QTest::mouseClick(f.navigator()->button(ui::NavigatorBar::Last), Qt::LeftButton); },
         kEditing},
        {"update source", [this](auto& f) { clickSpeed(f, "SpeedButton2"); }, updateRefused},
    };
    for (const Way& way : ways) {
        // Clears what the last pass left, so that the message found below must come from this way
        // out.
        fake().reset();
        auto& form = open(2);
        // The record is unticked: an update, so only the edit state refuses the update source.
        auto* box = testsupport::child<QCheckBox>(form, "DBCheckBox1");
        // Done before the name is typed. A ticked box means a full version, and the update source
        // would then be refused for that reason and with another text.
        if (box->isChecked()) toggle(box);
        ASSERT_FALSE(box->isChecked()) << way.name;
        type(form, "DBEdit1", q("Átírt"));
        // Without an open edit the steps below would be allowed and would prove nothing.
        ASSERT_TRUE(editing()) << way.name;
        way.act(form);
        ASSERT_NE(fake().lastMessage(), nullptr) << way.name;
        EXPECT_EQ(fake().lastMessage()->text, way.message) << way.name;
        EXPECT_EQ(fake().lastMessage()->caption, q("Figyelem:")) << way.name;
        EXPECT_TRUE(form.isVisible()) << way.name;
        // A refused navigator button must not have moved the record first, nor ended the edit as a
        // side effect.
        EXPECT_EQ(table("tbl_Szoftver").asInt("SORSZ"), 2) << way.name;
        EXPECT_TRUE(editing()) << way.name;
        // Cancel is the one way out that works. The name typed above has to be gone and the stored
        // one unchanged.
        QTest::mouseClick(form.navigator()->button(ui::NavigatorBar::Cancel), Qt::LeftButton);
        EXPECT_FALSE(editing()) << way.name;
        EXPECT_EQ(stored(2, "MEGNEV"), "Második") << way.name;
        // The same button that was refused during the edit now closes the form, which also leaves
        // it ready to be opened in the next pass.
        testsupport::press(form, "BitBtn1");
        EXPECT_FALSE(form.isVisible()) << way.name;
    }
}

TEST_F(SoftwareModify, NoToTheLicenceWarningKeepsTheEditOpen) {
    auto& form = open(2);
    type(form, "DBEdit1", q("Új név"));
    // The licence question comes before the post, so a No has to leave the table in edit state
    // with the old name still stored.
    fake().answer({ui::Button::No});
    testsupport::press(form, "BitBtn2");
    ASSERT_NE(fake().lastMessage(), nullptr);
    EXPECT_EQ(fake().lastMessage()->text, q("A licencek száma: 1, a licenc mértékegység: Per device.   Ön 1 "
                                            "hardver eszközt és 1 hardver elemet "
                                            "társított a szoftverhez. Biztosan folytatja ?"));
    EXPECT_TRUE(editing());
    EXPECT_EQ(stored(2, "MEGNEV"), "Második");
    EXPECT_EQ(table("tbl_Hardver").indexName(), "MEGNEV");
    // A second press on the same open edit, with nothing typed again. The question is answered
    // with Yes, and the last message is then the one reporting the change.
    fake().answer({ui::Button::Yes});
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(fake().lastMessage()->text, q("Az adatrekord módosítása megtörtént !!!"));
    EXPECT_FALSE(editing());
    EXPECT_EQ(stored(2, "MEGNEV"), "Új név");
    // Checked after each of the two presses, as the count looks up devices whether or not the
    // record is stored.
    EXPECT_EQ(table("tbl_Hardver").indexName(), "MEGNEV");
    form.reject();
}

// The number inputs follow the add form's rule: a digit past their places, a gap, a comma, point, minus
// or letter shows in the box as typed and is refused with the input's message; nothing is stored, not
// even the digits that would fit.
TEST_F(SoftwareModify, ANumberTypedPastItsPlacesOrWithAStrayCharacterIsRefused) {
    struct Case {
        const char* input;
        const char* field;
        const char* keys;
        const char* message; // nullptr: stored as typed
    };
    // The limits are tried from both sides: a licence count of 9999 is stored and 12345 refused, a
    // price of nine digits is stored and one of ten refused. In the longer licence counts the
    // first four digits would fit, but the text must be refused whole and not cut to 1234.
    const Case cases[] = {
        {"DBEdit7", "LICSZ", "1234567890", "Hibás a licencek száma adat !!!"},
        {"DBEdit7", "LICSZ", "123456789", "Hibás a licencek száma adat !!!"},
        {"DBEdit7", "LICSZ", "-1", "Hibás a licencek száma adat !!!"},
        {"DBEdit7", "LICSZ", "1 5", "Hibás a licencek száma adat !!!"},
        {"DBEdit7", "LICSZ", "1,5", "Hibás a licencek száma adat !!!"},
        {"DBEdit7", "LICSZ", "1a", "Hibás a licencek száma adat !!!"},
        {"DBEdit10", "BAR", "1234567890", "Hibás a beszerzési ár adat !!!"},
        {"DBEdit10", "BAR", "-1", "Hibás a beszerzési ár adat !!!"},
        {"DBEdit13", "TERVEL", "12345", "Hibás a tervezett élettartam adat !!!"},
        {"DBEdit16", "SZERT", "1.5", "Hibás a számviteli érték adat !!!"},
        {"DBEdit7", "LICSZ", "12345678", "Hibás a licencek száma adat !!!"},
        {"DBEdit7", "LICSZ", "12345", "Hibás a licencek száma adat !!!"},
        {"DBEdit7", "LICSZ", "9999", nullptr},
        {"DBEdit10", "BAR", "123456789", nullptr},
    };
    // Opened once for the whole table, so a refused case has to end in Cancel or its text would
    // still be in the record for the next one.
    auto& form = open(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.keys);
        fake().messages.clear();
        // Read anew in each pass, because a case that is stored changes the value later passes
        // start from.
        const std::string before = stored(1, c.field);
        type(form, c.input, q(c.keys));
        // The box must show the keys exactly as typed: a character that does not belong is neither
        // dropped nor blocked while typing.
        EXPECT_EQ(testsupport::child<QLineEdit>(form, c.input)->text(), q(c.keys));
        // Ready in case the save asks a question. In the refused cases the first message must
        // already be the refusal, so the press does not get that far.
        fake().answer({ui::Button::Yes});
        testsupport::press(form, "BitBtn2");
        ASSERT_NE(fake().lastMessage(), nullptr);
        if (!c.message) {
            EXPECT_EQ(fake().lastMessage()->text, q("Az adatrekord módosítása megtörtént !!!"));
            EXPECT_EQ(stored(1, c.field), c.keys);
            continue;
        }
        // First and last are compared with the same text, so neither an earlier question nor a
        // later report can slip in around the refusal.
        EXPECT_EQ(fake().messages.front().text, q(c.message));
        EXPECT_EQ(fake().lastMessage()->text, q(c.message));
        EXPECT_EQ(stored(1, c.field), before);
        QTest::mouseClick(form.navigator()->button(ui::NavigatorBar::Cancel), Qt::LeftButton);
        EXPECT_FALSE(editing());
    }
    form.reject();
}

// One refusal, one message, naming the input that holds the refused text: the licence count past its
// four digits (as the add form takes it) and a price with a gap, left by a mouse click on "Módosít" or on
// another number input, or with Tab. The press ends there, the focus goes back to the input with its
// text selected, and nothing is stored.
TEST_F(SoftwareModify, ARefusedNumberGivesOneMessageAndKeepsTheFocus) {
    struct Case {
        const char* input;
        const char* field;
        const char* keys;
        const char* message;
    };
    const Case cases[] = {
        {"DBEdit7", "LICSZ", "12345678", "Hibás a licencek száma adat !!!"},
        {"DBEdit7", "LICSZ", "12345", "Hibás a licencek száma adat !!!"},
        {"DBEdit10", "BAR", "1 5", "Hibás a beszerzési ár adat !!!"},
        {"DBEdit16", "SZERT", "12,5", "Hibás a számviteli érték adat !!!"},
    };
    using Leave = std::function<void(QWidget&, QLineEdit*)>;
    // Each way of leaving is tried with each of the four inputs, twelve passes in all. The input
    // clicked on, DBEdit13, is not among the cases, so the focus really does leave the one holding
    // the refused text.
    const std::pair<const char*, Leave> leaves[] = {
        {"a click on Módosít",
         [](QWidget& f, QLineEdit*) {
             QTest::mouseClick(testsupport::child<QPushButton>(f, "BitBtn2"), Qt::LeftButton);
         }},
        {"a click on another number input",
         [](QWidget& f, QLineEdit*) {
             QTest::mouseClick(testsupport::child<QLineEdit>(f, "DBEdit13"), Qt::LeftButton);
         }},
        {"Tab", [](QWidget&, QLineEdit* e) { QTest::keyClick(e, Qt::Key_Tab); }},
    };
    // Saving record 2 would ask the licence question, so with a refused price a single message
    // also shows that the press ended before that check.
    auto& form = open(2);
    for (const Case& c : cases) {
        for (const auto& [how, leave] : leaves) {
            SCOPED_TRACE(std::string(c.input) + " " + c.keys + ", left by " + how);
            const std::string before = stored(2, c.field);
            auto* input = testsupport::child<QLineEdit>(form, c.input);
            type(form, c.input, q(c.keys));
            // Reset after the typing and before the leaving, so that the list holds what the
            // leaving caused and nothing else.
            fake().reset();
            leave(form, input);
            // Lets posted events run before the checks, so that a focus change left to the event
            // loop has taken place.
            QCoreApplication::processEvents();
            // The whole list is compared, not just the last entry, so the same refusal given
            // twice, once for the lost focus and once for the press, would fail.
            EXPECT_EQ(fake().messageTexts(), QStringList{q(c.message)});
            EXPECT_EQ(QApplication::focusWidget(), input);
            // With the text selected, the next key typed replaces the refused number.
            EXPECT_EQ(input->selectedText(), q(c.keys));
            EXPECT_EQ(stored(2, c.field), before);
            QTest::mouseClick(form.navigator()->button(ui::NavigatorBar::Cancel), Qt::LeftButton);
            EXPECT_FALSE(editing());
        }
    }
    form.reject();
}

TEST_F(SoftwareModify, ChecksRunInOrderAndStoreNothing) {
    struct Case {
        const char* input;
        const char* text;
        const char* message;
    };
    // The first two rows empty one required input each. The third sets the purchase date to 2 May
    // while the loop has put the date of first use at 1 May, one day before it.
    const Case cases[] = {
        {"DBEdit1", "", "A szoftver nevének megadása kötelező !!!"},
        {"DBEdit7", "", "A licencek számának megadása kötelező !!!"},
        {"DBEdit9", "2024.05.02", "A használatba vétel dátuma nem lehet kisebb, mint a beszerzés dátuma !!!"},
    };
    for (const Case& c : cases) {
        fake().reset();
        auto& form = open(3);
        // Typed in every pass: it opens the edit, and being a valid value of its own it shows
        // below that a refusal stores none of the changes.
        type(form, "DBEdit12", q("2024.05.01"));
        type(form, c.input, q(c.text));
        testsupport::press(form, "BitBtn2");
        ASSERT_NE(fake().lastMessage(), nullptr) << c.input;
        EXPECT_EQ(fake().lastMessage()->text, q(c.message)) << c.input;
        EXPECT_EQ(fake().lastMessage()->caption, q("Figyelem:")) << c.input;
        EXPECT_TRUE(editing()) << c.input;
        // HVETDAT is still empty in the table although its input was filled, so the checks ran
        // before anything was posted.
        EXPECT_EQ(stored(3, "HVETDAT"), "") << c.input;
        // The edit has to be dropped first, because the form refuses to close while it is open.
        QTest::mouseClick(form.navigator()->button(ui::NavigatorBar::Cancel), Qt::LeftButton);
        form.reject();
    }
}

TEST_F(SoftwareModify, ModifyWithoutAChangeSaysSo) {
    auto& form = open(3);
    // Nothing was typed, so there is no edit to post, and the press must answer with a message
    // instead of storing the record again.
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(fake().lastMessage()->text, q("Az adatrekord nem áll szerkesztés alatt !!!"));
    form.reject();
}

TEST_F(SoftwareModify, TheUpdateSourceIsStoredByThePickerAndItselfIsRefused) {
    auto& form = open(3);
    auto* box = testsupport::child<QCheckBox>(form, "DBCheckBox1");
    // Record 3 starts as a full version, for which an update source makes no sense, so the first
    // click is refused before a picker opens.
    ASSERT_TRUE(box->isChecked());
    clickSpeed(form, "SpeedButton2");
    EXPECT_EQ(fake().lastMessage()->text,
              q("Teljes szoftver verziót választott, így a frissítés forrása nem adható meg !!!"));
    toggle(box);
    ASSERT_FALSE(box->isChecked());
    // Unticking the box opened an edit, and the source button is refused during one, so the mark
    // has to be stored before the button is tried again.
    testsupport::press(form, "BitBtn2"); // stores the update mark
    ASSERT_FALSE(editing());
    clickSpeed(form, "SpeedButton2");
    auto& picker = hostForm<software::PickerForm>(q(software::form_name::SourcePicker));
    ASSERT_TRUE(picker.isVisible());
    // The picker starts on the first software by name: "Első" (1).
    testsupport::typeOver(testsupport::child<QLineEdit>(picker, "Edit1"), q("Harm"));
    // "Harm" leads to "Harmadik", serial 3, which is the record being modified and so cannot be
    // its own source.
    testsupport::press(picker, "BitBtn2");
    EXPECT_EQ(fake().lastMessage()->text,
              q("A frissítés forrása nem lehet ugyanaz a szoftver, mint amelyiket frissítjük !!!"));
    testsupport::typeOver(testsupport::child<QLineEdit>(picker, "Edit1"), q("Els"));
    testsupport::press(picker, "BitBtn2");
    // One press in the picker stores the serial and the name together, without a press on
    // "Módosít".
    EXPECT_EQ(stored(3, "FERROLSSZ"), "1");
    EXPECT_EQ(stored(3, "FERROLMEGN"), "Első");
    EXPECT_FALSE(editing());
    // The source was found by moving among the software records, yet the form's table must be back
    // on 3, or the next change would go to the wrong record.
    EXPECT_EQ(table("tbl_Szoftver").asInt("SORSZ"), 3);
    // Again without moving: the picker stands on the software being modified.
    testsupport::press(picker, "BitBtn2");
    EXPECT_EQ(fake().lastMessage()->text,
              q("A frissítés forrása nem lehet ugyanaz a szoftver, mint amelyiket frissítjük !!!"));
    testsupport::press(picker, "BitBtn1");
    // The picker lists by name, so the order by serial has to be back once it is closed.
    EXPECT_EQ(table("tbl_Szoftver").indexName(), "SORSZ");

    // Removing it puts the record into edit state; "Befejezés" is then refused.
    clickSpeed(form, "SpeedButton3");
    EXPECT_TRUE(editing());
    EXPECT_TRUE(testsupport::child<QLineEdit>(form, "DBEdit6")->text().isEmpty());
    testsupport::press(form, "BitBtn1");
    EXPECT_EQ(fake().lastMessage()->text, kEditing);
    // Unlike the choice in the picker, the removal reaches the table with this press and not
    // before.
    testsupport::press(form, "BitBtn2");
    EXPECT_EQ(stored(3, "FERROLMEGN"), "");
    // With the source gone there is nothing to remove, so the same button now answers with a
    // message and opens no edit.
    clickSpeed(form, "SpeedButton3");
    EXPECT_EQ(fake().lastMessage()->text, q("Nincs megadva a frissítés forrása !!!"));
    form.reject();
}

} // namespace
