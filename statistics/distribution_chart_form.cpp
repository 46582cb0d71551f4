// The distribution chart forms: see distribution_chart_form.h.
#include "statistics/distribution_chart_form.h"

#include "statistics/category_definition_form.h"
#include "statistics/category_distribution_form.h"
#include "statistics/stat_parts.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"

#include "dbase/table.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>
#include <stdexcept>

namespace statistics {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

const QColor kRed(255, 0, 0);

// A text without the characters up to the blank (blanks and control characters) at either end.
QString stripped(const QString& s) {
    // The kept text is the half-open range from..to. The second loop stops at from, so a text of
    // blanks alone gives an empty one. For "  Ab " from ends at 2 and to at 4, which leaves "Ab".
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && s.at(to - 1).unicode() <= 0x20)
        --to;
    return s.mid(from, to - from);
}

} // namespace

const ChartKeyDef* chartKeyOf(const char* resultForm) {
    // The names are compared by their characters, since equal literals from different sources need
    // not share an address. The first entry that matches wins.
    for (const ChartKeyDef& k : chartKeys())
        if (std::strcmp(k.rowsOf, resultForm) == 0) return &k;
    return nullptr;
}

// The definition is moved into def_, so the body reads def_ and not the emptied parameter. The
// chart starts without bars; openFor fills it and must run before the form is shown.
DistributionChartForm::DistributionChartForm(DistributionChartFormDef def, ui::FormHost& host,
                                             QWidget* parent)
    : QDialog(parent), def_(std::move(def)), host_(host) {
    setWindowTitle(q(def_.caption));
    setProperty("formClass", QStringLiteral("T") + q(def_.form));
    setFixedDialog(this, 640, 420);
    const ButtonPanel frame = buttonPanel(this);
    QVBoxLayout* root = frame.root;
    QFrame* panel = frame.panel;
    QHBoxLayout* row = frame.row;
    // buttons_ keeps the order of def_.buttons, and openFor, done and redraw use one index for
    // both. The lambda takes its own copy of the index, because i is gone when the click comes.
    for (std::size_t i = 0; i < def_.buttons.size(); ++i) {
        const ChartButtonDef& b = def_.buttons[i];
        auto* button = new QPushButton(q(b.caption), panel);
        button->setObjectName(QString::fromLatin1(b.name));
        ui::setHint(button, q(b.hint));
        row->addWidget(button);
        buttons_.push_back(button);
        const int index = static_cast<int>(i);
        connect(button, &QPushButton::clicked, this,
                ui::guarded(button, [this, index](auto&&...) { redraw(index); }));
    }
    row->addStretch();
    QPushButton* finish = finishButton(panel);
    row->addWidget(finish);
    connect(finish, &QPushButton::clicked, this, &QDialog::reject);

    Chart1 = new ui::ChartView(ui::ChartView::Kind::Bar, 1, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setBarMarks(def_.marks);
    root->addWidget(Chart1, 1);
}

// The table belongs to the category-distribution form, which must therefore exist already. A
// missing form, or one of another class, ends in a logic_error instead of a null access.
dbase::Table& DistributionChartForm::rowsOf(const ChartKeyDef& entry) const {
    auto* form = host_.form<CategoryDistributionForm>(q(entry.rowsOf));
    if (!form) throw std::logic_error(std::string("no category distribution form ") + entry.rowsOf);
    return form->rows();
}

// Title and series are cleared first, so a redraw replaces the old measure. The walk moves the
// cursor of the caller's own table, not that of a copy.
void DistributionChartForm::draw(const ChartKeyDef& entry, const QString& title, const QString& suffix,
                                 const char* column) {
    Chart1->clearTitle();
    Chart1->addTitleLine(title);
    Chart1->clearSeries(0);
    dbase::Table& rows = rowsOf(entry);
    int n = 1;
    for (rows.first(); !rows.eof(); rows.next(), ++n) {
        // A blank value is drawn as 0 instead of being skipped, so bar n still stands for row n.
        // The labels are that number with the suffix: 1, 2, 3 and so on.
        const double value = rows.isBlank(column) ? 0.0 : static_cast<double>(rows.asInt(column));
        Chart1->addPoint(0, value, QString::number(n) + suffix, kRed);
    }
    // The walk ends on the last row, which the caller's grid then shows as current.
    if (!rows.isEmpty()) rows.last();
    Chart1->refresh();
}

// The button of the measure on show is disabled and the others are enabled, so the disabled one
// tells which measure is drawn.
void DistributionChartForm::switchButtons(int pressed) {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setEnabled(static_cast<int>(i) != pressed);
}

// The caption set here is more than a text: redraw finds its entry by comparing the caption with
// the keys, so changing it while the form is open would cut the buttons off from their rows.
void DistributionChartForm::openFor(const ChartKeyDef& entry) {
    setWindowTitle(q(entry.key));
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const ChartButtonDef& b = def_.buttons[i];
        if (b.callerCaption) buttons_[i]->setText(q(b.callerCaption));
        if (b.callerHint) ui::setHint(buttons_[i], q(b.callerHint));
        // The flag gathers over the loop: one button with a caller's caption is enough for done to
        // put the closing texts on the buttons.
        callerTexts_ = callerTexts_ || b.callerCaption;
    }
    // The first button is the count, so a definition needs at least one button.
    const ChartButtonDef& count = def_.buttons.front();
    // A caller's title replaces the whole line. Otherwise stem and measure are joined, so a
    // measure "Beszerzési ár" gives the stem followed by " /Beszerzési ár/", the same form redraw
    // uses.
    const QString title = entry.callerTitle
                              ? q(entry.callerTitle)
                              : q(entry.stem) + QStringLiteral(" /") + q(count.measure) + QStringLiteral("/");
    draw(entry, title, q(entry.callerSuffix ? entry.callerSuffix : entry.suffix), count.column);
    switchButtons(0);
}

// Accepting, rejecting and closing the dialog all end here, so the closing texts are set on each
// way out. They go on before the base call hides the form and reports its result.
void DistributionChartForm::done(int result) {
    if (callerTexts_)
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const ChartButtonDef& b = def_.buttons[i];
            if (b.afterCaption) buttons_[i]->setText(q(b.afterCaption));
            if (b.afterHint) ui::setHint(buttons_[i], q(b.afterHint));
        }
    callerTexts_ = false;
    QDialog::done(result);
}

// An index outside the buttons throws from at(). The key table is walked to its end, and entries
// of other chart forms are passed over even when their caption is equal.
void DistributionChartForm::redraw(int index) {
    const ChartButtonDef& b = def_.buttons.at(static_cast<std::size_t>(index));
    const auto norm = [this](const QString& s) { return def_.trimCaption ? stripped(s) : s; };
    // Both sides of the comparison go through norm, so with trimCaption a key with a leading blank
    // still matches its trimmed spelling; without it the texts must be identical.
    const QString caption = norm(windowTitle());
    for (const ChartKeyDef& entry : chartKeys()) {
        if (std::strcmp(entry.chart, def_.form) != 0 || caption != norm(q(entry.key))) continue;
        draw(entry, q(entry.stem) + QStringLiteral(" /") + q(b.measure) + QStringLiteral("/"),
             q(entry.suffix), b.column);
    }
    switchButtons(index);
}

} // namespace statistics
