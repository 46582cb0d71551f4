// Reading field values from the raw bytes of a record (Windows-1250, fixed width).
#pragma once

#include "number_text.h"
#include "schema.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace dbase::rec {

// Raw text with trailing pad blanks (and NULs) removed.
std::string_view text(const char* record, const FieldDef& f);
// Number of a numeric field; nullopt when the field is blank.
std::optional<double> number(const char* record, const FieldDef& f);
// A numeric field ('I' too) read exactly in 64 bits, as numtext::parseWhole reads a text; nullopt when
// it is blank or not a whole number. A double holds whole numbers exactly only up to 2^53: sums and
// counts are read through this.
std::optional<std::int64_t> wholeNumber(const char* record, const FieldDef& f);
// Logical field: true for T, t, Y, y; false otherwise, blank included.
bool logical(const char* record, const FieldDef& f);
// 'D' field as "yyyy.MM.dd", empty when blank; '@' timestamp as "yyyy.MM.dd hh:mm:ss".
std::string date(const char* record, const FieldDef& f);
// True when eight digits "yyyyMMdd" name a day of the calendar (year 1 to 9999).
bool isCalendarDate(std::string_view yyyymmdd);
// Memo block number of a memo field, 0 when none.
std::uint32_t memoBlock(const char* record, const FieldDef& f);
// The text of a field that is not a memo as the cursor gives it (Table::asString): UTF-8 without the
// trailing blanks, a number field without its leading ones and with a decimal point (also where an
// earlier build stored a comma), "T"/"F" or empty for a logical, a date as
// date() gives it. Grids read their cells through it.
std::string fieldText(const char* record, const FieldDef& f);

// --- Hot-path helpers for scans (filters, queries) -------------------------------------------------

inline bool isPad(char c) {
    return c == ' ' || c == '\0';
}

// Length of a field's bytes without the trailing padding.
inline std::size_t trimmedLength(const char* p, std::size_t n) {
    // Fields are mostly padding: skip blanks a word at a time first.
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p + n - 8, 8);
        if (w != 0x2020202020202020ull) break;
        n -= 8;
    }
    while (n > 0 && isPad(p[n - 1]))
        --n;
    return n;
}

// Fast reading of an ASCII number field. Returns 1 with the value, 0 when blank, -1 when the bytes
// need the general reader (unusual forms, more than 15 digits). Up to 15 digits the quotient of two
// exact doubles is correctly rounded, the same value a general decimal reader gives.
inline int parseAsciiNumber(const char* p, int len, double& out) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    int i = 0;
    while (i < len && isPad(p[i]))
        ++i;
    if (i == len) return 0;
    bool neg = false;
    if (p[i] == '-' || p[i] == '+') neg = p[i++] == '-';
    std::uint64_t m = 0;
    int digits = 0, frac = 0;
    while (i < len && p[i] >= '0' && p[i] <= '9')
        m = m * 10 + unsigned(p[i++] - '0'), ++digits;
    if (i < len && (p[i] == '.' || p[i] == ',')) { // a comma from tables of earlier builds
        ++i;
        while (i < len && p[i] >= '0' && p[i] <= '9')
            m = m * 10 + unsigned(p[i++] - '0'), ++digits, ++frac;
    }
    while (i < len && isPad(p[i]))
        ++i;
    if (i != len || digits == 0 || digits > 15) return -1;
    double v = static_cast<double>(m);
    if (frac) v /= kPow10[frac];
    out = neg ? -v : v;
    return 1;
}

// Number of a numeric field; false when blank.
inline bool readNumber(const char* record, const FieldDef& f, double& v) {
    if (f.type == 'N' || f.type == 'F') {
        int k = parseAsciiNumber(record + f.offset, f.length, v);
        if (k >= 0) return k == 1;
    }
    std::optional<double> x = number(record, f);
    if (!x) return false;
    v = *x;
    return true;
}

} // namespace dbase::rec
