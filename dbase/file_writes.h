// The writes, syncs and truncations the engine makes to a table's data and memo files pass through
// one layer: the system's calls unless a test puts a layer of its own in place (one that keeps a
// list of what reached the disk and when, to make the disk a power cut would leave). The program
// never sets one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sys/types.h>

namespace dbase::file_writes {

class Layer {
public:
    virtual ~Layer() = default;
    // As pwrite, fdatasync and ftruncate: the result and errno of the system's call.
    virtual ssize_t write(int fd, const void* data, std::size_t len, off_t offset) = 0;
    virtual int sync(int fd) = 0;
    virtual int truncate(int fd, off_t length) = 0;
};

// The layer from now on (nullptr: the system's calls). Not for use while another thread writes.
void setLayer(Layer* layer);

ssize_t write(int fd, const void* data, std::size_t len, off_t offset);
int sync(int fd);
int truncate(int fd, off_t length);

// Writes all the bytes at `offset` through the layer; raises DBIERR_WRITEERR naming `path`.
void writeAll(int fd, const char* data, std::size_t len, std::uint64_t offset,
              const std::filesystem::path& path);

} // namespace dbase::file_writes
