// What every view of a stored invoice shows under its head: the grid of the head's items (the item
// table follows the head through its master link) and the three totals of the head.
#pragma once

#include "ui/table_model.h"

#include <QString>

#include <vector>

class QVBoxLayout;
class QWidget;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
}

namespace invoices {

// The columns of an item grid: "Tétel szám" to "Megjegyzés". `unitTitle` is the unit price column's
// title, which the forms write two ways ("Egységár", "Egység ár").
std::vector<ui::GridColumn> itemColumns(const QString& unitTitle);

// The read-only grid of the items, under the group caption " Számla tételek ".
ui::DbGrid* addItemGrid(QWidget* form, QVBoxLayout& layout, dbase::Table& items, const QString& name,
                        const QString& unitTitle);
// " Számla végösszege ": "Nettó összesen:", "ÁFA összesen:", "Bruttó összesen:" over the head's
// SUMNETT, SUMAFA and SUMBR.
void addHeadTotals(QWidget* form, QVBoxLayout& layout, dbase::Table& heads);

} // namespace invoices
