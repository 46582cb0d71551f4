// Field and index definitions of a dBASE table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dbase {

// dBASE field types as they appear in the header.
//  'C' text, 'N'/'F' number, 'L' logical, 'D' date (YYYYMMDD), 'M' memo, 'G' graphic (binary memo),
//  'B' binary memo (level 7), 'I' and '+' 4-byte integer, 'O' 8-byte double, '@' timestamp.
struct FieldDef {
    std::string name; // upper case, at most 10 characters
    char type = 'C';
    int length = 10; // width in the record
    int decimals = 0;
    int offset = 0; // byte offset in the record (the deleted flag is byte 0); set by the engine

    bool isMemo() const { return type == 'M' || type == 'G' || type == 'B'; }
    bool isNumeric() const { return type == 'N' || type == 'F' || type == 'I' || type == '+' || type == 'O'; }
    bool operator==(const FieldDef&) const = default;
};

// An index tag: a name and the fields whose values, one after the other, make its key.
struct IndexDef {
    std::string name;
    std::vector<std::string> fields;
};

// The record layout of a table: fields with their offsets and the record length.
struct Schema {
    std::vector<FieldDef> fields;
    int recordLength = 1; // including the deleted flag byte

    // Index of the field with this name (case-insensitive), -1 when there is none.
    int find(std::string_view name) const;
    // Lays the fields out one after the other behind the deleted flag.
    void layout();
    bool operator==(const Schema&) const = default;
};

} // namespace dbase
