#include "schema.h"

#include <cctype>

namespace dbase {

int Schema::find(std::string_view name) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& n = fields[i].name;
        if (n.size() != name.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < n.size() && same; ++k)
            same = std::toupper(static_cast<unsigned char>(n[k])) ==
                   std::toupper(static_cast<unsigned char>(name[k]));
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
