// The backup meets what another account that may write the data folder put at the names of the set:
// a pipe (which an open for reading would wait on for ever), a plain file of its own swapped in while
// the run reads, a file cut short. The run reads the very files it holds and locks, ends at once with
// the entry named in Hungarian, and leaves no temporary file beside the archive.
#include "housekeeping/archive.h"
#include "housekeeping/backup_set.h"
#include "housekeeping/runs.h"

#include "dbase/database.h"
#include "store/data_module.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/other_account.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace housekeeping;
using testsupport::fakeServices;
using testsupport::q;

namespace {

// Long enough for a backup of the shipped set on a loaded machine; a run that waits for ever on a
// pipe dies of it in its child and fails the test.
constexpr unsigned kPromptly = 30;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The entries of an archive by name, with their bytes.
std::map<std::string, std::string> entriesOf(const fs::path& path) {
    std::map<std::string, std::string> entries;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(st.size, '\0');
        if (zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0)) {
            zip_fread(f, bytes.data(), bytes.size());
            zip_fclose(f);
        }
        entries[st.name] = bytes;
    }
    zip_discard(z);
    return entries;
}

class BackupOddFiles : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        dm_ = &openDataModule();
        target = fs::path(out.path().toStdString()) / "mentes";
        fs::create_directory(target);
        archive = target / "mentes.zip";
    }
    fs::path named(const char* name) { return dm_->database().resolve(name); }
    int logRows() { return static_cast<int>(dm_->tbl_M_Naplo.recordCount()); }

    store::TDataModule2* dm_ = nullptr;
    QTemporaryDir out;
    fs::path target, archive;
};

// A pipe at a table's or a memo file's name: the backup ends at once, refused with the entry named,
// writes nothing beside the archive's name (an older archive stays) and no log row. The run goes in
// a child, so one that waits on the pipe fails the test when the child's alarm ends it.
TEST_F(BackupOddFiles, APipeAtATableOrMemoNameEndsTheRunAtOnceNamingIt) {
    for (const char* file : {"Hardver.dbf", "Hardver.dbt"}) {
        SCOPED_TRACE(file);
        const fs::path at = named(file);
        const std::string bytes = readFile(at);
        writeFile(archive, "régi mentés");
        ASSERT_EQ(::unlink(at.c_str()), 0);
        ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
        const int rows = logRows();
        std::string said;
        {
            // This process lets go of the set, so the child alone holds it.
            ClosedDataTables closed(*dm_);
            said = testsupport::asAccount(
                testsupport::sameAccount(),
                [&] {
                    fakeServices().reset();
                    const RunResult r = runBackup(*dm_, QString::fromStdString(archive.string()), false, {}, {});
                    return (r.finished ? "finished: " : "stopped: ") +
                           fakeServices().messageTexts().join(u'|').toStdString();
                },
                kPromptly);
            ASSERT_EQ(::unlink(at.c_str()), 0);
            writeFile(at, bytes);
        }
        const std::string shown = "stopped: Hiba: DBIERR_NOTPLAINFILE !!!\nA " + at.string() +
                                  " nem közönséges állomány vagy könyvtár, hanem hivatkozás (link) vagy más "
                                  "különleges bejegyzés, ezért a program nem nyitja meg és nem ír rajta keresztül. "
                                  "Valaki az adatkönyvtár egy nevére tette: nézze meg, és távolítsa el.";
        EXPECT_EQ(said, shown);
        EXPECT_EQ(namesIn(target), std::vector<std::string>{"mentes.zip"});
        EXPECT_EQ(readFile(archive), "régi mentés");
        EXPECT_EQ(logRows(), rows);
        for (const auto& component : backupTableSet())
            EXPECT_TRUE(dm_->table(component)->active()) << component;
    }
}

// A group member swaps plain files of its own in at a table's and a memo file's names while the run
// reads the set: the archive holds the files the run locked, as they were, and says it saved them all.
TEST_F(BackupOddFiles, FilesSwappedInDuringTheRunAreNotArchived) {
    const fs::path table = named("Hardver.dbf"), memo = named("Hardver.dbt");
    const std::string tableBytes = readFile(table), memoBytes = readFile(memo);
    bool swapped = false;
    RunHooks hooks;
    hooks.progress.item = [&](int) {
        if (swapped) return;
        swapped = true;
        // The same table with another date in its header, the same memo file with a block more.
        std::string otherTable = tableBytes, otherMemo = memoBytes + std::string(512, '\0');
        otherTable[1] = static_cast<char>(otherTable[1] + 1);
        writeFile(fs::path(out.path().toStdString()) / "t", otherTable);
        writeFile(fs::path(out.path().toStdString()) / "m", otherMemo);
        fs::rename(fs::path(out.path().toStdString()) / "t", table);
        fs::rename(fs::path(out.path().toStdString()) / "m", memo);
    };
    const RunResult r = runBackup(*dm_, QString::fromStdString(archive.string()), false, {}, {}, hooks);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(r.count, 54);
    EXPECT_EQ(fakeServices().messageTexts(), QStringList{q("54 állomány tömörítve !")});
    const auto entries = entriesOf(archive);
    EXPECT_EQ(entries.size(), 54u);
    EXPECT_TRUE(entries.count(table.filename().string()) && entries.at(table.filename().string()) == tableBytes);
    EXPECT_TRUE(entries.count(memo.filename().string()) && entries.at(memo.filename().string()) == memoBytes);
    EXPECT_EQ(namesIn(target), std::vector<std::string>{"mentes.zip"});
}

// A file of the set cut short while it is read (a memo file here, through another name of it): the
// run fails, names the file in Hungarian, keeps the older archive and leaves no temporary file.
TEST_F(BackupOddFiles, AFileCutShortWhileReadFailsTheRunNamingIt) {
    const fs::path memo = named("Hardver.dbt");
    const std::string memoBytes = readFile(memo);
    writeFile(archive, "régi mentés");
    bool cut = false;
    RunHooks hooks;
    hooks.progress.item = [&](int) {
        if (cut) return;
        cut = true;
        ASSERT_EQ(::truncate(memo.c_str(), 100), 0);
    };
    hooks.reachedEnd = [&] { writeFile(memo, memoBytes); }; // the table opens again after the run
    const RunResult r = runBackup(*dm_, QString::fromStdString(archive.string()), false, {}, {}, hooks);
    ASSERT_TRUE(cut);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(fakeServices().messageTexts().join(u'|').toStdString(),
              "Hiba lépett fel tömörítés közben !!!\nHibás állomány: " + memo.string() + "|0 állomány tömörítve !");
    EXPECT_EQ(readFile(archive), "régi mentés");
    EXPECT_EQ(namesIn(target), std::vector<std::string>{"mentes.zip"});
}

// Files given by name to the archive writer are opened through their folder: a pipe, a link or a
// missing file is refused with ArchiveError naming it, at once, before anything is written beside the
// archive. The writer goes in a child, so one that waits on the pipe fails the test.
TEST_F(BackupOddFiles, TheWriterRefusesAPipeALinkOrAMissingFileByName) {
    const fs::path dir = fs::path(out.path().toStdString()) / "files";
    fs::create_directory(dir);
    writeFile(dir / "jo.dbf", "egy rendes állomány");
    ASSERT_EQ(::mkfifo((dir / "cso.dbf").c_str(), 0644), 0);
    fs::create_symlink(folder / "Hardver.dbf", dir / "link.dbf");
    for (const char* bad : {"cso.dbf", "link.dbf", "nincs.dbf"}) {
        SCOPED_TRACE(bad);
        writeFile(archive, "régi mentés");
        const std::string said = testsupport::asAccount(
            testsupport::sameAccount(),
            [&] {
                try {
                    writeArchive(archive, {{"Jo.dbf", dir / "jo.dbf"}, {"Rossz.dbf", dir / bad}}, {});
                } catch (const ArchiveError& e) {
                    return "refused " + e.file().string() + " | " + e.what();
                }
                return std::string("written");
            },
            kPromptly);
        EXPECT_EQ(said.rfind("refused " + (dir / bad).string() + " | ", 0), 0u) << said;
        EXPECT_NE(said.find(" | ", 0), said.rfind((dir / bad).string() + ": ")) << said; // the text names it too
        EXPECT_EQ(namesIn(target), std::vector<std::string>{"mentes.zip"});
        EXPECT_EQ(readFile(archive), "régi mentés");
    }
}

} // namespace
