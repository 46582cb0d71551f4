/*
 * Reads and writes keyed rows of one configuration table, holding text settings and serial
 * counters. A lookup leaves the table on the row it finds, and the reads and edits that follow
 * work on that current row. The counter writers take the table lock before their lookup, so the
 * value they compare is still current when they post. proposeNextNumber takes no lock, so its
 * number is only a suggestion until claimNumber settles it. Lookup and lock errors end in a
 * message and an empty or false result, while a failed write is thrown on to the caller.
 */
#include "config.h"

#include "dbase/error.h"
#include "dbase/table.h"
#include "ui/services.h"

#include <algorithm>
#include <cstdio>

namespace store {

namespace {

// Sets the fields of a new or edited row and posts it; a failed write leaves no row in edit.
template <class SetFields> void writeRow(dbase::Table& config, bool insert, SetFields setFields) {
    // Editing changes the current record, so the caller must have just found the row it means to
    // change.
    if (insert)
        config.insert();
    else
        config.edit();
    try {
        setFields();
        config.post();
    } catch (...) {
        // The state is tested because the exception may arrive when the row is no longer in edit;
        // the rethrow leaves reporting to the caller.
        if (config.state() == dbase::State::Edit || config.state() == dbase::State::Insert) config.cancel();
        throw;
    }
}

// Holds the table's lock against other copies of the program while a counter is read and
// written; false (the message shown) when the lock cannot be had.
class CounterLock {
public:
    explicit CounterLock(dbase::Table& config) : config_(config) {
        try {
            config_.lockTable();
            // Set only after lockTable returns, so the destructor never releases a lock that was
            // not obtained.
            held_ = true;
        } catch (const dbase::Error&) {
            ui::services().message(QStringLiteral("Hiba történt !!!"), QStringLiteral("Config állomány:"));
        }
    }
    ~CounterLock() {
        if (held_) config_.unlockTable();
    }
    // A copy would release the same lock a second time.
    CounterLock(const CounterLock&) = delete;
    CounterLock& operator=(const CounterLock&) = delete;
    bool held() const { return held_; }

private:
    dbase::Table& config_;
    bool held_ = false;
};

} // namespace

ConfigLookup lookupConfig(dbase::Table& config, const std::string& key) {
    try {
        config.first();
        config.setIndexName("A");
        return config.findKey(key) ? ConfigLookup::Found : ConfigLookup::NotFound;
    } catch (const dbase::Error&) {
        ui::services().message(QStringLiteral("Hiba történt !!!"), QStringLiteral("Config állomány:"));
        return ConfigLookup::Failed;
    }
}

std::optional<long long> proposeNextNumber(dbase::Table& config, const std::string& key) {
    switch (lookupConfig(config, key)) {
    case ConfigLookup::Found:
        return config.asInt("C") + 1;
    case ConfigLookup::NotFound:
        return 1;
    case ConfigLookup::Failed:
        break;
    }
    return std::nullopt;
}

bool storeNumber(dbase::Table& config, const std::string& key, long long number) {
    CounterLock lock(config);
    if (!lock.held()) return false;
    switch (lookupConfig(config, key)) {
    case ConfigLookup::Found: {
        // A write-back from a form that proposed its number before another save must not move the
        // counter back, or the numbers in between would be handed out again.
        const long long stored = config.asInt("C");
        // With 12 stored, writing back 10 leaves 12 and still counts as success; an equal number
        // needs no write either.
        if (stored >= number) return true;
        writeRow(config, false, [&] { config.setInt("C", number); });
        return true;
    }
    case ConfigLookup::NotFound:
        writeRow(config, true, [&] {
            config.setString("A", key);
            config.setInt("C", number);
        });
        return true;
    case ConfigLookup::Failed:
        break;
    }
    return false;
}

std::optional<long long> claimNumber(dbase::Table& config, const std::string& key, long long proposed) {
    CounterLock lock(config);
    if (!lock.held()) return std::nullopt;
    switch (lookupConfig(config, key)) {
    case ConfigLookup::Found: {
        // For a proposal of 8, a stored 7 gives max(8, 8) = 8, while a stored 9 gives max(8, 10) =
        // 10.
        const long long number = std::max(proposed, config.asInt("C") + 1);
        writeRow(config, false, [&] { config.setInt("C", number); });
        return number;
    }
    case ConfigLookup::NotFound: {
        // The first number is at least 1, even when the proposal is zero or negative.
        const long long number = std::max<long long>(proposed, 1);
        writeRow(config, true, [&] {
            config.setString("A", key);
            config.setInt("C", number);
        });
        return number;
    }
    case ConfigLookup::Failed:
        break;
    }
    return std::nullopt;
}

bool storeText(dbase::Table& config, const std::string& key, const std::string& text) {
    // An open table without rows cannot hold the key, so the lookup is skipped and the row
    // inserted directly.
    if (config.active() && config.isEmpty()) {
        writeRow(config, true, [&] {
            config.setString("A", key);
            config.setString("B", text);
        });
        return true;
    }
    const ConfigLookup found = lookupConfig(config, key);
    if (found == ConfigLookup::Failed) return false;
    writeRow(config, found == ConfigLookup::NotFound, [&] {
        config.setString("A", key);
        config.setString("B", text);
    });
    return true;
}

std::optional<std::string> configText(dbase::Table& config, const std::string& key) {
    if (lookupConfig(config, key) != ConfigLookup::Found) return std::nullopt;
    return config.asString("B");
}

bool resetCounter(dbase::Table& config, const std::string& key) {
    CounterLock lock(config);
    if (!lock.held()) return false;
    switch (lookupConfig(config, key)) {
    case ConfigLookup::Found:
        writeRow(config, false, [&] { config.setInt("C", 0); });
        return true;
    case ConfigLookup::NotFound:
        // Nothing needs inserting: a missing entry proposes 1, just as a stored 0 does.
        return true;
    case ConfigLookup::Failed:
        break;
    }
    return false;
}

std::string warehouseDocumentNumber(long long counter, int year) {
    // The longest result, with a 20-character counter and an 11-character year, takes 35
    // characters and fits.
    char buf[64];
    std::snprintf(buf, sizeof buf, "HE-%07lld/%d", counter, year);
    return buf;
}

} // namespace store
