// The category-distribution forms: the category rows a definition form has just written into a
// scratch table, one grid row per category with its count and sums, the total of the counts
// (CategoryTotal, the whole a category is related to), on a double click the chosen category's share
// of that whole on a share-of-whole form, and "Diagram" for the bar chart of the rows. The invoice
// members relate all four measures on the four-measure form. The repair members count on show: the
// definition form leaves a zero row per category and the category bounds (CategoryBounds), and the
// result form counts the repair log's records into the rows; they have no share and no chart, show
// the repair log's record count, and see the scratch table under its label index only while shown
// (the index it had is put back when they close). One class; each member is a
// CategoryDistributionFormDef.
#pragma once

#include "statistics/category_definition_form.h"
#include "statistics/repair_categories.h"
#include "statistics/stat_parts.h"

#include "dbase/table_state.h"

#include <QDialog>
#include <QSize>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
class FormHost;
} // namespace ui

namespace statistics {

struct CategoryDistributionFormDef {
    const char* form; // instance name, "Form216"
    const char* caption;
    const char* heading;             // Label1
    std::vector<StatColumn> columns; // label column first, then the count and the sums
    const char* gridHint;            // "short|long"
    Scratch scratch = Scratch::Tmp;
    // The share-of-whole side.
    const char* shareHeading;
    const char* sliceLabel;
    const char* wholeCaption;            // TForm203.Label14 (not for the four-measure form)
    std::array<const char*, 4> titles{}; // pie title; four for the four-measure form
    bool fourMeasures = false;
    QSize size = QSize(700, 300);
    RepairScan repairScan = RepairScan::None; // a repair member: what its categories are made of
};

class CategoryDistributionForm : public QDialog {
    Q_OBJECT
public:
    CategoryDistributionForm(CategoryDistributionFormDef def, ui::FormHost& host, QWidget* parent = nullptr);
    ~CategoryDistributionForm() override;

    const CategoryDistributionFormDef& def() const { return def_; }
    // The rows the grid shows (the member's scratch table).
    dbase::Table& rows() const;
    // The whole of each measure over the rows, as FormShow last added them up (CategoryTotal first).
    const std::array<std::int64_t, 4>& totals() const { return totals_; }

    void FormShow();
    void FormClose();
    void DBGrid1DblClick();
    void BitBtn2Click();

    // The repair members: the bounds of the categories, lower 1, upper 1, ... upper 5 (an empty text
    // leaves its category out), set by the definition form before it shows this form.
    BoundTexts CategoryBounds;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // FormShow of a repair member: counts the repair log into the rows.
    void countRepairs();

    CategoryDistributionFormDef def_;
    ui::FormHost& host_;
    QLabel* Label2 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    std::array<std::int64_t, 4> totals_{};
    std::optional<dbase::TableStateGuard> keptIndex_; // a repair member while shown
    std::unique_ptr<dbase::Table> empty_;             // what a repair member's grid shows while hidden
};

} // namespace statistics
