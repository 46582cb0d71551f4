#include "schema.h"

namespace dbase {

namespace {

// Field names are ASCII: upper case without the locale, which every cell read and write asks.
inline unsigned char upperAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}

} // namespace

int Schema::find(std::string_view name) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& n = fields[i].name;
        if (n.size() != name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < n.size() && same; ++k)
            same = upperAscii(n[k]) == upperAscii(name[k]);
        if (same) return static_cast<int>(i);
    }
    return -1;
}

void Schema::layout() {
    int off = 1;
    for (auto& f : fields) {
        f.offset = off;
        off += f.length;
    }
    recordLength = off;
}

} // namespace dbase
