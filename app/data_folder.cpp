/*
 * Finds the data folder, makes sure it holds one file per catalogue table, and builds a new set
 * when the folder is absent or empty. Building creates the tables from the catalogue and loads
 * some of them from CSV text compiled into the program. The files are made in a staging subfolder
 * and then renamed into place. A folder that holds something but lacks a table is reported, not
 * completed.
 */
#include "data_folder.h"

#include "catalogue.h"
#include "csv.h"
#include "shipped_csv.h"

#include "dbase/codepage.h"
#include "dbase/database.h"
#include "dbase/table.h"
#include "ui/services.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace app {

namespace {

// Changes only ASCII letters, by adding 32 ('H' 72 becomes 'h' 104). The bytes of a multi-byte
// UTF-8 letter stay as they are, whatever the locale.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

// Lower-case names of the entries of a folder; empty when it cannot be read.
std::set<std::string> entryNames(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    // The error_code forms end the loop on a failure instead of throwing, so an unreadable folder
    // looks like one without tables.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(lower(it->path().filename().string()));
    return names;
}

// Letters that Windows-1250 cannot hold lose their accent ("Åland" -> "Aland") instead of
// becoming '?'.
std::string foldToCp1250(const std::string& utf8) {
    QString out;
    for (char32_t cp : QString::fromUtf8(utf8).toUcs4()) {
        const QString one = QString::fromUcs4(&cp, 1);
        // The converter answers "?" for a character it cannot hold, so a real question mark has to
        // be let through first.
        if (cp == U'?' || dbase::utf8ToCp1250(one.toStdString()) != "?") {
            out += one;
            continue;
        }
        // Decomposition splits "Å" into "A" and a combining ring, and the ring is dropped as a
        // non-spacing mark. A letter with no decomposition passes unchanged. The result is still
        // UTF-8.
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
        // An empty cell is skipped, which leaves the field as insert() set it.
        for (std::size_t c = 0; c < header.size(); ++c)
            if (!rows[r][c].empty()) t.setString(header[c], foldToCp1250(rows[r][c]));
        t.post();
    }
    work.commit();
    t.close();
}

// Null means the table has no shipped rows and stays empty after creation.
const char* shippedCsv(const TableDef& def) {
    if (def.component == "tbl_Irsz") return shipped::irszCsv;
    if (def.component == "tbl_Orsz") return shipped::orszCsv;
    if (def.component == "tbl_Nevnap") return shipped::nevnCsv;
    return nullptr;
}

QString native(const fs::path& p) {
    return QDir::toNativeSeparators(QString::fromStdString(p.string()));
}

// Builds the data set in a hidden folder inside `folder` and moves the files up, so that a failure
// part way leaves no half set of tables behind.
void createInPlace(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path staging = folder / ".kelvaro-new";
    fs::remove_all(staging);
    try {
        createShippedDataSet(staging);
        for (const fs::directory_entry& e : fs::directory_iterator(staging))
            fs::rename(e.path(), folder / e.path().filename());
        fs::remove_all(staging);
    } catch (...) {
        // The error_code form keeps a failed cleanup from throwing, so the caller gets the
        // original exception.
        std::error_code ec;
        fs::remove_all(staging, ec);
        throw;
    }
}

} // namespace

fs::path dataFolderPath() {
    const QString env = qEnvironmentVariable("KELVARO_DATA");
    if (!env.isEmpty()) return fs::path(env.toStdString());
    return fs::path(QDir::homePath().toStdString()) / ".local" / "share" / "kelvaro";
}

// Names come back in catalogue order and spelling, but are compared without regard to ASCII case,
// so "HARDVER.DBF" satisfies "Hardver.dbf".
std::vector<std::string> missingDataFiles(const fs::path& folder) {
    const std::set<std::string> names = entryNames(folder);
    std::vector<std::string> missing;
    for (const TableDef& t : catalogue())
        if (!names.count(lower(t.fileName))) missing.push_back(t.fileName);
    return missing;
}

void createShippedDataSet(const fs::path& folder) {
    fs::create_directories(folder);
    const std::vector<std::string> missing = missingDataFiles(folder);
    // Every catalogue file must be missing: a single one present makes the count one short and
    // stops the work before a table is created. Files outside the catalogue do not count.
    if (missing.size() != catalogue().size())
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
    // If the folder exists but cannot be read, is_empty gives false. Control then passes to the
    // missing-files check, which lists every table, and no creation is tried.
    if (!exists || fs::is_empty(folder, ec)) {
        try {
            createInPlace(folder);
            return true;
        } catch (const std::exception& e) {
            // Both values go into one arg() call, so a "%2" inside the path is not taken for a
            // placeholder.
            services.message(QStringLiteral("Az adatkönyvtár nem hozható létre: %1\n%2 !!!")
                                 .arg(native(folder), QString::fromLocal8Bit(e.what())),
                             caption, ui::Button::Ok, ui::Icon::Critical);
            return false;
        }
    }
    const std::vector<std::string> missing = missingDataFiles(folder);
    if (missing.empty()) return true;
    QString list;
    for (const std::string& name : missing)
        list += QStringLiteral("\n    ") + QString::fromStdString(name);
    services.message(QStringLiteral("Hiányos az adatkönyvtár: %1\nHiányzó adatállományok:%2\n\nA program nem "
                                    "indítható !!!")
                         .arg(native(folder), list),
                     caption, ui::Button::Ok, ui::Icon::Critical);
    return false;
}

} // namespace app
