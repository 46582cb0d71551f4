#include "db_grid.h"

#include "column_titles.h"
#include "error_handler.h"
#include "form_fit.h"
#include "table_events.h"
#include "value_text.h"

#include "dbase/table.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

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

namespace {

// The column titles of a grid's model over no rows: what an unbound grid shows.
class TitlesOnlyModel : public QAbstractTableModel {
public:
    TitlesOnlyModel(QAbstractItemModel* source, QObject* parent)
        : QAbstractTableModel(parent), source_(source) {
        connect(source, &QAbstractItemModel::modelReset, this, [this] { retitle(); });
        connect(source, &QAbstractItemModel::layoutChanged, this, [this] { retitle(); });
        for (auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
            connect(source, signal, this, [this] { retitle(); });
        connect(source, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation o, int first, int last) {
                    if (o == Qt::Horizontal) emit headerDataChanged(o, first, last);
                });
    }
    int rowCount(const QModelIndex&) const override { return 0; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : source_->columnCount();
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        return orientation == Qt::Horizontal ? source_->headerData(section, orientation, role) : QVariant();
    }

private:
    void retitle() {
        beginResetModel();
        endResetModel();
    }
    QAbstractItemModel* source_;
};

} // namespace

DbGrid::DbGrid(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new CellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setTabKeyNavigation(true);
    // A cell too narrow for its text shows it cut by characters on one line, not its last words lost.
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    watchHeader();
}

// A width given to a column (by the user, or by a form that sets its own) stays while the grid
// shows that field; one the form fit gives it is not the user's (kFittingWidths). A form may set a
// header of its own before it sets the table.
void DbGrid::watchHeader() {
    QHeaderView* header = horizontalHeader();
    if (header == watchedHeader_) return;
    disconnect(headerResized_);
    watchedHeader_ = header;
    header->installEventFilter(this);             // a title font set later widens the columns
    header->viewport()->installEventFilter(this); // a cut title's tool tip
    headerResized_ = connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (fitting_ || !model_ || property(kFittingWidths).toBool()) return;
        userWidths_.insert(columnKey(section), size);
    });
}

int fieldCharWidth(const QFontMetrics& fm) {
    return qMax(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('n')));
}

int DbGrid::charWidth() const {
    return fieldCharWidth(fontMetrics());
}

QString DbGrid::columnKey(int modelColumn) const {
    if (!model_) return {};
    const int c = model_->gridColumn(modelColumn);
    if (c < 0 || c >= int(model_->columns().size())) return {};
    return QString::fromStdString(model_->columns()[std::size_t(c)].field);
}

int DbGrid::fittedWidth(int modelColumn) const {
    if (!model_) return 0;
    const QString title = model_->headerData(modelColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    // The title with the header's margins (and room for a sort mark).
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    const int titleWidth = horizontalHeader()->fontMetrics().horizontalAdvance(title) + 4 * margin + 4;
    // The field's characters with the cell's margins.
    int chars = 0;
    const int c = model_->gridColumn(modelColumn);
    dbase::Table& t = model_->table();
    if (c >= 0 && t.active()) {
        const std::string& field = model_->columns()[std::size_t(c)].field;
        if (t.fieldIndex(field) >= 0) {
            const dbase::FieldDef& f = t.field(field);
            // A logical field shows "True" or "False".
            chars = f.isMemo()      ? kMaxColumnChars
                    : f.type == 'D' ? 10
                    : f.type == '@' ? 19
                    : f.type == 'L' ? int(logicalText(false).size())
                                    : f.length;
        }
    }
    const int frame = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) * 2 + 8;
    const int textWidth = qMin(chars, kMaxColumnChars) * charWidth() + frame;
    return qMax(titleWidth, textWidth);
}

void DbGrid::fitColumns() {
    if (!model_) return;
    fitting_ = true;
    setProperty(kDeclaringWidths, true);
    for (int i = 0; i < model_->columnCount(); ++i) {
        const auto user = userWidths_.constFind(columnKey(i));
        setColumnWidth(i, user != userWidths_.constEnd() ? *user : fittedWidth(i));
    }
    setProperty(kDeclaringWidths, false);
    fitting_ = false;
}

bool DbGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader() && event->type() == QEvent::FontChange) fitColumns();
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::ToolTip &&
        showCutTitle(static_cast<QHelpEvent*>(event)))
        return true;
    return QTableView::eventFilter(watched, event);
}

// A title its column cuts (narrowed for the grid's width, or by the user) shows whole as a tool tip
// where the pointer rests on it; the model's own tip for a title comes first.
bool DbGrid::showCutTitle(QHelpEvent* help) {
    QHeaderView* titles = horizontalHeader();
    const int i = titles->logicalIndexAt(help->pos());
    if (i < 0 || !model_ || model_->headerData(i, Qt::Horizontal, Qt::ToolTipRole).isValid()) return false;
    // Cut only where its text is wider than the section less its margins (the section's size hint
    // counts a sort mark's room besides).
    const QString title = model_->headerData(i, Qt::Horizontal).toString();
    // Measured as it is drawn (bold over the current cell's column): to the fraction of a pixel.
    if (QFontMetricsF(titleFont(*titles, i)).horizontalAdvance(title) <=
        titles->sectionSize(i) - titleMargins(*titles, i))
        return false;
    const QRect section(titles->sectionViewportPosition(i), 0, titles->sectionSize(i), titles->height());
    QToolTip::showText(help->globalPos(), title, titles->viewport(), section);
    return true;
}

void DbGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) fitColumns();
}

QString DbGrid::cellText(const QModelIndex& index) const {
    const QVariant value = index.data(Qt::DisplayRole);
    if (auto* d = qobject_cast<QStyledItemDelegate*>(itemDelegateForIndex(index)))
        return d->displayText(value, locale());
    return value.toString();
}

bool DbGrid::isCut(const QModelIndex& index) const {
    if (!index.isValid()) return false;
    const QString text = cellText(index);
    if (text.isEmpty()) return false;
    if (text.contains(u'\n')) return true; // one line of it shows
    // Where the style puts the text in the cell, less the margins it keeps on either side, and only
    // as far as the grid shows the cell.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.index = index;
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    if (const QVariant font = index.data(Qt::FontRole); font.canConvert<QFont>()) {
        option.font = font.value<QFont>();
        option.fontMetrics = QFontMetrics(option.font);
    }
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const QRect textRect = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const QRect shown = textRect.intersected(viewport()->rect());
    return option.fontMetrics.horizontalAdvance(text) > shown.width() - 2 * margin;
}

bool DbGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.data(Qt::ToolTipRole).isValid()) return QTableView::viewportEvent(event); // the model's own
        if (isCut(index)) {
            QToolTip::showText(help->globalPos(), cellText(index), viewport(), visualRect(index));
            return true;
        }
        // A cell shown whole, or no cell: the grid's own hint, which the event finds on its way up.
        event->ignore();
        return false;
    }
    return QTableView::viewportEvent(event);
}

TableModel& DbGrid::setTable(dbase::Table& table) {
    auto* old = model_;
    model_ = new TableModel(table, this);
    model_->setReadOnly(readOnly_);
    // A grid built hidden (a form made before it is shown) walks its rows when it is first shown: the
    // header asks for the row count as the model is set.
    model_->setDormant(!isVisible());
    setModel(model_);
    dropTitlesOnly();
    delete old;
    userWidths_.clear();
    watchHeader();
    connect(model_, &TableModel::currentRowChanged, this, &DbGrid::followCursor);
    // Before the rows are read again, not after: a reset would destroy the editor with the keyboard.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &DbGrid::dropOpenEditor);
    TableEvents& ev = TableEvents::of(table);
    connect(&ev, &TableEvents::stateChanged, model_, [this] { stateChanged(); });
    ev.addWriter([this] { writeOpenEditor(); }, model_);
    // After the header has taken the change (it connected first).
    connect(model_, &QAbstractItemModel::modelReset, this, &DbGrid::fitColumns);
    connect(model_, &QAbstractItemModel::columnsInserted, this, &DbGrid::fitColumns);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, &DbGrid::fitColumns);
    fitColumns();
    if (isVisible()) followCursor(model_->currentRow()); // a hidden grid follows when it is shown
    return *model_;
}

void DbGrid::clearTable() {
    dropOpenEditor();
    auto* old = model_;
    model_ = nullptr;
    setModel(nullptr);
    dropTitlesOnly();
    delete old;
    userWidths_.clear();
}

void DbGrid::unbind() {
    if (!model_ || titlesOnly_) return;
    dropOpenEditor();
    titlesOnly_ = new TitlesOnlyModel(model_, this);
    setModel(titlesOnly_);
    // The titles change with the table's columns: widths follow once the header has taken them.
    connect(titlesOnly_, &QAbstractItemModel::modelReset, this, &DbGrid::fitColumns);
    fitColumns();
}

void DbGrid::bind() {
    if (!titlesOnly_) return;
    setModel(model_);
    dropTitlesOnly();
    fitColumns();
    if (isVisible()) followCursor(tableModel()->currentRow());
}

void DbGrid::dropTitlesOnly() {
    delete titlesOnly_;
    titlesOnly_ = nullptr;
}

QWidget* DbGrid::openEditor() const {
    return state() == QAbstractItemView::EditingState ? editor_.data() : nullptr;
}

void DbGrid::editorOpened(QWidget* editor, const QModelIndex& index) {
    editor_ = editor;
    editorIndex_ = index;
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        connect(e, &QLineEdit::textEdited, this, &DbGrid::cellEdited);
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

void DbGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    if (!model_ || titlesOnly_) return;
    model_->setDormant(false);
    followCursor(model_->currentRow());
}

TableModel* DbGrid::tableModel() const {
    if (model_ && model_->dormant()) {
        model_->setDormant(false);
        const_cast<DbGrid*>(this)->followCursor(model_->currentRow());
    }
    return model_;
}

void DbGrid::followCursor(int row) {
    if (!model_ || titlesOnly_ || row < 0) return;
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
    if (following_ || !model_ || titlesOnly_ || !current.isValid()) return;
    if (current.row() != model_->currentRow() && !model_->moveTo(current.row())) {
        // The cursor could not go there: the grid stays with the cursor.
        followCursor(model_->currentRow());
    }
}

void DbGrid::keyPressEvent(QKeyEvent* event) {
    if (model_ && !titlesOnly_ && state() != QAbstractItemView::EditingState) {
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
