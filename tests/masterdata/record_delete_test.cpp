// The record delete forms of manufacturers, suppliers, users and directory entries, with the data
// module's table events wired as at start-up, and the cascade delete of a master with its details.
#include "masterdata/record_members.h"
#include "masterdata/rename_delete_members.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "shell/table_event_wiring.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/typing.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/field_binding.h"
#include "ui/form_host.h"
#include "ui/read_only_look.h"
#include "ui/table_events.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

using masterdata::RecordDeleteForm;
using masterdata::RecordDeleteFormDef;
using Nav = ui::NavigatorBar;
using testsupport::addRecord;
using testsupport::fakeServices;

namespace {

// Wording of the question the data module's delete event asks. The navigator tests compare text
// and caption exactly; the cascade form brings its own question in its definition.
const QString kQuestion = QStringLiteral("Biztosan törölhető ?");
const QString kQuestionCaption = QStringLiteral("Törlés jóváhagyás:");

// Fixture for the navigator forms. It opens the data module, creates the delete forms and only
// then wires the table events, so the forms run with the same labels and delete question as the
// program.
class RecordDelete : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        masterdata::createDeleteForms(openFormHost());
        // As at start-up: the labels and the delete question of the data module's events.
        wiring_ = std::make_unique<shell::TableEventWiring>(*dm, *host);
        wiring_->rebind();
    }
    void TearDown() override {
        // The wiring was built on the data module and the form host, so it is released before the
        // base fixture tears down.
        wiring_.reset();
        DataModuleTest::TearDown();
    }

    RecordDeleteForm& show(const QString& form) { return showForm<RecordDeleteForm>(form); }

    // Reads the record count as the user sees it, as text, so it also proves that the label was
    // refreshed. The form must have a Label2, since the pointer is used unchecked.
    static QString count(RecordDeleteForm& f) {
        return f.findChild<QLabel*>(QStringLiteral("Label2"))->text();
    }
    // Goes through click(), which does nothing on a disabled button but does work on a hidden one.
    // Tests that care about either state have to assert it themselves.
    static void press(RecordDeleteForm& f, Nav::Button b) { f.navigator()->button(b)->click(); }

    // Rows of a file whose SORSZ is `serial`, read from the disk with a data folder of their own.
    int rowsOnDisk(const char* file, int serial) {
        // A second Database on the same folder bypasses the data module's cursors, so a change
        // that exists only in them is not counted. With the rows of CascadeDelete, Hardver_Fh.DBF
        // and serial 1 give 2.
        dbase::Database db(folder);
        dbase::Table t(db, file);
        t.open();
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            if (t.asInt("SORSZ") == serial) ++n;
        return n;
    }

    // Held by pointer because it can only be built once SetUp has the data module and the host.
    std::unique_ptr<shell::TableEventWiring> wiring_;
};

// What one navigator form is expected to show. The tests loop over these rows, so another form of
// this kind needs only another row here.
struct Member {
    const char* form;
    const char* caption;
    const char* table;
    const char* key;                           // the name field
    int controls;                              // read-only data controls
    std::map<std::string, std::string> labels; // some controls and their labels
};

// Captions are compared character for character, including the leading space in that of Form189.
const Member kMembers[] = {
    {"Form16",
     "Gyártó adatok törlése:",
     "tbl_T_Gyarto",
     "GYART",
     17,
     {{"DBEdit1", "Név"}, {"DBLookupComboBox1", "Ország"}, {"DBMemo1", "Megjegyzések /Leírások/"}}},
    {"Form20",
     "Szállító adatok törlése:",
     "tbl_T_Szall",
     "SZALL",
     20,
     {{"DBEdit1", "Név"},
      {"DBEdit15", "HHW/SW Sz."},
      {"DBEdit16", "Adószám"},
      {"DBEdit18", "Bankszámla szám"}}},
    {"Form14",
     "Felhasználók adatainak törlése:",
     "tbl_T_Felhaszn",
     "NEV",
     7,
     {{"DBEdit1", "Név"}, {"DBEdit2", "Beosztás"}, {"DBEdit7", "Egyéb - C"}}},
    {"Form189",
     " Címtár adatok törlése:",
     "tbl_Cimtar",
     "NEV",
     14,
     {{"DBEdit1", "Név"}, {"DBLookupComboBox1", "Típus"}, {"DBEdit10", "Internet"}, {"DBMemo1", "Leírás"}}},
};

// Searches the whole widget tree and keeps what carries a field binding, so plain labels and
// buttons drop out.
QList<QWidget*> dataControls(RecordDeleteForm& f) {
    QList<QWidget*> out;
    for (QWidget* w : f.findChildren<QWidget*>())
        if (ui::FieldBinding::of(w)) out << w;
    return out;
}

TEST_F(RecordDelete, NavigatorMembersAskOnceAndCountAfterEachDelete) {
    auto& fake = fakeServices();
    // The members share one set of fake services, so each pass has to leave them as the next one
    // expects.
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.form);
        dbase::Table& t = table(m.table);
        // Added in alphabetical order, so the expected sequence is the same whether the table runs
        // by record or by name.
        for (const char* name : {"Alfa", "Béta", "Cézár"})
            addRecord(t, {{m.key, name}});
        // Starts on Alfa, so that one Next lands on Béta, which has a neighbour on either side
        // when it is deleted.
        t.first();

        RecordDeleteForm& f = show(QString::fromLatin1(m.form));
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(m.caption));
        EXPECT_EQ(count(f), "3");
        // The label map names only some controls; the total catches a bound control that is
        // missing or extra.
        EXPECT_EQ(dataControls(f).size(), m.controls);
        for (const auto& [control, label] : m.labels) {
            auto* w = f.findChild<QWidget*>(QString::fromStdString(control));
            // Has to be an ASSERT, as the next line dereferences the pointer.
            ASSERT_NE(w, nullptr) << control;
            EXPECT_EQ(w->accessibleName(), QString::fromStdString(label)) << control;
        }
        EXPECT_TRUE(masterdata::isMarkedRequired(f.findChild<QWidget*>(QStringLiteral("DBEdit1"))));
        // Null in a form without a memo; the comparison below is then true for every control, so
        // all of them must pass Enter on. Where there is a memo, it is the one exception.
        auto* memo = f.findChild<QPlainTextEdit*>();
        for (QWidget* w : dataControls(f))
            EXPECT_EQ(ui::hasEnterToNext(w), w != memo) << w->objectName().toStdString();
        // isHidden() looks at the button's own flag. The two lists together fix which of ten
        // navigator buttons a delete form offers.
        for (Nav::Button b : {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Delete})
            EXPECT_FALSE(f.navigator()->button(b)->isHidden()) << b;
        for (Nav::Button b : {Nav::Insert, Nav::Edit, Nav::Post, Nav::Cancel, Nav::Refresh})
            EXPECT_TRUE(f.navigator()->button(b)->isHidden()) << b;
        EXPECT_EQ(f.navigator()->button(Nav::Delete)->toolTip(), "Rekord törlése");
        EXPECT_EQ(f.navigator()->button(Nav::Delete)->statusTip(), "Rekord törlése !");
        EXPECT_EQ(f.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), "Befejezés");

        press(f, Nav::Next);
        ASSERT_EQ(t.asString(m.key), "Béta");

        // No: nothing happens and nothing more is said.
        fake.reset();
        fake.answer({ui::Button::No});
        press(f, Nav::Delete);
        // An ASSERT, because messages[0] is read next. On failure it prints all the texts, which
        // shows what was asked in addition.
        ASSERT_EQ(fake.messages.size(), 1u) << fake.messageTexts().join('\n').toStdString();
        EXPECT_EQ(fake.messages[0].text, kQuestion);
        EXPECT_EQ(fake.messages[0].caption, kQuestionCaption);
        EXPECT_EQ(fake.messages[0].defaultButton, ui::Button::No) << "a stray Enter deletes nothing";
        EXPECT_EQ(t.asString(m.key), "Béta");
        EXPECT_EQ(t.recordCount(), 3u);
        EXPECT_EQ(count(f), "3");

        // Yes: asked once, deleted, the next record current, the count follows.
        fake.reset();
        // A default rather than a single queued answer, since three deletes follow. A second
        // question for the same delete would be answered as well and would show up in the message
        // count.
        fake.defaultAnswer = ui::Button::Yes;
        press(f, Nav::Delete);
        ASSERT_EQ(fake.messages.size(), 1u) << fake.messageTexts().join('\n').toStdString();
        EXPECT_EQ(fake.messages[0].text, kQuestion);
        // Deleting Béta moves on to Cézár, the following record, and not back to Alfa.
        EXPECT_EQ(t.asString(m.key), "Cézár");
        EXPECT_EQ(count(f), "2");

        // Cézár is the last record, so after it goes only Alfa is left for the second press. That
        // makes two more questions, three since the reset.
        press(f, Nav::Delete);
        press(f, Nav::Delete);
        EXPECT_EQ(fake.messages.size(), 3u);
        EXPECT_EQ(t.recordCount(), 0u);
        EXPECT_EQ(count(f), "0");
        // With no record left the button is disabled, so a further click could not even raise the
        // question.
        EXPECT_FALSE(f.navigator()->button(Nav::Delete)->isEnabled());
        EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("DBEdit1"))->text(), "");

        f.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        EXPECT_FALSE(f.isVisible());
        // The Yes was meant for these deletes alone; the next member starts with Ok as the default
        // again.
        fake.defaultAnswer = ui::Button::Ok;
    }
}

TEST_F(RecordDelete, ManufacturerNavigatorKeepsItsHiddenButtonsHints) {
    // Taken from the host without being shown, as the hints can be read from hidden buttons too.
    RecordDeleteForm& f = *host->form<RecordDeleteForm>(QStringLiteral("Form16"));
    EXPECT_EQ(f.navigator()->button(Nav::Post)->statusTip(), "Tárolás !");
    EXPECT_EQ(f.navigator()->button(Nav::Cancel)->statusTip(), "Elvetés !");
}

// Typing into the fields of a delete form must not change the record (the user form's fields were
// once editable there).
TEST_F(RecordDelete, FieldsAreReadOnlyInEveryMember) {
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.form);
        dbase::Table& t = table(m.table);
        // Only the key is filled, so any other field that is not blank at the end must have been
        // changed through a control.
        addRecord(t, {{m.key, "Alfa"}});
        addRecord(t, {{m.key, "Béta"}});
        t.first();
        RecordDeleteForm& f = show(QString::fromLatin1(m.form));
        for (QWidget* w : dataControls(f)) {
            SCOPED_TRACE(w->objectName().toStdString());
            // Read-only shows, except on the required key, which keeps its colour.
            EXPECT_EQ(ui::looksReadOnly(w), !masterdata::isMarkedRequired(w));
            w->setFocus();
            // Text, then Down and Backspace: the arrow would move the choice in a combo box, and
            // Backspace would remove existing text in an edit field.
            testsupport::typeText(w, QStringLiteral("xő"));
            QTest::keyClick(w, Qt::Key_Down);
            QTest::keyClick(w, Qt::Key_Backspace);
            // Checked after each control and not once at the end, so the trace names the control
            // that put the table into edit mode.
            EXPECT_FALSE(ui::TableEvents::of(t).editing());
        }
        // Leaves the record and comes back, so the values below are those of the record after a
        // move and not just its state during typing.
        press(f, Nav::Next);
        press(f, Nav::First);
        EXPECT_EQ(t.asString(m.key), "Alfa");
        for (QWidget* w : dataControls(f)) {
            const std::string field = ui::FieldBinding::of(w)->field();
            // For Alfa, the key field must still read "Alfa" and every other bound field must be
            // empty.
            EXPECT_EQ(t.asString(field), field == m.key ? "Alfa" : "") << field;
        }
        f.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    }
}

// A device form as the later registers build one: the cascade variant over the device table and its
// two detail tables.
RecordDeleteFormDef deviceDeleteForm() {
    RecordDeleteFormDef d;
    d.instance = QStringLiteral("Form32");
    d.caption = QStringLiteral("Hardver eszköz adatok törlése:");
    d.table = "tbl_Hardver";
    // In this variant the navigator's Delete is hidden; the form's own button BitBtn2 asks the
    // question and deletes the master with its details.
    d.variant = RecordDeleteFormDef::Variant::Cascade;
    d.fields = {{"DBEdit1", "Sorszám", "SORSZ"}, {"DBEdit2", "Megnevezés", "MEGNEV"}};
    // Tables whose rows go with the device. The failure test relies on tbl_Hardver_tet being the
    // second of them.
    d.details = {"tbl_Hardver_fh", "tbl_Hardver_tet"};
    // Shown instead of the question when the table has no record. Its caption ends in a colon and
    // that of the question does not; the test checks both.
    d.emptyMessage = QStringLiteral("Üres a hardver eszköz adattábla !!!");
    d.emptyCaption = QStringLiteral("Figyelem:");
    d.question = QStringLiteral("Biztosan törli az adatokat ?");
    d.questionCaption = QStringLiteral("Figyelem");
    d.deleteHint = QStringLiteral("Adatrekord törlése !");
    return d;
}

// Adds a cascade form and its data to the fixture. The starting state is device 1 current, with
// two rows in each detail table, and device 2 with one in each.
class CascadeDelete : public RecordDelete {
protected:
    void SetUp() override {
        RecordDelete::SetUp();
        form_ = &host->create<RecordDeleteForm>(QStringLiteral("Form32"), deviceDeleteForm());
        // Device 1 with two users and two characteristics, device 2 with one of each.
        dbase::Database& db = dm->database();
        // Separate tables on the data module's database, used to fill in rows for both devices
        // whichever device is current. They go out of scope at the end of SetUp.
        dbase::Table fh(db, "Hardver_Fh.DBF"), tet(db, "Hardver_tet.dbf");
        fh.open();
        tet.open();
        addRecord(table("tbl_Hardver"), {{"SORSZ", "1"}, {"MEGNEV", "PC-1"}});
        addRecord(table("tbl_Hardver"), {{"SORSZ", "2"}, {"MEGNEV", "PC-2"}});
        // The row of device 2 lies between the two of device 1, so a cascade that simply took
        // adjacent rows would remove the wrong one or stop too early.
        for (const char* serial : {"1", "2", "1"}) {
            addRecord(fh, {{"SORSZ", serial}, {"NEV", "Kiss Anna"}});
            addRecord(tet, {{"SORSZ", serial}, {"TIP", "RAM"}, {"ERT", "8 GB"}});
        }
        table("tbl_Hardver").first();
    }

    // Qualified because the fixture's own press(), which takes a navigator button, hides the one
    // from testsupport.
    void pressDelete() { testsupport::press(*form_, "BitBtn2"); }

    // Compares against the state SetUp leaves, so it holds only while device 1 is current and
    // nothing has been deleted.
    void expectUntouched() {
        EXPECT_EQ(rowsOnDisk("Hardver.dbf", 1), 1);
        EXPECT_EQ(rowsOnDisk("Hardver_Fh.DBF", 1), 2);
        EXPECT_EQ(rowsOnDisk("Hardver_tet.dbf", 1), 2);
        EXPECT_EQ(rowsOnDisk("Hardver_Fh.DBF", 2), 1);
        EXPECT_EQ(rowsOnDisk("Hardver_tet.dbf", 2), 1);
        // The cursors see the same: the device is current again with its rows.
        EXPECT_EQ(table("tbl_Hardver").recordCount(), 2u);
        EXPECT_EQ(table("tbl_Hardver").asInt("SORSZ"), 1);
        // The file holds three rows, but this cursor shows only the two of the current device.
        EXPECT_EQ(table("tbl_Hardver_fh").recordCount(), 2u);
        EXPECT_EQ(count(*form_), "2");
    }

    // Set in SetUp to the form the host created; the fixture never deletes it.
    RecordDeleteForm* form_ = nullptr;
};

TEST_F(CascadeDelete, DeletesTheDeviceWithItsRowsAfterOneQuestion) {
    auto& fake = fakeServices();
    host->show(*form_);
    EXPECT_EQ(form_->windowTitle(), "Hardver eszköz adatok törlése:");
    EXPECT_EQ(count(*form_), "2");
    EXPECT_TRUE(form_->navigator()->button(Nav::Delete)->isHidden());
    EXPECT_EQ(form_->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->text(), "Törlés");

    fake.answer({ui::Button::No});
    pressDelete();
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, "Biztosan törli az adatokat ?");
    EXPECT_EQ(fake.messages[0].caption, "Figyelem");
    EXPECT_EQ(fake.messages[0].defaultButton, ui::Button::No) << "a stray Enter deletes nothing";
    expectUntouched();

    fake.reset();
    fake.answer({ui::Button::Yes});
    pressDelete();
    // Five rows go, the device and two from each detail table, yet only one message may appear:
    // the data module's own delete question must not come up for them.
    ASSERT_EQ(fake.messages.size(), 1u) << fake.messageTexts().join('\n').toStdString();
    EXPECT_EQ(rowsOnDisk("Hardver.dbf", 1), 0);
    EXPECT_EQ(rowsOnDisk("Hardver_Fh.DBF", 1), 0);
    EXPECT_EQ(rowsOnDisk("Hardver_tet.dbf", 1), 0);
    EXPECT_EQ(rowsOnDisk("Hardver_Fh.DBF", 2), 1);
    EXPECT_EQ(rowsOnDisk("Hardver_tet.dbf", 2), 1);
    EXPECT_EQ(table("tbl_Hardver").asInt("SORSZ"), 2);
    EXPECT_EQ(count(*form_), "1");

    // A device without rows of its own: the details are not touched.
    addRecord(table("tbl_Hardver"), {{"SORSZ", "3"}});
    // If the new device were not found, the delete below would hit whichever device happened to be
    // current.
    ASSERT_TRUE(table("tbl_Hardver").findKey(3.0));
    fake.reset();
    fake.answer({ui::Button::Yes});
    pressDelete();
    EXPECT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(rowsOnDisk("Hardver.dbf", 3), 0);
    // Device 2 still has its row, so a device without details did not take another's along.
    EXPECT_EQ(rowsOnDisk("Hardver_Fh.DBF", 2), 1);

    // Empty table: said so, nothing asked.
    fake.reset();
    fake.answer({ui::Button::Yes});
    // Removes device 2, the only one left, just to empty the table. The reset that follows drops
    // this question, so only the message of the next press is counted.
    pressDelete();
    fake.reset();
    pressDelete();
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, "Üres a hardver eszköz adattábla !!!");
    EXPECT_EQ(fake.messages[0].caption, "Figyelem:");
    EXPECT_EQ(count(*form_), "0");
}

// All of it or nothing: a failure anywhere in the cascade leaves every row where it was, on disk and
// in the cursors, and is reported.
TEST_F(CascadeDelete, FailureMidwayDeletesNothing) {
    // One way to make the cascade fail. arrange sets up the obstacle, repair removes it so that
    // the state can be checked and the next case starts clean.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> repair;
    };
    // Id of the handler added last. One variable is enough because each case is repaired before
    // the next is arranged.
    int handler = 0;
    auto failAt = [this, &handler](const char* tableName, int call) {
        // Shared, because the handler lives on after failAt has returned and needs its counter
        // between calls.
        auto calls = std::make_shared<int>(0);
        handler = ui::TableEvents::of(table(tableName)).addBeforeDelete([calls, call](dbase::Table&) -> bool {
            // With call 2 the first row passes and the second throws, so the failure comes when
            // part of the work is already done.
            if (++*calls == call) throw dbase::Error(dbase::ErrorCode::Locked, "record locked");
            return true;
        });
    };
    const Case cases[] = {
        {"the second detail table is closed", [this] { table("tbl_Hardver_tet").close(); },
         [this] {
             table("tbl_Hardver_tet").open();
             // Makes device 1 current again, which expectUntouched requires.
             table("tbl_Hardver").first();
         }},
        {"a row of the second detail is locked", [&] { failAt("tbl_Hardver_tet", 2); },
         [&] { ui::TableEvents::of(table("tbl_Hardver_tet")).removeBeforeDelete(handler); }},
        {"the device itself is locked", [&] { failAt("tbl_Hardver", 1); },
         [&] { ui::TableEvents::of(table("tbl_Hardver")).removeBeforeDelete(handler); }},
    };
    auto& fake = fakeServices();
    host->show(*form_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.reset();
        fake.answer({ui::Button::Yes});
        c.arrange();
        pressDelete();
        // The question and then the error. A single message would mean that the failure was
        // swallowed or never happened.
        ASSERT_EQ(fake.messages.size(), 2u) << fake.messageTexts().join('\n').toStdString();
        EXPECT_EQ(fake.messages[1].caption, ui::applicationTitle()); // the error, reported
        // Must come before the check, which expects the tables open and positioned as SetUp left
        // them.
        c.repair();
        expectUntouched();
    }
}

} // namespace
