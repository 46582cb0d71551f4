// The retouching primitives. Pixels are reached row by row through scanLine; only the gradient
// shapes and the stroke painter draw with a QPainter (aliased, as the figures are plain pen and brush
// drawings). Roundings of quotients are done exactly in integers where both operands are integers,
// which gives the same result as a floating quotient rounded half to even for values of this size.
#include "imaging/effects.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace imaging {

namespace {

std::uint32_t randomState = 0;

// Round(n / d) with halves to the even neighbour, for n >= 0 and d > 0.
long long roundedQuotient(long long n, long long d) {
    const long long q = n / d;
    const long long twice = 2 * (n % d);
    if (twice > d || (twice == d && (q & 1))) return q + 1;
    return q;
}

// a moved toward b by table[|b − a|], the rounded share of the distance.
int moved(int a, int b, const int* table) {
    return a < b ? a + table[b - a] : a - table[a - b];
}

// table[d] = Round(d × numerator / denominator) for d = 0..255.
std::array<int, 256> shareTable(int numerator, int denominator) {
    std::array<int, 256> table{};
    for (int d = 0; d < 256; ++d)
        table[d] = int(roundedQuotient(1LL * d * numerator, denominator));
    return table;
}

// The mask blend's shares for every mask grey w: Round(d × w / 255).
const std::vector<std::array<int, 256>>& maskShares() {
    static const std::vector<std::array<int, 256>> tables = [] {
        std::vector<std::array<int, 256>> t(256);
        for (int w = 0; w < 256; ++w)
            t[w] = shareTable(w, 255);
        return t;
    }();
    return tables;
}

QImage workingCopy(const QImage& picture) {
    return picture.format() == QImage::Format_RGB32 ? picture.copy()
                                                    : picture.convertToFormat(QImage::Format_RGB32);
}

QImage blankPicture(int width, int height, QColor colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour.rgb());
    return picture;
}

bool sideInRange(int width, int height) {
    return width >= 1 && height >= 1 && width <= kMaxEffectSide && height <= kMaxEffectSide;
}

// The picture with a one-pixel border repeating its outermost pixels, in a buffer kept for the
// thread, so that a convolution takes no new memory after the first of its size.
const uchar* bordered(const QImage& picture) {
    thread_local std::vector<QRgb> copy;
    const int w = picture.width();
    const int h = picture.height();
    copy.resize(std::size_t(w + 2) * std::size_t(h + 2));
    for (int y = 0; y < h + 2; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(picture.constScanLine(std::clamp(y - 1, 0, h - 1)));
        QRgb* to = copy.data() + std::size_t(y) * std::size_t(w + 2);
        to[0] = from[0];
        std::copy(from, from + w, to + 1);
        to[w + 1] = from[w - 1];
    }
    return reinterpret_cast<const uchar*>(copy.data());
}

// One row of a convolution: every byte of the row (blue, green, red and the unused fourth) from the
// three bordered rows above, at and below it.
template <typename Sum>
void convolveRow(const uchar* a, const uchar* b, const uchar* c, const Kernel& k, int bytes, Sum* sums) {
    const Sum k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6], k7 = k[7],
              k8 = k[8];
    for (int i = 0; i < bytes; ++i)
        sums[i] = k0 * a[i] + k1 * a[i + 4] + k2 * a[i + 8] + k3 * b[i] + k4 * b[i + 4] + k5 * b[i + 8] +
                  k6 * c[i] + k7 * c[i + 4] + k8 * c[i + 8];
}

} // namespace

bool effectSized(const QImage& picture) {
    return !picture.isNull() && sideInRange(picture.width(), picture.height());
}

bool toWorkingFormat(QImage& picture) {
    if (!effectSized(picture)) return false;
    if (picture.format() != QImage::Format_RGB32) picture.convertTo(QImage::Format_RGB32);
    return true;
}

void setRandomState(std::uint32_t state) {
    randomState = state;
}

int randomBelow(int n) {
    if (n <= 0) return 0;
    randomState = randomState * 134775813u + 1u;
    return int((std::uint64_t(randomState) * std::uint32_t(n)) >> 32);
}

int ClampByte(long long value) {
    return value > 254 ? 255 : value < 1 ? 0 : int(value);
}

void SplitBlurPass(QImage& picture, int a) {
    if (a <= 0 || !toWorkingFormat(picture)) return;
    const int w = picture.width();
    const int h = picture.height();
    a = std::min(a, std::min(w, h) - 1);
    std::vector<QRgb*> rows(h);
    for (int y = 0; y < h; ++y)
        rows[y] = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int y = 0; y < h; ++y) {
        const QRgb* up = rows[y - a < 0 ? y : y - a];
        const QRgb* down = rows[y + a >= h ? h - y : y + a];
        for (int x = 0; x < w; ++x) {
            const int left = x - a < 0 ? x : x - a;
            const int right = x + a >= w ? w - x : x + a;
            const QRgb s[4] = {up[left], down[left], up[right], down[right]};
            const auto mean = [&s](int shift) {
                const auto at = [shift](QRgb p) { return int((p >> shift) & 0xff); };
                return (at(s[0]) + at(s[1]) + at(s[2]) + at(s[3])) >> 2;
            };
            rows[y][x] = qRgb(mean(16), mean(8), mean(0));
        }
    }
}

int greyOf(QRgb c) {
    // Away from a half the rounding is that of the exact hundredths; at a half the long double
    // value decides which way it goes.
    const int hundredths = 30 * qRed(c) + 59 * qGreen(c) + 11 * qBlue(c);
    const int whole = hundredths / 100;
    const int rest = hundredths % 100;
    if (rest != 50) return rest < 50 ? whole : whole + 1;
    const long double g = 0.3L * qRed(c) + 0.59L * qGreen(c) + 0.11L * qBlue(c);
    return int(std::nearbyintl(g));
}

void GrayscaleBitmap(QImage& picture) {
    if (!toWorkingFormat(picture)) return;
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int g = greyOf(row[x]);
            row[x] = qRgb(g, g, g);
        }
    }
}

void Convolve3x3(QImage& picture, const Kernel& k, int divisor, Bias bias) {
    if (!toWorkingFormat(picture)) return;
    if (divisor == 0) divisor = 1;
    const int w = picture.width();
    const int bytes = 4 * w;
    const std::size_t stride = std::size_t(w + 2) * 4;
    const uchar* source = bordered(picture);
    long long weight = 0;
    for (int v : k)
        weight += std::llabs(v);
    // Sums of small kernels fit 32 bits, and a 32-bit loop is one the compiler vectorises; a
    // quotient of such a sum is exact in double, and double division vectorises where integer
    // division does not.
    const bool narrow = weight * 255 <= std::numeric_limits<int>::max();
    thread_local std::vector<long long> wideSums;
    thread_local std::vector<int> sums;
    thread_local std::vector<long long> biasRow;
    sums.resize(std::size_t(bytes));
    biasRow.resize(std::size_t(bytes));
    for (int x = 0; x < w; ++x) {
        biasRow[std::size_t(4 * x)] = bias.blue;
        biasRow[std::size_t(4 * x + 1)] = bias.green;
        biasRow[std::size_t(4 * x + 2)] = bias.red;
        biasRow[std::size_t(4 * x + 3)] = 0;
    }
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* a = source + std::size_t(y) * stride;
        uchar* out = picture.scanLine(y);
        if (narrow) {
            convolveRow(a, a + stride, a + 2 * stride, k, bytes, sums.data());
            if (divisor == 1) {
                for (int i = 0; i < bytes; ++i)
                    out[i] = uchar(ClampByte(sums[std::size_t(i)] + biasRow[std::size_t(i)]));
            } else {
                const double d = divisor;
                for (int i = 0; i < bytes; ++i)
                    out[i] =
                        uchar(ClampByte(int(double(sums[std::size_t(i)]) / d) + biasRow[std::size_t(i)]));
            }
        } else {
            wideSums.resize(std::size_t(bytes));
            convolveRow(a, a + stride, a + 2 * stride, k, bytes, wideSums.data());
            for (int i = 0; i < bytes; ++i)
                out[i] = uchar(ClampByte(wideSums[std::size_t(i)] / divisor + biasRow[std::size_t(i)]));
        }
        for (int x = 0; x < w; ++x)
            out[4 * x + 3] = 0xff;
    }
}

QImage BlendPercent(const QImage& first, const QImage& second, int percent) {
    if (!effectSized(first)) return first;
    percent = std::clamp(percent, 1, 100);
    QImage result = workingCopy(first);
    if (!effectSized(second)) return result;
    const QImage other = second.convertToFormat(QImage::Format_RGB32);
    const auto share = shareTable(percent, 100);
    const int w = std::min(result.width(), other.width());
    const int h = std::min(result.height(), other.height());
    for (int y = 0; y < h; ++y) {
        uchar* a = result.scanLine(y);
        const uchar* b = other.constScanLine(y);
        for (int i = 0; i < w * 4; ++i)
            if ((i & 3) != 3) a[i] = uchar(moved(a[i], b[i], share.data()));
    }
    return result;
}

QImage BlendByMask(const QImage& first, const QImage& second, const QImage& mask) {
    if (!effectSized(first) || second.isNull() || mask.isNull()) return first;
    QImage result = workingCopy(first);
    const QSize size = result.size();
    const auto fitted = [&size](const QImage& p) {
        const QImage same = p.size() == size ? p : p.scaled(size, Qt::IgnoreAspectRatio);
        return same.convertToFormat(QImage::Format_RGB32);
    };
    const QImage other = fitted(second);
    const QImage weights = fitted(mask);
    const auto& shares = maskShares();
    for (int y = 0; y < size.height(); ++y) {
        uchar* a = result.scanLine(y);
        const uchar* b = other.constScanLine(y);
        const QRgb* m = reinterpret_cast<const QRgb*>(weights.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int* share = shares[greyOf(m[x])].data();
            for (int c = 0; c < 3; ++c)
                a[x * 4 + c] = uchar(moved(a[x * 4 + c], b[x * 4 + c], share));
        }
    }
    return result;
}

namespace {

struct ShapeSteps {
    int automatic;
    int limit;
};

ShapeSteps stepsOf(int shape, int w, int h) {
    const int half = std::min(w / 2, h / 2);
    switch (shape) {
    case gsLeft:
    case gsRight:
        return {w, w};
    case gsUp:
    case gsDown:
        return {h, h};
    case gsRadUpLeft:
    case gsRadUpRight:
    case gsRadDownLeft:
    case gsRadDownRight:
        return {std::min(w, h), std::min(w, h)};
    case gsRadUp:
        return {std::min(h, w / 2), half};
    case gsRadLeft:
    case gsRadRight:
        return {std::min(w, h / 2), half};
    case gsRadDown:
        return {std::min(w / 2, h), half};
    default:
        return {std::min(w, h) / 2, half};
    }
}

// Figure g of a shape, given as left, top, right, bottom (right and bottom exclusive).
void drawShape(QPainter& painter, int shape, int g, int w, int h) {
    const auto rect = [&painter](int l, int t, int r, int b) {
        if (r > l && b > t) painter.drawRect(QRect(l, t, r - l, b - t));
    };
    // Corners given in either order span the same ellipse.
    const auto ellipse = [&painter](int l, int t, int r, int b) {
        if (l > r) std::swap(l, r);
        if (t > b) std::swap(t, b);
        if (r > l && b > t) painter.drawEllipse(QRect(l, t, r - l, b - t));
    };
    switch (shape) {
    case gsRect:
        rect(g, g, w - g, h - g);
        break;
    case gsRoundRect:
        if (w - 2 * g > 0 && h - 2 * g > 0)
            painter.drawRoundedRect(QRectF(g, g, w - 2 * g, h - 2 * g), g / 2.0, g / 2.0);
        break;
    case gsEllipse:
        ellipse(g, g, w - g, h - g);
        break;
    case gsHorizCenter:
        rect(0, g, w, h - g);
        break;
    case gsVertCenter:
        rect(g, 0, w - g, h);
        break;
    case gsLeft:
        rect(g, 0, w, h);
        break;
    case gsRight:
        rect(0, 0, w - g, h);
        break;
    case gsUp:
        rect(0, g, w, h);
        break;
    case gsDown:
        rect(0, 0, w, h - g);
        break;
    case gsRadUpLeft:
        ellipse(g - w, g - h, w - g, h - g);
        break;
    case gsRadUp:
        ellipse(g, g - h, w - g, h - g);
        break;
    case gsRadUpRight:
        ellipse(g, g - h, 2 * w - g, h - g);
        break;
    case gsRadLeft:
        ellipse(g - w, g, w - g, h - g);
        break;
    case gsRadRight:
        ellipse(g, g, 2 * w - g, h - g);
        break;
    case gsRadDownLeft:
        ellipse(g - w, 2 * h - g, w - g, g);
        break;
    case gsRadDown:
        ellipse(g, g, w - g, 2 * h - g);
        break;
    case gsRadDownRight:
        ellipse(g, g, 2 * w - g, 2 * h - g);
        break;
    default:
        break;
    }
}

// A channel of step g of S: a moved toward b by g / S.
int stepChannel(int a, int b, int g, int steps) {
    if (steps <= 0) return a; // a picture too small for any step
    const long double t = static_cast<long double>(g) / steps;
    return a < b ? a + int(std::nearbyintl(t * (b - a))) : a - int(std::nearbyintl(t * (a - b)));
}

// The mask colour's channel: a moved by S times the whole distance, wrapped to a byte.
int maskChannel(int a, int b, int steps) {
    const long long value = a < b ? a + 1LL * steps * (b - a) : a - 1LL * steps * (a - b);
    return int(value & 0xff);
}

void paintIn(QPainter& painter, QColor colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
}

} // namespace

QImage DrawGradientShape(QColor from, QColor to, int w, int h, int steps, int shape, bool keepSteps,
                         bool mask) {
    if (!sideInRange(w, h)) return {};
    const ShapeSteps limits = stepsOf(shape, w, h);
    if (!keepSteps) steps = limits.automatic;
    steps = std::min(std::max(steps, 1), limits.limit);
    QImage picture = blankPicture(w, h, from);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (mask) {
            paintIn(painter, QColor(maskChannel(from.red(), to.red(), steps),
                                    maskChannel(from.green(), to.green(), steps),
                                    maskChannel(from.blue(), to.blue(), steps)));
            drawShape(painter, shape, steps, w, h);
        } else {
            for (int g = 0; g <= steps; ++g) {
                paintIn(painter, QColor(stepChannel(from.red(), to.red(), g, steps),
                                        stepChannel(from.green(), to.green(), g, steps),
                                        stepChannel(from.blue(), to.blue(), g, steps)));
                drawShape(painter, shape, g, w, h);
            }
        }
    }
    if (keepSteps) Convolve3x3(picture, {0, 1, 0, 1, 1, 1, 0, 1, 0}, 5);
    if (mask) {
        const QRgb outside = from.rgb() | 0xff000000u;
        for (int y = 0; y < h; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < w; ++x)
                row[x] = (row[x] | 0xff000000u) == outside ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
        Convolve3x3(picture, {0, 1, 0, 1, 0, 1, 0, 1, 0}, 4);
    }
    return picture;
}

namespace {

// The colour of one stroke: the shared brightness shift and a variation per channel, drawn in the
// order red, green, blue.
QColor strokeColour(const Strokes& s) {
    const int k = s.brightness - 2 * randomBelow(s.brightness);
    const auto channel = [&](int base) {
        return ClampByte(base + k + s.colourVariation - 2 * randomBelow(s.colourVariation));
    };
    const int red = channel(s.colour.red());
    const int green = channel(s.colour.green());
    const int blue = channel(s.colour.blue());
    return QColor(red, green, blue);
}

// One stroke from a start point; `leftward` strokes lean down to the left.
void drawStroke(QPainter& painter, const Strokes& s, int x, int y, bool leftward) {
    const int d = randomBelow(s.length);
    const QColor colour = strokeColour(s);
    QPen pen(colour, randomBelow(s.maxPen));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const int j1 = randomBelow(s.jitter);
    const int j2 = randomBelow(s.jitter);
    const QPoint end = leftward ? QPoint(x - d + j2, y + d - j1) : QPoint(x + d - j2, y + d - j1);
    painter.drawLine(QPoint(x, y), end);
}

} // namespace

QImage DrawRandomStrokes(const Strokes& s, int w, int h) {
    if (!sideInRange(w, h)) return {};
    QImage picture = blankPicture(w, h, s.background);
    const long long n = std::max(1, w * h / 1000);
    const long long count = s.mode == 2 ? (1LL * s.density * n) / 2 : 1LL * s.density * n;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (long long pass = 0; pass <= count; ++pass) {
        if (s.mode == 0 || s.mode == 2) {
            const int x = randomBelow(w + s.length) - s.length;
            const int y = randomBelow(h + s.length) - s.length;
            drawStroke(painter, s, x, y, false);
        }
        if (s.mode == 1 || s.mode == 2) {
            const int x = randomBelow(w + s.length);
            const int y = randomBelow(h + s.length) - s.length;
            drawStroke(painter, s, x, y, true);
        }
    }
    return picture;
}

QImage tiled(const QImage& tile, int width, int height) {
    if (!sideInRange(width, height)) return {};
    QImage picture = blankPicture(width, height, Qt::black);
    if (tile.isNull()) return picture;
    const QImage piece = tile.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int y = 0; y < height; y += piece.height())
        for (int x = 0; x < width; x += piece.width())
            painter.drawImage(x, y, piece);
    return picture;
}

} // namespace imaging
