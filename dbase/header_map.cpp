// The header of a shared table file mapped into memory, so that the check for another copy's writes
// costs no system call, and the SIGBUS handler that keeps a read of the map from ending the process
// when another program cuts the file to nothing.
#include "table_file.h"
#include "table_file_parts.h"

#include "file_reads.h"
#include "layout.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace dbase {

using namespace file_parts;
using namespace layout;

namespace {

// The header is read through a shared mapping of the file's first page, with no system call. Another
// program that cuts the file to nothing under the map makes that read a SIGBUS: the handler puts a
// page of zeros in the mapped page's place and lets the read run again. A header of zeros is never
// the view's, so the check reads the file and finds it cut short (an engine error). The mapped pages
// are noted where the handler finds them; any other SIGBUS goes where it went before, and so does
// one sent by a process (kill, sigqueue, tgkill), whose si_addr is no address at all.
constexpr std::size_t kMappedSlots = 4096;
std::atomic<std::uintptr_t> mappedPages[kMappedSlots];
std::size_t pageBytes = 4096;
struct sigaction busBefore {};

static_assert(std::atomic<std::uintptr_t>::is_always_lock_free, "the handler reads the slots");

// Runs in a signal handler: it calls only what POSIX lists as safe there (sigaction's own handler
// fields are plain reads; signal() and raise() are on the list) and mmap, which on Linux is a
// system call that takes no lock of the process (no allocation, no stdio, no mutex here).
void onBus(int sig, siginfo_t* info, void* context) {
    const bool fault = info->si_code > 0; // from the kernel; a code <= 0 comes from a process
    const std::uintptr_t page = reinterpret_cast<std::uintptr_t>(info->si_addr) & ~(pageBytes - 1);
    if (fault && page != 0)
        for (const auto& slot : mappedPages) // lock-free atomics: safe to read in a handler
            if (slot.load(std::memory_order_acquire) == page &&
                mmap(reinterpret_cast<void*>(page), pageBytes, PROT_READ,
                     MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED)
                return;
    // Not ours: the handler that was there before, called as the kernel would have called it.
    if ((busBefore.sa_flags & SA_SIGINFO) != 0 && busBefore.sa_sigaction) {
        busBefore.sa_sigaction(sig, info, context);
        return;
    }
    const bool ignored = (busBefore.sa_flags & SA_SIGINFO) == 0 && busBefore.sa_handler == SIG_IGN;
    if (ignored && !fault) return; // as the system does; a fault is never ignored
    if ((busBefore.sa_flags & SA_SIGINFO) == 0 && busBefore.sa_handler != SIG_DFL && !ignored) {
        busBefore.sa_handler(sig);
        return;
    }
    signal(sig, SIG_DFL); // async-signal-safe
    // A fault: the access runs again and ends the process as it would have. A signal sent by a
    // process has no access to run again: it is sent once more (raise is async-signal-safe), and
    // ends the process as soon as this handler returns (it is blocked until then).
    if (!fault) ::raise(sig);
}

} // namespace

void file_parts::installBusHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        pageBytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        struct sigaction a {};
        a.sa_sigaction = onBus;
        a.sa_flags = SA_SIGINFO;
        sigemptyset(&a.sa_mask);
        sigaction(SIGBUS, &a, &busBefore);
    });
}

void TableFile::mapHeader() {
    unmapHeader();
    if (fd_ < 0) return;
    installBusHandler(); // done already when the program called installSignalHandlers()
    void* p = mmap(nullptr, HeaderSize, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) return; // the check then reads the header instead
    for (auto& slot : mappedPages) {
        std::uintptr_t free = 0;
        if (slot.compare_exchange_strong(free, reinterpret_cast<std::uintptr_t>(p))) {
            mappedHeader_ = static_cast<const unsigned char*>(p);
            mappedLen_ = HeaderSize;
            file_reads::note(HeaderSize); // what the first look at the map reads of the file

            return;
        }
    }
    munmap(p, HeaderSize); // no place to note it: the check reads the header instead
}

void TableFile::unmapHeader() {
    if (mappedHeader_) {
        for (auto& slot : mappedPages) {
            std::uintptr_t mine = reinterpret_cast<std::uintptr_t>(mappedHeader_);
            if (slot.compare_exchange_strong(mine, 0)) break;
        }
        munmap(const_cast<unsigned char*>(mappedHeader_), mappedLen_);
    }
    mappedHeader_ = nullptr;
    mappedLen_ = 0;
}

} // namespace dbase
