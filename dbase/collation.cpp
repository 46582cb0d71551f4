/*
 * Builds byte keys whose plain byte order is the sort order of texts and numbers, and compares two
 * texts in that same order without building keys. appendTextKey and compareText share the weight
 * tables, the trimming and the replacement of 0 by 1; a change to one must be made in the other,
 * or comparisons stop agreeing with stored keys.
 */
#include "collation.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace dbase {

namespace {
#include "cp1250_tables.inc"

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}
} // namespace

void appendTextKey(std::string& out, std::string_view text) {
    text = trimRight(text);
    const std::size_t n = text.size();
    const std::size_t at = out.size();
    // For two characters the key takes 6 bytes: two weights, 0x01, two lower-case bytes, 0x00. It
    // goes after whatever out already holds, and dst is taken after the resize because that may
    // move the buffer.
    out.resize(at + 2 * n + 2);
    auto* dst = reinterpret_cast<unsigned char*>(out.data() + at);
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = kPrimaryWeight[src[i]];
    dst[n] = 0x01;
    // Secondary level: the lower-case byte decides between texts equal but for their accents.
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char l = kCp1250Lower[src[i]];
        // A 0 here would equal the closing byte, so it is raised to 1.
        dst[n + 1 + i] = l ? l : 1;
    }
    dst[2 * n + 1] = 0x00;
}

void appendTextPrefixKey(std::string& out, std::string_view text) {
    text = trimRight(text);
    for (unsigned char c : text)
        out += static_cast<char>(kPrimaryWeight[c]);
}

int compareText(std::string_view a, std::string_view b) {
    a = trimRight(a);
    b = trimRight(b);
    const auto* x = reinterpret_cast<const unsigned char*>(a.data());
    const auto* y = reinterpret_cast<const unsigned char*>(b.data());
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    // The same steps as comparing the two keys byte by byte: primary weights (every weight is
    // above the 0x01 that ends them), then the lengths, then the secondary level.
    for (std::size_t i = 0; i < n; ++i)
        if (kPrimaryWeight[x[i]] != kPrimaryWeight[y[i]])
            return kPrimaryWeight[x[i]] < kPrimaryWeight[y[i]] ? -1 : 1;
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char l = kCp1250Lower[x[i]] ? kCp1250Lower[x[i]] : 1;
        const unsigned char m = kCp1250Lower[y[i]] ? kCp1250Lower[y[i]] : 1;
        if (l != m) return l < m ? -1 : 1;
    }
    return 0;
}

void appendNumberKey(std::string& out, double value) {
    if (value == 0) value = 0; // -0 and 0 are one key
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Negative numbers have all bits flipped, others only the sign bit set. The keys of -2, -1 and
    // 1 then start 3F FF, 40 0F and BF F0, in ascending order.
    bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
    out += '\x01';
    // The highest byte goes first, as a byte-by-byte comparison needs, whatever the machine's byte
    // order.
    for (int i = 7; i >= 0; --i)
        out += static_cast<char>((bits >> (i * 8)) & 0xFF);
}

void appendBlankNumberKey(std::string& out) {
    // A single 0x00 is enough, since every number's key starts with 0x01.
    out += '\0';
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace dbase
