// A new data folder, the data module over it, and the start-up check of a data folder.
#include "dbase/fault.h"
#include "dbase/file_writes.h"
#include "store/catalogue.h"
#include "store/data_folder.h"
#include "store/data_module.h"
#include "store/own_tables.h"
#include "store/shipped_csv.h"
#include "tests/support/fake_services.h"
#include "tests/support/faults.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using store::catalogue;
using store::TDataModule2;

namespace {

// Reads in binary mode, so the bytes come back exactly as they lie on disk. A file that cannot be
// opened gives an empty string, not an error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shipped CSV rows as the tables hold them: letters outside Windows-1250 lose their accent.
std::string folded(std::string csv) {
    // The search starts from the front after each replacement and still ends, because no
    // replacement holds the text searched for. The lengths differ in UTF-8 (two bytes become one),
    // so the replacement goes by from.size().
    for (auto [from, to] : {std::pair<std::string, std::string>{"Å", "A"}, {"ã", "a"}})
        for (std::size_t p; (p = csv.find(from)) != std::string::npos;)
            csv.replace(p, from.size(), to);
    return csv;
}

// Keyed by component name, not by file name. A table that is not listed here is expected to have
// no rows.
const std::map<std::string, std::uint32_t> shippedRows = {
    {"tbl_Irsz", 3571}, {"tbl_Orsz", 250}, {"tbl_Nevnap", 366}};

// Names, sizes and modification times of a folder's entries: what "nothing written" compares.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> snapshot(const fs::path& folder) {
    // The map sorts by name, so two snapshots compare equal whatever order the folder was listed
    // in. A file rewritten with the same size still shows through its modification time.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> s;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename() != ".kelvaro-index") // the engine's own hidden folder
            s[e.path().filename().string()] = {e.file_size(), e.last_write_time()};
    return s;
}

// Each test gets its own temporary folder, removed with the fixture. The "data" folder below it
// does not exist until the test or the code under test makes it.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake services are shared by the tests, and the tests count messages from zero, so
        // whatever an earlier test recorded has to go first.
        testsupport::fakeServices().reset();
        ASSERT_TRUE(tmp.isValid());
    }
    fs::path path(const char* name = "data") const { return fs::path(tmp.path().toStdString()) / name; }
    testsupport::FakeServices& fake() { return testsupport::fakeServices(); }

    QTemporaryDir tmp;
};

} // namespace

TEST_F(DataFolder, NewFolderOpensWithEveryTableEmptyOrShippedFilled) {
    // The folder does not exist at this point, so this covers making it as well as filling it.
    ASSERT_TRUE(store::prepareDataFolder(path(), fake()));
    EXPECT_TRUE(fake().messages.empty());
    EXPECT_TRUE(store::missingDataFiles(path()).empty());

    TDataModule2 dm(path());
    // The global accessor must give the module that is alive now, not a copy of it.
    EXPECT_EQ(&store::DataModule2(), &dm);
    ASSERT_EQ(dm.tables().size(), 46u);
    for (std::size_t i = 0; i < catalogue().size(); ++i) {
        const store::TableDef& def = catalogue()[i];
        // tables() runs in catalogue order, so one index pairs a table with its definition. The
        // lookups by name below confirm that pairing.
        dbase::Table* t = dm.tables()[i];
        SCOPED_TRACE(def.component);
        EXPECT_EQ(dm.table(def.component), t);
        EXPECT_EQ(dm.table(def.dataSource), t);
        // A staging or scratch table is opened from this copy's own file of it.
        EXPECT_EQ(store::catalogueFileName(t->fileName()), def.fileName);
        // Comparing the two booleans checks both directions: a per-copy table must have a file
        // name of its own, and any other table must keep the catalogue's name.
        EXPECT_EQ(t->fileName() != def.fileName, def.perCopy);
        EXPECT_TRUE(t->active());
        EXPECT_FALSE(t->exclusive());
        EXPECT_EQ(t->indexName(), def.defaultIndex);
        EXPECT_EQ(t->masterSource(), def.masterComponent.empty() ? nullptr : dm.table(def.masterComponent));
        EXPECT_EQ(t->masterFields(), def.masterFields);
        const auto shipped = shippedRows.find(def.component);
        EXPECT_EQ(t->recordCount(), shipped == shippedRows.end() ? 0u : shipped->second);
        if (shipped != shippedRows.end()) {
            EXPECT_FALSE(t->eof()) << "on its first record";
        }
    }
    EXPECT_EQ(dm.dsr_Tmp, &dm.tbl_tmp);
    EXPECT_EQ(dm.table("tbl_Nincs"), nullptr);

    // Looked up the way the forms look them up.
    dm.tbl_Orsz.setIndexName("KOD");
    // findKey searches the index in use, which is why the index is chosen first for this table and
    // for tbl_Irsz. tbl_Nevnap is searched through its default index.
    ASSERT_TRUE(dm.tbl_Orsz.findKey(std::string("HUN")));
    EXPECT_EQ(dm.tbl_Orsz.asString("MEGNEV"), "Magyarország");
    EXPECT_EQ(dm.tbl_Orsz.asString("JEL"), "HU");
    ASSERT_TRUE(dm.tbl_Orsz.findKey(std::string("ALA")));
    // The shipped text has an accented first letter that Windows-1250 cannot hold, so the stored
    // name begins with a plain A. The Hungarian letters checked around it are in that code page
    // and must come back unchanged.
    EXPECT_EQ(dm.tbl_Orsz.asString("MEGNEV"), "Aland");
    ASSERT_TRUE(dm.tbl_Nevnap.findKey(std::string("02.29")));
    EXPECT_EQ(dm.tbl_Nevnap.asString("NEV"), "Elemér");
    dm.tbl_Irsz.setIndexName("IRSZ");
    ASSERT_TRUE(dm.tbl_Irsz.findKey(std::string("8000")));
    EXPECT_EQ(dm.tbl_Irsz.asString("TELEP"), "Székesfehérvár");
    EXPECT_EQ(dm.tbl_Irsz.asString("TELK"), "22");
}

// A start lists the data folder a few times, whatever number of scratch tables the copy makes: their
// names are the copy's own, so they need no staging folder and are looked for by their exact names.
TEST_F(DataFolder, AStartListsTheDataFolderAFewTimes) {
    ASSERT_TRUE(store::prepareDataFolder(path(), fake()));
    // The hook below captures nothing, so what it reads and counts is static. Both are set again
    // on each run because statics outlive a test that is repeated in one process.
    static fs::path folder;
    static int listings = 0;
    folder = fs::canonical(path());
    listings = 0;
    dbase::fault::listingStops = [](const fs::path& listed, std::size_t read) {
        std::error_code ec;
        // Only a call with nothing read yet is counted, so one listing counts once however many
        // entries it goes on to read. The error code keeps equivalent() from throwing when the
        // listed folder cannot be examined.
        if (read == 0 && fs::equivalent(listed, folder, ec)) ++listings;
        return 0;
    };
    {
        TDataModule2 dm(path());
        EXPECT_TRUE(dm.tbl_tmp.active());
    }
    // The hook is global, so it is taken off before the checks and does not count listings made by
    // later tests.
    dbase::fault::listingStops = nullptr;
    // The lower bound proves that the hook was reached. Without it, a hook that is never called
    // would satisfy the upper bound with a count of 0.
    EXPECT_GT(listings, 0);
    EXPECT_LE(listings, 10);
    for (const auto& e : fs::directory_iterator(path()))
        EXPECT_EQ(e.path().filename().string().rfind(".kelvaro-stage-", 0), std::string::npos) << e.path();
}

// A start over a folder that cannot be synced (EIO), where one table's unfinished flag is left (its
// unit's journal removed, the folder sync after it failed) beside a journal of another table put there
// (whole, as a gone copy leaves one): the start opens every table, the flagged one reading its rows as
// they are.
TEST_F(DataFolder, AStartBesideAJournalOfAnotherTableNeedsNoFolderSync) {
    ASSERT_TRUE(store::prepareDataFolder(path(), fake()));
    {
        // The module lives in a block of its own so that the table is closed before its header is
        // changed by hand below. The row posted here is the one looked for after the faulty start.
        TDataModule2 dm(path());
        dm.tbl_Hardver.insert();
        dm.tbl_Hardver.setInt("SORSZ", 7);
        dm.tbl_Hardver.setString("MEGNEV", "Hetedik");
        dm.tbl_Hardver.post();
    }
    const auto flag = [](const fs::path& table) {
        // Opening for both reading and writing keeps the contents; opening for output alone would
        // empty the table. Byte 14 of a dBASE header is the flag for an unfinished transaction.
        std::fstream f(table, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(14);
        f.put('\x01');
    };
    flag(path() / "Hardver.dbf");
    // A whole journal of another table (its header written as it is).
    std::string header(32, '\0');
    // Takes the first 32 bytes as they are on disk, so that replaying the journal would change
    // nothing in that table.
    std::ifstream(path() / "Szoftver.dbf", std::ios::binary).read(header.data(), 32);
    std::string journal = "KVJNL001";
    // Appends the low n bytes of v, least significant first. For example, put(12, 2) appends 0C
    // 00, the length of the name "Szoftver.dbf", and put(32, 4) appends 20 00 00 00, the length of
    // the header copy.
    const auto put = [&journal](std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            journal += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    journal += '\x01';
    put(12, 2);
    journal += "Szoftver.dbf";
    put(0, 8);
    put(32, 4);
    journal += header;
    journal += "END!";
    put(1, 8);
    std::uint64_t hash = 1469598103934665603ull;
    // The hash covers every byte put in so far, the end mark and the number after it included, so
    // it must be worked out before it is appended itself. Reading the bytes as unsigned keeps
    // those above 127 from being sign-extended, and the multiplication wraps at 64 bits.
    for (unsigned char c : journal) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    put(hash, 8);
    // The stream is a temporary that is closed at the end of this statement, so the journal is
    // complete on disk before the start looks at the folder.
    std::ofstream(path() / "kelvaro-999999-0123456789abcdef.jnl", std::ios::binary) << journal;

    // From here until the layer is taken off, folder syncs fail with EIO. The files above were
    // prepared before that, so the failures meet only the start and the closing of the module.
    testsupport::FailingFolderSyncs layer(EIO);
    dbase::file_writes::setLayer(&layer);
    try {
        // Declared inside the try block, so the module is closed while the layer is still in
        // place. An exception becomes a test failure, and control still reaches the line that
        // removes the layer.
        TDataModule2 dm(path());
        EXPECT_TRUE(dm.tbl_Hardver.active());
        EXPECT_TRUE(dm.tbl_Szoftver.active());
        dm.tbl_Hardver.last();
        EXPECT_EQ(dm.tbl_Hardver.asString("MEGNEV"), "Hetedik");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the start failed: " << e.what();
    }
    // The layer is a local object and the engine holds only a pointer to it, so the pointer must
    // be cleared before the test returns.
    dbase::file_writes::setLayer(nullptr);
}

// Another dBASE reader sees every file with the catalogue's fields, and the shipped rows in full.
TEST_F(DataFolder, Python3DbfreadReadsEveryShippedFile) {
    QProcess probe;
    probe.start("/usr/bin/python3", {"-c", "import dbfread"});
    // Three cases lead to a skip: Python cannot be started or takes over 30 seconds, it ends
    // abnormally, or the import fails with a non-zero exit code.
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP()
            << "/usr/bin/python3 has no dbfread; install python3-dbfread (scripts/setup does) to include it";

    ASSERT_NO_THROW(store::createShippedDataSet(path()));
    static const char* script = R"py(
import os, sys, dbfread
folder = sys.argv[1]
for name in sys.argv[2:]:
    t = dbfread.DBF(os.path.join(folder, name), encoding='cp1250', load=True, ignorecase=False)
    print('T|%s|%d|%s' % (name, len(t.records),
          ','.join('%s:%s:%d:%d' % (f.name, f.type, f.length, f.decimal_count) for f in t.fields)))
    if name in ('Irsz.DBF', 'Orsz.dbf', 'Nevn.DBF'):
        print(';'.join(t.field_names))
        for r in t.records:
            print(';'.join(r[n] for n in t.field_names))
)py";
    // With -c, Python puts "-c" itself in sys.argv[0], so the folder arrives as argv[1] and the
    // file names from argv[2] on.
    QStringList args{"-c", script, QString::fromStdString(path().string())};
    for (const auto& t : catalogue())
        args << QString::fromStdString(t.fileName);
    QProcess py;
    py.start("/usr/bin/python3", args);
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const std::string out = py.readAllStandardOutput().toStdString();

    std::istringstream lines(out);
    std::map<std::string, std::string> shipped; // file -> its rows as CSV
    std::string line, current;
    int tables = 0;
    while (std::getline(lines, line)) {
        // A line starting with "T|" opens a table, and any other line belongs to the table opened
        // last. getline drops the line end, so it is put back to make the collected text
        // comparable with the shipped CSV, heading line included.
        if (line.rfind("T|", 0) != 0) {
            shipped[current] += line + "\n";
            continue;
        }
        ++tables;
        // Past the "T|", a line such as "T|Irsz.DBF|3571|..." splits into the file name, the count
        // "3571" and the field list. The last getline has no separator and takes the whole rest of
        // the line.
        std::istringstream parts(line.substr(2));
        std::string file, count, fields;
        std::getline(parts, file, '|');
        std::getline(parts, count, '|');
        std::getline(parts, fields);
        current = file;
        const store::TableDef* def = nullptr;
        for (const auto& t : catalogue())
            if (t.fileName == file) def = &t;
        // An assertion, because def is dereferenced just below.
        ASSERT_NE(def, nullptr) << file;
        std::string expected;
        // Builds the same name:type:length:decimals list as the script prints, joined by commas,
        // so a field that is missing, added or out of order shows up as a text difference.
        for (const auto& f : def->fields)
            expected += (expected.empty() ? "" : ",") + f.name + ":" + f.type + ":" +
                        std::to_string(f.length) + ":" + std::to_string(f.decimals);
        EXPECT_EQ(fields, expected) << file;
        const auto rows = shippedRows.find(def->component);
        EXPECT_EQ(count, std::to_string(rows == shippedRows.end() ? 0u : rows->second)) << file;
    }
    // Without this count, a script that printed too few tables would pass, since the checks in the
    // loop run only for tables that were printed.
    EXPECT_EQ(tables, 46);
    EXPECT_EQ(shipped["Irsz.DBF"], folded(store::shipped::irszCsv));
    EXPECT_EQ(shipped["Orsz.dbf"], folded(store::shipped::orszCsv));
    EXPECT_EQ(shipped["Nevn.DBF"], folded(store::shipped::nevnCsv));
}

TEST_F(DataFolder, EmptyFolderIsFilledAndACompleteOneIsUsedAsItIs) {
    fs::create_directories(path());
    ASSERT_TRUE(store::prepareDataFolder(path(), fake()));
    EXPECT_TRUE(store::missingDataFiles(path()).empty());
    std::size_t memoFiles = 0;
    // Adds 1 for a table with at least one memo field, however many it has, because such a table
    // has a single memo file beside it.
    for (const auto& t : catalogue())
        memoFiles += std::any_of(t.fields.begin(), t.fields.end(), [](const auto& f) { return f.isMemo(); });
    EXPECT_EQ(snapshot(path()).size(), 46u + memoFiles) << "the tables and their memo files, nothing else";

    // Names are matched case-insensitively; a complete folder is left alone.
    fs::rename(path() / "Config.DBF", path() / "config.dbf");
    // Taken after the rename, so a second Config.DBF written beside config.dbf would show as an
    // extra entry.
    const auto before = snapshot(path());
    EXPECT_TRUE(store::prepareDataFolder(path(), fake()));
    EXPECT_EQ(snapshot(path()), before);
    EXPECT_TRUE(fake().messages.empty());
}

TEST_F(DataFolder, IncompleteFolderIsRefusedWithOneMessageAndNothingWritten) {
    ASSERT_NO_THROW(store::createShippedDataSet(path()));
    fs::remove(path() / "Tmp.dbf");
    fs::remove(path() / "Hardver_Fh.DBF");
    // Taken after the two files are removed, so putting either of them back would count as a
    // change.
    const auto before = snapshot(path());

    EXPECT_FALSE(store::prepareDataFolder(path(), fake()));
    // Two files are missing, yet there must be one message that names both.
    ASSERT_EQ(fake().messages.size(), 1u);
    const QString text = fake().messages[0].text;
    EXPECT_EQ(fake().messages[0].caption, "Hiba történt:");
    EXPECT_TRUE(text.contains("Tmp.dbf")) << text.toStdString();
    EXPECT_TRUE(text.contains("Hardver_Fh.DBF")) << text.toStdString();
    EXPECT_FALSE(text.contains("Config.DBF")) << "only the missing files are listed";
    EXPECT_EQ(snapshot(path()), before);
    // The vectors are compared in order, so the order in which missing files are reported is part
    // of what is checked.
    EXPECT_EQ(store::missingDataFiles(path()), (std::vector<std::string>{"Hardver_Fh.DBF", "Tmp.dbf"}));
}

TEST_F(DataFolder, FolderHoldingOtherThingsIsNotFilled) {
    fs::create_directories(path());
    std::ofstream(path() / "notes.txt") << "x";
    // The folder holds no table at all, but unlike an empty one it must not be filled: someone
    // else's files are in it.
    EXPECT_FALSE(store::prepareDataFolder(path(), fake()));
    EXPECT_EQ(fake().messages.size(), 1u);
    EXPECT_EQ(snapshot(path()).size(), 1u);
    // A file where the folder should be.
    std::ofstream(path("file")) << "x";
    EXPECT_FALSE(store::prepareDataFolder(path("file"), fake()));
    // Messages add up within a test, so 2 means one for each refusal.
    EXPECT_EQ(fake().messages.size(), 2u);
}

TEST_F(DataFolder, ShippedSetIsNotWrittenOverExistingFiles) {
    fs::create_directories(path());
    // The name differs in case from the catalogue's Config.DBF. On a case-sensitive file system, a
    // check for the exact name would miss it and write a second file beside it.
    std::ofstream(path() / "CONFIG.DBF") << "mine";
    EXPECT_ANY_THROW(store::createShippedDataSet(path()));
    EXPECT_EQ(readFile(path() / "CONFIG.DBF"), "mine");
    // The refusal must come before anything is written, or whatever was written must be gone
    // again: just the one file may remain.
    EXPECT_EQ(snapshot(path()).size(), 1u);
}

namespace {

// Sets or unsets environment variables for one scope and puts back what was there before.
class EnvironmentScope {
public:
    ~EnvironmentScope() {
        // Undone in reverse, so that a variable set twice ends with its first value. If HOME was
        // /a and is set to /b and then /c, the saved values are /a and /b; putting back /b and
        // then /a leaves /a.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->set) qputenv(it->name, it->value);
            else qunsetenv(it->name);
        }
    }
    void set(const char* name, const char* value) {
        // Has to come before the change, or the new value would be saved as the old one.
        save(name);
        // A null value unsets the variable, while "" sets it to an empty text. The cases below
        // tell the two apart.
        if (value) qputenv(name, value);
        else qunsetenv(name);
    }

private:
    // The name is kept as a pointer and must outlive the scope; string literals do. The flag is
    // needed because qgetenv gives an empty value both for an unset variable and for one set to
    // nothing.
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    void save(const char* name) { saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)}); }
    std::vector<Saved> saved_;
};

} // namespace

TEST_F(DataFolder, BoundFromTheEnvironmentXdgOrTheHomeFolder) {
    // Paths below: "@" stands for the test's temporary folder (the home folder is "@/home").
    struct Case {
        const char* what;
        const char* kelvaroData; // nullptr: unset
        const char* xdgDataHome; // nullptr: unset
        bool oldHoldsData;       // ~/.local/share/kelvaro holds a table
        const char* newHolds;    // what $XDG_DATA_HOME/kelvaro holds: nullptr (absent), "" (empty), a file
                                 // name; "=file": it is a plain file
        const char* expected;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME unset", nullptr, nullptr, false, nullptr, "@/home/.local/share/kelvaro"},
        {"XDG_DATA_HOME empty", nullptr, "", false, nullptr, "@/home/.local/share/kelvaro"},
        {"XDG_DATA_HOME relative", nullptr, "xdg/data", false, nullptr, "@/home/.local/share/kelvaro"},
        {"XDG_DATA_HOME absolute", nullptr, "@/xdg", false, nullptr, "@/xdg/kelvaro"},
        {"absolute, new place already used", nullptr, "@/xdg", false, "CONFIG.DBF", "@/xdg/kelvaro"},
        {"old folder has data, new absent", nullptr, "@/xdg", true, nullptr, "@/home/.local/share/kelvaro"},
        {"old folder has data, new empty", nullptr, "@/xdg", true, "", "@/home/.local/share/kelvaro"},
        {"old has data, new only other things", nullptr, "@/xdg", true, "notes.txt",
         "@/home/.local/share/kelvaro"},
        {"both hold data: the new place wins", nullptr, "@/xdg", true, "config.dbf", "@/xdg/kelvaro"},
        {"a file at the new place is the user's to see", nullptr, "@/xdg", true, "=file", "@/xdg/kelvaro"},
        {"old data under an unset XDG_DATA_HOME", nullptr, nullptr, true, nullptr,
         "@/home/.local/share/kelvaro"},
        {"KELVARO_DATA wins", "/srv/kelvaro/adat", "@/xdg", true, "CONFIG.DBF", "/srv/kelvaro/adat"},
        {"KELVARO_DATA empty counts as unset", "", "@/xdg", false, nullptr, "@/xdg/kelvaro"},
    };
    const std::string root = tmp.path().toStdString();
    // Only an "@" in first place is replaced, so the relative "xdg/data" and the absolute
    // "/srv/kelvaro/adat" pass through unchanged.
    const auto resolve = [&](std::string p) {
        if (!p.empty() && p[0] == '@') p.replace(0, 1, root);
        return p;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both places are cleared for each case, so no folder left by the case before can sway the
        // choice.
        fs::remove_all(root + "/home");
        fs::remove_all(root + "/xdg");
        fs::create_directories(root + "/home");
        if (c.oldHoldsData) {
            fs::create_directories(root + "/home/.local/share/kelvaro");
            // The content is not a table. The name alone has to make the folder count as holding
            // data.
            std::ofstream(root + "/home/.local/share/kelvaro/Config.dbf") << "x";
        }
        if (c.newHolds && std::string(c.newHolds) == "=file") {
            fs::create_directories(root + "/xdg");
            std::ofstream(root + "/xdg/kelvaro") << "x";
        } else if (c.newHolds) {
            fs::create_directories(root + "/xdg/kelvaro");
            // An empty name stops after making the folder, which gives the "new empty" case.
            if (*c.newHolds) std::ofstream(root + "/xdg/kelvaro/" + c.newHolds) << "x";
        }
        // Made anew in each round, so the real environment is back before the next case sets its
        // own.
        EnvironmentScope env;
        env.set("HOME", resolve("@/home").c_str());
        env.set("KELVARO_DATA", c.kelvaroData);
        env.set("XDG_DATA_HOME", c.xdgDataHome ? resolve(c.xdgDataHome).c_str() : nullptr);
        EXPECT_EQ(store::dataFolderPath(), fs::path(resolve(c.expected)));
        // Choosing a folder makes and moves nothing.
        EXPECT_EQ(fs::exists(root + "/xdg"), c.newHolds != nullptr);
    }
}

// A folder at the new place that this account may not read is not passed over for the old one: the
// start then names it as unreadable.
TEST_F(DataFolder, AnUnreadableNewPlaceStaysTheDataFolder) {
    // Root is needed to switch accounts, and the switch is needed because root may read a folder
    // whatever its permissions say.
    KELVARO_SKIP_UNLESS_ROOT("to take on an ordinary account");
    const std::string root = tmp.path().toStdString();
    // QTemporaryDir makes its folder for the owner alone. Without this, the other account could
    // not reach either place, and the test would not be about the new one.
    fs::permissions(root, fs::perms(0755));
    ASSERT_EQ(testsupport::closedToOthers(root), "") << "the account must reach the test's folder";
    fs::create_directories(root + "/home/.local/share/kelvaro");
    std::ofstream(root + "/home/.local/share/kelvaro/Config.dbf") << "x";
    fs::create_directories(root + "/xdg/kelvaro");
    // Closed only after the folder is made; the old place stays readable and holds a table, so it
    // is the tempting wrong answer.
    fs::permissions(root + "/xdg/kelvaro", fs::perms::none);
    EnvironmentScope env;
    env.set("HOME", (root + "/home").c_str());
    env.set("KELVARO_DATA", nullptr);
    env.set("XDG_DATA_HOME", (root + "/xdg").c_str());
    EXPECT_EQ(testsupport::asAccount(testsupport::nobody(), [] { return store::dataFolderPath().string(); }),
              root + "/xdg/kelvaro");
}

// --- Master links ------------------------------------------------------------------------------

namespace {

// One master-detail pair with the key field on each side, which may have different names. The flag
// says whether the key is a number or a text, and setKey and key go by it.
struct Link {
    const char* master;
    const char* masterField;
    const char* detail;
    const char* detailField;
    bool integer;
};

const Link links[] = {
    {"tbl_Hardver", "SORSZ", "tbl_Hardver_tet", "SORSZ", true},
    {"tbl_Hardver", "SORSZ", "tbl_Hardver_fh", "SORSZ", true},
    {"tbl_Hardver_elem", "MEGNEV", "tbl_Hardver_elem_tet", "MEGNEV", false},
    {"tbl_Hardver_elem", "MEGNEV", "tbl_Rakt_mozg", "MEGN", false},
    {"tbl_Szla", "SZLASZ", "tbl_Szla_Tet", "SZLASZ", false},
    {"tbl_Szoftver", "SORSZ", "tbl_Szoftver_szg", "SZVSORSZ", true},
    {"tbl_Szoftver", "SORSZ", "tbl_Szoftver_elem", "SZVSORSZ", true},
    {"tbl_Jav_karb", "DATSORSZ", "tbl_Jav_karb_muv", "DATSORSZ", false},
};

// Text keys in master order; the first is the start of the second, as the repair keys of device 1
// and device 12 on one day are, and must still not show the second's rows.
const char* const textKeys[] = {"2024.03.011", "2024.03.0112"};

void setKey(dbase::Table& t, const char* field, const Link& l, int k) {
    // k counts from 0, so k = 0 gives the number 1 or the first text key, and k = 1 gives 2 or the
    // second.
    if (l.integer)
        t.setInt(field, k + 1);
    else
        t.setString(field, textKeys[k]);
}

std::string key(dbase::Table& t, const char* field, const Link& l) {
    // Numbers are turned into text so that both kinds of key can be compared as strings.
    return l.integer ? std::to_string(t.asInt(field)) : t.asString(field);
}

// The keys of every row the detail shows.
std::vector<std::string> detailKeys(dbase::Table& d, const Link& l) {
    std::vector<std::string> keys;
    // Moves the detail's own position and leaves it at the end. The master is not touched, so the
    // rows shown stay those of its current record.
    for (d.first(); !d.eof(); d.next())
        keys.push_back(key(d, l.detailField, l));
    return keys;
}

} // namespace

TEST_F(DataFolder, MasterLinksShowOnlyTheMastersRows) {
    ASSERT_NO_THROW(store::createShippedDataSet(path()));
    {
        TDataModule2 dm(path());
        for (const Link& l : links) {
            SCOPED_TRACE(l.detail);
            dbase::Table& m = *dm.table(l.master);
            dbase::Table& d = *dm.table(l.detail);
            // Filling a shared master again for its second link would double its records, and
            // next() would then no longer be sure to reach the second key.
            if (m.recordCount() == 0) // a master shared by two links is filled once
                for (int k = 0; k < 2; ++k) {
                    m.insert();
                    setKey(m, l.masterField, l, k);
                    m.post();
                }
            // Rows of the second master record first, so record order differs from key order.
            for (int k : {1, 0, 1, 1, 0}) {
                d.insert();
                setKey(d, l.detailField, l, k);
                d.post();
            }
            const std::string k0 = l.integer ? "1" : textKeys[0], k1 = l.integer ? "2" : textKeys[1];
            m.first();
            EXPECT_EQ(key(m, l.masterField, l), k0);
            // The detail is not touched after the master moves; it has to follow by itself. Of the
            // five rows, two carry the first key and three the second. For text keys, a match on
            // the beginning alone would show all 5 here, because "2024.03.0112" starts with
            // "2024.03.011".
            EXPECT_EQ(d.recordCount(), 2u);
            EXPECT_EQ(detailKeys(d, l), std::vector<std::string>(2, k0));
            m.next();
            EXPECT_EQ(d.recordCount(), 3u);
            EXPECT_EQ(detailKeys(d, l), std::vector<std::string>(3, k1));
            m.first();
            EXPECT_EQ(detailKeys(d, l), std::vector<std::string>(2, k0)) << "after the master moves back";
        }
    }
    // Opened again: each detail shows the rows of its master's first record.
    TDataModule2 dm(path());
    // The first module was closed at the end of its block, so these rows come from the files. No
    // master is moved here: opening alone must put it on its first record and limit the detail to
    // that record's rows.
    for (const Link& l : links) {
        SCOPED_TRACE(l.detail);
        dbase::Table& m = *dm.table(l.master);
        dbase::Table& d = *dm.table(l.detail);
        EXPECT_EQ(key(m, l.masterField, l), l.integer ? "1" : textKeys[0]);
        EXPECT_EQ(d.recordCount(), 2u);
        // Checked before detailKeys, which calls first() itself and would hide a detail that was
        // opened at its end.
        EXPECT_FALSE(d.eof()) << "on its first row";
        EXPECT_EQ(detailKeys(d, l), std::vector<std::string>(2, key(m, l.masterField, l)));
    }
}
