// Visiting the records a shared cursor shows without moving it: the raw records of the file when the
// cursor shows them all (no filter, no master link), else a cursor of its own with the same settings.
// Soft-deleted records are never visited. The statistics scans of the repair log use it.
//
// forEachShownInParts visits the same records, a large file shown whole read in parts at once (each
// on a thread of its own, in large pieces past the record cache): a first count after the table
// opened fills no cache, and later counts read the file no slower than the cache.
#pragma once

#include "dbase/table.h"
#include "dbase/file_view.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace statistics {

template <class F> void forEachShown(dbase::Table& t, F&& f) {
    t.recordCount(); // brings the view up to date with other copies' writes
    if (!t.filtered() && !t.masterSource()) {
        const dbase::FileView file = t.fileView();
        for (std::uint32_t r = 1; r <= file.recordCount(); ++r)
            if (const char* rec = file.record(r); rec[0] != '*') f(rec);
        return;
    }
    std::unique_ptr<dbase::Table> c = dbase::Table::cursorOf(t);
    for (c->first(); !c->eof(); c->next())
        if (const char* rec = c->currentRecord()) f(rec);
}

// `f(part, rec)` for every record shown, `part` below `parts`: the records of one part in record
// order, one thread per part, so a caller keeps what it adds up per part and adds the parts up
// after. A filtered or linked cursor's records are all part 0.
template <class F> void forEachShownInParts(dbase::Table& t, unsigned parts, F&& f) {
    t.rawRecordCount(); // brings the view up to date with other copies' writes, counting nothing
    if (t.filtered() || t.masterSource()) {
        forEachShown(t, [&](const char* rec) { f(0u, rec); });
        return;
    }
    const dbase::FileView file = t.fileView();
    const std::uint32_t n = file.recordCount();
    constexpr std::uint32_t kMinPart = 16384;
    parts = std::max(1u, std::min({parts, std::max(1u, std::thread::hardware_concurrency()), n / kMinPart}));
    std::vector<std::exception_ptr> failed(parts);
    auto run = [&](unsigned p) {
        try {
            const auto first = static_cast<std::uint32_t>(std::uint64_t(n) * p / parts) + 1;
            const auto last = static_cast<std::uint32_t>(std::uint64_t(n) * (p + 1) / parts);
            file.scan(first, last, [&](std::uint32_t, const char* rec) {
                if (rec[0] != '*') f(p, rec);
            });
        } catch (...) {
            failed[p] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned p = 1; p < parts; ++p)
        workers.emplace_back(run, p);
    run(0);
    for (std::thread& w : workers)
        w.join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
}

} // namespace statistics
