#include "masterdata/postal_code.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "dbase/table_state.h"

#include <string>

namespace masterdata {

namespace {

PostalMatch search(dbase::Table& irsz, const char* tag, const QString& key) {
    PostalMatch m;
    try {
        const dbase::TableStateGuard keep(irsz, dbase::Keep::Index); // also when the search raises
        irsz.setIndexName(tag);
        if (!irsz.findKey(dbase::KeyValue(key.toStdString()))) return m;
        m.found = true;
        m.postalCode = QString::fromStdString(irsz.asString("IRSZ"));
        m.settlement = QString::fromStdString(irsz.asString("TELEP"));
        m.areaCode = QString::fromStdString(irsz.asString("TELK"));
    } catch (const dbase::Error&) {
        m = PostalMatch{};
        m.searchFailed = true;
    }
    return m;
}

} // namespace

QString PostalMatch::phonePrefix() const {
    const QString code = areaCode.trimmed();
    if (!found || code.isEmpty()) return {};
    return QStringLiteral("(") + code + QStringLiteral(") - ");
}

PostalMatch findByPostalCode(dbase::Table& irsz, const QString& postalCode) {
    return search(irsz, "IRSZ", postalCode);
}

PostalMatch findBySettlement(dbase::Table& irsz, const QString& settlement,
                             const QString& currentPostalCode) {
    PostalMatch m = search(irsz, "TELEP", settlement);
    if (!m.found || currentPostalCode.isEmpty() || currentPostalCode == m.postalCode) return m;
    // A town with several postal codes: a code the user already gave that belongs to this town stays;
    // only a code of another town (or none) is replaced by the town's first one.
    try {
        const dbase::TableStateGuard keep(irsz, dbase::Keep::Index); // also when the search raises
        irsz.setIndexName("IRSZ");
        if (irsz.findKey(dbase::KeyValue(currentPostalCode.toStdString()))) {
            for (; !irsz.eof() && QString::fromStdString(irsz.asString("IRSZ")) == currentPostalCode;
                 irsz.next()) {
                if (QString::fromStdString(irsz.asString("TELEP")) == m.settlement) {
                    m.postalCode = currentPostalCode;
                    m.areaCode = QString::fromStdString(irsz.asString("TELK"));
                    break;
                }
            }
        }
    } catch (const dbase::Error&) {
        // The town's first code stands, as without a code given.
    }
    return m;
}

} // namespace masterdata
