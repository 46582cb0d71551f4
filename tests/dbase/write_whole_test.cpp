// The one loop that writes a buffer whole through the write layer (file_writes::writeWhole): a write
// that writes part is followed by one of the rest, an interrupted one is made again, and a write that
// writes nothing and says no error is an input or output error, never a byte written.
#include "dbase/file_writes.h"
#include "tests/support/faults.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace dbase;

// The system's writes, but each call takes the next answer of `script` first: a number of bytes at
// most (part of the call's), 0 (nothing written, no error) or -errno (that error, nothing written);
// the calls past the script are the system's.
struct Scripted : testsupport::SystemCalls {
    std::vector<long> script;
    std::size_t calls = 0;
    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        const std::size_t at = calls++;
        if (at >= script.size()) return SystemCalls::write(fd, data, len, offset);
        const long answer = script[at];
        if (answer < 0) {
            errno = int(-answer);
            return -1;
        }
        return answer == 0 ? 0 : SystemCalls::write(fd, data, std::min(len, std::size_t(answer)), offset);
    }
};

TEST(WriteWhole, APartOrAnInterruptionIsWrittenOnAndAWriteOfNothingIsAnError) {
    const std::string bytes = "0123456789abcdef";
    struct Case {
        const char* what;
        std::vector<long> script;
        int result;
        std::size_t calls;
        std::string stored;
    } const cases[] = {
        {"a write of nothing", {0}, EIO, 1, ""},
        {"a part, then nothing", {5, 0}, EIO, 2, "01234"},
        {"parts", {5, 4}, 0, 3, bytes},
        {"an interruption", {-EINTR}, 0, 2, bytes},
        {"a full disk", {-ENOSPC}, ENOSPC, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string file = (dir.path() / "f").string();
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        Scripted layer;
        layer.script = c.script;
        file_writes::setLayer(&layer);
        const int result = file_writes::writeWhole(fd, bytes.data(), bytes.size(), 0);
        file_writes::setLayer(nullptr);
        ::close(fd);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(layer.calls, c.calls);
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.stored);
    }
}

} // namespace
