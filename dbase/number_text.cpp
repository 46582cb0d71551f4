/*
 * Turns numbers into text and back through std::to_chars and std::from_chars, which ignore the
 * locale. The char* writers report failure as a null end pointer; the string forms run them over a
 * stack buffer and turn that null into an empty string, the field writers into false. Field text
 * is built in a local buffer and copied only once it is known to fit. The parsers trim padding
 * first and refuse whatever they cannot consume to the last character.
 */
#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace dbase::numtext {

namespace {

// Room for any double in fixed form with up to 255 decimals (a field's decimals are one byte):
// 309 integer digits, sign, point.
constexpr std::size_t kRoom = 600;

bool isPad(char c) {
    return c == ' ' || c == '\0';
}

char* put(std::to_chars_result r) {
    // On failure to_chars sets ptr to the end of the buffer, so only ec tells a full buffer from
    // an error.
    return r.ec == std::errc() ? r.ptr : nullptr;
}

template <class Write> std::string toString(Write write) {
    char buf[kRoom];
    char* end = write(buf, buf + sizeof buf);
    return end ? std::string(buf, end) : std::string();
}

} // namespace

char* fixed(char* first, char* last, double v, int decimals) {
    return put(std::to_chars(first, last, v, std::chars_format::fixed, std::max(decimals, 0)));
}

std::string fixed(double v, int decimals) {
    // The cap keeps the longest text at 1 + 309 + 1 + 255 = 566 characters, within kRoom.
    return toString([&](char* b, char* e) { return fixed(b, e, v, std::min(decimals, 255)); });
}

char* general(char* first, char* last, double v, int significant) {
    return put(std::to_chars(first, last, v, std::chars_format::general, std::max(significant, 1)));
}

std::string general(double v, int significant) {
    return toString([&](char* b, char* e) { return general(b, e, v, std::min(significant, 255)); });
}

char* shortest(char* first, char* last, double v) {
    // Below 1e18 the cast cannot overflow long long, and 12345678901 keeps all its digits where
    // general() would give 1.23456789e+10. Negative zero comes out as "0".
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e18)
        return put(std::to_chars(first, last, static_cast<long long>(v)));
    return general(first, last, v, 10);
}

std::string shortest(double v) {
    return toString([&](char* b, char* e) { return shortest(b, e, v); });
}

void dropNegativeZero(char* text, std::size_t n) {
    char* minus = static_cast<char*>(std::memchr(text, '-', n));
    if (!minus) return;
    // One nonzero digit anywhere means the sign is real. Otherwise it is blanked in place, so the
    // width and the alignment stay.
    for (std::size_t i = 0; i < n; ++i)
        if (text[i] >= '1' && text[i] <= '9') return;
    *minus = ' ';
}

namespace {
bool rightAligned(char* out, int width, const char* text, const char* end) {
    // Tested before the first write, so a refused value leaves the field as it was.
    if (!end || width < 0 || end - text > width) return false;
    const auto n = static_cast<std::size_t>(end - text);
    std::memset(out, ' ', static_cast<std::size_t>(width) - n);
    std::memcpy(out + (static_cast<std::size_t>(width) - n), text, n);
    dropNegativeZero(out, static_cast<std::size_t>(width));
    return true;
}
} // namespace

bool toField(char* out, int width, double v, int decimals) {
    if (!std::isfinite(v)) return false;
    char buf[kRoom];
    return rightAligned(out, width, buf, fixed(buf, buf + sizeof buf, v, std::min(decimals, 255)));
}

bool wholeToField(char* out, int width, long long v) {
    // The longest value, -9223372036854775808, takes 20 characters.
    char buf[24];
    return rightAligned(out, width, buf, put(std::to_chars(buf, buf + sizeof buf, v)));
}

std::optional<double> parse(std::string_view s) {
    while (!s.empty() && isPad(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isPad(s.back()))
        s.remove_suffix(1);
    if (s.empty()) return std::nullopt;
    // from_chars takes a minus but no plus.
    if (s.front() == '+') s.remove_prefix(1);
    char buf[64];
    if (s.size() >= sizeof buf) return std::nullopt;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Plain decimal notation only: no exponents, no "nan" or "inf".
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == ',')) return std::nullopt;
        buf[i] = c == ',' ? '.' : c;
    }
    double v = 0;
    auto [ptr, ec] = std::from_chars(buf, buf + s.size(), v);
    // Text such as "1.2.3" or "3-4" passes the character test, but from_chars stops early, and the
    // leftover refuses it.
    if (ec != std::errc() || ptr != buf + s.size()) return std::nullopt;
    return v;
}

std::optional<std::int64_t> parseWhole(std::string_view s) {
    std::size_t i = 0, n = s.size();
    while (i < n && isPad(s[i]))
        ++i;
    while (n > i && isPad(s[n - 1]))
        --n;
    if (i == n) return std::nullopt;
    const bool neg = s[i] == '-';
    if (s[i] == '-' || s[i] == '+') ++i;
    // Magnitudes up to 2^63 (the negative end of the range), collected as unsigned.
    constexpr std::uint64_t limit = std::uint64_t(1) << 63;
    std::uint64_t m = 0;
    std::size_t digits = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
        const std::uint64_t d = std::uint64_t(s[i] - '0');
        // Tests m * 10 + d <= limit without overflowing: after 922337203685477580 a final 8 gives
        // exactly 2^63 and passes, a 9 is refused.
        if (m > (limit - d) / 10) return std::nullopt;
        m = m * 10 + d;
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (s[i] == '.' || s[i] == ',')) {
        for (++i; i < n && s[i] == '0'; ++i) {
        }
    }
    // "40.00" is used up by the zero loop; "40.50" stops at the 5 and is refused.
    if (i != n) return std::nullopt;
    // 2^63 has no positive int64 form to negate, so the minimum is returned directly.
    if (neg) return m == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(m);
    if (m == limit) return std::nullopt;
    return static_cast<std::int64_t>(m);
}

// The result points into `text` or `scratch`, so it is valid only while that one lives unchanged.
std::string_view withPoint(std::string_view text, std::string& scratch) {
    if (text.find(',') == std::string_view::npos) return text;
    scratch.assign(text);
    std::replace(scratch.begin(), scratch.end(), ',', '.');
    return scratch;
}

bool commaToPoint(char* bytes, std::size_t n) {
    bool changed = false;
    // The length shrinks as p advances; after a comma in the last byte it is zero and the search
    // ends.
    for (char* p = bytes; (p = static_cast<char*>(std::memchr(p, ',', n - std::size_t(p - bytes)))); ++p) {
        *p = '.';
        changed = true;
    }
    return changed;
}

} // namespace dbase::numtext
