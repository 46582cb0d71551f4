/*
 * Resolves a member pointer against the data module in use.
 */
#include "masterdata/tables.h"

namespace masterdata {

dbase::Table& dataModuleTable(DataModuleMember member) {
    return store::DataModule2().*member;
}

} // namespace masterdata
