// What a start of the whole program reads of a data folder whose large tables have tags kept between
// runs: the tables' headers and what the first window shows, never a kept tag or the records of a
// table the window does not show. Counted through the engine's reads (dbase/file_reads.h).
#include "program/subsystems.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "store/data_module.h"
#include "tests/support/fake_services.h"
#include "ui/form_host.h"
#include "tools/kelvaro-gendata/gendata.h"

#include "dbase/file_reads.h"
#include "dbase/table.h"
#include "dbase/tag_file.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The engine's bytes read while `step` runs.
template <class Step> std::uint64_t readBy(Step step) {
    const std::uint64_t before = dbase::file_reads::bytes();
    step();
    return dbase::file_reads::bytes() - before;
}

// The program started on `folder` as the user starts it, up to its main window painted.
std::unique_ptr<shell::Program> start(const fs::path& folder) {
    auto program = std::make_unique<shell::Program>(folder, program::subsystemFormFactories());
    program->mainWindow().forms().setBlocking(false);
    program->mainWindow().show();
    QApplication::processEvents();
    return program;
}

TEST(StartReads, AStartReadsTheHeadersAndTheFirstWindowNotTheKeptTagsOfLargeTables) {
    testsupport::fakeServices().reset();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder = fs::path(dir.path().toStdString()) / "data";
    gendata::Sizes sizes;
    sizes.devices = sizes.software = 25000; // past the size from which tags are kept
    sizes.elements = 500;
    sizes.movements = 30000;
    gendata::generateDataFolder(folder, sizes);
    {
        // A session that used the large tables' orders: their tags are kept as it ends.
        std::unique_ptr<shell::Program> program = start(folder);
        store::TDataModule2& dm = program->dataModule();
        for (dbase::Table* t : {&dm.tbl_Rakt_mozg, &dm.tbl_Hardver, &dm.tbl_Szoftver}) {
            t->setMasterSource(nullptr);
            t->last();
        }
    }
    const fs::path kept = dbase::tag_file::pathFor(folder / "Rakt_mozg.DBF", "MEGN");
    ASSERT_TRUE(fs::exists(kept));

    std::unique_ptr<shell::Program> program;
    const std::uint64_t read = readBy([&] { program = start(folder); });
    EXPECT_LT(read, fs::file_size(kept)) << "no kept tag of a large table is read";
    EXPECT_LT(read, 256u << 10) << "the 46 tables' headers and the first window";

    // The movements' order is read when it is first used, and orders as before.
    store::TDataModule2& dm = program->dataModule();
    EXPECT_GE(readBy([&] { EXPECT_NE(dm.tbl_Rakt_mozg.recNo(), 0u); }), fs::file_size(kept));
    EXPECT_EQ(dm.tbl_Rakt_mozg.asString("MEGN"), dm.tbl_Hardver_elem.asString("MEGNEV"));
}

} // namespace
