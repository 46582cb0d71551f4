#include "db_grid.h"

#include "error_handler.h"
#include "table_events.h"

#include "dbase/table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QStyledItemDelegate>

namespace ui {

// The grid's cell editors: the grid hears of every editor that opens, and an editor the user has
// typed into keeps its text while the record around it is shown again.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DbGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) grid_->editorOpened(editor, index);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* e = qobject_cast<QLineEdit*>(editor); e && e->isModified()) return;
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    DbGrid* grid_;
};

DbGrid::DbGrid(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new CellDelegate(this));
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
    // Before the rows are read again, not after: a reset would destroy the editor with the keyboard.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &DbGrid::dropOpenEditor);
    TableEvents& ev = TableEvents::of(table);
    connect(&ev, &TableEvents::stateChanged, model_, [this] { stateChanged(); });
    ev.addWriter([this] { writeOpenEditor(); }, model_);
    followCursor(model_->currentRow());
    return *model_;
}

QWidget* DbGrid::openEditor() const {
    return state() == QAbstractItemView::EditingState ? editor_.data() : nullptr;
}

void DbGrid::editorOpened(QWidget* editor, const QModelIndex& index) {
    editor_ = editor;
    editorIndex_ = index;
    if (auto* e = qobject_cast<QLineEdit*>(editor)) connect(e, &QLineEdit::textEdited, this, &DbGrid::cellEdited);
}

void DbGrid::cellEdited() {
    if (!model_) return;
    TableEvents& ev = TableEvents::of(model_->table());
    if (!ev.editing()) guard(this, [&] { ev.edit(); });
}

void DbGrid::writeOpenEditor() {
    QWidget* editor = openEditor();
    if (!editor || !model_) return;
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || line->isModified()) {
        const QByteArray property = editor->metaObject()->userProperty().name();
        // A text that does not fit the field raises here: nothing is posted and the editor stays.
        model_->writeCell(editorIndex_, editor->property(property.constData()));
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DbGrid::dropOpenEditor() {
    if (QWidget* editor = openEditor()) closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DbGrid::stateChanged() {
    // Cancelled: what the cell holds goes with the rest of the change.
    if (model_ && !TableEvents::of(model_->table()).editing()) dropOpenEditor();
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
