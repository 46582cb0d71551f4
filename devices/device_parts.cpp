/*
 * Supplies shared pieces for forms that show detail rows: a captioned grid, a popup that removes a
 * row, and a check of two dates. The grid comes from addDetailGrid and can then be given to
 * addRemovePopup, whose action is supplied by the caller and may end in removeCurrentRow. Tables
 * are reached by their data-module name, so grid and removal work on the same current row.
 */
#include "devices/device_parts.h"

#include "masterdata/form_parts.h"

#include "dbase/table.h"
#include "ui/conversion.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QAction>
#include <QDate>
#include <QMenu>

#include <QBoxLayout>
#include <QLabel>

namespace devices {

ui::DbGrid* addDetailGrid(QWidget* form, QBoxLayout& layout, const char* objectName, const QString& caption,
                          const std::string& table, std::vector<ui::GridColumn> columns) {
    auto* label = new QLabel(caption, form);
    auto* grid = new ui::DbGrid(form);
    grid->setObjectName(QString::fromLatin1(objectName));
    grid->setTable(masterdata::dataModuleTable(table)).setColumns(std::move(columns));
    // Users cannot type into the grid; rows come and go through the store buttons and the popup.
    grid->setReadOnly(true);
    label->setBuddy(grid);
    layout.addWidget(label);
    layout.addWidget(grid);
    return grid;
}

void addRemovePopup(ui::DbGrid* grid, const char* itemName, const QString& hint, std::function<void()> run) {
    // The menu is a child of the grid and is deleted with it. `run` is copied into the handler, so
    // the caller need not keep it.
    auto* menu = new QMenu(grid);
    QAction* remove = menu->addAction(QStringLiteral("Törlés"));
    remove->setObjectName(QString::fromLatin1(itemName));
    if (!hint.isEmpty()) ui::setHint(remove, hint);
    QObject::connect(remove, &QAction::triggered, grid, ui::guarded(grid, [run](bool) { run(); }));
    // Qt emits customContextMenuRequested only under this policy. For a scrolling view the
    // position arrives in viewport coordinates, so it is mapped from the viewport; mapping from
    // the grid would shift the menu by the header and frame.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
}

void removeCurrentRow(const std::string& table, const QString& emptyMessage) {
    dbase::Table& t = masterdata::dataModuleTable(table);
    // A closed table is answered like an empty one, and its record count is not asked for.
    if (!t.active() || t.recordCount() == 0) {
        ui::services().message(emptyMessage, QStringLiteral("Figyelem:"));
        return;
    }
    // No question: the row goes at once, past the table's delete handlers.
    t.remove();
    // The removal went directly to the table, so the views are brought up to date by this call.
    ui::TableEvents::of(t).refresh();
}

bool datesInOrder(const QString& purchase, const QString& inUse, const QString& purchaseMessage,
                  const QString& inUseMessage) {
    // A blank text also parses to an invalid date, so these flags are what tells "not given" from
    // "wrong".
    const bool hasPurchase = !ui::isBlankDate(purchase);
    const bool hasInUse = !ui::isBlankDate(inUse);
    const QDate bought = QDate::fromString(purchase.trimmed(), QStringLiteral("yyyy.MM.dd"));
    const QDate used = QDate::fromString(inUse.trimmed(), QStringLiteral("yyyy.MM.dd"));
    // "2021.02.30" fits the pattern but is no calendar date, so it is refused here.
    if (hasPurchase && !bought.isValid()) {
        ui::services().message(purchaseMessage, QStringLiteral("Hiba történt:"));
        return false;
    }
    if (hasInUse && !used.isValid()) {
        ui::services().message(inUseMessage, QStringLiteral("Hiba történt:"));
        return false;
    }
    // A purchase on 2020.05.10 with use from 2020.05.09 is refused; the same day for both passes.
    // With only one date given there is nothing to compare.
    if (hasPurchase && hasInUse && bought > used) {
        ui::services().message(
            QStringLiteral("A használatba vétel dátuma nem lehet kisebb, mint a beszerzés dátuma !!!"),
            QStringLiteral("Figyelem:"));
        return false;
    }
    return true;
}

// Only three fields are shown. The e-mail address and the other fields that storeUser copies are
// in the row but have no column.
std::vector<ui::GridColumn> userColumns() {
    return {{"NEV", QStringLiteral("Név")},
            {"BEOSZT", QStringLiteral("Beosztás")},
            {"TEL", QStringLiteral("Telefon")}};
}

std::vector<ui::GridColumn> characteristicColumns() {
    return {{"TIP", QStringLiteral("Jellemző")}, {"ERT", QStringLiteral("Érték")}};
}

} // namespace devices
