// The permissions of every file and folder the engine and the program make in a data folder, so
// that the accounts sharing a folder keep using it after one of them saved, packed or restored.
//
// A new file is made with 0666 and a new folder with 0777, which the system narrows by the process's
// umask (and a default ACL of the folder): an account whose umask is 002 makes files its group may
// write, one with 022 files only it may write, exactly as every other program of that account does.
// A file made to take the place of another (a packed table, a table brought back from a backup)
// takes the permission bits and the group of the file it replaces, as far as this account may give
// them, so the table stays as the folder's accounts could use it before.
#pragma once

#include <filesystem>
#include <sys/types.h>

namespace dbase::file_modes {

inline constexpr mode_t NewFile = 0666;
inline constexpr mode_t NewFolder = 0777;

// Whether an errno of a failed open, mkdir or rename means a missing right (or a read-only file
// system) rather than a fault.
bool lacksRight(int err);
// A new file that could not be made: DBIERR_READONLYDIR naming its folder when a right is missing,
// else DBIERR_WRITEERR naming the file.
[[noreturn]] void raiseNotMade(const std::filesystem::path& file, int err);

// The permission bits a new file gets from this process: NewFile narrowed by its umask.
mode_t newFileBits();

// The engine's own file `fd` in `folder` (the commit lock in the hidden folder), where this account
// owns them and made them narrower than it makes new ones now (an earlier build made them 0644 and
// 0755): each gets the bits its umask gives added, so the folder's other accounts may take the lock.
void widenOwn(int fd, const std::filesystem::path& folder);

// Gives the open new file `fd` the permission bits and group of the open file `original`. A group
// this account is no member of stays as the system made it; nothing is raised.
void followFile(int fd, int original);
// The same after the file at `original`; a missing original leaves the new file as it was made.
void followFile(int fd, const std::filesystem::path& original);

} // namespace dbase::file_modes
