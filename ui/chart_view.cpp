// The statistics charts over Qt Charts: see chart_view.h.
#include "ui/chart_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ui {

namespace {

QString plainNumber(double v) {
    return v == std::floor(v) && std::fabs(v) < 1e15 ? QString::number(static_cast<long long>(v))
                                                     : QString::number(v, 'f', 2);
}

// The mark of a line chart's points: a filled circle or square in the series' colour.
QImage markerImage(ChartView::Marker marker, const QColor& colour) {
    QImage image(7, 7, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (marker == ChartView::Marker::Square)
        p.drawRect(0, 0, 7, 7);
    else
        p.drawEllipse(0, 0, 7, 7);
    return image;
}

} // namespace

ChartView::ChartView(Kind kind, int seriesCount, QWidget* parent)
    : QChartView(new QChart, parent), kind_(kind),
      series_(static_cast<std::size_t>(std::max(1, seriesCount))) {
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    QChart* c = chart();
    c->setAnimationOptions(QChart::NoAnimation);
    c->legend()->setVisible(false);
    QFont titleFont(QStringLiteral("Arial"), 8);
    titleFont.setBold(true);
    if (kind_ == Kind::Pie) titleFont.setUnderline(true);
    c->setTitleFont(titleFont);
    c->setTitleBrush(QBrush(Qt::blue));
    if (kind_ == Kind::Pie) {
        QLinearGradient green(0, 0, 0, 1);
        green.setCoordinateMode(QGradient::ObjectBoundingMode);
        green.setColorAt(0, QColor(0, 255, 0));
        green.setColorAt(1, QColor(204, 255, 204));
        c->setBackgroundBrush(green);
    }
    if (kind_ == Kind::Bar) connect(c, &QChart::plotAreaChanged, this, [this] { placeBarMarks(); });
    refresh();
}

ChartView::~ChartView() = default;

ChartView::Series& ChartView::at(int series) {
    if (series < 0 || series >= seriesCount()) throw std::out_of_range("no such chart series");
    return series_[static_cast<std::size_t>(series)];
}

const ChartView::Series& ChartView::at(int series) const {
    if (series < 0 || series >= seriesCount()) throw std::out_of_range("no such chart series");
    return series_[static_cast<std::size_t>(series)];
}

void ChartView::clearTitle() {
    title_.clear();
    drawTitle();
}

void ChartView::addTitleLine(const QString& line) {
    title_ << line;
    drawTitle();
}

void ChartView::clearSeries(int series) {
    at(series).points.clear();
}

void ChartView::clearAllSeries() {
    for (Series& s : series_)
        s.points.clear();
}

void ChartView::addPoint(int series, double value, const QString& label, const QColor& colour,
                         const QString& tip) {
    at(series).points.push_back({value, label, colour, tip});
}

const std::vector<ChartPoint>& ChartView::points(int series) const {
    return at(series).points;
}

void ChartView::setSeriesTitle(int series, const QString& title) {
    at(series).title = title;
}

QString ChartView::seriesTitle(int series) const {
    return at(series).title;
}

void ChartView::setSeriesColour(int series, const QColor& colour) {
    at(series).colour = colour;
}

void ChartView::setSeriesMarker(int series, Marker marker) {
    at(series).marker = marker;
}

ChartView::Marker ChartView::seriesMarker(int series) const {
    return at(series).marker;
}

void ChartView::setLegendVisible(bool visible) {
    legendVisible_ = visible;
    chart()->legend()->setVisible(visible);
}

void ChartView::drawTitle() {
    QStringList escaped;
    for (const QString& line : title_)
        escaped << line.toHtmlEscaped();
    chart()->setTitle(escaped.join(QStringLiteral("<br>")));
}

void ChartView::refresh() {
    drawTitle();
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    axisLabels_.clear();
    for (QGraphicsSimpleTextItem* item : barMarkItems_)
        delete item;
    barMarkItems_.clear();
    barMarkTexts_.clear();
    if (kind_ == Kind::Pie)
        drawPie();
    else if (kind_ == Kind::Bar)
        drawBars();
    else
        drawLines();
    c->legend()->setVisible(legendVisible_);
}

void ChartView::drawPie() {
    auto* pie = new QPieSeries;
    for (const ChartPoint& p : series_.front().points) {
        QPieSlice* slice = pie->append(p.label, p.value);
        slice->setColor(p.colour);
        slice->setLabel(p.label + QStringLiteral(": ") + plainNumber(p.value));
        // A slice of 0 is a point of the series without a mark.
        slice->setLabelVisible(p.value != 0);
        slice->setLabelArmLengthFactor(0.08);
    }
    pie->setPieSize(0.6);
    chart()->addSeries(pie);
}

void ChartView::drawLines() {
    QChart* c = chart();
    int positions = 0;
    double lo = 0, hi = 0;
    for (const Series& s : series_) {
        positions = std::max(positions, static_cast<int>(s.points.size()));
        for (const ChartPoint& p : s.points) {
            lo = std::min(lo, p.value);
            hi = std::max(hi, p.value);
        }
    }
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setLabelsAngle(-90);
    x->setLabelsBrush(QBrush(Qt::darkBlue));
    x->setLabelsFont(QFont(QStringLiteral("Arial"), 7));
    x->setRange(-0.5, std::max(0.5, positions - 0.5));
    // Every step-th position carries its label: at most kMaxAxisLabels, so turned labels never touch.
    const int step = std::max(1, (positions + kMaxAxisLabels - 1) / kMaxAxisLabels);
    for (int pos = 0; pos < positions; pos += step) {
        QString label;
        for (const Series& s : series_)
            if (pos < static_cast<int>(s.points.size())) {
                label = s.points[static_cast<std::size_t>(pos)].label;
                break;
            }
        // Category labels must be unique: a blank of zero width keeps equal dates apart.
        QString shown = label;
        while (x->categoriesLabels().contains(shown))
            shown += QChar(0x200B);
        x->append(shown, pos);
        axisLabels_ << label;
    }
    auto* y = new QValueAxis;
    y->setLabelsBrush(QBrush(Qt::darkBlue));
    y->setLabelsFont(QFont(QStringLiteral("Arial"), 7));
    y->setRange(lo, hi > lo ? hi + (hi - lo) * 0.05 : lo + 1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);

    for (const Series& s : series_) {
        auto* line = new QLineSeries;
        line->setName(s.title);
        line->setColor(s.colour);
        line->setLightMarker(markerImage(s.marker, s.colour));
        QList<QPointF> at;
        at.reserve(static_cast<qsizetype>(s.points.size()));
        for (std::size_t i = 0; i < s.points.size(); ++i)
            at << QPointF(double(i), s.points[i].value);
        line->replace(at);
        c->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
        const std::vector<ChartPoint>* pts = &s.points;
        connect(line, &QLineSeries::hovered, this, [pts](const QPointF& point, bool state) {
            const double nearest = std::round(point.x());
            const auto i = static_cast<std::size_t>(std::max(0.0, nearest));
            if (!state || i >= pts->size()) {
                QToolTip::hideText();
                return;
            }
            const ChartPoint& p = (*pts)[i];
            QToolTip::showText(QCursor::pos(), p.tip.isEmpty()
                                                   ? p.label + QStringLiteral(": ") + plainNumber(p.value)
                                                   : p.tip);
        });
    }
}

// The bars of the first series: one bar set whose bars take the points' values; marks are text items
// over the plot, placed above each bar whenever the plot area changes.
void ChartView::drawBars() {
    QChart* c = chart();
    const std::vector<ChartPoint>& pts = series_.front().points;
    double hi = 0;
    for (const ChartPoint& p : pts)
        hi = std::max(hi, p.value);
    auto* set = new QBarSet(QString());
    set->setColor(pts.empty() ? QColor(Qt::red) : pts.front().colour);
    set->setBorderColor(Qt::black);
    QStringList categories;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        set->append(pts[i].value);
        // Categories must be unique: the position keeps equal labels apart.
        categories << QString::number(i + 1);
        const QString mark = barMarks_ == BarMarks::Label ? pts[i].label : plainNumber(pts[i].value);
        barMarkTexts_ << mark;
        auto* item = new QGraphicsSimpleTextItem(mark, c);
        item->setFont(QFont(QStringLiteral("Arial"), 7));
        item->setBrush(Qt::black);
        barMarkItems_.push_back(item);
    }
    auto* bars = new QBarSeries;
    bars->append(set);
    bars->setBarWidth(0.6);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsVisible(false);
    auto* y = new QValueAxis;
    y->setLabelsBrush(QBrush(Qt::darkBlue));
    y->setLabelsFont(QFont(QStringLiteral("Arial"), 7));
    y->setLabelFormat(QStringLiteral("%.0f"));
    // Room above the highest bar for its mark; all bars 0 (or none) still give a real range.
    valueRange_ = {0, hi > 0 ? hi * 1.1 : 1};
    y->setRange(valueRange_.first, valueRange_.second);
    c->addSeries(bars);
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(x);
    bars->attachAxis(y);
    placeBarMarks();
}

void ChartView::placeBarMarks() {
    if (kind_ != Kind::Bar || chart()->series().isEmpty()) return;
    QAbstractSeries* bars = chart()->series().front();
    const std::vector<ChartPoint>& pts = series_.front().points;
    for (std::size_t i = 0; i < barMarkItems_.size() && i < pts.size(); ++i) {
        QGraphicsSimpleTextItem* item = barMarkItems_[i];
        const QPointF top = chart()->mapToPosition(QPointF(double(i), pts[i].value), bars);
        const QRectF r = item->boundingRect();
        item->setPos(top.x() - r.width() / 2, top.y() - r.height() - 2);
    }
}

} // namespace ui
