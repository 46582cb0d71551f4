#include "masterdata/postal_code.h"

#include "dbase/error.h"
#include "dbase/table.h"

#include <string>

namespace masterdata {

namespace {

// Puts the table's index back as it was when the search began, also when the search raised.
class IndexRestorer {
public:
    explicit IndexRestorer(dbase::Table& t) : table_(t), saved_(t.indexName()) {}
    ~IndexRestorer() {
        if (!table_.active() || table_.indexName() == saved_) return;
        try {
            table_.setIndexName(saved_);
        } catch (const dbase::Error&) {
            // It was set a moment ago, so it exists; nothing sensible is left to do if it fails.
        }
    }
    IndexRestorer(const IndexRestorer&) = delete;
    IndexRestorer& operator=(const IndexRestorer&) = delete;

private:
    dbase::Table& table_;
    std::string saved_;
};

PostalMatch search(dbase::Table& irsz, const char* tag, const QString& key) {
    PostalMatch m;
    try {
        IndexRestorer restore(irsz);
        irsz.setIndexName(tag);
        if (!irsz.findKey(dbase::KeyValue(key.toStdString()))) return m;
        m.found = true;
        m.postalCode = QString::fromStdString(irsz.asString("IRSZ"));
        m.settlement = QString::fromStdString(irsz.asString("TELEP"));
        m.areaCode = QString::fromStdString(irsz.asString("TELK"));
    } catch (const dbase::Error& e) {
        m = PostalMatch{};
        m.searchFailed = true;
        m.error = QString::fromUtf8(e.what());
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

PostalMatch findBySettlement(dbase::Table& irsz, const QString& settlement, const QString& currentPostalCode) {
    PostalMatch m = search(irsz, "TELEP", settlement);
    if (!m.found || currentPostalCode.isEmpty() || currentPostalCode == m.postalCode) return m;
    // A town with several postal codes: a code the user already gave that belongs to this town stays;
    // only a code of another town (or none) is replaced by the town's first one.
    try {
        IndexRestorer restore(irsz);
        irsz.setIndexName("IRSZ");
        if (irsz.findKey(dbase::KeyValue(currentPostalCode.toStdString()))) {
            for (; !irsz.eof() && QString::fromStdString(irsz.asString("IRSZ")) == currentPostalCode; irsz.next()) {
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
