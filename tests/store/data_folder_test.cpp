// Start-up over a data folder that a crash, a failing disk or missing rights left in a bad way.
#include "store/data_folder.h"
#include "tests/support/c_locale.h"
#include "tests/support/error_output.h"
#include "tests/support/fake_services.h"
#include "tests/support/faults.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"

#include "dbase/database.h"
#include "dbase/fault.h"
#include "dbase/table.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class InterruptedStart : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::fakeServices().reset();
        ASSERT_TRUE(tmp.isValid());
        // A whole data set, built once, to copy from.
        ASSERT_NO_THROW(store::createShippedDataSet(whole()));
        for (const auto& e : fs::directory_iterator(whole()))
            if (e.path().filename() != ".kelvaro-index")
                files.push_back(e.path().filename()); // the engine's own
        std::sort(files.begin(), files.end());
    }
    fs::path whole() const { return fs::path(tmp.path().toStdString()) / "whole"; }
    fs::path folder() const { return fs::path(tmp.path().toStdString()) / "data"; }
    fs::path staging() const { return folder() / ".kelvaro-new"; }
    testsupport::FakeServices& fake() { return testsupport::fakeServices(); }

    // What a crash leaves: the staging folder holding the files from `stagedFrom` on, and the folder
    // itself the ones before it.
    void leaveCrashed(std::size_t movedUp, std::size_t stagedFrom) {
        fs::create_directories(staging());
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (i < movedUp) fs::copy_file(whole() / files[i], folder() / files[i]);
            if (i >= stagedFrom) fs::copy_file(whole() / files[i], staging() / files[i]);
        }
    }
    // The folder holds the whole set, byte for byte, and nothing else.
    void expectWhole() {
        std::vector<fs::path> now;
        for (const auto& e : fs::directory_iterator(folder()))
            if (e.path().filename() != ".kelvaro-index") now.push_back(e.path().filename());
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now, files);
        EXPECT_TRUE(store::missingDataFiles(folder()).empty());
    }

    QTemporaryDir tmp;
    std::vector<fs::path> files;
};

} // namespace

TEST_F(InterruptedStart, AFirstStartStoppedPartWayIsFinishedOrRunAgain) {
    struct Case {
        const char* what;
        std::size_t movedUp, stagedFrom; // files[0, movedUp) in the folder, files[stagedFrom, end) staged
    };
    const std::vector<Case> cases = {
        {"stopped while the tables were written", 0, 20},
        {"stopped before anything was moved", 0, 0},
        {"stopped while the files were moved up", 17, 17},
        {"stopped after the last file was moved", 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake().reset();
        fs::remove_all(folder());
        leaveCrashed(std::min(c.movedUp, files.size()), std::min(c.stagedFrom, files.size()));
        EXPECT_TRUE(store::prepareDataFolder(folder(), fake()));
        EXPECT_TRUE(fake().messages.empty()) << fake().messages[0].text.toStdString();
        expectWhole();
    }
}

// Moved-up files and staged ones that do not make one set: nothing is guessed, and the message
// names the leftovers beside the missing files.
TEST_F(InterruptedStart, LeftoversThatDoNotMakeOneSetAreNamed) {
    leaveCrashed(10, 20); // files 10..19 are nowhere
    EXPECT_FALSE(store::prepareDataFolder(folder(), fake()));
    ASSERT_EQ(fake().messages.size(), 1u);
    const QString text = fake().messages[0].text;
    EXPECT_TRUE(text.startsWith("Hiányos az adatkönyvtár")) << text.toStdString();
    for (std::size_t i = 0; i < 20; ++i) {
        const QString name = QString::fromStdString(files[i].string());
        if (!name.endsWith(".dbf", Qt::CaseInsensitive)) continue;
        EXPECT_EQ(text.contains(name), i >= 10) << name.toStdString();
    }
    EXPECT_TRUE(text.contains("félbeszakadt első indítás maradványa")) << text.toStdString();
    EXPECT_TRUE(text.contains(".kelvaro-new")) << text.toStdString();
    EXPECT_TRUE(fs::exists(staging() / files[25])) << "left for the user to look at";
}

// A move that fails part way (a full disk) takes back what it moved: the folder is empty again and
// the next start fills it.
TEST_F(InterruptedStart, AFailedMoveIsTakenBackAndTheNextStartFillsTheFolder) {
    {
        testsupport::FailingRenames fail({12});
        EXPECT_FALSE(store::prepareDataFolder(folder(), fake()));
    }
    ASSERT_EQ(fake().messages.size(), 1u);
    EXPECT_TRUE(fake().messages[0].text.startsWith("Az adatkönyvtár nem hozható létre"))
        << fake().messages[0].text.toStdString();
    EXPECT_TRUE(fs::is_empty(folder()));
    fake().reset();
    EXPECT_TRUE(store::prepareDataFolder(folder(), fake()));
    EXPECT_TRUE(fake().messages.empty());
    expectWhole();
}

// On a file system that cannot sync folders (every folder sync fails with EINVAL) the first start
// makes the data folder whole, and its log says once, naming the data folder, that the file system
// cannot sync folders (the folder the data set is built in lies on it too); where a folder sync fails
// otherwise (EIO) it is refused as a failure.
TEST_F(InterruptedStart, AFileSystemThatCannotSyncFoldersStillGetsItsDataFolder) {
    for (const int err : {EINVAL, EIO}) {
        SCOPED_TRACE(err == EINVAL ? "EINVAL" : "EIO");
        fs::remove_all(folder());
        fake().reset();
        dbase::file_writes::forgetNoFolderSyncNote(); // a start of its own
        testsupport::ErrorOutput log;
        testsupport::FailingFolderSyncs layer(err);
        dbase::file_writes::setLayer(&layer);
        const bool made = store::prepareDataFolder(folder(), fake());
        dbase::file_writes::setLayer(nullptr);
        const std::string said = log.text();
        if (err == EINVAL) {
            EXPECT_EQ(testsupport::timesIn(said, "cannot sync folders"), 1u) << said;
            EXPECT_EQ(testsupport::timesIn(said, folder().string() +
                                                     ": the folder's file system cannot sync folders"),
                      1u)
                << said;
            EXPECT_TRUE(made);
            EXPECT_TRUE(fake().messages.empty()) << fake().messageTexts().join(" | ").toStdString();
            expectWhole();
        } else {
            EXPECT_FALSE(made);
            ASSERT_EQ(fake().messages.size(), 1u);
            EXPECT_TRUE(fake().messages[0].text.startsWith("Az adatkönyvtár nem hozható létre"))
                << fake().messages[0].text.toStdString();
        }
    }
}

// A data folder that cannot be made (its place lies under a plain file; a folder the account may
// not write) is told in the program's words with the folder and the system's text for the error, in
// the user's language: never the C++ library's English ("filesystem error: cannot create ...").
TEST_F(InterruptedStart, AFolderThatCannotBeMadeIsToldInTheUsersLanguage) {
    const fs::path root = fs::path(tmp.path().toStdString());
    ASSERT_EQ(chmod(root.c_str(), 0755), 0); // reachable by the other account
    ASSERT_EQ(testsupport::closedToOthers(root), "") << "the account must reach the test's folder";
    std::ofstream(root / "plain") << "not a folder";
    fs::create_directories(root / "closed"); // root's, 0755: another account may not write it
    struct Case {
        const char* what;
        fs::path folder;
        bool otherAccount;
        const char* c;
        const char* hungarian;
    } const cases[] = {
        {"under a plain file", root / "plain" / "share" / "kelvaro", false, "Not a directory",
         "Nem könyvtár"},
        {"in a folder the account may not write", root / "closed" / "kelvaro", true, "Permission denied",
         "Engedély megtagadva"},
    };
    for (const Case& c : cases) {
        if (c.otherAccount && !testsupport::canChangeAccount()) continue;
        for (const char* locale : testsupport::kTestLocales) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << locale);
            const testsupport::CLocale inLocale(locale);
            if (!inLocale.ok()) continue;
            fake().reset();
            const auto start = [&] {
                const bool ok = store::prepareDataFolder(c.folder, fake());
                return std::string(ok ? "starts" : "stops") + "\n" +
                       fake().messageTexts().join("\n--\n").toStdString();
            };
            const std::string seen =
                c.otherAccount ? testsupport::asAccount(testsupport::nobody(), start) : start();
            const QString system = QString::fromUtf8(std::string_view(locale) == "C" ? c.c : c.hungarian);
            EXPECT_EQ(QString::fromStdString(seen), "stops\nAz adatkönyvtár nem hozható létre: " +
                                                        QString::fromStdString(c.folder.string()) + "\n" +
                                                        system + "\n\nA program nem indítható !!!");
            EXPECT_FALSE(fs::exists(c.folder));
        }
    }
}

// The first start on a full place (XDG_DATA_HOME on a full file system, or a file size limit) is told
// with the folder the user knows and the engine's Hungarian sentence naming the file that did not
// fit, the engine's name in parentheses, as the error handler tells it, under a Hungarian desktop as
// under C: never the engine's own text, the system's English words or the hidden folder the data set
// is built in. Nothing is left in the folder.
TEST_F(InterruptedStart, AFullPlaceAtTheFirstStartIsToldInTheProgramsWords) {
    const fs::path disk = fs::path(tmp.path().toStdString()) / "disk";
    fs::create_directories(disk);
    const fs::path place = disk / "kelvaro";
    const QRegularExpression told(
        QStringLiteral(
            "^Az adatkönyvtár nem hozható létre: %1\n(A|Az) [^ /]+\\.(dbf|dbt) fájlba nem sikerült írni "
            "\\(megtelt a lemez, vagy nincs írási jog\\)\\.\n\\(DBIERR_WRITEERR\\)\n\nA program nem "
            "indítható !!!$")
            .arg(QRegularExpression::escape(QString::fromStdString(place.string()))),
        QRegularExpression::CaseInsensitiveOption);
    for (const bool fileSystem : {true, false})
        for (const char* locale : testsupport::kTestLocales) {
            SCOPED_TRACE(testing::Message()
                         << (fileSystem ? "a full file system" : "a file size limit") << ", " << locale);
            const testsupport::CLocale inLocale(locale);
            if (!inLocale.ok()) continue;
            fake().reset();
            // A small tmpfs where the system lets the tests mount one (they run as root); the file size
            // limit fills the place everywhere.
            if (fileSystem && ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) continue;
            std::optional<testsupport::FileSizeLimit> limit;
            if (!fileSystem) limit.emplace(100); // less than the first table's header
            const bool made = store::prepareDataFolder(place, fake());
            std::error_code ec;
            const bool empty = fs::is_empty(place, ec) && !ec;
            limit.reset();
            if (fileSystem) ::umount2(disk.c_str(), MNT_DETACH);
            EXPECT_FALSE(made);
            ASSERT_EQ(fake().messages.size(), 1u);
            const QString text = fake().messages[0].text;
            EXPECT_TRUE(told.match(text).hasMatch()) << text.toStdString();
            for (const char* raw : {"DBIERR_WRITEERR:", ".kelvaro", "No space", "File too large"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(raw))) << text.toStdString();
            EXPECT_TRUE(empty) << "nothing is left in the folder";
            fs::remove_all(place);
        }
}

// Another program puts files at the data set's names while the first start moves its files up: the
// move stops at the first name taken, told in the system's words naming the file where it was going
// (never the hidden folder it came from), and what it moved is taken back.
TEST_F(InterruptedStart, ANameTakenWhileTheDataSetMovesUpIsToldInTheSystemsWords) {
    for (const char* locale : testsupport::kTestLocales) {
        SCOPED_TRACE(locale);
        const testsupport::CLocale inLocale(locale);
        if (!inLocale.ok()) continue;
        fs::remove_all(folder());
        fake().reset();
        const fs::path data = folder();
        std::set<std::string> planted;
        dbase::fault::setHook([&](dbase::fault::Step step, const fs::path& to) {
            if (step == dbase::fault::Step::Rename && planted.empty())
                for (const auto& e : fs::directory_iterator(data / ".kelvaro-new"))
                    if (e.path().filename() != to.filename() && e.path().filename().string().front() != '.' &&
                        planted.insert(e.path().filename()).second)
                        std::ofstream(data / e.path().filename()) << "another program's";
            return std::error_code();
        });
        const bool made = store::prepareDataFolder(data, fake());
        dbase::fault::setHook({});
        EXPECT_FALSE(made);
        ASSERT_FALSE(planted.empty());
        const std::string taken = *planted.begin(); // the next one moved up: names go in order
        ASSERT_EQ(fake().messages.size(), 1u);
        EXPECT_EQ(fake().messages[0].text.toStdString(),
                  "Az adatkönyvtár nem hozható létre: " + data.string() + "\n" + (data / taken).string() +
                      ": " + (std::string_view(locale) == "C" ? "File exists" : "A fájl már létezik") +
                      "\n\nA program nem indítható !!!");
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(data))
            left.insert(e.path().filename().string());
        EXPECT_EQ(left, planted) << "what was moved up is taken back";
    }
}

// A folder that cannot be read is not reported as one missing every file.
TEST_F(InterruptedStart, AnUnreadableFolderIsReportedAsSuch) {
    fs::create_directories(folder());
    for (const fs::path& f : files)
        fs::copy_file(whole() / f, folder() / f);
    // Reading a folder needs a descriptor: none is left to open (as root, modes stop nothing).
    struct rlimit old {};
    getrlimit(RLIMIT_NOFILE, &old);
    const int lowest = ::dup(0);
    ::close(lowest);
    struct rlimit lim = old;
    lim.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lim), 0);
    const bool ok = store::prepareDataFolder(folder(), fake());
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_FALSE(ok);
    ASSERT_EQ(fake().messages.size(), 1u);
    const QString text = fake().messages[0].text;
    EXPECT_TRUE(text.startsWith("Az adatkönyvtár nem olvasható")) << text.toStdString();
    EXPECT_FALSE(text.contains("Config.DBF")) << text.toStdString();
    EXPECT_TRUE(store::missingDataFiles(folder()).empty()) << "nothing was touched";
}

// A data folder from before the statistics totals were widened: its scratch tables are made anew in
// the wide layout (their rows are scratch), every other table is left as it is.
TEST_F(InterruptedStart, NarrowStatisticsScratchTablesAreMadeAnew) {
    fs::create_directories(folder());
    for (const fs::path& f : files)
        fs::copy_file(whole() / f, folder() / f);
    {
        dbase::Database db(folder());
        fs::remove(db.resolve("Tmp.dbf"));
        db.createTable("Tmp.dbf", {{"CARA", 'C', 60, 0, 0},
                                   {"CARB", 'C', 60, 0, 0},
                                   {"CARC", 'C', 60, 0, 0},
                                   {"NUMA", 'N', 11, 0, 0},
                                   {"NUMB", 'N', 11, 0, 0},
                                   {"NUMC", 'N', 11, 0, 0},
                                   {"NUMD", 'N', 11, 0, 0}});
        dbase::Table t(db, "Tmp.dbf");
        t.open();
        t.append();
        t.setString("CARA", "old");
        t.post();
    }
    std::ifstream hw(folder() / "Hardver.dbf", std::ios::binary);
    const std::string hardver{std::istreambuf_iterator<char>(hw), {}};
    EXPECT_TRUE(store::prepareDataFolder(folder(), fake()));
    dbase::Database db(folder());
    for (const char* name : {"Tmp.dbf", "Stat_tmp.DBF"}) {
        dbase::Table t(db, name);
        t.open();
        EXPECT_EQ(t.field(std::string(name) == "Tmp.dbf" ? "NUMD" : "ERT").length, 20) << name;
        EXPECT_EQ(t.recordCount(), 0u) << name;
    }
    std::ifstream hw2(folder() / "Hardver.dbf", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(hw2), {}), hardver);
}

// Every copy makes files of its own in the folder and takes the commit lock in the engine's hidden
// folder: where the user may not, the message names the folder or file, its owner and the right
// missing (reading, where another account's umask made its hidden folder private), and the program
// does not start. Tables the user may only read are no obstacle.
TEST_F(InterruptedStart, AFolderWhereNoFileMayBeMadeIsNamedWithTheMissingRight) {
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    ASSERT_EQ(chmod(tmp.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(testsupport::closedToOthers(tmp.path().toStdString()), "")
        << "the account must reach the test's folder";
    const fs::path index = folder() / ".kelvaro-index";
    struct Case {
        const char* what;
        std::function<void()> arrange; // as root, after the set is copied in
        bool starts;
        QString named;  // the path the message names
        QString first;  // the message's first words
        QString right;  // the right it names
    };
    const auto native = [](const fs::path& p) { return QString::fromStdString(p.string()); };
    const std::vector<Case> cases = {
        {"a folder the user may not write", [&] { chmod(folder().c_str(), 0555); }, false, native(folder()),
         "Ebben a könyvtárban nincs joga fájlt létrehozni", "írási jog a könyvtárra"},
        {"the hidden folder of another account, 0755",
         [&] {
             chmod(folder().c_str(), 0777);
             fs::create_directory(index);
             chmod(index.c_str(), 0755);
         },
         false, native(index), "Ebben a könyvtárban nincs joga fájlt létrehozni", "írási jog a könyvtárra"},
        {"the hidden folder another account made under umask 077, 2700",
         [&] {
             chmod(folder().c_str(), 0777);
             fs::create_directory(index);
             chmod(index.c_str(), 02700);
         },
         false, native(index), "Ezt a könyvtárat nem olvashatja", "olvasási jog a könyvtárra"},
        {"the commit lock file of another account, 0644",
         [&] {
             chmod(folder().c_str(), 0777);
             fs::create_directory(index);
             chmod(index.c_str(), 0777);
             std::ofstream(index / "kelvaro.lck").put('\0');
             chmod((index / "kelvaro.lck").c_str(), 0644);
         },
         false, native(index / "kelvaro.lck"), "Ehhez a fájlhoz nincs írási joga", "írási jog a fájlra"},
        {"a writable folder of tables the user may only read",
         [&] {
             chmod(folder().c_str(), 0777);
             for (const fs::path& f : files)
                 chmod((folder() / f).c_str(), 0444);
         },
         true, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        fs::create_directories(folder());
        for (const fs::path& f : files)
            fs::copy_file(whole() / f, folder() / f);
        c.arrange();
        fake().reset();
        const std::string seen = testsupport::asAccount(testsupport::nobody(), [&] {
            const bool ok = store::prepareDataFolder(folder(), fake());
            return std::string(ok ? "starts" : "stops") + "\n" + fake().messageTexts().join("\n--\n").toStdString();
        });
        const QString text = QString::fromStdString(seen);
        if (c.starts) {
            EXPECT_EQ(seen, "starts\n");
            continue;
        }
        EXPECT_TRUE(text.startsWith("stops\n" + c.first + ": " + c.named + "\nTulajdonosa: root\n")) << seen;
        EXPECT_TRUE(text.contains("Hiányzó jog: " + c.right)) << seen;
        EXPECT_TRUE(text.endsWith("nem indítható !!!")) << seen;
        EXPECT_FALSE(text.contains("--")) << "one message";
        chmod(folder().c_str(), 0755);
    }
}

// A link another account put at the engine's hidden folder or the first start's staging folder: the
// program follows neither, names the link in the user's words and does not start; what the link
// points to is left as it was.
TEST_F(InterruptedStart, ALinkAtAFolderOfTheEngineIsNamedAndNotFollowed) {
    const fs::path elsewhere = fs::path(tmp.path().toStdString()) / "private";
    struct Case {
        const char* what;
        fs::path link;
        QString first; // the message's first words
    };
    const Case cases[] = {
        {"the hidden folder", folder() / ".kelvaro-index",
         "stops\nAz adatkönyvtárban ez nem közönséges állomány vagy könyvtár, hanem hivatkozás (link)"},
        {"the staging folder of a first start", staging(),
         "stops\nAz adatkönyvtár félbeszakadt létrehozása nem fejezhető be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder());
        fs::remove_all(elsewhere);
        fs::create_directories(folder());
        fs::create_directories(elsewhere);
        chmod(elsewhere.c_str(), 0700);
        for (const fs::path& f : files)
            fs::copy_file(whole() / f, folder() / f);
        fs::create_directory_symlink(elsewhere, c.link);
        fake().reset();
        const bool ok = store::prepareDataFolder(folder(), fake());
        const QString text = QString(ok ? "starts" : "stops") + "\n" + fake().messageTexts().join("\n--\n");
        EXPECT_TRUE(text.startsWith(c.first)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(c.link.string()))) << text.toStdString();
        EXPECT_TRUE(fs::is_empty(elsewhere));
        EXPECT_EQ(fs::status(elsewhere).permissions(), fs::perms::owner_all);
    }
}
