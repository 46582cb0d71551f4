// A staging folder is used through the descriptor that was checked when it was made: another member
// of the group that shares the data folder may rename it away within the data folder and put another
// entry at its name, at any moment from its making to its removal. What stands at the fresh name
// before it is opened is checked (a folder of this account's that no one else may enter, and whose
// lock file this maker makes); once opened, a folder renamed away changes nothing: a pack completes
// from the folder it wrote in, and whatever was put at the name is left as it stands.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/file_lock.h"
#include "dbase/folder_files.h"
#include "dbase/staging_folder.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// What a case puts at the fresh name once the staging folder made there is renamed away to "elvitt".
std::function<void(const fs::path& at)> planting;
fs::path plantedAt;
void plantOnce(const fs::path& fresh) {
    staging_hooks::afterMaking = nullptr;
    plantedAt = fresh;
    fs::rename(fresh, fresh.parent_path() / "elvitt");
    planting(fresh);
}

// Between the making of the fresh folder and its opening, another entry takes its name. Only a
// private folder of this account's, whose lock file no one made before, is taken: else what was put
// there is left as it stands (to its owner) and another folder is made and used, so the operation
// goes on. Nothing is made in what was put there.
TEST(StagingFolder, AnEntryPutAtTheFreshNameBeforeItIsOpenedIsNotTaken) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& at)> plant;
        bool needsRoot = false;
    };
    int heldLock = -1;
    const std::vector<Case> cases = {
        {"a private folder of another account",
         [](const fs::path& at) {
             fs::create_directory(at);
             ASSERT_EQ(chown(at.c_str(), 65534, 65534), 0);
             ASSERT_EQ(chmod(at.c_str(), 0700), 0);
         },
         true},
        {"a folder of this account's that others may enter",
         [](const fs::path& at) {
             fs::create_directory(at);
             ASSERT_EQ(chmod(at.c_str(), 0755), 0);
         }},
        {"a link to a private folder of this account's",
         [](const fs::path& at) {
             fs::create_directory(at.parent_path() / "privat");
             ASSERT_EQ(chmod((at.parent_path() / "privat").c_str(), 0700), 0);
             fs::create_directory_symlink(at.parent_path() / "privat", at);
         }},
        {"a live copy's staging folder, its lock held",
         [&heldLock](const fs::path& at) {
             fs::create_directory(at);
             ASSERT_EQ(chmod(at.c_str(), 0700), 0);
             writeBytes(at / "Hardver.dbf", "a live copy's staged file");
             heldLock = ::open((at / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
             ASSERT_TRUE(tryLock(heldLock, 0, LockKind::Exclusive));
         }},
        {"a dead copy's staging folder, its lock free",
         [](const fs::path& at) {
             fs::create_directory(at);
             ASSERT_EQ(chmod(at.c_str(), 0700), 0);
             writeBytes(at / "Hardver.dbf", "a dead copy's staged file");
             writeBytes(at / ".lock", "");
         }},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && !testsupport::canChangeAccount()) continue;
        SCOPED_TRACE(c.what);
        TempDir dir;
        const FolderFiles data = FolderFiles::open(dir.path());
        planting = c.plant;
        staging_hooks::afterMaking = plantOnce;
        std::string fresh;
        std::vector<std::string> before;
        try {
            const StagingFolder staging = data.makeStaging();
            fresh = staging.name();
            ::close(staging.folder().makeExact("Uj.dbf"));
        } catch (const Error& e) {
            ADD_FAILURE() << "refused: " << e.what();
        }
        staging_hooks::afterMaking = nullptr;
        // What was put at the name stands as it was put there, with nothing made in it, and the
        // folder used instead is gone with its file.
        EXPECT_NE(plantedAt.filename().string(), fresh);
        EXPECT_TRUE(fs::exists(fs::symlink_status(plantedAt))) << "what was put at the name was removed";
        EXPECT_FALSE(fs::exists(plantedAt / "Uj.dbf")) << "a file made in the entry put there";
        if (std::string(c.what).find("copy's") != std::string::npos) {
            EXPECT_NE(bytesOf(plantedAt / "Hardver.dbf").find("copy's staged file"), std::string::npos);
        }
        if (!fresh.empty()) {
            EXPECT_FALSE(fs::exists(dir.path() / fresh));
        }
        if (heldLock >= 0) ::close(heldLock);
        heldLock = -1;
    }
}

// An entry put at every fresh name, time after time: after a few tries the staging folder is refused
// by name, and every entry put there stands as it was put.
TEST(StagingFolder, AnEntryPutAtEveryFreshNameRefusesAfterAFewTries) {
    TempDir dir;
    const FolderFiles data = FolderFiles::open(dir.path());
    static int planted = 0;
    planted = 0;
    staging_hooks::afterMaking = [](const fs::path& fresh) {
        fs::rename(fresh, fresh.parent_path() / ("elvitt" + std::to_string(planted++)));
        fs::create_directory(fresh);
        ASSERT_EQ(chmod(fresh.c_str(), 0755), 0);
    };
    try {
        const StagingFolder staging = data.makeStaging();
        ADD_FAILURE() << "taken: " << staging.name();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::NotPlainFile) << e.what();
    }
    staging_hooks::afterMaking = nullptr;
    EXPECT_GT(planted, 1) << "no fresh one was made";
    EXPECT_LE(planted, 16);
    int standing = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
        standing += StagingFolder::isStagingName(e.path().filename().string()) && fs::is_empty(e.path());
    EXPECT_EQ(standing, planted);
}

// A member swaps an empty folder of its own in over the fresh staging folder of a pack once it is open,
// before its lock file is made in it (the folder the pack holds is then gone, and its lock file cannot
// be made: ENOENT): the pack makes another and is done; the member's folder stands as it was put.
TEST(StagingFolder, AFolderSwappedInOverTheFreshOneBeforeItsLockIsMadeIsLeftAndAnotherMade) {
    TempDir dir;
    fillTable(dir.path());
    static fs::path swapped;
    swapped.clear();
    staging_hooks::beforeLocking = [](const fs::path& fresh) {
        if (!swapped.empty()) return;
        swapped = fresh;
        const fs::path own = fresh.parent_path() / "sajat";
        fs::create_directory(own);
        if (testsupport::canChangeAccount()) {
            ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
        }
        fs::rename(own, fresh);
    };
    std::string done;
    try {
        Database db(dir.path());
        Table t(db, kTable, tags());
        t.setExclusive(true);
        t.open();
        t.pack();
        done = "packed";
    } catch (const Error& e) {
        done = e.what();
    }
    staging_hooks::beforeLocking = nullptr;
    EXPECT_EQ(done, "packed");
    ASSERT_FALSE(swapped.empty());
    EXPECT_TRUE(fs::is_directory(swapped) && fs::is_empty(swapped)) << "the member's folder stands as put";
    EXPECT_EQ(rowsIn(dir.path()).size(), 3u) << "the deleted row packed away";
}

// A member of the group renames the staging folder of a pack away just before its first rename and
// puts a private folder of its own at its name: the pack completes from the folder it wrote in, the
// table is the user's with its rows, and the folder put there is left as it stands.
TEST(StagingFolder, AFolderPutAtItsNameBeforeThePacksFirstRenameChangesNothing) {
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    TempDir root;
    const fs::path dir = testsupport::groupFolder(root.path(), 65534, 02770); // nobody's group
    fillTable(dir);
    std::vector<std::string> packed = rowsIn(dir);
    packed.pop_back(); // the deleted row goes
    static fs::path data;
    data = dir;
    static std::string said;
    said.clear();
    fault::setHook([](fault::Step step, const fs::path&) {
        if (step != fault::Step::Rename || !said.empty()) return std::error_code();
        said = testsupport::asAccount(testsupport::nobody(), [] {
            for (const auto& e : fs::directory_iterator(data)) {
                const std::string name = e.path().filename().string();
                if (!StagingFolder::isStagingName(name)) continue;
                if (::rename(e.path().c_str(), (data / "elvitt").c_str()) != 0) return std::string("not renamed");
                if (::mkdir(e.path().c_str(), 0700) != 0) return std::string("not made");
                return name;
            }
            return std::string("no staging folder");
        });
        return std::error_code();
    });
    try {
        Database db(dir);
        Table t(db, kTable, tags());
        t.open();
        t.pack();
    } catch (const Error& e) {
        ADD_FAILURE() << "the pack failed: " << e.what();
    }
    fault::setHook({});
    ASSERT_TRUE(StagingFolder::isStagingName(said)) << said;
    EXPECT_EQ(rowsIn(dir), packed);
    struct stat st {};
    ASSERT_EQ(::lstat((dir / said).c_str(), &st), 0) << "the folder put at the name was removed";
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_TRUE(namesIn(dir / "elvitt").empty()) << "the staged files are in place, not left in the folder";
    EXPECT_TRUE(journalsIn(dir).empty());
}

} // namespace
