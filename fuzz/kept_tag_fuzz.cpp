// libFuzzer target for a kept index tag's file (see kept_tag_harness.h): the body after the stamp,
// sealed with its stamp and hash, loaded by tag_file::load and then searched and walked.
//
//   kept_tag_fuzz -max_total_time=60 CORPUS_DIR fuzz/corpus/kept_tag
//
// fuzz/corpus/kept_tag holds bodies as the engine saves them (three keys, keys shared by several
// records and an empty one, no records, the records' hash kept).
#include "fuzz/kept_tag_harness.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    std::optional<dbase::FolderFiles> files;
    Folder() {
        const fs::path parent = fs::temp_directory_path() / "kelvaro-fuzz-tag";
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(parent, ec)) {
            const std::string name = e.path().filename().string();
            if (name.find_first_not_of("0123456789") == std::string::npos && !fs::exists("/proc/" + name))
                fs::remove_all(e.path(), ec);
        }
        path = parent / std::to_string(::getpid());
        fs::create_directories(path);
        files.emplace(dbase::FolderFiles::open(path));
    }
    ~Folder() {
        files.reset();
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const Folder& folder() {
    static const Folder f;
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kept_tag_fuzz::run(*folder().files, data, size);
    return 0;
}
