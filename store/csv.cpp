/*
 * Splits text in two steps, first into lines and then into cells, working on views and copying
 * only the finished cells.
 */
#include "store/csv.h"

namespace store {

namespace {

// Cuts the next line (without its end) off the front of `text`.
std::string_view takeLine(std::string_view& text) {
    const std::size_t eol = text.find('\n');
    // Without a line end, eol is npos and substr takes all the remaining text.
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

CsvRow splitLine(std::string_view line, char separator) {
    CsvRow cells;
    for (;;) {
        const std::size_t sep = line.find(separator);
        cells.emplace_back(line.substr(0, sep));
        // The last cell is added before this test, so "a;" gives "a" and an empty cell.
        if (sep == std::string_view::npos) return cells;
        line.remove_prefix(sep + 1);
    }
}

} // namespace

CsvRows readCsv(std::string_view text, char separator) {
    CsvRows rows;
    while (!text.empty()) {
        const std::string_view line = takeLine(text);
        if (!line.empty()) rows.push_back(splitLine(line, separator));
    }
    return rows;
}

} // namespace store
