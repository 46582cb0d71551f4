/*
 * Builds a small fixed-size window for editing one field of a table in place, with a record count
 * and a navigator above a one-column grid. Navigator and grid work on the same table, so a change
 * made through one concerns the other. Showing the window centres it the first time and may
 * rewrite the count; closing it goes through done, which first settles what the open cell holds
 * and drops an empty new record. The table is not owned and must outlive the form.
 */
#include "masterdata/grid_editor_form.h"

#include "store/data_module.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/navigator_bar.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include "dbase/table.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>
#include <string>

namespace masterdata {

namespace {

// The lookup runs while the delegating constructor's argument is evaluated, so a wrong name throws
// before any widget exists.
dbase::Table& dataModuleTable(const GridEditorFormDef& d) {
    dbase::Table* t = store::DataModule2().table(d.table);
    if (!t) throw std::logic_error(std::string("no table ") + d.table + " for " + d.instance);
    return *t;
}

// The texts are matched to the buttons by position, so their order has to follow the navigator's
// button order.
QStringList navigatorHints() {
    return {
        QStringLiteral("Első rekord|Első rekord !"),
        QStringLiteral("Előző rekord|Előző rekord !"),
        QStringLiteral("Következő rekord|Következő rekord !"),
        QStringLiteral("Utolsó rekord|Utolsó rekord !"),
        QStringLiteral("Új rekord|Új rekord !"),
        QStringLiteral("Rekord törlése|Rekord törlése !"),
        QStringLiteral("Rekord szerkesztése|Rekord szerkesztése !"),
        QStringLiteral("Tárol|Tárol !"),
        QStringLiteral("Elvet|Elvet !"),
        QStringLiteral("Frissítés|Frissítés !"),
    };
}

} // namespace

GridEditorForm::GridEditorForm(const GridEditorFormDef& descriptor, QWidget* parent)
    : GridEditorForm(descriptor, dataModuleTable(descriptor), parent) {}

// The descriptor is copied, but its texts are plain pointers, so the strings behind them must live
// as long as the form.
GridEditorForm::GridEditorForm(const GridEditorFormDef& descriptor, dbase::Table& table, QWidget* parent)
    : QDialog(parent), descriptor_(descriptor), table_(&table) {
    setWindowTitle(QString::fromUtf8(descriptor_.caption));
    setProperty("formClass", QStringLiteral("T") + QLatin1String(descriptor_.instance));
    // A fixed-size dialog with minimise and close buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(420, 440);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    Label1 = new QLabel(QStringLiteral("Tárolt rekordok száma"), top);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("0"), top);
    Label2->setObjectName(QStringLiteral("Label2"));
    DBNavigator1 = new ui::NavigatorBar(top);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // All ten buttons; no confirmation of its own: the table's delete question is the only one.
    DBNavigator1->setTable(table_);
    if (descriptor_.navigatorHints) DBNavigator1->setHints(navigatorHints());
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(Label1);
    topLayout->addWidget(Label2);
    topLayout->addStretch();
    topLayout->addWidget(DBNavigator1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    DBGrid1 = new ui::DbGrid(bottom);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QString::fromUtf8(descriptor_.columnTitle));
    DBGrid1->setTable(*table_).setColumns(
        {ui::GridColumn{descriptor_.field, QString::fromUtf8(descriptor_.columnTitle)}});
    // The single column is also the last one, so it fills the width of the grid.
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->addWidget(DBGrid1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(bottom, 1);

    // The navigator takes no focus; whatever its action did to the rows, typing goes on in the grid.
    for (int b = 0; b < ui::NavigatorBar::ButtonCount; ++b)
        connect(DBNavigator1->button(ui::NavigatorBar::Button(b)), &QToolButton::clicked, DBGrid1,
                [this] { DBGrid1->setFocus(Qt::OtherFocusReason); });
}

namespace {

// One field with a value is enough to make the record count as not blank, whether the user typed
// it or not.
bool allFieldsBlank(const dbase::Table& t) {
    for (const dbase::FieldDef& f : t.schema().fields)
        if (!t.isBlank(f.name)) return false;
    return true;
}

} // namespace

// The early returns leave only the lambda, so the dialog still closes when the table is inactive
// or not being edited. The open cell is written to the record before the blank test: if "abc" was
// just typed into a new record, the field is no longer blank and the record is kept. A changed
// existing record is not cancelled here either, and stays in edit.
void GridEditorForm::done(int result) {
    ui::guard(this, [this] {
        if (!table_->active()) return;
        ui::TableEvents& events = ui::TableEvents::of(*table_);
        if (!events.editing()) return;
        events.updateRecord(); // what the open cell holds belongs to the record
        // A new record with nothing in it would be posted by whatever moves the table next.
        if (table_->state() == dbase::State::Insert && allFieldsBlank(*table_)) events.cancel();
    });
    QDialog::done(result);
}

void GridEditorForm::FormShow() {
    Label2->setText(QString::number(table_->recordCount()));
}

// Unlike the count, the placing happens once. Spontaneous shows are not filtered out, so restoring
// a minimised window also rewrites the count when countOnShow is set.
void GridEditorForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!placed_) {
        // Centred on the screen the first time; afterwards it stays where the user left it.
        if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            // The frame's rectangle is used because move places the window with its title bar and
            // borders. On an available area of 1920 by 1080 starting at 0,0, a frame of 420 by 440
            // goes to 750,320.
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
        // Set even when no screen was found, so placing is not tried again on a later show.
        placed_ = true;
    }
    if (descriptor_.countOnShow) FormShow();
}

} // namespace masterdata
