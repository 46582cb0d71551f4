#include "data_module.h"

#include "catalogue.h"

#include "dbase/error.h"

#include <cassert>

namespace store {

namespace {

TDataModule2* current = nullptr;

const TableDef& def(std::string_view component) {
    const TableDef* s = findTable(component);
    assert(s && "table component missing from the catalogue");
    return *s;
}

} // namespace

#define KELVARO_INIT_TABLE(tbl, dsr) , tbl(*db_, own_->fileName(def(#tbl)), def(#tbl).indexes)

TDataModule2::TDataModule2(const std::filesystem::path& folder, bool open)
    : db_(std::make_unique<dbase::Database>(folder)),
      own_(std::make_unique<OwnTables>(folder)) KELVARO_DATA_MODULE_TABLES(KELVARO_INIT_TABLE) {
#define KELVARO_REGISTER_TABLE(tbl, dsr) tables_.push_back(&tbl);
    KELVARO_DATA_MODULE_TABLES(KELVARO_REGISTER_TABLE)
#undef KELVARO_REGISTER_TABLE
    current = this;
    if (!open) return;
    try {
        openAll();
    } catch (...) {
        current = nullptr; // no destructor runs for a module that failed to open
        throw;
    }
}

#undef KELVARO_INIT_TABLE

TDataModule2::~TDataModule2() {
    if (current == this) current = nullptr;
}

void TDataModule2::openAll() {
    const auto& defs = catalogue();
    assert(defs.size() == tables_.size());
    own_->claim(*db_);
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const TableDef& s = defs[i];
        dbase::Table& t = *tables_[i];
        if (t.active()) continue;
        t.setExclusive(false);
        t.setIndexName(s.defaultIndex);
        if (!s.masterComponent.empty()) {
            // Masters come earlier in the catalogue, so the master is open and on its first record.
            t.setMasterSource(table(s.masterComponent));
            t.setMasterFields(s.masterFields);
        }
        try {
            t.open(); // on the first record (of the master's rows), after-scroll fired
        } catch (const dbase::SaveCutError&) {
            // A cut save, pack, emptying or restore this copy cannot finish now (another account's,
            // one whose staged files cannot be reached, an earlier build's, a journal not read): it
            // refuses this table by name, and the table stays closed (each use says why, and the
            // start tells it once); the others work.
        }
    }
}

dbase::Table* TDataModule2::table(std::string_view name) {
    const auto& defs = catalogue();
    for (std::size_t i = 0; i < defs.size(); ++i)
        if (defs[i].component == name || defs[i].dataSource == name) return tables_[i];
    return nullptr;
}

TDataModule2& DataModule2() {
    assert(current && "no data module");
    return *current;
}

TDataModule2* currentDataModule() {
    return current;
}

} // namespace store
