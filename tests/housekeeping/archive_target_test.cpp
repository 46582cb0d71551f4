// The archive's own file and folder: a backup whose target folder cannot be synced once the archive
// is renamed into place is not taken for done (a power cut may lose the archive's name), and a pipe
// chosen as the archive to restore is refused at once, never waited on.
#include "housekeeping/archive.h"
#include "housekeeping/runs.h"

#include "dbase/database.h"
#include "dbase/file_writes.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/failing_step.h"
#include "tests/support/fake_services.h"
#include "tests/support/other_account.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace housekeeping;
using testsupport::fakeServices;
using testsupport::q;

namespace {

// The system's calls, but a sync of the folder `failing` fails (a network share's error).
class FailingFolderSync : public testsupport::SystemCalls {
public:
    explicit FailingFolderSync(const fs::path& failing) {
        struct stat st {};
        ::stat(failing.c_str(), &st);
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
    bool failed = false;

    int syncFolder(int fd) override {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) {
            failed = true;
            return ioError();
        }
        return SystemCalls::syncFolder(fd);
    }

private:
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

class ArchiveTarget : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        dm_ = &openDataModule();
        target = fs::path(out.path().toStdString());
        archive = target / "mentes.zip";
    }
    void TearDown() override {
        dbase::file_writes::setLayer(nullptr);
        DataModuleTest::TearDown();
    }

    store::TDataModule2* dm_ = nullptr;
    QTemporaryDir out;
    fs::path target, archive;
};

// The archive is written, read back and renamed into place, but its folder cannot be synced: the
// writer raises naming the folder, and the run says the backup failed, with no count that reads as
// done.
TEST_F(ArchiveTarget, AFolderThatCannotBeSyncedAfterTheRenameIsNoFinishedBackup) {
    std::ofstream(target / "adat.dbf", std::ios::binary) << "egy rendes állomány";
    FailingFolderSync layer(target);
    dbase::file_writes::setLayer(&layer);
    try {
        writeArchive(archive, {{"Adat.dbf", target / "adat.dbf"}}, {});
        ADD_FAILURE() << "reported as written";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(target.string() + ": the folder cannot be synced", 0), 0u) << e.what();
    }
    EXPECT_TRUE(layer.failed);

    fakeServices().reset();
    const RunResult r = runBackup(*dm_, QString::fromStdString(archive.string()), false, {}, {});
    dbase::file_writes::setLayer(nullptr);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(fakeServices().messageTexts(),
              (QStringList{q("Hiba lépett fel tömörítés közben !!!"), q("0 állomány tömörítve !")}));
}

// A pipe at the archive's name: the restore ends at once as no archive it can read, with nothing of
// the data folder changed. It runs in a child, so one that waits on the pipe dies of its alarm and
// fails the test.
TEST_F(ArchiveTarget, APipeChosenAsTheArchiveIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(archive.c_str(), 0644), 0);
    const std::string said = testsupport::asAccount(
        testsupport::sameAccount(),
        [&] {
            dbase::Database db(target);
            const RestoreResult r = restoreArchive(db, archive, {}, {});
            return std::string(r.status == RestoreStatus::Restored ? "restored" : "not restored");
        },
        20);
    EXPECT_EQ(said, "not restored");
}

} // namespace
