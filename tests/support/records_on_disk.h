// The records of a table file as its bytes lie on the disk, read past the engine: what another reader
// of the file gets. Plain C++, so the engine's tests use it without Qt.
#pragma once

#include "dbase/layout.h"
#include "dbase/schema.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// Every record the header counts (deleted flag first), in file order.
inline std::vector<std::string> recordsOnDisk(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto le = [&](std::size_t at, int size) {
        std::size_t v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes.at(at + std::size_t(i)));
        return v;
    };
    const std::size_t count = le(dbase::layout::RecordCountAt, 4);
    const std::size_t header = le(dbase::layout::HeaderLengthAt, 2);
    const std::size_t length = le(dbase::layout::RecordLengthAt, 2);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(bytes.substr(header + i * length, length));
    return out;
}

// The bytes of one field of such a record.
inline std::string fieldBytes(const std::string& record, const dbase::FieldDef& f) {
    return record.substr(std::size_t(f.offset), std::size_t(f.length));
}

} // namespace testsupport
