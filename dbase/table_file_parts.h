// What the units of the table file share, and nothing outside them includes: table_file.cpp (opening,
// loading, writing), record_cache.cpp, table_tags.cpp, memo_blocks.cpp, header_map.cpp, shared_use.cpp
// and single_save.cpp.
#pragma once

#include "table_file.h"
#include "tag_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace dbase::file_parts {

// A comparison never loses its records: the cache keeps at least this many blocks.
constexpr std::size_t kMinBlocks = 16;

// Cores this process may run on (its affinity mask, not the machine's count).
unsigned usableCores();

// What identifies the file's state now, for the tags kept between runs.
FileStamp stampOf(const struct stat& st, std::uint32_t count, std::uint32_t changes);

// The unfinished-unit flag, the save mark and the saved record's hash live on disk only: the
// header this view writes has them clear.
void clearDiskOnlyBytes(std::string& header);

// A memo text as the memo file holds it, padded to whole blocks: dBASE IV puts FF FF 08 00 and the
// length before it and 1F 1F after it, dBASE III ends it with 1A 1A (memo_blocks.cpp).
std::string memoBlocks(std::string_view text, bool db4, std::size_t blockSize);

// The handler that keeps a read of the mapped header from ending the process (header_map.cpp);
// installed once, by installSignalHandlers() or else when a header is first mapped.
void installBusHandler();

} // namespace dbase::file_parts
