// Locks between processes: open-file-description byte-range locks (fcntl F_OFD_SETLK). The kernel
// frees them when the file is closed or its process dies, they work on network shares, and a
// shared lock turned exclusive either becomes exclusive or stays shared (never dropped on the way).
//
// Each lock is one byte far past the end of any dBASE file (their size is limited to 2 GB), so no
// system that enforces byte-range locks on reads ever blocks a reader of the data.
//
// A wait is fair between processes: the waiters of the write lock queue on its turn byte, and the
// one holding the turn gets the write lock next, before its last holder can take it again. Waits
// block in the kernel (F_OFD_SETLKW), woken the moment the lock is let go.
#pragma once

#include <sys/types.h>

namespace dbase {

namespace lock_byte {
inline constexpr off_t Open = 0x7FFFFFF0;  // held shared while a table is open, exclusive for sole use
inline constexpr off_t Write = 0x7FFFFFF1; // held exclusive while a table is written, shared while read whole
inline constexpr off_t WriteTurn = 0x7FFFFFF2; // held exclusive by the next in line for the write lock
inline constexpr off_t Journal = 0;            // a process's journal file: held while the process lives
inline constexpr off_t Commit = 0;             // the folder's commit lock file
inline constexpr off_t CommitTurn = 1;         // the commit lock file: held by the next in line for it
} // namespace lock_byte

enum class LockKind { Shared, Exclusive };

// One attempt; true when the lock is held afterwards. A failed attempt leaves what was held before.
bool tryLock(int fd, off_t byte, LockKind kind);
// Waits until the lock is held or `waitMs` milliseconds have passed (0: one attempt). Waiters of
// the write lock are served in turn. Safe on any thread: the wait is cut short by a timer signal
// (SIGRTMAX - 2) sent to the waiting thread only, and none is left pending afterwards.
bool lockWithin(int fd, off_t byte, LockKind kind, int waitMs);
// The same wait served in turn: a waiter first takes `turn`, which the one holding it keeps until it
// holds `byte`, so a process that lets go of `byte` and asks again waits behind the one in line.
// A descriptor opened read-only takes the turn shared (it can hold no exclusive lock) and can only
// ask for a shared lock.
bool lockInTurn(int fd, off_t byte, off_t turn, LockKind kind, int waitMs);
// An exclusive lock this descriptor holds, made shared at once: no other open holds the byte beside
// it, so nothing can conflict, and no turn is taken (the one in line may be waiting for this very
// lock, and would wait for it until its bound). True when the shared lock is held afterwards.
// Only for a lock known held: on a byte it does not hold it would pass the one in line.
bool lowerToShared(int fd, off_t byte);
void unlock(int fd, off_t byte);
// The handler of the timer signal (installSignalHandlers() in signals.h installs it at start).
void installWakeHandler();
// Whether an open of the file other than `fd` holds `byte` (of any kind). Needs no write access.
bool heldElsewhere(int fd, off_t byte);

} // namespace dbase
