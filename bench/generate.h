// Test data of realistic shape and large size for the benchmarks and the reader comparison: a device
// register (Hungarian names, repeated manufacturers and suppliers, purchase dates over ten years, a
// description memo on most devices) and a warehouse movement table. The same row count always gives
// the same files.
#pragma once

#include "dbase/schema.h"

#include <cstdint>
#include <vector>

namespace dbase {
class Database;
}

namespace bench {

inline constexpr const char* kDeviceFile = "Hardver.dbf";
inline constexpr const char* kMovementFile = "Rakt_mozg.dbf";

// SORSZ, MEGNEV, GYARTO, BESZDAT, SZLASZ, SZALL: the device register's tags.
std::vector<dbase::IndexDef> deviceIndexes();
// MEGN: the movement table's tag (its master link runs on it).
std::vector<dbase::IndexDef> movementIndexes();

// Writes a new device table of `rows` records into the database's folder.
void generateDevices(dbase::Database& db, std::uint32_t rows);
// Writes a new movement table of `rows` records; every `deleteEvery`-th record is soft-deleted
// (0: none), so that pack has work to do.
void generateMovements(dbase::Database& db, std::uint32_t rows, std::uint32_t deleteEvery);

} // namespace bench
