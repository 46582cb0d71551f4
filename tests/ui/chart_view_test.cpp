// The chart view's contract, read from its series and from what it hands Qt Charts: title lines,
// points that are cleared and added with their labels and colours, a slice of 0 without a mark,
// line points at their own positions, axis labels thinned, the legend naming each series once.

#include "ui/chart_view.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>

#include <gtest/gtest.h>

namespace {

using ui::ChartView;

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
