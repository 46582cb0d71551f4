// A grid over a table component: its current row is the cursor's current record both ways (a
// click moves the cursor, a move of the cursor elsewhere moves the grid). Insert starts a new
// record, Ctrl+Delete deletes the current one through the table's hub (its before-delete
// handlers ask their questions, once), Escape cancels an edit.
#pragma once

#include "table_model.h"

#include <QTableView>

namespace dbase {
class Table;
}

namespace ui {

class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);

    // Shows the table with one column per field; setColumns() on the model narrows that.
    TableModel& setTable(dbase::Table& table);
    TableModel* tableModel() const { return model_; }

    // A read-only grid moves the cursor but changes nothing.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void followCursor(int row);

    TableModel* model_ = nullptr;
    bool readOnly_ = false;
    bool following_ = false;
};

} // namespace ui
