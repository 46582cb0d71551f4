// The chart view's contract, read from its series and from what it hands Qt Charts: title lines,
// points that are cleared and added with their labels and colours, a slice of 0 without a mark,
// line points at their own positions, axis labels thinned, the legend naming each series once;
// value axes of round ticks whose labels are their values, one axis per drawing, bars named under
// them, a note where a drawing has nothing to show.

#include "ui/chart_view.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ui::ChartView;

QStringList verticalLabels(const ChartView& chart) {
    const QList<QAbstractAxis*> axes = chart.chart()->axes(Qt::Vertical);
    auto* axis = axes.size() == 1 ? qobject_cast<QCategoryAxis*>(axes.front()) : nullptr;
    return axis ? axis->categoriesLabels() : QStringList{};
}

TEST(ChartView, APieKeepsItsSlicesInOrderAndAZeroSliceHasNoMark) {
    ChartView chart(ChartView::Kind::Pie, 1);
    chart.addTitleLine("first");
    chart.clearTitle();
    chart.addTitleLine("Eszköz típus szerinti megoszlás");
    chart.addPoint(0, 7, "old", Qt::green);
    chart.clearSeries(0);
    chart.addPoint(0, 0, "Eszk. típ.", QColor(0, 0, 255));
    chart.addPoint(0, 100, QString::fromUtf8("Egyéb"), QColor(255, 0, 0));
    chart.refresh();
    EXPECT_EQ(chart.titleLines(), QStringList{QString::fromUtf8("Eszköz típus szerinti megoszlás")});
    ASSERT_EQ(chart.points(0).size(), 2u);
    auto* pie = qobject_cast<QPieSeries*>(chart.chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 2);
    EXPECT_EQ(pie->slices()[0]->value(), 0);
    EXPECT_FALSE(pie->slices()[0]->isLabelVisible());
    EXPECT_TRUE(pie->slices()[1]->isLabelVisible());
    EXPECT_EQ(pie->slices()[0]->color(), QColor(0, 0, 255));
    EXPECT_FALSE(chart.chart()->legend()->isVisible());
}

TEST(ChartView, LinePointsStandAtTheirOwnPositionsWithThinnedLabels) {
    ChartView chart(ChartView::Kind::Line, 2);
    chart.setSeriesTitle(0, QString::fromUtf8("Bevét"));
    chart.setSeriesTitle(1, QString::fromUtf8("Kivét"));
    chart.setLegendVisible(true);
    for (int i = 0; i < 10000; ++i)
        chart.addPoint(0, i % 7, QString("d%1").arg(i), Qt::red, "tip");
    chart.addPoint(1, 3, "x", Qt::blue);
    chart.refresh();
    EXPECT_LE(chart.axisLabels().size(), ChartView::kMaxAxisLabels);
    EXPECT_EQ(chart.axisLabels().first(), "d0");
    QStringList names;
    for (QAbstractSeries* s : chart.chart()->series()) {
        auto* line = qobject_cast<QLineSeries*>(s);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->at(0).x(), 0);
        EXPECT_FALSE(line->lightMarker().isNull());
        names << line->name();
    }
    EXPECT_EQ(names, (QStringList{QString::fromUtf8("Bevét"), QString::fromUtf8("Kivét")}));
    EXPECT_EQ(chart.chart()->legend()->markers().size(), 2);
    EXPECT_EQ(chart.points(1).size(), 1u);
}

} // namespace

namespace {

// Ticks from the highest value: steps of 1, 2 or 5 times a power of ten, a top with room above the
// highest value, labels that are the tick values written by the locale (decimal comma, grouping).
// The ticks as a Hungarian user reads them; the run's locale is put back after.
class HungarianTicks : public testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary)); }
    void TearDown() override { QLocale::setDefault(before_); }

private:
    QLocale before_;
};

TEST_F(HungarianTicks, RoundStepsWithLabelsThatMatchTheirValues) {
    const QString g = QLocale().groupSeparator();
    const QString minus = QLocale().negativeSign();
    struct Case {
        double lowest, highest;
        bool whole;
        double top, step;
        QStringList labels;
    };
    const Case cases[] = {
        {0, 0, true, 1, 1, {"0", "1"}},                     // all bars 0: still a real axis
        {0, 1, true, 2, 1, {"0", "1", "2"}},                // a single count
        {0, 3, true, 4, 1, {"0", "1", "2", "3", "4"}},      // small counts: whole steps, never 0,6
        {0, 4, true, 5, 1, {"0", "1", "2", "3", "4", "5"}}, // a bar of 4 reaches the line of 4
        {0, 10, true, 12, 2, {"0", "2", "4", "6", "8", "10", "12"}},
        {0, 0.5, false, 0.6, 0.1, {"0,0", "0,1", "0,2", "0,3", "0,4", "0,5", "0,6"}},
        {0,
         163350,
         true,
         200000,
         50000,
         {"0", "50" + g + "000", "100" + g + "000", "150" + g + "000", "200" + g + "000"}},
        {0,
         1379650,
         true,
         1500000,
         500000,
         {"0", "500" + g + "000", "1" + g + "000" + g + "000", "1" + g + "500" + g + "000"}},
        {0,
         3291880995.0,
         true,
         4000000000.0,
         1000000000.0,
         {"0", "1" + g + "000" + g + "000" + g + "000", "2" + g + "000" + g + "000" + g + "000",
          "3" + g + "000" + g + "000" + g + "000", "4" + g + "000" + g + "000" + g + "000"}},
        {-3, 7, true, 8, 2, {minus + "4", minus + "2", "0", "2", "4", "6", "8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highest);
        const ui::ValueTicks t = ui::valueTicks(c.lowest, c.highest, c.whole);
        EXPECT_DOUBLE_EQ(t.top, c.top);
        EXPECT_DOUBLE_EQ(t.step, c.step);
        EXPECT_EQ(t.labels, c.labels);
        ASSERT_EQ(t.values.size(), std::size_t(t.labels.size()));
        EXPECT_DOUBLE_EQ(t.values.front(), t.bottom);
        EXPECT_DOUBLE_EQ(t.values.back(), t.top);
        for (std::size_t i = 1; i < t.values.size(); ++i)
            EXPECT_NEAR(t.values[i] - t.values[i - 1], t.step, t.step * 1e-9);
        // The highest value lies below the top line with room for its mark.
        EXPECT_LE(c.highest, t.top - 0.05 * (t.top - t.bottom));
    }
}

// Each step is 1, 2 or 5 times a power of ten and about five of them span the axis, whatever the top.
TEST(ValueTicks, EveryStepIsOneTwoOrFiveTimesAPowerOfTen) {
    for (double highest = 0.013; highest < 1e12; highest *= 1.37) {
        SCOPED_TRACE(highest);
        const ui::ValueTicks t = ui::valueTicks(0, highest, false);
        const double mantissa = t.step / std::pow(10.0, std::floor(std::log10(t.step) + 1e-9));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                    std::fabs(mantissa - 5) < 1e-6)
            << t.step;
        EXPECT_GE(t.values.size(), 3u);
        EXPECT_LE(t.values.size(), 8u);
        EXPECT_GT(t.top, highest);
    }
}

// The drawn axis carries exactly the ticks: one label per line, at its value, nothing between.
TEST(ChartView, TheValueAxisShowsItsTicksAsLabels) {
    ChartView chart(ChartView::Kind::Bar, 1);
    for (double v : {4.0, 1.0, 3.0})
        chart.addPoint(0, v, "x", Qt::red);
    chart.refresh();
    EXPECT_EQ(verticalLabels(chart), (QStringList{"0", "1", "2", "3", "4", "5"}));
    auto* axis = qobject_cast<QCategoryAxis*>(chart.chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
    EXPECT_DOUBLE_EQ(axis->endValue("4"), 4);
    EXPECT_DOUBLE_EQ(axis->max(), 5);
    EXPECT_EQ(chart.valueRange(), (std::pair<double, double>{0, 5}));
    // One set of grid lines: the bars' own axis draws none.
    for (QAbstractAxis* x : chart.chart()->axes(Qt::Horizontal))
        EXPECT_FALSE(x->isGridLineVisible());
}

// After drawing money the chart draws counts of 0: one value axis, its own, and nothing kept of the
// one before (no second set of labels in the scene).
TEST(ChartView, EachDrawingHasOneValueAxisOfItsOwn) {
    ChartView chart(ChartView::Kind::Bar, 1);
    chart.resize(500, 400);
    chart.show();
    for (double money : {2990000000.0, 3291880995.0}) {
        chart.clearSeries(0);
        chart.addPoint(0, money, "1. kat.", Qt::red);
        chart.addPoint(0, money / 3, "2. kat.", Qt::red);
        chart.refresh();
        QCoreApplication::processEvents();
    }
    chart.clearSeries(0);
    chart.addPoint(0, 0, "1. kat.", Qt::red);
    chart.addPoint(0, 0, "2. kat.", Qt::red);
    chart.refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(chart.chart()->axes(Qt::Vertical).size(), 1);
    EXPECT_EQ(chart.chart()->axes(Qt::Horizontal).size(), 1);
    EXPECT_EQ(verticalLabels(chart), (QStringList{"0", "1"}));
    EXPECT_EQ(chart.valueRange(), (std::pair<double, double>{0, 1}));
    // No text of the money axis is left in the scene.
    const QString billion = ui::chartNumber(1000000000.0);
    for (QGraphicsItem* item : chart.scene()->items()) {
        if (!item->isVisible()) continue;
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
            EXPECT_NE(text->text(), billion);
        }
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) {
            EXPECT_FALSE(text->toPlainText().contains(billion));
        }
    }
}

// Every bar is named under it by its label, equal labels too; the marks above still show what the
// chart asks for (here the values).
TEST(ChartView, BarsAreNamedOnTheirAxis) {
    ChartView chart(ChartView::Kind::Bar, 1);
    chart.setBarMarks(ChartView::BarMarks::Value);
    chart.addPoint(0, 7, QString::fromUtf8("1. összeg kat."), Qt::red);
    chart.addPoint(0, 1, QString::fromUtf8("2. összeg kat."), Qt::red);
    chart.addPoint(0, 1, QString::fromUtf8("2. összeg kat."), Qt::red);
    chart.refresh();
    auto* x = qobject_cast<QBarCategoryAxis*>(chart.chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->labelsVisible());
    ASSERT_EQ(x->count(), 3);
    QStringList shown;
    for (QString c : x->categories())
        shown << c.remove(QChar(0x200B));
    const QStringList names{QString::fromUtf8("1. összeg kat."), QString::fromUtf8("2. összeg kat."),
                            QString::fromUtf8("2. összeg kat.")};
    EXPECT_EQ(shown, names);
    EXPECT_EQ(chart.barNames(), names);
    EXPECT_EQ(chart.barMarkTexts(), (QStringList{"7", "1", "1"}));
}

// A drawing without points shows the note the form gave; a drawing with points, or no note, none.
TEST(ChartView, AnEmptyDrawingShowsItsNote) {
    ChartView chart(ChartView::Kind::Line, 2);
    chart.refresh();
    EXPECT_FALSE(chart.emptyNoteShown());
    chart.setEmptyNote("nincs adat");
    chart.refresh();
    EXPECT_TRUE(chart.emptyNoteShown());
    chart.addPoint(1, 2, "09.01.01", Qt::blue);
    chart.refresh();
    EXPECT_FALSE(chart.emptyNoteShown());
}

} // namespace
