/*
 * Converts text between Windows-1250 bytes and UTF-8 and lower-cases single Windows-1250 bytes by
 * table. Both directions copy runs of ASCII unchanged and look up only the remaining characters.
 * Decoding indexes kCp1250High directly, while encoding uses two inverse tables built from it on
 * first use, split at U+0800. Neither direction reports an error: a byte without a character
 * decodes to U+FFFD, and what cannot be encoded becomes '?'.
 */
#include "codepage.h"

#include <array>
#include <unordered_map>

namespace dbase {

#include "cp1250_tables.inc"

namespace {

const std::unordered_map<unsigned, unsigned char>& reverseMap() {
    static const auto map = [] {
        std::unordered_map<unsigned, unsigned char> m;
        // Index i stands for byte 0x80 + i, so entry 5 belongs to byte 0x85. Entries of 0 mark
        // bytes without a character and stay out of the map.
        for (int i = 0; i < 128; ++i)
            if (kCp1250High[i] != 0) m.emplace(kCp1250High[i], static_cast<unsigned char>(0x80 + i));
        return m;
    }();
    return map;
}

// The characters below U+0800 (two UTF-8 bytes: the Central European letters) by table; 0: none.
constexpr unsigned kTwoByteEnd = 0x800;
const std::array<unsigned char, kTwoByteEnd>& twoByteMap() {
    static const auto table = [] {
        std::array<unsigned char, kTwoByteEnd> t{};
        // The upper limit keeps the index inside the array. Stored bytes are 0x80 or more, so 0 is
        // free to mean "none".
        for (int i = 0; i < 128; ++i)
            if (kCp1250High[i] != 0 && kCp1250High[i] < kTwoByteEnd)
                t[kCp1250High[i]] = static_cast<unsigned char>(0x80 + i);
        return t;
    }();
    return table;
}

// Writes one to three bytes, so the code point must not exceed 0xFFFF. U+0151 (ő) takes the middle
// branch: 0xC0 | 5 and 0x80 | 0x11 give C5 91.
void putUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The end of the run of ASCII bytes that starts at `from`.
std::size_t asciiRun(std::string_view in, std::size_t from) {
    while (from < in.size() && static_cast<unsigned char>(in[from]) < 0x80)
        ++from;
    return from;
}

} // namespace

std::string cp1250ToUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size() + in.size() / 4);
    for (std::size_t i = 0; i < in.size();) {
        // Most of a text is ASCII, the same in both: copied a run at a time.
        const std::size_t ascii = asciiRun(in, i);
        if (ascii > i) {
            out.append(in.data() + i, ascii - i);
            i = ascii;
            continue;
        }
        // The run was empty, so this byte is at least 0x80 and the index falls within 0 to 127.
        const unsigned cp = kCp1250High[static_cast<unsigned char>(in[i]) - 0x80];
        putUtf8(out, cp ? cp : 0xFFFD);
        ++i;
    }
    return out;
}

std::string utf8ToCp1250(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    const auto& rev = reverseMap();
    const auto& twoByte = twoByteMap();
    for (std::size_t i = 0; i < in.size();) {
        const std::size_t ascii = asciiRun(in, i);
        if (ascii > i) {
            out.append(in.data() + i, ascii - i);
            i = ascii;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(in[i]);
        unsigned cp = 0;
        int extra = 0;
        // The lead byte gives the number of continuation bytes and the top bits: C5 sets extra to
        // 1 and cp to 5. A stray continuation byte matches no pattern and becomes one '?'.
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out += '?';
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= in.size()) {
                ok = false;
                break;
            }
            unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: after C5, the byte 91 makes (5 << 6) | 0x11 =
            // 0x151.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        // The whole sequence is passed before the lookup, so a well-formed character without a
        // Windows-1250 byte leaves a single '?', even one of four bytes.
        i += extra + 1;
        if (cp < kTwoByteEnd) {
            const unsigned char b = twoByte[cp];
            out += b ? static_cast<char>(b) : '?';
            continue;
        }
        auto it = rev.find(cp);
        out += it != rev.end() ? static_cast<char>(it->second) : '?';
    }
    return out;
}

unsigned char cp1250Lower(unsigned char c) {
    return kCp1250Lower[c];
}

} // namespace dbase
