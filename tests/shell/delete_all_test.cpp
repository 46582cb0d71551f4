// The eight delete-all commands driven from the main menu: the question with the real count, captions
// and closing message, the status panel, every table of the register emptied together, the serial
// counters, and a command another process blocks leaving every table as it was.
#include "shell/delete_all.h"
#include "shell_fixture.h"
#include "store/config.h"
#include "tests/support/other_process.h"

#include "dbase/database.h"
#include "dbase/table.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

using namespace shelltest;
using testsupport::q;
namespace fs = std::filesystem;

// One row for a delete-all command: the handler it is found by, the texts it must show and the
// tables it must or must not empty. The questions spell out a count of 2, which is the number
// fill() brings each table to, so that number can't change in one place alone. The two captions
// are separate fields because they differ for the invoices and the address book.
struct Member {
    const char* handler;
    const char* status; // nullptr: none
    const char* question;
    const char* questionCaption;
    const char* closing;
    const char* closingCaption;
    // Filled and filtered before the command runs, and expected at zero records after a Yes.
    std::vector<const char*> emptied;
    std::vector<const char*> kept; // tables of neighbouring registers that stay
};

// clang-format off
const Member members[] = {
    {"sszesadattrlse1Click", "Összes gyártó adatainak törlése !", "A gyártó adattáblában 2 rekord van.  Biztosan törli az összes adatot ?",
     "Gyártó adattábla adatainak törlése:", "Összes rekord törölve !!!", "Gyártó adattábla adatainak törlése:",
     {"tbl_T_Gyarto"}, {"tbl_T_Szall", "tbl_Hardver"}},
    {"sszesadattrlse3Click", "Összes felhasználó adatainak törlése !", "A felhasználó adattáblában 2 rekord van.  Biztosan törli az összes adatot ?",
     "Felhasználó adattábla adatainak törlése:", "Összes rekord törölve !!!", "Felhasználó adattábla adatainak törlése:",
     {"tbl_T_Felhaszn"}, {"tbl_T_Gyarto"}},
    {"sszesadattrlse5Click", "Összes hardver eszköz adat törlése !", "A hardver eszköz adattáblában 2 rekord van.  Biztosan törli az összes adatot ?",
     "Hardver eszköz adattábla adatainak törlése:", "Összes rekord törölve !!!", "Hardver eszköz adattábla adatainak törlése:",
     {"tbl_Hardver_fh", "tbl_Hardver_tet", "tbl_Hardver"}, {"tbl_Jav_karb", "tbl_Szoftver_szg", "tbl_Hardver_elem"}},
    {"sszesadattrlse6Click", "Összes hardver elem adat törlése !", "A hardver elem adattáblában 2 rekord van.  Biztosan törli az összes adatot ?",
     "Hardver elem adattábla adatainak törlése:", "Összes rekord törölve !!!", "Hardver elem adattábla adatainak törlése:",
     {"tbl_Hardver_elem_tet", "tbl_Hardver_elem", "tbl_Rakt_mozg"}, {"tbl_Szoftver_elem", "tbl_Hardver"}},
    {"sszesadattrlse7Click", "Összes szoftver adat törlése !", "A szoftver adattáblában 2 rekord van.  Biztosan törli az összes adatot ?",
     "Szoftver adattábla adatainak törlése:", "Összes rekord törölve !!!", "Szoftver adattábla adatainak törlése:",
     {"tbl_Szoftver_elem", "tbl_Szoftver_szg", "tbl_Szoftver"}, {"tbl_Hardver"}},
    {"sszesadattrlse4Click", "Összes számla adatainak törlése !",
     "Számlák száma: 2. Számla tételek száma: 2.  Biztosan törli a számla adatokat (a törlés nem visszaállítható) ?",
     "Számla adatok törlése:", "Összes számla adat törölve !!!", "Figyelem:", {"tbl_Szla", "tbl_Szla_Tet"}, {"tbl_Hardver"}},
    {"sszesadattrlse8Click", "Összes javítás / karbantartás adat törlése !",
     "A javítás / karbantartás adattáblában 2 rekord van.  Biztosan törli az összes adatot ?",
     "Javítás / karbantartás adattábla adatainak törlése:", "Összes rekord törölve !!!", "Javítás / karbantartás adattábla adatainak törlése:",
     {"tbl_Jav_karb_muv", "tbl_Jav_karb"}, {"tbl_Hardver"}},
    {"sszesadattrlse9Click", nullptr, "A címtár adattáblában 2 rekord van.  Biztosan törli az összes adatot ?",
     "Címtár adattábla adatainak törlése:", "Összes rekord törölve !!!", "Címtár adatbázis adatainak törlése:",
     {"tbl_Cimtar"}, {"tbl_T_Ctip"}},
};
// clang-format on

std::string firstTextField(const dbase::Table& t) {
    // Picks a field that the never-matching text filter can be compared with. The fallback reads
    // front(), so the schema must have at least one field.
    for (const dbase::FieldDef& f : t.schema().fields)
        if (f.type == 'C') return f.name;
    return t.schema().fields.front().name;
}

class DeleteAll : public ShellCommandsTest {
protected:
    // Two records in every table the test looks at.
    void fill(const std::vector<const char*>& names) {
        // Tops each table up instead of adding two records blindly: a table that already holds two
        // gets nothing. The rows of members run on the same tables, so tbl_T_Gyarto, emptied by
        // the first row, is refilled here as a kept table of the second.
        for (const char* name : names) {
            dbase::Table& t = table(name);
            while (t.rawRecordCount() < 2) {
                t.insert();
                t.post();
            }
        }
    }
    // Runs the menu command as the user does (through the window's error boundary).
    void choose(const char* handler) {
        // The handler leads to the command, and the command's name to the menu action. A disabled
        // action ignores trigger(), hence the check before it. A failed ASSERT leaves only this
        // helper, not the calling test, so callers still have to check the messages or the tables
        // afterwards.
        const shell::Command* c = shell::findCommand(q(handler));
        ASSERT_TRUE(c);
        QAction* item = window->menuItem(c->name);
        ASSERT_TRUE(item && item->isEnabled()) << handler;
        item->trigger();
    }
    QString statusText() const { return window->hintLabel()->text(); }
    // Returns nullopt when the entry is missing, which keeps a missing counter apart from one that
    // stands at 0. The value comes from the table's current record, so it must be read straight
    // after the lookup that found the entry.
    std::optional<long long> counter(const char* key) {
        dbase::Table& config = dm->tbl_Config;
        if (store::lookupConfig(config, key) != store::ConfigLookup::Found) return std::nullopt;
        return config.asInt("C");
    }
};

TEST_F(DeleteAll, EachRegisterAsksWithItsRealCountAndEmptiesItsTablesOnYes) {
    for (const Member& m : members) {
        SCOPED_TRACE(m.handler);
        // Drops the previous row's messages; the count of two further down holds for this row
        // alone.
        fake().reset();
        fill(m.emptied);
        fill(m.kept);
        // A filter matching nothing on every table of the register: the count is still every record.
        for (const char* name : m.emptied) {
            dbase::Table& t = table(name);
            // Stays switched on while the command runs. A question built from the filtered records
            // would say 0 instead of 2, and a deletion that followed the filter would leave both
            // records behind.
            t.setFilter(firstTextField(t) + "='nincs ilyen'");
            t.setFiltered(true);
        }
        QString statusAtQuestion;
        // Samples the status panel while a message is up, as the panel is empty again once the
        // command returns. The isNull() check keeps a text caught at the question from being
        // overwritten at the closing message.
        fake().onMessage = [&](const testsupport::RecordedMessage&) {
            if (statusAtQuestion.isNull()) statusAtQuestion = statusText();
            return ui::Button::None;
        };
        fake().answer({ui::Button::Yes});
        choose(m.handler);
        // The callback refers to statusAtQuestion, which lives for one pass of the loop, and the
        // command is chosen again below, so it is taken off here.
        fake().onMessage = nullptr;
        // Stops the test on a wrong count, since both messages are indexed below.
        ASSERT_EQ(fake().messages.size(), 2u) << fake().messageTexts().join(u'|').toStdString();
        EXPECT_EQ(fake().messages[0].text, q(m.question));
        EXPECT_EQ(fake().messages[0].caption, q(m.questionCaption));
        EXPECT_EQ(fake().messages[0].defaultButton, ui::Button::No);
        EXPECT_EQ(fake().messages[1].text, q(m.closing));
        EXPECT_EQ(fake().messages[1].caption, q(m.closingCaption));
        EXPECT_EQ(fake().messages[1].buttons, ui::Buttons(ui::Button::Ok));
        EXPECT_EQ(statusAtQuestion, m.status ? q(m.status) : QString(""));
        EXPECT_TRUE(statusText().isEmpty());
        for (const char* name : m.emptied) {
            EXPECT_EQ(table(name).rawRecordCount(), 0u) << name;
            // Emptying needs exclusive access, so the command has to hand each table back open and
            // shared for the rest of the program.
            EXPECT_TRUE(table(name).active()) << name;
            EXPECT_FALSE(table(name).exclusive()) << name;
            // Without the filter, the second run's message about an empty table can't be put down
            // to a filter that hides the records.
            table(name).setFiltered(false);
        }
        for (const char* name : m.kept)
            EXPECT_EQ(table(name).rawRecordCount(), 2u) << name;

        // Empty now: the command says so and asks nothing.
        fake().reset();
        // No answer is queued this time: a single message and no question is what the empty tables
        // must bring.
        choose(m.handler);
        ASSERT_EQ(fake().messages.size(), 1u);
        EXPECT_TRUE(fake().messages[0].text.startsWith(u"Üres a ")) << fake().messages[0].text.toStdString();
        EXPECT_EQ(fake().messages[0].caption, q("Figyelem:"));
        EXPECT_TRUE(statusText().isEmpty());
    }
}

// Uses the invoices, whose question counts two tables. The single message is the question itself;
// a closing message would make it two.
TEST_F(DeleteAll, NoChangesNothing) {
    fill({"tbl_Szla", "tbl_Szla_Tet"});
    fake().answer({ui::Button::No});
    choose("sszesadattrlse4Click");
    EXPECT_EQ(fake().messages.size(), 1u);
    EXPECT_EQ(table("tbl_Szla").rawRecordCount(), 2u);
    EXPECT_EQ(table("tbl_Szla_Tet").rawRecordCount(), 2u);
    EXPECT_TRUE(statusText().isEmpty());
}

TEST_F(DeleteAll, AnotherProgramHoldingTheSecondTableLeavesEveryTableAsItWas) {
    // Listed in the order of the register's row in members. The held table is the second, so the
    // first one's two records show that no partly emptied register is left behind.
    fill({"tbl_Hardver_fh", "tbl_Hardver_tet", "tbl_Hardver"});
    ASSERT_TRUE(store::storeNumber(dm->tbl_Config, store::config_key::DeviceSerial, 7));
    testsupport::OtherProcessHolds other(folder / "Hardver_tet.dbf");
    // Without a real hold the command would simply succeed, and the checks below would fail for
    // the wrong reason.
    ASSERT_TRUE(other.holding());
    fake().answer({ui::Button::Yes});
    choose("sszesadattrlse5Click");
    // The question, then the error: the table is found to be in use only after the user has said
    // Yes.
    ASSERT_EQ(fake().messages.size(), 2u);
    EXPECT_TRUE(fake().messages[1].text.contains(u"DBIERR_NEEDEXCLACCESS"))
        << fake().messages[1].text.toStdString();
    for (const char* name : {"tbl_Hardver_fh", "tbl_Hardver_tet", "tbl_Hardver"}) {
        EXPECT_EQ(table(name).rawRecordCount(), 2u) << name;
        EXPECT_TRUE(table(name).active()) << name;
    }
    // A restart would have set the counter to 0, so the 7 shows that a failed deletion doesn't
    // touch it.
    EXPECT_EQ(counter(store::config_key::DeviceSerial), 7);
    EXPECT_TRUE(statusText().isEmpty());
}

TEST_F(DeleteAll, SerialCountersRestartOnlyWhereNoRecordNamesAnOldSerial) {
    dbase::Table& config = dm->tbl_Config;
    // Three different values, none of them 0, so that both a restart and a mix-up between counters
    // would show.
    ASSERT_TRUE(store::storeNumber(config, store::config_key::DeviceSerial, 7));
    ASSERT_TRUE(store::storeNumber(config, store::config_key::SoftwareSerial, 5));
    ASSERT_TRUE(store::storeNumber(config, store::config_key::WarehouseDocument, 12));

    // A repair record still names a device: its counter runs on.
    fill({"tbl_Hardver", "tbl_Jav_karb"});
    fake().answer({ui::Button::Yes});
    choose("sszesadattrlse5Click");
    EXPECT_EQ(table("tbl_Hardver").rawRecordCount(), 0u);
    EXPECT_EQ(counter(store::config_key::DeviceSerial), 7);

    // With the repairs gone too the devices start again from 1.
    fill({"tbl_Hardver"});
    // One Yes for each of the two commands. Repairs go first: with them still there, the device
    // counter would stay at 7 as before.
    fake().answer({ui::Button::Yes, ui::Button::Yes});
    choose("sszesadattrlse8Click");
    choose("sszesadattrlse5Click");
    EXPECT_EQ(counter(store::config_key::DeviceSerial), 0);
    // The counter holds the last number given out: 0 stored makes 1 the next one proposed.
    EXPECT_EQ(store::proposeNextNumber(config, store::config_key::DeviceSerial), 1);

    fill({"tbl_Szoftver"});
    fake().answer({ui::Button::Yes});
    choose("sszesadattrlse7Click");
    EXPECT_EQ(counter(store::config_key::SoftwareSerial), 0);

    // The elements take their movements with them; the document counter runs on.
    fill({"tbl_Hardver_elem", "tbl_Rakt_mozg"});
    fake().answer({ui::Button::Yes});
    choose("sszesadattrlse6Click");
    EXPECT_EQ(table("tbl_Rakt_mozg").rawRecordCount(), 0u);
    EXPECT_EQ(counter(store::config_key::WarehouseDocument), 12);
}

// Restarting must not create an entry that wasn't there. The record count shows that the deletion
// did run, so the missing counter isn't just the result of a command that did nothing.
TEST_F(DeleteAll, ACounterNeverStoredStaysMissing) {
    fill({"tbl_Szoftver"});
    fake().answer({ui::Button::Yes});
    choose("sszesadattrlse7Click");
    EXPECT_EQ(table("tbl_Szoftver").rawRecordCount(), 0u);
    EXPECT_EQ(counter(store::config_key::SoftwareSerial), std::nullopt);
}

} // namespace
