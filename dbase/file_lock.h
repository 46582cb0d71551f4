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
//
// Every lock call passes the read layer (file_reads::lock), and its answer is one of three: held,
// held by another (or not within the wait), or the disk's failure (EIO, ESTALE, ENOLCK on a network
// folder, ...), which the caller tells as the disk's error naming the file, never as another user.
#pragma once

#include <cerrno>
#include <filesystem>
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

// What a lock call came to. True only when the lock is held.
struct [[nodiscard]] Locked {
    int err = 0; // 0: held; EAGAIN: held by another, or not within the wait; else the system's error
    explicit operator bool() const { return err == 0; }
    bool byAnother() const { return err == EAGAIN; }
    bool failed() const { return err != 0 && err != EAGAIN; }
};

// The disk's failure at a lock of `file`, told as a read error naming it with the system's words
// (DBIERR_READERR): the lock is a look at the file, and no other user is said to hold it.
[[noreturn]] void raiseLockFailed(const std::filesystem::path& file, int err);
// The same, raised only where `r` is the disk's failure.
void raiseIfLockFailed(const Locked& r, const std::filesystem::path& file);

// One attempt. A failed attempt leaves what was held before.
Locked tryLock(int fd, off_t byte, LockKind kind);
// Waits until the lock is held or `waitMs` milliseconds have passed (0: one attempt). Waiters of
// the write lock are served in turn. Safe on any thread: the wait is cut short by a timer signal
// (SIGRTMAX - 2) sent to the waiting thread only, and none is left pending afterwards.
Locked lockWithin(int fd, off_t byte, LockKind kind, int waitMs);
// The same wait served in turn: a waiter first takes `turn`, which the one holding it keeps until it
// holds `byte`, so a process that lets go of `byte` and asks again waits behind the one in line.
// A descriptor opened read-only takes the turn shared (it can hold no exclusive lock) and can only
// ask for a shared lock.
Locked lockInTurn(int fd, off_t byte, off_t turn, LockKind kind, int waitMs);
// An exclusive lock this descriptor holds, made shared at once: no other open holds the byte beside
// it, so nothing can conflict, and no turn is taken (the one in line may be waiting for this very
// lock, and would wait for it until its bound). Held when the shared lock is held afterwards.
// Only for a lock known held: on a byte it does not hold it would pass the one in line.
Locked lowerToShared(int fd, off_t byte);
// Lets go of the byte: 0, or the system's error (the lock may still be held; closing the descriptor
// lets it go for certain).
[[nodiscard]] int unlock(int fd, off_t byte);
// The handler of the timer signal (installSignalHandlers() in signals.h installs it at start).
void installWakeHandler();
// Whether an open of the file other than `fd` holds `byte` (of any kind): held (another holds it),
// EAGAIN (no other holds it) or the system's error. Needs no write access.
Locked heldElsewhere(int fd, off_t byte);

} // namespace dbase
