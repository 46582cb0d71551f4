// The kept copy of a record's old image that a single save puts past the counted records before it
// touches the record (single_save.cpp): how it is laid out, written and read back.
//
// The kept copy after the counted records, laid out as deleted records, so that a reader that reads
// to the file's end and skips deleted records (pgdbf) shows none of it: pieces of the record's
// length, each '*' and then the table's fields, and the end mark after them. The content (the magic,
// the record number, the record length, the hash of the new image, the old image, and the hash of
// all that) goes into the character fields as two hex digits a byte and into the number fields (N,
// F) as three decimal digits a byte, in field order, the last piece padded with zeros; every other
// field is blank (dates, logicals, memo pointers) or zero (binary fields). So a reader that parses
// every record to the end mark, deleted ones included (dbfread's load and .deleted), reads each
// piece as a deleted record of sound values. Where those fields hold less than a quarter of the
// record, each piece holds the content's next bytes straight after its '*', as earlier builds laid
// out every copy. Such a copy a cut left is still read, and so is the content an earlier build wrote
// straight after the end mark.
#include "kept_copy.h"

#include "layout.h"
#include "table_file_parts.h"
#include "tag_file.h"

#include <algorithm>
#include <cstring>

namespace dbase::kept_copy {

using namespace layout;
using file_parts::readOrRefuse;

namespace {

constexpr char kKeptMagic[8] = {'K', 'v', 'R', 'e', 'c', 'O', 'l', 'd'};
constexpr std::size_t kKeptFront = sizeof kKeptMagic + 4 + 4 + 8; // before the old image

std::size_t contentSize(std::uint32_t recLen) {
    return kKeptFront + recLen + 8;
}
std::size_t earlierKeptSize(std::uint32_t recLen) {
    return 1 + contentSize(recLen);
}

// Where a piece carries the content: spans of the piece, each with the bytes it holds.
struct PieceLayout {
    enum class Code { Raw, Hex, Decimal };
    struct Span {
        std::size_t at;    // in the piece
        std::size_t bytes; // of content
        Code code;
    };
    std::uint32_t recLen = 0;
    std::string blank; // a piece that carries nothing
    std::vector<Span> spans;
    std::size_t carried = 0; // content bytes a piece carries

    std::size_t pieces() const { return (contentSize(recLen) + carried - 1) / carried; }
    std::size_t size() const { return pieces() * recLen + 1; }
};

PieceLayout rawPieces(std::uint32_t recLen) {
    PieceLayout l;
    l.recLen = recLen;
    l.blank.assign(recLen, '\0');
    l.blank[0] = '*';
    l.spans.push_back({1, recLen - 1, PieceLayout::Code::Raw});
    l.carried = recLen - 1;
    return l;
}

PieceLayout piecesFor(const Schema& schema, std::uint32_t recLen) {
    PieceLayout l;
    l.recLen = recLen;
    l.blank.assign(recLen, ' ');
    l.blank[0] = '*';
    for (const FieldDef& f : schema.fields) {
        const std::size_t at = static_cast<std::size_t>(f.offset), len = static_cast<std::size_t>(f.length);
        if (at < 1 || at + len > recLen) return rawPieces(recLen);
        if (f.type == 'C' && len >= 2) {
            l.spans.push_back({at, len / 2, PieceLayout::Code::Hex});
        } else if ((f.type == 'N' || f.type == 'F') && len >= 3) {
            l.spans.push_back({at, len / 3, PieceLayout::Code::Decimal});
        } else if (!std::strchr("CNFDL", f.type) && !(f.isMemo() && len == 10)) {
            std::fill_n(l.blank.begin() + static_cast<std::ptrdiff_t>(at), len, '\0'); // binary
            continue;
        } else {
            continue;
        }
        l.carried += l.spans.back().bytes;
    }
    if (l.carried * 4 < recLen - 1u) return rawPieces(recLen);
    return l;
}

constexpr char kHexDigits[] = "0123456789abcdef";

void encode(char* out, const unsigned char* in, std::size_t n, PieceLayout::Code code) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned b = in[i];
        switch (code) {
        case PieceLayout::Code::Raw:
            out[i] = static_cast<char>(b);
            break;
        case PieceLayout::Code::Hex:
            out[2 * i] = kHexDigits[b >> 4];
            out[2 * i + 1] = kHexDigits[b & 15];
            break;
        case PieceLayout::Code::Decimal:
            out[3 * i] = static_cast<char>('0' + b / 100);
            out[3 * i + 1] = static_cast<char>('0' + b / 10 % 10);
            out[3 * i + 2] = static_cast<char>('0' + b % 10);
            break;
        }
    }
}

int digitOf(char c, int base) {
    const int d = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    return d < base ? d : -1;
}

// The bytes `in` carries, or false where it holds no digits of the code.
bool decode(std::string& out, const char* in, std::size_t n, PieceLayout::Code code) {
    for (std::size_t i = 0; i < n; ++i) {
        int b = 0;
        switch (code) {
        case PieceLayout::Code::Raw:
            b = static_cast<unsigned char>(in[i]);
            break;
        case PieceLayout::Code::Hex: {
            const int hi = digitOf(in[2 * i], 16), lo = digitOf(in[2 * i + 1], 16);
            if (hi < 0 || lo < 0) return false;
            b = hi * 16 + lo;
            break;
        }
        case PieceLayout::Code::Decimal: {
            const int d0 = digitOf(in[3 * i], 10), d1 = digitOf(in[3 * i + 1], 10),
                      d2 = digitOf(in[3 * i + 2], 10);
            if (d0 < 0 || d1 < 0 || d2 < 0) return false;
            b = d0 * 100 + d1 * 10 + d2;
            if (b > 255) return false;
            break;
        }
        }
        out += static_cast<char>(b);
    }
    return true;
}

// The pieces of `content`, without the end mark.
std::string piecesOf(const PieceLayout& l, std::string content) {
    content.resize(l.pieces() * l.carried, '\0');
    std::string out;
    out.reserve(l.size());
    const auto* in = reinterpret_cast<const unsigned char*>(content.data());
    for (std::size_t piece = 0; piece < l.pieces(); ++piece) {
        const std::size_t first = out.size();
        out += l.blank;
        for (const auto& span : l.spans) {
            encode(out.data() + first + span.at, in, span.bytes, span.code);
            in += span.bytes;
        }
    }
    return out;
}

std::string keptCopyOf(const PieceLayout& l, std::uint32_t recNo, std::uint64_t newHash,
                       std::string_view old) {
    const std::uint32_t recLen = l.recLen;
    std::string content(contentSize(recLen), '\0');
    std::memcpy(content.data(), kKeptMagic, sizeof kKeptMagic);
    putLe32(content.data() + sizeof kKeptMagic, recNo);
    putLe32(content.data() + sizeof kKeptMagic + 4, recLen);
    putLe64(content.data() + sizeof kKeptMagic + 8, newHash);
    std::memcpy(content.data() + kKeptFront, old.data(), recLen);
    putLe64(content.data() + kKeptFront + recLen,
            tag_file::hashBytes(std::string_view(content).substr(0, kKeptFront + recLen)));
    std::string out = piecesOf(l, std::move(content));
    out += static_cast<char>(EndOfFile);
    return out;
}

// The layouts a kept copy of this table may have: this build's, and the one of earlier builds.
std::vector<PieceLayout> layoutsOf(const Schema& schema, std::uint32_t recLen) {
    std::vector<PieceLayout> all;
    if (static_cast<std::uint32_t>(schema.recordLength) == recLen) all.push_back(piecesFor(schema, recLen));
    if (all.empty() || all.front().spans.front().code != PieceLayout::Code::Raw)
        all.push_back(rawPieces(recLen));
    return all;
}

} // namespace

std::string make(const Schema& schema, std::uint32_t recLen, std::uint32_t recNo, std::uint64_t newHash,
                 std::string_view old) {
    return keptCopyOf(piecesFor(schema, recLen), recNo, newHash, old);
}

std::optional<Image> read(int fd, std::uint64_t at, std::uint64_t size, const Schema& schema,
                          std::uint32_t recLen, std::uint32_t count) {
    std::string content;
    bool found = false;
    for (const PieceLayout& l : layoutsOf(schema, recLen)) {
        if (size != at + l.size()) continue;
        std::string bytes(l.size(), '\0');
        if (!readOrRefuse(fd, bytes.data(), bytes.size(), at) || bytes.back() != static_cast<char>(EndOfFile))
            return std::nullopt;
        bool whole = true;
        for (std::size_t piece = 0; whole && piece + 1 < bytes.size(); piece += recLen) {
            whole = bytes[piece] == '*';
            for (const auto& span : l.spans)
                whole = whole && decode(content, bytes.data() + piece + span.at, span.bytes, span.code);
        }
        if (!whole) return std::nullopt;
        found = true;
        break;
    }
    if (!found && size == at + earlierKeptSize(recLen)) {
        content.assign(earlierKeptSize(recLen), '\0');
        if (!readOrRefuse(fd, content.data(), content.size(), at) ||
            content[0] != static_cast<char>(EndOfFile))
            return std::nullopt;
        content.erase(0, 1);
    } else if (!found) {
        return std::nullopt;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(content.data());
    if (std::memcmp(p, kKeptMagic, sizeof kKeptMagic) != 0 ||
        le64(p + kKeptFront + recLen) !=
            tag_file::hashBytes(std::string_view(content).substr(0, kKeptFront + recLen)))
        return std::nullopt;
    Image k;
    k.recNo = le32(p + sizeof kKeptMagic);
    if (le32(p + sizeof kKeptMagic + 4) != recLen || k.recNo < 1 || k.recNo > count) return std::nullopt;
    k.newHash = le64(p + sizeof kKeptMagic + 8);
    k.old.assign(content, kKeptFront, recLen);
    return k;
}

bool startsAt(int fd, std::uint64_t at, std::uint64_t size, const Schema& schema, std::uint32_t recLen) {
    if (at >= size) return false;
    for (const PieceLayout& l : layoutsOf(schema, recLen)) {
        const std::string first = piecesOf(l, std::string(kKeptMagic, sizeof kKeptMagic)).substr(0, recLen);
        std::size_t end = 0, left = sizeof kKeptMagic; // the end of the magic's digits in the piece
        for (const auto& span : l.spans) {
            const std::size_t n = std::min(left, span.bytes);
            const std::size_t width = span.code == PieceLayout::Code::Raw   ? 1
                                      : span.code == PieceLayout::Code::Hex ? 2
                                                                            : 3;
            end = span.at + n * width;
            left -= n;
            if (left == 0) break;
        }
        std::string b(static_cast<std::size_t>(std::min<std::uint64_t>(end, size - at)), '\0');
        if (!readOrRefuse(fd, b.data(), b.size(), at) || b[0] != '*') return false;
        bool same = true;
        for (std::size_t i = 1; same && i < b.size(); ++i)
            same = b[i] == first[i] || b[i] == 0;
        if (same) return true;
    }
    return false;
}

} // namespace dbase::kept_copy
