// The statistics charts over Qt Charts: see chart_view.h.
#include "ui/chart_view.h"

#include "ui/value_text.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QFontMetrics>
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

// A point's value as its mark and tooltip show it: whole, or with two decimals.
QString plainNumber(double v) {
    return chartNumber(v, v == std::floor(v) ? 0 : 2);
}

// The labels of the axes and the bar marks: the desktop's own text font, read as easily as the
// forms' texts around the chart.
QFont axisFont() {
    return QApplication::font();
}

// The chart's one axis at that side, of that class: made and added on the first drawing, kept after.
template <class Axis> Axis* keptAxis(QChart* chart, Qt::Alignment side) {
    const QList<QAbstractAxis*> present =
        chart->axes(side == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical);
    if (auto* axis = present.isEmpty() ? nullptr : qobject_cast<Axis*>(present.front())) return axis;
    auto* axis = new Axis;
    chart->addAxis(axis, side);
    return axis;
}

void clearCategories(QCategoryAxis* axis) {
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
}

// Category names must be unique: a blank of zero width keeps equal names apart.
QString uniqueName(const QString& name, const QStringList& taken) {
    QString shown = name;
    while (taken.contains(shown))
        shown += QChar(0x200B);
    return shown;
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

QString chartNumber(double value, int decimals) {
    return groupedNumber(value, decimals);
}

ValueTicks valueTicks(double lowest, double highest, bool whole) {
    ValueTicks t;
    const double lo = std::min(0.0, lowest);
    const double hi = std::max(0.0, highest);
    const double span = hi - lo;
    if (span > 0 && std::isfinite(span)) {
        // About five steps, each 1, 2 or 5 times a power of ten.
        const double raw = span / 5;
        const double power = std::pow(10.0, std::floor(std::log10(raw)));
        t.step = 10 * power;
        for (const double m : {1.0, 2.0, 5.0})
            if (m * power >= raw * (1 - 1e-9)) {
                t.step = m * power;
                break;
            }
        if (whole) t.step = std::max(t.step, 1.0);
        t.bottom = std::floor(lo / t.step + 1e-9) * t.step;
        t.top = std::ceil(hi / t.step - 1e-9) * t.step;
        // The mark above the highest point needs a little room below the top line.
        if (hi > t.top - 0.08 * (t.top - t.bottom)) t.top += t.step;
    }
    const int decimals = t.step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(t.step) - 1e-9));
    const auto count = static_cast<int>(std::llround((t.top - t.bottom) / t.step));
    for (int i = 0; i <= count; ++i) {
        const double v = t.bottom + i * t.step;
        t.values.push_back(v);
        t.labels << chartNumber(v, decimals);
    }
    return t;
}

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
    if (kind_ != Kind::Pie) connect(c, &QChart::plotAreaChanged, this, [this] { placeMarks(); });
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
    // The axes stay: each drawing gives them its own ticks and names, so no axis of a drawing before
    // can linger beside the new one.
    c->removeAllSeries();
    axisLabels_.clear();
    for (QGraphicsSimpleTextItem* item : barMarkItems_)
        delete item;
    barMarkItems_.clear();
    barMarkTexts_.clear();
    barNames_.clear();
    delete emptyNoteItem_;
    emptyNoteItem_ = nullptr;
    ticks_ = {};
    valueRange_ = {0, 0};
    if (kind_ == Kind::Pie)
        drawPie();
    else if (kind_ == Kind::Bar)
        drawBars();
    else
        drawLines();
    c->legend()->setVisible(legendVisible_);
    const bool none =
        std::all_of(series_.begin(), series_.end(), [](const Series& s) { return s.points.empty(); });
    // A drawing without points draws no axes: there is nothing to read on them.
    for (QAbstractAxis* axis : c->axes())
        axis->setVisible(!none);
    if (kind_ != Kind::Pie && !emptyNote_.isEmpty() && none) {
        emptyNoteItem_ = new QGraphicsSimpleTextItem(emptyNote_, c);
        QFont font = axisFont();
        font.setPointSize(9);
        emptyNoteItem_->setFont(font);
        emptyNoteItem_->setBrush(Qt::darkBlue);
    }
    placeMarks();
}

bool ChartView::emptyNoteShown() const {
    return emptyNoteItem_ != nullptr;
}

void ChartView::placeMarks() {
    placeBarMarks();
    if (emptyNoteItem_) {
        const QRectF plot = chart()->plotArea();
        const QRectF r = emptyNoteItem_->boundingRect();
        emptyNoteItem_->setPos(plot.center().x() - r.width() / 2, plot.center().y() - r.height() / 2);
    }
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
    auto* x = keptAxis<QCategoryAxis>(c, Qt::AlignBottom);
    clearCategories(x);
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setLabelsAngle(-90);
    x->setLabelsBrush(QBrush(Qt::darkBlue));
    x->setLabelsFont(axisFont());
    x->setRange(-0.5, std::max(0.5, positions - 0.5));
    // Every step-th position carries its label: at most kMaxAxisLabels, and no more than the plot's
    // width holds side by side, so turned labels never touch.
    int most = kMaxAxisLabels;
    if (const double room = c->plotArea().width(); room > 0)
        most = std::clamp(int(room / (QFontMetrics(axisFont()).height() + 2)), 1, kMaxAxisLabels);
    const int step = std::max(1, (positions + most - 1) / most);
    for (int pos = 0; pos < positions; pos += step) {
        QString label;
        for (const Series& s : series_)
            if (pos < static_cast<int>(s.points.size())) {
                label = s.points[static_cast<std::size_t>(pos)].label;
                break;
            }
        x->append(uniqueName(label, x->categoriesLabels()), pos);
        axisLabels_ << label;
    }
    bool whole = true;
    for (const Series& s : series_)
        for (const ChartPoint& p : s.points)
            whole = whole && p.value == std::floor(p.value);
    QAbstractAxis* y = valueAxis(lo, hi, whole);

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

// The bars of the first series: one bar set whose bars take the points' values, named by their
// labels on the horizontal axis; marks are text items over the plot, placed above each bar whenever
// the plot area changes.
void ChartView::drawBars() {
    QChart* c = chart();
    const std::vector<ChartPoint>& pts = series_.front().points;
    double hi = 0;
    bool whole = true;
    for (const ChartPoint& p : pts) {
        hi = std::max(hi, p.value);
        whole = whole && p.value == std::floor(p.value);
    }
    auto* set = new QBarSet(QString());
    set->setColor(pts.empty() ? QColor(Qt::red) : pts.front().colour);
    set->setBorderColor(Qt::black);
    QStringList categories;
    for (const ChartPoint& p : pts) {
        set->append(p.value);
        categories << uniqueName(p.label, categories);
        barNames_ << p.label;
        const QString mark = barMarks_ == BarMarks::Label ? p.label : plainNumber(p.value);
        barMarkTexts_ << mark;
        auto* item = new QGraphicsSimpleTextItem(mark, c);
        item->setFont(axisFont());
        item->setBrush(Qt::black);
        barMarkItems_.push_back(item);
    }
    auto* bars = new QBarSeries;
    bars->append(set);
    bars->setBarWidth(0.6);
    auto* x = keptAxis<QBarCategoryAxis>(c, Qt::AlignBottom);
    x->clear();
    x->append(categories);
    x->setLabelsFont(axisFont());
    x->setLabelsBrush(QBrush(Qt::darkBlue));
    x->setTruncateLabels(false);
    x->setGridLineVisible(false); // the value axis draws the only grid
    QAbstractAxis* y = valueAxis(0, hi, whole);
    c->addSeries(bars);
    bars->attachAxis(x);
    bars->attachAxis(y);
}

// The value axis: a label on each tick and a grid line with it, nothing between.
QAbstractAxis* ChartView::valueAxis(double lowest, double highest, bool whole) {
    ticks_ = valueTicks(lowest, highest, whole);
    valueRange_ = {ticks_.bottom, ticks_.top};
    auto* y = keptAxis<QCategoryAxis>(chart(), Qt::AlignLeft);
    clearCategories(y);
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    y->setLabelsBrush(QBrush(Qt::darkBlue));
    y->setLabelsFont(axisFont());
    y->setMinorGridLineVisible(false);
    y->setTruncateLabels(false);
    y->setRange(ticks_.bottom, ticks_.top);
    // The first tick ends a category too, so that it has its label: it starts a hair below.
    y->setStartValue(ticks_.bottom - ticks_.step * 1e-6);
    for (std::size_t i = 0; i < ticks_.values.size(); ++i)
        y->append(ticks_.labels[static_cast<qsizetype>(i)], ticks_.values[i]);
    return y;
}

void ChartView::placeBarMarks() {
    if (kind_ != Kind::Bar || chart()->series().isEmpty()) return;
    QAbstractSeries* bars = chart()->series().front();
    const std::vector<ChartPoint>& pts = series_.front().points;
    // Names wider than the room of their bar stand turned, so none is cut or runs into the next.
    if (auto* x = qobject_cast<QBarCategoryAxis*>(chart()->axes(Qt::Horizontal).value(0))) {
        const QFontMetrics metrics(axisFont());
        int widest = 0;
        for (const QString& name : barNames_)
            widest = std::max(widest, metrics.horizontalAdvance(name));
        const double room = chart()->plotArea().width() / double(std::max<std::size_t>(1, pts.size()));
        const int angle = widest > room * 0.9 ? -90 : 0;
        if (x->labelsAngle() != angle) x->setLabelsAngle(angle);
    }
    for (std::size_t i = 0; i < barMarkItems_.size() && i < pts.size(); ++i) {
        QGraphicsSimpleTextItem* item = barMarkItems_[i];
        const QPointF top = chart()->mapToPosition(QPointF(double(i), pts[i].value), bars);
        const QRectF r = item->boundingRect();
        item->setPos(top.x() - r.width() / 2, top.y() - r.height() - 2);
    }
}

} // namespace ui
