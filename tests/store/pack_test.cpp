// PackTable and ClearTmpTable on the tables of a data module, also while another process holds a
// table open.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/file_writes.h"
#include "dbase/folder_files.h"
#include "dbase/journal.h"
#include "dbase/staging_folder.h"
#include "dbase/table.h"
#include "store/data_folder.h"
#include "store/data_module.h"
#include "store/pack.h"
#include "tests/support/c_locale.h"
#include "tests/support/failing_step.h"
#include "tests/support/fake_services.h"
#include "tests/support/faults.h"
#include "tests/support/other_process.h"
#include "ui/error_handler.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using store::TDataModule2;
using testsupport::OtherProcessHolds;

namespace {

using Step = std::function<bool(dbase::Table&, const QString&)>;
const std::pair<const char*, Step> kSteps[] = {{"PackTable", store::PackTable},
                                               {"ClearTmpTable", [](dbase::Table& t, const QString& caption) {
                                                    return store::ClearTmpTable(t, caption);
                                                }}};

class Pack : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::fakeServices().reset();
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_THROW(store::createShippedDataSet(folder()));
        dm = std::make_unique<TDataModule2>(folder());
    }
    fs::path folder() const { return fs::path(dir.path().toStdString()); }
    const std::vector<testsupport::RecordedMessage>& messages() {
        return testsupport::fakeServices().messages;
    }

    // Adds directory entries by name; the ones in `deleted` are then soft-deleted.
    void addNames(dbase::Table& t, std::initializer_list<const char*> names,
                  std::initializer_list<const char*> deleted = {}) {
        for (const char* n : names) {
            t.insert();
            t.setString("NEV", n);
            t.post();
        }
        const std::string index = t.indexName();
        t.setIndexName("");
        for (const char* n : deleted)
            for (t.first(); !t.eof(); t.next())
                if (t.asString("NEV") == n) {
                    t.remove();
                    break;
                }
        t.setIndexName(index);
    }
    static std::vector<std::string> names(dbase::Table& t) {
        std::vector<std::string> v;
        for (t.first(); !t.eof(); t.next())
            v.push_back(t.asString("NEV"));
        return v;
    }
    // Open, shared, in its own index, on its first record: how every step leaves a table.
    static void expectOpenShared(dbase::Table& t, const std::string& index) {
        EXPECT_TRUE(t.active());
        EXPECT_FALSE(t.exclusive());
        EXPECT_EQ(t.indexName(), index);
        EXPECT_TRUE(t.bof() || t.isEmpty());
    }

    QTemporaryDir dir;
    std::unique_ptr<TDataModule2> dm;
};

} // namespace

TEST_F(Pack, PackRemovesDeletedRecordsAndKeepsTheOrder) {
    dbase::Table& t = dm->tbl_Cimtar;
    addNames(t, {"Cecil", "Aladár", "Béla", "Dénes", "Ede"}, {"Béla", "Dénes"});
    EXPECT_EQ(t.rawRecordCount(), 5u);

    EXPECT_TRUE(store::PackTable(t, "Törlés véglegesítés:"));
    EXPECT_TRUE(messages().empty());
    expectOpenShared(t, "NEV");
    EXPECT_EQ(t.rawRecordCount(), 3u);
    EXPECT_EQ(t.asString("NEV"), "Aladár");
    EXPECT_EQ(names(t), (std::vector<std::string>{"Aladár", "Cecil", "Ede"}));

    // Nothing to remove: the same records in the same order, no box.
    EXPECT_TRUE(store::PackTable(t, "Törlés véglegesítés:"));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(names(t), (std::vector<std::string>{"Aladár", "Cecil", "Ede"}));
}

TEST_F(Pack, PackedMasterStillLeadsItsDetail) {
    dbase::Table& head = dm->tbl_Szla;
    dbase::Table& items = dm->tbl_Szla_Tet;
    for (const char* no : {"SZ-2", "SZ-1", "SZ-0"}) {
        head.insert();
        head.setString("SZLASZ", no);
        head.post();
        for (int i = 1; i <= 2; ++i) {
            items.insert();
            items.setString("SZLASZ", no);
            items.setInt("TETSZ", i);
            items.post();
        }
    }
    ASSERT_TRUE(head.findKey(std::string("SZ-0")));
    head.remove();
    EXPECT_TRUE(store::PackTable(head, "Törlés véglegesítés - SZLA mod:"));
    expectOpenShared(head, "SZLASZ");
    EXPECT_EQ(head.rawRecordCount(), 2u);
    EXPECT_EQ(head.asString("SZLASZ"), "SZ-1");
    EXPECT_EQ(items.recordCount(), 2u);
    for (items.first(); !items.eof(); items.next())
        EXPECT_EQ(items.asString("SZLASZ"), "SZ-1");
}

TEST_F(Pack, ClearEmptiesAScratchTable) {
    dbase::Table& t = dm->tbl_Cimtar_tmp;
    addNames(t, {"Aladár", "Béla"}, {"Béla"});
    EXPECT_TRUE(store::ClearTmpTable(t, "Tmp_Cimtar:"));
    EXPECT_TRUE(messages().empty());
    expectOpenShared(t, "");
    EXPECT_EQ(t.rawRecordCount(), 0u);
    EXPECT_TRUE(t.eof());
    // Already empty: no box, still empty, open and shared.
    EXPECT_TRUE(store::ClearTmpTable(t, "Tmp_Cimtar:"));
    EXPECT_TRUE(messages().empty());
    expectOpenShared(t, "");
    EXPECT_EQ(t.rawRecordCount(), 0u);
    // Still usable.
    addNames(t, {"Cecil"});
    EXPECT_EQ(t.recordCount(), 1u);
}

// While another program has the table open, neither step can have it exclusively: the user is told
// under the caller's caption, the caller learns it failed, and the table is open and shared as before.
TEST_F(Pack, ExclusiveAccessRefusedWhileAnotherProgramHoldsTheTable) {
    dbase::Table& t = dm->tbl_Cimtar;
    addNames(t, {"Aladár", "Béla", "Cecil"}, {"Béla"});
    for (const auto& [name, step] : kSteps) {
        SCOPED_TRACE(name);
        testsupport::fakeServices().reset();
        {
            OtherProcessHolds other(dm->database().resolve(t.fileName()));
            ASSERT_TRUE(other.holding());
            EXPECT_FALSE(step(t, "Tmp_Cimtar:"));
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].text, "Hiba: DBIERR_NEEDEXCLACCESS !!!");
            EXPECT_EQ(messages()[0].caption, "Tmp_Cimtar:");
            expectOpenShared(t, "NEV");
            EXPECT_EQ(t.rawRecordCount(), 3u) << "nothing removed";
            EXPECT_EQ(names(t), (std::vector<std::string>{"Aladár", "Cecil"}));
        }
    }
    // Once the other program lets go, the pack goes through.
    EXPECT_TRUE(store::PackTable(t, "Tmp_Cimtar:"));
    EXPECT_EQ(t.rawRecordCount(), 2u);
}

// A pack the disk cannot hold: the user is told as the error handler tells any engine error (the
// program's Hungarian sentence naming the table's file, the engine's name in parentheses below), under
// a Hungarian desktop as under C: never the engine's own text, its English system words or the hidden
// folder the new file was built in. The new files are removed (the disk gets its space back) and the
// table is as before, open and shared.
TEST_F(Pack, AFailedPackIsToldInHungarianAndLeavesNoPartialFiles) {
    dbase::Table& t = dm->tbl_Cimtar;
    addNames(t, {"Aladár", "Béla", "Cecil"}, {"Béla"});
    const fs::path file = dm->database().resolve(t.fileName());
    const auto entries = [&] {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(folder()))
            v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::vector<std::string> before = entries();
    const QString expected = QStringLiteral("A ") + QString::fromStdString(file.filename().string()) +
                             QStringLiteral(" fájlba nem sikerült írni (megtelt a lemez, vagy nincs írási "
                                            "jog).\n(DBIERR_WRITEERR)");
    for (const char* locale : testsupport::kTestLocales)
        for (const auto& [name, step] : kSteps) {
            SCOPED_TRACE(testing::Message() << name << ", " << locale);
            const testsupport::CLocale inLocale(locale);
            if (!inLocale.ok()) continue;
            testsupport::fakeServices().reset();
            {
                testsupport::FileSizeLimit full(100); // less than the new file's header
                EXPECT_FALSE(step(t, "Tmp_Cimtar:"));
            }
            ASSERT_EQ(messages().size(), 1u);
            const QString text = messages()[0].text;
            EXPECT_EQ(text, expected);
            for (const char* raw : {"DBIERR_WRITEERR:", ".kelvaro", "File too large"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(raw))) << text.toStdString();
            EXPECT_EQ(messages()[0].caption, "Kelvaro");
            EXPECT_EQ(entries(), before);
            expectOpenShared(t, "NEV");
            EXPECT_EQ(t.rawRecordCount(), 3u) << "nothing removed";
            EXPECT_EQ(names(t), (std::vector<std::string>{"Aladár", "Cecil"}));
        }
}

// A pack or an emptying whose journal of renames is durable is done: a step of its renames that fails
// after that is no failure but the engine's warning, which the program shows as a warning; the step
// reports success and the table holds what it made.
TEST_F(Pack, AFailureAfterTheRenamesAreDurableIsShownAsAWarningAndThePackIsDone) {
    dbase::setCommitNotice(&ui::showCommitNotice);
    dbase::Table& t = dm->tbl_Cimtar;
    for (const auto& [name, step] : kSteps)
        for (const auto failing :
             {testsupport::RenameStep::RenamesFolderSync, testsupport::RenameStep::LastFolderSync}) {
            SCOPED_TRACE(std::string(name) + ", " + testsupport::nameOf(failing));
            addNames(t, {"Aladár", "Béla", "Cecil"}, {"Béla"});
            const std::vector<std::string> kept = names(t);
            testsupport::fakeServices().reset();
            testsupport::FailingRenameStep layer;
            layer.fail = failing;
            dbase::file_writes::setLayer(&layer);
            const bool done = step(t, "Tmp_Cimtar:");
            dbase::file_writes::setLayer(nullptr);
            EXPECT_TRUE(layer.failed);
            EXPECT_TRUE(done) << "reported as failed";
            QCoreApplication::processEvents(); // the warning opens once the event is over
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].icon, ui::Icon::Warning);
            EXPECT_TRUE(messages()[0].text.startsWith(QString::fromUtf8("A művelet megtörtént")))
                << messages()[0].text.toStdString();
            expectOpenShared(t, "NEV");
            EXPECT_EQ(names(t), std::string(name) == "PackTable" ? kept : std::vector<std::string>{});
            EXPECT_EQ(t.rawRecordCount(), t.recordCount()) << "the deleted rows are gone";
            EXPECT_FALSE(dbase::Journal::anyIn(folder()));
            ASSERT_TRUE(store::ClearTmpTable(t, "Tmp_Cimtar:"));
        }
    dbase::setCommitNotice(nullptr);
}

// An error that is not the engine's (here: raised by a handler of the table's own events while the
// table is open exclusively) reaches the caller, with the table open and shared again.
// Another entry renamed over the rewrite's new file just before it goes into place (by the same
// account: no other reaches the staging folder): the refusal is said in the user's words, naming the
// table's file, and every row stays.
TEST_F(Pack, AnEntrySwappedOverTheNewFileIsRefusedInHungarianAndTheRowsStay) {
    dbase::Table& t = dm->tbl_Cimtar;
    addNames(t, {"Aladár", "Béla", "Cecil"}, {"Béla"});
    const fs::path file = dm->database().resolve(t.fileName());
    for (const auto& [name, step] : kSteps) {
        SCOPED_TRACE(name);
        testsupport::fakeServices().reset();
        const fs::path dir = folder();
        const std::string newFile = file.filename().string();
        std::ofstream(dir / "planted") << "not a table";
        dbase::fault::setHook([dir, newFile, n = 0](dbase::fault::Step, const fs::path&) mutable {
            if (++n != 1) return std::error_code();
            for (const auto& e : fs::directory_iterator(dir))
                if (dbase::StagingFolder::isStagingName(e.path().filename().string()) &&
                    fs::exists(e.path() / newFile))
                    fs::rename(dir / "planted", e.path() / newFile);
            return std::error_code();
        });
        const bool done = step(t, "Tmp_Cimtar:");
        dbase::fault::setHook({});
        EXPECT_FALSE(done);
        ASSERT_EQ(messages().size(), 1u);
        const QString text = messages()[0].text;
        EXPECT_TRUE(text.startsWith("Az adatkönyvtárban más bejegyzés")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(file.filename().string()))) << text.toStdString();
        EXPECT_TRUE(text.contains("DBIERR_NOTPLAINFILE")) << text.toStdString();
        expectOpenShared(t, "NEV");
        EXPECT_EQ(t.rawRecordCount(), 3u) << "nothing removed";
        EXPECT_EQ(names(t), (std::vector<std::string>{"Aladár", "Cecil"}));
        fs::remove(dir / "planted");
    }
}

TEST_F(Pack, AnErrorFromElsewhereStillLeavesTheTableOpenAndShared) {
    dbase::Table& t = dm->tbl_Cimtar;
    addNames(t, {"Aladár", "Béla"}, {"Béla"});
    t.afterScroll = [](dbase::Table& table) {
        if (table.exclusive()) throw std::runtime_error("elsewhere");
    };
    EXPECT_THROW(store::PackTable(t, "Tmp_Cimtar:"), std::runtime_error);
    expectOpenShared(t, "NEV");
    EXPECT_THROW(store::ClearTmpTable(t, "Tmp_Cimtar:"), std::runtime_error);
    expectOpenShared(t, "NEV");
    EXPECT_TRUE(messages().empty());
    t.afterScroll = nullptr;
    EXPECT_TRUE(store::PackTable(t, "Tmp_Cimtar:"));
    EXPECT_EQ(t.rawRecordCount(), 1u);
}
