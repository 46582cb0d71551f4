// A grid over a table component: its current row is the cursor's current record both ways (a
// click moves the cursor, a move of the cursor elsewhere moves the grid). Insert starts a new
// record, Ctrl+Delete deletes the current one through the table's hub (its before-delete
// handlers ask their questions, once), Escape cancels an edit.
//
// A cell being typed into is part of the record: the first key puts the table into edit state (so a
// navigator offers post and cancel at once), and what the cell holds goes into the record whenever
// the table's pending input is written (a post, a move, an insert). When the table leaves edit state
// otherwise (cancel), or the grid's rows are read again, the cell's editor closes without writing and
// the grid keeps the keyboard.
//
// A cell whose text the grid cuts (its column too narrow, or the cell at the grid's edge) shows its
// whole text as a tool tip where the pointer rests; over a cell shown whole the grid's own hint shows.
// A cut cell reads its text on one line, cut by characters ("…"), not its last words lost; a column
// title cut shows whole as a tool tip too.
#pragma once

#include "table_model.h"

#include <QFontMetrics>
#include <QHash>
#include <QPointer>
#include <QTableView>

class QHelpEvent;

namespace dbase {
class Table;
}

namespace ui {

// Width of one character of a field's text in a font: what grids and inputs give each character
// of a field's width.
int fieldCharWidth(const QFontMetrics& metrics);

class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);

    // Shows the table with one column per field; setColumns() on the model narrows that.
    TableModel& setTable(dbase::Table& table);
    // Shows no table: the grid is empty until setTable binds one again.
    void clearTable();
    // An unbound grid keeps its table and its columns but shows only their titles, over no rows,
    // and follows no move of the table; bind() shows the table's rows again. setTable binds.
    void unbind();
    void bind();
    bool isBound() const { return !titlesOnly_; }
    // The grid's model, its rows walked (a hidden grid's model shows none until it is shown or
    // asked for here).
    TableModel* tableModel() const;

    // A read-only grid moves the cursor but changes nothing.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // The cell editor that is open, nullptr when none is.
    QWidget* openEditor() const;
    // Columns start as wide as their title and their field's characters (at most kMaxColumnChars
    // of them) in the grid's font; the user may resize them, and a column keeps the width the
    // user gave it while the grid shows it.
    static constexpr int kMaxColumnChars = 40;
    // The starting width of a model column.
    int fittedWidth(int modelColumn) const;
    // Width of one character of a field's text in this grid's font.
    int charWidth() const;
    // The text a cell shows, as painted; and whether the grid shows less of it than the whole.
    QString cellText(const QModelIndex& index) const;
    bool isCut(const QModelIndex& index) const;

protected:
    void showEvent(QShowEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class CellDelegate;
    void followCursor(int row);
    void editorOpened(QWidget* editor, const QModelIndex& index);
    void cellEdited();
    // Writes the open editor's text into the record (errors raised) and closes it.
    void writeOpenEditor();
    // Closes the open editor without writing; the grid keeps the keyboard if the editor had it.
    void dropOpenEditor();
    void stateChanged();
    void fitColumns();
    void watchHeader();
    bool showCutTitle(QHelpEvent* help);
    void dropTitlesOnly();
    QString columnKey(int modelColumn) const;

    TableModel* model_ = nullptr;
    bool readOnly_ = false;
    bool following_ = false;
    QPointer<QWidget> editor_;
    QPersistentModelIndex editorIndex_;
    bool fitting_ = false;
    QHash<QString, int> userWidths_;           // field -> width the user dragged it to
    QAbstractItemModel* titlesOnly_ = nullptr; // what an unbound grid shows
    QHeaderView* watchedHeader_ = nullptr;
    QMetaObject::Connection headerResized_;
};

} // namespace ui
