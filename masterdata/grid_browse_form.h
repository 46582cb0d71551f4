// The tabular browse form: one register table as a read-only grid with the record count, a
// navigator (first, prior, next, last), "Normál" that opens the register's record browse form on
// the same record, a filter button for the register's filter builder, and a right-click popup
// with one tick item per grid column that hides and shows the column. Separator items of the
// popup belong to no column. The ticks live in the form, which lives for the whole run, so hidden
// columns stay hidden between shows and nothing is stored.
//
// One class for every register; each register is a GridBrowseFormDef. Registers with more under the
// grid (detail grids, a memo) add it through `extend`.
#pragma once

#include "dbase/table_state.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
class FormHost;
class NavigatorBar;
class TableModel;
} // namespace ui

namespace masterdata {

class GridBrowseForm;

// A grid column with its popup item, or a separator item of the popup.
struct GridItem {
    bool separator = false;
    std::string field;
    QString title;        // empty: the grid shows the field name
    QString popupCaption; // empty: the title (or the field name)
    int width = 0;        // starting width in pixels; 0: as wide as title and field need
    bool centred = false; // cells and title centred
};
GridItem gridColumn(std::string field, QString title = {}, QString popupCaption = {});
GridItem popupSeparator();

// The grid column that the popup item at `position` (separators counted) controls: the position
// less the separators before it. -1 for a separator or a position out of range.
int columnOfItem(const std::vector<GridItem>& items, int position);

// A grid of the tabular browse forms over `table`: read-only, titled in bold navy, cells in blue,
// one column per item that is not a separator; and its right-click popup of tick items, each
// showing or hiding its column.
struct BrowseGrid {
    ui::DbGrid* grid = nullptr;
    QMenu* popup = nullptr;
};
// `infoColumns` of the first columns are on the light yellow background when `infoFirstColumn`.
BrowseGrid addBrowseGrid(QWidget* form, dbase::Table& table, const std::vector<GridItem>& items,
                         const QString& gridName, const QString& popupName, const QString& hint,
                         bool infoFirstColumn, int infoColumns = 1);

struct GridBrowseFormDef {
    QString instanceName; // "Form110"; the form class is "T" followed by it ("TForm110")
    QString caption;
    std::string table; // data-module table
    std::vector<GridItem> items;
    QString countLabel = QStringLiteral("Tárolt rekordok száma");
    QString normalForm; // instance name of the record browse form; empty: no "Normál" button
    QString filterForm; // instance name of the filter builder; empty: no filter button
    QString filterHint;
    QString gridHint = QStringLiteral(
        "Jobb klikk: Oszlopok elrejtése és felfedése|Jobb klikk: Oszlopok elrejtése és felfedése !");
    bool infoFirstColumn = true; // the first column's cells on the light yellow background
    int infoColumns = 1;         // how many of the first columns are (with infoFirstColumn)
    bool firstOnShow = false;    // the table goes to its first record when the form is shown
    bool keepIndex = false;      // the table's index at show is put back when the form closes
    std::function<void(GridBrowseForm&, QVBoxLayout&)> extend; // more controls under the grid
    // A print button (SpeedButton2) that prints what the form shows; none when empty.
    std::function<void(GridBrowseForm&)> print;
    QString printHint;
};

class GridBrowseForm : public QDialog {
    Q_OBJECT
public:
    GridBrowseForm(GridBrowseFormDef def, dbase::Table& table, ui::FormHost& host, QWidget* parent = nullptr);

    const GridBrowseFormDef& def() const { return def_; }
    dbase::Table& table() const { return table_; }

    // The handlers.
    void FormShow();
    void BitBtn2Click();      // "Normál"
    void SpeedButton1Click(); // filter builder
    void SpeedButton2Click(); // print
    void BitBtn1Click();      // "Befejezés"

    ui::DbGrid* grid() const { return grid_; }
    ui::TableModel* model() const;
    QMenu* popupMenu() const { return popup_; }
    // The popup's items in order, separators included.
    QList<QAction*> popupItems() const;
    QLabel* countLabel() const { return count_; }
    ui::NavigatorBar* navigator() const { return navigator_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();

    GridBrowseFormDef def_;
    dbase::Table& table_;
    ui::FormHost& host_;
    QLabel* count_ = nullptr;
    ui::NavigatorBar* navigator_ = nullptr;
    QPushButton* normal_ = nullptr;
    QToolButton* filter_ = nullptr;
    QToolButton* print_ = nullptr;
    QPushButton* close_ = nullptr;
    ui::DbGrid* grid_ = nullptr;
    QMenu* popup_ = nullptr;
    std::optional<dbase::TableStateGuard> keptIndex_; // while shown, for a member that keeps the index
};

} // namespace masterdata
