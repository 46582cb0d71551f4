// The totals of a grouped query: one row holding each aggregate added up over the records that pass,
// read where it can be from columns decoded once per state of the file.
#pragma once

#include "query_values.h"
#include "table.h"
#include "table_file.h"

#include <memory>
#include <optional>
#include <vector>

namespace dbase {
class Filter;
}

namespace dbase::grouped {

// The totals of every aggregate over the records that pass, as one row: what adding up the groups
// gives, without making them (a group's count and sums are those of its records). Counts and sums
// of whole numbers come from the decoded columns; the WHERE clause too when it only compares
// numeric fields with numbers (`range`), or through the codes of the one text field it reads
// (`coded`, -1 when it reads another kind or several fields); else the filter reads it from the
// records.
std::unique_ptr<Table> totalsOf(const std::shared_ptr<TableFile>& file, const Filter* where,
                                const std::optional<std::vector<RangeCondition>>& range, int coded,
                                const std::vector<Column>& columns, const std::vector<AggPlan>& aggs,
                                const Schema& out);

} // namespace dbase::grouped
