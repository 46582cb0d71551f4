// libFuzzer target for the table file reader. The input is a .dbf file; when it runs on past the
// length its own header gives (header + records + end mark), the rest is the .dbt memo file. The
// target opens the table, walks every record in record order and, through tags on its fields, in
// key order with deleted records shown, reading every field. Engine errors are the expected answer
// to a bad file; a crash, a hang or a sanitizer report is a bug.
//
//   dbf_reader_fuzz -max_total_time=120 CORPUS_DIR fuzz/corpus/dbf_reader
//
// fuzz/corpus/dbf_reader holds engine-made files in that form (an empty table, one with every field
// type and a deleted record, one with memos and a picture, the same packed, and one without its
// memo file): from them the fuzzer reaches the records and memos instead of the header checks.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder the input files are written to: /tmp/kelvaro-fuzz-dbf/<pid>, removed at exit. libFuzzer
// often ends a process without running destructors (crashes, fork jobs), so a new process first
// removes the folders of processes that are gone.
class Folder {
public:
    Folder() {
        const fs::path parent = fs::temp_directory_path() / "kelvaro-fuzz-dbf";
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(parent, ec)) {
            const std::string name = e.path().filename().string();
            if (name.find_first_not_of("0123456789") == std::string::npos && !fs::exists("/proc/" + name))
                fs::remove_all(e.path(), ec);
        }
        path_ = parent / std::to_string(::getpid());
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const Folder& folder() {
    static const Folder f;
    return f;
}

void writeFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// Length of the .dbf part: what its header says, when the input holds more than that.
std::size_t dbfLength(const std::uint8_t* d, std::size_t size) {
    if (size < 32) return size;
    const std::uint64_t count = d[4] | (d[5] << 8) | (d[6] << 16) | (std::uint64_t(d[7]) << 24);
    const std::uint64_t headerLen = d[8] | (d[9] << 8);
    const std::uint64_t recLen = d[10] | (d[11] << 8);
    const std::uint64_t len = headerLen + count * recLen + 1;
    return len < size ? static_cast<std::size_t>(len) : size;
}

void readEverything(dbase::Table& t) {
    const std::vector<dbase::FieldDef> fields = t.schema().fields;
    for (t.first(); !t.eof(); t.next()) {
        for (const dbase::FieldDef& f : fields) {
            t.asString(f.name);
            t.isBlank(f.name);
            t.asInt(f.name);
            t.asFloat(f.name);
            t.asBool(f.name);
            if (f.isMemo()) t.memo(f.name);
        }
        t.isDeleted();
        t.recNo();
    }
    t.recordCount();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = folder().path();
    const std::size_t dbfLen = dbfLength(data, size);
    writeFile(dir / "Fuzz.dbf", data, dbfLen);
    std::error_code ec;
    if (dbfLen < size)
        writeFile(dir / "Fuzz.dbt", data + dbfLen, size - dbfLen);
    else
        fs::remove(dir / "Fuzz.dbt", ec);

    try {
        dbase::Database db(dir);
        std::vector<dbase::IndexDef> tags;
        {
            dbase::Table t(db, "Fuzz.dbf");
            t.open();
            readEverything(t);
            // Tags on the first field that can carry one and on up to three fields together.
            dbase::IndexDef composite{"K2", {}};
            for (const dbase::FieldDef& f : t.schema().fields) {
                if (f.isMemo()) continue;
                if (tags.empty()) tags.push_back({"K1", {f.name}});
                if (composite.fields.size() < 3) composite.fields.push_back(f.name);
            }
            if (composite.fields.size() > 1) tags.push_back(composite);
        }
        if (!tags.empty()) {
            dbase::Table t(db, "Fuzz.dbf", tags);
            t.open();
            t.setShowDeleted(true);
            for (const dbase::IndexDef& tag : tags) {
                t.setIndexName(tag.name);
                readEverything(t);
                t.findNearest(std::string("M"));
                t.findKey(std::string("A"));
                t.findKey(1.0);
            }
        }
    } catch (const dbase::Error&) {
        // A refused file: the answer we want.
    }
    return 0;
}
