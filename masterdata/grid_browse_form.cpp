/*
 * Builds a read-only browse window over one table from a definition: a top panel with the count,
 * the navigator and optional buttons, and below it a grid with a right-click popup. One list of
 * items yields both the grid columns and the popup entries; separators take no column, so
 * columnOfItem turns a place in the list into a column number. The constructor builds the widgets
 * once, and each show that the program causes runs FormShow, which may note the index and move the
 * table. The matching hide puts a noted index back. Table and host are held by reference and must
 * outlive the form.
 */
#include "masterdata/grid_browse_form.h"

#include "masterdata/form_parts.h"

#include "dbase/table.h"
#include "ui/db_grid.h"
#include "ui/default_buttons.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/navigator_bar.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace masterdata {

GridItem gridColumn(std::string field, QString title, QString popupCaption) {
    GridItem item;
    item.field = std::move(field);
    item.title = std::move(title);
    item.popupCaption = std::move(popupCaption);
    return item;
}

GridItem popupSeparator() {
    GridItem item;
    item.separator = true;
    return item;
}

// With the items A, separator, B, position 2 has one separator before it and gives column 1, while
// position 1 is the separator itself and gives -1.
int columnOfItem(const std::vector<GridItem>& items, int position) {
    if (position < 0 || position >= int(items.size()) || items[std::size_t(position)].separator) return -1;
    int separators = 0;
    for (int i = 0; i < position; ++i)
        if (items[std::size_t(i)].separator) ++separators;
    return position - separators;
}

namespace {

// The light yellow of hint windows, behind the cells of the first grid column.
const QColor kInfoBackground(0xFF, 0xFF, 0xE1);

// The first columns on the light yellow background (centred columns are centred by the model).
class FirstColumnDelegate : public QStyledItemDelegate {
public:
    FirstColumnDelegate(ui::TableModel* model, int columns, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), columns_(columns) {}

protected:
    // The base class fills the option first, so the background set here is not overwritten. The
    // view's column is translated to the definition's numbering before the comparison, and a
    // negative result gets no tint.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int column = model_->gridColumn(index.column());
        if (column >= 0 && column < columns_) option->backgroundBrush = kInfoBackground;
    }

private:
    ui::TableModel* model_;
    int columns_;
};

// An item's object name the way the form designer names menu items: the letters and digits of the
// caption and a running number ("Gyártó" -> "Gyrt1", "-" -> "N1").
QString itemName(const QString& caption, QMap<QString, int>& used) {
    QString base;
    // Only ASCII letters and digits survive, so accented letters, spaces and punctuation drop out
    // of the name.
    for (const QChar c : caption)
        if (c.unicode() < 128 && c.isLetterOrNumber()) base += c;
    // A name never starts with a digit: "2 év" is reduced to "2v" and becomes "N2v1".
    if (base.isEmpty() || base.front().isDigit()) base.prepend(u'N');
    // A base not seen before enters the map as 0, so its first number is 1 and a second item with
    // the same base gets 2.
    return base + QString::number(++used[base]);
}

} // namespace

BrowseGrid addBrowseGrid(QWidget* form, dbase::Table& table, const std::vector<GridItem>& items,
                         const QString& gridName, const QString& popupName, const QString& hint,
                         bool infoFirstColumn, int infoColumns) {
    // The grid: read-only, bold navy titles, blue cells.
    auto* grid = new ui::DbGrid(form);
    grid->setObjectName(gridName);
    ui::TableModel& model = grid->setTable(table);
    std::vector<ui::GridColumn> columns;
    for (const GridItem& item : items)
        if (!item.separator)
            columns.push_back(
                {item.field, item.title, true, true, item.centred ? Qt::AlignHCenter : Qt::Alignment()});
    // The columns go in without the separators, in list order, which is the numbering columnOfItem
    // returns. They must be set before the widths below are applied to them.
    model.setColumns(std::move(columns));
    grid->setReadOnly(true);
    QFont titleFont = grid->horizontalHeader()->font();
    titleFont.setBold(true);
    grid->horizontalHeader()->setFont(titleFont);
    QPalette titlePalette = grid->horizontalHeader()->palette();
    titlePalette.setColor(QPalette::ButtonText, QColor(Qt::darkBlue));
    grid->horizontalHeader()->setPalette(titlePalette);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QPalette cellPalette = grid->palette();
    cellPalette.setColor(QPalette::Text, QColor(Qt::blue));
    grid->setPalette(cellPalette);
    // With infoFirstColumn off the delegate gets 0 columns and tints nothing. The grid is its
    // parent because setItemDelegate does not take ownership.
    grid->setItemDelegate(new FirstColumnDelegate(&model, infoFirstColumn ? infoColumns : 0, grid));
    // Widths the member gives stay as a width the user gave would.
    for (const GridItem& item : items) {
        if (item.separator || item.width <= 0) continue;
        // The item's position comes from its address within the vector, which works only because
        // the loop takes items by reference. The column number is then translated to the model's
        // own, and a negative one is skipped.
        const int column = model.modelColumn(columnOfItem(items, int(&item - items.data())));
        if (column >= 0) grid->setColumnWidth(column, item.width);
    }
    ui::setHint(grid, hint);

    // The popup: one tick item per column in column order, separators between groups; an item's
    // column follows its tick.
    auto* popup = new QMenu(form);
    popup->setObjectName(popupName);
    QMap<QString, int> used;
    for (int i = 0; i < int(items.size()); ++i) {
        const GridItem& item = items[std::size_t(i)];
        QAction* action = nullptr;
        if (item.separator) {
            // No text: styles draw a separator's text over its line.
            action = popup->addSeparator();
        } else {
            const QString caption = !item.popupCaption.isEmpty() ? item.popupCaption
                                    : !item.title.isEmpty()      ? item.title
                                                                 : QString::fromStdString(item.field);
            action = popup->addAction(caption);
            action->setCheckable(true);
            action->setChecked(true);
            const int column = columnOfItem(items, i);
            // The triggered signal comes from the user's choice and not from setChecked, so the
            // initial tick above changes no column. The column number is captured by value and
            // stays fixed for the life of the action.
            QObject::connect(action, &QAction::triggered, grid, [grid, column, action] {
                grid->tableModel()->setColumnVisible(column, action->isChecked());
            });
        }
        // Numbers are given in list order: two separators become "N1" and "N2", and a new item
        // placed before others with the same base renumbers those after it.
        action->setObjectName(itemName(item.separator ? QStringLiteral("-") : action->text(), used));
    }
    // Without this policy the grid does not emit the signal connected below.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in viewport coordinates, so it is mapped through the
    // viewport; mapping through the grid would shift the popup by the header's size.
    QObject::connect(grid, &QWidget::customContextMenuRequested, popup,
                     [grid, popup](const QPoint& pos) { popup->popup(grid->viewport()->mapToGlobal(pos)); });
    return {grid, popup};
}

GridBrowseForm::GridBrowseForm(GridBrowseFormDef def, dbase::Table& table, ui::FormHost& host,
                               QWidget* parent)
    : QDialog(parent), def_(std::move(def)), table_(table), host_(host) {
    setProperty("formClass", QLatin1Char('T') + def_.instanceName);
    setWindowTitle(def_.caption);
    build();
}

// Runs once, from the constructor. The order of the calls is the order of the controls on screen,
// and a button whose definition entry is empty is not made, so its pointer stays null.
void GridBrowseForm::build() {
    auto* root = new QVBoxLayout(this);

    const CountPanel panel = addCountPanel(this, def_.countLabel);
    count_ = panel.count;
    navigator_ = addNavigator(panel, &table_, browseNavigatorButtons());

    if (!def_.normalForm.isEmpty()) {
        normal_ = addPanelButton(panel, "BitBtn2", QStringLiteral("Normál"),
                                 QStringLiteral("Váltás normál nézetre !"));
        connect(normal_, &QPushButton::clicked, this,
                ui::guarded(normal_, [this](auto&&...) { BitBtn2Click(); }));
    }
    if (!def_.filterForm.isEmpty()) {
        filter_ = hintSpeedButton(panel.frame, QStringLiteral("SpeedButton1"), def_.filterHint);
        connect(filter_, &QToolButton::clicked, this,
                ui::guarded(filter_, [this](auto&&...) { SpeedButton1Click(); }));
        panel.layout->addWidget(filter_);
    }
    if (def_.print) {
        print_ = hintSpeedButton(panel.frame, QStringLiteral("SpeedButton2"), def_.printHint);
        connect(print_, &QToolButton::clicked, this,
                ui::guarded(print_, [this](auto&&...) { SpeedButton2Click(); }));
        panel.layout->addWidget(print_);
    }
    panel.layout->addStretch();
    close_ = addFinishButton(panel);
    connect(close_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    root->addWidget(panel.frame);

    const BrowseGrid built =
        addBrowseGrid(this, table_, def_.items, QStringLiteral("DBGrid1"), QStringLiteral("PopupMenu1"),
                      def_.gridHint, def_.infoFirstColumn, def_.infoColumns);
    grid_ = built.grid;
    popup_ = built.popup;
    root->addWidget(grid_, 1);

    // The extension runs when the panel, grid and popup are in place, so it can use the form's
    // accessors; what it adds to the layout comes below the grid.
    if (def_.extend) def_.extend(*this, *root);
    ui::noDefaultButtons(this);
}

ui::TableModel* GridBrowseForm::model() const {
    return grid_->tableModel();
}

QList<QAction*> GridBrowseForm::popupItems() const {
    return popup_->actions();
}

// A spontaneous show comes from the window system, such as restoring a minimised window. It is
// ignored, so the table does not jump to its first record then.
void GridBrowseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// Minimising is spontaneous and keeps the noted index. On a real hide the reset stands outside the
// guarded call, so the next show can note a fresh index.
void GridBrowseForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous() || !keptIndex_) return;
    ui::guard(this, [&] { keptIndex_->restore(); });
    keptIndex_.reset();
}

// The index is noted only if none is held, so a second call while the form is shown does not
// replace the one to go back to. A closed table is neither noted nor moved; only its count is
// written.
void GridBrowseForm::FormShow() {
    if (def_.keepIndex && table_.active() && !keptIndex_)
        keptIndex_.emplace(table_, dbase::Keep::Index, [this] { ui::TableEvents::of(table_).refresh(); });
    showRecordCount(count_, table_);
    if (def_.firstOnShow && table_.active()) {
        table_.first();
        ui::TableEvents::of(table_).refresh();
    }
}

void GridBrowseForm::BitBtn2Click() {
    showHostForm(host_, def_.normalForm);
}

void GridBrowseForm::SpeedButton1Click() {
    showHostForm(host_, def_.filterForm);
}

// The check is needed because this handler is public and can be called on a form that has no print
// button.
void GridBrowseForm::SpeedButton2Click() {
    if (def_.print) def_.print(*this);
}

// Closing hides the form, and hideEvent then puts the index back.
void GridBrowseForm::BitBtn1Click() {
    close();
}

} // namespace masterdata
