/*
 * Shows a table's records as grid rows through a cached list of record numbers. The hub's signals
 * lead to sync(), which compares a fresh signature() with the stored one and either resets the
 * model around a new walk by rebuild() or repaints at most two rows. The row lists, signature,
 * insert flag and current row belong together; ensureRows() fills them on first request. Columns
 * are numbered in grid order, hidden ones included, and in model order; gridColumn() and
 * modelColumn() translate. An edit runs from setData() through writeCell() and moveTo() to the
 * table and its hub.
 */
#include "table_model.h"

#include "error_handler.h"
#include "errors.h"
#include "field_binding.h"
#include "number_text.h"
#include "table_events.h"
#include "value_text.h"

#include "dbase/codepage.h"
#include "dbase/record.h"
#include "dbase/table.h"
#include "dbase/file_view.h"

#include <cmath>
#include <memory>

namespace ui {

namespace {

// The case of the caption tells whether there is content: an empty memo of type M gives "(Memo)",
// a filled one "(MEMO)".
QString memoCaption(const dbase::FieldDef& f, bool empty) {
    const char* name = f.type == 'M' ? "Memo" : f.type == 'G' ? "Graphic" : "Blob";
    QString s = QStringLiteral("(%1)").arg(QLatin1String(name));
    return empty ? s : s.toUpper();
}

// The text of a field in a raw record: the engine's own for texts and dates, the program's shown
// form for numbers, a caption for memos.
QString recordText(const char* r, const dbase::FieldDef& f) {
    if (f.isMemo()) return memoCaption(f, dbase::rec::memoBlock(r, f) == 0);
    if (f.isNumeric()) return shownNumber(dbase::rec::fieldText(r, f));
    return QString::fromStdString(dbase::rec::fieldText(r, f));
}

} // namespace

TableModel::TableModel(dbase::Table& table, QObject* parent) : QAbstractTableModel(parent), table_(&table) {
    TableEvents& ev = TableEvents::of(table);
    events_ = &ev;
    for (auto signal : {&TableEvents::afterScroll, &TableEvents::afterPost, &TableEvents::afterDelete,
                        &TableEvents::stateChanged, &TableEvents::refreshed})
        connect(&ev, signal, this, &TableModel::sync);
    // The title stays empty, so headerData() falls back on the field name. A table that is closed
    // here gives no columns until setColumns() supplies them.
    if (table.active())
        for (const dbase::FieldDef& f : table.schema().fields)
            columns_.push_back({f.name, {}, true, false});
    updateVisibleColumns();
    resolveFields();
    // The rows are walked when someone first asks for them (a grid as it is shown), not here: a
    // form made but never opened reads none of its table.
}

void TableModel::ensureRows() const {
    if (built_) return;
    auto* self = const_cast<TableModel*>(this);
    // Set before the rest, because currentRow() below calls ensureRows() again and would otherwise
    // recurse without end. insertRow_ must also be stored before currentRow() reads it.
    self->built_ = true;
    self->signature_ = signature();
    self->insertRow_ = insertRow();
    self->rebuild();
    self->currentRow_ = currentRow();
}

void TableModel::setColumns(std::vector<GridColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    updateVisibleColumns();
    resolveFields();
    endResetModel();
}

void TableModel::updateVisibleColumns() {
    visibleColumns_.clear();
    for (int i = 0; i < int(columns_.size()); ++i)
        if (columns_[std::size_t(i)].visible) visibleColumns_.push_back(i);
}

// Runs after each change of columns_, since fieldIndex_ is parallel to it and is indexed without a
// size check. With the table closed, all entries stay -1 and the cells read as empty.
void TableModel::resolveFields() {
    fieldIndex_.assign(columns_.size(), -1);
    if (!table_->active()) return;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        fieldIndex_[i] = table_->fieldIndex(columns_[i].field);
}

// Qt wants the begin call, with the model position, before the column count changes. With column 0
// visible and 1 and 2 hidden, showing column 2 inserts it at model position 1. fieldIndex_ counts
// hidden columns too, so it stays valid.
void TableModel::setColumnVisible(int column, bool visible) {
    if (column < 0 || column >= int(columns_.size())) return;
    GridColumn& c = columns_[std::size_t(column)];
    if (c.visible == visible) return;
    // Its place among the visible columns.
    int at = 0;
    for (int i = 0; i < column; ++i)
        if (columns_[std::size_t(i)].visible) ++at;
    if (visible) {
        beginInsertColumns({}, at, at);
        c.visible = true;
        updateVisibleColumns();
        endInsertColumns();
    } else {
        beginRemoveColumns({}, at, at);
        c.visible = false;
        updateVisibleColumns();
        endRemoveColumns();
    }
}

bool TableModel::isColumnVisible(int column) const {
    return column >= 0 && column < int(columns_.size()) && columns_[std::size_t(column)].visible;
}

// With grid columns 0, 2 and 3 visible, visibleColumns_ is {0, 2, 3}: modelColumn(2) is 1,
// modelColumn(1) is -1, and gridColumn(1) is 2.
int TableModel::modelColumn(int column) const {
    for (int i = 0; i < int(visibleColumns_.size()); ++i)
        if (visibleColumns_[std::size_t(i)] == column) return i;
    return -1;
}

int TableModel::gridColumn(int modelColumn) const {
    if (modelColumn < 0 || modelColumn >= int(visibleColumns_.size())) return -1;
    return visibleColumns_[std::size_t(modelColumn)];
}

// Sends no signal; flags() reads the value the next time it is asked, and setData() and
// writeCell() go by flags().
void TableModel::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
}

bool TableModel::insertRow() const {
    return table_->active() && table_->state() == dbase::State::Insert;
}

std::string TableModel::signature() const {
    // Everything that decides which records the cursor shows and in what order; not its position.
    std::string s;
    const dbase::Table* t = table_;
    // Follows the chain of masters, since a change further up can alter this table's range too.
    // The limit of 8 levels also ends the loop should the links form a circle.
    for (int depth = 0; t && depth < 8; ++depth) {
        if (!t->active()) {
            s += "closed;";
            break;
        }
        s += std::to_string(reinterpret_cast<std::uintptr_t>(t->fileView().identity())) + ':' +
             std::to_string(t->fileView().stamp()) + ':' + std::to_string(t->rawRecordCount()) + ':' +
             t->indexName() + ':' + (t->filtered() ? "1" : "0") + (t->filterCaseInsensitive() ? "1" : "0") +
             (t->showDeleted() ? "1" : "0") + t->filter() + ':' + t->masterFields() + ';';
        // The table's own record number and state are left out at depth 0, so that a plain move of
        // its cursor leaves the signature equal and costs no walk.
        if (depth > 0) // the master's current record decides its details' range
            s += std::to_string(t->recNo()) + ':' + std::to_string(int(t->state())) + ';';
        t = t->masterSource();
    }
    return s;
}

void TableModel::rebuild() {
    rows_.clear();
    rowOfRec_.clear();
    if (!table_->active()) return;
    // Record numbers start at 1, so the list has one slot more than there are records, and slot 0
    // stays unused. If the walk gives records 5 and 2 in a table of five, rowOfRec_[5] is 0,
    // rowOfRec_[2] is 1 and the rest are -1.
    rowOfRec_.assign(std::size_t(table_->rawRecordCount()) + 1, -1);

    // A second cursor with the same view walks the records, so the table's own position, events
    // and details are left alone.
    std::unique_ptr<dbase::Table> walker;
    try {
        walker = dbase::Table::closedCursorOf(*table_);
        walker->setIndexName(table_->indexName());
        walker->setFilterCaseInsensitive(table_->filterCaseInsensitive());
        walker->setFilter(table_->filter());
        walker->setFiltered(table_->filtered());
        walker->setShowDeleted(table_->showDeleted());
        walker->setMasterSource(table_->masterSource());
        walker->setMasterFields(table_->masterFields());
        walker->open();
        // Record number 0 means that the view is empty. Otherwise the record is stored before
        // next() is called, so the last one is in the list when eof() ends the loop.
        if (walker->recNo() != 0) {
            do {
                rows_.push_back(walker->recNo());
                walker->next();
            } while (!walker->eof());
        }
    } catch (const dbase::Error&) {
        // The table is in exclusive use (pack): show its current record until it is shared again.
        rows_.clear();
        if (table_->recNo()) rows_.push_back(table_->recNo());
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] < rowOfRec_.size()) rowOfRec_[rows_[i]] = int(i);
}

void TableModel::setDormant(bool dormant) {
    if (dormant == dormant_) return;
    // The cached rows stay in memory; rowCount() merely reports 0 from now on.
    if (dormant) {
        beginResetModel();
        dormant_ = true;
        endResetModel();
        return;
    }
    beginResetModel();
    dormant_ = false;
    // Sync() does not follow the table while the model sleeps, so the old rows can't be kept. The
    // walk happens inside the reset, and dormant_ is already false, so a view that asks for its
    // size afterwards gets the new count.
    built_ = false;
    ensureRows();
    endResetModel();
    emit currentRowChanged(currentRow_);
}

void TableModel::sync() {
    if (!built_ || dormant_) {
        built_ = false; // walked afresh when next asked for
        return;
    } // nobody has seen rows yet: they are walked when first asked for
    const std::string sig = signature();
    const bool ins = insertRow();
    // The insert flag is compared separately, because the signature omits this table's own state,
    // yet entering or leaving insert state adds or removes a row.
    if (sig != signature_ || ins != insertRow_) {
        beginResetModel();
        signature_ = sig;
        insertRow_ = ins;
        // The table may have been closed and opened again, so the field positions are looked up
        // anew before any cell is read.
        resolveFields();
        rebuild();
        currentRow_ = currentRow();
        endResetModel();
    } else {
        const int old = currentRow_;
        currentRow_ = currentRow();
        // The rows whose indicator changed, and the current record, which may show its edit buffer.
        for (int row : {old, currentRow_}) {
            // The old or new row can be -1, or lie past the end. A move from row 4 to row 7
            // repaints both; staying on row 4 repaints it once, as the loop then breaks.
            if (row < 0 || row >= rowCount()) continue;
            if (!visibleColumns_.empty()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            emit headerDataChanged(Qt::Vertical, row, row);
            if (old == currentRow_) break;
        }
    }
    emit currentRowChanged(currentRow_);
}

int TableModel::currentRow() const {
    if (!table_->active()) return -1;
    ensureRows();
    // The insert row stands behind the stored rows: with 10 records it is row 10, for which
    // recNoAt() gives 0.
    if (insertRow_) return int(rows_.size());
    return rowOf(table_->recNo());
}

std::uint32_t TableModel::recNoAt(int row) const {
    ensureRows();
    return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)] : 0;
}

int TableModel::rowOf(std::uint32_t recNo) const {
    ensureRows();
    return recNo > 0 && recNo < rowOfRec_.size() ? rowOfRec_[recNo] : -1;
}

bool TableModel::moveTo(int row) {
    // Answering here lets the insert row succeed while it is current; it has no record number to
    // go to.
    if (row == currentRow()) return true;
    const std::uint32_t recNo = recNoAt(row);
    if (!recNo) return false;
    bool moved = false;
    guard(parent(), [&] {
        // The hub pointer is null once the hub has been dropped. If a writer raises an error,
        // gotoRecNo() is not reached and the result stays false.
        if (events_ && events_->editing()) events_->updateRecord(); // pending input goes with the move
        moved = table_->gotoRecNo(recNo);
    });
    return moved;
}

int TableModel::rowCount(const QModelIndex& parent) const {
    // A dormant model answers before ensureRows(), so a view asking for its size starts no walk.
    if (parent.isValid() || dormant_) return 0;
    ensureRows();
    return int(rows_.size()) + (insertRow_ ? 1 : 0);
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(visibleColumns_.size());
}

QString TableModel::cellText(int row, const GridColumn& column) const {
    // The position comes from the address, so `column` must refer to an element of columns_
    // itself, never to a copy.
    const int col = int(&column - columns_.data());
    const int fi = fieldIndex_[std::size_t(col)];
    if (fi < 0) return {};
    const dbase::FieldDef& f = table_->schema().fields[std::size_t(fi)];
    const bool editing = table_->state() == dbase::State::Edit || table_->state() == dbase::State::Insert;
    // Until it is posted, the input is in the table's edit buffer and not in the stored record, so
    // this one row is read through the table.
    if (editing && row == currentRow_) {
        if (f.isMemo()) return memoCaption(f, table_->isBlank(f.name));
        if (f.isNumeric()) return shownNumber(table_->asString(f.name));
        return QString::fromStdString(table_->asString(f.name));
    }
    const std::uint32_t recNo = recNoAt(row);
    // Covers a row without a record, and a record number that has become too high since the rows
    // were walked.
    if (!recNo || recNo > table_->rawRecordCount()) return {};
    return recordText(table_->fileView().record(recNo), f);
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !table_->active()) return {};
    const int col = gridColumn(index.column());
    if (col < 0) return {};
    const GridColumn& c = columns_[std::size_t(col)];
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = cellText(index.row(), c);
        const int fi = fieldIndex_[std::size_t(col)];
        // An empty logical field stays empty rather than turning into "False"; "T" gives "True"
        // and other stored text "False".
        if (text.isEmpty() || fi < 0 || table_->schema().fields[std::size_t(fi)].type != 'L') return text;
        return logicalText(text == QLatin1String("T"));
    }
    case Qt::EditRole:
        return cellText(index.row(), c);
    case Qt::TextAlignmentRole: {
        if (c.alignment) return QVariant::fromValue(c.alignment | Qt::AlignVCenter);
        const int fi = fieldIndex_[std::size_t(col)];
        if (fi >= 0 && table_->schema().fields[std::size_t(fi)].isNumeric())
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal) {
        // A column with an alignment of its own has its title aligned the same way.
        const int col = gridColumn(section);
        if (col < 0 || !columns_[std::size_t(col)].alignment) return {};
        return QVariant::fromValue(columns_[std::size_t(col)].alignment | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        const int col = gridColumn(section);
        if (col < 0) return {};
        const GridColumn& c = columns_[std::size_t(col)];
        if (c.untitled) return QString();
        return c.title.isEmpty() ? QString::fromStdString(c.field) : c.title;
    }
    // The row indicator: the current record, in edit or insert state.
    if (section != currentRow_) return QString();
    switch (table_->state()) {
    case dbase::State::Insert:
        return QStringLiteral("*");
    case dbase::State::Edit:
        return QStringLiteral("I");
    default:
        return QStringLiteral("\u25B6");
    }
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int col = gridColumn(index.column());
    if (readOnly_ || col < 0 || columns_[std::size_t(col)].readOnly || !table_->active()) return f;
    if (table_->fileView().readOnly()) return f;
    const int fi = fieldIndex_[std::size_t(col)];
    if (fi < 0 || table_->schema().fields[std::size_t(fi)].isMemo()) return f;
    return f | Qt::ItemIsEditable;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    bool written = false;
    // True needs both: guard() reporting success, and writeCell() having accepted the cell.
    return guard(parent(), [&] { written = writeCell(index, value); }) && written;
}

bool TableModel::writeCell(const QModelIndex& index, const QVariant& value) {
    if (!(flags(index) & Qt::ItemIsEditable)) return false;
    const GridColumn& c = columns_[std::size_t(gridColumn(index.column()))];
    const int row = index.row();
    // Edit() and writeFieldText() work on the cursor's record, so the cursor has to reach the
    // cell's row first; otherwise the text would go into another record.
    if (row != currentRow() && !moveTo(row)) silentAbort();
    if (events_ && !events_->editing()) events_->edit();
    writeFieldText(*table_, c.field, value.toString(), nullptr);
    // Asked again, because the move and the change of state may have renumbered the rows since
    // `row` was read.
    const int r = currentRow();
    if (r >= 0) emit dataChanged(this->index(r, 0), this->index(r, columnCount() - 1));
    return true;
}

} // namespace ui
