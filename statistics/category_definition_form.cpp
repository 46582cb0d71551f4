// The category-definition forms: see category_definition_form.h.
#include "statistics/category_definition_form.h"

#include "statistics/category_distribution_form.h"
#include "statistics/repair_categories.h"
#include "statistics/stat_parts.h"
#include "store/data_module.h"
#include "store/pack.h"
#include "ui/busy_cursor.h"
#include "ui/conversion.h"
#include "ui/enter_to_next.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/masked_input.h"
#include "ui/services.h"

#include "dbase/database.h"
#include "dbase/query.h"
#include "dbase/table.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace statistics {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

// Column names of the two scratch tables: label, count, three sums.
constexpr std::array<const char*, 5> kTmpColumns = {"CARA", "NUMA", "NUMB", "NUMC", "NUMD"};
constexpr std::array<const char*, 5> kStatTmpColumns = {"SZOV", "TAR", "BAR", "AR", "ERT"};

const std::array<const char*, 5>& columnsOf(Scratch scratch) {
    return scratch == Scratch::Tmp ? kTmpColumns : kStatTmpColumns;
}

// A sum can come back blank, which counts as 0 here so that it can be added up.
std::int64_t columnTotal(dbase::Table& result, const std::string& column) {
    return result.isBlank(column) ? 0 : result.asInt(column);
}

} // namespace

// For a field X and one sum Y this gives SELECT X, COUNT(X), SUM(Y), limited to X from :Kezd to
// :Zar with both ends included, and grouped by X. Names go into the text as they are; only the
// bounds are parameters. The definition must have a file, which BitBtn2Click() makes sure of by
// sending those without one to repairRun().
std::string categorySql(const CategoryDefinitionFormDef& def) {
    const std::string f = def.field;
    std::string select = "SELECT " + f + ", COUNT(" + f + ")";
    for (const char* s : def.sums)
        select += ", SUM(" + std::string(s) + ")";
    return select + "\nFROM " + def.file + "\nWHERE (" + f + " >= :Kezd) AND (" + f + " <= :Zar)\nGROUP BY " +
           f;
}

// Counts one category and labels it with the bounds as passed in, such as "10 - 20". Both texts
// must have gone through checkBounds() first.
CategoryRow countCategory(dbase::Database& db, const CategoryDefinitionFormDef& def, const QString& lower,
                          const QString& upper) {
    dbase::Query query(db);
    query.setSql(categorySql(def));
    // The form only adds the groups up: the engine hands over their totals as one row.
    query.setRows(dbase::Query::Rows::Totals);
    // Whole-number bounds pass through an integer, so "007" is sent as "7"; date bounds go over as
    // text.
    if (def.kind != BoundKind::Date) {
        query.setParam("Kezd", std::to_string(ui::toInt(lower)));
        query.setParam("Zar", std::to_string(ui::toInt(upper)));
    } else {
        query.setParam("Kezd", lower.toStdString());
        query.setParam("Zar", upper.toStdString());
    }
    query.open();
    dbase::Table& result = query.result();
    CategoryRow row;
    row.label = lower + QStringLiteral(" - ") + upper;
    const std::string count = std::string("COUNT OF ") + def.field;
    // Adding up over the rows gives the same result for a single totals row as for several groups,
    // and with no rows the count and sums stay at their starting values.
    for (result.first(); !result.eof(); result.next()) {
        row.count += columnTotal(result, count);
        for (std::size_t i = 0; i < def.sums.size() && i < row.sums.size(); ++i)
            row.sums[i] += columnTotal(result, std::string("SUM OF ") + def.sums[i]);
    }
    return row;
}

dbase::Table& scratchTable(Scratch scratch) {
    store::TDataModule2& dm = store::DataModule2();
    return scratch == Scratch::Tmp ? dm.tbl_tmp : dm.tbl_Stat_tmp;
}

// Writes one category as one row. Sum 0 goes to the third column, which is NUMB in one scratch
// table and BAR in the other; columns of sums the definition does not have are left unset.
void appendCategoryRow(dbase::Table& scratch, Scratch kind, const CategoryRow& row, std::size_t sums) {
    const auto& columns = columnsOf(kind);
    scratch.append();
    scratch.setString(columns[0], row.label.toStdString());
    scratch.setInt(columns[1], row.count);
    for (std::size_t i = 0; i < sums && i < row.sums.size(); ++i)
        scratch.setInt(columns[i + 2], row.sums[i]);
    scratch.post();
}

// Lays out the button strip along the top of a dialog and returns its layouts, so the caller can
// add buttons to the row and further panels below. The widgets belong to the form.
ButtonPanel buttonPanel(QDialog* form) {
    ButtonPanel f;
    f.root = new QVBoxLayout(form);
    f.root->setContentsMargins(0, 0, 0, 0);
    f.root->setSpacing(0);
    f.panel = new QFrame(form);
    f.panel->setObjectName(QStringLiteral("Panel1"));
    f.panel->setFrameShape(QFrame::StyledPanel);
    f.panel->setFixedHeight(41);
    f.row = new QHBoxLayout(f.panel);
    f.row->setContentsMargins(6, 2, 6, 2);
    f.root->addWidget(f.panel);
    return f;
}

// The definition is moved into def_, so everything below has to read def_ and not the emptied
// parameter.
CategoryDefinitionForm::CategoryDefinitionForm(CategoryDefinitionFormDef def, ui::FormHost& host,
                                               QWidget* parent)
    : QDialog(parent), def_(std::move(def)), host_(host) {
    setWindowTitle(q(def_.wording->caption));
    setProperty("formClass", QStringLiteral("T") + q(def_.form));
    setFixedDialog(this, 306, 233);

    const ButtonPanel frame = buttonPanel(this);
    QVBoxLayout* root = frame.root;
    QFrame* panel = frame.panel;
    QHBoxLayout* top = frame.row;
    auto* make = new QPushButton(q("Elkészít"), panel);
    make->setObjectName(QStringLiteral("BitBtn2"));
    ui::setHint(make, q(def_.wording->hint));
    top->addWidget(make);
    top->addStretch();
    QPushButton* finish = finishButton(panel);
    top->addWidget(finish);

    QFrame* lower = lowerPanel(this);
    auto* grid = new QGridLayout(lower);
    grid->setContentsMargins(12, 8, 12, 8);
    // Nine digit places with a space as the blank character; Amount keeps this mask, which is why
    // its case below changes nothing. The character after the semicolon is what an unfilled place
    // shows.
    QString mask = QStringLiteral("999999999; ");
    switch (def_.kind) {
    case BoundKind::Date:
        mask = QStringLiteral("####.##.##; ");
        break;
    case BoundKind::Number:
        mask = QStringLiteral("999999999;_");
        break;
    case BoundKind::RepairDate:
        mask = QStringLiteral("9999.99.99; ");
        break;
    case BoundKind::Days:
        mask = QStringLiteral("999;_");
        break;
    case BoundKind::Amount:
        break;
    }
    // Row k has its lower bound at edits_[2k] and its upper at edits_[2k + 1], and the checks rely
    // on this. For the third row, k = 2, these are edits_[4] and edits_[5], named MaskEdit5 and
    // MaskEdit6. Labels 1 to 5 are the row numbers, 6 to 10 the dashes.
    for (int k = 0; k < 5; ++k) {
        auto* number = new QLabel(QString::number(k + 1) + QStringLiteral("."), lower);
        number->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        auto* dash = new QLabel(QStringLiteral("-"), lower);
        dash->setObjectName(QStringLiteral("Label%1").arg(k + 6));
        grid->addWidget(number, k, 0);
        for (int side = 0; side < 2; ++side) {
            auto* edit = new QLineEdit(lower);
            edit->setObjectName(QStringLiteral("MaskEdit%1").arg(2 * k + side + 1));
            edit->setInputMask(mask);
            // A number bound keeps what is typed: "1 5", "12 5" or "1,5" is refused, not read as 15 or 12.
            if (!isDateKind()) ui::keepTypedText(edit);
            ui::enterToNext(edit);
            edits_[std::size_t(2 * k + side)] = edit;
            grid->addWidget(edit, k, side == 0 ? 1 : 3);
        }
        grid->addWidget(dash, k, 2);
    }
    root->addWidget(lower, 1);
    // Tabbing goes from lower to upper bound and then to the next row.
    for (std::size_t i = 1; i < edits_.size(); ++i)
        setTabOrder(edits_[i - 1], edits_[i]);

    connect(make, &QPushButton::clicked, this, ui::guarded(make, [this](auto&&...) { BitBtn2Click(); }));
    connect(finish, &QPushButton::clicked, this, &QDialog::reject);
}

// The edits are emptied before the dialog appears, so bounds from an earlier showing do not come
// back.
void CategoryDefinitionForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void CategoryDefinitionForm::FormShow() {
    for (QLineEdit* e : edits_)
        e->clear();
    edits_.front()->setFocus();
}

// Takes an index from 0 to 9. Dates use displayText() because QLineEdit::text() strips the mask's
// blanks, and with them the gaps that repairRun() looks for.
QString CategoryDefinitionForm::rawBound(int edit) const {
    // A date as the mask shows it; a number as typed, trimmed, its gaps and stray characters kept.
    if (isDateKind()) return edits_[std::size_t(edit)]->displayText();
    return ui::maskedText(edits_[std::size_t(edit)]);
}

QString CategoryDefinitionForm::bound(int edit) const {
    return rawBound(edit).trimmed();
}

// An untouched date edit shows four blanks, a point, two blanks, a point and two blanks; trimmed,
// that leaves ".  .", which is 4 characters.
bool CategoryDefinitionForm::isEmptyBound(const QString& text) const {
    return isDateKind() ? text.size() == 4 : text.isEmpty();
}

bool CategoryDefinitionForm::isDateKind() const {
    return def_.kind == BoundKind::Date || def_.kind == BoundKind::RepairDate;
}

// Returns false every time, so a check can show its message and fail in one statement.
bool CategoryDefinitionForm::refuse(const char* text) {
    ui::services().message(q(text), q("Hiba:"), ui::Button::Ok);
    return false;
}

// Refuses an empty form first, then goes through the rows from the top and stops at the first one
// that is half filled or reversed. On success used_ tells which rows to count.
bool CategoryDefinitionForm::checkBounds() {
    const CategoryWording& w = *def_.wording;
    bool any = false;
    for (int i = 0; i < 10; ++i)
        any = any || !isEmptyBound(bound(i));
    if (!any) return refuse(w.nothingEntered);
    used_ = {};
    // Collected locally and copied to used_ only after all five rows pass, so a refusal in row 3
    // does not leave rows 1 and 2 marked.
    std::array<bool, 5> used{};
    for (int k = 0; k < 5; ++k) {
        const QString lower = bound(2 * k), upper = bound(2 * k + 1);
        const bool noLower = isEmptyBound(lower), noUpper = isEmptyBound(upper);
        // An empty row is no error, so rows 1 and 3 may be filled with row 2 left out.
        if (noLower && noUpper) continue;
        if (noLower != noUpper) return refuse(w.boundMissing);
        // A number bound is digits only: a gap, sign, comma or point raises the bound's message.
        const bool above = isDateKind() ? lower > upper
                                        : *ui::typedWholeNumber(edits_[std::size_t(2 * k)]) >
                                              *ui::typedWholeNumber(edits_[std::size_t(2 * k + 1)]);
        // Dates compare as text, which works because year, month and day stand in that order at
        // fixed width: "2005.02.10" sorts before "2005.11.01". Numbers compare by value, since as
        // text "9" would come after "10". Equal bounds pass.
        if (above) return refuse(w.lowerAboveUpper);
        used[std::size_t(k)] = true;
    }
    used_ = used;
    return true;
}

// A definition without a file goes to repairRun(). Otherwise each used row is counted here and
// stored in the scratch table before the result form is shown.
void CategoryDefinitionForm::BitBtn2Click() {
    if (!def_.file) {
        repairRun();
        return;
    }
    // Checked before the scratch table is cleared, so a refusal leaves the rows of the last run in
    // place.
    if (!checkBounds()) return;
    dbase::Table& scratch = scratchTable(def_.scratch);
    // Rows of an earlier run that cannot be removed must not pass for this run's: stop here.
    if (!store::ClearTmpTable(scratch, QStringLiteral("Tmp_STAT:"), QStringLiteral("STAT:"))) return;
    dbase::Database& db = store::DataModule2().database();
    for (int k = 0; k < 5; ++k) {
        if (!used_[std::size_t(k)]) continue;
        const CategoryRow row = countCategory(db, def_, bound(2 * k), bound(2 * k + 1));
        appendCategoryRow(scratch, def_.scratch, row, def_.sums.size());
    }
    host_.show(q(def_.result));
}

// Counts nothing itself: it writes one labelled row per category with its sums at zero and hands
// the bounds to the result form. That form can be missing from the host, hence the null tests
// around CategoryBounds.
void CategoryDefinitionForm::repairRun() {
    const CategoryWording& w = *def_.wording;
    auto* result = host_.form<CategoryDistributionForm>(q(def_.result));
    const bool date = def_.kind == BoundKind::RepairDate;
    std::array<QString, 10> raw;
    std::array<bool, 10> filled{};
    for (int i = 0; i < 10; ++i) {
        raw[std::size_t(i)] = rawBound(i);
        const QString t = raw[std::size_t(i)].trimmed();
        // The date edits: steps of the check take only the empty mask ".  ." as unfilled from here on.
        filled[std::size_t(i)] = date ? t != QStringLiteral(".  .") : !t.isEmpty();
    }
    // Engaged only once clearing begins, and ended either by busy.reset() or by leaving the
    // function on an early return.
    std::optional<ui::BusyCursor> busy;
    const auto clearScratch = [&] {
        busy.emplace();
        return store::ClearTmpTable(scratchTable(def_.scratch), QStringLiteral("Tmp_STAT:"),
                                    QStringLiteral("STAT:"));
    };
    if (date) {
        if (!checkBounds()) return;
        // The scratch table is emptied before the characters are checked: a refusal leaves it empty.
        if (!clearScratch()) return;
        // The last run's bounds go first, so a refusal further down cannot leave them beside an
        // emptied table.
        if (result) result->CategoryBounds = {};
        // The untrimmed text is searched, so a gap at either end counts too: "2005. 2.10" and
        // "2005.02.1 " are both refused.
        for (std::size_t i = 0; i < 10; ++i)
            if (filled[i] && raw[i].contains(QLatin1Char(' '))) {
                refuse(w.digitsOnly);
                return;
            }
        // A bound the mask lets through but that names no day (2005.02.30) stops the run here.
        for (std::size_t i = 0; i < 10; ++i)
            if (filled[i]) ui::toDate(raw[i], edits_[i]);
    } else {
        // Here all checks come before the clearing, unlike the date branch, so a refusal leaves
        // the scratch table as it was.
        if (std::none_of(filled.begin(), filled.end(), [](bool f) { return f; })) {
            refuse(w.nothingEntered);
            return;
        }
        for (std::size_t k = 0; k < 5; ++k)
            if (filled[2 * k] != filled[2 * k + 1]) {
                refuse(w.boundMissing);
                return;
            }
        if (result) result->CategoryBounds = {};
        // Unfilled edits are passed over. A gap inside a number, as in "1 5", fails because the
        // space is no digit.
        for (std::size_t i = 0; i < 10; ++i)
            if (filled[i] &&
                (ui::typedPastLastPlace(edits_[i]) ||
                 std::any_of(raw[i].cbegin(), raw[i].cend(), [](QChar c) { return c < u'0' || c > u'9'; }))) {
                refuse(w.digitsOnly);
                return;
            }
        // Runs after the digit check, so the texts can be compared as numbers: 9 to 10 passes, 10
        // to 9 is refused.
        for (std::size_t k = 0; k < 5; ++k)
            if (filled[2 * k] && filled[2 * k + 1] &&
                ui::toInt(raw[2 * k].trimmed(), edits_[2 * k]) >
                    ui::toInt(raw[2 * k + 1].trimmed(), edits_[2 * k + 1])) {
                refuse(w.lowerAboveUpper);
                return;
            }
        if (!clearScratch()) return;
    }
    // The bounds as the labels use them: the repair date's as typed, the days' trimmed.
    BoundTexts bounds;
    // Only rows with both bounds are marked. With rows 1 and 3 filled, bounds 0, 1, 4 and 5 are
    // set and the rest stay empty, so positions still match the edits.
    std::array<bool, 5> used{};
    for (std::size_t k = 0; k < 5; ++k) {
        if (!filled[2 * k] || !filled[2 * k + 1]) continue;
        used[k] = true;
        for (std::size_t side = 0; side < 2; ++side)
            bounds[2 * k + side] = date ? raw[2 * k + side] : raw[2 * k + side].trimmed();
    }
    used_ = used;
    dbase::Table& scratch = scratchTable(def_.scratch);
    {
        // All category rows are written in one unit of work and committed together; the block
        // closes it before the result form opens.
        dbase::UnitOfWork work(store::DataModule2().database());
        for (std::size_t k = 0; k < 5; ++k) {
            if (!used[k]) continue;
            scratch.append();
            // These column names are those of the Tmp scratch table, so a definition without a
            // file has to use Scratch::Tmp.
            scratch.setString("CARA", repairCategoryLabel(bounds[2 * k], bounds[2 * k + 1]).toStdString());
            for (const char* column : {"NUMB", "NUMC", "NUMD"})
                scratch.setInt(column, 0);
            scratch.post();
        }
        work.commit();
    }
    // Handed over only after the rows are committed, and before the form is shown, so that bounds
    // and rows belong to the same run.
    if (result) result->CategoryBounds = bounds;
    busy.reset();
    host_.show(q(def_.result));
}

} // namespace statistics
