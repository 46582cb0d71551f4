// Building parts the repair forms share: the operation grid, the flags as check boxes, the fields
// of the work's outcome, the device grid and the read-only record view of the delete and browse
// forms.
#pragma once

#include "ui/table_model.h"

#include <QString>

#include <vector>

class QCheckBox;
class QGridLayout;
class QVBoxLayout;
class QWidget;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
}

namespace repairs {

// The operation columns of every operation grid.
std::vector<ui::GridColumn> operationColumns();
// The device columns of the device grids of the add form and the move dialog.
std::vector<ui::GridColumn> deviceColumns();
// The earlier repairs' columns of the add form's history grid.
std::vector<ui::GridColumn> historyColumns();

// A read-only grid over `table` with these columns, named `name`, with the hint.
ui::DbGrid* addGrid(QWidget* form, QVBoxLayout* layout, const QString& name, const QString& caption,
                    dbase::Table& table, std::vector<ui::GridColumn> columns, const QString& hint = {});

// DBCheckBox1-3 bound to JAV, KARB, TKARB; read-only ones cannot be changed.
void addFlagBoxes(QWidget* form, QVBoxLayout* layout, dbase::Table& repairs, bool readOnly);

// DBEdit15-18 (condition, follow-up days, done by A and B) and DBMemo2 (description) bound to the
// repair record.
void addOutcomeFields(QWidget* form, QVBoxLayout* layout, dbase::Table& repairs, bool readOnly);

// The general caption of the first page and the "Hardver eszköz adatai:" group captions.
QString generalTab();

} // namespace repairs
