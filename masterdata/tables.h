// The data module's tables named by their members, so that a misspelt table does not compile:
// masterdata::dataModuleTable(masterdata::table::tbl_Hardver) is the data module's tbl_Hardver. Code
// that holds a table name as data (a descriptor's `table`) keeps the lookup by name (form_parts.h).
#pragma once

#include "store/data_module.h"

namespace masterdata {

using DataModuleMember = dbase::Table store::TDataModule2::*;

namespace table {
#define KELVARO_TABLE_MEMBER(tbl, dsr) inline constexpr DataModuleMember tbl = &store::TDataModule2::tbl;
KELVARO_DATA_MODULE_TABLES(KELVARO_TABLE_MEMBER)
#undef KELVARO_TABLE_MEMBER
} // namespace table

// The current data module's table `member` (one must exist).
dbase::Table& dataModuleTable(DataModuleMember member);

} // namespace masterdata
