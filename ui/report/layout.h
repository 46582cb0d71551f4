// Laying a report out into pages: the master table's records in the table's current index order
// and under its current filter, each with its sub-detail rows, grouped and totalled as designed,
// with the page header and footer on every page, the first and the last included. A report over
// no records still has one page with its header and footer.
//
// Every table the layout moves is back on its record afterwards (and with the master link it
// found), so the document can be previewed while the forms go on using the tables.
// Text is measured with the report fonts, so a QGuiApplication must exist.
#pragma once

#include "document.h"
#include "report.h"

#include <QDateTime>
#include <QFont>
#include <QString>

#include <stdexcept>
#include <string>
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

// `tables` gives the master table (the design's `table`) and the sub-detail tables by name.
// Raises ReportError for a table that is not there and the engine's errors for unknown fields.
Document layOut(const Report& report, const TableResolver& tables, const QDateTime& printed);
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
