// The restore form driven by an account of a shared folder's group that may only read one data file,
// as that account: the restore cannot hold the file alone, so it replaces nothing. The form says that
// nothing was restored, why the file cannot be held (whose it is and its rights), and its bars are
// back at the start. The account's part runs in a process of its own (a form shows windows), the
// test program started again as that account (tests/support/other_account.h).
#include "housekeeping/archive_forms.h"
#include "housekeeping/forms.h"
#include "housekeeping/runs.h"

#include "store/data_module.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::child;
using testsupport::fakeServices;
using testsupport::q;

constexpr gid_t kShared = 60000; // the group of the shared folder
constexpr const char* kTest = "RestoreRefused.TheFormSaysNothingWasRestoredAndWhyTheFileCannotBeHeld";
constexpr const char* kFolderTest = "RestoreRefused.AnArchiveWhoseFolderCannotBeReadIsSaidWithWhyAndNothingRestored";

// The archive the account restores lies beside the data folder.
fs::path archiveOf(const fs::path& folder) {
    return folder.parent_path() / "mentes.zip";
}

// The data folder's tables, memo and index files, each with its bytes.
std::map<std::string, std::string> dataFilesOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

class RestoreRefused : public testsupport::DataModuleTest {
protected:
    // The account's part: the restore form as a user drives it, over the folder it was given, the
    // archive being `archive` (beside the folder where none is given); `chosen` runs once the archive
    // is chosen, before the restore starts. What the form said and showed afterwards.
    std::string restoreAsUser(const fs::path& given, fs::path archive = {},
                              const std::function<void()>& chosen = {}) {
        folder = given;
        if (archive.empty()) archive = archiveOf(folder);
        openDataModule();
        openFormHost();
        housekeeping::createForms(*host);
        auto& f = showForm<housekeeping::TForm184>(QStringLiteral("Form184"));
        fakeServices().openFileAnswers = {QString::fromStdString(archive.string())};
        QTest::mouseClick(child<QToolButton>(f, "SpeedButton1"), Qt::LeftButton);
        if (chosen) chosen();
        QTest::mouseClick(child<QPushButton>(f, "BitBtn2"), Qt::LeftButton);
        std::string out = fakeServices().messageTexts().join(QStringLiteral("\n--\n")).toStdString();
        out += "\nbars: " + child<QLabel>(f, "Label7")->text().toStdString() + " " +
               child<QLabel>(f, "Label9")->text().toStdString() + " " +
               std::to_string(child<QProgressBar>(f, "ProgressBar1")->value()) + " " +
               std::to_string(child<QProgressBar>(f, "ProgressBar2")->value());
        out += std::string("\ntables ") +
               (dm->tbl_T_Eszktip.active() && dm->tbl_Hardver.active() ? "open" : "closed");
        f.hide();
        return out;
    }
};

TEST_F(RestoreRefused, TheFormSaysNothingWasRestoredAndWhyTheFileCannotBeHeld) {
    if (const char* given = testsupport::accountPart())
        return testsupport::reportToParent(restoreAsUser(given));
    KELVARO_SKIP_UNLESS_ROOT("to take on another account");
    const testsupport::Account user{65534, 65534, {kShared}, 002};
    const std::string refused =
        "Nem történt visszaállítás: egyetlen állomány sem került vissza, az adatkönyvtár "
        "változatlan !!!\nA T_Eszktip.dbf adattábla csak olvasható, nem módosítható.\n";
    struct Case {
        const char* what;
        uid_t owner; // of T_Eszktip.dbf
        mode_t mode;
        std::string why;
    };
    const Case cases[] = {
        {"another account's file the group may only read", 0, 0644,
         "Más felhasználó (root) fájlja, Ön csak olvashatja (jogai: rw-r--r--)."},
        {"the account's own file, write-protected", user.uid, 0444,
         "Az Ön fájlja, de írásvédett (jogai: r--r--r--)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir top;
        ASSERT_TRUE(top.isValid());
        ASSERT_EQ(::chmod(top.path().toLocal8Bit().constData(), 0755), 0); // the account passes through
        const fs::path data = testsupport::freshDataFolder(top);
        {
            store::TDataModule2 dm(data);
            ASSERT_TRUE(
                housekeeping::runBackup(dm, QString::fromStdString(archiveOf(data).string()), false, {}, {})
                    .finished);
        }
        ASSERT_EQ(::chmod(archiveOf(data).c_str(), 0644), 0);
        testsupport::shareWithGroup(data, kShared);
        const fs::path held = data / "T_Eszktip.dbf";
        ASSERT_EQ(::chown(held.c_str(), c.owner, kShared), 0);
        ASSERT_EQ(::chmod(held.c_str(), c.mode), 0);
        const auto before = dataFilesOf(data);

        const std::string seen = testsupport::rerunAs(user, kTest, data.string());
        EXPECT_EQ(seen, refused + c.why + "\n(DBIERR_TABLEREADONLY)\nbars: 0% 0% 0 0\ntables open");
        EXPECT_TRUE(dataFilesOf(data) == before) << "the data folder changed";
    }
}

// The archive chosen, its folder then loses this account's rights (the account's own folder, made 0 for
// the moment): the restore says nothing was restored and why, the folder out of reach with the system's
// words in the desktop's language (run under C and hu_HU.UTF-8), never a damaged or unreadable file;
// its bars are back at the start and the data folder is as it was.
TEST_F(RestoreRefused, AnArchiveWhoseFolderCannotBeReadIsSaidWithWhyAndNothingRestored) {
    if (const char* given = testsupport::accountPart()) {
        const fs::path data = given, zips = data.parent_path() / "zip";
        return testsupport::reportToParent(
            restoreAsUser(data, zips / "mentes.zip", [&] { ::chmod(zips.c_str(), 0); }));
    }
    KELVARO_SKIP_UNLESS_ROOT("to take on another account, whom a folder's rights stop");
    const testsupport::Account user{65534, 65534, {kShared}, 002};
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    ASSERT_EQ(::chmod(top.path().toLocal8Bit().constData(), 0755), 0);
    const fs::path data = testsupport::freshDataFolder(top), zips = data.parent_path() / "zip";
    fs::create_directories(zips);
    {
        store::TDataModule2 dm(data);
        ASSERT_TRUE(
            housekeeping::runBackup(dm, QString::fromStdString((zips / "mentes.zip").string()), false, {}, {})
                .finished);
    }
    ASSERT_EQ(::chmod((zips / "mentes.zip").c_str(), 0644), 0);
    ASSERT_EQ(::chown(zips.c_str(), user.uid, user.gid), 0);
    testsupport::shareWithGroup(data, kShared);
    const auto before = dataFilesOf(data);

    const std::string seen = testsupport::rerunAs(user, kFolderTest, data.string());
    // The desktop's language, as the account's run (started with this one's environment) takes it.
    const char* locale = std::setlocale(LC_MESSAGES, nullptr);
    const bool hungarian = locale && std::string(locale).rfind("hu_HU", 0) == 0;
    EXPECT_EQ(seen,
              "Nem történt visszaállítás: egyetlen állomány sem került vissza, az adatkönyvtár változatlan !!!\nA " +
                  zips.string() + " könyvtár most nem érhető el: " +
                  (hungarian ? "Engedély megtagadva" : "Permission denied") +
                  ". A program a műveletet nem hajtotta végre; ha a könyvtár újra elérhető, ismételje meg.\n"
                  "(DBIERR_READERR)\nbars: 0% 0% 0 0\ntables open");
    EXPECT_TRUE(dataFilesOf(data) == before) << "the data folder changed";
}

} // namespace
