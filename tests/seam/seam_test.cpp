// Every call the engine makes on a data folder's files and folders passes its read and write layers,
// so that a test's failing disk fails it as a real disk would. The operations of the fault matrix run
// under a library preloaded beneath the C library (seam_preload.c), which keeps every call on the
// data folder that reached the C library while none of the layer's calls was in progress; each is a
// failure unless the one list below names it, with the reason its failure cannot matter.
#include "dbase/database.h"
#include "dbase/error.h"
#include "tests/seam/operations.h"
#include "tests/support/fault_matrix.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;
using namespace dbase;

namespace {

// The calls that may pass beside the layers, and why.
const std::map<std::string, const char*>& exceptions() {
    static const std::map<std::string, const char*> all = {
        {"fcntl dup", "a descriptor duplicated: it reaches no disk, and its failure (EMFILE) is checked "
                      "where it is made"},
    };
    return all;
}

constexpr long kKept = 1024; // the calls the preloaded library keeps by name

// The preloaded library's functions; none where the program runs without it.
struct Preload {
    void (*watch)(const char*) = nullptr;
    void (*arm)(int) = nullptr;
    void (*enter)() = nullptr;
    void (*leave)() = nullptr;
    long (*bypasses)() = nullptr;
    const char* (*bypass)(long) = nullptr;
    void (*forget)() = nullptr;

    Preload() {
        find(watch, "seam_watch");
        find(arm, "seam_arm");
        find(enter, "seam_enter");
        find(leave, "seam_leave");
        find(bypasses, "seam_bypasses");
        find(bypass, "seam_bypass");
        find(forget, "seam_forget");
    }
    bool loaded() const { return watch && arm && enter && leave && bypasses && bypass && forget; }

private:
    template <typename F> static void find(F& f, const char* name) {
        f = reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
    }
};

Preload& preload() {
    static Preload p;
    return p;
}

// The fault matrix's disk with nothing failing: counts the calls that pass it, and marks each call
// it makes to the C library as the layer's.
class MarkedDisk : public testsupport::FaultyDisk {
public:
    struct Mark {
        Mark() { preload().enter(); }
        ~Mark() { preload().leave(); }
    };
#define KELVARO_MARKED(ret, name, params, args)                                                       \
    ret name params override {                                                                     \
        const Mark mark;                                                                           \
        return FaultyDisk::name args;                                                              \
    }
    KELVARO_MARKED(ssize_t, write, (int fd, const void* d, std::size_t n, off_t o), (fd, d, n, o))
    KELVARO_MARKED(int, sync, (int fd), (fd))
    KELVARO_MARKED(int, truncate, (int fd, off_t l), (fd, l))
    KELVARO_MARKED(int, make, (int d, const char* n, int f, mode_t m), (d, n, f, m))
    KELVARO_MARKED(int, remove, (int d, const char* n), (d, n))
    KELVARO_MARKED(int, rename, (int fd, const char* f, int td, const char* t), (fd, f, td, t))
    KELVARO_MARKED(int, syncFolder, (int fd), (fd))
    KELVARO_MARKED(int, makeUnnamed, (int d, int f, mode_t m), (d, f, m))
    KELVARO_MARKED(int, link, (int fd, int d, const char* t), (fd, d, t))
    KELVARO_MARKED(int, setTimes, (int fd, const struct timespec t[2]), (fd, t))
    KELVARO_MARKED(int, makeFolder, (int d, const char* n, mode_t m), (d, n, m))
    KELVARO_MARKED(int, removeFolder, (int d, const char* n), (d, n))
    KELVARO_MARKED(int, setMode, (int fd, mode_t m), (fd, m))
    KELVARO_MARKED(int, setOwner, (int fd, uid_t u, gid_t g), (fd, u, g))
    KELVARO_MARKED(ssize_t, readAt, (int fd, void* d, std::size_t n, off_t o), (fd, d, n, o))
    KELVARO_MARKED(ssize_t, readAtV, (int fd, const iovec* p, int c, off_t o), (fd, p, c, o))
    KELVARO_MARKED(ssize_t, read, (int fd, void* d, std::size_t n), (fd, d, n))
    KELVARO_MARKED(int, status, (int fd, struct stat* st), (fd, st))
    KELVARO_MARKED(int, statusAt, (int d, const char* n, struct stat* st, int f), (d, n, st, f))
    KELVARO_MARKED(int, open, (int d, const char* n, int f), (d, n, f))
    KELVARO_MARKED(int, access, (int d, const char* n, int m, int f), (d, n, m, f))
    KELVARO_MARKED(int, lock, (int fd, int c, struct flock* r), (fd, c, r))
    KELVARO_MARKED(int, lockWhole, (int fd, int o), (fd, o))
    KELVARO_MARKED(int, fileFlags, (int fd, int c, int f), (fd, c, f))
    KELVARO_MARKED(DIR*, openListing, (int fd), (fd))
    KELVARO_MARKED(struct dirent*, nextEntry, (DIR * l), (l))
#undef KELVARO_MARKED
};

// Each operation from a fresh copy of the fixture, the data folder watched from the database's
// making to its end: every call that reached the C library beside the layers, not on the list, is
// named; and the operation did its work (the layers saw its calls).
TEST(Seam, EveryCallOnTheDataFolderPassesTheLayers) {
    Preload& p = preload();
    ASSERT_TRUE(p.loaded()) << "run under LD_PRELOAD of seam_preload.so (ctest does)";
    testsupport::TempDir root{"kelvaro-seam"};
    const fs::path fixture = root.path() / "fixture";
    fs::create_directories(fixture);
    seamops::makeFixture(fixture);
    int n = 0;
    for (const seamops::Operation& op : seamops::operations()) {
        SCOPED_TRACE(op.what);
        const fs::path folder = root.path() / ("cell" + std::to_string(++n));
        testsupport::copyFolder(fixture, folder);
        p.watch(folder.c_str());
        p.forget();
        long passed = 0;
        {
            MarkedDisk disk;
            disk.install();
            p.arm(1);
            try {
                Database db(folder);
                op.run(db);
            } catch (const Error& e) {
                ADD_FAILURE() << "refused: " << e.what();
            }
            p.arm(0);
            passed = disk.calls;
        }
        EXPECT_GT(passed, 5) << "the layers saw no calls";
        const long bypasses = p.bypasses();
        std::string named;
        long unlisted = 0;
        for (long i = 0; i < bypasses && i < kKept; ++i) {
            const std::string call = p.bypass(i);
            if (exceptions().count(call.substr(0, call.find(" fd ")))) continue;
            ++unlisted;
            named += "\n  " + call;
        }
        EXPECT_EQ(unlisted, 0) << "calls on the data folder beside the layers:" << named;
        EXPECT_LE(bypasses, kKept) << "more calls beside the layers than are kept";
    }
}

} // namespace
