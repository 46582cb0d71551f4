// Tags kept between runs in index files of our own. A tag built in one run is saved when its table
// closes and taken back when a later run first uses its order instead of being built again, but only
// while the table is exactly the file it was built from: the saved file names the table's size, inode,
// modification and change times, record count and change counter, and (when the table had changed
// only moments before) a hash of its records, which is checked once and then saved away. Anything else (another stamp, another key layout, a truncated or damaged
// file) and the tag is built from the records as before: a saved tag is a shortcut, never believed.
// The files lie in the hidden folder ".kelvaro-index" of the data folder; no dBASE program looks
// there, and the production-index flag of every table stays cleared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dbase {

class Tag;
class FolderFiles;

// What identifies one state of a table file.
struct FileStamp {
    std::uint64_t size = 0, inode = 0;
    std::int64_t modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
    std::uint32_t count = 0, changes = 0;
    bool operator==(const FileStamp&) const = default;
};

namespace tag_file {

inline constexpr const char* kFolder = ".kelvaro-index";

// The index file of a tag of a table; `load` and `save` reach it through `index`, the hidden folder's
// descriptor, by its name.
std::filesystem::path pathFor(const std::filesystem::path& table, std::string_view tagName);

// A fast 64-bit hash of bytes (damage and content checks, not secrecy).
std::uint64_t hashBytes(std::string_view bytes, std::uint64_t start = 0x6b656c7661726f31ull);

// Fills `t` (its definition and fields already set) from its saved file when the file is whole and
// was saved from the table in this state: `stamp` is the table's now, `layout` names the key's fields
// as the table has them, `recordsHash` gives the hash of the table's records (asked only when the
// file kept one). False, `t` unchanged, otherwise.
bool load(const FolderFiles& index, const std::filesystem::path& file, const FileStamp& stamp, std::string_view layout,
          const std::function<std::uint64_t()>& recordsHash, Tag& t);

// Writes the tag (settled) to its file through a temporary file renamed over it, under `stamp`, the
// table as the records the tag was made from left it. `recordsHash`, the hash of those records, is
// kept too where given: for a table read so soon after a change that another change could leave its
// times as they are. False when it could not be written (a read-only folder): nothing else.
bool save(const FolderFiles& index, const std::filesystem::path& file, const FileStamp& stamp, std::string_view layout,
          std::optional<std::uint64_t> recordsHash, const Tag& t);

// Whether a change made to the file now could leave its times as `stamp` names them: its last
// modification or change is less than three seconds old (a file system may keep its times in whole
// seconds, or in two), so a tag saved now keeps its records' hash too.
bool changedLately(const FileStamp& stamp);

namespace clock_hooks {
// The clock `changedLately` reads, in seconds since the epoch (tests move it on); the system's when null.
inline std::int64_t (*now)() = nullptr;
} // namespace clock_hooks

// Removes the temporary files of saves whose writer is gone (a crash between making the file and
// renaming it into place): one of this build is locked by its writer while it lives, one of an
// earlier build names its writer's process. A link or another entry at such a name is removed too
// (the entry, never what it points to). The number removed.
int removeLeftovers(const FolderFiles& index);

} // namespace tag_file
} // namespace dbase
