// Reading separated text: the shipped reference data (data/*.csv) today, and the imports and exports
// of the registers beside it. Plain functions over text, no widgets, so that tests call them directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace store {

using CsvRow = std::vector<std::string>;
using CsvRows = std::vector<CsvRow>;

// The lines of `text` split at every `separator`, in order. A line ends at "\n" or "\r\n"; empty lines
// are skipped; a cell keeps its blanks; quotes have no meaning. A line without a separator is one cell.
CsvRows readCsv(std::string_view text, char separator = ';');

} // namespace store
