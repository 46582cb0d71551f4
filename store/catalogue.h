// The table catalogue: every table of the data module as data. The layouts here are the ones a new
// data folder is created with; the index tags are built by the engine when a table opens.
#pragma once

#include "dbase/schema.h"

#include <string>
#include <string_view>
#include <vector>

namespace store {

struct TableDef {
    std::string component;  // "tbl_Hardver"
    std::string dataSource; // "dsr_Hardver"
    std::string fileName;   // "Hardver.dbf", spelt as the program opens it
    std::vector<dbase::FieldDef> fields;
    std::vector<dbase::IndexDef> indexes;
    std::string defaultIndex;    // "" = record order
    std::string masterComponent; // "" = not a detail
    std::string masterFields;    // master's field(s), ';'-separated, matched against defaultIndex
    bool readOnly = false;       // shipped filled, only read by the program
    // A staging or scratch table: its rows belong to one running copy, which opens a file of its own
    // (store::OwnTables); the data folder's file is the shipped empty one.
    bool perCopy = false;
    // The text fields that hold dates as "yyyy.MM.dd" texts (no date: blank or ".  .").
    std::vector<std::string> dateFields;
};

// The 46 tables in the order the data module opens them (every master before its details).
const std::vector<TableDef>& catalogue();

// nullptr when the component (or data source) is unknown.
const TableDef* findTable(std::string_view componentOrDataSource);

// True when the field of the table with this file name (letter case ignored) holds date texts.
bool isDateText(std::string_view fileName, std::string_view field);

// Widths chosen once for all tables.
namespace width {
inline constexpr int Date = 10;    // "2024.05.01"
inline constexpr int Integer = 11; // N(11,0): serials, money, counts
inline constexpr int Total = 20;   // N(20,0): counts and sums of the statistics scratch tables
inline constexpr int Number = 15;  // N(15,2): quantities and stock levels
inline constexpr int NumberDec = 2;
inline constexpr int RefName = 30;   // names of the one-column reference tables
inline constexpr int Operation = 40; // repair operation names
inline constexpr int Manufacturer = 25;
inline constexpr int Supplier = 25;
inline constexpr int ItemName = 35; // device, element and software names
inline constexpr int Country = 31;
inline constexpr int Settlement = 38;
inline constexpr int RepairKey = 25;   // DATSORSZ: date text + device serial
inline constexpr int DocNumber = 20;   // "HE-0000042/2026" (longer counters grow it)
inline constexpr int ScratchText = 60; // CARA, CARB, CARC
inline constexpr int Path = 254;
} // namespace width

} // namespace store
