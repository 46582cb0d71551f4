// The charts of the statistics forms, over Qt Charts, with the contract those forms are written
// against: a title made of text lines; series that are cleared and given points, each point a value
// with a label and a colour; series titles in a legend when it is shown. Two kinds:
// - a pie: one series whose slices stand in the order added; flat (Qt Charts draws no 3-D) on a
//   green gradient; a slice of 0 keeps its point but draws no mark;
// - lines: each point stands at the next horizontal position of its own series (0, 1, 2 ...) with its
//   label on the horizontal axis, marked by a circle or a square; labels are turned and thinned so
//   they never overlap; every point shows its tooltip when the mouse rests on it;
// - bars: one flat bar per point of the first series, in the order added, in the point's colour,
//   named under it by the point's label on the horizontal axis, with a mark above it showing the
//   point's label or its value; a bar of 0 keeps its mark, and a chart whose bars are all 0 has a
//   value axis from 0 to 1.
// The value axis of lines and bars is built anew by every drawing: round ticks (steps of 1, 2 or 5
// times a power of ten) whose labels are their own values as the program writes figures, one horizontal
// grid line per tick, and room above the highest point for its mark, clear of the title.
// The points are kept here as given, so tests read the series, not pixels. Points reach Qt Charts
// when the chart is redrawn (refresh), so thousands of points cost one rebuild, not one per point.
#pragma once

#include <QChartView>
#include <QColor>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QChart;
class QAbstractSeries;
class QAbstractAxis;
class QCategoryAxis;
class QValueAxis;
class QGraphicsSimpleTextItem;

namespace ui {

// A number as the charts write it: `decimals` after the decimal comma, its digits grouped as every
// figure the program shows (ui::groupedNumber).
QString chartNumber(double value, int decimals = 0);

// The value axis of a drawing over values from `lowest` to `highest`: it runs from `bottom` to `top`
// (0 always inside) in equal steps of 1, 2 or 5 times a power of ten, about five of them, and leaves
// room above `highest` for a mark; `whole` values never get a step below 1. `values` are the ticks
// from bottom to top, `labels` their texts.
struct ValueTicks {
    double bottom = 0;
    double top = 1;
    double step = 1;
    std::vector<double> values;
    QStringList labels;
};
ValueTicks valueTicks(double lowest, double highest, bool whole);

struct ChartPoint {
    double value = 0;
    QString label;
    QColor colour;
    QString tip; // tooltip of a line chart's point; empty: label and value
};

class ChartView : public QChartView {
    Q_OBJECT
public:
    enum class Kind { Pie, Line, Bar };
    enum class BarMarks { Label, Value };
    enum class Marker { Circle, Square };

    ChartView(Kind kind, int seriesCount, QWidget* parent = nullptr);
    ~ChartView() override;

    Kind kind() const { return kind_; }

    // --- Title: a list of lines, shown one under the other and wrapped to the chart's width.
    QStringList titleLines() const { return title_; }
    void clearTitle();
    void addTitleLine(const QString& line);

    // --- Series
    int seriesCount() const { return static_cast<int>(series_.size()); }
    void clearSeries(int series);
    void clearAllSeries();
    void addPoint(int series, double value, const QString& label, const QColor& colour,
                  const QString& tip = {});
    const std::vector<ChartPoint>& points(int series) const;
    // Line series: title (legend), line colour, marker shape.
    void setSeriesTitle(int series, const QString& title);
    QString seriesTitle(int series) const;
    void setSeriesColour(int series, const QColor& colour);
    void setSeriesMarker(int series, Marker marker);
    Marker seriesMarker(int series) const;

    // --- Bars: what the mark above each bar shows.
    void setBarMarks(BarMarks marks) { barMarks_ = marks; }
    BarMarks barMarks() const { return barMarks_; }
    // The texts of the bar marks and the value axis range as last drawn; for tests.
    QStringList barMarkTexts() const { return barMarkTexts_; }
    std::pair<double, double> valueRange() const { return valueRange_; }
    // The value axis as last drawn (lines and bars); for tests.
    const ValueTicks& ticks() const { return ticks_; }
    // The names under the bars as last drawn; for tests.
    QStringList barNames() const { return barNames_; }

    // --- A note in the middle of the plot while a drawing of lines or bars has no point (a range
    // that holds nothing); empty: no note.
    void setEmptyNote(const QString& note) { emptyNote_ = note; }
    QString emptyNote() const { return emptyNote_; }
    // True when the last drawing shows the note; for tests.
    bool emptyNoteShown() const;

    // --- Legend: one entry per series title.
    void setLegendVisible(bool visible);
    bool legendVisible() const { return legendVisible_; }

    // Draws title and points as they now stand.
    void refresh();

    // The horizontal axis labels a line chart shows after thinning, by position; for tests.
    QStringList axisLabels() const { return axisLabels_; }
    // The most labels the horizontal axis of a line chart shows.
    static constexpr int kMaxAxisLabels = 40;

private:
    struct Series {
        std::vector<ChartPoint> points;
        QString title;
        QColor colour = Qt::red;
        Marker marker = Marker::Circle;
    };
    Series& at(int series);
    const Series& at(int series) const;
    void drawTitle();
    void drawPie();
    void drawLines();
    void drawBars();
    void placeBarMarks();
    void placeMarks();
    QAbstractAxis* valueAxis(double lowest, double highest, bool whole);

    Kind kind_;
    QStringList title_;
    std::vector<Series> series_;
    bool legendVisible_ = false;
    QStringList axisLabels_;
    BarMarks barMarks_ = BarMarks::Label;
    QStringList barMarkTexts_;
    std::pair<double, double> valueRange_{0, 0};
    ValueTicks ticks_;
    QStringList barNames_;
    std::vector<QGraphicsSimpleTextItem*> barMarkItems_;
    QString emptyNote_;
    QGraphicsSimpleTextItem* emptyNoteItem_ = nullptr;
};

} // namespace ui
