#include "devices/device_parts.h"

#include "masterdata/form_parts.h"

#include "ui/db_grid.h"

#include <QBoxLayout>
#include <QLabel>

namespace devices {

ui::DbGrid* addDetailGrid(QWidget* form, QBoxLayout& layout, const char* objectName, const QString& caption,
                          const std::string& table, std::vector<ui::GridColumn> columns) {
    auto* label = new QLabel(caption, form);
    auto* grid = new ui::DbGrid(form);
    grid->setObjectName(QString::fromLatin1(objectName));
    grid->setTable(masterdata::dataModuleTable(table)).setColumns(std::move(columns));
    grid->setReadOnly(true);
    label->setBuddy(grid);
    layout.addWidget(label);
    layout.addWidget(grid);
    return grid;
}

std::vector<ui::GridColumn> userColumns() {
    return {{"NEV", QStringLiteral("Név")},
            {"BEOSZT", QStringLiteral("Beosztás")},
            {"TEL", QStringLiteral("Telefon")}};
}

std::vector<ui::GridColumn> characteristicColumns() {
    return {{"TIP", QStringLiteral("Jellemző")}, {"ERT", QStringLiteral("Érték")}};
}

} // namespace devices
