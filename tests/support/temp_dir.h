// A fresh directory under /tmp for one test, removed with everything in it afterwards. Plain C++, so
// the engine's tests use it without Qt. `inMemory`: under /dev/shm where the machine has it, for a
// test whose many syncs would otherwise each wait for the disk.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
    explicit TempDir(const char* prefix = "kelvaro-test", bool inMemory = false) {
        const bool shm = inMemory && std::filesystem::is_directory("/dev/shm");
        std::string tmpl = std::string(shm ? "/dev/shm/" : "/tmp/") + prefix + "-XXXXXX";
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace testsupport
