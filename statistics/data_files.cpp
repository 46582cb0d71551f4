// The data-file facts: see data_files.h.
#include "statistics/data_files.h"

#include "store/catalogue.h"
#include "store/data_module.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_view.h"
#include "dbase/table.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace statistics {

// The list is built on the first call and lives until the program ends, so callers can hold the
// reference. dataFileTotals does not use it: the totals walk the store's catalogue.
const std::vector<DataFileEntry>& dataFileEntries() {
    static const std::vector<DataFileEntry> entries = {
        {"HW eszköz típus", "tbl_T_Eszktip", false},
        {"HW eszköz jellemző", "tbl_T_Heszkjtip", false},
        {"HW elem típus", "tbl_T_Elemtip", false},
        {"HW elem jellemző", "tbl_T_Heljtip", false},
        {"SW típus", "tbl_T_Szoftv_tip", false},
        {"SW kiadás", "tbl_T_Szoftv_kiadas", false},
        {"Licenc típus", "tbl_T_Szoftv_lictip", false},
        {"Licenc konstrukció", "tbl_T_Szoftv_lkonstr", false},
        {"Licenc mértékegység", "tbl_T_Szoftv_megys", false},
        {"Gyártó", "tbl_T_Gyarto", true},
        {"Szállító", "tbl_T_Szall", true},
        {"Felhasználók", "tbl_T_Felhaszn", false},
        {"HW eszközök", "tbl_Hardver", true},
        {"HW elemek", "tbl_Hardver_elem", true},
        {"Szoftver adatok", "tbl_Szoftver", true},
        {"Számla adatok", "tbl_Szla", false},
        {"Raktári mozgás adatok", "tbl_Rakt_mozg", true},
        {"Javítás és Karbantartás adatok", "tbl_Jav_karb", true},
        {"Határidő napló", "tbl_HInaplo", true},
        {"Mentési napló", "tbl_M_Naplo", false},
        {"Címtár adatok", "tbl_Cimtar", true},
        {"Irányító számok", "tbl_Irsz", false},
        {"Országok", "tbl_Orsz", false},
    };
    return entries;
}

// The last four characters are cut without a look at them, so the name must end in a dot and three
// letters: "Gyarto.DBF" has ten characters, six stay, and ".mdx" follows.
QString indexFileName(const QString& dataFile) {
    return dataFile.left(dataFile.size() - 4) + QStringLiteral(".mdx");
}

QString memoFileName(const QString& dataFile) {
    return dataFile.left(dataFile.size() - 4) + QStringLiteral(".dbt");
}

// The name is filled in on every path. An empty size is the sign of a missing file, and modified
// is then an invalid QDateTime, so callers test size before they use the time.
FileFacts fileFacts(store::TDataModule2& dm, const QString& name) {
    FileFacts f{name, std::nullopt, {}};
    // The entry itself, never what a link at its name points to: the engine opens no table through a
    // link, so such an entry is no data file of the folder and counts as missing.
    std::optional<struct stat> st;
    // database() stands inside the try because opening the folder can throw too. Only the last
    // component of the resolved path is looked up, as entry() works within the folder.
    try {
        dbase::Database& db = dm.database();
        st = db.files().entry(db.resolve(name.toStdString()).filename().string());
    } catch (const dbase::Error&) {
        return f; // the folder cannot be opened
    }
    if (st && S_ISREG(st->st_mode)) {
        f.size = static_cast<std::int64_t>(st->st_size);
        // The seconds are widened to 64 bits before the multiplication, and the nanoseconds are
        // cut to whole milliseconds: 5 s and 250000000 ns give 5250.
        f.modified = QDateTime::fromMSecsSinceEpoch(std::int64_t(st->st_mtim.tv_sec) * 1000 +
                                                    st->st_mtim.tv_nsec / 1000000);
    }
    return f;
}

// counted turns true only after the last record is read; an absent table, a closed one or a
// refused count returns early with it false, so zeros there do not mean an empty table.
RecordFacts recordFacts(store::TDataModule2& dm, const char* table) {
    RecordFacts r;
    dbase::Table* t = dm.table(table);
    if (!t || !t->active()) return r;
    try {
        r.stored = t->rawRecordCount();
    } catch (const dbase::Error&) {
        return r;
    }
    // Available: the live records of the whole file, whatever filter or link the table has.
    const dbase::FileView file = t->fileView();
    std::int64_t live = 0;
    // Record numbers start at 1, and the first byte of a dBASE record is its deletion mark, '*'
    // when deleted. With 10 stored records and 3 marked, available becomes 7.
    for (std::uint32_t i = 1; i <= file.recordCount(); ++i)
        live += file.record(i)[0] != '*' ? 1 : 0;
    r.available = live;
    r.counted = true;
    return r;
}

DataFileTotals dataFileTotals(store::TDataModule2& dm, const std::function<void()>& countFailed) {
    DataFileTotals t;
    for (const store::TableDef& def : store::catalogue()) {
        const QString data = QString::fromStdString(def.fileName);
        t.dataBytes += fileFacts(dm, data).size.value_or(0);
        // A table without a default index adds no index bytes, even if a file of that name exists.
        if (!def.defaultIndex.empty()) t.indexBytes += fileFacts(dm, indexFileName(data)).size.value_or(0);
        t.memoBytes += fileFacts(dm, memoFileName(data)).size.value_or(0); // a missing one adds nothing
        const RecordFacts r = recordFacts(dm, def.component.c_str());
        // The file sizes are already added here, so a table whose count fails still counts in the
        // bytes but not in the records. The callback runs once for each such table, during the
        // walk.
        if (!r.counted) {
            ++t.failedCounts;
            if (countFailed) countFailed();
            continue;
        }
        t.stored += r.stored;
        t.available += r.available;
    }
    return t;
}

} // namespace statistics
