// What the kept-tag fuzz target does with one input, kept apart so that the engine's tests run the
// committed seeds through the same steps. The input is the body of a kept tag's file after its
// stamp (whether the records' hash is kept, that hash, the record count, the keys, each record's
// key offset and length, the records in key order); the harness puts the magic, a key layout and a
// stamp that names the input's record count before it and the hash after it, as a saved tag has
// them, so the fuzzer gets past the stamp and the hash to what tag_file::load must check. A tag it
// takes is then searched and walked as a table's cursor would. Refusing a file is the expected
// answer; a crash, a hang or a sanitizer report is a bug.
#pragma once

#include "dbase/folder_files.h"
#include "dbase/table_file.h"
#include "dbase/tag_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace kept_tag_fuzz {

namespace fs = std::filesystem;

inline const char* const kLayout = "K1;NEV:C10.0@6;26";

// The whole file for the input; `stamp` gets the stamp it names.
inline std::string fileOf(const std::uint8_t* data, std::size_t size, dbase::FileStamp& stamp) {
    auto put = [](std::string& out, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    stamp = {};
    stamp.size = 4096;
    stamp.inode = 42;
    if (size >= 13)
        stamp.count = data[9] | (data[10] << 8) | (data[11] << 16) | (std::uint32_t(data[12]) << 24);
    std::string out = "KVTAG001";
    put(out, std::string(kLayout).size(), 4);
    out += kLayout;
    for (std::uint64_t v : {stamp.size, stamp.inode, std::uint64_t(0), std::uint64_t(0), std::uint64_t(0),
                            std::uint64_t(0)})
        put(out, v, 8);
    put(out, stamp.count, 4);
    put(out, stamp.changes, 4);
    out.append(reinterpret_cast<const char*>(data), size);
    put(out, dbase::tag_file::hashBytes(out), 8);
    return out;
}

// Loads the input as the tag NEV from the index folder `index`; the number of entries it took, or
// -1 where it was refused.
inline long run(const dbase::FolderFiles& index, const std::uint8_t* data, std::size_t size) {
    dbase::FileStamp stamp;
    const std::string file = fileOf(data, size, stamp);
    std::ofstream(index.pathOf("fuzz.dbf.NEV.kix"), std::ios::binary | std::ios::trunc) << file;
    dbase::Tag t;
    t.def = {"NEV", {"NEV"}};
    if (!dbase::tag_file::load(index, "fuzz.dbf.NEV.kix", stamp, kLayout, [] { return std::uint64_t(7); }, t))
        return -1;
    // A cursor's steps over a loaded tag: every record's place, and searches.
    for (std::uint32_t r = 1; r <= t.keyOff.size(); ++r) {
        const std::size_t at = t.find(r);
        if (at >= t.entries.size() || t.entries[at].recNo != r) __builtin_trap();
        (void)t.key(r);
    }
    for (const char* k : {"", "a", "sor 2", "\xff\xff"}) {
        (void)t.lowerBound(k);
        (void)t.upperBoundPrefix(k);
    }
    return static_cast<long>(t.entries.size());
}

} // namespace kept_tag_fuzz
