#include "data_folder.h"

#include "catalogue.h"
#include "csv.h"
#include "shipped_csv.h"

#include "dbase/account_names.h"
#include "dbase/codepage.h"
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/fault.h"
#include "dbase/folder_files.h"
#include "dbase/journal.h"
#include "dbase/table.h"
#include "ui/error_text.h"
#include "ui/services.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace store {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

// The hidden folder a new data set is built in before its files are moved up.
constexpr const char* kStaging = ".kelvaro-new";

// Lower-case names of the entries of a folder; `ec` says when it cannot be read.
std::set<std::string> entryNames(const fs::path& folder, std::error_code& ec) {
    std::set<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(lower(it->path().filename().string()));
    return names;
}

std::set<std::string> entryNames(const fs::path& folder) {
    std::error_code ec;
    return entryNames(folder, ec);
}

// Lower-case names of the files a new data set consists of: every table and the memo file of each
// table with a memo or graphic field.
std::set<std::string> dataSetNames() {
    std::set<std::string> names;
    for (const TableDef& t : catalogue()) {
        names.insert(lower(t.fileName));
        if (std::any_of(t.fields.begin(), t.fields.end(),
                        [](const dbase::FieldDef& f) { return f.isMemo(); }))
            names.insert(lower(fs::path(t.fileName).stem().string() + ".dbt"));
    }
    return names;
}

// Letters that Windows-1250 cannot hold lose their accent ("Åland" -> "Aland") instead of
// becoming '?'.
std::string foldToCp1250(const std::string& utf8) {
    QString out;
    for (char32_t cp : QString::fromUtf8(utf8).toUcs4()) {
        const QString one = QString::fromUcs4(&cp, 1);
        if (cp == U'?' || dbase::utf8ToCp1250(one.toStdString()) != "?") {
            out += one;
            continue;
        }
        for (QChar c : one.normalized(QString::NormalizationForm_D))
            if (c.category() != QChar::Mark_NonSpacing) out += c;
    }
    return out.toStdString();
}

// Appends the rows of a shipped CSV; its header names the fields.
void fill(dbase::Database& db, const TableDef& def, const char* csv) {
    const CsvRows rows = readCsv(csv);
    if (rows.empty()) throw std::runtime_error("empty shipped data for " + def.fileName);
    const std::vector<std::string>& header = rows.front();
    for (const std::string& name : header)
        if (std::none_of(def.fields.begin(), def.fields.end(),
                         [&](const dbase::FieldDef& f) { return f.name == name; }))
            throw std::runtime_error("shipped data for " + def.fileName + " names an unknown field " + name);
    dbase::Table t(db, def.fileName);
    t.open();
    dbase::UnitOfWork work(db);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (rows[r].size() != header.size())
            throw std::runtime_error("shipped data for " + def.fileName + ": bad line " +
                                     std::to_string(r + 1));
        t.insert();
        for (std::size_t c = 0; c < header.size(); ++c)
            if (!rows[r][c].empty()) t.setString(header[c], foldToCp1250(rows[r][c]));
        t.post();
    }
    work.commit();
    t.close();
}

const char* shippedCsv(const TableDef& def) {
    if (def.component == "tbl_Irsz") return shipped::irszCsv;
    if (def.component == "tbl_Orsz") return shipped::orszCsv;
    if (def.component == "tbl_Nevnap") return shipped::nevnCsv;
    return nullptr;
}

QString native(const fs::path& p) {
    return QDir::toNativeSeparators(QString::fromStdString(p.string()));
}

// The staging folder of `folder`, never through a link (a link there raises NotPlainFile).
dbase::FolderFiles stagingOf(const dbase::FolderFiles& folder) {
    std::optional<dbase::FolderFiles> staging = folder.openFolder(kStaging);
    if (!staging)
        throw fs::filesystem_error("cannot open the staging folder", folder.pathOf(kStaging),
                                   std::error_code(errno, std::generic_category()));
    return std::move(*staging);
}

// Moves the data-set files of a whole staging folder up into `folder`, then removes the staging
// folder. `moved` collects the names moved, so that a caller can take them back after a failure.
void moveUp(const dbase::FolderFiles& folder, std::vector<std::string>& moved) {
    const std::set<std::string> ours = dataSetNames();
    std::vector<std::string> files;
    {
        const dbase::FolderFiles staging = stagingOf(folder);
        for (const std::string& name : staging.names())
            if (ours.count(lower(name))) files.push_back(name);
        std::sort(files.begin(), files.end());
        for (const std::string& name : files) {
            const fs::path to = folder.pathOf(name);
            // Told as the system tells a name taken, naming the file where it was going.
            if (folder.entry(name))
                throw fs::filesystem_error("the new data file's name is taken", staging.pathOf(name), to,
                                           std::make_error_code(std::errc::file_exists));
            std::error_code ec = dbase::fault::injected(dbase::fault::Step::Rename, to);
            if (!ec) ec = std::error_code(folder.renameFrom(staging, name, name), std::generic_category());
            if (ec) throw fs::filesystem_error("cannot move the new data file", staging.pathOf(name), to, ec);
            moved.push_back(name);
        }
    }
    folder.sync();
    folder.removeTree(kStaging);
}

// Builds the data set in a hidden folder inside `folder` and moves the files up. A failure part way
// takes back what it moved, so the folder is as before and the next start fills it again; a crash
// part way is finished or cleaned up at the next start (finishInterruptedFill).
void createInPlace(const fs::path& path) {
    fs::create_directories(path);
    const dbase::FolderFiles folder = dbase::FolderFiles::open(path);
    folder.removeTree(kStaging);
    std::vector<std::string> moved;
    try {
        // Made here, so whatever another account put at the name is not taken for it.
        if (!folder.makeFolder(kStaging, dbase::FolderFiles::Existing::Refuse))
            throw fs::filesystem_error("cannot make the staging folder", folder.pathOf(kStaging),
                                       std::error_code(errno, std::generic_category()));
        createShippedDataSet(folder.pathOf(kStaging));
        moveUp(folder, moved);
    } catch (...) {
        for (const std::string& name : moved)
            folder.remove(name);
        folder.removeTree(kStaging);
        throw;
    }
}

// A first start that stopped part way (a crash, a power loss) left the staging folder. When no file
// had been moved up yet, the staging folder goes and the fill runs again; when the moving had begun
// (the set was whole by then) and the two folders together hold the whole set, the rest is moved up.
// False when neither fits: the staging folder is left for the user to look at.
bool finishInterruptedFill(const fs::path& path) {
    const dbase::FolderFiles folder = dbase::FolderFiles::open(path);
    const std::optional<struct stat> there = folder.entry(kStaging);
    if (!there) return true;
    std::set<std::string> inFolder, staged;
    for (const std::string& name : folder.names())
        inFolder.insert(lower(name));
    for (const std::string& name : stagingOf(folder).names()) // a link there raises: it is refused
        staged.insert(lower(name));
    const std::set<std::string> ours = dataSetNames();
    std::size_t movedUp = 0, stagedOurs = 0;
    for (const std::string& n : ours) {
        const bool up = inFolder.count(n) > 0, here = staged.count(n) > 0;
        if (up && here) return false;
        movedUp += up;
        stagedOurs += here;
    }
    if (movedUp == 0) {
        folder.removeTree(kStaging);
        return true;
    }
    if (movedUp + stagedOurs != ours.size()) return false;
    std::vector<std::string> moved;
    moveUp(folder, moved);
    return true;
}

// The statistics scratch tables of an older data folder have count and sum columns too narrow for
// the totals now written into them. They hold nothing that outlives a run, so such a table is made
// anew in the catalogue's layout. A table that cannot be read (another program holds it) is left.
void widenScratchTables(const fs::path& folder) {
    dbase::Database db(folder);
    for (const char* name : {"Tmp.dbf", "Stat_tmp.DBF"}) {
        const TableDef* def = nullptr;
        for (const TableDef& t : catalogue())
            if (t.fileName == name) def = &t;
        if (!def || !db.exists(name)) continue;
        bool narrow = false;
        try {
            dbase::Table t(db, name);
            t.open();
            for (const dbase::FieldDef& want : def->fields) {
                const int i = t.fieldIndex(want.name);
                narrow = narrow || (i >= 0 && t.schema().fields[std::size_t(i)].length < want.length);
            }
        } catch (const dbase::Error&) {
            continue;
        }
        if (!narrow) continue;
        const std::string file = db.resolve(name).filename().string();
        if (db.files().remove(file) == 0) db.createTable(file, def->fields);
    }
}

// The user name of an account, its number where the system knows no name for it.
QString accountName(uid_t uid) {
    return QString::fromLocal8Bit(dbase::accountName(uid).c_str());
}

// A link (or another odd entry) where the engine keeps its own files: the program does not follow it,
// so it cannot work in the folder until the entry is gone.
QString notPlainMessage(const dbase::Error& e) {
    const QString path = QString::fromStdString(e.path());
    return QStringLiteral("Az adatkönyvtárban ez nem közönséges állomány vagy könyvtár, hanem hivatkozás (link) "
                          "vagy más különleges bejegyzés: %1\nA program nem nyitja meg, és nem ír rajta "
                          "keresztül. Valaki az adatkönyvtár egy nevére tette: nézze meg, és távolítsa el.\n\n"
                          "A program nem indítható !!!")
        .arg(QDir::toNativeSeparators(path));
}

// Each running copy makes files in the folder (its own scratch tables, the journal of a save) and
// takes the commit lock in the engine's hidden folder: without those rights it cannot work there at
// all. Tables it may only read are no obstacle: they open read-only and the user is told at start.
bool mayWorkIn(const fs::path& folder, ui::Services& services) {
    std::optional<dbase::Database::MissingRight> missing;
    try {
        missing = dbase::Database(folder).missingWriteRight();
    } catch (const dbase::Error& e) {
        if (e.code() != dbase::ErrorCode::NotPlainFile)
            return true; // the lock file cannot be had for another reason: the first save says which
        services.message(notPlainMessage(e), QStringLiteral("Hiba történt:"), ui::Button::Ok, ui::Icon::Critical);
        return false;
    }
    if (!missing) return true;
    using Right = dbase::Database::MissingRight;
    const QString where = native(missing->path);
    const QString readOnlyDisk =
        missing->error == EROFS ? QStringLiteral("\nA könyvtár csak olvasható lemezen vagy megosztáson van.")
                                : QString();
    QString what, right;
    if (missing->rights & Right::Read) {
        what = missing->folder ? QStringLiteral("Ezt a könyvtárat nem olvashatja: %1")
                               : QStringLiteral("Ezt a fájlt nem olvashatja: %1");
        right = missing->folder ? QStringLiteral("olvasási jog a könyvtárra")
                : (missing->rights & Right::Write) ? QStringLiteral("olvasási és írási jog a fájlra")
                                                   : QStringLiteral("olvasási jog a fájlra");
    } else if (missing->folder) {
        what = QStringLiteral("Ebben a könyvtárban nincs joga fájlt létrehozni: %1");
        right = QStringLiteral("írási jog a könyvtárra (új fájl létrehozása)");
    } else {
        what = QStringLiteral("Ehhez a fájlhoz nincs írási joga: %1");
        right = QStringLiteral("írási jog a fájlra");
    }
    services.message(
        what.arg(where) + QStringLiteral("\nTulajdonosa: %1").arg(accountName(missing->owner)) +
            QStringLiteral("\nHiányzó jog: %1.").arg(right) + readOnlyDisk +
            QStringLiteral("\n\nA jogot a tulajdonosa vagy a rendszergazda adhatja meg. A program minden "
                           "futáskor saját munkafájlokat és a mentések naplóját hozza létre az "
                           "adatkönyvtárban, ezért e jog nélkül nem indítható !!!"),
        QStringLiteral("Hiba történt:"), ui::Button::Ok, ui::Icon::Critical);
    return false;
}

// Whether the folder holds any table of a data set: a folder this program has used.
bool holdsDataSet(const fs::path& folder) {
    return missingDataFiles(folder).size() != catalogue().size();
}

// Whether nothing is at the path, or a folder that can be listed and holds no table of a data set.
// Anything else there (a folder that cannot be read, a file) is the user's to see, not to pass over.
bool holdsNoDataSet(const fs::path& folder) {
    std::error_code ec;
    entryNames(folder, ec);
    if (ec) return ec == std::errc::no_such_file_or_directory;
    return !holdsDataSet(folder);
}

// Why a step of the start on `folder` failed, in words the user reads (ui::exceptionText): an engine
// error as its Hungarian sentence with the engine's name, naming a file the data set is built with by
// its own name, never by the hidden folder it is built in; a system error in the system's text (with
// the paths it names other than the folder); an error of no known kind in Hungarian.
QString reasonOf(std::exception_ptr error, const fs::path& folder) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return ui::exceptionText(e, folder);
    } catch (...) {
        return QStringLiteral("Ismeretlen hiba.");
    }
}

} // namespace

fs::path dataFolderPath() {
    const QString env = qEnvironmentVariable("KELVARO_DATA");
    if (!env.isEmpty()) return fs::path(env.toStdString());
    // The desktop's place for a user's data: XDG_DATA_HOME when it names an absolute path (the base
    // directory rules ignore any other value), else its default ~/.local/share.
    const fs::path home = fs::path(QDir::homePath().toStdString()) / ".local" / "share" / "kelvaro";
    const std::string xdg = qEnvironmentVariable("XDG_DATA_HOME").toStdString();
    if (xdg.empty() || !fs::path(xdg).is_absolute()) return home;
    const fs::path chosen = fs::path(xdg) / "kelvaro";
    // Data made before the program followed XDG_DATA_HOME stays in use while the new place holds no
    // data set: a user's tables are never left behind for a new empty folder. Only the entries' names
    // are read, so a planted entry is never opened here.
    if (holdsNoDataSet(chosen) && holdsDataSet(home)) return home;
    return chosen;
}

std::vector<std::string> missingDataFiles(const fs::path& folder) {
    const std::set<std::string> names = entryNames(folder);
    std::vector<std::string> missing;
    for (const TableDef& t : catalogue())
        if (!names.count(lower(t.fileName))) missing.push_back(t.fileName);
    return missing;
}

void createShippedDataSet(const fs::path& folder) {
    fs::create_directories(folder);
    if (holdsDataSet(folder))
        throw std::runtime_error("the folder already holds data files: " + folder.string());
    dbase::Database db(folder);
    for (const TableDef& t : catalogue())
        db.createTable(t.fileName, t.fields);
    for (const TableDef& t : catalogue())
        if (const char* csv = shippedCsv(t)) fill(db, t, csv);
}

bool prepareDataFolder(const fs::path& folder, ui::Services& services) {
    const QString caption = QStringLiteral("Hiba történt:");
    std::error_code ec;
    const bool exists = fs::exists(folder, ec);
    if (exists && !fs::is_directory(folder, ec)) {
        services.message(
            QStringLiteral("Az adatkönyvtár helyén nem könyvtár áll: %1 !!!").arg(native(folder)), caption,
            ui::Button::Ok, ui::Icon::Critical);
        return false;
    }
    if (exists) {
        entryNames(folder, ec);
        if (ec) {
            services.message(QStringLiteral("Az adatkönyvtár nem olvasható: %1\n%2 !!!")
                                 .arg(native(folder), ui::systemErrorText(ec)),
                             caption, ui::Button::Ok, ui::Icon::Critical);
            return false;
        }
    }
    bool leftovers = false;
    if (exists) {
        try {
            leftovers = !finishInterruptedFill(folder);
        } catch (...) {
            services.message(
                QStringLiteral(
                    "Az adatkönyvtár félbeszakadt létrehozása nem fejezhető be: %1\n%2\n\nA program nem "
                    "indítható !!!")
                    .arg(native(folder), reasonOf(std::current_exception(), folder)),
                caption, ui::Button::Ok, ui::Icon::Critical);
            return false;
        }
    }
    if (!exists || fs::is_empty(folder, ec)) {
        try {
            createInPlace(folder);
            return true;
        } catch (...) {
            services.message(
                QStringLiteral("Az adatkönyvtár nem hozható létre: %1\n%2\n\nA program nem indítható !!!")
                    .arg(native(folder), reasonOf(std::current_exception(), folder)),
                caption, ui::Button::Ok, ui::Icon::Critical);
            return false;
        }
    }
    const std::vector<std::string> missing = missingDataFiles(folder);
    if (missing.empty()) {
        if (!mayWorkIn(folder, services)) return false;
        widenScratchTables(folder);
        return true;
    }
    QString list;
    for (const std::string& name : missing)
        list += QStringLiteral("\n    ") + QString::fromStdString(name);
    if (leftovers)
        list +=
            QStringLiteral("\n\nEgy félbeszakadt első indítás maradványa: %1").arg(native(folder / kStaging));
    services.message(QStringLiteral("Hiányos az adatkönyvtár: %1\nHiányzó adatállományok:%2\n\nA program nem "
                                    "indítható !!!")
                         .arg(native(folder), list),
                     caption, ui::Button::Ok, ui::Icon::Critical);
    return false;
}

} // namespace store
