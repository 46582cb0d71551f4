// Locks between processes: open-file-description byte-range locks (fcntl F_OFD_SETLK). The kernel
// frees them when the file is closed or its process dies, they work on network shares, and a
// shared lock turned exclusive either becomes exclusive or stays shared (never dropped on the way).
//
// Each lock is one byte far past the end of any dBASE file (their size is limited to 2 GB), so no
// system that enforces byte-range locks on reads ever blocks a reader of the data.
#pragma once

#include <sys/types.h>

namespace dbase {

namespace lock_byte {
inline constexpr off_t Open = 0x7FFFFFF0;  // held shared while a table is open, exclusive for sole use
inline constexpr off_t Write = 0x7FFFFFF1; // held exclusive while a table is written, shared while read whole
inline constexpr off_t Journal = 0;        // a process's journal file: held while the process lives
inline constexpr off_t Commit = 0;         // the folder's commit lock file
} // namespace lock_byte

enum class LockKind { Shared, Exclusive };

// One attempt; true when the lock is held afterwards. A failed attempt leaves what was held before.
bool tryLock(int fd, off_t byte, LockKind kind);
// Attempts until the lock is held or `waitMs` milliseconds have passed.
bool lockWithin(int fd, off_t byte, LockKind kind, int waitMs);
void unlock(int fd, off_t byte);

} // namespace dbase
