// Building parts of the device forms that other registers' forms of the same shape share: the
// read-only grids of a record's detail rows (users, characteristics) under a caption, the "Törlés"
// popup of a detail grid and the removal of its current row.
#pragma once

#include "ui/table_model.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QBoxLayout;
class QWidget;

namespace ui {
class DbGrid;
}

namespace devices {

// A read-only grid over a data-module detail table (which follows its master through the data
// module's link), under a caption label, added to `layout`.
ui::DbGrid* addDetailGrid(QWidget* form, QBoxLayout& layout, const char* objectName, const QString& caption,
                          const std::string& table, std::vector<ui::GridColumn> columns);

// A "Törlés" popup on a grid: its one item (object name `itemName`, hint `hint` when given) runs
// `run`, errors reported against the grid.
void addRemovePopup(ui::DbGrid* grid, const char* itemName, const QString& hint, std::function<void()> run);

// Deletes the current row of a data-module table at once, without a question and past its delete
// handlers; with no row to delete, `emptyMessage` under "Figyelem:" and nothing else.
void removeCurrentRow(const std::string& table, const QString& emptyMessage);

// The date checks of a purchase date and a date put into use (texts "yyyy.MM.dd"; "" and ".  ." are
// no date): each given date must be a calendar date (else its message under "Hiba történt:"), and
// the purchase may not come after the use when both are given. Shows the first failure; false then.
bool datesInOrder(const QString& purchase, const QString& inUse, const QString& purchaseMessage,
                  const QString& inUseMessage);

// The users and characteristics of a device, as every device form shows them.
std::vector<ui::GridColumn> userColumns();
std::vector<ui::GridColumn> characteristicColumns();

} // namespace devices
