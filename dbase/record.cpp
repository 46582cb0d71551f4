/*
 * Turns the raw bytes of one field, found by its offset and length in the record, into text,
 * numbers, dates or memo block numbers. Nothing is kept between calls, and the record's own length
 * is never checked, so the caller must pass one that holds the whole field. Binary types are
 * decoded from bytes stored most significant first, with blank tested before the sign is undone.
 * The whole-number reader and the display text build on the plainer readers, so a change in those
 * shows in both.
 */
#include "record.h"

#include "codepage.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace dbase::rec {

namespace {
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Days since 1 January 4713 BC (Julian day number) to a calendar date.
void fromJulian(long jd, int& y, int& m, int& d) {
    // Years are counted from March, which puts the leap day last. Day 2451545 gives b = 67, dd =
    // 99, e = 306 and mm = 10, hence 1 January 2000.
    long a = jd + 32044;
    long b = (4 * a + 3) / 146097;
    long c = a - 146097 * b / 4;
    long dd = (4 * c + 3) / 1461;
    long e = c - 1461 * dd / 4;
    long mm = (5 * e + 2) / 153;
    d = int(e - (153 * mm + 2) / 5 + 1);
    m = int(mm + 3 - 12 * (mm / 10));
    y = int(100 * b + dd - 4800 + mm / 10);
}
} // namespace

// The result points into the record and is good only as long as those bytes stay unchanged.
std::string_view text(const char* record, const FieldDef& f) {
    std::string_view s(record + f.offset, static_cast<std::size_t>(f.length));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

std::optional<std::int64_t> wholeNumber(const char* record, const FieldDef& f) {
    // Text digits skip the double, which would round whole numbers beyond 2^53.
    if (f.type == 'N' || f.type == 'F')
        return numtext::parseWhole(std::string_view(record + f.offset, static_cast<std::size_t>(f.length)));
    const std::optional<double> v = number(record, f);
    // 'I' and '+' are 32 bits; an 'O' double is whole only when it says so, and exact below 2^53.
    if (!v || *v != std::floor(*v) || std::fabs(*v) > 9007199254740992.0) return std::nullopt;
    return static_cast<std::int64_t>(*v);
}

std::optional<double> number(const char* record, const FieldDef& f) {
    const auto* p = reinterpret_cast<const unsigned char*>(record + f.offset);
    switch (f.type) {
    case 'I':
    case '+': {
        if (f.length != 4) return std::nullopt;
        std::uint32_t u = be32(p);
        if (u == 0) return std::nullopt; // level 7 writes an all-zero integer for blank
        // The sign bit is stored flipped: 80 00 00 05 reads as 5 and 7F FF FF FF as -1.
        return double(static_cast<std::int32_t>(u ^ 0x80000000u));
    }
    case 'O': {
        if (f.length != 8) return std::nullopt;
        std::uint64_t u = (std::uint64_t(be32(p)) << 32) | be32(p + 4);
        if (u == 0) return std::nullopt;
        // A set top bit marks a non-negative value with only its sign flipped; otherwise every bit
        // was inverted. So BF F0 and six zero bytes give 1.0.
        u = (u & 0x8000000000000000ull) ? (u ^ 0x8000000000000000ull) : ~u;
        double v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }
    default: {
        std::string_view s(record + f.offset, static_cast<std::size_t>(f.length));
        auto v = numtext::parse(s);
        return v;
    }
    }
}

bool logical(const char* record, const FieldDef& f) {
    char c = record[f.offset];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

std::string date(const char* record, const FieldDef& f) {
    if (f.type == 'D') {
        std::string_view s = text(record, f);
        // Only the length is tested, so eight characters that are no digits still come out with
        // points between them.
        if (s.size() != 8) return std::string();
        std::string out;
        out.reserve(10);
        out.append(s.substr(0, 4)).append(".").append(s.substr(4, 2)).append(".").append(s.substr(6, 2));
        return out;
    }
    if (f.type == '@' && f.length == 8) {
        const auto* p = reinterpret_cast<const unsigned char*>(record + f.offset);
        std::uint64_t u = (std::uint64_t(be32(p)) << 32) | be32(p + 4);
        if (u == 0) return std::string();
        u = (u & 0x8000000000000000ull) ? (u ^ 0x8000000000000000ull) : ~u;
        double ms;
        std::memcpy(&ms, &u, sizeof ms);
        // Written as a negated range so that a NaN, which fails every comparison, is refused too.
        if (!(ms >= 0 && ms < 1e15)) return std::string(); // not a date this program can show
        // Milliseconds since 1 January 4713 BC.
        long days = static_cast<long>(ms / 86400000.0);
        // Whole days go first, then the division drops the milliseconds: a remainder of 3661999
        // becomes 3661 seconds, shown as 01:01:01.
        long rest = static_cast<long>(ms - double(days) * 86400000.0) / 1000;
        int y, m, d;
        fromJulian(days, y, m, d);
        char buf[40];
        std::snprintf(buf, sizeof buf, "%04d.%02d.%02d %02ld:%02ld:%02ld", y, m, d, rest / 3600,
                      rest / 60 % 60, rest % 60);
        return buf;
    }
    return std::string(text(record, f));
}

bool isCalendarDate(std::string_view s) {
    if (s.size() != 8) return false;
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v[i] = s[i] - '0';
    }
    const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int m = v[4] * 10 + v[5];
    const int d = v[6] * 10 + v[7];
    // The month must be checked before it indexes kDays.
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::uint32_t memoBlock(const char* record, const FieldDef& f) {
    if (f.length == 4) {
        std::uint32_t v;
        // Copied in the machine's own byte order, unlike the other binary fields.
        std::memcpy(&v, record + f.offset, 4);
        return v;
    }
    std::string_view s(record + f.offset, static_cast<std::size_t>(f.length));
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    std::uint32_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Blank, overflowing or partly numeric text such as "12x" all count as no memo.
    if (ec != std::errc() || ptr != s.data() + s.size()) return 0;
    return v;
}

std::string fieldText(const char* record, const FieldDef& f) {
    switch (f.type) {
    case 'N':
    case 'F': {
        std::string_view s = text(record, f);
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        std::string scratch;
        return std::string(numtext::withPoint(s, scratch));
    }
    case 'I':
    case '+':
    case 'O': {
        const auto v = number(record, f);
        return v ? numtext::shortest(*v) : std::string();
    }
    case 'L': {
        const char c = record[f.offset];
        // Blank is caught first because logical() would report it as false.
        if (c == ' ' || c == '?' || c == '\0') return std::string();
        return logical(record, f) ? "T" : "F";
    }
    case 'D':
    case '@':
        return date(record, f);
    default:
        return cp1250ToUtf8(text(record, f));
    }
}

} // namespace dbase::rec
