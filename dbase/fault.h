// A seam for tests: makes a file-system step fail as the system would (a full disk, an I/O error),
// so that tests reach the paths a crash or a failing disk takes. The program never sets it, and
// only rare whole-file steps ask it (renaming a packed file into place, reading a folder's listing,
// reading a table's header as its view is made), never a record write.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <system_error>

namespace dbase::fault {

// Rename: a packed or restored file renamed into place. PlaceNew: a new table's file, written in its
// staging folder, about to be renamed to the table's name (the target is the staged file).
enum class Step { Rename, PlaceNew };

// Returns the error the step fails with, or an empty error code to let it run.
using Hook = std::function<std::error_code(Step, const std::filesystem::path& target)>;

void setHook(Hook hook); // an empty hook: nothing fails
std::error_code injected(Step step, const std::filesystem::path& target);

// Asked before each entry of a folder's listing is read, with the folder and the names read so
// far: an errno stops the listing there, as a read of the folder that fails; 0 lets it go on.
inline int (*listingStops)(const std::filesystem::path& folder, std::size_t read) = nullptr;

// Asked before a table's header is read to make its view (an open, a unit given up read again, a file
// rewritten whole read again): an errno fails that read, as a failing disk or a network file system's
// stale handle would; 0 lets it run.
inline int (*headerReadFails)(const std::filesystem::path& table) = nullptr;

} // namespace dbase::fault
