// Laying a report out into pages: the master table's records in the table's current index order
// and under its current filter, each with its sub-detail rows, grouped and totalled as designed,
// with the page header and footer on every page, the first and the last included. A report over
// no records still has one page with its header and footer.
//
// The layout walks cursors of its own over the tables' open files, with each table's index, filter,
// deleted view and master link (a sub-detail linked to the master follows the layout's master
// cursor), so the tables the forms show are neither moved nor told of anything.
// Text is measured with the report fonts, so a QGuiApplication must exist.
#pragma once

#include "document.h"
#include "report.h"

#include <QDateTime>
#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dbase {
class Table;
}

namespace ui::report {

// A design that cannot be laid out over the tables given (a table it names is not there).
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The progress callback refused to go on.
class LayoutCancelled : public std::runtime_error {
public:
    LayoutCancelled() : std::runtime_error("layout cancelled") {}
};

// Told now and then how many master records are laid out of how many; false stops the layout.
using LayoutProgress = std::function<bool(std::uint32_t done, std::uint32_t total)>;

// Cursors of one's own over tables: each a copy of the table's cursor (see dbase::Table::cursorOf),
// made on first request; a copy whose master is also copied is linked to the master's copy.
class OwnCursors {
public:
    explicit OwnCursors(TableResolver tables);
    ~OwnCursors();
    OwnCursors(const OwnCursors&) = delete;
    OwnCursors& operator=(const OwnCursors&) = delete;

    // The copy of the named table; nullptr when the resolver has no such table.
    dbase::Table* operator()(std::string_view name);
    // The copy of a table given directly.
    dbase::Table* of(dbase::Table* shared);
    // A resolver that gives the copies (valid while this object lives).
    TableResolver resolver();

private:
    TableResolver tables_;
    std::vector<std::pair<dbase::Table*, std::unique_ptr<dbase::Table>>> own_;
};

// `tables` gives the master table (the design's `table`) and the sub-detail tables by name.
// Raises ReportError for a table that is not there and the engine's errors for unknown fields, and
// LayoutCancelled when `progress` returns false.
Document layOut(const Report& report, const TableResolver& tables, const QDateTime& printed,
                const LayoutProgress& progress = {});
// A report over one table: `master` serves as the design's table.
Document layOut(const Report& report, dbase::Table& master, const QDateTime& printed);

// A resolver over a fixed list of names.
TableResolver tableMap(std::vector<std::pair<std::string, dbase::Table*>> tables);

// The report font: Arial of `px` pixels in the style.
QFont reportFont(double px, unsigned style);
// Lines of the text wrapped to `width` report pixels (a line break in the text always breaks).
QStringList wrapText(const QString& text, const QFont& font, double width);

// The footer texts: "2024.05.01 14:03:22" and "3. oldal".
QString printDateText(const QDateTime& printed);
QString pageNumberText(int page);

inline constexpr const char* kProductTitle = "Kelvaro";
inline constexpr const char* kMakerLine = "Dravenko";

} // namespace ui::report
