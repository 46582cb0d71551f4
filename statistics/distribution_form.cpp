// The distribution forms: see distribution_form.h.
#include "statistics/distribution_form.h"

#include "statistics/share_forms.h"
#include "statistics/tally.h"
#include "store/data_module.h"
#include "store/share.h"
#include "ui/db_grid.h"
#include "ui/error_handler.h"
#include "ui/hints.h"
#include "ui/table_events.h"

#include "dbase/query.h"
#include "dbase/record.h"
#include "dbase/table.h"
#include "dbase/file_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace statistics {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// The order is a rule: these are totals 1 to 3 and titles 1 to 3 of a member, after the count at
// 0. distributionTotals and DBGrid1DblClick both depend on it.
const char* const kSumFields[] = {"SUMNETT", "SUMAFA", "SUMBR"};

} // namespace

// For the file Hardver, grouped and counted by ESZKTIP, the lines are "SELECT ESZKTIP,
// COUNT(ESZKTIP)", "FROM Hardver" and "GROUP BY ESZKTIP". The names go in unquoted, so the
// definition must hold plain field and file names.
std::string distributionSql(const DistributionFormDef& def) {
    std::string fields;
    for (const char* f : def.groupBy)
        fields += (fields.empty() ? "" : ", ") + std::string(f);
    std::string select =
        "SELECT " + fields + (def.groupBy.size() == 1 ? ",  " : ", ") + "COUNT(" + def.countField + ")";
    if (def.invoiceSums)
        for (const char* s : kSumFields)
            select += ", SUM(" + std::string(s) + ")";
    return select + "\nFROM " + def.file + "\nGROUP BY " + fields;
}

// This is the name the engine gives the count column of the result. Filter, totals and double
// click all take it from here, so it has to follow the engine's spelling.
std::string countColumn(const DistributionFormDef& def) {
    return std::string("COUNT OF ") + def.countField;
}

// The row count comes from recordCount(), so the caller sets the filter before calling. The sums
// do not rely on the filter, as the loop applies the same condition itself.
DistributionTotals distributionTotals(dbase::Table& result, const DistributionFormDef& def) {
    DistributionTotals t;
    t.rows = result.recordCount();
    // The pointers refer to field definitions of the result, which must stay open during the walk.
    // Position i here is position i in totals.
    std::vector<const dbase::FieldDef*> columns{&result.field(countColumn(def))};
    if (def.invoiceSums)
        for (const char* s : kSumFields)
            columns.push_back(&result.field(std::string("SUM OF ") + s));
    // The rows the filter lets through are those of a count above 0: read them straight from the
    // result's records, exactly, without moving its cursor.
    const dbase::FileView file = result.fileView();
    for (std::uint32_t r = 1; r <= file.recordCount(); ++r) {
        const char* rec = file.record(r);
        // COUNT of a field passes over blanks, so the group of blank values has count 0 and is
        // left out together with its sums. Groups with counts 5, 0 and 3 give a total of 8.
        if (dbase::rec::wholeNumber(rec, *columns[0]).value_or(0) <= 0) continue;
        for (std::size_t i = 0; i < columns.size(); ++i)
            t.totals[i] += dbase::rec::wholeNumber(rec, *columns[i]).value_or(0);
    }
    return t;
}

DistributionForm::DistributionForm(DistributionFormDef def, ui::FormHost& host, QWidget* parent)
    : QDialog(parent), def_(std::move(def)), host_(host) {
    setWindowTitle(q(def_.caption));
    setProperty("formClass", def_.classSpelling ? q(def_.classSpelling) : QStringLiteral("T") + q(def_.form));
    setFixedDialog(this, def_.size.width(), def_.size.height());
    const StatFrame frame = statFrame(this, q(def_.heading), false, true);
    Label2 = frame.count;
    QVBoxLayout* root = frame.root;
    QFrame* lower = lowerPanel(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(4, 4, 4, 4);
    DBGrid1 = new ui::DbGrid(lower);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    const QString hint = q("Dupla click: %1 az egészhez viszonyítva").arg(q(def_.hintSubject));
    ui::setHint(DBGrid1, hint + QStringLiteral("|") + hint + QStringLiteral(" !"));
    lowerLayout->addWidget(DBGrid1);
    root->addWidget(lower, 1);

    // While no query is open the grid shows an empty table of the member's columns.
    std::vector<ResultColumn> columns;
    // Only the field names matter here: the table stays without rows, so type C and width 1 serve
    // for each column.
    for (const StatColumn& c : def_.columns)
        columns.push_back({c.field, 'C', 1});
    empty_ = ResultTable(columns).open();
    DBGrid1->setTable(*empty_);
    styleStatGrid(DBGrid1, def_.columns);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            ui::guarded(DBGrid1, [this](const QModelIndex&) { DBGrid1DblClick(); }));
}

// This covers a form destroyed while its query is still open; after a normal close query_ is
// already null and the call does nothing.
DistributionForm::~DistributionForm() {
    detachGrid();
}

// The query runs before the base handler, and it runs anew at each showing, so the grid reflects
// the files as they are then.
void DistributionForm::showEvent(QShowEvent* event) {
    ui::guard(this, [this] { FormShow(); });
    QDialog::showEvent(event);
}

void DistributionForm::done(int result) {
    FormClose();
    QDialog::done(result);
}

// The order matters: the grid leaves the result first, then the table events let go of it, and
// only then is the query that owns it destroyed. The active() test covers a query whose open()
// failed and which has no result to release.
void DistributionForm::detachGrid() {
    if (!query_) return;
    DBGrid1->setTable(*empty_);
    styleStatGrid(DBGrid1, def_.columns);
    if (query_->active()) ui::TableEvents::release(query_->result());
    query_.reset();
}

// The old result goes first, and totals and label are set to zero before the new query opens. If
// opening throws, the form shows "0" and a double click is refused instead of using old totals.
void DistributionForm::FormShow() {
    detachGrid();
    totals_ = {};
    Label2->setText(QStringLiteral("0"));
    query_ = std::make_unique<dbase::Query>(store::DataModule2().database());
    query_->setSql(distributionSql(def_));
    query_->open();
    dbase::Table& result = query_->result();
    // The column name contains blanks, so the filter needs the brackets: "[COUNT OF ESZKTIP] > 0".
    // It must be on before the label and the totals read recordCount().
    result.setFilter(std::string("[").append(countColumn(def_)).append("] > 0"));
    result.setFiltered(true);
    Label2->setText(QString::number(result.recordCount()));
    totals_ = distributionTotals(result, def_);
    DBGrid1->setTable(result);
    styleStatGrid(DBGrid1, def_.columns);
}

void DistributionForm::FormClose() {
    detachGrid();
}

// A label of "0" stands for a result without rows. Refusing then also means that the whole passed
// to the share form is above 0, since each row let through has a count of at least 1.
void DistributionForm::DBGrid1DblClick() {
    if (Label2->text() == QLatin1String("0") || !query_ || !query_->active()) {
        ui::services().message(q(store::ShareRefusedText), q(store::ShareRefusedCaption), ui::Button::Ok);
        return;
    }
    // Value and measures are read from the current record of the result, so they belong to the row
    // the cursor is on.
    dbase::Table& r = query_->result();
    const QString value = QString::fromStdString(valueText(r, def_.valueField));
    const std::int64_t count = r.asInt(countColumn(def_));
    if (!def_.invoiceSums) {
        // The part and the whole are passed as counts: a row with 5 in a result whose counts add
        // up to 20 passes 5 and 20.
        showShare(host_, ShareOfWhole{q(def_.shareHeading), value, count, totals_.totals[0],
                                      q(def_.wholeCaption), q(def_.sliceLabel), q(def_.titles[0])});
        return;
    }
    FourMeasureShare share{q(def_.shareHeading), value, q(def_.sliceLabel), {}};
    for (std::size_t i = 0; i < 4; ++i) {
        // Index 0 is the count, and the sums are shifted by one: i = 1 reads "SUM OF SUMNETT" and
        // i = 3 reads "SUM OF SUMBR", each paired with the total and title of the same index.
        const std::string column = i == 0 ? countColumn(def_) : std::string("SUM OF ") + kSumFields[i - 1];
        // A blank sum becomes 0 here, as it does in distributionTotals, so part and whole treat
        // blanks alike.
        share.measures[i] =
            Measure{r.isBlank(column) ? 0 : r.asInt(column), totals_.totals[i], q(def_.titles[i])};
    }
    showFourMeasures(host_, share);
}

} // namespace statistics
