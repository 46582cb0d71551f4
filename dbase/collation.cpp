#include "collation.h"


#include <cstdint>
#include <cstring>

namespace dbase {

namespace {
#include "cp1250_tables.inc"

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}
} // namespace

void appendTextKey(std::string& out, std::string_view text) {
    text = trimRight(text);
    const std::size_t n = text.size();
    const std::size_t at = out.size();
    out.resize(at + 2 * n + 2);
    auto* dst = reinterpret_cast<unsigned char*>(out.data() + at);
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < n; ++i) dst[i] = kPrimaryWeight[src[i]];
    dst[n] = 0x01;
    // Secondary level: the lower-case byte decides between texts equal but for their accents.
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char l = kCp1250Lower[src[i]];
        dst[n + 1 + i] = l ? l : 1;
    }
    dst[2 * n + 1] = 0x00;
}

void appendTextPrefixKey(std::string& out, std::string_view text) {
    text = trimRight(text);
    for (unsigned char c : text) out += static_cast<char>(kPrimaryWeight[c]);
}

void appendNumberKey(std::string& out, double value) {
    if (value == 0) value = 0; // -0 and 0 are one key
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
    out += '\x01';
    for (int i = 7; i >= 0; --i) out += static_cast<char>((bits >> (i * 8)) & 0xFF);
}

void appendBlankNumberKey(std::string& out) { out += '\0'; }

} // namespace dbase
