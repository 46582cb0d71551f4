// The stock movement charts: see stock_chart_form.h.
#include "statistics/stock_chart_form.h"

#include "statistics/tally.h"
#include "store/data_module.h"
#include "ui/busy_cursor.h"
#include "ui/chart_view.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/form_fit.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include "dbase/error.h"
#include "dbase/filter.h"
#include "dbase/table.h"
#include "dbase/table_state.h"
#include "masterdata/tables.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace statistics {

namespace {

// Shows the movements of one hardware element in a date range as grid rows and as a line chart,
// the kind of movement coming from the StockChartDef. FormShow saves the index and filter of the
// shared movement table, offers the elements and a range, and draws at once if an element is
// chosen. draw finds the element, filters the shared table with stockFilter, gives it to the grid
// and lets plot read the same records through a cursor of its own. FormClose takes the grid off
// that table before it restores the saved state, so the two must run as a pair.
QString q(const char* s) {
    return QString::fromUtf8(s);
}

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// The returned layout has no owner until the caller adds it to a row.
QVBoxLayout* labelled(QWidget* parent, const char* name, const char* text, QWidget* input) {
    auto* box = new QVBoxLayout;
    box->setSpacing(1);
    auto* l = new QLabel(q(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(input);
    box->addWidget(l);
    box->addWidget(input);
    return box;
}

// With the year first and fixed widths, these texts sort as their dates do: 2024.02.10 comes
// before 2024.10.02. The filter bounds are written this way.
QString dateText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy.MM.dd"));
}

} // namespace

// Both dates belong to the range. Receipts, for example, gives the element, the two DAT bounds and
// BEVET > 0, all joined by "and". The kind Both differs in the spaces around its operators, which
// does not alter the conditions.
std::string stockFilter(const StockChartDef& def, const std::string& element, const std::string& from,
                        const std::string& to) {
    const bool tight = def.kind == Movements::Both;
    std::string f = (tight ? "MEGN=" : "MEGN = ") + dbase::quote(element) +
                    (tight ? " and DAT>=" : " and DAT >= ") + dbase::quote(from) +
                    (tight ? " and DAT<=" : " and DAT <= ") + dbase::quote(to);
    switch (def.kind) {
    case Movements::Receipts:
        return f + " and BEVET > 0";
    case Movements::Issues:
        return f + " and KIVET > 0";
    case Movements::Both:
        return f + " and (BEVET > 0 or KIVET > 0)";
    // No quantity is tested here, so every movement of the element within the range counts.
    case Movements::Stock:
        return f;
    }
    return f;
}

// The definition is moved into def_ before the body runs, so everything below reads def_ and not
// the emptied parameter.
StockChartForm::StockChartForm(StockChartDef def, QWidget* parent) : QDialog(parent), def_(std::move(def)) {
    setWindowTitle(q(def_.caption));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(panel);
    auto* set = new QPushButton(q("Beállít"), panel);
    set->setObjectName(QStringLiteral("BitBtn2"));
    set->setAutoDefault(false);
    ui::setHint(set, q("Raktár és időszak beállítása !"));
    row->addWidget(set);
    DBLookupComboBox2 = new QComboBox(panel);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    DBLookupComboBox2->setMinimumWidth(260);
    row->addLayout(labelled(panel, "Label5", "Hardver elem", DBLookupComboBox2), 1);
    DateTimePicker1 = new QDateEdit(panel);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    DateTimePicker1->setCalendarPopup(true);
    row->addLayout(labelled(panel, "Label2", "Kezdő dátum", DateTimePicker1));
    auto* dash = new QLabel(QStringLiteral("-"), panel);
    dash->setObjectName(QStringLiteral("Label3"));
    row->addWidget(dash, 0, Qt::AlignBottom);
    DateTimePicker2 = new QDateEdit(panel);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    DateTimePicker2->setCalendarPopup(true);
    row->addLayout(labelled(panel, "Label4", "Záró dátum", DateTimePicker2));
    QPushButton* finish = finishButton(panel);
    row->addWidget(finish);
    root->addWidget(panel);
    connect(finish, &QPushButton::clicked, this, &QDialog::reject);
    connect(set, &QPushButton::clicked, this, ui::guarded(set, [this](auto&&...) { BitBtn2Click(); }));

    auto* lower = new QFrame(this);
    lower->setObjectName(QStringLiteral("Panel2"));
    auto* lowerLayout = new QVBoxLayout(lower);
    DBGrid1 = new ui::DbGrid(lower);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    lowerLayout->addWidget(DBGrid1);
    // Two series, with titles and a legend, are needed only when receipts and issues share the
    // chart; the other kinds draw everything in series 0.
    const bool both = def_.kind == Movements::Both;
    Chart1 = new ui::ChartView(ui::ChartView::Kind::Line, both ? 2 : 1, lower);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setSeriesColour(0, kRed);
    if (both) {
        Chart1->setSeriesTitle(0, q("Bevét"));
        Chart1->setSeriesMarker(0, ui::ChartView::Marker::Square);
        Chart1->setSeriesTitle(1, q("Kivét"));
        Chart1->setSeriesColour(1, kBlue);
        Chart1->setLegendVisible(true);
    }
    lowerLayout->addWidget(Chart1, 1);
    root->addWidget(lower, 1);

    // A stand-by table with the same field names as the grid's columns. It gets no rows, so one
    // character per field is enough.
    std::vector<ResultColumn> columns;
    for (const StatColumn& c : def_.columns)
        columns.push_back({c.field, 'C', 1});
    empty_ = ResultTable(columns).open();
    // Gives the grid its model and styled titles before its height is fixed below.
    detachGrid();
    // The movements' grid shows whole rows under its titles, and a sideways scroll bar below them
    // only when it shows one (the chart takes the bar's room otherwise); the window grows by what
    // that takes beyond the designed 64 pixels, so the chart keeps its room.
    constexpr int kGridRows = 5;
    const int gridHeight = ui::fixGridRows(*DBGrid1, kGridRows);
    // A grid height of 120 makes the window 513 - 64 + 120 = 569 high; any height up to 64 leaves
    // it at 513.
    setFixedDialog(this, 801, 513 - 64 + std::max(64, gridHeight));
}

StockChartForm::~StockChartForm() = default;

// Moves the grid from the shared movement table to the form's own empty one. The styling is
// repeated because it applies to the model the grid has at the time.
void StockChartForm::detachGrid() {
    DBGrid1->setTable(*empty_);
    styleStatGrid(DBGrid1, def_.columns);
}

void StockChartForm::showEvent(QShowEvent* event) {
    // Filling comes before the base call, so the lists, dates and chart are ready when the dialog
    // appears.
    ui::guard(this, [this] { FormShow(); });
    QDialog::showEvent(event);
}

// Both the finish button and the window's close button end here through reject(), so this one
// place puts the shared table back.
void StockChartForm::done(int result) {
    ui::guard(this, [this] { FormClose(); });
    QDialog::done(result);
}

void StockChartForm::resetChart(const QString& title) {
    Chart1->setEmptyNote({});
    // Title lines add up, so the old ones are removed before the new one is added.
    Chart1->clearTitle();
    Chart1->addTitleLine(title);
    Chart1->clearAllSeries();
    Chart1->refresh();
}

void StockChartForm::FormShow() {
    resetChart(q(def_.title));
    store::TDataModule2& dm = store::DataModule2();
    // The old guard must be gone before the new one is built. Assignment alone would construct the
    // new guard first, while the old one was still alive.
    saved_.reset();
    saved_ =
        std::make_unique<dbase::TableStateGuard>(dm.tbl_Rakt_mozg, dbase::Keep::Index | dbase::Keep::Filter,
                                                 [&dm] { ui::TableEvents::of(dm.tbl_Rakt_mozg).refresh(); });
    // The element names in the element table's current order; the element it stands on chosen.
    DBLookupComboBox2->clear();
    {
        // A separate cursor walks the names, so the shared element table stays on the record that
        // decides the choice below.
        std::unique_ptr<dbase::Table> elements = dbase::Table::cursorOf(dm.tbl_Hardver_elem);
        for (elements->first(); !elements->eof(); elements->next())
            DBLookupComboBox2->addItem(QString::fromStdString(elements->asString("MEGNEV")));
    }
    dbase::Table& current = dm.tbl_Hardver_elem;
    // The name is read only when the table is open and stands on a record; otherwise, or when the
    // list lacks the name, the result is -1 and nothing is chosen.
    const int chosen = current.active() && !current.isEmpty() && !current.eof()
                           ? DBLookupComboBox2->findText(QString::fromStdString(current.asString("MEGNEV")))
                           : -1;
    DBLookupComboBox2->setCurrentIndex(chosen);
    // This year up to today, widened to hold every movement of the chosen element.
    const QDate today = ui::services().now().date();
    // The range is only ever widened. If today is 2024.05.10 and the movements run from 2022.03.01
    // to 2024.04.30, it becomes 2022.03.01 to 2024.05.10.
    QDate from(today.year(), 1, 1), to = today;
    if (chosen >= 0) {
        const auto [first, last] = movementSpan(DBLookupComboBox2->currentText().toStdString());
        if (first.isValid() && first < from) from = first;
        if (last.isValid() && last > to) to = last;
    }
    DateTimePicker1->setDate(from);
    DateTimePicker2->setDate(to);
    // draw can return early, so the grid is emptied first and cannot show rows from an earlier
    // showing.
    detachGrid();
    // Drawing on opening is silent; the messages are kept for the button.
    if (chosen >= 0) draw(false);
}

// Reads the whole table once and relies on no date order. Both dates are invalid when the element
// has no movement with a readable date, which the caller tests for.
std::pair<QDate, QDate> StockChartForm::movementSpan(const std::string& element) const {
    std::unique_ptr<dbase::Table> c =
        dbase::Table::cursorOf(masterdata::dataModuleTable(masterdata::table::tbl_Rakt_mozg));
    // The cursor takes over the shared table's settings, and a filter left on would limit the span
    // to the records it lets through.
    c->setFiltered(false);
    QDate first, last;
    for (c->first(); !c->eof(); c->next()) {
        if (c->asString("MEGN") != element) continue;
        const QDate day =
            QDate::fromString(QString::fromStdString(c->asString("DAT")), QStringLiteral("yyyy.MM.dd"));
        // An empty or malformed date is skipped, so it cannot become a bound.
        if (!day.isValid()) continue;
        if (!first.isValid() || day < first) first = day;
        if (!last.isValid() || day > last) last = day;
    }
    return {first, last};
}

void StockChartForm::FormClose() {
    detachGrid();
    if (saved_) {
        // Moving the guard out leaves saved_ empty before the restore runs, so a second close, or
        // one after a failed restore, does not restore again.
        std::unique_ptr<dbase::TableStateGuard> saved = std::move(saved_);
        saved->restore();
    }
}

void StockChartForm::BitBtn2Click() {
    draw(true);
}

// Puts the chosen element and range on the shared table, then on the grid and chart. With tell
// false each message is left out, while the early returns stay the same.
void StockChartForm::draw(bool tell) {
    const QString element = DBLookupComboBox2->currentText().trimmed();
    if (element.isEmpty()) {
        if (tell)
            ui::services().message(q("A hardver elem kiválasztása kötelező !!!"), q("Figyelem:"),
                                   ui::Button::Ok);
        return;
    }
    ui::BusyCursor busy;
    // The chart is cleared before the search, so an element that is not found leaves an empty
    // chart under its own name.
    resetChart(q(def_.title) + QStringLiteral(" - ") + DBLookupComboBox2->currentText());
    store::TDataModule2& dm = store::DataModule2();
    bool found = false;
    try {
        dm.tbl_Hardver_elem.first();
        // findKey searches by the current index, so the name index must be set first. The search
        // moves the shared table itself, and the next FormShow takes its choice from that
        // position.
        dm.tbl_Hardver_elem.setIndexName("MEGNEV");
        found = dm.tbl_Hardver_elem.findKey(dbase::KeyValue(element.toStdString()));
    } catch (const dbase::Error&) {
        if (tell) ui::services().message(q("Hiba történt !!!"), q("Figyelem:"), ui::Button::Ok);
    }
    ui::TableEvents::of(dm.tbl_Hardver_elem).refresh();
    if (!found) {
        if (tell)
            ui::services().message(q("Nem találhatók a hardver elem adatai !!!"), q("Figyelem"),
                                   ui::Button::Ok);
        return;
    }
    dbase::Table& movements = dm.tbl_Rakt_mozg;
    movements.setFilter(stockFilter(def_, DBLookupComboBox2->currentText().toStdString(),
                                    dateText(DateTimePicker1->date()).toStdString(),
                                    dateText(DateTimePicker2->date()).toStdString()));
    movements.setFiltered(true);
    ui::TableEvents::of(movements).refresh();
    // An empty result does not stop the drawing: the grid is shown empty and plot puts its note in
    // the chart.
    if (tell && movements.recordCount() == 0)
        ui::services().message(q(def_.noMatch), q("Figyelem"), ui::Button::Ok);
    movements.first();
    DBGrid1->setTable(movements);
    styleStatGrid(DBGrid1, def_.columns);
    plot(movements);
}

// The cursor copies the filter just set, so the points match the grid's rows while the grid's own
// position stays put.
void StockChartForm::plot(dbase::Table& movements) {
    std::unique_ptr<dbase::Table> c = dbase::Table::cursorOf(movements);
    // Both also ends up with KESZL here, but its branch in the loop reads its two fields by name
    // and never uses this one.
    const char* field = def_.kind == Movements::Receipts ? "BEVET"
                        : def_.kind == Movements::Issues ? "KIVET"
                                                         : "KESZL";
    for (c->first(); !c->eof(); c->next()) {
        // Each point is named by its day, written as the program writes dates.
        const QString day = QString::fromStdString(c->asString("DAT"));
        if (def_.kind == Movements::Both) {
            // Rounding comes before the test and sends halves to the even number: 2.5 gives 2 and
            // 3.5 gives 4. A quantity of 0.4 passes the filter but becomes 0 and draws no point.
            const std::int64_t in = roundHalfEven(c->asFloat("BEVET"));
            const std::int64_t out = roundHalfEven(c->asFloat("KIVET"));
            // A record gives at most one point; if both quantities are positive, the receipt is
            // drawn.
            if (in > 0)
                Chart1->addPoint(0, double(in), day, kRed,
                                 day + QStringLiteral(": ") + QString::number(in));
            else if (out > 0)
                Chart1->addPoint(1, double(out), day, kBlue,
                                 day + QStringLiteral(": ") + QString::number(out));
            continue;
        }
        // Zero is drawn here too, so a stock that runs out shows as a point on the line.
        const std::int64_t v = roundHalfEven(c->asFloat(field));
        Chart1->addPoint(0, double(v), day, kRed, day + QStringLiteral(": ") + QString::number(v));
    }
    // A range without a movement to draw says so in the chart.
    Chart1->setEmptyNote(q("A megadott időszakban nincs ábrázolható mozgás."));
    Chart1->refresh();
}

} // namespace statistics
