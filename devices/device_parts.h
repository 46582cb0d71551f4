// Building parts of the device forms that other registers' forms of the same shape share: the
// read-only grids of a record's detail rows (users, characteristics) under a caption.
#pragma once

#include "ui/table_model.h"

#include <QString>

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

// The users and characteristics of a device, as every device form shows them.
std::vector<ui::GridColumn> userColumns();
std::vector<ui::GridColumn> characteristicColumns();

} // namespace devices
