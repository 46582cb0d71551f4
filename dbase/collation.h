// Hungarian ordering of text keys: case-insensitive, accented vowels sort with their base letter
// (accent decides only between otherwise equal texts), ö/ő after o, ü/ű after u.
#pragma once

#include <string>
#include <string_view>

namespace dbase {

// Appends the sort key of a Windows-1250 text (trailing blanks already removed by the caller or
// not, they are ignored). Keys compare with memcmp; a key ends with a 0x00 byte so that a text
// compares before every longer text it is a prefix of, and composite keys compare field by field.
void appendTextKey(std::string& out, std::string_view cp1250);

// Sort key of a text prefix for a nearest-key search: like appendTextKey but ends with the
// prefix's primary weights only, so it sorts before every text that begins with it.
void appendTextPrefixKey(std::string& out, std::string_view cp1250);

// Three-way comparison of two Windows-1250 texts in the order of their text keys (the order of
// the indexes): trailing blanks ignored, case-insensitive, an accent deciding only between texts
// that are otherwise equal. Negative, zero or positive; nothing is allocated.
int compareText(std::string_view a, std::string_view b);

// Whether two words of a statement or filter (keywords, field and column names) are equal but for
// the case of their ASCII letters.
bool equalsNoCase(std::string_view a, std::string_view b);

// Appends the order-preserving 9-byte key of a number; a blank number sorts before all numbers.
void appendNumberKey(std::string& out, double value);
void appendBlankNumberKey(std::string& out);

} // namespace dbase
