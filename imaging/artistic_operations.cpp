// The drawings, overlays and frames. Every frame follows one scheme (mask, plate, mask blend,
// percentage blend), so the four frame operations differ only in their plate and mask mode; the
// textures are a table of stroke settings with an optional filter after them.
#include "imaging/artistic_operations.h"

#include "imaging/effect_operations.h"

#include <QPainter>

#include <algorithm>

namespace imaging {

namespace {

// Filter E raises edges around mid grey; filter P sharpens sideways.
enum class After { None, FilterE, FilterEGrey, FilterP };

struct Texture {
    Strokes strokes;
    After after;
};

// The index goes straight into the table, so it must be 0..14; frameTexture turns other values
// away before it calls. The rows stand in the order of the texture numbers, so moving one changes
// what a stored number paints.
Texture textureOf(int index) {
    const auto s = [](QColor colour, QColor background, int pen, int brightness, int jitter, int variation,
                      int length, int density, int mode) {
        return Strokes{colour, background, pen, brightness, jitter, variation, length, density, mode};
    };
    static const Texture textures[kFrameTextureCount] = {
        {s({0, 128, 0}, {0, 128, 128}, 3, 70, 0, 10, 50, 200, 2), After::None},             // ftForest
        {s({128, 128, 128}, {128, 128, 128}, 4, 20, 20, 0, 0, 255, 2), After::FilterEGrey}, // ftAsphalt
        {s({194, 226, 245}, {255, 255, 255}, 5, 100, 50, 0, 30, 50, 2), After::None},       // ftFrost
        {s({255, 0, 0}, {255, 128, 128}, 5, 50, 0, 160, 30, 100, 2), After::None},          // ftRedChaos
        {s({0, 0, 0}, {255, 255, 255}, 5, 50, 0, 100, 30, 100, 2), After::None},            // ftDarkChaos
        {s({255, 255, 255}, {255, 255, 255}, 5, 50, 0, 100, 30, 100, 2), After::None},      // ftLightChaos
        {s({255, 255, 255}, {219, 238, 247}, 2, 5, 0, 0, 5, 255, 2), After::FilterP},       // ftPaper
        {s({255, 255, 255}, {234, 234, 234}, 3, 10, 0, 0, 3, 255, 2), After::FilterP},      // ftWall
        {s({255, 128, 0}, {255, 128, 64}, 10, 10, 0, 0, 5, 255, 2), After::FilterP},        // ftOrangeSkin
        {s({255, 255, 255}, {0, 0, 0}, 1, 40, 0, 0, 20, 255, 2), After::FilterE},           // ftRugged
        {s({255, 255, 255}, {190, 222, 239}, 2, 15, 2, 0, 4, 255, 2), After::None},         // ftSnow
        {s({132, 132, 255}, {198, 204, 244}, 1, 70, 0, 0, 10, 255, 0), After::None},        // ftRain
        {s({132, 132, 255}, {198, 204, 244}, 10, 70, 0, 50, 1, 255, 2), After::None},       // ftColdPoints
        {s({255, 128, 128}, {255, 0, 0}, 10, 70, 0, 50, 1, 255, 2), After::None},           // ftHotPoints
        {s({255, 128, 128}, {255, 128, 128}, 15, 10, 0, 0, 1, 255, 2), After::FilterE},     // ftRock
    };
    return textures[index];
}

// Each channel is held to a byte by itself, so near black or white a shift can change the hue as
// well as the brightness.
QColor shifted(QColor colour, int by) {
    return QColor(ClampByte(colour.red() + by), ClampByte(colour.green() + by),
                  ClampByte(colour.blue() + by));
}

// The common frame scheme: the plate shows where the mask is dark, the picture where it is light,
// and the framed picture is laid over the picture by alpha.
void frame(QImage& picture, const QImage& plate, int width, int alpha, int shape, bool maskMode) {
    // The mask is made at the picture's size and blended first; only then does alpha decide, as a
    // percentage, how much of the framed result replaces the picture. At alpha 0 the frame leaves
    // no trace.
    const QImage mask = DrawGradientShape(Qt::black, Qt::white, picture.width(), picture.height(), width,
                                          shape, true, maskMode);
    const QImage framed = BlendByMask(plate, picture, mask);
    picture = BlendPercent(picture, framed, alpha);
}

// The drawings: dark strokes where the map is dark, light strokes where it is light.
QImage strokeLayer(const Strokes& strokes, int w, int h, const Kernel& smoothing, int divisor) {
    // The divisor sets the brightness of flat areas: a kernel whose weights add up to the divisor
    // keeps it, a larger sum raises it.
    QImage layer = DrawRandomStrokes(strokes, w, h);
    Convolve3x3(layer, smoothing, divisor);
    return layer;
}

} // namespace

QImage frameTile() {
    QImage tile(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Squares of 8 pixels, light at the top left corner. Eight of them fit along each
            // side, an even number, so the chequer carries on without a break where tiles meet.
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            // Runs from 0 to 39, which keeps the sums below within a byte without clamping: the
            // light red ends at 196 + 19 = 215, the light green at 164 + 39 = 203.
            const int shade = (x * 3 + y * 2) % 40;
            tile.setPixel(x, y,
                          light ? qRgb(196 + shade / 2, 164 + shade, 112)
                                : qRgb(120 + shade, 82, 44 + shade / 2));
        }
    return tile;
}

QImage frameTexture(int texture, int w, int h) {
    if (texture < 0 || texture >= kFrameTextureCount) {
        QImage plate(w, h, QImage::Format_RGB32);
        plate.fill(Qt::black);
        return plate;
    }
    const Texture t = textureOf(texture);
    QImage plate = DrawRandomStrokes(t.strokes, w, h);
    switch (t.after) {
    case After::FilterE:
        // The weights add up to 0, so a flat area becomes the bias, 128. With 100 on the left and
        // 120 on the right the result is 2 * 20 + 128 = 168.
        Convolve3x3(plate, {0, 0, 0, -2, 0, 2, 0, 0, 0}, 1, {128, 128, 128});
        break;
    case After::FilterEGrey:
        Convolve3x3(plate, {0, 0, 0, -2, 0, 2, 0, 0, 0}, 1, {128, 128, 128});
        GrayscaleBitmap(plate);
        break;
    case After::FilterP:
        // The weights add up to 1, so flat areas keep their colour and no bias is needed. With
        // 100, 110, 120 in a row the middle becomes 110 + 2 * 20 = 150.
        Convolve3x3(plate, {0, 0, 0, -2, 1, 2, 0, 0, 0}, 1);
        break;
    case After::None:
        break;
    }
    return plate;
}

void ai_PencilDrawing(QImage& picture, int density, int inaccuracy) {
    if (!toWorkingFormat(picture)) return;
    const int w = picture.width();
    const int h = picture.height();
    Strokes strokes{QColor(50, 50, 50), Qt::white, 2, 80, 10, 0, 80, density + 20, 0};
    // One column only, so the strokes are smoothed up and down but not sideways. The weights add
    // up to 4, the divisor used below, and the brightness stays.
    const Kernel vertical = {0, 1, 0, 0, 2, 0, 0, 1, 0};
    const QImage dark = strokeLayer(strokes, w, h, vertical, 4);
    // The second layer reuses the settings of the first: only colour and mode change, while pen,
    // length and density stay equal.
    strokes.colour = Qt::white;
    strokes.mode = 2;
    const QImage light = strokeLayer(strokes, w, h, vertical, 4);
    // The map decides per pixel between the two layers. Contrast comes first to push the tones
    // apart, then the two roundings: a channel of 100 goes to 79, then 75, and with an inaccuracy
    // of 100 ends at 100. A larger inaccuracy leaves fewer tones and a coarser drawing.
    QImage map = picture.copy();
    contrastStep(map, 20);
    posterizeStep(map, 15);
    posterizeStep(map, inaccuracy);
    picture = BlendByMask(dark, light, map);
}

int brushPenWidth(int width) {
    // A width of 10 gives 15, and 15 gives 20. The wrap comes before the limit, so 250 still gives
    // 20 but 251 gives 0.
    return std::min((width + 5) & 0xff, 20);
}

void ai_MonoBrushDrawing(QImage& picture, QColor brush, QColor background, int width, int density,
                         int noise) {
    if (!toWorkingFormat(picture)) return;
    const int w = picture.width();
    const int h = picture.height();
    const int pen = brushPenWidth(width);
    // The two layers use the brush colour 100 darker and 100 lighter, over the same background.
    // The density is scaled down: 90 becomes 40.
    Strokes strokes{shifted(brush, -100), background, pen, 30, 7, noise, 50, density / 3 + 10, 2};
    // The weights add up to 2 over a divisor of 1, so flat areas come out twice as bright, and the
    // pixel above is taken off, which gives the strokes relief.
    const Kernel edge = {0, -2, 0, 0, 2, 0, 0, 2, 0};
    const QImage dark = strokeLayer(strokes, w, h, edge, 1);
    strokes.colour = shifted(brush, 100);
    const QImage light = strokeLayer(strokes, w, h, edge, 1);
    QImage map = picture.copy();
    // The map is lifted by 50 before the contrast step, so that more of it falls to the light
    // strokes: a channel of 50 becomes 100, then 79, and is rounded to 100; without the lift it
    // would end at 0.
    Convolve3x3(map, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, {50, 50, 50});
    contrastStep(map, 20);
    posterizeStep(map, 100);
    picture = BlendByMask(dark, light, map);
}

void ai_DrawBrushStrokes(QImage& picture, const Strokes& strokes, int percent) {
    if (!toWorkingFormat(picture)) return;
    const QImage drawn = DrawRandomStrokes(strokes, picture.width(), picture.height());
    // The percentage is the share of the strokes. From 100 up the drawn layer is taken as it is
    // and nothing of the picture remains.
    picture = percent < 100 ? BlendPercent(picture, drawn, percent) : drawn;
}

void ai_AddAlphaGradient(QImage& picture, QColor source, QColor destination, int alpha, int shape) {
    if (!toWorkingFormat(picture)) return;
    const QImage gradient =
        DrawGradientShape(source, destination, picture.width(), picture.height(), 20, shape, false, false);
    picture = BlendPercent(picture, gradient, alpha);
}

void ai_Interlaced(QImage& picture, QColor colour, int lineWidth, int spaceWidth, int alpha) {
    if (!toWorkingFormat(picture)) return;
    // Zero counts as 1 for both widths. With both at zero the period would be 0 and the division
    // below would fail; instead every second row is inked.
    const int line = lineWidth == 0 ? 1 : lineWidth;
    const int space = spaceWidth == 0 ? 1 : spaceWidth;
    QImage lined = picture.copy();
    const QRgb ink = colour.rgb();
    const int h = lined.height();
    const int n = h / (line + space);
    // The last round may start at or below the bottom edge, and the limit on y cuts it. With a
    // height of 102, lines of 2 and spaces of 3, round 20 starts at row 100 and inks the last two
    // rows.
    for (int i = 0, e = 0; i <= n; ++i, e += line + space) {
        for (int y = e; y < std::min(e + line, h); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(lined.scanLine(y));
            std::fill(row, row + lined.width(), ink);
        }
    }
    // Softens the hard edges of the lines before the blend: a line one row high keeps 6/8 of its
    // ink and takes 2/8 from the rows above and below. The picture between the lines is softened
    // too.
    Convolve3x3(lined, {0, 1, 0, 1, 4, 1, 0, 1, 0}, 8);
    picture = BlendPercent(picture, lined, alpha);
}

void ai_AlphaBlend(QImage& picture, const QImage& other, int percent) {
    if (toWorkingFormat(picture)) picture = BlendPercent(picture, other, percent);
}

void ai_TileBitmap(QImage& target, const QImage& tile) {
    // Only the size of the target counts, since all its pixels are replaced; it therefore needs a
    // size check but no conversion to the working format.
    if (tile.isNull() || !effectSized(target)) return;
    target = tiled(tile, target.width(), target.height());
}

void ai_AddSimpleFrame(QImage& picture, int width, int alpha, QColor colour, int shape) {
    if (!toWorkingFormat(picture)) return;
    QImage plate(picture.size(), QImage::Format_RGB32);
    plate.fill(colour.rgb());
    // Passes true where the other frames pass the negated feathering flag, so this frame is never
    // feathered.
    frame(picture, plate, width, alpha, shape, true);
}

void ai_AddGradientFrame(QImage& picture, int width, int alpha, QColor outer, QColor inner, int shape,
                         bool feathering) {
    if (!toWorkingFormat(picture)) return;
    // The gradient gets the same width and shape as the mask that frame() draws, so its colours
    // run across the band that stays visible. Change both together.
    const QImage plate =
        DrawGradientShape(outer, inner, picture.width(), picture.height(), width, shape, true, false);
    frame(picture, plate, width, alpha, shape, !feathering);
}

void ai_AddArtisticFrame(QImage& picture, int width, int alpha, int shape, int texture, bool feathering) {
    if (!toWorkingFormat(picture)) return;
    // The format check above must come first, as the texture is painted at the picture's size. A
    // texture number outside 0..14 gives a black frame.
    frame(picture, frameTexture(texture, picture.width(), picture.height()), width, alpha, shape,
          !feathering);
}

void ai_AddBitmapFrame(QImage& picture, const QImage& tile, int width, int alpha, int shape,
                       bool feathering) {
    // The picture is checked and converted before the tile is looked at, so a null tile ends the
    // call with the picture already in the working format.
    if (!toWorkingFormat(picture) || tile.isNull()) return;
    frame(picture, tiled(tile, picture.width(), picture.height()), width, alpha, shape, !feathering);
}

} // namespace imaging
