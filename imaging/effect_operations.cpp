// The filter, colour, noise and pixel-moving effects over the primitives of effects.cpp. Kernels are
// data: one table row per fixed filter. Channel-wise effects go through one helper that maps every
// channel byte of the picture.
#include "imaging/effect_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace imaging {

namespace {

// Passes each pixel through unchanged, so that a call of Convolve3x3 adds nothing but its bias.
constexpr Kernel kIdentity = {0, 0, 0, 0, 1, 0, 0, 0, 0};

// Every channel byte c of every pixel becomes map(c).
template <typename Map> void mapChannels(QImage& picture, Map map) {
    // Needs a picture of four bytes per pixel. The inner loop touches the first three, the colour
    // channels on a little-endian machine, and leaves the fourth alone.
    for (int y = 0; y < picture.height(); ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x)
            for (int c = 0; c < 3; ++c)
                row[x * 4 + c] = uchar(map(row[x * 4 + c]));
    }
}

// A channel map as a table of its 256 results, computed once per call.
void mapThroughTable(QImage& picture, const std::function<int(int)>& map) {
    // The map runs 256 times instead of once per channel of the picture, which keeps the indirect
    // call out of the pixel loop. Its results must lie in 0..255, since the cast would wrap
    // others.
    uchar table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = uchar(map(c));
    mapChannels(picture, [&table](uchar c) { return table[c]; });
}

void convolve(QImage& picture, const Kernel& kernel, int divisor) {
    Convolve3x3(picture, kernel, divisor);
}

// Every pixel word of the picture becomes pixel(word).
template <typename Pixel> void mapPixels(QImage& picture, Pixel pixel) {
    // Goes row by row from the top, left to right, and calls pixel once for each word. The noise
    // effects rely on this for a fresh draw at every pixel.
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = pixel(row[x]);
    }
}

} // namespace

void ai_ChangeRgb(QImage& picture, int red, int green, int blue) {
    Convolve3x3(picture, kIdentity, 1, {red, green, blue});
}

void ai_Brightness(QImage& picture, int offset) {
    Convolve3x3(picture, kIdentity, 1, {offset, offset, offset});
}

void contrastStep(QImage& picture, int amount) {
    // Positive amounts count tenfold, negative ones as they are. Amount 20 moves a channel of 200
    // up by 73 * 200 / 255 = 57, past the limit; amount -100 moves it down by 28 to 172. The
    // middle, 127, stays put, and at -255 every channel lands on it.
    const long long f = amount > 0 ? amount * 10LL : amount;
    mapThroughTable(picture, [f](int c) {
        const long long d = (std::abs(127 - c) * f) / 255;
        return c > 127 ? ClampByte(c + d) : ClampByte(c - d);
    });
}

void ai_Contrast(QImage& picture, int amount) {
    if (toWorkingFormat(picture)) contrastStep(picture, amount);
}

void ai_Saturation(QImage& picture, int amount) {
    if (!toWorkingFormat(picture)) return;
    // 128 stands for unchanged colour, so amount 0 changes nothing and -128 leaves plain grey.
    // With amount 64 the pixel 200, 100, 60 has grey 120, and each distance from it grows by half:
    // 240, 90, 30.
    const long long s = amount + 128LL;
    mapPixels(picture, [s](QRgb p) {
        const int grey = (qBlue(p) + qGreen(p) + qRed(p)) / 3;
        const auto channel = [&](int c) { return ClampByte(grey + ((c - grey) * s) / 128); };
        return qRgb(channel(qRed(p)), channel(qGreen(p)), channel(qBlue(p)));
    });
}

void ai_GrayScale(QImage& picture) {
    GrayscaleBitmap(picture);
}

void ai_Invert(QImage& picture) {
    if (toWorkingFormat(picture)) mapChannels(picture, [](uchar c) { return 255 - c; });
}

void posterizeStep(QImage& picture, int level) {
    // The level is the step between the tones left, not their number. Zero would divide by zero
    // below, so it becomes 1, which changes nothing.
    int l = ClampByte(level);
    if (l == 0) l = 1;
    mapThroughTable(picture, [l](int c) {
        const long long q = c / l;
        const int twice = 2 * (c % l);
        // Rounds to the nearest multiple in whole numbers; a tie goes to the even multiple. With
        // level 10, 25 becomes 20 and 35 becomes 40. The clamp catches a multiple above the range:
        // with level 100, 251 rounds to 300 and ends at 255.
        const long long rounded = twice > l || (twice == l && (q & 1)) ? q + 1 : q;
        return ClampByte(rounded * l);
    });
}

void ai_Posterize(QImage& picture, int level) {
    if (toWorkingFormat(picture)) posterizeStep(picture, level);
}

void ai_Solarize(QImage& picture, int amount) {
    if (!toWorkingFormat(picture)) return;
    QImage solarized = picture.copy();
    mapChannels(solarized, [](uchar c) { return c >= 128 ? 255 - c : c; });
    // The amount runs on a scale of 255 and is turned into the percentage the blend expects: 128
    // gives 50.
    const int percent = int(std::nearbyintl(static_cast<long double>(amount) / 255 * 100));
    picture = BlendPercent(picture, solarized, percent);
}

void ai_AddMonoNoise(QImage& picture, int amount) {
    if (!toWorkingFormat(picture)) return;
    mapPixels(picture, [amount](QRgb p) {
        // One draw serves all three channels, so the noise changes the brightness and not the
        // colour, apart from clamping. Taking off half the amount centres it: 50 gives -25 to 24.
        const int n = randomBelow(amount) - amount / 2;
        return qRgb(ClampByte(qRed(p) + n), ClampByte(qGreen(p) + n), ClampByte(qBlue(p) + n));
    });
}

void ai_AddColorNoise(QImage& picture, int amount) {
    if (!toWorkingFormat(picture)) return;
    mapPixels(picture, [amount](QRgb p) {
        // Each channel has its own draw. They stand in separate statements because C++ does not
        // fix the order in which arguments of one call are evaluated; this way the order is blue,
        // green, red.
        const int blue = ClampByte(qBlue(p) + randomBelow(amount) - amount / 2);
        const int green = ClampByte(qGreen(p) + randomBelow(amount) - amount / 2);
        const int red = ClampByte(qRed(p) + randomBelow(amount) - amount / 2);
        return qRgb(red, green, blue);
    });
}

// In the fixed filters from here to ai_DraftOutlines the weights add up to the divisor, so flat
// areas keep their brightness; only ai_Laplace adds up to 0 and turns them black.
void ai_AntiAlias(QImage& picture) {
    convolve(picture, {0, 1, 0, 1, 4, 1, 0, 1, 0}, 8);
}
void ai_HiPass(QImage& picture) {
    convolve(picture, {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1);
}
void ai_Laplace(QImage& picture) {
    convolve(picture, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1);
}
void ai_Sharpen(QImage& picture) {
    convolve(picture, {-1, -1, -1, -1, 16, -1, -1, -1, -1}, 8);
}
// The centre weighs 0: the pixel is replaced by the mean of its eight neighbours.
void ai_Soften(QImage& picture) {
    convolve(picture, {2, 2, 2, 2, 0, 2, 2, 2, 2}, 16);
}
void ai_SoftenLess(QImage& picture) {
    convolve(picture, {0, 1, 0, 1, 2, 1, 0, 1, 0}, 6);
}
void ai_Blur(QImage& picture) {
    convolve(picture, {3, 3, 3, 3, 8, 3, 3, 3, 3}, 32);
}
void ai_EdgeEnhance(QImage& picture) {
    convolve(picture, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1);
}
void ai_DraftOutlines(QImage& picture) {
    convolve(picture, {3, 0, 3, 0, -10, 0, 3, 0, 3}, 2);
}

void ai_FindEdges(QImage& picture, int type) {
    // Each kernel has five weights of 1, three of -1 and -2 in the centre, a sum of 0, so flat
    // areas turn black. Type 0 with a left column of 10 and 50 elsewhere gives 250 - 30 - 100 =
    // 120.
    static constexpr Kernel compass[8] = {
        {-1, 1, 1, -1, -2, 1, -1, 1, 1}, {1, 1, -1, 1, -2, -1, 1, 1, -1}, {-1, -1, -1, 1, -2, 1, 1, 1, 1},
        {1, 1, 1, 1, -2, 1, -1, -1, -1}, {-1, -1, 1, -1, -2, 1, 1, 1, 1}, {1, -1, -1, 1, -2, -1, 1, 1, 1},
        {1, 1, 1, -1, -2, 1, -1, -1, 1}, {1, 1, 1, 1, -2, -1, 1, -1, -1},
    };
    if (type >= 0 && type < 8) convolve(picture, compass[type], 1);
}

void ai_Emboss(QImage& picture, int amount, int direction, bool colour) {
    if (!toWorkingFormat(picture)) return;
    const int a = amount;
    const int c = colour ? 1 : 0;
    // The two opposite neighbours cancel out on flat areas, leaving the pixel itself with colour,
    // or the bias of 125 without. Direction 0, amount 2, left 60 and right 50 give 20 + 125 = 145.
    const Kernel kernels[8] = {
        {0, 0, 0, a, c, -a, 0, 0, 0}, {0, 0, 0, -a, c, a, 0, 0, 0}, {0, a, 0, 0, c, 0, 0, -a, 0},
        {0, -a, 0, 0, c, 0, 0, a, 0}, {a, 0, 0, 0, c, 0, 0, 0, -a}, {0, 0, a, 0, c, 0, -a, 0, 0},
        {0, 0, -a, 0, c, 0, a, 0, 0}, {-a, 0, 0, 0, c, 0, 0, 0, a},
    };
    const int bias = colour ? 0 : 125;
    if (direction >= 0 && direction < 8) Convolve3x3(picture, kernels[direction], 1, {bias, bias, bias});
    // Runs for an unknown direction too, so without colour the picture turns grey even when no
    // kernel was applied.
    if (!colour) GrayscaleBitmap(picture);
}

void ai_CustomFilter(QImage& picture, const Kernel& kernel, int divisor) {
    convolve(picture, kernel, divisor);
}

void ai_GaussianBlur(QImage& picture, int amount) {
    if (!toWorkingFormat(picture)) return;
    // Repeated small blurs approach a Gaussian. The limits give 2 to 41 passes: amount 0 counts as
    // 1 and runs two.
    const int passes = std::clamp(amount, 1, 40) + 1;
    for (int i = 0; i < passes; ++i)
        SplitBlurPass(picture, 3);
}

void ai_SplitBlur(QImage& picture, int distance) {
    SplitBlurPass(picture, distance);
}

void ai_Chalk(QImage& picture) {
    // Each step works on the result of the one before, so the order matters: outlines are drawn
    // and blurred, then embossed, and the edge search runs on that relief.
    ai_DraftOutlines(picture);
    ai_SplitBlur(picture, 2);
    ai_Emboss(picture, 2, 4, false);
    ai_FindEdges(picture, 4);
    ai_GrayScale(picture);
}

void ai_TopographicalEmboss(QImage& picture, int direction, bool colour, int amount, int level) {
    // Posterizing first turns gentle slopes into flat steps, so the emboss raises only the borders
    // between them, like contour lines.
    ai_Posterize(picture, level);
    ai_Emboss(picture, amount, direction, colour);
}

void ai_RuggedRustyEmboss(QImage& picture, int direction, int amount, int roughness, bool rusty) {
    // The noise must come first, as it is what the emboss turns into roughness. The tint comes
    // last because the emboss ends in grey: 125 becomes 205, 145, 93.
    ai_AddMonoNoise(picture, roughness);
    ai_Emboss(picture, amount, direction, false);
    if (rusty) ai_ChangeRgb(picture, 80, 20, -32);
}

void ai_Mosaic(QImage& picture, int size) {
    if (size <= 1 || !toWorkingFormat(picture)) return;
    const int w = picture.width();
    const int h = picture.height();
    for (int top = 0; top < h; top += size) {
        const QRgb* first = reinterpret_cast<const QRgb*>(picture.constScanLine(top));
        // Every block takes the colour of its top left pixel, not a mean: with size 8 the pixel at
        // column 13, row 21 takes column 8, row 16. The copy keeps these colours while the rows,
        // the top one included, are written.
        std::vector<QRgb> band(first, first + w);
        for (int y = top; y < std::min(top + size, h); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < w; ++x)
                row[x] = band[x - x % size];
        }
    }
}

void ai_Spray(QImage& picture, int amount) {
    if (!toWorkingFormat(picture)) return;
    // Source pixels are read from this copy, so a pixel already moved is not moved again.
    const QImage unchanged = picture.copy();
    const int w = picture.width();
    const int h = picture.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(unchanged.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int r = randomBelow(amount);
            const int sx = x + r - randomBelow(2 * r);
            const int ty = y + r - randomBelow(2 * r);
            // The pixel at column sx of this row lands in column x of row ty; targets outside the
            // picture are skipped. A place hit twice keeps the later pixel, and one never hit
            // keeps its own.
            if (sx >= 0 && sx < w && ty >= 0 && ty < h)
                reinterpret_cast<QRgb*>(picture.scanLine(ty))[x] = from[sx];
        }
    }
}

void ai_HorizontalMirror(QImage& picture) {
    // QImage::mirror takes the horizontal flag first; the name here refers to the axis, so the
    // vertical flag is the one set.
    if (toWorkingFormat(picture)) picture.mirror(false, true);
}

void ai_VerticalMirror(QImage& picture) {
    if (toWorkingFormat(picture)) picture.mirror(true, false);
}

} // namespace imaging
