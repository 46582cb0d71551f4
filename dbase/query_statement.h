// The statement of a grouped query as read from its text:
//   SELECT f1[, f2...], COUNT(x) [AS a][, SUM(y) [AS b]...]
//   FROM T [WHERE condition] GROUP BY f1[, f2...] [ORDER BY column [ASC|DESC]]
// and, for the totals, a WHERE clause made only of comparisons of numeric fields with numbers.
#pragma once

#include "collation.h"
#include "schema.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbase::grouped {

enum class Agg { None, Count, Sum };

struct Column {
    Agg agg = Agg::None;
    std::string field; // as written
    std::string alias; // empty: none
    int src = -1;      // index in the source schema
    std::string name;  // result column name
};

struct Statement {
    std::vector<Column> columns;
    std::string table;
    bool hasWhere = false;
    std::string where;
    std::vector<std::string> whereNames; // field names used in WHERE
    std::vector<std::string> groupBy;
    bool hasOrder = false;
    Agg orderAgg = Agg::None; // ORDER BY COUNT(x) / SUM(x)
    std::string orderName;
    bool orderDesc = false;
};

// Raises QrySyntErr for a statement outside the subset.
Statement parseStatement(const std::string& sql);
[[noreturn]] void statementError(const std::string& sql, const std::string& why);

bool isIdentChar(char c);

// A WHERE clause made only of comparisons of numeric fields with numbers, joined by AND: evaluated on
// the decoded numbers, the way the filter compares them (a blank field is equal to no number and
// neither smaller nor greater than one).
enum class CmpOp { Eq, Ne, Lt, Gt, Le, Ge };

struct RangeCondition {
    int field; // index in the source schema
    CmpOp op;
    double number;
};

// The conditions, or nullopt when the clause is anything else (the filter then evaluates it).
std::optional<std::vector<RangeCondition>> rangeConditions(const std::string& where, const Schema& src,
                                                           const std::map<std::string, std::string>& params);

inline bool holds(CmpOp op, bool blank, double x, double n) {
    if (blank) return op == CmpOp::Ne;
    switch (op) {
    case CmpOp::Eq:
        return x == n;
    case CmpOp::Ne:
        return x != n;
    case CmpOp::Lt:
        return x < n;
    case CmpOp::Gt:
        return x > n;
    case CmpOp::Le:
        return x <= n;
    case CmpOp::Ge:
        return x >= n;
    }
    return false;
}

} // namespace dbase::grouped
