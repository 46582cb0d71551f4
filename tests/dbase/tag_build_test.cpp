// Tags built when they are first used: a table opens with only the tag its cursor orders by, a bad
// tag is still refused at open, and a tag built late orders exactly as one kept current through
// appends, edits, deletes and units of work (small ones and bulk ones).
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace dbase;

namespace {

using testsupport::TempDir;

std::vector<FieldDef> itemFields() {
    return {{"KOD", 'N', 8, 0},
            {"NEV", 'C', 20, 0},
            {"CSOP", 'C', 6, 0},
            {"AR", 'N', 10, 2},
            {"MEGJ", 'M', 10, 0}};
}

std::vector<IndexDef> itemTags() {
    return {{"KOD", {"KOD"}}, {"NEV", {"NEV"}}, {"CSOPNEV", {"CSOP", "NEV"}}, {"AR", {"AR"}}};
}

// Names chosen so that the Hungarian order, case and accents matter, with many equal keys.
const char* const kNames[] = {"alma", "Álmos", "ökör",  "öt",    "őz",    "Ózd", "ugar", "ütő",
                              "űr",   "zebra", "Zsolt", "cukor", "csiga", "",    "ALMA", "Dob"};

// A small generator of our own, so that a run number always gives the same writes.
struct Steps {
    std::uint32_t state;
    std::uint32_t below(std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::uint32_t>((std::uint64_t(state >> 8) * n) >> 24);
    }
};

void fill(Table& t, Steps& s) {
    t.setInt("KOD", s.below(50));
    t.setString("NEV", kNames[s.below(std::size(kNames))]);
    t.setString("CSOP", s.below(3) == 0 ? "" : (s.below(2) ? "B" : "a"));
    if (s.below(5) == 0)
        t.clear("AR");
    else
        t.setFloat("AR", (static_cast<double>(s.below(2000)) - 1000.0) / 4.0);
}

// Appends, edits that move a record in an order and edits that do not, deletes and undeletes, some
// outside a unit of work and some inside one (a committed bulk unit, a small unit, a rolled-back one).
// `reader` reads its order now and then inside the bulk unit, so that its tag is put in order both
// after a few writes and after many.
void applyWrites(Database& db, Table& w, std::uint32_t run, int bulk, Table& reader) {
    Steps s{run};
    for (int i = 0; i < 40; ++i) {
        w.insert();
        fill(w, s);
        w.post();
    }
    {
        UnitOfWork unit(db); // rolled back: nothing of it stays in any tag (the
                             // rollback reads the file again, so it comes before the rest)
        for (int i = 0; i < 25; ++i) {
            w.insert();
            fill(w, s);
            w.post();
        }
        w.gotoRecNo(3);
        w.edit();
        fill(w, s);
        w.post();
    }
    {
        UnitOfWork unit(db);
        for (int i = 0; i < bulk; ++i) {
            w.insert();
            fill(w, s);
            w.post();
            if (i % 7 == 3) { // an edit of a record appended in the same unit
                w.gotoRecNo(w.rawRecordCount() - 1);
                w.edit();
                w.setString("NEV", kNames[s.below(std::size(kNames))]);
                w.post();
            }
            if (i % 53 == 52 || i == 3) {
                reader.first();
                reader.findNearest(std::string("ö"));
            }
            if (i % 11 == 5) { // an edit of an older record
                w.gotoRecNo(1 + s.below(w.rawRecordCount()));
                w.edit();
                fill(w, s);
                w.post();
            }
        }
        unit.commit();
    }
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(w.gotoRecNo(1 + s.below(w.rawRecordCount())) || w.isDeleted());
        w.edit();
        if (i % 3 == 0)
            w.setString("MEGJ", "csak a megjegyzés"); // no key changes
        else
            fill(w, s);
        w.post();
        reader.first(); // a tag read after each write places it on its own
    }
    w.setShowDeleted(true);
    for (int i = 0; i < 15; ++i) {
        w.gotoRecNo(1 + s.below(w.rawRecordCount()));
        if (w.isDeleted())
            w.undelete();
        else
            w.remove();
    }
    {
        UnitOfWork unit(db);
        for (int i = 0; i < 5; ++i) {
            w.insert();
            fill(w, s);
            w.post();
        }
        w.gotoRecNo(2);
        w.edit();
        fill(w, s);
        w.post();
        unit.commit();
    }
}

// Record numbers in the cursor's order, deleted records included.
std::vector<std::uint32_t> order(Table& t) {
    t.setShowDeleted(true);
    std::vector<std::uint32_t> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.recNo());
    return out;
}

TEST(TagBuilding, ATableOpensWithOnlyTheTagItsCursorOrdersBy) {
    TempDir dir;
    Database db(dir.path());
    db.createTable("Cikk.dbf", itemFields());
    Table plain(db, "CIKK.DBF", itemTags());
    plain.open();
    for (const IndexDef& d : itemTags())
        EXPECT_EQ(plain.fileData()->findTag(d.name), nullptr) << d.name;

    Table byName(db, "CIKK.DBF", itemTags());
    byName.setIndexName("NEV");
    byName.open();
    EXPECT_NE(plain.fileData()->findTag("NEV"), nullptr);
    EXPECT_EQ(plain.fileData()->findTag("KOD"), nullptr);

    plain.setIndexName("CSOPNEV"); // a later choice of order builds that one
    EXPECT_NE(plain.fileData()->findTag("CSOPNEV"), nullptr);
    EXPECT_EQ(plain.fileData()->findTag("AR"), nullptr);
}

TEST(TagBuilding, ABadTagIsRefusedAtOpenEvenWhenNotInUse) {
    struct Case {
        const char* what;
        IndexDef bad;
        ErrorCode code;
    };
    const Case cases[] = {
        {"unknown field", {"ROSSZ", {"NINCS"}}, ErrorCode::NoSuchField},
        {"unknown second field", {"ROSSZ", {"NEV", "NINCS"}}, ErrorCode::NoSuchField},
        {"memo field", {"ROSSZ", {"MEGJ"}}, ErrorCode::InvalidParam},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Database db(dir.path());
        db.createTable("Cikk.dbf", itemFields());
        std::vector<IndexDef> tags = itemTags();
        tags.push_back(c.bad);
        Table t(db, "CIKK.DBF", tags);
        t.setIndexName("NEV");
        try {
            t.open();
            ADD_FAILURE() << "opened with a bad tag";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), c.code);
        }
        EXPECT_FALSE(t.active());
    }
}

// For each tag: a cursor ordering by it from the start keeps it current through every write; the
// same tag built late gives the same order record for record, whether on a fresh open of the file
// or on a view opened before the writes that catches up with them (as another copy of the program).
TEST(TagBuilding, ALateBuiltTagOrdersExactlyAsOneKeptCurrent) {
    struct Case {
        std::uint32_t run;
        int bulk; // appends in one unit of work
    };
    const Case cases[] = {{1, 3}, {7, 40}, {42, 400}, {5, 1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE("run " + std::to_string(c.run) + ", bulk " + std::to_string(c.bulk));
        TempDir dir;
        Database db(dir.path());
        db.setSyncWrites(false);
        db.createTable("Cikk.dbf", itemFields());
        std::vector<std::unique_ptr<Table>> current;
        for (const IndexDef& d : itemTags()) {
            current.push_back(std::make_unique<Table>(db, "CIKK.DBF", itemTags()));
            current.back()->setIndexName(d.name);
            current.back()->open();
        }
        Table writer(db, "CIKK.DBF", itemTags());
        writer.open();
        Database watcher(dir.path());
        Table watch(watcher, "CIKK.DBF", itemTags());
        watch.open();
        applyWrites(db, writer, c.run, c.bulk, *current[1]);
        if (HasFailure()) return;

        // Built late on the open file: a second file view in this process, opened only now.
        Database later(dir.path());
        for (std::size_t i = 0; i < itemTags().size(); ++i) {
            const std::string name = itemTags()[i].name;
            SCOPED_TRACE(name);
            const std::vector<std::uint32_t> kept = order(*current[i]);
            ASSERT_EQ(kept.size(), writer.rawRecordCount());

            Table fresh(later, "CIKK.DBF", itemTags());
            fresh.open();
            ASSERT_EQ(fresh.fileData()->findTag(name), nullptr);
            fresh.setIndexName(name);
            EXPECT_EQ(order(fresh), kept);

            auto caughtUp = Table::cursorOf(watch);
            caughtUp->setIndexName(name);
            EXPECT_EQ(order(*caughtUp), kept);
        }
    }
}

} // namespace

// A large table's keys are made in parts on several threads and the parts' keys joined: the order
// must be the one a tag kept current record by record gives, for text (many equal keys across the
// parts), number and composite tags.
TEST(TagBuilding, ATagBuiltInPartsOrdersAsOneKeptCurrent) {
    TempDir dir;
    std::vector<std::vector<std::uint32_t>> kept;
    {
        Database db(dir.path());
        db.setSyncWrites(false);
        db.setKeepTags(false);
        db.createTable("Cikk.dbf", itemFields());
        Table w(db, "CIKK.DBF", itemTags());
        w.open();
        std::vector<std::unique_ptr<Table>> readers;
        for (const IndexDef& d : itemTags()) {
            readers.push_back(std::make_unique<Table>(db, "CIKK.DBF", itemTags()));
            readers.back()->setIndexName(d.name);
            readers.back()->open();
        }
        Steps s{7};
        UnitOfWork unit(db);
        for (int i = 0; i < 40000; ++i) {
            w.insert();
            fill(w, s);
            w.post();
        }
        unit.commit();
        for (auto& r : readers)
            kept.push_back(order(*r));
    }
    Database fresh(dir.path());
    fresh.setKeepTags(false);
    for (std::size_t i = 0; i < itemTags().size(); ++i) {
        SCOPED_TRACE(itemTags()[i].name);
        Table t(fresh, "CIKK.DBF", itemTags());
        t.setIndexName(itemTags()[i].name);
        t.open();
        EXPECT_EQ(order(t), kept[i]);
    }
}

// A key is made once per distinct stored value of its fields: values stored in other ways by another
// program (a text padded with NULs, a number left-aligned, with leading zeros or fewer decimals)
// give the key the engine's own bytes give, so they share a place with them in the order, equal
// keys in record order, across the parts a large table is built in.
TEST(TagBuilding, ValuesStoredInOtherWaysOrderByTheirKeys) {
    TempDir dir;
    {
        Database db(dir.path());
        db.setSyncWrites(false);
        db.createTable("Cikk.dbf", itemFields());
        Table w(db, "CIKK.DBF");
        w.open();
        Steps s{11};
        UnitOfWork unit(db);
        for (int i = 0; i < 30000; ++i) {
            w.insert();
            fill(w, s);
            w.post();
        }
        unit.commit();
    }
    {
        // Every third record rewritten in place as another program might store it.
        std::fstream f(dir.path() / "Cikk.dbf", std::ios::in | std::ios::out | std::ios::binary);
        unsigned char h[12];
        f.read(reinterpret_cast<char*>(h), sizeof h);
        const std::size_t count = h[4] | (h[5] << 8) | (h[6] << 16) | (std::size_t(h[7]) << 24);
        const std::size_t headerLen = h[8] | (h[9] << 8), recLen = h[10] | (h[11] << 8);
        ASSERT_EQ(count, 30000u);
        struct Field {
            std::size_t off, len;
        };
        const Field kod{1, 8}, nev{9, 20}, ar{35, 10}; // after the deleted flag; CSOP is 29..34
        std::string rec(recLen, ' ');
        for (std::size_t r = 0; r < count; r += 3) {
            f.seekg(std::streamoff(headerLen + r * recLen));
            f.read(rec.data(), std::streamoff(recLen));
            auto trimmed = [&](Field fd) {
                std::string v = rec.substr(fd.off, fd.len);
                v.erase(0, v.find_first_not_of(' '));
                v.erase(v.find_last_not_of(' ') + 1);
                return v;
            };
            std::string k = trimmed(kod);
            if (!k.empty() && k[0] != '-') k.insert(0, kod.len - k.size(), '0'); // 00000012
            rec.replace(kod.off, kod.len, k.empty() ? std::string(kod.len, ' ') : k);
            std::string n = trimmed(nev); // NUL-padded
            rec.replace(nev.off, nev.len, n + std::string(nev.len - n.size(), '\0'));
            std::string a = trimmed(ar); // left-aligned, one decimal fewer where it is a 0
            if (a.size() > 1 && a.back() == '0') a.pop_back();
            rec.replace(ar.off, ar.len, a + std::string(ar.len - a.size(), ' '));
            f.seekp(std::streamoff(headerLen + r * recLen));
            f.write(rec.data(), std::streamoff(recLen));
        }
    }
    Database db(dir.path());
    db.setKeepTags(false);
    for (const IndexDef& def : itemTags()) {
        SCOPED_TRACE(def.name);
        Table t(db, "CIKK.DBF", itemTags());
        t.setIndexName(def.name);
        t.open();
        const TableFile& file = *t.fileData();
        const Tag& tag = *file.findTag(def.name);
        // The order wanted: every record's key made on its own, equal keys in record order.
        std::vector<std::pair<std::string, std::uint32_t>> wanted;
        std::string key;
        for (std::uint32_t r = 1; r <= file.recordCount(); ++r) {
            file.makeKey(tag, file.record(r), key);
            ASSERT_EQ(tag.key(r), key) << "record " << r;
            wanted.emplace_back(key, r);
        }
        std::stable_sort(wanted.begin(), wanted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::uint32_t> wantedOrder;
        for (const auto& w : wanted)
            wantedOrder.push_back(w.second);
        EXPECT_EQ(order(t), wantedOrder);
    }
}
