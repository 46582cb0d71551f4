// A grid model over a table component: one row per record the cursor shows (its index order,
// filter, master link and deleted view), one column per visible grid column. Rows are found
// through a row -> record number cache that is rebuilt only when what the table shows changes
// (data, order, filter, link), never on a mere move, and cells are read straight from the
// records, so a grid over 100,000 rows costs nothing per move or paint. The row of the current
// record follows the cursor; in insert state a new row stands at the end. A logical field shows the
// program's logical text ("True", "False"), its stored letter only in the cell's editor.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace dbase {
class Table;
}

namespace ui {

class TableEvents;

struct GridColumn {
    std::string field;
    QString title; // empty: the field name is shown
    bool visible = true;
    bool readOnly = false;
    Qt::Alignment alignment = {}; // cells and title; empty: numbers to the right, texts to the left
    bool untitled = false;        // the column has no title at all
};

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Starts with one column per field of the table, titled with the field names.
    explicit TableModel(dbase::Table& table, QObject* parent = nullptr);

    dbase::Table& table() const { return *table_; }

    // --- Columns. Indexes below count all columns, hidden ones included (the grid's own order);
    // the model shows only the visible ones.
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    // Model column of a grid column, -1 when hidden; and back.
    int modelColumn(int column) const;
    int gridColumn(int modelColumn) const;

    // The whole grid refuses edits.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // --- Rows.
    // Row of the current record, -1 when there is none.
    int currentRow() const;
    // Record number of a row, 0 for the insert row or a row out of range.
    std::uint32_t recNoAt(int row) const;
    // Row of a record number, -1 when the cursor does not show it.
    int rowOf(std::uint32_t recNo) const;
    // Moves the cursor to the row's record (pending input is written first). False when it could not.
    bool moveTo(int row);

    // Brings the model up to date with the table; runs on every event of the table's hub. Call it
    // after changing the table in a way its hub was not told of.
    void sync();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // What setData does, with its errors raised instead of reported: the cursor goes to the cell's
    // row, into edit state, and the text goes into the field (ConversionError when it does not fit
    // the field's type). False for a cell that takes no edits.
    bool writeCell(const QModelIndex& index, const QVariant& value);

    // A dormant model shows no rows to its view and walks none; waking it walks them and resets the
    // view. For a grid that is not shown yet.
    void setDormant(bool dormant);
    bool dormant() const { return dormant_; }

signals:
    void currentRowChanged(int row);

private:
    std::string signature() const;
    void rebuild();
    void ensureRows() const; // walks the rows the first time they are asked for
    bool dormant_ = false;
    void updateVisibleColumns();
    void resolveFields();
    QString cellText(int row, const GridColumn& column) const;
    bool insertRow() const;

    dbase::Table* table_;
    QPointer<TableEvents> events_;
    std::vector<GridColumn> columns_;
    std::vector<int> visibleColumns_; // model column -> grid column
    std::vector<int> fieldIndex_;     // grid column -> field index in the table, -1 unknown
    std::vector<std::uint32_t> rows_; // row -> record number
    std::vector<int> rowOfRec_;       // record number -> row, -1 when not shown
    std::string signature_;
    bool insertRow_ = false;
    int currentRow_ = -1;
    bool readOnly_ = false;
    bool built_ = false;
};

} // namespace ui
