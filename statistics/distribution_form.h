// The distribution forms: how the records of one table file split over the values of a field (or
// of three fields, for the software associations), as a grid of one row per non-blank value with its
// count, the number of values, and on a double click the value's share of the whole on a
// share-of-whole form. The invoice members add the sums of the net, VAT and gross totals per value
// and open the four-measure form. One class; each member is a DistributionFormDef.
#pragma once

#include "statistics/stat_parts.h"

#include <QDialog>
#include <QSize>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QLabel;

namespace dbase {
class Query;
class Table;
} // namespace dbase

namespace ui {
class DbGrid;
class FormHost;
} // namespace ui

namespace statistics {

struct DistributionFormDef {
    const char* form; // instance name, "Form208"
    const char* caption;
    const char* file;                 // the table file the query reads, "Hardver"
    std::vector<const char*> groupBy; // grouped fields
    const char* countField;           // COUNT(...)
    bool invoiceSums = false;         // also SUM(SUMNETT), SUM(SUMAFA), SUM(SUMBR); double click: TForm266
    const char* heading;              // Label1, the heading of the group count
    std::vector<StatColumn> columns;  // the grid's columns (the count and sum columns included)
    const char* hintSubject;
    QSize size;
    // The share-of-whole side.
    const char* valueField;   // the column whose text becomes the value
    const char* shareHeading; // Label1 of the share form
    const char* sliceLabel;
    const char* wholeCaption;            // Label14 (TForm203 only)
    std::array<const char*, 4> titles;   // chart title(s): one for TForm203, four measures for TForm266
    const char* classSpelling = nullptr; // the class name where it is not "T" + form ("Tform268")
};

// The statement of a member, its three lines joined by "\n".
std::string distributionSql(const DistributionFormDef& def);
// The column name of its count ("COUNT OF ESZKTIP").
std::string countColumn(const DistributionFormDef& def);

// The totals of a grouped result over the rows its filter ("[COUNT OF x] > 0") lets through: the
// count column and, for the invoice members, the three sums, exact in 64 bits; a blank value adds
// nothing.
struct DistributionTotals {
    std::int64_t rows = 0;
    std::array<std::int64_t, 4> totals{};
};
DistributionTotals distributionTotals(dbase::Table& result, const DistributionFormDef& def);

class DistributionForm : public QDialog {
    Q_OBJECT
public:
    DistributionForm(DistributionFormDef def, ui::FormHost& host, QWidget* parent = nullptr);
    ~DistributionForm() override;

    const DistributionFormDef& def() const { return def_; }
    const DistributionTotals& totals() const { return totals_; }

    void FormShow();
    void DBGrid1DblClick();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void detachGrid();

    DistributionFormDef def_;
    ui::FormHost& host_;
    QLabel* Label2 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    std::unique_ptr<dbase::Query> query_;
    std::unique_ptr<dbase::Table> empty_; // what the grid shows while no query is open
    DistributionTotals totals_;
};

} // namespace statistics
