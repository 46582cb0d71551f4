// The folder's listing: kept between looks only while the folder is as it was listed and its last
// change lies a tick of the folder's own clock back, made again after this database made a lasting
// table (with whatever another copy made meanwhile), not for a scratch table, and never taken
// whole when it is not. A listing that cannot be made whole (a folder this account may pass through
// but not list, a read that stops on an error) raises ReadErr naming the folder at every look that
// needs every name: the case-insensitive lookup of a table, the journal looks. So no journal a dead
// copy left is missed, and no table's unfinished flag is cleared over it.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/file_writes.h"
#include "dbase/journal.h"
#include "dbase/layout.h"
#include "dbase/staging_folder.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/faults.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

const std::vector<FieldDef> kFields = {{"NEV", 'C', 20, 0}};

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Every listing of a folder stops with `err` after `after` names while it lives.
class ListingStops {
public:
    ListingStops(int err, std::size_t after) {
        err_ = err;
        after_ = after;
        fault::listingStops = [](const fs::path&, std::size_t read) { return read >= after_ ? err_ : 0; };
    }
    ~ListingStops() { fault::listingStops = nullptr; }
    ListingStops(const ListingStops&) = delete;
    ListingStops& operator=(const ListingStops&) = delete;

private:
    static inline int err_ = 0;
    static inline std::size_t after_ = 0;
};

// The text of the error `look` raises, or "none".
std::string raisedBy(const std::function<void()>& look) {
    try {
        look();
        return "none";
    } catch (const Error& e) {
        return e.what();
    }
}

// Another copy makes a table while this one makes its own (just before this one's file is renamed
// into place): this database lists the folder again after its own change, so it finds the other
// copy's table under any case and refuses to make a second one beside it.
TEST(FolderListing, ATableAnotherCopyMadeWhileThisOneMadeItsOwnIsFound) {
    TempDir dir;
    Database mine(dir.path());
    mine.createTable("Elso.dbf", kFields);
    // Past the clock's tick: the listing made next is kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_EQ(mine.resolve("ELSO.DBF").filename(), "Elso.dbf");
    bool made = false;
    fault::setHook([&](fault::Step step, const fs::path&) {
        if (step == fault::Step::PlaceNew && !made) {
            made = true;
            Database theirs(dir.path());
            theirs.createTable("Uj.dbf", kFields);
        }
        return std::error_code();
    });
    mine.createTable("Masodik.dbf", kFields);
    fault::setHook({});
    ASSERT_TRUE(made);
    EXPECT_TRUE(mine.exists("UJ.DBF"));
    EXPECT_EQ(mine.resolve("uj.DBF").filename(), "Uj.dbf");
    try {
        mine.createTable("UJ.DBF", kFields);
        ADD_FAILURE() << "a second table was made beside Uj.dbf";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::InvalidParam);
        EXPECT_NE(std::string(e.what()).find("exists already"), std::string::npos) << e.what();
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Elso.dbf", "Masodik.dbf", "Uj.dbf"}));
}

// A listing stopped by a read that fails, at its first name or further on, is no listing: every
// look that needs every name raises ReadErr naming the folder (none takes a name for missing), and
// so does the next one while the listing cannot be made; once it can, the looks answer again.
TEST(FolderListing, AListingStoppedByAnErrorRaisesNamingTheFolder) {
    TempDir dir;
    fillTable(dir.path());
    Database db(dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_EQ(db.resolve("HARDVER.DBF").filename(), kTable); // listed whole once
    fs::rename(dir.path() / kTable, dir.path() / "HARDVER.DBF"); // the folder changed since
    const struct {
        const char* what;
        std::function<void()> look;
    } looks[] = {
        {"a table's name in another case", [&] { db.resolve("hardver.dbf"); }},
        {"whether a table of that name exists", [&] { db.exists("hardver.dbf"); }},
        {"the journals of the folder", [&] { Journal::anyIn(dir.path()); }},
        {"the journals of gone copies", [&] { Journal::orphans(dir.path()); }},
    };
    for (const std::size_t after : {std::size_t(0), std::size_t(2)}) {
        ListingStops stops(EIO, after);
        for (const auto& l : looks) {
            SCOPED_TRACE(std::string(l.what) + ", stopped after " + std::to_string(after) + " names");
            const std::string raised = raisedBy(l.look);
            EXPECT_EQ(raised.rfind("DBIERR_READERR", 0), 0u) << raised;
            EXPECT_NE(raised.find("(the folder cannot be listed whole)"), std::string::npos) << raised;
            EXPECT_NE(raised.find(dir.path().string() + ": "), std::string::npos)
                << raised;
        }
    }
    EXPECT_EQ(db.resolve("hardver.dbf").filename(), "HARDVER.DBF");
    EXPECT_FALSE(Journal::anyIn(dir.path()));
}

// A copy that dies once its unit's journal is whole on the disk, before it writes a table: its
// tables carry the unfinished flag.
bool dieOnceTheJournalIsWhole(const fs::path& dir) {
    return stoppedInChild([&] {
        Database db(dir);
        Table t(db, kTable, tags());
        t.open();
        journal_hooks::afterJournalSync = [](int step) {
            if (step == 2) _exit(0);
        };
        UnitOfWork unit(db);
        t.gotoRecNo(2);
        t.edit();
        t.setString("MEGNEV", "A halott egysége");
        t.post();
        addRow(t, 5, "A halott sora");
        unit.commit();
    });
}

// A copy died with its unit whole in its journal: the register carries the unfinished flag. A copy whose listing of the folder stops before the journal is read
// does not take the flag for one without a journal: the table's open refuses, naming the folder, and
// the flag, the register and the journal stay as they are. Once the folder lists whole, the journal
// is finished and the unit is there whole.
TEST(FolderListing, AFlagIsNotClearedWhereTheListingIsShort) {
    TempDir cut;
    fillTable(cut.path());
    ASSERT_TRUE(dieOnceTheJournalIsWhole(cut.path()));
    const std::vector<std::string> journals = journalsIn(cut.path());
    ASSERT_EQ(journals.size(), 1u);
    const std::string table = bytesOf(cut.path() / kTable);
    ASSERT_NE(table[layout::UnfinishedFlagAt], 0);

    auto openAndSave = [](const fs::path& dir) {
        Database db(dir);
        Table t(db, kTable, tags());
        t.open();
        addRow(t, 9, "Mentés a rövid listán");
    };
    // The register and the journal as the dead copy left them; then the journal finished whole.
    auto leftAndThenFinished = [&](const fs::path& dir) {
        EXPECT_EQ(bytesOf(dir / kTable) == table, true) << "the flag or the register changed";
        EXPECT_EQ(journalsIn(dir), journals);
        const std::vector<std::string> rows = rowsIn(dir);
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[1].rfind(" 2|A halott egysége|", 0), 0u) << rows[1];
        EXPECT_EQ(rows[4].rfind(" 5|A halott sora|", 0), 0u) << rows[4];
        EXPECT_TRUE(journalsIn(dir).empty());
    };
    {
        SCOPED_TRACE("the listing stops on a read that fails");
        TempDir dir;
        copyFolder(cut.path(), dir.path());
        {
            ListingStops stops(EIO, 0);
            const std::string raised = raisedBy([&] { openAndSave(dir.path()); });
            EXPECT_NE(raised.find(dir.path().string() + ": " + std::strerror(EIO) + " (the folder cannot be listed whole)"),
                      std::string::npos)
                << raised;
        }
        leftAndThenFinished(dir.path());
    }
    if (testsupport::canChangeAccount()) {
        SCOPED_TRACE("a folder the account may pass through and write, but not list");
        TempDir root;
        ::chmod(root.path().c_str(), 0755);
        const fs::path data = root.path() / "data";
        fs::create_directory(data);
        copyFolder(cut.path(), data);
        for (const auto& e : fs::directory_iterator(data))
            ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(data.c_str(), 0333), 0);
        const std::string said = testsupport::asAccount(testsupport::nobody(), [&] {
            return raisedBy([&] { openAndSave(data); });
        });
        EXPECT_NE(said.find(data.string() + ": " + std::strerror(EACCES) + " (the folder cannot be listed whole)"),
                  std::string::npos)
            << said;
        ::chmod(data.c_str(), 0755);
        leftAndThenFinished(data);
    }
}

// Counts the listings of one folder while it lives (each listing asks the seam before its first name).
class ListingCount {
public:
    explicit ListingCount(const fs::path& folder) {
        folder_ = fs::canonical(folder);
        count_ = 0;
        fault::listingStops = [](const fs::path& listed, std::size_t read) {
            std::error_code ec;
            if (read == 0 && fs::equivalent(listed, folder_, ec)) ++count_;
            return 0;
        };
    }
    ~ListingCount() { fault::listingStops = nullptr; }
    ListingCount(const ListingCount&) = delete;
    ListingCount& operator=(const ListingCount&) = delete;
    int count() const { return count_; }

private:
    static inline fs::path folder_;
    static inline int count_ = 0;
};

// The folder's "now" the tests set: its last change and `after` nanoseconds.
struct FolderClock {
    explicit FolderClock(std::int64_t after) {
        after_ = after;
        listing_hooks::now = [](const fs::path& folder) {
            struct stat st {};
            ::stat(folder.c_str(), &st);
            const struct timespec& last =
                std::make_pair(st.st_mtim.tv_sec, st.st_mtim.tv_nsec) > std::make_pair(st.st_ctim.tv_sec, st.st_ctim.tv_nsec)
                    ? st.st_mtim
                    : st.st_ctim;
            const std::int64_t ns = std::int64_t(last.tv_sec) * 1'000'000'000 + last.tv_nsec + after_;
            return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        };
    }
    ~FolderClock() { listing_hooks::now = nullptr; }
    static inline std::int64_t after_ = 0;
};

// A listing made while the folder's last change is within a tick of the folder's own clock is not
// kept (a change in the same tick would leave the folder's times as they are); one made past it is.
// The clock is the folder's: the time its file system gives the commit lock file, which the look
// touches, never this machine's.
TEST(FolderListing, AListingWithinTheFoldersClockTickIsNotKept) {
    TempDir dir;
    fillTable(dir.path());
    Database db(dir.path());
    for (const auto& [after, listings] : {std::pair{std::int64_t(5'000'000), 3}, std::pair{std::int64_t(900'000'000), 1}}) {
        SCOPED_TRACE("now " + std::to_string(after / 1'000'000) + " ms after the folder's last change");
        fs::remove(dir.path() / "Masik.dbf"); // a change, whatever the last listing
        std::ofstream(dir.path() / "Masik.dbf") << "x";
        FolderClock clock(after);
        ListingCount counted(dir.path());
        for (int look = 0; look < 3; ++look)
            EXPECT_EQ(db.resolve("MASIK.DBF").filename(), "Masik.dbf");
        EXPECT_EQ(counted.count(), listings);
    }
    // Without the seam, the look reads the time from the commit lock file, touched.
    {
        Table t(db, kTable, tags());
        t.open();
        UnitOfWork unit(db); // the commit lock file is there
        addRow(t, 9, "Kilencedik");
        unit.commit();
    }
    const fs::path lock = dir.path() / ".kelvaro-index" / "kelvaro.lck";
    struct stat before {};
    ASSERT_EQ(::stat(lock.c_str(), &before), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    fs::rename(dir.path() / "Masik.dbf", dir.path() / "Harmadik.dbf");
    EXPECT_EQ(db.resolve("HARMADIK.dbf").filename(), "Harmadik.dbf");
    struct stat after {};
    ASSERT_EQ(::stat(lock.c_str(), &after), 0);
    EXPECT_GT(std::make_pair(after.st_mtim.tv_sec, after.st_mtim.tv_nsec),
              std::make_pair(before.st_mtim.tv_sec, before.st_mtim.tv_nsec))
        << "the folder's clock was not read";
}

// On a folder whose file system stamps whole seconds (a network share, FAT: even seconds there), a
// stamp stands for any time up to two seconds past it: a listing is kept only once the folder's last
// change, so counted, lies more than two seconds back. So a listing whose clock reads up to two seconds
// ahead of the one that stamped the folder is never kept while another copy's change in the same stamp
// would leave the folder's times as they are: the other copy's table is found by the next look.
TEST(FolderListing, OnWholeSecondTimesAClockAheadKeepsNoListingAChangeInTheSameStampHides) {
    TempDir dir;
    fillTable(dir.path());
    Database db(dir.path());
    // Every change of the folder falls in the stamp `stamp`, as within one second (or FAT's two).
    static time_t stamp = 0;
    stamp = ::time(nullptr);
    listing_hooks::times = [](struct stat& folder) { folder.st_mtim = folder.st_ctim = timespec{stamp, 0}; };
    static std::int64_t now = 0;
    listing_hooks::now = [](const fs::path&) {
        return timespec{static_cast<time_t>(stamp + now / 1'000'000'000),
                        static_cast<long>(now % 1'000'000'000)};
    };
    struct Unhook {
        ~Unhook() {
            listing_hooks::times = nullptr;
            listing_hooks::now = nullptr;
        }
    } unhook;
    const struct {
        const char* what;
        std::int64_t now; // past the stamp
    } looks[] = {
        {"listed 0.6 s into the stamp's second, the clock 1.5 s ahead", 2'100'000'000},
        {"listed 0.9 s into the stamp's second, the clock 2 s ahead", 2'900'000'000},
        {"listed 1.9 s into a FAT stamp's two seconds, the clock 2 s ahead", 3'900'000'000},
    };
    int n = 0;
    for (const auto& look : looks) {
        SCOPED_TRACE(look.what);
        now = look.now;
        const std::string name = "Masik" + std::to_string(++n) + ".dbf";
        EXPECT_FALSE(db.exists(name));           // listed
        std::ofstream(dir.path() / name) << "x"; // another copy's table, in the same stamp
        EXPECT_EQ(db.resolve("MASIK" + std::to_string(n) + ".DBF").filename(), name)
            << "another copy's table was missed";
    }
    // Past all that, the listing is kept: three looks list once.
    now = 4'100'000'000;
    ListingCount counted(dir.path());
    for (int look = 0; look < 3; ++look)
        EXPECT_EQ(db.resolve("MASIK1.DBF").filename(), "Masik1.dbf");
    EXPECT_EQ(counted.count(), 1);
}

// A start as a copy makes one: the register and the other tables opened, and the copy's twelve
// scratch tables looked for, made and opened. The data folder is listed about as often as the
// start's journal looks need, not once or more for every scratch table: their names are the copy's
// own, so they need no staging folder and are looked for by their exact names.
TEST(FolderListing, AStartWithTwelveScratchTablesListsTheFolderAFewTimes) {
    TempDir dir;
    fillTable(dir.path());
    ListingCount counted(dir.path());
    Database db(dir.path());
    {
        Table t(db, kTable, tags());
        t.open();
    }
    const std::string prefix = "kelvaro-" + FolderFiles::randomName();
    for (int n = 0; n < 12; ++n) {
        const std::string name = prefix + ".Munka" + std::to_string(n) + ".dbf";
        if (!db.files().entry(name)) db.createTable(name, {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}}, Database::TableLife::Scratch);
        Table t(db, name);
        t.open();
    }
    EXPECT_LE(counted.count(), 4);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(StagingFolder::isStagingName(e.path().filename().string())) << "a staging folder left";
    // The names made are there to the look that follows.
    EXPECT_EQ(db.resolve(prefix + ".MUNKA11.DBT").filename(), prefix + ".Munka11.dbt");
}

// Another copy makes MASIK.DBF in `dir` as the folder's times are read the second time while this
// lives (a scratch table's making reads them before and after its files): read again after it.
struct MadeAsTheTimesAreRead {
    explicit MadeAsTheTimesAreRead(const fs::path& dir) {
        folder = dir;
        other = dir / "MASIK.DBF";
        reads = 0;
        listing_hooks::times = [](struct stat& st) {
            if (++reads == 2) {
                std::ofstream(other) << "x";
                ::stat(folder.c_str(), &st);
            }
        };
    }
    ~MadeAsTheTimesAreRead() { listing_hooks::times = nullptr; }
    MadeAsTheTimesAreRead(const MadeAsTheTimesAreRead&) = delete;
    MadeAsTheTimesAreRead& operator=(const MadeAsTheTimesAreRead&) = delete;
    static inline fs::path folder, other;
    static inline int reads = 0;
};

// A scratch table's names join the listing for the tidy-up only: the folder's times after the making
// are moved by another copy's change made meanwhile as by the making itself, so they vouch for no
// listing, however long after the making the next look comes (this copy held up past its clock's
// tick). A table another copy makes while a scratch table is made (before its file, or after it and
// before the folder's times are read) is found by the next look, in any case of its name, not taken
// for missing (and made twice).
TEST(FolderListing, ATableAnotherCopyMadeWhileAScratchTableWasMadeIsFound) {
    // Another copy's table appears just before the scratch table's data file is made.
    class AnotherCopyMakes : public testsupport::SystemCalls {
    public:
        fs::path other;
        int make(int dirFd, const char* name, int flags, mode_t mode) override {
            if (!other.empty() && std::string(name).find(".Munka") != std::string::npos) {
                std::ofstream(other) << "x";
                other.clear();
            }
            return SystemCalls::make(dirFd, name, flags, mode);
        }
    };
    // Or once the scratch table is made, as the making reads the folder's times (MadeAsTheTimesAreRead).
    enum class When { BeforeItsFile, AfterItsFiles };
    const struct {
        const char* what;
        When when;
        std::int64_t lookAfter; // the folder's clock past its last change at each look
    } cases[] = {
        {"before its file, looked at within the tick", When::BeforeItsFile, 5'000'000},
        {"before its file, looked at long after", When::BeforeItsFile, 900'000'000},
        {"after its files, looked at within the tick", When::AfterItsFiles, 5'000'000},
        {"after its files, looked at long after", When::AfterItsFiles, 900'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fillTable(dir.path());
        Database db(dir.path());
        const std::string name = "kelvaro-" + FolderFiles::randomName() + ".Munka.dbf";
        {
            FolderClock past(900'000'000);
            ASSERT_FALSE(db.exists(name)); // listed, past the clock's tick: the listing is kept
        }
        FolderClock clock(c.lookAfter);
        if (c.when == When::BeforeItsFile) {
            AnotherCopyMakes layer;
            layer.other = dir.path() / "MASIK.DBF";
            file_writes::setLayer(&layer);
            db.createTable(name, {{"NEV", 'C', 20, 0}}, Database::TableLife::Scratch);
            file_writes::setLayer(nullptr);
            ASSERT_TRUE(layer.other.empty());
        } else {
            MadeAsTheTimesAreRead made(dir.path());
            db.createTable(name, {{"NEV", 'C', 20, 0}}, Database::TableLife::Scratch);
            ASSERT_EQ(made.reads, 2);
        }
        ASSERT_TRUE(fs::exists(dir.path() / "MASIK.DBF"));
        EXPECT_EQ(db.resolve("masik.dbf").filename(), "MASIK.DBF") << "another copy's table was missed";
        EXPECT_THROW(db.createTable("Masik.dbf", kFields), Error);
    }
}

} // namespace
