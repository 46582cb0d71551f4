// What the units of the table file share, and nothing outside them includes: table_file.cpp (opening,
// loading, writing), record_cache.cpp, table_tags.cpp, memo_blocks.cpp, header_map.cpp, shared_use.cpp,
// single_save.cpp, kept_copy.cpp and reader_view.cpp.
#pragma once

#include "kept_copy.h"
#include "schema.h"
#include "table_file.h"
#include "tag_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Reads exactly `len` bytes at `offset`; false at the file's end or on an error.
// False where the disk refused the read (errno its error) or the file ends before the bytes (errno 0).
bool readExactly(int fd, char* dst, std::size_t len, std::uint64_t offset);
// As readExactly, for a read whose bytes decide what is kept (a save's leftovers): false only where
// the file ends before them; the disk's refusal is raised (ReadErr), never taken for bytes not there.
bool readOrRefuse(int fd, char* dst, std::size_t len, std::uint64_t offset);

// What a single save left past the records a header counts (single_save.cpp): one function for open,
// load, refresh, the write lock, recovery and a reader's view. Besides the kind of leftover it finds
// nothing more (KindOnly), or what finishing it keeps: an append's record when it hashes to the
// mark's hash, unless the save is undone, and under a mark the kept copy after the counted records.
enum class Examine { KindOnly, Recover, Undo };

struct OnDisk {
    TableFile::Leftover left;
    std::uint32_t count = 0; // when finishing: the records counted once the save is finished
    std::optional<kept_copy::Image> kept;
};

// What lies past the records header `h` counts, in the open file `fd` of `size` bytes.
OnDisk examine(int fd, const unsigned char* h, std::uint64_t size, const Schema& schema, Examine what);

} // namespace dbase::file_parts
