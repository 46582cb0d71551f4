/*
 * Maps report names to opening callbacks in one process-wide table, without locking.
 */
#include "store/report_registry.h"

#include <QHash>

namespace store {

namespace {
QHash<QString, std::function<void()>>& reports() {
    // Built on the first call, so a registration during static initialisation finds it ready.
    static QHash<QString, std::function<void()>> map;
    return map;
}
} // namespace

void registerReport(const QString& name, std::function<void()> open) {
    // A repeated name replaces the earlier callback.
    reports().insert(name, std::move(open));
}

bool hasReport(const QString& name) {
    return reports().contains(name);
}

bool openReport(const QString& name) {
    auto it = reports().find(name);
    if (it == reports().end()) return false;
    it.value()();
    return true;
}

} // namespace store
