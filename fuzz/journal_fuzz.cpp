// libFuzzer target for a journal planted in a shared data folder (see journal_harness.h): the
// journal, sealed with a valid hash, beside an engine-made table, read by a reader that may not
// write and by a writable database that finishes or refuses it.
//
//   journal_fuzz -max_total_time=60 CORPUS_DIR fuzz/corpus/journal
//
// fuzz/corpus/journal holds journals a unit of the engine writes on that table (an append, an
// edit in place with a memo, a unit over both) and a pack's rename, so the fuzzer starts from
// entries the checks let through.
#include "fuzz/journal_harness.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// /tmp/kelvaro-fuzz-journal/<pid>: the pristine table's folder and the one each input is laid in.
struct Folders {
    fs::path top, work;
    journal_fuzz::Pristine pristine;
    Folders() {
        const fs::path parent = fs::temp_directory_path() / "kelvaro-fuzz-journal";
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(parent, ec)) {
            const std::string name = e.path().filename().string();
            if (name.find_first_not_of("0123456789") == std::string::npos && !fs::exists("/proc/" + name))
                fs::remove_all(e.path(), ec);
        }
        top = parent / std::to_string(::getpid());
        work = top / "work";
        fs::create_directories(work);
        pristine = journal_fuzz::makePristine(top / "pristine");
    }
    ~Folders() {
        std::error_code ec;
        fs::remove_all(top, ec);
    }
};

const Folders& folders() {
    static const Folders f;
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Folders& f = folders();
    journal_fuzz::run(f.work, f.pristine, data, size);
    return 0;
}
