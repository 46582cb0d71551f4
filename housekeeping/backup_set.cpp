#include "housekeeping/backup_set.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/journal.h"
#include "store/catalogue.h"
#include "store/data_module.h"
#include "ui/services.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace housekeeping {

namespace fs = std::filesystem;

namespace {

bool hasMemo(const store::TableDef& def) {
    return std::any_of(def.fields.begin(), def.fields.end(),
                       [](const dbase::FieldDef& f) { return f.isMemo(); });
}

const store::TableDef& def(const std::string& component) {
    const store::TableDef* d = store::findTable(component);
    if (!d) throw std::logic_error("backup table set: unknown table " + component);
    return *d;
}

} // namespace

const std::vector<std::string>& backupTableSet() {
    static const std::vector<std::string> set = {
        "tbl_Cimtar",
        "tbl_Cimtar_tmp",
        "tbl_T_Ctip",
        "tbl_Irsz",
        "tbl_Szla",
        "tbl_Szla_Tet",
        "tbl_Szla_Tet_tmp",
        "tbl_Hardver",
        "tbl_Hardver_tet",
        "tbl_T_Eszktip",
        "tbl_T_Gyarto",
        "tbl_T_Szall",
        "tbl_Hardver_elem",
        "tbl_Hardver_elem_tet",
        "tbl_T_Heszkjtip",
        "tbl_T_Heljtip",
        "tbl_T_Felhaszn",
        "tbl_Rakt_mozg",
        "tbl_Szoftver",
        "tbl_T_Szoftv_kiadas",
        "tbl_T_Szoftv_lictip",
        "tbl_T_Szoftv_lkonstr",
        "tbl_T_Szoftv_megys",
        "tbl_T_Szoftv_tip",
        "tbl_Szoftver_szg",
        "tbl_T_Elemtip",
        "tbl_Hardver_tet_tmp",
        "tbl_Hardver_elem_tet_tmp",
        "tbl_Hardver_fh",
        "tbl_Orsz",
        "tbl_Hardver_fh_tmp",
        "tbl_Szoftver_szg_tmp",
        "tbl_Szoftver_elem",
        "tbl_Szoftver_elem_tmp",
        "tbl_T_Gyarto_tmp",
        "tbl_tmp",
        "tbl_Szoftver_tmp",
        "tbl_Jav_karb",
        "tbl_Jav_karb_muv",
        "tbl_T_Jav_muv",
        "tbl_Jav_karb_muv_tmp",
        "tbl_HInaplo",
        "tbl_Nevnap",
    };
    return set;
}

std::vector<ArchiveEntry> backupFiles(const dbase::Database& db) {
    std::vector<ArchiveEntry> files;
    for (const auto& component : backupTableSet()) {
        const store::TableDef& d = def(component);
        const fs::path data = db.resolve(d.fileName);
        files.push_back({data.filename().string(), data});
        if (hasMemo(d)) {
            const fs::path memo = db.resolve(fileStem(d.fileName) + ".dbt");
            files.push_back({memo.filename().string(), memo});
        }
    }
    return files;
}

std::vector<RestoreTable> restoreTables() {
    std::vector<RestoreTable> tables;
    for (const auto& component : backupTableSet()) {
        const store::TableDef& d = def(component);
        tables.push_back({d.fileName, hasMemo(d), d.fields});
    }
    return tables;
}

bool isProgramFile(store::TDataModule2& dm, const fs::path& path) {
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(dm.database().folder(), ec);
    const fs::path dir =
        fs::weakly_canonical(path.parent_path().empty() ? fs::path(".") : path.parent_path(), ec);
    if (dir != folder) return false;
    const std::string name = lowerName(path.filename().string());
    if (dbase::Journal::isJournalName(name)) return true;
    for (const auto& d : store::catalogue()) {
        const std::string s = lowerName(fileStem(d.fileName));
        if (name == lowerName(d.fileName) || name == s + ".dbt" || name == s + ".mdx") return true;
    }
    return false;
}

ClosedDataTables::ClosedDataTables(store::TDataModule2& dm) : dm_(dm) {
    for (const auto& component : backupTableSet())
        dm_.table(component)->close();
}

ClosedDataTables::~ClosedDataTables() {
    try {
        reopen();
    } catch (...) {
    }
}

void ClosedDataTables::reopen() {
    if (open_) return;
    open_ = true;
    std::exception_ptr first;
    for (const auto& component : backupTableSet()) {
        try {
            dm_.table(component)->open(); // index, filter and master link as the table keeps them
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

namespace {

bool isMemoFile(const ArchiveEntry& f) {
    return lowerName(f.path.extension().string()) == ".dbt";
}

} // namespace

ExclusiveFiles::ExclusiveFiles(store::TDataModule2& dm) {
    dbase::Database& db = dm.database();
    files_ = backupFiles(db);
    try {
        for (ArchiveEntry& f : files_) {
            // A link, pipe or device at a name of the set is refused by name, never waited on.
            const std::string name = f.path.filename().string();
            if (isMemoFile(f)) {
                // Kept open so that the archive reads this file, whatever is put at its name meanwhile;
                // its table's lock keeps every other open of the table out.
                f.fd = db.files().openFile(name, O_RDONLY);
                continue;
            }
            // A file without write permission cannot be locked exclusively: the shared lock keeps
            // sole users out, and any other open refuses the run. Enough for a backup's reading; a
            // restore, handed this hold, refuses such a file itself (restoreArchive).
            const int fd = openForHold(db.files(), name);
            if (fd < 0) continue; // a missing file fails the run where it is read
            f.fd = fd;
            if (!holdForReading(fd, f.path)) dbase::raise(dbase::ErrorCode::NeedExclAccess, f.path.string());
        }
    } catch (...) {
        letGo();
        throw;
    }
}

void ExclusiveFiles::letGo() {
    for (ArchiveEntry& f : files_) {
        if (f.fd >= 0) ::close(f.fd); // lets go of the lock
        f.fd = -1;
    }
}

ExclusiveFiles::~ExclusiveFiles() {
    letGo();
}

void appendLogRow(store::TDataModule2& dm, const LogRow& row) {
    dbase::Table& log = dm.tbl_M_Naplo;
    log.insert();
    try {
        log.setString("DAT",
                      ui::services().now().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")).toStdString());
        log.setString("MUC", row.operation.toStdString());
        log.setString("CFALL", row.archive.toStdString());
        log.setInt("Meret", row.size);
        log.setBool("VEDELEM", row.protectedRun);
        log.setString("EREDM", row.result.toStdString());
        log.post();
    } catch (...) {
        log.cancel(); // no half-filled row stays pending
        throw;
    }
}

} // namespace housekeeping
