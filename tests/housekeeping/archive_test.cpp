// Backup and restore without a window: the archive's entries, passwords, hostile archives, the
// journal of restore renames, the tables around a run and a second process holding a file.

#include "housekeeping/archive.h"
#include "housekeeping/backup_set.h"
#include "housekeeping/runs.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/file_writes.h"
#include "dbase/folder_files.h"
#include "dbase/journal.h"
#include "dbase/staging_folder.h"
#include "dbase/table.h"
#include "store/data_module.h"
#include "store/own_tables.h"
#include "tests/support/c_locale.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/failing_step.h"
#include "tests/support/fake_services.h"
#include "tests/support/faults.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_process.h"
#include "tests/support/swap_over.h"
#include "ui/error_handler.h"
#include "ui/error_text.h"

#include <zip.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace housekeeping;
using testsupport::addRecord;
using testsupport::fakeServices;
using testsupport::q;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The private staging folders left in `dir`.
int stagingFoldersIn(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += dbase::StagingFolder::isStagingName(e.path().filename().string());
    return n;
}

// Every file under `dir` (hidden ones too) with its bytes, by path relative to `dir`.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = fs::relative(e.path(), dir).string();
        if (e.is_symlink())
            files[rel] = "->" + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            files[rel] = readFile(e.path());
        else
            files[rel] = "<dir>";
    }
    return files;
}

struct Entry {
    std::string name;
    std::string bytes;
    bool symlink = false;
};

// Writes a ZIP with these entries; with a password, in the given method.
void makeZip(const fs::path& path, const std::vector<Entry>& entries, const char* password = nullptr,
             std::uint16_t method = ZIP_EM_AES_256) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& e : entries) {
        zip_source_t* s = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
        zip_int64_t i = zip_file_add(z, e.name.c_str(), s, ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0) << e.name << ": " << zip_strerror(z);
        if (e.symlink)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        if (password) zip_file_set_encryption(z, static_cast<zip_uint64_t>(i), method, password);
    }
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

// Entry names and bytes of an archive (with the password when it has one).
std::vector<Entry> readZip(const fs::path& path, const char* password = nullptr) {
    std::vector<Entry> entries;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) return entries;
    if (password) zip_set_default_password(z, password);
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        if (f) {
            zip_fread(f, bytes.data(), bytes.size());
            zip_fclose(f);
        }
        entries.push_back({st.name, bytes});
    }
    zip_discard(z);
    return entries;
}

int run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class BackupTest : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        dm_ = &openDataModule();
        archive = QString::fromStdString((fs::path(out.path().toStdString()) / "mentes.zip").string());
        addRecord(dm_->tbl_Hardver, {{"SORSZ", "1"}, {"MEGNEV", "Első gép"}});
        addRecord(dm_->tbl_T_Gyarto, {{"GYART", "Gyártó Kft."}});
    }

    RunResult backup(bool protect = false, const QString& pw = {}, const QString& confirm = {}) {
        return runBackup(*dm_, archive, protect, pw, confirm);
    }
    RunResult restore(bool protect = false, const QString& pw = {}, const QString& path = {}) {
        return runRestore(*dm_, path.isEmpty() ? archive : path, protect, pw);
    }
    // The set's files by name, as the folder holds them now.
    std::map<std::string, std::string> setFiles() {
        std::map<std::string, std::string> files;
        for (const auto& f : backupFiles(dm_->database()))
            files[f.name] = readFile(f.path);
        return files;
    }
    // The restore run brings back every file of the archive made when the set's files were `saved`.
    void expectTheRunRestores(const std::map<std::string, std::string>& saved) {
        fakeServices().reset();
        const RunResult r = restore();
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.count, 54);
        EXPECT_EQ(fakeServices().messageTexts(), QStringList{q("Visszaállítva 54 állomány !")});
        EXPECT_EQ(setFiles(), saved);
    }
    int logRows() { return static_cast<int>(dm_->tbl_M_Naplo.recordCount()); }
    void expectAllOpen() {
        for (const auto& component : backupTableSet())
            EXPECT_TRUE(dm_->table(component)->active()) << component;
    }

    store::TDataModule2* dm_ = nullptr;
    QTemporaryDir out;
    QString archive;
};

TEST_F(BackupTest, RoundTripBringsBackEveryFileAndLogsBothRuns) {
    const RunResult b = backup();
    EXPECT_TRUE(b.finished);
    EXPECT_EQ(b.count, 54);
    EXPECT_EQ(fakeServices().messageTexts(), QStringList{q("54 állomány tömörítve !")});
    const auto saved = setFiles();

    addRecord(dm_->tbl_Hardver, {{"SORSZ", "2"}, {"MEGNEV", "Második gép"}});
    addRecord(dm_->tbl_T_Gyarto, {{"GYART", "Más Bt."}});
    ASSERT_NE(setFiles(), saved);

    expectTheRunRestores(saved);
    EXPECT_EQ(stagingFoldersIn(folder), 0);
    EXPECT_FALSE(dbase::Journal::anyIn(folder));
    expectAllOpen();
    EXPECT_EQ(dm_->tbl_Hardver.recordCount(), 1u); // the tables read the restored files

    dbase::Table& log = dm_->tbl_M_Naplo;
    ASSERT_EQ(logRows(), 2);
    const qint64 size = QFileInfo(archive).size();
    std::vector<std::vector<std::string>> rows;
    for (log.first(); !log.eof(); log.next())
        rows.push_back({log.asString("MUC"), log.asString("CFALL"), log.asString("MERET"),
                        log.asString("VEDELEM"), log.asString("EREDM")});
    const std::string a = archive.toStdString(), s = std::to_string(size);
    std::vector<std::vector<std::string>> want = {
        {"Mentés készítése", a, s, "F", "54 állomány tömörítve !"},
        {"Mentés visszaállítása", a, s, "F", "Visszaállítva 54 állomány !"}};
    std::sort(rows.begin(), rows.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(rows, want);
    EXPECT_EQ(log.asString("DAT").size(), 19u); // "yyyy.MM.dd HH:mm:ss"
}

// A restore whose journal of renames is whole and durable stands: a rename after the first, the
// folder sync after the renames, the journal's removal or the folder sync after it that fails then
// is the engine's warning, shown as a warning (never "nem sikerült írni"), and the run is reported
// and logged as done; the tables read the restored files, and nothing is left behind.
TEST_F(BackupTest, ARestorePastItsJournalsDurablePointIsDoneLoggedAndWarned) {
    dbase::setCommitNotice(&ui::showCommitNotice);
    ASSERT_TRUE(backup().finished);
    const auto saved = setFiles();
    int rows = logRows();
    for (const auto step :
         {testsupport::RenameStep::SecondRename, testsupport::RenameStep::RenamesFolderSync,
          testsupport::RenameStep::JournalRemoval, testsupport::RenameStep::LastFolderSync}) {
        SCOPED_TRACE(testsupport::nameOf(step));
        addRecord(dm_->tbl_Hardver, {{"SORSZ", "2"}, {"MEGNEV", "Második gép"}});
        ASSERT_NE(setFiles(), saved);
        fakeServices().reset();
        testsupport::FailingRenameStep layer;
        layer.fail = step;
        dbase::file_writes::setLayer(&layer);
        const RunResult r = restore();
        dbase::file_writes::setLayer(nullptr);
        EXPECT_TRUE(layer.failed);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.count, 54);
        QCoreApplication::processEvents(); // the warning opens once the run's event is over
        const auto& said = fakeServices().messages;
        ASSERT_EQ(said.size(), 2u) << fakeServices().messageTexts().join(" | ").toStdString();
        EXPECT_EQ(said[0].text, q("Visszaállítva 54 állomány !"));
        EXPECT_EQ(said[1].icon, ui::Icon::Warning);
        EXPECT_TRUE(said[1].text.startsWith(q("A művelet megtörtént"))) << said[1].text.toStdString();
        EXPECT_EQ(logRows(), ++rows);
        dm_->tbl_M_Naplo.last();
        EXPECT_EQ(dm_->tbl_M_Naplo.asString("EREDM"), "Visszaállítva 54 állomány !");
        expectAllOpen();
        EXPECT_EQ(dm_->tbl_Hardver.recordCount(), 1u); // the tables read the restored files
        EXPECT_EQ(setFiles(), saved);
        EXPECT_FALSE(dbase::Journal::anyIn(folder));
        EXPECT_EQ(stagingFoldersIn(folder), 0);
        if (HasFailure()) break;
    }
    dbase::setCommitNotice(nullptr);
}

// On a file system that cannot sync folders (every folder sync fails with EINVAL) a restore is done,
// logged and shows no warning; where the folder sync fails otherwise (EIO) the restore is refused (no
// file restored) and the tables stay as they were.
TEST_F(BackupTest, ARestoreOnAFileSystemThatCannotSyncFoldersIsDone) {
    ASSERT_TRUE(backup().finished);
    const auto saved = setFiles();
    for (const int err : {EINVAL, EIO}) {
        SCOPED_TRACE(err == EINVAL ? "EINVAL" : "EIO");
        addRecord(dm_->tbl_Hardver, {{"SORSZ", "2"}, {"MEGNEV", "Második gép"}});
        const auto changed = setFiles();
        ASSERT_NE(changed, saved);
        const int rows = logRows();
        fakeServices().reset();
        testsupport::FailingFolderSyncs layer(err);
        dbase::file_writes::setLayer(&layer);
        std::optional<RunResult> r;
        std::optional<dbase::Error> raised;
        try {
            r = restore();
        } catch (const dbase::Error& e) {
            raised = e; // the form's guard shows it
        }
        dbase::file_writes::setLayer(nullptr);
        QCoreApplication::processEvents();
        if (err == EINVAL) {
            ASSERT_TRUE(r) << raised->what();
            EXPECT_TRUE(r->finished);
            EXPECT_EQ(fakeServices().messageTexts(), QStringList{q("Visszaállítva 54 állomány !")});
            EXPECT_EQ(setFiles(), saved);
            EXPECT_EQ(logRows(), rows + 1);
        } else {
            // The disk's failure, not the archive's: raised as the engine's write error, nothing told
            // as done or as a damaged archive.
            ASSERT_TRUE(raised);
            EXPECT_EQ(raised->code(), dbase::ErrorCode::WriteErr) << raised->what();
            EXPECT_EQ(fakeServices().messageTexts(), QStringList{});
            auto now = setFiles();
            now.erase("M_NAPLO.DBF");
            auto was = changed;
            was.erase("M_NAPLO.DBF");
            EXPECT_EQ(now, was);
        }
        EXPECT_FALSE(dbase::Journal::anyIn(folder));
        expectAllOpen();
        if (HasFailure()) break;
    }
}

// Another account may put a link at the name earlier builds staged a restore under, pointing at a
// private folder of the user: the restore stages in a private folder of its own (never through the
// link) and brings the set back; the private folder stays empty and private.
TEST_F(BackupTest, ALinkAtTheStagingFolderIsNotFollowed) {
    ASSERT_TRUE(backup().finished);
    const auto saved = setFiles();
    addRecord(dm_->tbl_Hardver, {{"SORSZ", "2"}, {"MEGNEV", "Második gép"}});
    const fs::path elsewhere = fs::path(out.path().toStdString()) / "private";
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(elsewhere, folder / ".kelvaro-restore");
    fakeServices().reset();
    EXPECT_TRUE(restore().finished);
    EXPECT_EQ(setFiles(), saved);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(fs::status(elsewhere).permissions(), fs::perms::owner_all);
    EXPECT_EQ(stagingFoldersIn(folder), 0);
}

TEST_F(BackupTest, ArchiveHoldsExactlyTheSetUnderBareNames) {
    ASSERT_TRUE(backup().finished);
    int err = 0;
    zip_t* z = zip_open(archive.toStdString().c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    std::multiset<std::string> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        names.insert(st.name);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
        EXPECT_EQ(st.encryption_method, ZIP_EM_NONE) << st.name;
    }
    zip_discard(z);

    std::multiset<std::string> want;
    for (const auto& component : backupTableSet()) {
        const dbase::Table& t = *dm_->table(component);
        want.insert(
            std::string(store::catalogueFileName(t.fileName()))); // the folder's file, not a copy's own
    }
    for (const char* memo :
         {"Cimtar.dbt", "Cimtar_Tmp.dbt", "Hardver.dbt", "Gyarto.dbt", "Szall.dbt", "Hardver_elem.dbt",
          "Rakt_mozg.dbt", "Szoftver.dbt", "Gyarto_tmp.dbt", "Jav_karb.dbt", "Hinapl.dbt"})
        want.insert(dm_->database().resolve(memo).filename().string());
    EXPECT_EQ(names, want);
    EXPECT_EQ(names.size(), 54u);
    for (const char* absent : {"Config.DBF", "M_naplo.DBF", "Stat_tmp.DBF"})
        EXPECT_EQ(names.count(absent), 0u);
    for (const auto& n : names)
        EXPECT_EQ(n.find_first_of("/\\"), std::string::npos) << n;
    // The folder's own spelling: an archive entry for every file name found without regard to case.
    EXPECT_EQ(names.count(dm_->database().resolve("hardver.dbf").filename().string()), 1u);
}

struct PasswordCase {
    const char* name;
    bool protect;
    const char* password;
    const char* confirmation;
    const char* message;         // the first message shown
    const char* archivePassword; // nullptr: not encrypted; "" no archive
};

TEST_F(BackupTest, PasswordRulesOfTheForm) {
    const PasswordCase cases[] = {
        {"both empty", true, "", "", text::PasswordMissing, ""},
        {"blanks only", true, "   ", "   ", text::PasswordMissing, ""},
        {"confirmation missing", true, "titok", "", text::PasswordMissing, ""},
        {"trailing blank differs", true, "titok", "titok ", text::PasswordMismatch, ""},
        {"letter case differs", true, "Titok", "titok", text::PasswordMismatch, ""},
        {"both end in a blank", true, "titok ", "titok ", "54 állomány tömörítve !", "titok"},
        {"accented", true, "jelszó1", "jelszó1", "54 állomány tömörítve !", "jelszó1"},
        {"box unticked", false, "titok", "titok", "54 állomány tömörítve !", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakeServices().reset();
        QFile::remove(archive);
        const int rowsBefore = logRows();
        const RunResult r =
            backup(c.protect, QString::fromUtf8(c.password), QString::fromUtf8(c.confirmation));
        ASSERT_FALSE(fakeServices().messages.empty());
        EXPECT_EQ(fakeServices().messages.front().text, QString::fromUtf8(c.message));
        expectAllOpen();
        if (c.archivePassword && !*c.archivePassword) {
            EXPECT_FALSE(r.finished);
            EXPECT_EQ(fakeServices().messages.front().caption, q("Hiba történt:"));
            EXPECT_FALSE(QFile::exists(archive));
            EXPECT_EQ(logRows(), rowsBefore);
            continue;
        }
        EXPECT_EQ(logRows(), rowsBefore + 1);
        dm_->tbl_M_Naplo.last();
        EXPECT_EQ(dm_->tbl_M_Naplo.asBool("VEDELEM"), c.protect);
        const QString path = archive;
        if (!c.archivePassword) {
            EXPECT_EQ(readZip(path.toStdString()).size(), 54u);
            continue;
        }
        // Every entry AES-256; 7-Zip reads it with the trimmed password, unzip's old method cannot.
        EXPECT_EQ(run("7zz", {"t", "-p" + QString::fromUtf8(c.archivePassword), path}), 0);
        EXPECT_NE(run("7zz", {"t", "-pnem-ez", path}), 0);
        EXPECT_NE(run("unzip", {"-t", "-P", QString::fromUtf8(c.archivePassword), path}), 0);
        int err = 0;
        zip_t* z = zip_open(path.toStdString().c_str(), ZIP_RDONLY, &err);
        ASSERT_NE(z, nullptr);
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
            EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256) << st.name;
        }
        zip_discard(z);
        // The password is nowhere in the log.
        dbase::Table& log = dm_->tbl_M_Naplo;
        for (log.first(); !log.eof(); log.next())
            for (const char* f : {"DAT", "MUC", "CFALL", "EREDM"})
                EXPECT_EQ(log.asString(f).find(c.archivePassword), std::string::npos);
    }
}

TEST_F(BackupTest, ProtectedArchiveRestoresOnlyWithItsPassword) {
    ASSERT_TRUE(backup(true, "titok", "titok").finished);
    const auto saved = setFiles();
    addRecord(dm_->tbl_Hardver, {{"SORSZ", "2"}});
    const auto changed = snapshot(folder);

    struct Case {
        const char* name;
        bool protect;
        const char* password;
    };
    for (const Case& c : {Case{"box unticked", false, "titok"}, Case{"wrong password", true, "titko"},
                          Case{"empty password", true, "  "}}) {
        SCOPED_TRACE(c.name);
        fakeServices().reset();
        const int rows = logRows();
        const RunResult r = restore(c.protect, QString::fromUtf8(c.password));
        EXPECT_EQ(fakeServices().messageTexts(), (QStringList{q("Nincs megadva, vagy hibás a jelszó !!!"),
                                                              q("Visszaállítva 0 állomány !")}));
        EXPECT_EQ(r.count, 0);
        EXPECT_EQ(logRows(), rows + 1);
        dm_->tbl_M_Naplo.last();
        EXPECT_EQ(dm_->tbl_M_Naplo.asBool("VEDELEM"), c.protect);
        // M_naplo.DBF changed by the log row; every other file is as it was.
        auto now = snapshot(folder), before = changed;
        now.erase("M_naplo.DBF");
        before.erase("M_naplo.DBF");
        EXPECT_EQ(now, before);
        expectAllOpen();
    }
    fakeServices().reset();
    EXPECT_EQ(restore(true, " titok ").count, 54); // trimmed as the backup trimmed it
    EXPECT_EQ(setFiles(), saved);
}

TEST_F(BackupTest, PlainArchiveRestoresWithTheBoxTicked) {
    ASSERT_TRUE(backup().finished);
    fakeServices().reset();
    EXPECT_EQ(restore(true, "bármi").count, 54); // a password an archive does not need is not asked for
    dm_->tbl_M_Naplo.last();
    EXPECT_TRUE(dm_->tbl_M_Naplo.asBool("VEDELEM"));
    EXPECT_EQ(fakeServices().messageTexts(), QStringList{q("Visszaállítva 54 állomány !")});
}

TEST_F(BackupTest, TraditionalMethodArchiveRestores) {
    std::vector<Entry> entries;
    for (const auto& f : backupFiles(dm_->database()))
        entries.push_back({f.name, readFile(f.path)});
    const auto saved = setFiles();
    const fs::path old = fs::path(out.path().toStdString()) / "regi.zip";
    makeZip(old, entries, "régi", ZIP_EM_TRAD_PKWARE);
    addRecord(dm_->tbl_Hardver, {{"SORSZ", "2"}});

    EXPECT_EQ(restore(true, q("régi"), QString::fromStdString(old.string())).count, 54);
    EXPECT_EQ(setFiles(), saved);

    // An older archive's index entries are accepted and not written.
    entries.push_back({"Hardver.MDX", "index bytes"});
    makeZip(old, entries);
    fakeServices().reset();
    EXPECT_EQ(restore(false, {}, QString::fromStdString(old.string())).count, 54);
    EXPECT_FALSE(dm_->database().exists("Hardver.MDX"));
}

// Flips a byte inside the compressed data of the named entry.
void flipByteOf(const fs::path& zipPath, const std::string& entry) {
    std::string bytes = readFile(zipPath);
    const std::string local = std::string("PK\x03\x04", 4);
    for (std::size_t at = bytes.find(local); at != std::string::npos; at = bytes.find(local, at + 4)) {
        auto u16 = [&](std::size_t o) {
            return std::size_t(std::uint8_t(bytes[o])) | std::size_t(std::uint8_t(bytes[o + 1])) << 8;
        };
        const std::size_t nameLen = u16(at + 26), extraLen = u16(at + 28);
        if (bytes.compare(at + 30, nameLen, entry) != 0) continue;
        bytes[at + 30 + nameLen + extraLen + 8] ^= 0x55;
        writeFile(zipPath, bytes);
        return;
    }
    FAIL() << "no entry " << entry;
}

TEST_F(BackupTest, HostileArchivesAreRefusedAndChangeNothing) {
    std::vector<Entry> set;
    for (const auto& f : backupFiles(dm_->database()))
        set.push_back({f.name, readFile(f.path)});
    const std::string hardver = dm_->database().resolve("Hardver.dbf").filename().string();
    const fs::path abs = fs::path(out.path().toStdString()) / "abs-target";
    const fs::path dir = fs::path(out.path().toStdString()) / "hostile";
    fs::create_directory(dir);

    struct Case {
        const char* name;
        std::function<void(std::vector<Entry>&)> edit; // on the entries of a whole set
        std::function<void(const fs::path&)> damage;   // on the written archive
        const char* badEntry;                          // the second line's name, nullptr: none
    };
    std::string absName = abs.string();
    const Case cases[] = {
        {"parent folder",
         [](auto& e) {
             e.push_back({"../x", "kifelé"});
         },
         {},
         "../x"},
        {"absolute path",
         [&](auto& e) {
             e.push_back({absName, "kifelé"});
         },
         {},
         absName.c_str()},
        {"backslash",
         [](auto& e) {
             e.push_back({"sub\\x.dbf", "x"});
         },
         {},
         "sub\\x.dbf"},
        {"drive letter",
         [](auto& e) {
             e.push_back({"C:x.dbf", "x"});
         },
         {},
         "C:x.dbf"},
        {"configuration",
         [](auto& e) {
             e.push_back({"Config.DBF", "x"});
         },
         {},
         "Config.DBF"},
        {"foreign name",
         [](auto& e) {
             e.push_back({"readme.txt", "x"});
         },
         {},
         "readme.txt"},
        {"symbolic link",
         [](auto& e) {
             e.push_back({"Tmp.MDX", "/etc/passwd", true});
         },
         {},
         "Tmp.MDX"},
        {"names equal but for case",
         [](auto& e) {
             e.push_back({"HARDVER.DBF", e.front().bytes});
         },
         {},
         "HARDVER.DBF"},
        {"no Hardver.dbf",
         [&](auto& e) { std::erase_if(e, [&](const Entry& x) { return x.name == hardver; }); },
         {},
         nullptr},
        {"flipped byte", {}, [&](const fs::path& p) { flipByteOf(p, hardver); }, hardver.c_str()},
        {"truncated",
         {},
         [](const fs::path& p) {
             const std::string b = readFile(p);
             writeFile(p, b.substr(0, b.size() / 2));
         },
         nullptr},
        {"not a table",
         [&](auto& e) {
             for (auto& x : e)
                 if (x.name == hardver) x.bytes = "nem dBASE állomány";
         },
         {},
         hardver.c_str()},
    };
    const auto outside = snapshot(fs::path(tmp.path().toStdString()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Entry> entries = set;
        if (c.edit) c.edit(entries);
        const fs::path zipPath = dir / (std::string(c.name) + ".zip");
        makeZip(zipPath, entries);
        if (c.damage) c.damage(zipPath);
        const auto before = snapshot(folder);
        const RestoreResult r = restoreArchive(dm_->database(), zipPath, restoreTables(), {});
        EXPECT_EQ(r.status, RestoreStatus::Refused) << r.detail;
        if (c.badEntry) {
            EXPECT_EQ(r.badEntry, c.badEntry);
        }
        EXPECT_EQ(snapshot(folder), before);
        EXPECT_FALSE(fs::exists(abs));
    }
    EXPECT_EQ(snapshot(fs::path(tmp.path().toStdString())), outside);

    // Through the run: the refusal with the entry at fault, then the result of no files.
    fakeServices().reset();
    const RunResult r = restore(false, {}, QString::fromStdString((dir / "configuration.zip").string()));
    EXPECT_EQ(r.count, 0);
    ASSERT_EQ(fakeServices().messages.size(), 2u);
    EXPECT_EQ(fakeServices().messages[0].text,
              q("A tömörítvény sérült, vagy nem a program mentése: az adatállományok nem változtak !!!\n"
                "Hibás bejegyzés: Config.DBF"));
    EXPECT_EQ(fakeServices().messages[0].caption, q("Hiba történt:"));
    EXPECT_EQ(fakeServices().messages[1].text, q("Visszaállítva 0 állomány !"));
    expectAllOpen();
}

TEST_F(BackupTest, FileThatIsNoArchiveWritesNoLogRow) {
    const QString path = QString::fromStdString((fs::path(out.path().toStdString()) / "level.zip").string());
    writeFile(path.toStdString(), "Kedves Kolléga, ez nem tömörítvény.");
    const auto before = snapshot(folder);
    const RunResult r = restore(false, {}, path);
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(fakeServices().messageTexts(),
              QStringList{q("Nincsenek kicsomagolható állományok a tömörítvényben !!!")});
    EXPECT_EQ(snapshot(folder), before);
    EXPECT_EQ(logRows(), 0);
    expectAllOpen();
}

TEST_F(BackupTest, FailedBackupLeavesTheOlderArchiveAndLogsNothingDone) {
    // A file of the set that cannot be read fails the write; the older archive stays whole.
    writeFile(archive.toStdString(), "régi mentés");
    const fs::path dirOut = fs::path(out.path().toStdString());
    EXPECT_THROW(writeArchive(archive.toStdString(), {{"Hardver.dbf", folder / "nincs-ilyen.dbf"}}, {}),
                 ArchiveError);
    EXPECT_EQ(readFile(archive.toStdString()), "régi mentés");
    EXPECT_EQ(snapshot(dirOut).size(), 1u); // no temporary file left

    // The run into a folder that does not exist: the error, then no count that reads as success.
    const QString missing = QString::fromStdString((dirOut / "nincs" / "mentes.zip").string());
    const RunResult r = runBackup(*dm_, missing, false, {}, {});
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(fakeServices().messageTexts(),
              (QStringList{q("Hiba lépett fel tömörítés közben !!!"), q("0 állomány tömörítve !")}));
    ASSERT_EQ(logRows(), 1);
    dm_->tbl_M_Naplo.first();
    EXPECT_EQ(dm_->tbl_M_Naplo.asInt("MERET"), 0);
    EXPECT_EQ(dm_->tbl_M_Naplo.asString("EREDM"), "0 állomány tömörítve !");
    expectAllOpen();
}

TEST_F(BackupTest, BackupOverAProgramFileIsRefused) {
    for (const char* name : {"Hardver.dbf", "hardver.DBF", "Config.DBF", "M_naplo.DBF", "Gyarto.dbt"}) {
        SCOPED_TRACE(name);
        fakeServices().reset();
        const fs::path target = folder / name;
        const auto before = snapshot(folder);
        const RunResult r = runBackup(*dm_, QString::fromStdString(target.string()), false, {}, {});
        EXPECT_FALSE(r.finished);
        ASSERT_EQ(fakeServices().messages.size(), 1u);
        EXPECT_EQ(fakeServices().messages[0].text,
                  q("A mentés nem írhatja felül a program adatállományait !!!"));
        EXPECT_EQ(fakeServices().messages[0].caption, q("Hiba történt:"));
        EXPECT_EQ(snapshot(folder), before);
    }
    EXPECT_EQ(logRows(), 0);
}

TEST_F(BackupTest, TablesComeBackWithIndexFilterAndLinkOnEveryPath) {
    dbase::Table& hw = dm_->tbl_Hardver;
    addRecord(hw, {{"SORSZ", "2"}, {"MEGNEV", "Második"}});
    hw.setIndexName("MEGNEV");
    hw.setFilter("SORSZ > 1");
    hw.setFiltered(true);
    const QString notZip = QString::fromStdString((fs::path(out.path().toStdString()) / "x.zip").string());
    writeFile(notZip.toStdString(), "x");

    const std::vector<std::pair<const char*, std::function<void()>>> paths = {
        {"backup", [&] { backup(); }},
        {"password mismatch", [&] { backup(true, "a", "b"); }},
        {"no archive", [&] { restore(false, {}, notZip); }},
        {"restore", [&] { restore(); }},
        {"wrong password", [&] { backup(true, "a", "a"), restore(true, "b"); }},
    };
    for (const auto& [name, go] : paths) {
        SCOPED_TRACE(name);
        go();
        expectAllOpen();
        EXPECT_EQ(hw.indexName(), "MEGNEV");
        EXPECT_EQ(hw.filter(), "SORSZ > 1");
        EXPECT_TRUE(hw.filtered());
        EXPECT_EQ(hw.recordCount(), 1u);
        EXPECT_EQ(hw.asString("MEGNEV"), "Második");
        EXPECT_EQ(dm_->tbl_Hardver_tet.masterSource(), &hw);
        EXPECT_EQ(dm_->tbl_Hardver_tet.masterFields(), "SORSZ");
        EXPECT_EQ(dm_->tbl_Szla_Tet.masterSource(), &dm_->tbl_Szla);
    }
}

// Another copy of the program with one table of the set open (the first, a middle one, the last):
// both runs are refused and change nothing; once it lets go, both work.
TEST_F(BackupTest, AFileAnotherCopyHoldsStopsBothRunsUntilItLetsGo) {
    const char* held[] = {"Cimtar.DBF", "Jav_karb.dbf", "Nevn.DBF"};
    ASSERT_TRUE(backup().finished);
    const QString first = archive + ".elso";
    QFile::remove(first);
    QFile::rename(archive, first);
    for (const char* file : held) {
        SCOPED_TRACE(file);
        const int rows = logRows();
        {
            testsupport::OtherProcessHolds other(dm_->database().resolve(file));
            ASSERT_TRUE(other.holding());
            const auto before = snapshot(folder);
            for (int run = 0; run < 2; ++run) {
                SCOPED_TRACE(run == 0 ? "backup" : "restore");
                fakeServices().reset();
                const RunResult r = run == 0 ? backup() : restore(false, {}, first);
                EXPECT_FALSE(r.finished);
                ASSERT_EQ(fakeServices().messages.size(), 1u);
                EXPECT_EQ(fakeServices().messages[0].text, q("Hiba: DBIERR_NEEDEXCLACCESS !!!"));
                EXPECT_EQ(fakeServices().messages[0].caption, q("Hiba történt:"));
                EXPECT_FALSE(QFile::exists(archive));
                EXPECT_EQ(snapshot(folder), before);
                EXPECT_EQ(logRows(), rows);
                expectAllOpen();
            }
        }
        fakeServices().reset();
        const RunResult saved = backup();
        EXPECT_TRUE(saved.finished);
        EXPECT_GT(saved.count, 0);
        EXPECT_TRUE(QFile::remove(archive));
        const RunResult restored = restore(false, {}, first);
        EXPECT_TRUE(restored.finished);
        EXPECT_EQ(restored.count, saved.count);
        EXPECT_EQ(logRows(), rows + 2);
        expectAllOpen();
    }
}

// The records a data file's header counts, read from the file at its name.
std::uint32_t recordsAtTheName(const fs::path& file) {
    const std::string head = readFile(file).substr(0, 8);
    if (head.size() < 8) return 0;
    std::uint32_t n = 0;
    for (int i = 7; i >= 4; --i)
        n = n << 8 | static_cast<unsigned char>(head[static_cast<std::size_t>(i)]);
    return n;
}

// Another copy of the program holds a table of the set open, or under its write lock as a serial
// counter holds it (Table::lockTable), when a restore is called with no hold of the run around it.
// In order: the copy takes its hold; the restore is called; the copy saves 20 rows under the hold it
// kept. The restore is refused naming the table, nothing in the folder changed, and every save the
// copy was told was stored stands in the file at the table's name. The run's own hold, handed over,
// counts as the restore's own; not handed over, it is another open, and refused too. Once the copy
// lets go, the program's run restores.
TEST_F(BackupTest, ARestoreBesideAnotherCopysHoldIsRefusedAndEverySaveOfItStays) {
    using Hold = testsupport::OtherProcessHolds::Hold;
    ASSERT_TRUE(backup().finished);
    const auto saved = setFiles();
    const fs::path file = dm_->database().resolve("Hardver.dbf");
    // "restored", or the refusal's engine name and the file it names.
    const auto restoring = [&](const std::vector<ArchiveEntry>& held) -> std::string {
        try {
            const RestoreResult r =
                restoreArchive(dm_->database(), archive.toStdString(), restoreTables(), {}, {}, held);
            return r.status == RestoreStatus::Restored ? "restored" : "not restored: " + r.detail;
        } catch (const dbase::Error& e) {
            return std::string(e.name()) + " " + e.path();
        }
    };
    for (const Hold hold : {Hold::Open, Hold::OpenAndWriteLock}) {
        SCOPED_TRACE(hold == Hold::Open ? "open" : "under its write lock");
        const std::uint32_t rows = recordsAtTheName(file);
        {
            ClosedDataTables closed(*dm_); // as the run closes them; the other copy's open is what is left
            testsupport::OtherProcessHolds other(file, hold);
            ASSERT_TRUE(other.holding());
            const auto before = snapshot(folder);
            EXPECT_EQ(restoring({}), "DBIERR_NEEDEXCLACCESS " + file.string());
            EXPECT_TRUE(snapshot(folder) == before) << "nothing renamed, no staging folder, no journal left";
            std::string stored;
            for (int i = 0; i < 20; ++i)
                stored += "stored\n";
            EXPECT_EQ(other.append(20), stored);
        }
        EXPECT_EQ(recordsAtTheName(file), rows + 20) << "a save the copy was told was stored is lost";
    }
    {
        ClosedDataTables closed(*dm_);
        const ExclusiveFiles runsHold(*dm_);
        EXPECT_EQ(restoring({}), "DBIERR_NEEDEXCLACCESS " + dm_->database().resolve("Cimtar.DBF").string());
        EXPECT_EQ(restoring(runsHold.files()), "restored");
    }
    EXPECT_EQ(setFiles(), saved);
    addRecord(dm_->tbl_Hardver, {{"SORSZ", "2"}, {"MEGNEV", "Második gép"}});
    expectTheRunRestores(saved);
    expectAllOpen();
}

// A data folder whose disk will not take the archive's files (a full file system, a file size limit)
// is no fault of the archive's: the restore raises the engine's write error naming the file that did
// not fit, told in the program's Hungarian sentence under a Hungarian desktop as under C (never "the
// archive is damaged", never the hidden staging folder), and every file stays as it was.
TEST_F(BackupTest, AFullDiskWhileStagingIsToldAsTheDisksAndChangesNothing) {
    // The backup holds a memo larger than the room left.
    dm_->tbl_Hardver.first();
    dm_->tbl_Hardver.edit();
    dm_->tbl_Hardver.setMemo("LEIRAS", std::string(2 << 20, 'x'));
    dm_->tbl_Hardver.post();
    ASSERT_TRUE(backup().finished);

    QTemporaryDir mount;
    const fs::path disk = mount.path().toStdString();
    std::uintmax_t used = 0;
    for (const auto& e : fs::directory_iterator(testsupport::shippedDataSet()))
        if (e.is_regular_file()) used += e.file_size(); // the engine's hidden folder aside
    const std::string size = "size=" + std::to_string(used + (512 << 10));
    struct Unmount {
        fs::path p;
        bool mounted = false;
        ~Unmount() {
            if (mounted) ::umount2(p.c_str(), MNT_DETACH);
        }
    };
    for (const bool fileSystem : {true, false})
        for (const char* locale : testsupport::kTestLocales) {
            SCOPED_TRACE(testing::Message() << (fileSystem ? "a full file system" : "a file size limit") << ", "
                                            << locale);
            const testsupport::CLocale inLocale(locale);
            if (!inLocale.ok()) continue;
            Unmount unmount{disk};
            if (fileSystem) {
                if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, size.c_str()) != 0) continue; // none here
                unmount.mounted = true;
            }
            fs::remove_all(disk / "data");
            fs::copy(testsupport::shippedDataSet(), disk / "data", fs::copy_options::recursive);
            const auto before = snapshot(disk);

            dbase::Database db(disk / "data");
            std::optional<dbase::Error> raised;
            {
                std::optional<testsupport::FileSizeLimit> limit;
                if (!fileSystem) limit.emplace(1 << 20); // less than the memo file
                try {
                    const RestoreResult r = restoreArchive(db, archive.toStdString(), restoreTables(), {});
                    ADD_FAILURE() << "restored: status " << int(r.status) << ", " << r.detail;
                } catch (const dbase::Error& e) {
                    raised = e;
                }
            }
            ASSERT_TRUE(raised);
            EXPECT_EQ(raised->code(), dbase::ErrorCode::WriteErr) << raised->what();
            const QString told = ui::exceptionText(*raised);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^(A|Az) [^ /]+\\.(dbf|dbt) fájlba nem sikerült írni "
                                                          "\\(megtelt a lemez, vagy nincs írási jog\\)\\.\n"
                                                          "\\(DBIERR_WRITEERR\\)$"),
                                           QRegularExpression::CaseInsensitiveOption)
                            .match(told)
                            .hasMatch())
                << told.toStdString();
            for (const char* raw : {".kelvaro", "No space", "File too large", "DBIERR_WRITEERR:"})
                EXPECT_FALSE(told.contains(QString::fromUtf8(raw))) << told.toStdString();
            EXPECT_EQ(snapshot(disk), before); // the staging folder is gone, every file as it was
        }
}

TEST(RestoreJournal, RenamesLeftBehindAreFinishedAtTheNextStart) {
    QTemporaryDir tmp;
    const fs::path dir = tmp.path().toStdString();
    writeFile(dir / "A.dbf", "old a");
    // B.dbf is a folder with a file in it, so its rename fails after A's: a run cut off half-way.
    fs::create_directory(dir / "B.dbf");
    writeFile(dir / "B.dbf" / "x", "");
    {
        dbase::Database db(dir);
        dbase::StagingFolder staging = db.files().makeStaging();
        staging.keep(); // as a restore keeps it for the journal
        const fs::path staged = staging.folder().path();
        writeFile(staged / "A.dbf", "new a");
        writeFile(staged / "B.dbf", "new b");
        // Past the journal's durable point: a warning, the journal left to finish the rest (this
        // copy tries again as it ends, and fails again).
        const std::optional<dbase::Error> warning =
            db.journal().replaceFiles(staging, {{staged / "A.dbf", dir / "A.dbf"}, {staged / "B.dbf", dir / "B.dbf"}});
        ASSERT_TRUE(warning);
        EXPECT_NE(std::string(warning->what()).find("B.dbf"), std::string::npos) << warning->what();
        EXPECT_TRUE(db.journal().pending());
    }
    EXPECT_EQ(readFile(dir / "A.dbf"), "new a");
    ASSERT_TRUE(dbase::Journal::anyIn(dir));
    fs::remove_all(dir / "B.dbf");
    writeFile(dir / "B.dbf", "old b");

    dbase::Database next(dir); // the next start finishes the renames
    EXPECT_EQ(readFile(dir / "A.dbf"), "new a");
    EXPECT_EQ(readFile(dir / "B.dbf"), "new b");
    EXPECT_FALSE(dbase::Journal::anyIn(dir));
    EXPECT_EQ(stagingFoldersIn(dir), 0) << "the staging folder goes with the journal";
}

} // namespace

namespace {

// The names of the table's rows with their memos, in record order.
std::string gepRows(const fs::path& folder) {
    dbase::Database db(folder);
    dbase::Table t(db, "Gep.dbf");
    t.open();
    std::string out;
    for (t.first(); !t.eof(); t.next())
        out += t.asString("NEV") + "/" + t.memo("MEGJ") + " ";
    return out;
}

// Another member of the group that shares the data folder renames a link to the user's private file,
// or a pipe, over every staged file it can see or reach, just before each rename of the restore. It
// must reach none: the restore says "restored" only with every table the user's plain file holding
// the archive's rows; else it is refused, the tables as they were.
TEST(RestoreStaging, NoOtherAccountCanPutAnEntryInATablesPlace) {
    KELVARO_SKIP_UNLESS_ROOT("to take on a second account");
    constexpr gid_t kGroup = 60000;
    const std::vector<dbase::FieldDef> fields = {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}};
    for (const testsupport::Planted planted : {testsupport::Planted::Link, testsupport::Planted::Pipe}) {
        SCOPED_TRACE(planted == testsupport::Planted::Link ? "a link" : "a pipe");
        QTemporaryDir tmp;
        const fs::path root = tmp.path().toStdString(), folder = root / "data", secret = root / "titok.txt";
        ASSERT_EQ(chmod(root.c_str(), 0755), 0);
        fs::create_directory(folder);
        ASSERT_EQ(chown(folder.c_str(), 0, kGroup), 0);
        ASSERT_EQ(chmod(folder.c_str(), 02775), 0);
        writeFile(secret, "the user's own");
        chmod(secret.c_str(), 0600);
        dbase::Database db(folder);
        db.createTable("Gep.dbf", fields);
        auto add = [&](const std::string& name) {
            dbase::Table t(db, "Gep.dbf");
            t.open();
            t.insert();
            t.setString("NEV", name);
            t.setMemo("MEGJ", name + " leírása");
            t.post();
        };
        add("mentett");
        housekeeping::writeArchive(
            root / "gep.zip", {{"Gep.dbf", db.resolve("Gep.dbf")}, {"Gep.dbt", db.resolve("Gep.dbt")}}, "");
        const std::string archived = gepRows(folder);
        add("utána");
        const std::string before = gepRows(folder);

        int swapped = 0;
        dbase::fault::setHook([&](dbase::fault::Step, const fs::path&) {
            swapped += std::stoi(
                testsupport::swapOverNewFiles(testsupport::nobody(002, {kGroup}), folder, secret, planted));
            return std::error_code();
        });
        bool restored = false;
        try {
            restored =
                housekeeping::restoreArchive(db, root / "gep.zip", {{"Gep.dbf", true, fields}}, "").status ==
                housekeeping::RestoreStatus::Restored;
        } catch (const dbase::Error& e) {
            EXPECT_EQ(e.code(), dbase::ErrorCode::NotPlainFile) << e.what();
        }
        dbase::fault::setHook({});
        EXPECT_EQ(swapped, 0) << "the other account reached a staged file";
        for (const char* name : {"Gep.dbf", "Gep.dbt"}) {
            struct stat st {};
            ASSERT_EQ(::lstat((folder / name).c_str(), &st), 0) << name;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << name << " is the other account's entry";
            EXPECT_EQ(st.st_uid, ::geteuid()) << name;
        }
        EXPECT_EQ(readFile(secret), "the user's own");
        EXPECT_EQ(gepRows(folder), restored ? archived : before);
        EXPECT_EQ(stagingFoldersIn(folder), 0);
    }
}

// Another member of the group renames the restore's staging folder away and puts a private folder of
// its own at its name: while the entries are staged (before the staged tables' fields are checked),
// or just before the first rename. Every use of the folder goes through the descriptor that was
// checked, so the restore completes: the table is the user's with the archive's rows, and the folder
// put at the name is left as it stands.
TEST(RestoreStaging, AFolderPutAtTheStagingNameChangesNothing) {
    KELVARO_SKIP_UNLESS_ROOT("to take on a second account");
    constexpr gid_t kGroup = 60000;
    const std::vector<dbase::FieldDef> fields = {{"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}};
    for (const bool whileStaging : {true, false}) {
        SCOPED_TRACE(whileStaging ? "while the entries are staged" : "before the first rename");
        QTemporaryDir tmp;
        const fs::path root = tmp.path().toStdString(), folder = root / "data";
        ASSERT_EQ(chmod(root.c_str(), 0755), 0);
        fs::create_directory(folder);
        ASSERT_EQ(chown(folder.c_str(), 0, kGroup), 0);
        ASSERT_EQ(chmod(folder.c_str(), 02775), 0);
        dbase::Database db(folder);
        db.createTable("Gep.dbf", fields);
        {
            dbase::Table t(db, "Gep.dbf");
            t.open();
            t.insert();
            t.setString("NEV", "mentett");
            t.setMemo("MEGJ", "mentett leírása");
            t.post();
        }
        housekeeping::writeArchive(
            root / "gep.zip", {{"Gep.dbf", db.resolve("Gep.dbf")}, {"Gep.dbt", db.resolve("Gep.dbt")}}, "");
        const std::string archived = gepRows(folder);
        {
            dbase::Table t(db, "Gep.dbf");
            t.open();
            t.insert();
            t.setString("NEV", "utána");
            t.post();
        }
        std::string planted;
        auto swap = [&] {
            if (!planted.empty()) return;
            planted = testsupport::asAccount(testsupport::nobody(002, {kGroup}), [&] {
                for (const auto& e : fs::directory_iterator(folder)) {
                    const std::string name = e.path().filename().string();
                    if (!dbase::StagingFolder::isStagingName(name)) continue;
                    if (::rename(e.path().c_str(), (folder / "elvitt").c_str()) != 0) return std::string("not renamed");
                    if (::mkdir(e.path().c_str(), 0700) != 0) return std::string("not made");
                    return name;
                }
                return std::string("no staging folder");
            });
        };
        housekeeping::ArchiveProgress progress;
        if (whileStaging) progress.item = [&](int) { swap(); };
        else
            dbase::fault::setHook([&](dbase::fault::Step, const fs::path&) {
                swap();
                return std::error_code();
            });
        housekeeping::RestoreResult r;
        try {
            r = housekeeping::restoreArchive(db, root / "gep.zip", {{"Gep.dbf", true, fields}}, "", progress);
        } catch (const dbase::Error& e) {
            ADD_FAILURE() << e.what();
        }
        dbase::fault::setHook({});
        ASSERT_TRUE(dbase::StagingFolder::isStagingName(planted)) << planted;
        EXPECT_EQ(r.status, housekeeping::RestoreStatus::Restored) << r.detail;
        EXPECT_EQ(gepRows(folder), archived);
        struct stat st {};
        ASSERT_EQ(::lstat((folder / planted).c_str(), &st), 0) << "the folder put at the name was removed";
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_FALSE(dbase::Journal::anyIn(folder));
    }
}

} // namespace
