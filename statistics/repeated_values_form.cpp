// TForm199, the repeated reference values: see repeated_values_form.h.
#include "statistics/repeated_values_form.h"

#include "statistics/stat_parts.h"
#include "statistics/tally.h"
#include "store/data_module.h"
#include "ui/busy_cursor.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/table_events.h"

#include "dbase/query.h"
#include "dbase/table.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace statistics {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// `field` is used both in the SQL text and as a grid column. `count` has to be exactly the name
// that the query result gives its COUNT column, because the filter and the grid both refer to it.
struct Block {
    const char* heading;
    const char* file;
    const char* field;
    const char* title;
    const char* count; // the count column
};

// The array size must equal TForm199::kBlocks, since the loops index it up to that number. An
// entry fewer than nine would leave null pointers at the end.
const std::array<Block, 9>& blocks() {
    static const std::array<Block, 9> b = {{
        {"HW eszköz típus", "T_eszktip", "ESZKTIP", "Eszköz típus", "COUNT OF ESZKTIP"},
        {"HW eszköz jellemző", "Heszkjtip", "HESZKJTIP", "HW eszköz jellemző", "COUNT OF HESZKJTIP"},
        {"HW elem típus", "T_Elemtip", "ELEMTIP", "HW elem típus", "COUNT OF ELEMTIP"},
        {"HW elem jellemző", "Heljtip", "HELJTIP", "HW elem jellemző", "COUNT OF HELJTIP"},
        {"SW típus", "Szoftv_tip", "SZTIP", "SW típus", "COUNT OF SZTIP"},
        {"SW kiadás", "Szoftv_kiadas", "KIADAS", "SW kiadás", "COUNT OF KIADAS"},
        {"Licenc típus", "Szoftv_lictip", "LICTIP", "Licenc típus", "COUNT OF LICTIP"},
        {"Licenc konstrukció", "Szoftv_lkonstr", "LKONSTR", "Licenc konstrukció", "COUNT OF LKONSTR"},
        {"Licenc mértékegység", "Szoftv_megys", "MEGYS", "Licenc mértékegység", "COUNT OF MEGYS"},
    }};
    return b;
}

// The same two columns fit both the query result and the empty table of a block, as both use the
// names held in the Block.
std::vector<StatColumn> blockColumns(const Block& b) {
    return {{b.field, b.title, 600, false}, {b.count, "Tárolva", 120, true}};
}

} // namespace

TForm199::TForm199(QWidget* parent) : QDialog(parent) {
    setWindowTitle(q("Többszörösen tárolt adatrekordok megjelenítése:"));
    setFixedDialog(this, 842, 552);
    const StatFrame frame =
        statFrame(this, q("Többszörösen tárolt rekordok száma"), true, false, "Label20", "Label21");
    Label21 = frame.count;
    BitBtn2 = frame.collect;
    QVBoxLayout* root = frame.root;
    connect(BitBtn2, &QPushButton::clicked, this,
            ui::guarded(BitBtn2, [this](auto&&...) { BitBtn2Click(); }));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // Made without a parent; setWidget below passes ownership to the scroll area, once the layout
    // is filled.
    auto* lower = new QFrame;
    lower->setObjectName(QStringLiteral("Panel2"));
    auto* body = new QVBoxLayout(lower);
    body->addWidget(navyLabel(lower, "Label1", q("Többszörösen tárolt adatok:")));
    // The object names follow from n: headings are Label2 to Label10, counts Label11 to Label19
    // and grids DBGrid1 to DBGrid9. For n = 0 that is Label2, Label11 and DBGrid1. Label20 and
    // Label21 are taken by the frame at the top, so a tenth block would collide with them.
    for (int n = 0; n < kBlocks; ++n) {
        const Block& b = blocks()[std::size_t(n)];
        auto* head = new QHBoxLayout;
        head->addWidget(
            navyLabel(lower, QStringLiteral("Label%1").arg(n + 2).toLatin1().constData(), q(b.heading)));
        head->addStretch();
        counts_[std::size_t(n)] = blueLabel(
            lower, QStringLiteral("Label%1").arg(n + 11).toLatin1().constData(), QStringLiteral("0"));
        head->addWidget(counts_[std::size_t(n)]);
        body->addLayout(head);
        auto* grid = new ui::DbGrid(lower);
        grid->setObjectName(QStringLiteral("DBGrid%1").arg(n + 1));
        grid->setFixedHeight(80);
        // Keeps the grid supplied with a table of the right column names until a query has run,
        // and again after FormClose.
        empty_[std::size_t(n)] = ResultTable({{b.field, 'C', 1}, {b.count, 'N', 1}}).open();
        grid->setTable(*empty_[std::size_t(n)]);
        styleStatGrid(grid, blockColumns(b));
        grids_[std::size_t(n)] = grid;
        body->addWidget(grid);
    }
    scroll->setWidget(lower);
    root->addWidget(scroll, 1);
}

// The grids must let go of the query results before the members that own them are destroyed.
TForm199::~TForm199() {
    FormClose();
}

void TForm199::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// Qt ends a dialog here on accept as well as on reject, so the query results are given up at each
// closing.
void TForm199::done(int result) {
    FormClose();
    QDialog::done(result);
}

// Resets only the figures and the button; the results of an earlier showing are dropped by
// FormClose.
void TForm199::FormShow() {
    Label21->setText(QStringLiteral("0"));
    for (QLabel* count : counts_)
        count->setText(QStringLiteral("0"));
    BitBtn2->setEnabled(true);
}

// For each block that has a query, the grid goes back to its empty table before the result is
// released and destroyed, so that it never refers to a table that is gone. Blocks without a query
// are passed over, which makes a second call harmless.
void TForm199::FormClose() {
    for (int n = 0; n < kBlocks; ++n) {
        auto& query = queries_[std::size_t(n)];
        if (!query) continue;
        const Block& b = blocks()[std::size_t(n)];
        grids_[std::size_t(n)]->setTable(*empty_[std::size_t(n)]);
        styleStatGrid(grids_[std::size_t(n)], blockColumns(b));
        if (query->active()) ui::TableEvents::release(query->result());
        query.reset();
    }
}

void TForm199::BitBtn2Click() {
    ui::BusyCursor busy;
    // Drops earlier results first, so each block starts from its empty table.
    FormClose();
    std::int64_t total = 0;
    for (int n = 0; n < kBlocks; ++n) {
        const Block& b = blocks()[std::size_t(n)];
        auto query = std::make_unique<dbase::Query>(store::DataModule2().database());
        // For the first block this gives SELECT ESZKTIP, COUNT(ESZKTIP) FROM T_eszktip GROUP BY
        // ESZKTIP: one row per distinct value with the number of its records. The names come only
        // from the constant blocks.
        query->setSql(std::string("SELECT ") + b.field + ",  COUNT(" + b.field + ")\nFROM " + b.file +
                      "\nGROUP BY " + b.field);
        query->open();
        dbase::Table& r = query->result();
        // The filter has to be on before recordCount is read, so that only repeated values count:
        // groups of 3, 1 and 2 records leave two rows.
        r.setFilter(std::string("[") + b.count + "] > 1");
        r.setFiltered(true);
        counts_[std::size_t(n)]->setText(QString::number(r.recordCount()));
        // Adds up repeated values, not their records: a value stored three times adds 1 to the
        // total.
        total += r.recordCount();
        grids_[std::size_t(n)]->setTable(r);
        styleStatGrid(grids_[std::size_t(n)], blockColumns(b));
        // The grid shows a table that belongs to the query, so the query must live on in the
        // member. Moving the pointer does not move the Query, and `r` stays valid.
        queries_[std::size_t(n)] = std::move(query);
    }
    Label21->setText(QString::number(total));
    // Reached only when all nine queries succeeded; after an error this function has not disabled
    // the button, and the user can try again until the form is closed.
    BitBtn2->setEnabled(false);
}

} // namespace statistics
