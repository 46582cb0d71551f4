// Whether a name is already taken in a table, for the forms that refuse a second record of the same
// name (the add forms and the rename dialogs). The search runs through a cursor of its own over the
// same open file, on the name tag and with nothing else set: every live record counts, whatever
// filter, range or position the shared cursor has, and the shared cursor neither moves nor tells
// its forms anything.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

namespace dbase {
class Table;
}

namespace masterdata {

// Whether a record other than `self` (a record number; 0: none) holds `name` on the tag `index`,
// compared as the tag compares (as typed, letter case aside). Raises dbase::Error when the search
// cannot run (the table is closed, the tag is unknown).
bool nameTaken(const dbase::Table& shared, const std::string& index, const QString& name,
               std::uint32_t self = 0);

} // namespace masterdata
