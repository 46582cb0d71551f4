// Reading field values from the raw bytes of a record (Windows-1250, fixed width).
#pragma once

#include "schema.h"

#include <optional>
#include <string>
#include <string_view>

namespace dbase::rec {

// Raw text with trailing pad blanks (and NULs) removed.
std::string_view text(const char* record, const FieldDef& f);
// Number of a numeric field; nullopt when the field is blank.
std::optional<double> number(const char* record, const FieldDef& f);
// Logical field: true for T, t, Y, y; false otherwise, blank included.
bool logical(const char* record, const FieldDef& f);
// 'D' field as "yyyy.MM.dd", empty when blank; '@' timestamp as "yyyy.MM.dd hh:mm:ss".
std::string date(const char* record, const FieldDef& f);
// Memo block number of a memo field, 0 when none.
std::uint32_t memoBlock(const char* record, const FieldDef& f);
// Parses a number written as text ("12", "-3.5", " 7 "); nullopt when it is not one.
std::optional<double> parseNumber(std::string_view text);

} // namespace dbase::rec
