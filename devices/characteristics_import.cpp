// The table steps of the characteristics import (see characteristics_import.h).
#include "devices/characteristics_import.h"

#include "dbase/codepage.h"
#include "dbase/database.h"
#include "dbase/filter.h"
#include "dbase/table.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <string>
#include <vector>

namespace devices {

namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Whether the text takes more characters in the table's code page than the field holds.
bool longerThan(const std::string& text, const dbase::Table& table, const char* field) {
    return dbase::utf8ToCp1250(text).size() > std::size_t(table.field(field).length);
}

} // namespace

std::optional<int> appendReportFile(dbase::Table& scratch, const QString& path, ReportKind kind) {
    // The whole file first: a file that vanishes or fails part way leaves the table as it was.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    file.close();

    std::vector<ReportEntry> entries;
    {
        const QStringList lines = reportLines(bytes);
        entries.reserve(std::size_t(lines.size()));
        for (const QString& line : lines)
            if (std::optional<ReportEntry> e = reportEntry(kind, line)) entries.push_back(std::move(*e));
    }

    const std::unique_ptr<dbase::Table> writer = dbase::Table::cursorOf(scratch);
    writer->setFiltered(false);
    writer->setIndexName("");
    dbase::UnitOfWork work(*scratch.database());
    for (const ReportEntry& e : entries) {
        writer->insert();
        writer->setString("CARA", utf8(e.name));
        writer->setString("CARB", utf8(e.value));
        writer->post();
    }
    work.commit();
    return int(entries.size());
}

ImportOutcome importEntries(dbase::Table& scratch, dbase::Table& staging) {
    // The marked entries in the order the user sees them, through a filter of this step's own.
    const std::unique_ptr<dbase::Table> marked = dbase::Table::cursorOf(scratch);
    marked->setFilter("CARC = " + dbase::quote(kImportMark));
    marked->setFiltered(true);
    const std::unique_ptr<dbase::Table> writer = dbase::Table::cursorOf(staging);
    writer->setFiltered(false);

    ImportOutcome outcome;
    dbase::UnitOfWork work(*staging.database());
    for (marked->first(); !marked->eof(); marked->next()) {
        const std::string name = marked->asString("CARA");
        const std::string value = marked->asString("CARB");
        writer->insert();
        writer->setString("TIP", name);
        writer->setString("ERT", value);
        writer->post();
        ++outcome.imported;
        if (longerThan(name, *writer, "TIP") || longerThan(value, *writer, "ERT")) ++outcome.shortened;
    }
    work.commit();
    return outcome;
}

} // namespace devices
