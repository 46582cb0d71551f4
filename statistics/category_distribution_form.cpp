// The category-distribution forms: see category_distribution_form.h.
#include "statistics/category_distribution_form.h"

#include "statistics/distribution_chart_form.h"
#include "statistics/share_forms.h"
#include "statistics/tally.h"
#include "store/data_module.h"
#include "store/share.h"
#include "ui/busy_cursor.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"

#include "dbase/table.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace statistics {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// A blank cell counts as 0, so a measure that appendCategoryRow left blank adds nothing to a
// total.
std::int64_t wholeOf(const dbase::Table& t, const char* column) {
    return t.isBlank(column) ? 0 : t.asInt(column);
}

} // namespace

// def is moved into def_, so the body must read def_ and not the emptied parameter.
CategoryDistributionForm::CategoryDistributionForm(CategoryDistributionFormDef def, ui::FormHost& host,
                                                   QWidget* parent)
    : QDialog(parent), def_(std::move(def)), host_(host) {
    setWindowTitle(q(def_.caption));
    setProperty("formClass", QStringLiteral("T") + q(def_.form));
    setFixedDialog(this, def_.size.width(), def_.size.height());
    const StatFrame frame = statFrame(this, q(def_.heading), false, true);
    Label2 = frame.count;
    QVBoxLayout* root = frame.root;
    // "Diagram" stands left of "Befejezés" in the top panel; a member without a chart has none.
    if (chartKeyOf(def_.form)) {
        auto* panel = root->itemAt(0)->widget();
        BitBtn2 = new QPushButton(q("Diagram"), panel);
        BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
        ui::setHint(BitBtn2, q("Diagram készítése az adatokról !"));
        auto* row = static_cast<QHBoxLayout*>(panel->layout());
        // Inserting at count() - 1 puts the button before the row's last item: with one item
        // there, the index is 0.
        row->insertWidget(row->count() - 1, BitBtn2);
        connect(BitBtn2, &QPushButton::clicked, this,
                ui::guarded(BitBtn2, [this](auto&&...) { BitBtn2Click(); }));
    }
    QFrame* lower = lowerPanel(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(4, 4, 4, 4);
    DBGrid1 = new ui::DbGrid(lower);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    if (def_.gridHint) ui::setHint(DBGrid1, q(def_.gridHint));
    lowerLayout->addWidget(DBGrid1);
    root->addWidget(lower, 1);
    if (def_.repairScan != RepairScan::None) {
        // A repair member gets a table without rows to show while it is hidden. Its field names
        // must be those of def_.columns, as styleStatGrid is applied to it too. The early return
        // leaves the double click unconnected, since these members carry no share texts.
        empty_ = ResultTable({{"CARA", 'C', 1}, {"NUMB", 'N', 1}, {"NUMC", 'N', 1}, {"NUMD", 'N', 1}}).open();
        DBGrid1->setTable(*empty_);
        styleStatGrid(DBGrid1, def_.columns);
        return;
    }
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            ui::guarded(DBGrid1, [this](const QModelIndex&) { DBGrid1DblClick(); }));
}

CategoryDistributionForm::~CategoryDistributionForm() {
    FormClose();
}

dbase::Table& CategoryDistributionForm::rows() const {
    return scratchTable(def_.scratch);
}

void CategoryDistributionForm::showEvent(QShowEvent* event) {
    ui::guard(this, [this] { FormShow(); });
    QDialog::showEvent(event);
}

void CategoryDistributionForm::hideEvent(QHideEvent* event) {
    FormClose();
    QDialog::hideEvent(event);
}

void CategoryDistributionForm::FormClose() {
    if (!empty_) return;
    // The grid leaves the scratch table before its index is put back. Running this twice, on hide
    // and again from the destructor, is harmless: resetting an empty optional does nothing. empty_
    // is set for repair members only, so the others return at once.
    DBGrid1->setTable(*empty_);
    styleStatGrid(DBGrid1, def_.columns);
    keptIndex_.reset(); // the scratch table's index as it was when the form was shown
}

void CategoryDistributionForm::countRepairs() {
    dbase::Table& tmp = rows();
    store::TDataModule2& dm = store::DataModule2();
    // The index state must be saved before setIndexName changes it. A second show without a close
    // in between keeps the first saved state, not "CARA".
    if (!keptIndex_) keptIndex_.emplace(tmp, dbase::Keep::Index);
    tmp.setIndexName("CARA");
    ui::BusyCursor busy;
    // The log's record count comes from the counting pass itself: counting the records apart would
    // read the whole file a second time, record by record.
    std::int64_t shown = 0;
    const std::array<RepairCount, 5> counts =
        countRepairCategories(dm.tbl_Jav_karb, def_.repairScan, CategoryBounds, &shown);
    Label2->setText(QString::number(shown));
    const bool days = def_.repairScan == RepairScan::Days;
    addRepairCounts(
        tmp, CategoryBounds, counts,
        [days] {
            if (days) ui::services().inform(q(" HAHÓ NINCS ILYEN REKORD !!!"), ui::applicationTitle());
        },
        [] { ui::services().message(q("Hiba történt !!!"), q("Figyelem:"), ui::Button::Ok); });
    DBGrid1->setTable(tmp);
    styleStatGrid(DBGrid1, def_.columns);
}

void CategoryDistributionForm::FormShow() {
    if (def_.repairScan != RepairScan::None) {
        countRepairs();
        return;
    }
    dbase::Table& t = rows();
    totals_ = {};
    // totals_[i] sums column i + 1, as column 0 is the label. Rows with counts 3 and 5 give
    // totals_[0] = 8, which Label2 shows. Four columns fill three totals and leave totals_[3] at
    // 0. The whole is the sum of the categories, so a record inside two overlapping pairs counts
    // twice.
    for (t.first(); !t.eof(); t.next())
        for (std::size_t i = 0; i < def_.columns.size() - 1 && i < totals_.size(); ++i)
            totals_[i] += wholeOf(t, def_.columns[i + 1].field);
    t.first();
    Label2->setText(QString::number(totals_[0]));
    DBGrid1->setTable(t);
    styleStatGrid(DBGrid1, def_.columns);
}

void CategoryDistributionForm::DBGrid1DblClick() {
    if (def_.repairScan != RepairScan::None) return;
    // With a total of 0 there is no whole to relate a category to, so the user gets a message
    // instead of a share form.
    if (Label2->text().toLongLong() == 0) {
        ui::services().message(q(store::ShareRefusedText), q(store::ShareRefusedCaption), ui::Button::Ok);
        return;
    }
    // The chosen category is the table's current record; the index passed by the double click is
    // not used.
    const dbase::Table& t = rows();
    const QString label = QString::fromStdString(t.asString(def_.columns[0].field));
    if (!def_.fourMeasures) {
        showShare(host_,
                  ShareOfWhole{q(def_.shareHeading), label, wholeOf(t, def_.columns[1].field), totals_[0],
                               q(def_.wholeCaption), q(def_.sliceLabel), q(def_.titles[0])});
        return;
    }
    FourMeasureShare share{q(def_.shareHeading), label, q(def_.sliceLabel), {}};
    for (std::size_t i = 0; i < 4 && i + 1 < def_.columns.size(); ++i)
        share.measures[i] = Measure{wholeOf(t, def_.columns[i + 1].field), totals_[i], q(def_.titles[i])};
    showFourMeasures(host_, share);
}

void CategoryDistributionForm::BitBtn2Click() {
    const ChartKeyDef* entry = chartKeyOf(def_.form);
    if (!entry) return;
    auto* chart = host_.form<DistributionChartForm>(q(entry->chart));
    // The chart form is looked up only on the click, and nothing opens when the host has none
    // under that name. openFor comes before show, so the form knows its key before it appears.
    if (!chart) return;
    chart->openFor(*entry);
    host_.show(*chart);
}

} // namespace statistics
