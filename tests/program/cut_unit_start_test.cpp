// Another copy of the program died half-way through a unit of work that added a property to a
// device (Hardver_tet.dbf): the header counts the new row, the row itself is not written yet, and the
// unit's journal waits. This copy starts while that file's writes fail (EIO, a failing disk; ENOSPC, a
// full one), so its start cannot finish the unit: the program starts all the same with nothing to
// tell, shows the row as the journal makes it, refuses a save to the table with the disk's reason,
// and once the disk works stores the next row after the unit's, which is kept once.
#include "program/start.h"
#include "program/subsystems.h"
#include "shell/main_window.h"
#include "store/data_module.h"
#include "tests/dbase/cut_saves.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/faults.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_writes.h"
#include "dbase/journal.h"
#include "dbase/table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kProperties = "Hardver_tet.dbf";

// The properties' kinds as the table holds them, in record order.
std::string kindsIn(dbase::Table& t) {
    std::string kinds;
    for (t.first(); !t.eof(); t.next())
        kinds += t.asString("TIP") + ";";
    return kinds;
}

TEST(CutUnitStart, TheProgramStartsUnderAFailingWriteAndShowsTheUnit) {
    for (const int err : {EIO, ENOSPC}) {
        SCOPED_TRACE(std::strerror(err));
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const fs::path folder = testsupport::freshDataFolder(tmp);
        {
            store::TDataModule2 dm(folder);
            testsupport::addRecord(dm.tbl_Hardver, {{"SORSZ", "1"}, {"MEGNEV", "Munkaállomás"}});
            testsupport::addRecord(dm.tbl_Hardver_tet, {{"SORSZ", "1"}, {"TIP", "Processzor"}, {"ERT", "4 mag"}});
        }
        // The other copy dies right after the unit's first applied write: the header with the new count.
        ASSERT_TRUE(cutsaves::stoppedInChild([&] {
            dbase::Database db(folder);
            dbase::Table t(db, kProperties);
            t.open();
            dbase::journal_hooks::afterApplyingWrite = [](std::size_t written) {
                if (written == 1) _exit(0);
            };
            dbase::UnitOfWork unit(db);
            t.insert();
            t.setInt("SORSZ", 1);
            t.setString("TIP", "Memória");
            t.setString("ERT", "16 GB");
            t.post();
            unit.commit();
        }));
        ASSERT_EQ(cutsaves::journalsIn(folder).size(), 1u);

        testsupport::FailingFileWrites disk(folder / kProperties, err);
        dbase::file_writes::setLayer(&disk);
        testsupport::fakeServices().reset();
        std::unique_ptr<shell::Program> program =
            program::start(folder, testsupport::fakeServices(), program::subsystemFormFactories());
        const std::string said = testsupport::fakeServices().messageTexts().join("\n--\n").toStdString();
        if (!program) {
            dbase::file_writes::setLayer(nullptr);
            ADD_FAILURE() << "the program did not start: " << said;
            continue;
        }
        EXPECT_EQ(said, "");
        EXPECT_GT(disk.refused, 0) << "the start was to meet the failing write";
        store::TDataModule2& dm = program->dataModule();
        dm.tbl_Hardver.first();
        EXPECT_EQ(kindsIn(dm.tbl_Hardver_tet), "Processzor;Memória;");
        try {
            testsupport::addRecord(dm.tbl_Hardver_tet, {{"SORSZ", "1"}, {"TIP", "Tároló"}, {"ERT", "1 TB"}});
            ADD_FAILURE() << "a row was saved while the unit could not be finished";
        } catch (const dbase::Error& e) {
            EXPECT_EQ(e.code(), dbase::ErrorCode::WriteErr) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::strerror(err)), std::string::npos) << e.what();
        }
        if (dm.tbl_Hardver_tet.state() != dbase::State::Browse) dm.tbl_Hardver_tet.cancel();

        // The disk works again: the save goes after the unit's row.
        dbase::file_writes::setLayer(nullptr);
        EXPECT_NO_THROW(
            testsupport::addRecord(dm.tbl_Hardver_tet, {{"SORSZ", "1"}, {"TIP", "Tároló"}, {"ERT", "1 TB"}}));
        program.reset();
        EXPECT_TRUE(cutsaves::journalsIn(folder).empty());
        dbase::Database db(folder);
        dbase::Table t(db, kProperties);
        t.open();
        EXPECT_EQ(kindsIn(t), "Processzor;Memória;Tároló;");
    }
}

} // namespace
