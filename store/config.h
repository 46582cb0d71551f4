// Configuration entries and serial counters, kept in the configuration table (tbl_Config, index "A"):
// key A, text value B, integer value C. A serial counter's C is the last number given out.
#pragma once

#include <optional>
#include <string>

namespace dbase {
class Table;
}

namespace store {

namespace config_key {
inline constexpr const char* ProgramDir = "PRDIR";
inline constexpr const char* DeviceSerial = "HVESZKSSZ";
inline constexpr const char* SoftwareSerial = "SZVSSZ";
inline constexpr const char* WarehouseDocument = "HERTTSZ";
} // namespace config_key

enum class ConfigLookup { Found, NotFound, Failed };

// Moves the table to its first record, sets index "A" and looks the key up. Found leaves the table
// on the entry. An engine error shows "Hiba történt !!!" / "Config állomány:" and gives Failed;
// every operation below then stops without writing, so no serial number is handed out twice.
ConfigLookup lookupConfig(dbase::Table& config, const std::string& key);

// The next number of a serial counter: C + 1, or 1 when the entry is missing; nullopt when the
// lookup failed (the message has been shown).
std::optional<long long> proposeNextNumber(dbase::Table& config, const std::string& key);

// Writes a used number back: C becomes the larger of the stored value and `number` (a counter is
// never lowered); a missing entry is inserted. False when the lookup failed.
bool storeNumber(dbase::Table& config, const std::string& key, long long number);

// Takes a number for a record being saved: the proposal, or C + 1 when another copy of the program
// has used the proposal meanwhile; C becomes that number. Read, compared and written under the
// table's lock, so two copies never get one number. nullopt when the lookup failed or the lock
// could not be had (the message has been shown).
std::optional<long long> claimNumber(dbase::Table& config, const std::string& key, long long proposed);

// Writes the text value B of an entry (the program directory under "PRDIR"); a missing entry is
// inserted. False when the lookup failed.
bool storeText(dbase::Table& config, const std::string& key, const std::string& text);

// The text value B; nullopt when the entry is missing or the lookup failed.
std::optional<std::string> configText(dbase::Table& config, const std::string& key);

// Sets C := 0 of an existing entry (delete-all of a register); a missing entry stays missing.
// False when the lookup failed.
bool resetCounter(dbase::Table& config, const std::string& key);

// Warehouse document number: "HE-", the counter filled with zeros to seven digits (longer counters
// in full), "/" and the year: HE-0000042/2026.
std::string warehouseDocumentNumber(long long counter, int year);

} // namespace store
