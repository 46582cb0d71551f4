// The stock movement charts: the warehouse movements of one element within a date range, listed in
// a small grid and drawn as a line chart (receipts, issues, both, or the stock after each movement).
// It opens on the element the element table stands on, over this year widened to hold all of that
// element's movements, and draws at once; a range with nothing to draw says so in the chart.
// The movement table is a detail of the element table, so positioning the element narrows it to
// that element's movements; the form's filter narrows them to the range and the kind. Whatever the
// form changes of the movement table is put back when it closes. One class; each member is a
// StockChartDef.
#pragma once

#include "statistics/stat_parts.h"

#include <QDate>
#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QDateEdit;

namespace dbase {
class Table;
class TableStateGuard;
} // namespace dbase

namespace ui {
class ChartView;
class DbGrid;
} // namespace ui

namespace statistics {

enum class Movements { Receipts, Issues, Both, Stock };

struct StockChartDef {
    const char* form;
    const char* caption;
    const char* title; // chart title on showing; after setting it is followed by " - " and the element
    Movements kind;
    std::vector<StatColumn> columns;
    const char* noMatch; // message when no movement matches
};

// The filter of a member for an element and two date texts; the texts are quoted.
std::string stockFilter(const StockChartDef& def, const std::string& element, const std::string& from,
                        const std::string& to);

class StockChartForm : public QDialog {
    Q_OBJECT
public:
    explicit StockChartForm(StockChartDef def, QWidget* parent = nullptr);
    ~StockChartForm() override;

    const StockChartDef& def() const { return def_; }

    void FormShow();
    void BitBtn2Click();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void resetChart(const QString& title);
    // Draws the chosen element's movements in the range; `tell`: a refusal or an empty range is
    // also said in a message (the button), else only in the chart (the opening).
    void draw(bool tell);
    // The first and last day of the element's movements; invalid dates when it has none.
    std::pair<QDate, QDate> movementSpan(const std::string& element) const;
    void plot(dbase::Table& movements);
    void detachGrid();

    StockChartDef def_;
    QComboBox* DBLookupComboBox2 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    ui::ChartView* Chart1 = nullptr;
    std::unique_ptr<dbase::Table> empty_;
    std::unique_ptr<dbase::TableStateGuard> saved_; // the movement table as the form found it
};

} // namespace statistics
