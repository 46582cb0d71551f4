// The summary forms: see summary_form.h.
#include "statistics/summary_form.h"

#include "statistics/stat_parts.h"
#include "store/data_module.h"
#include "ui/busy_cursor.h"
#include "ui/error_handler.h"

#include "dbase/table.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace statistics {

namespace {

// Captions and headings hold UTF-8 text, unlike the object names, which are read as Latin-1.
QString q(const char* s) {
    return QString::fromUtf8(s);
}

constexpr int kRowHeight = 17;

} // namespace

SummaryForm::SummaryForm(SummaryDef def, QWidget* parent) : QDialog(parent), def_(std::move(def)) {
    setWindowTitle(q(def_.caption));
    const int columns = def_.leftColumnRows > 0 ? 2 : 1;
    // The taller column sets the height: 20 rows with leftColumnRows 12 give max(12, 8) = 12, so
    // 41 + 24 + 12 * 17 = 269.
    const int rowsShown =
        columns == 2 ? std::max<int>(def_.leftColumnRows, int(def_.rows.size()) - def_.leftColumnRows)
                     : int(def_.rows.size());
    setFixedDialog(this, columns == 2 ? 900 : 480, 41 + 24 + rowsShown * kRowHeight);
    const StatFrame frame = statFrame(this, q(def_.heading), true);
    Label2 = frame.count;
    BitBtn2 = frame.collect;
    QVBoxLayout* root = frame.root;
    connect(BitBtn2, &QPushButton::clicked, this,
            ui::guarded(BitBtn2, [this](auto&&...) { BitBtn2Click(); }));
    QFrame* lower = lowerPanel(this);
    auto* grid = new QGridLayout(lower);
    grid->setVerticalSpacing(1);
    // Each row takes a caption cell and a value cell. With leftColumnRows 12, row 14 lands in grid
    // row 2, columns 2 and 3.
    for (int i = 0; i < int(def_.rows.size()); ++i) {
        const SummaryRowDef& r = def_.rows[std::size_t(i)];
        const bool right = columns == 2 && i >= def_.leftColumnRows;
        const int gridRow = right ? i - def_.leftColumnRows : i;
        const int gridCol = right ? 2 : 0;
        grid->addWidget(navyLabel(lower, "", q(r.caption)), gridRow, gridCol);
        // The label name given here is the key by which valueLabel finds the widget again, so it
        // must be unique within a definition.
        QLabel* value = blueLabel(lower, r.label, q(def_.designValue));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, gridRow, gridCol + 1);
    }
    // The empty row below the last one absorbs spare height, keeping the rows together at the top.
    grid->setRowStretch(rowsShown, 1);
    root->addWidget(lower, 1);
}

// Gives null for an unknown name; callers use the result unchecked, so pass only labels from
// def_.rows.
QLabel* SummaryForm::valueLabel(const char* name) const {
    return findChild<QLabel*>(QString::fromLatin1(name));
}

void SummaryForm::showEvent(QShowEvent* event) {
    ui::guard(this, [this] { FormShow(); });
    QDialog::showEvent(event);
}

void SummaryForm::FormShow() {
    BitBtn2->setEnabled(true);
    // Clears the figures of an earlier showing; from here on designValue is no longer seen.
    for (const SummaryRowDef& r : def_.rows)
        valueLabel(r.label)->setText(QStringLiteral("0"));
    dbase::Table* t = store::DataModule2().table(def_.table);
    // A missing or closed table counts as 0.
    Label2->setText(QString::number(t && t->active() ? t->recordCount() : 0));
}

void SummaryForm::BitBtn2Click() {
    ui::BusyCursor busy;
    // Stays disabled until FormShow runs again, so each showing allows one collection.
    BitBtn2->setEnabled(false);
    // Labels fill one by one; if the collection fails midway, those not reached keep the "0" from
    // FormShow.
    collectSummary(def_, store::DataModule2(),
                   [this](const char* label, const QString& text) { valueLabel(label)->setText(text); });
}

} // namespace statistics
