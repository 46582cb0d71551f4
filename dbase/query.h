// Grouped queries over one table of a data folder:
//   SELECT f1[, f2...], COUNT(x) [AS a][, SUM(y) [AS b]...]
//   FROM T [WHERE condition] GROUP BY f1[, f2...] [ORDER BY column [ASC|DESC]]
// Result columns of aggregates are named "COUNT OF x" / "SUM OF y" unless given an alias. Soft-deleted
// rows never reach a query; COUNT skips blank values. Rows come in group-key order unless ordered.
// The result is a read-only table that can be filtered like any other.
//
// A caller that only adds the groups up (a count and sums over a range, say) asks for the totals:
// the same statement, the same aggregate columns, but one row holding each aggregate added up over
// every group (what adding the group rows gives), the grouped columns blank. The groups are then
// never made, sorted or written, which over a field with a value per record is most of the work.
#pragma once

#include "table.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace dbase {

class Database;

class Query {
public:
    explicit Query(Database& db);
    ~Query();

    void setSql(const std::string& sql); // the lines of the statement joined by newlines
    const std::string& sql() const { return sql_; }
    void setParam(const std::string& name, const std::string& value); // ":Kezd" -> name "Kezd"

    // What open() makes of the groups: a row each (the default), or one row of their totals.
    enum class Rows { Groups, Totals };
    void setRows(Rows rows) { rows_ = rows; }
    Rows rows() const { return rows_; }

    // A large table's rows are grouped in parts on several threads, each of at least this many
    // records (tests set it low; 131,072 by default).
    static void setGroupPartRecords(std::uint32_t records);

    void open(); // raises QrySyntErr on a statement outside the subset, NoSuchTable, NoSuchField
    void close();
    bool active() const;
    Table& result(); // valid while open

private:
    Database& db_;
    std::string sql_;
    std::map<std::string, std::string> params_;
    Rows rows_ = Rows::Groups;
    std::unique_ptr<Table> result_;
};

} // namespace dbase
