// Files the program writes whole under a temporary name beside the name they are to take (an export,
// the update file), and how a later run clears what a killed writer left of them.
//
// A writer gives its file the name `<name>.<16 hex digits>.tmp` and holds an flock on it from before
// its first byte until the file is renamed over `<name>` or removed, so a file of that pattern whose
// lock can be taken has no writer left: its run was killed (a signal, a crash, a power cut). The next
// writer of the same name removes such files: regular files of this account with one name, opened
// without waiting on anything put at the name and never through a link, looked at again once locked,
// never read. The lock is taken through a descriptor open for writing: on NFS an flock is a byte-range
// lock, which the server grants exclusively only to a file open for writing, so a read-only one would
// never get it and every killed run's file would stay for good.
//
// Whatever stands in a shared folder may have been put there by another account: the look is bounded
// (the folder's first 100,000 names, at most 64 such files a run), and a file just made is trusted only
// once locked and found still under its name.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace dbase::temp_files {

// Whether `entry` is a temporary name a writer of `file` gives its file (both names in one folder, as
// bytes): `file` (cut where the whole would be longer than a name may be), ".", 16 lower-case hex
// digits, ".tmp".
bool isTemporaryName(std::string_view entry, std::string_view file);

// A fresh temporary name for `file`.
std::string freshName(std::string_view file);

// Locks the file `fd` (open for writing) just made as `name` in the folder `dirFd`: 0 where it got
// the lock and the name is still that file. EEXIST where another run took the file for a dead one's
// between its making and the lock (the lock is held, or the name is gone or another entry's); the
// disk's error where it refused the lock or a look. Where the file system keeps no flocks the name
// alone decides.
int lockMade(int dirFd, const std::string& name, int fd);

struct Made {
    int fd = -1; // -1: not made, errno set
    std::string name;
};
// A file for `file` made by `make` (given a fresh temporary name; a descriptor open for writing, or -1
// with errno) and locked: another fresh name where the name is taken (EEXIST) or the file was taken
// from it before the lock, up to nine times (then errno EEXIST); -1 with the disk's errno where it
// refused the lock or a look.
Made makeLocked(int dirFd, std::string_view file, const std::function<int(const char* name)>& make);

// Removes the files a dead writer of `file` left in the folder `dirFd` (see above). Nothing is raised:
// a file missed now is found by a later run.
void removeDead(int dirFd, std::string_view file);

} // namespace dbase::temp_files
