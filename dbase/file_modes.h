// Rights of files: which failures mean a missing right, and the modes of a file the user names
// outside the data folder (a backup archive). What is made inside a data folder takes its rights
// from the folder itself (folder_files.h).
#pragma once

#include <filesystem>
#include <sys/types.h>

namespace dbase::file_modes {

inline constexpr mode_t NewFile = 0666;

// Whether an errno of a failed open, mkdir or rename means a missing right (or a read-only file
// system) rather than a fault.
bool lacksRight(int err);
// A new file that could not be made: DBIERR_READONLYDIR naming its folder when a right is missing,
// else DBIERR_WRITEERR naming the file.
[[noreturn]] void raiseNotMade(const std::filesystem::path& file, int err);

// The permission bits a new file gets from this process: NewFile narrowed by its umask. Only for a
// file the user names outside the data folder (a backup archive); what is made in a data folder
// takes its rights from the folder (folder_files.h).
mode_t newFileBits();

// Gives the open new file `fd` the permission bits and group of the plain file at `original` (a link
// there is not followed; a missing original leaves the new file as it was made). A group this
// account is no member of stays as the system made it; nothing is raised.
void followFile(int fd, const std::filesystem::path& original);

} // namespace dbase::file_modes
