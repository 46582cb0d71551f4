// The repair log's rules without a window (see repair_rules.h).
#include "repairs/repair_rules.h"

#include "masterdata/staging.h"

#include "ui/masked_input.h"

#include "dbase/database.h"
#include "dbase/table.h"

#include <cmath>
#include <memory>

namespace repairs {

// Holds the repair log's calculations, input checks and multi-row writes. The key built here from
// date text and device serial ties a repair to its operations, and both tables are searched by it
// through the DATSORSZ index. Lookups use cursors of their own with filter and master switched
// off. storeRepair does not test whether its key is taken, so repairKeyTaken has to be asked
// first; rekeyOperations changes operations only and leaves the repair record's key to the caller.
std::string repairKey(const std::string& dateText, long long serial) {
    return dateText + std::to_string(serial);
}

long long roundHalfEven(double value) {
    return static_cast<long long>(std::nearbyint(value)); // the default rounding mode: to even
}

std::optional<int> proposedCondition(const std::vector<std::optional<int>>& results) {
    long long sum = 0;
    for (const std::optional<int>& r : results)
        sum += r.value_or(0);
    // An empty list ends here, so the division below never sees n = 0.
    if (sum <= 0 || results.empty()) return std::nullopt;
    // Halves exactly: the mean is sum / count, compared in whole numbers.
    const long long n = static_cast<long long>(results.size());
    long long q = sum / n;
    const long long twice = 2 * (sum % n);
    // The doubled remainder is compared with n to find a half without fractions. Results 3 and 4:
    // q = 3, twice = 2 = n, q is odd, so 4. Results 2 and 3: q = 2 is even and stays 2.
    if (twice > n || (twice == n && q % 2 != 0)) ++q;
    return static_cast<int>(q);
}

QDate followUpDate(const QDate& repairDate, long long days) {
    // Negative day counts also give the repair date.
    return days <= 1 ? repairDate : repairDate.addDays(days - 1);
}

bool repairDateAccepted(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() < 10) return false;
    // Only the first ten characters are checked, so "2024.03.01 08:00" passes; a caller building a
    // key must cut the text itself.
    const QString head = t.left(10);
    for (const QChar c : head)
        if (!c.isDigit() && c != u'.' && c != u' ') return false;
    if (head.contains(u' ')) return false;
    const QDate d = QDate::fromString(head, QStringLiteral("yyyy.MM.dd"));
    return d.isValid();
}

bool countTextAccepted(const QString& text) {
    return ui::allDigits(text.trimmed());
}

// Unlike countTextAccepted this does not trim, so " 5" is refused, as is an empty text.
bool oneDigit(const QString& text) {
    return text.size() == 1 && ui::allDigits(text);
}

namespace {

std::unique_ptr<dbase::Table> keyCursor(dbase::Table& operations) {
    std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(operations);
    own->setMasterSource(nullptr);
    own->setFiltered(false);
    own->setIndexName("DATSORSZ");
    return own;
}

} // namespace

std::vector<std::uint32_t> operationsOf(dbase::Table& operations, const std::string& key) {
    std::vector<std::uint32_t> rows;
    std::unique_ptr<dbase::Table> own = keyCursor(operations);
    if (!own->findKey(key)) return rows;
    // The index keeps equal keys together, so the first different key ends the walk.
    for (; !own->eof() && own->asString("DATSORSZ") == key; own->next())
        rows.push_back(own->recNo());
    return rows;
}

int rekeyOperations(dbase::Table& operations, const std::string& oldKey, const OperationKey& to) {
    const std::vector<std::uint32_t> rows = operationsOf(operations, oldKey);
    std::unique_ptr<dbase::Table> own = keyCursor(operations);
    own->setIndexName(""); // record order: a changed key moves nothing under the cursor
    for (std::uint32_t recNo : rows) {
        if (!own->gotoRecNo(recNo)) continue;
        own->edit();
        own->setString("DATSORSZ", to.key);
        own->setInt("SORSZ", to.serial);
        if (to.setDatePlace) {
            own->setString("DAT", to.date);
            own->setString("HELYSZ", to.place);
        }
        own->post();
    }
    return static_cast<int>(rows.size());
}

bool repairKeyTaken(dbase::Table& repairs, const std::string& key, std::uint32_t except) {
    std::unique_ptr<dbase::Table> own = dbase::Table::cursorOf(repairs);
    own->setMasterSource(nullptr);
    own->setFiltered(false);
    own->setIndexName("DATSORSZ");
    if (!own->findKey(key)) return false;
    // The walk goes on past the excepted record, since another one may share its key: with except
    // 5 and rows 5 and 9, row 9 gives true.
    for (; !own->eof() && own->asString("DATSORSZ") == key; own->next())
        if (own->recNo() != except) return true;
    return false;
}

void storeRepair(dbase::Table& repairs, dbase::Table& operations, dbase::Table& staging, dbase::Table& diary,
                 const NewRepair& repair) {
    const std::string key = repairKey(repair.date, repair.serial);
    dbase::UnitOfWork work(*repairs.database());
    const std::unique_ptr<dbase::Table> record = dbase::Table::cursorOf(repairs);
    record->setFiltered(false);
    record->insert();
    record->setInt("SORSZ", repair.serial);
    record->setString("DAT", repair.date);
    record->setString("DATSORSZ", key);
    record->setString("HELYSZ", repair.place);
    // Runs after the key fields are set and before the post, so a fill that wrote SORSZ, DAT or
    // DATSORSZ would break the link to the operations.
    if (repair.fill) repair.fill(*record);
    record->post();

    masterdata::copyStagedRows(staging, operations, [&](dbase::Table& row) {
        row.setInt("SORSZ", repair.serial);
        row.setString("DAT", repair.date);
        row.setString("DATSORSZ", key);
        row.setString("HELYSZ", repair.place);
    }, masterdata::StagedAfterCopy::Keep); // the work sheet lists them; the form empties the staging table after

    if (!repair.taskDate.empty()) {
        const std::unique_ptr<dbase::Table> task = dbase::Table::cursorOf(diary);
        task->setFiltered(false);
        task->insert();
        task->setString("DAT", repair.taskDate);
        task->setString("TIME", "09:00");
        task->setString("SZOV", repair.taskText);
        task->post();
    }
    // Must stay the last step: an error thrown earlier skips it, and record, operations and task
    // are rolled back together.
    work.commit();
}

} // namespace repairs
