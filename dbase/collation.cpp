#include "collation.h"

#include "codepage.h"

#include <cstdint>
#include <cstring>

namespace dbase {

unsigned char cp1250PrimaryWeight(unsigned char c); // codepage.cpp

namespace {
std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}
} // namespace

void appendTextKey(std::string& out, std::string_view text) {
    text = trimRight(text);
    for (unsigned char c : text) out += static_cast<char>(cp1250PrimaryWeight(c));
    out += '\x01';
    // Secondary level: the lower-case byte decides between texts equal but for their accents.
    for (unsigned char c : text) {
        unsigned char l = cp1250Lower(c);
        out += static_cast<char>(l ? l : 1);
    }
    out += '\0';
}

void appendTextPrefixKey(std::string& out, std::string_view text) {
    text = trimRight(text);
    for (unsigned char c : text) out += static_cast<char>(cp1250PrimaryWeight(c));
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
