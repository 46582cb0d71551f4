/*
 * Finds out which texts a widget paints, and where, by rendering it into a paint device whose
 * engine records text runs and ignores all other drawing. The engine joins adjacent runs,
 * drawnTexts moves their positions back into widget coordinates, and drawnValues uses those
 * positions to match each text to a grid cell.
 */
#include "tests/support/drawn_text.h"

#include "ui/db_grid.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

#include <cmath>

namespace testsupport {

namespace {

// Keeps the texts it is given and draws nothing.
class TextKeeper : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating transforms itself, so points arrive
    // unmapped and drawTextItem maps them.
    TextKeeper() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // With end_ at 40, a run at 40.3 on the same base line is joined and one at 41 starts a
        // new entry. A joined text keeps the position and font of its first run.
        const QPointF at = transform_.map(p);
        // A run that goes on where the last one ended, on its base line: the same text.
        if (!texts.empty() && texts.back().at.y() == at.y() && std::abs(end_ - at.x()) < 0.5) {
            texts.back().text += item.text();
        } else {
            texts.push_back({item.text(), item.font(), at});
        }
        end_ = at.x() + item.width();
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<DrawnText> texts;

private:
    QTransform transform_;
    qreal end_ = 0;
};

class Keeping : public QPaintDevice {
public:
    explicit Keeping(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because the const paintEngine() has to return a non-const pointer.
    mutable TextKeeper engine;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            // Millimetres at the 96 dpi reported below: 960 pixels are 254 mm.
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QSize size_;
};

} // namespace

std::vector<DrawnText> drawnTexts(QWidget& widget, const QRect& area) {
    Keeping device(widget.size());
    const QRect shown = area.isEmpty() ? widget.rect() : area;
    widget.render(&device, QPoint(), QRegion(shown), QWidget::DrawChildren);
    std::vector<DrawnText> out = device.engine.texts;
    // Rendering puts the area's top left corner at the device's origin: for an area at (20, 30), a
    // text recorded at (5, 12) is at (25, 42) in the widget.
    for (DrawnText& t : out)
        t.at += shown.topLeft();
    return out;
}

std::map<QString, QString> drawnValues(ui::DbGrid& grid, int column) {
    std::map<QString, QString> out;
    for (const DrawnText& t : drawnTexts(*grid.viewport())) {
        // The position is the left end of the base line, so one pixel right and two up lands
        // inside the cell that holds the text.
        const QModelIndex cell = grid.indexAt(t.at.toPoint() + QPoint(1, -2));
        // Keyed by the cell's text: of cells with equal text, or several runs in one cell, the
        // last one drawn stays.
        if (cell.column() == column) out[grid.cellText(cell)] = t.text;
    }
    return out;
}

} // namespace testsupport
