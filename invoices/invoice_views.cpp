// The item grid and the totals of the invoice views (see invoice_views.h).
#include "invoices/invoice_views.h"

#include "ui/db_grid.h"
#include "ui/field_binding.h"
#include "ui/table_model.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace invoices {

// The order of the entries is the order of the columns. Each pairs a field of the item table with
// its title, and only the title of EGYSAR is left to the caller.
std::vector<ui::GridColumn> itemColumns(const QString& unitTitle) {
    return {{"TETSZ", QStringLiteral("Tétel szám"), true, true},
            {"CIKKSZ", QStringLiteral("Cikkszám"), true, true},
            {"MEGNEV", QStringLiteral("Megnevezés"), true, true},
            {"MENNY", QStringLiteral("Mennyiség"), true, true},
            {"EGYSAR", unitTitle, true, true},
            {"NETTAR", QStringLiteral("Nettó ár"), true, true},
            {"AFASZ", QStringLiteral("ÁFA %"), true, true},
            {"AFA", QStringLiteral("ÁFA"), true, true},
            {"BRAR", QStringLiteral("Bruttó ár"), true, true},
            {"MEGJ", QStringLiteral("Megjegyzés"), true, true}};
}

ui::DbGrid* addItemGrid(QWidget* form, QVBoxLayout& layout, dbase::Table& items, const QString& name,
                        const QString& unitTitle) {
    // Adding the grid to the group's layout makes the group its Qt parent, although it is created
    // under the form. The form therefore owns it through the group, and the caller must not delete
    // the returned pointer.
    auto* group = new QGroupBox(QStringLiteral(" Számla tételek "), form);
    auto* box = new QVBoxLayout(group);
    auto* grid = new ui::DbGrid(form);
    grid->setObjectName(name);
    grid->setTable(items).setColumns(itemColumns(unitTitle));
    grid->setReadOnly(true);
    grid->setMinimumHeight(140);
    box->addWidget(grid);
    // The stretch of 1 gives spare height to the grid, while the totals group below is added
    // without any.
    layout.addWidget(group, 1);
    return grid;
}

void addHeadTotals(QWidget* form, QVBoxLayout& layout, dbase::Table& heads) {
    auto* group = new QGroupBox(QStringLiteral(" Számla végösszege "), form);
    auto* row = new QHBoxLayout(group);
    // Nothing is summed here: each value is read from a total stored in the head record. The
    // captions hold accented letters and are decoded as UTF-8, while the object names are plain
    // ASCII.
    const struct {
        const char* caption;
        const char* field;
        const char* name;
    } totals[] = {{"Nettó összesen:", "SUMNETT", "NetTotal"},
                  {"ÁFA összesen:", "SUMAFA", "VatTotal"},
                  {"Bruttó összesen:", "SUMBR", "GrossTotal"}};
    for (const auto& t : totals) {
        auto* value = new QLabel(form);
        value->setObjectName(QLatin1String(t.name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(90);
        value->setFrameShape(QFrame::StyledPanel);
        auto* caption = new QLabel(QString::fromUtf8(t.caption), form);
        caption->setBuddy(value);
        // Binding the label to the table's field, instead of setting a text once, leaves it to the
        // binding to show the head's total.
        ui::bind(value, heads, t.field);
        row->addWidget(caption);
        row->addWidget(value);
    }
    layout.addWidget(group);
}

} // namespace invoices
