#include "db_grid.h"

#include "error_handler.h"
#include "table_events.h"

#include "dbase/table.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace ui {

DbGrid::DbGrid(QWidget* parent) : QTableView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setTabKeyNavigation(true);
}

TableModel& DbGrid::setTable(dbase::Table& table) {
    auto* old = model_;
    model_ = new TableModel(table, this);
    model_->setReadOnly(readOnly_);
    setModel(model_);
    delete old;
    connect(model_, &TableModel::currentRowChanged, this, &DbGrid::followCursor);
    followCursor(model_->currentRow());
    return *model_;
}

void DbGrid::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (model_) model_->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

void DbGrid::followCursor(int row) {
    if (!model_ || row < 0) return;
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() == row) return;
    const int column = cur.isValid() ? cur.column() : 0;
    if (model_->columnCount() == 0) return;
    following_ = true;
    setCurrentIndex(model_->index(row, qMin(column, model_->columnCount() - 1)));
    following_ = false;
    scrollTo(currentIndex());
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (following_ || !model_ || !current.isValid()) return;
    if (current.row() != model_->currentRow() && !model_->moveTo(current.row())) {
        // The cursor could not go there: the grid stays with the cursor.
        followCursor(model_->currentRow());
    }
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
    if (model_ && state() != QAbstractItemView::EditingState) {
        TableEvents& ev = TableEvents::of(model_->table());
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        if (!readOnly_ && ctrl && event->key() == Qt::Key_Delete) {
            guard(this, [&] { ev.remove(); });
            return;
        }
        if (!readOnly_ && event->key() == Qt::Key_Insert && !event->modifiers()) {
            guard(this, [&] { ev.insert(); });
            return;
        }
        if (event->key() == Qt::Key_Escape && ev.editing()) {
            guard(this, [&] { ev.cancel(); });
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace ui
