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

class FirstColumnDelegate : public QStyledItemDelegate {
public:
    FirstColumnDelegate(ui::TableModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (model_->gridColumn(index.column()) == 0) option->backgroundBrush = kInfoBackground;
    }

private:
    ui::TableModel* model_;
};

// An item's object name the way the form designer names menu items: the letters and digits of the
// caption and a running number ("Gyártó" -> "Gyrt1", "-" -> "N1").
QString itemName(const QString& caption, QMap<QString, int>& used) {
    QString base;
    for (const QChar c : caption)
        if (c.unicode() < 128 && c.isLetterOrNumber()) base += c;
    if (base.isEmpty() || base.front().isDigit()) base.prepend(u'N');
    return base + QString::number(++used[base]);
}

} // namespace

GridBrowseForm::GridBrowseForm(GridBrowseFormDef def, dbase::Table& table, ui::FormHost& host, QWidget* parent)
    : QDialog(parent), def_(std::move(def)), table_(table), host_(host) {
    setProperty("formClass", def_.className);
    setWindowTitle(def_.caption);
    build();
}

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
    panel.layout->addStretch();
    close_ = addFinishButton(panel);
    connect(close_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    root->addWidget(panel.frame);

    // The grid: read-only, bold navy titles, blue cells.
    grid_ = new ui::DbGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    ui::TableModel& model = grid_->setTable(table_);
    std::vector<ui::GridColumn> columns;
    for (const GridItem& item : def_.items)
        if (!item.separator) columns.push_back({item.field, item.title, true, true});
    model.setColumns(std::move(columns));
    grid_->setReadOnly(true);
    QFont titleFont = grid_->horizontalHeader()->font();
    titleFont.setBold(true);
    grid_->horizontalHeader()->setFont(titleFont);
    QPalette titlePalette = grid_->horizontalHeader()->palette();
    titlePalette.setColor(QPalette::ButtonText, QColor(Qt::darkBlue));
    grid_->horizontalHeader()->setPalette(titlePalette);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QPalette cellPalette = grid_->palette();
    cellPalette.setColor(QPalette::Text, QColor(Qt::blue));
    grid_->setPalette(cellPalette);
    if (def_.infoFirstColumn) grid_->setItemDelegate(new FirstColumnDelegate(&model, grid_));
    ui::setHint(grid_, def_.gridHint);
    root->addWidget(grid_, 1);

    // The popup: one tick item per column in column order, separators between groups.
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    QMap<QString, int> used;
    for (int i = 0; i < int(def_.items.size()); ++i) {
        const GridItem& item = def_.items[std::size_t(i)];
        QAction* action = nullptr;
        if (item.separator) {
            // No text: styles draw a separator's text over its line.
            action = popup_->addSeparator();
        } else {
            const QString caption = !item.popupCaption.isEmpty() ? item.popupCaption
                                    : !item.title.isEmpty()      ? item.title
                                                                 : QString::fromStdString(item.field);
            action = popup_->addAction(caption);
            action->setCheckable(true);
            action->setChecked(true);
            connect(action, &QAction::triggered, this,
                    ui::guarded(grid_, [this, i](auto&&...) { popupItemClicked(i); }));
        }
        action->setObjectName(itemName(item.separator ? QStringLiteral("-") : action->text(), used));
    }
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup_->popup(grid_->viewport()->mapToGlobal(pos)); });

    if (def_.extend) def_.extend(*this, *root);
    ui::noDefaultButtons(this);
}

ui::TableModel* GridBrowseForm::model() const {
    return grid_->tableModel();
}

QList<QAction*> GridBrowseForm::popupItems() const {
    return popup_->actions();
}

void GridBrowseForm::popupItemClicked(int position) {
    const QList<QAction*> items = popup_->actions();
    if (position < 0 || position >= items.size()) return;
    const int column = columnOfItem(def_.items, position);
    if (column < 0) return;
    model()->setColumnVisible(column, items[position]->isChecked());
}

void GridBrowseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void GridBrowseForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous() || !keptIndex_) return;
    ui::guard(this, [&] { keptIndex_->restore(); });
    keptIndex_.reset();
}

void GridBrowseForm::FormShow() {
    if (def_.keepIndex && table_.active() && !keptIndex_)
        keptIndex_.emplace(table_, dbase::Keep::Index, [this] { ui::TableEvents::of(table_).refresh(); });
    showRecordCount(count_, table_);
}

void GridBrowseForm::BitBtn2Click() {
    showHostForm(host_, def_.normalForm);
}

void GridBrowseForm::SpeedButton1Click() {
    showHostForm(host_, def_.filterForm);
}

void GridBrowseForm::BitBtn1Click() {
    close();
}

} // namespace masterdata
