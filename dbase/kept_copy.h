// The kept copy of a record's old image, which a single save writes past the counted records before
// it touches the record (kept_copy.cpp holds its layout; single_save.cpp the order of the save).
// Only the table file's units include this.
#pragma once

#include "schema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dbase::kept_copy {

// What a whole kept copy holds: the record it was made for, the hash of the record's new image, and
// the old image.
struct Image {
    std::uint32_t recNo = 0;
    std::uint64_t newHash = 0;
    std::string old;
};

// The kept copy of record `recNo`, whose old image is `old` (the table's record length), with the
// end mark after it: what a save writes where the end mark was.
std::string make(const Schema& schema, std::uint32_t recLen, std::uint32_t recNo, std::uint64_t newHash,
                 std::string_view old);

// The kept copy at `at` of the open file `fd` of `size` bytes when it is there whole and ends the
// file, for a record of the `count`; nullopt else.
std::optional<Image> read(int fd, std::uint64_t at, std::uint64_t size, const Schema& schema, std::uint32_t recLen,
                          std::uint32_t count);

// A kept copy, or what reached the disk of its first piece, starts at `at`: '*' and then, in one of
// the layouts, each byte up to the magic's last as written, or zero (not arrived, or cut off with
// the copy before), or past the file's end. A deleted record of another program's has its fields
// there.
bool startsAt(int fd, std::uint64_t at, std::uint64_t size, const Schema& schema, std::uint32_t recLen);

} // namespace dbase::kept_copy
