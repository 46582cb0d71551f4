// A unit of work given up whose reading again the disk stops half-way. The unit renames row 1 of a
// table with a memo file and gives it another memo, and appends row 2; its commit fails (the journal
// cannot be made: the disk answers EIO), and the reading again of the table stops at its header (the
// disk refuses that read too). Whatever reads the table then (a field, a memo, a record number, a
// count, the record view the grid reads) shows nothing of the unit: while the disk refuses, the read
// is refused with the disk's error; once the disk answers, it shows what the file holds. A save under
// a table lock held across the unit (nested or not) stores only itself: no gap, no blank record.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/file_view.h"
#include "dbase/file_writes.h"
#include "dbase/layout.h"
#include "dbase/record.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "tests/support/faults.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

const char* const kTable = "Tetel.dbf";
const char* const kNamed = "Nevek.dbf"; // the rows named as the table's

// The names a cursor shows, in its order.
std::string names(Table& t) {
    std::string s;
    for (t.first(); !t.eof(); t.next())
        s += t.asString("NEV") + ";";
    return s;
}

// The names a record view shows, in record order.
std::string names(const FileView& v) {
    std::string s;
    for (std::uint32_t r = 1; r <= v.recordCount(); ++r)
        s += rec::fieldText(v.record(r), v.schema().fields[0]) + ";";
    return s;
}

std::vector<IndexDef> nameTag() {
    return {{"NEV", {"NEV"}}};
}

// The records of the table as a fresh open reads them, "recNo=NEV;" in record order (a blank record
// shows as "recNo=;").
std::string storedRows(const fs::path& data) {
    Database db(data, /*readOnly=*/true);
    Table t(db, kTable);
    t.open();
    t.setShowDeleted(true);
    std::string rows;
    for (t.first(); !t.eof(); t.next())
        rows += std::to_string(t.recNo()) + "=" + t.asString("NEV") + ";";
    return rows;
}

// What a read gives: its value, or that the engine refused it with the disk's error.
std::string shown(const std::function<std::string()>& read) {
    try {
        return read();
    } catch (const Error& e) {
        if (e.code() == ErrorCode::ReadErr && std::string(e.what()).find(std::strerror(EIO)) != std::string::npos)
            return "refused by the disk";
        return std::string("refused otherwise: ") + e.what();
    }
}

// A table with one row and a memo file, its cursors, and the unit given up over it.
class Scenario {
public:
    testsupport::TempDir dir;
    std::unique_ptr<Database> db;
    // The unit's own cursor, in record order; a second cursor, in name order, on row 1; the rows of
    // another table named as the unit's cursor's row (its detail).
    std::unique_ptr<Table> own, other, detail;
    // The records as a record view taken before the unit reads them.
    FileView held;

    Scenario() {
        db = std::make_unique<Database>(dir.path());
        db->createTable(kTable, {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}});
        own = std::make_unique<Table>(*db, kTable, nameTag());
        own->open();
        add("elso sor", "első jegyzet");
        other = std::make_unique<Table>(*db, kTable, nameTag());
        other->setIndexName("NEV");
        other->open();
        EXPECT_EQ(other->asString("NEV"), "elso sor");
        held = own->fileView();
        db->createTable(kNamed, {{"NEV", 'C', 20, 0}});
        detail = std::make_unique<Table>(*db, kNamed, nameTag());
        detail->open();
        for (const char* name : {"elso sor", "ELDOBOTT 2"}) {
            detail->insert();
            detail->setString("NEV", name);
            detail->post();
        }
        detail->setIndexName("NEV");
        detail->setMasterSource(own.get());
        detail->setMasterFields("NEV");
        EXPECT_EQ(names(*detail), "elso sor;");
    }
    ~Scenario() {
        fault::headerReadFails = nullptr;
        file_writes::setLayer(nullptr);
    }
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    void add(const std::string& name, const std::string& memo) {
        own->insert();
        own->setString("NEV", name);
        own->setMemo("MEGJ", memo);
        own->post();
    }

    // The unit, under `locks` table locks taken before it (nested), given up: its commit cannot
    // make its journal, and (where `readAgainRefused`) the reading again of its table stops at the
    // header, the disk refusing that read until answers(). `beforeCommit` runs just before the commit.
    void giveUpTheUnit(int locks = 0, bool readAgainRefused = true, const std::function<void()>& beforeCommit = {}) {
        for (int i = 0; i < locks; ++i)
            own->lockTable();
        UnitOfWork unit(*db);
        own->first();
        own->edit();
        own->setString("NEV", "ELDOBOTT");
        own->setMemo("MEGJ", "eldobott jegyzet");
        own->post();
        add("ELDOBOTT 2", "eldobott jegyzet 2");
        if (beforeCommit) beforeCommit();
        testsupport::RefusingMakes disk(EIO);
        file_writes::setLayer(&disk);
        if (readAgainRefused) fault::headerReadFails = [](const fs::path&) { return EIO; };
        try {
            unit.commit();
            ADD_FAILURE() << "the unit was stored";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), ErrorCode::WriteErr) << e.what();
        }
        file_writes::setLayer(nullptr);
    }
    static void answers() { fault::headerReadFails = nullptr; }
};

// Each way to read the table, on its own: while the disk refuses, refused with its error (never the
// unit's values); once it answers, the first read shows what the file holds.
TEST(GivenUpUnit, NoReadShowsItWhileTheDiskRefusesNorAfter) {
    struct Read {
        const char* what;
        std::function<std::string(Scenario&)> read;
        const char* stored;
    };
    const Read reads[] = {
        {"a second cursor's field", [](Scenario& s) { return s.other->asString("NEV"); }, "elso sor"},
        {"a second cursor's memo", [](Scenario& s) { return s.other->memo("MEGJ"); }, "első jegyzet"},
        {"a second cursor's record number", [](Scenario& s) { return std::to_string(s.other->recNo()); }, "1"},
        {"the unit's cursor's record number", [](Scenario& s) { return std::to_string(s.own->recNo()); }, "1"},
        {"the unit's cursor's field", [](Scenario& s) { return s.own->asString("NEV"); }, "elso sor"},
        {"the unit's cursor's memo", [](Scenario& s) { return s.own->memo("MEGJ"); }, "első jegyzet"},
        {"the unit's cursor's memo, blank or not",
         [](Scenario& s) { return std::to_string(s.own->isBlank("MEGJ")); }, "0"},
        {"the record view's count", [](Scenario& s) { return std::to_string(s.own->fileView().recordCount()); },
         "1"},
        {"the record view's records", [](Scenario& s) { return names(s.own->fileView()); }, "elso sor;"},
        {"a record view taken before the unit", [](Scenario& s) { return names(s.held); }, "elso sor;"},
        {"the table's count", [](Scenario& s) { return std::to_string(s.own->rawRecordCount()); }, "1"},
        {"the records a cursor shows", [](Scenario& s) { return std::to_string(s.other->recordCount()); }, "1"},
        {"the rows in name order", [](Scenario& s) { return names(*s.other); }, "elso sor;"},
        {"the rows in record order", [](Scenario& s) { return names(*s.own); }, "elso sor;"},
        {"the rows of another table named as the unit's cursor's row",
         [](Scenario& s) { return names(*s.detail); }, "elso sor;"},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.what);
        Scenario s;
        s.giveUpTheUnit();
        EXPECT_EQ(shown([&] { return r.read(s); }), "refused by the disk");
        EXPECT_EQ(shown([&] { return r.read(s); }), "refused by the disk") << "asked again";
        s.answers();
        EXPECT_EQ(shown([&] { return r.read(s); }), r.stored);
        EXPECT_EQ(shown([&] { return s.own->asString("NEV") + "/" + s.other->asString("NEV"); }),
                  "elso sor/elso sor");
        EXPECT_EQ(storedRows(s.dir.path()), "1=elso sor;");
        if (::testing::Test::HasFailure()) return;
    }
}

// The view itself, as the engine holds it once its reading again stopped: no record counted, none
// cached, no key in a tag, and a record asked of it refused with the disk's error; so a path that
// does not make it whole first shows nothing of the unit either.
TEST(GivenUpUnit, TheViewOwedItsLoadHoldsNothingOfIt) {
    Scenario s;
    s.giveUpTheUnit();
    const TableFile& file = *s.own->fileData();
    EXPECT_EQ(file.recordCount(), 0u);
    EXPECT_EQ(file.cachedBlocks(), 0u);
    ASSERT_NE(file.findTag("NEV"), nullptr);
    EXPECT_TRUE(file.findTag("NEV")->entries.empty());
    EXPECT_EQ(shown([&] { return std::string(file.record(1), 1); }), "refused by the disk");
    EXPECT_EQ(shown([&] { return std::string(file.record(2), 1); }), "refused by the disk");
    s.answers();
    EXPECT_EQ(s.own->recNo(), 1u);
    EXPECT_EQ(file.recordCount(), 1u);
    EXPECT_EQ(file.findTag("NEV")->entries.size(), 1u);
}

// A table lock held across the unit (once, or nested): the next save under it is refused with the
// disk's error while the disk refuses, and stores itself alone once it answers.
TEST(GivenUpUnit, ASaveUnderALockHeldAcrossItStoresOnlyItself) {
    for (const int locks : {1, 2}) {
        for (const bool savedWhileRefused : {false, true}) {
            SCOPED_TRACE(std::to_string(locks) + " locks" + (savedWhileRefused ? ", a save while refused" : ""));
            Scenario s;
            s.giveUpTheUnit(locks);
            if (savedWhileRefused) {
                EXPECT_EQ(shown([&] {
                              s.add("korai", "korai jegyzet");
                              return "stored";
                          }),
                          "refused by the disk");
                s.own->cancel();
            }
            s.answers();
            EXPECT_EQ(shown([&] {
                          s.add("harmadik", "harmadik jegyzet");
                          return "stored";
                      }),
                      "stored");
            EXPECT_EQ(s.own->recNo(), 2u);
            EXPECT_EQ(s.own->memo("MEGJ"), "harmadik jegyzet");
            for (int i = 0; i < locks; ++i)
                s.own->unlockTable();
            EXPECT_EQ(storedRows(s.dir.path()), "1=elso sor;2=harmadik;");
            EXPECT_EQ(s.other->asString("NEV"), "elso sor");
            EXPECT_EQ(s.other->memo("MEGJ"), "első jegyzet");
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// The reading again of a unit given up goes through the files the table holds, never through the names:
// with the memo file's name gone, or another memo file put at it, as the commit fails, the table is
// read again at once and reads the memos of the file it holds.
TEST(GivenUpUnit, IsReadAgainThroughTheMemoFileItHolds) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another memo file at its name" : "the memo file's name gone");
        Scenario s;
        const fs::path memo = s.dir.path() / fs::path(kTable).replace_extension(".dbt");
        ASSERT_TRUE(fs::exists(memo));
        testsupport::TempDir elsewhere;
        {
            // A memo file of the same table where row 1's memo is another.
            Database db(elsewhere.path());
            db.createTable(kTable, {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}});
            Table t(db, kTable);
            t.open();
            t.insert();
            t.setString("NEV", "elso sor");
            t.setMemo("MEGJ", "másik jegyzet");
            t.post();
        }
        s.giveUpTheUnit(0, /*readAgainRefused=*/false, [&] {
            if (replaced)
                fs::rename(elsewhere.path() / memo.filename(), memo);
            else
                fs::rename(memo, s.dir.path() / "elment.dbt");
        });
        // Whole at once: its record is there before anything makes the view whole.
        const TableFile& file = *s.own->fileData();
        EXPECT_EQ(shown([&] { return std::string(file.record(1) + 1, 8); }), "elso sor");
        EXPECT_EQ(shown([&] { return s.other->memo("MEGJ"); }), "első jegyzet");
        EXPECT_EQ(shown([&] { return std::to_string(s.own->recNo()) + "=" + s.own->memo("MEGJ"); }),
                  "1=első jegyzet");
    }
}

// A load that cannot open the memo file at its name (another program cut the table short, which is
// read whole again, as the memo file's name is gone for a moment) is refused and keeps the memo file it
// holds open until one at the name is open; once the name is back, the table reads its memos.
TEST(GivenUpUnit, ALoadKeepsTheMemoFileItHoldsUntilTheNewOneIsOpen) {
    Scenario s;
    s.add("masodik", "második jegyzet");
    const fs::path memo = s.dir.path() / fs::path(kTable).replace_extension(".dbt");
    struct stat held {};
    ASSERT_EQ(::stat(memo.c_str(), &held), 0);
    // How many descriptors of this process are open on the memo file held.
    const auto holders = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
            struct stat st {};
            if (::stat(e.path().c_str(), &st) == 0 && st.st_dev == held.st_dev && st.st_ino == held.st_ino) ++n;
        }
        return n;
    };
    ASSERT_EQ(holders(), 1);
    {
        // Another program cuts the table to its first row.
        std::fstream f(s.dir.path() / kTable, std::ios::in | std::ios::out | std::ios::binary);
        const char one[4] = {1, 0, 0, 0};
        f.seekp(layout::RecordCountAt);
        f.write(one, 4);
    }
    fs::rename(memo, s.dir.path() / "elment.dbt");
    try {
        s.other->recordCount();
        ADD_FAILURE() << "read without its memo file";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::MemoCorrupt) << e.what();
    }
    EXPECT_EQ(holders(), 1) << "the memo file held was let go";
    fs::rename(s.dir.path() / "elment.dbt", memo);
    EXPECT_EQ(shown([&] { return std::to_string(s.other->recordCount()); }), "1");
    EXPECT_EQ(shown([&] { return s.other->memo("MEGJ"); }), "első jegyzet");
    EXPECT_EQ(holders(), 1);
}

} // namespace
