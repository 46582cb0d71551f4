// Configuration entries and serial counters over a real configuration table.
#include "store/catalogue.h"
#include "store/config.h"
#include "tests/support/fake_services.h"

#include "dbase/database.h"
#include "dbase/table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace store;

namespace {

// Runs the counter and text functions for configuration entries against a real table, created
// empty in its own temporary folder for each test. A counter takes two calls: proposeNextNumber
// only reads and returns the stored number plus one, and storeNumber then writes the number that
// was used. The helpers put and stored reach the table directly, so expected values do not depend
// on the functions under test. Error messages land in a recorder shared by the tests, which SetUp
// therefore clears first.
class Config : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::fakeServices().reset();
        ASSERT_TRUE(dir.isValid());
        const TableDef* def = findTable("tbl_Config");
        db = std::make_unique<dbase::Database>(dir.path().toStdString());
        db->createTable(def->fileName, def->fields);
        config = std::make_unique<dbase::Table>(*db, def->fileName, def->indexes);
        config->open();
    }

    // The stored C of a key, -1 when the entry is missing (read without the helpers).
    long long stored(const std::string& key) {
        // Selects the tag on each call, so the lookup does not depend on the index an earlier call
        // left active. A hit also leaves the table on the found row, which a test may go on
        // reading.
        config->setIndexName("A");
        return config->findKey(key) ? config->asInt("C") : -1;
    }
    // Inserts without looking for an existing entry, so each test calls it at most once per key.
    void put(const std::string& key, long long c) {
        config->insert();
        config->setString("A", key);
        config->setInt("C", c);
        config->post();
    }
    const std::vector<testsupport::RecordedMessage>& messages() {
        return testsupport::fakeServices().messages;
    }

    // Members are destroyed in reverse order: the table goes before the database it refers to, and
    // the folder is removed last.
    QTemporaryDir dir;
    std::unique_ptr<dbase::Database> db;
    std::unique_ptr<dbase::Table> config;
};

} // namespace

TEST_F(Config, FirstUseProposesOneAndTheSaveInsertsTheEntry) {
    EXPECT_EQ(proposeNextNumber(*config, config_key::DeviceSerial), 1);
    EXPECT_EQ(config->rawRecordCount(), 0u) << "a proposal uses up no number";
    EXPECT_TRUE(storeNumber(*config, config_key::DeviceSerial, 1));
    EXPECT_EQ(stored(config_key::DeviceSerial), 1);
    // Reads the row that stored() has just moved to: a new counter entry has an empty text.
    EXPECT_EQ(config->asString("B"), "");
    EXPECT_EQ(proposeNextNumber(*config, config_key::DeviceSerial), 2);
    // Counters are separate entries.
    EXPECT_EQ(proposeNextNumber(*config, config_key::SoftwareSerial), 1);
    // A missing entry is a normal first use and raises no message.
    EXPECT_TRUE(messages().empty());
}

TEST_F(Config, ThreeCopiesAfterFortyOne) {
    put(config_key::SoftwareSerial, 41);
    put(config_key::DeviceSerial, 7);
    std::vector<long long> used;
    for (int copy = 0; copy < 3; ++copy) {
        const auto next = proposeNextNumber(*config, config_key::SoftwareSerial);
        // Leaves the test before an empty optional would be dereferenced below.
        ASSERT_TRUE(next);
        used.push_back(*next);
        // Saving before the next round is what moves the counter on: 41 gives 42, then 43, then
        // 44. Without it all three copies would get 42.
        ASSERT_TRUE(storeNumber(*config, config_key::SoftwareSerial, *next));
    }
    EXPECT_EQ(used, (std::vector<long long>{42, 43, 44}));
    EXPECT_EQ(stored(config_key::SoftwareSerial), 44);
    EXPECT_EQ(stored(config_key::DeviceSerial), 7);
    EXPECT_EQ(config->rawRecordCount(), 2u);
}

// Two forms proposed 42; the one that saves last must not take the counter back to 42 after the
// other stored 43 and 44.
TEST_F(Config, LaggingWriteBackDoesNotLowerTheCounter) {
    put(config_key::WarehouseDocument, 44);
    // A number below the stored one still counts as a successful save; the entry just keeps its
    // 44.
    EXPECT_TRUE(storeNumber(*config, config_key::WarehouseDocument, 42));
    EXPECT_EQ(stored(config_key::WarehouseDocument), 44);
    EXPECT_EQ(proposeNextNumber(*config, config_key::WarehouseDocument), 45);
    EXPECT_TRUE(storeNumber(*config, config_key::WarehouseDocument, 44));
    EXPECT_EQ(stored(config_key::WarehouseDocument), 44);
    // A higher number need not be the next one: 44 goes straight to 50.
    EXPECT_TRUE(storeNumber(*config, config_key::WarehouseDocument, 50));
    EXPECT_EQ(stored(config_key::WarehouseDocument), 50);
    EXPECT_EQ(config->rawRecordCount(), 1u);
}

TEST_F(Config, ResetSetsAnExistingCounterToZeroOnly) {
    put(config_key::DeviceSerial, 12);
    EXPECT_TRUE(resetCounter(*config, config_key::DeviceSerial));
    EXPECT_EQ(stored(config_key::DeviceSerial), 0);
    EXPECT_EQ(proposeNextNumber(*config, config_key::DeviceSerial), 1);
    // Resetting a counter that has no entry succeeds without inserting one.
    EXPECT_TRUE(resetCounter(*config, config_key::SoftwareSerial));
    EXPECT_EQ(stored(config_key::SoftwareSerial), -1) << "a missing entry stays missing";
    EXPECT_EQ(config->rawRecordCount(), 1u);
}

TEST_F(Config, ProgramDirectoryText) {
    EXPECT_EQ(configText(*config, config_key::ProgramDir), std::nullopt);
    EXPECT_TRUE(storeText(*config, config_key::ProgramDir, "/home/anna/kelvaro"));
    EXPECT_EQ(configText(*config, config_key::ProgramDir), "/home/anna/kelvaro");
    // Leaves the table on another row, so the second save has to find its own entry again instead
    // of writing to the current one.
    put(config_key::DeviceSerial, 3);
    EXPECT_TRUE(storeText(*config, config_key::ProgramDir, "/srv/adat"));
    EXPECT_EQ(configText(*config, config_key::ProgramDir), "/srv/adat");
    EXPECT_EQ(stored(config_key::DeviceSerial), 3);
    EXPECT_EQ(config->rawRecordCount(), 2u);
    // The text of an entry is kept apart from its number.
    EXPECT_TRUE(storeNumber(*config, config_key::ProgramDir, 5));
    EXPECT_EQ(configText(*config, config_key::ProgramDir), "/srv/adat");
}

// A lookup that fails must not count as "missing": that would propose 1 and hand out serial
// numbers that are already in use.
TEST_F(Config, LookupErrorStopsTheOperation) {
    put(config_key::DeviceSerial, 41);
    config->close();
    // The same file through a component that does not know the "A" tag: every lookup fails.
    dbase::Table broken(*db, findTable("tbl_Config")->fileName);
    broken.open();

    EXPECT_EQ(lookupConfig(broken, config_key::DeviceSerial), ConfigLookup::Failed);
    EXPECT_EQ(proposeNextNumber(broken, config_key::DeviceSerial), std::nullopt);
    EXPECT_FALSE(storeNumber(broken, config_key::DeviceSerial, 1));
    EXPECT_FALSE(storeNumber(broken, config_key::SoftwareSerial, 1));
    EXPECT_FALSE(storeText(broken, config_key::ProgramDir, "/x"));
    EXPECT_FALSE(resetCounter(broken, config_key::DeviceSerial));
    // An empty result also stands for a missing entry; only the message tells a failed lookup
    // apart.
    EXPECT_EQ(configText(broken, config_key::ProgramDir), std::nullopt);
    // One message for each of the seven calls above.
    ASSERT_EQ(messages().size(), 7u);
    for (const auto& m : messages()) {
        EXPECT_EQ(m.text, "Hiba történt !!!");
        EXPECT_EQ(m.caption, "Config állomány:");
    }
    // No failed call may leave an insert or edit pending.
    EXPECT_EQ(broken.state(), dbase::State::Browse);
    broken.close();
    config->open();
    EXPECT_EQ(config->rawRecordCount(), 1u) << "nothing written";
    EXPECT_EQ(stored(config_key::DeviceSerial), 41);
}

TEST(WarehouseDocumentNumber, CounterFilledToSevenDigitsThenYear) {
    struct Case {
        long long counter;
        int year;
        const char* expected;
    };
    // Zeros fill the counter up to seven digits but nothing is cut off: 42 becomes 0000042, while
    // 12345678 keeps its eight digits.
    const Case cases[] = {
        {42, 2026, "HE-0000042/2026"},
        {1, 2024, "HE-0000001/2024"},
        {9999999, 2025, "HE-9999999/2025"},
        {12345678, 2026, "HE-12345678/2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(warehouseDocumentNumber(c.counter, c.year), c.expected);
}
