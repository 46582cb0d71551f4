// The reads the engine makes of a data folder's files (records, headers, memos, kept tags, journals,
// the digests of whole files a journal of renames is checked by) pass
// through these calls, which count the bytes they read: a test or a benchmark asks how much of a
// folder a step read. One relaxed atomic addition per call, so the count costs nothing a read notices.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <sys/uio.h>

namespace dbase::file_reads {

// Bytes read so far by this process through the calls below.
std::uint64_t bytes();

// Counts bytes read without these calls: a header read through a shared mapping of the file.
void note(std::uint64_t bytes);

// As pread, preadv and read: the system's result and errno.
ssize_t readAt(int fd, void* dst, std::size_t len, off_t offset);
ssize_t readAtV(int fd, const iovec* parts, int count, off_t offset);
ssize_t read(int fd, void* dst, std::size_t len);

} // namespace dbase::file_reads
