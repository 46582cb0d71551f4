/*
 * Seeks a name on an index tag through a private cursor, then walks the run of records whose key
 * equals it. The name and each record's field pass through the same code page and key conversion,
 * so the comparison treats both alike. The first record that isn't `self` settles the answer.
 */
#include "masterdata/name_search.h"

#include "dbase/codepage.h"
#include "dbase/collation.h"
#include "dbase/error.h"
#include "dbase/table.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace masterdata {

namespace {

std::string textKey(const std::string& utf8) {
    std::string key;
    dbase::appendTextKey(key, dbase::utf8ToCp1250(utf8));
    return key;
}

// Tag names match with letter case aside, and a tag without fields raises the same error as an
// unknown one.
const std::string& tagField(const dbase::Table& t, const std::string& index) {
    const auto& defs = t.indexDefs();
    auto same = [&](const dbase::IndexDef& d) {
        return std::equal(d.name.begin(), d.name.end(), index.begin(), index.end(), [](char a, char b) {
            return std::toupper((unsigned char)a) == std::toupper((unsigned char)b);
        });
    };
    auto it = std::find_if(defs.begin(), defs.end(), same);
    if (it == defs.end() || it->fields.empty())
        dbase::raise(dbase::ErrorCode::NoSuchIndex, t.fileName() + ": " + index);
    return it->fields.front();
}

} // namespace

bool nameTaken(const dbase::Table& shared, const std::string& index, const QString& name,
               std::uint32_t self) {
    if (!shared.active())
        dbase::raise(dbase::ErrorCode::InvalidHndl, shared.fileName() + ": table is not open");
    if (!shared.database()) throw std::logic_error("a name search needs a table of a data folder");
    const std::string& field = tagField(shared, index);
    dbase::Table own(*shared.database(), shared.fileName(), shared.indexDefs());
    own.setIndexName(index);
    own.open();
    const std::string typed = name.toStdString();
    if (!own.findKey(dbase::KeyValue(typed))) return false;
    // Records of an equal key follow each other; the one being renamed does not count.
    const std::string key = textKey(typed);
    // With `self` 7 and equal keys at records 7 and 12, record 7 is passed over and 12 returns
    // true; with 7 alone the walk ends in false.
    do {
        if (own.recNo() != self) return true;
        own.next();
    } while (!own.eof() && textKey(own.asString(field)) == key);
    return false;
}

} // namespace masterdata
