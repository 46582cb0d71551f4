// The retouching primitives and effects, pixel by pixel on small pictures whose results can be worked
// out by hand: clamping, greyscale in extended precision, the convolution's repeated border and its
// 64-bit sums, the blends, the split blur, the gradient shapes, the stroke painter and the effects
// built on them. Random effects are checked for repeatability from one starting state.
#include "imaging/artistic_operations.h"
#include "imaging/effect_operations.h"
#include "imaging/effects.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using namespace imaging;

// Calls colour once for each pixel, row by row. The format is 32-bit RGB without alpha, the
// working format that ChangeRgbZeroKeepsThePictureInTheWorkingFormat expects the effects to hand
// back.
QImage picture(int w, int h, const std::function<QRgb(int x, int y)>& colour) {
    QImage p(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y, colour(x, y));
    return p;
}

QImage uniform(int w, int h, QRgb colour) {
    return picture(w, h, [colour](int, int) { return colour; });
}

// The inner lambda holds value by reference, which works because picture has made its last call
// before grey returns. Values should lie in 0 to 255: qRgb keeps only the low eight bits of a
// channel, so 256 would come out as 0 instead of being clamped.
QImage grey(int w, int h, const std::function<int(int x, int y)>& value) {
    return picture(w, h, [&value](int x, int y) {
        const int v = value(x, y);
        return qRgb(v, v, v);
    });
}

// A picture with every pixel different, for effects that must keep or move pixels.
QImage gradient(int w, int h) {
    // Each channel wraps at 256 inside qRgb: red reaches 247 at x = 12 and restarts at 11 at x =
    // 13. The unequal factors keep a swap of rows and columns or of channels from going unnoticed.
    return picture(w, h, [](int x, int y) { return qRgb(20 * x + 7, 30 * y + 5, 11 * (x + y) + 3); });
}

// The mask drops the alpha byte, so only the colour decides. The sizes have to match first,
// because the loops take their bounds from a and read b at the same positions.
bool sameColours(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff)) return false;
    return true;
}

// Builds the expected picture in p's own size, so a wrong size can't show up here and an empty
// picture passes. Where the size matters, a test has to check it separately, as the gradient shape
// tests do before they read pixels.
bool allPixels(const QImage& p, QRgb colour) {
    return sameColours(p, uniform(p.width(), p.height(), colour));
}

TEST(ClampByte, CutsToAByte) {
    // The two values of magnitude 2^40 have zero in their low 32 bits. Narrowing to int before
    // clamping would turn the positive one into 0, so it shows that the comparison is made on the
    // full 64-bit value.
    const struct {
        long long in;
        int out;
    } cases[] = {{255, 255}, {256, 255}, {254, 254},       {0, 0},
                 {-1, 0},    {1, 1},     {1LL << 40, 255}, {-(1LL << 40), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampByte(c.in), c.out) << c.in;
}

TEST(GrayscaleBitmap, WeighsChannelsInExtendedPrecision) {
    // With the usual weights 0.30, 0.59 and 0.11, pure green gives 150.45 and pure blue 28.05. The
    // last row is another near tie: 19 · 0.59 + 39 · 0.11 = 15.5 on paper, where rounding half to
    // even would give 16, so the expected 15 depends on the sum landing just below the tie.
    const struct {
        QRgb in;
        int grey;
    } cases[] = {
        {qRgb(255, 0, 0), 76}, // 76.5 goes to the even neighbour
        {qRgb(0, 255, 0), 150},     {qRgb(0, 0, 255), 28},
        {qRgb(255, 255, 255), 255}, {qRgb(0, 5, 5), 3}, // just below 3.5 in long double; double would give 4
        {qRgb(0, 19, 39), 15},
    };
    for (const auto& c : cases) {
        QImage p = uniform(3, 3, c.in);
        GrayscaleBitmap(p);
        EXPECT_TRUE(allPixels(p, qRgb(c.grey, c.grey, c.grey))) << std::hex << c.in;
    }
}

TEST(Convolve3x3, IdentityAndBiasKeepEveryPixelIncludingTheBorder) {
    const QImage start = gradient(5, 4);
    QImage p = start;
    // Only the centre weight counts, so a changed pixel would mean that the kernel is misaligned
    // or the border is skipped or filled differently.
    Convolve3x3(p, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1);
    EXPECT_TRUE(sameColours(p, start));

    QImage red = picture(2, 1, [](int x, int) { return qRgb(x == 0 ? 100 : 250, 40, 60); });
    // The last argument is added per channel after the division, and clamping comes after that:
    // 250 + 10 is cut to 255 rather than wrapping to 4. The picture is a single row, so every
    // pixel lies on the border.
    Convolve3x3(red, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, {10, 0, 0});
    EXPECT_EQ(red.pixel(0, 0) & 0xffffff, qRgb(110, 40, 60) & 0xffffff);
    EXPECT_EQ(red.pixel(1, 0) & 0xffffff, qRgb(255, 40, 60) & 0xffffff);
}

TEST(Convolve3x3, BorderRepeatsTheOutermostPixels) {
    // Grey values, top row 60 50 10, second row 40 30 .., third row ...
    const int v[3][3] = {{60, 50, 10}, {40, 30, 20}, {0, 0, 0}};
    // The table is indexed row first, so v[y][x] lets it be read in the same layout as the
    // picture.
    const QImage start = grey(3, 3, [&v](int x, int y) { return v[y][x]; });
    // Laplace at the top-left corner: 8·60 − (60 + 60 + 50 + 60 + 50 + 40 + 40 + 30) = 90.
    QImage laplace = start;
    ai_Laplace(laplace);
    EXPECT_EQ(qRed(laplace.pixel(0, 0)), 90);
    // Emboss to the left with colour: left + centre − right. Top-left: 60 + 60 − 50; top-right
    // corner: 50 + 10 − 10.
    QImage emboss = start;
    ai_Emboss(emboss, 1, 0, true);
    EXPECT_EQ(qGreen(emboss.pixel(0, 0)), 70);
    EXPECT_EQ(qGreen(emboss.pixel(2, 0)), 50);
}

TEST(Convolve3x3, SumsWholeWeightsWithoutOverflow) {
    const int big = std::numeric_limits<int>::max();
    QImage p = uniform(4, 4, qRgb(10, 20, 30));
    // One product such as 10 · big already exceeds an int, and the blue sum is 270 · big. Divided
    // by big, the sums give 90, 180 and 270, the last of which is clamped to 255.
    Convolve3x3(p, {big, big, big, big, big, big, big, big, big}, big);
    EXPECT_TRUE(allPixels(p, qRgb(90, 180, 255)));

    QImage negative = uniform(3, 3, qRgb(10, 10, 10));
    // Negative weights with a negative divisor cancel: −90 · big / −big = 90. Clamping the sum
    // before dividing would give 0 instead.
    Convolve3x3(negative, {-big, -big, -big, -big, -big, -big, -big, -big, -big}, -big);
    EXPECT_TRUE(allPixels(negative, qRgb(90, 90, 90)));
}

// When a kernel's weights add up to its divisor, a uniform colour c comes back as c · sum / sum =
// c. This holds at the border too, since the repeated outer pixels count as full neighbours.
TEST(Convolve3x3, SmoothingKeepsAUniformPictureUniform) {
    const std::function<void(QImage&)> smoothers[] = {ai_AntiAlias, ai_Soften, ai_SoftenLess, ai_Blur};
    for (const auto& smooth : smoothers) {
        QImage p = uniform(5, 3, qRgb(90, 140, 200));
        smooth(p);
        EXPECT_TRUE(allPixels(p, qRgb(90, 140, 200)));
    }
}

TEST(BlendPercent, MovesByThePercentRoundedHalfToEven) {
    const QImage a = picture(4, 1, [](int x, int) { return qRgb(0, 200, x); });
    // Blue differs from a by 1 in column 1 and by 3 in column 2, so 50 percent gives the ties 0.5
    // and 1.5. The pair is needed to pin the rule down: rounding halves up would give 2 in the
    // first, cutting the fraction would give 3 in the second.
    const QImage b = picture(4, 1, [](int x, int) { return qRgb(200, 0, x == 1 ? 2 : x == 2 ? 5 : x); });
    const QImage zero = BlendPercent(a, b, 0); // counts as 1 percent
    EXPECT_EQ(qRed(zero.pixel(0, 0)), 2);
    EXPECT_EQ(qGreen(zero.pixel(0, 0)), 198);
    EXPECT_TRUE(sameColours(BlendPercent(a, b, 100), b));
    const QImage half = BlendPercent(a, b, 50);
    EXPECT_EQ(qRed(half.pixel(0, 0)), 100);
    EXPECT_EQ(qBlue(half.pixel(1, 0)), 1); // 1 + Round(0.5)
    EXPECT_EQ(qBlue(half.pixel(2, 0)), 4); // 2 + Round(1.5)
}

TEST(BlendPercent, ChangesOnlyTheCommonArea) {
    const QImage big = uniform(10, 10, qRgb(0, 0, 0));
    const QImage small = uniform(5, 5, qRgb(255, 255, 255));
    // The result takes its size from the first picture. At 100 percent the shared 5 × 5 corner is
    // replaced completely, and pixels without a partner in the second picture keep their colour.
    const QImage result = BlendPercent(big, small, 100);
    EXPECT_EQ(result.size(), QSize(10, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(qRed(result.pixel(x, y)), x < 5 && y < 5 ? 255 : 0) << x << "," << y;
}

TEST(BlendByMask, BlackKeepsTheFirstWhiteGivesTheSecond) {
    const QImage a = gradient(4, 3);
    const QImage b = uniform(4, 3, qRgb(255, 0, 128));
    EXPECT_TRUE(sameColours(BlendByMask(a, b, uniform(4, 3, qRgb(0, 0, 0))), a));
    EXPECT_TRUE(sameColours(BlendByMask(a, b, uniform(4, 3, qRgb(255, 255, 255))), b));
    // The mask value is a share of 255: red becomes 255 · 128 / 255 = 128 and green 255 − 128 =
    // 127. With 256 as the divisor a white mask would not quite reach the second picture.
    const QImage mid = BlendByMask(uniform(1, 1, qRgb(0, 255, 0)), uniform(1, 1, qRgb(255, 0, 0)),
                                   uniform(1, 1, qRgb(128, 128, 128)));
    EXPECT_EQ(mid.pixel(0, 0) & 0xffffff, qRgb(128, 127, 0) & 0xffffff);
}

TEST(SplitBlurPass, AveragesTheDiagonalSamplesInPlace) {
    // The corners hold 0, 60, 120 and 180, and each step right or down adds a fixed amount, so a
    // sample taken from a wrong column or row changes the average.
    const QImage start = grey(3, 3, [](int x, int y) { return 30 * x + 60 * y; });
    QImage two = start;
    // For the pixel at (0,0) the samples two to the left and two up fall outside and are pulled
    // back to column 0 and row 0.
    SplitBlurPass(two, 2);
    // (0,0): samples at columns 0 and 2 of rows 0 and 2: (0 + 120 + 60 + 180) / 4.
    EXPECT_EQ(qRed(two.pixel(0, 0)), 90);
    QImage five = start;
    SplitBlurPass(five, 5); // cut to 2 on a 3 × 3 picture
    EXPECT_TRUE(sameColours(five, two));
    QImage none = start;
    // With a distance of 0 all four samples would be the pixel itself, so its average is its own
    // value.
    SplitBlurPass(none, 0);
    EXPECT_TRUE(sameColours(none, start));
}

TEST(DrawGradientShape, RectangleStepsFromTheEdgeToTheCentre) {
    const QImage p = DrawGradientShape(Qt::black, Qt::white, 100, 60, 5, gsRect, false, false); // 30 steps
    // ASSERT rather than EXPECT ends the test on a wrong size, so the pixel reads below stay
    // inside the picture.
    ASSERT_EQ(p.size(), QSize(100, 60));
    EXPECT_EQ(qRed(p.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(p.pixel(4, 30)), 34);   // step 4 of 30: 4/30 × 255
    EXPECT_EQ(qRed(p.pixel(50, 28)), 238); // step 28; step 29 covers only rows 29 and 30
}

TEST(DrawGradientShape, MaskIsABlackBandWithASoftEdge) {
    const QImage p = DrawGradientShape(Qt::black, Qt::white, 80, 60, 20, gsRect, true, true);
    EXPECT_EQ(qRed(p.pixel(0, 30)), 0);
    EXPECT_EQ(qRed(p.pixel(17, 30)), 0);
    EXPECT_EQ(qRed(p.pixel(40, 30)), 255);
    // Column 18 is only required to lie strictly between black and white, which shows the
    // softening without fixing its exact profile. Used in BlendByMask, the black band keeps the
    // first picture and the white centre takes the second.
    const int edge = qRed(p.pixel(18, 30));
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
}

TEST(DrawGradientShape, EveryShapeDrawsFromTheFirstColour) {
    // The loop deliberately runs one past the last valid shape. That number must still return a
    // picture of the right size, but with nothing drawn over the first colour.
    for (int shape = 0; shape <= kGradientShapeCount; ++shape) {
        const QImage p = DrawGradientShape(Qt::red, Qt::blue, 40, 30, 20, shape, false, false);
        ASSERT_EQ(p.size(), QSize(40, 30)) << shape;
        const bool drawn = !allPixels(p, qRgb(255, 0, 0));
        EXPECT_EQ(drawn, shape < kGradientShapeCount) << shape;
    }
    // One side above kMaxEffectSide is enough to get a null picture back, so a caller has to test
    // for it before using the result.
    EXPECT_TRUE(DrawGradientShape(Qt::red, Qt::blue, kMaxEffectSide + 1, 30, 20, 0, false, false).isNull());
    // A picture one pixel wide has room for no step: it keeps the first colour.
    EXPECT_TRUE(
        allPixels(DrawGradientShape(Qt::red, Qt::blue, 1, 5, 20, gsRect, true, false), qRgb(255, 0, 0)));
    QImage thin = uniform(1, 5, qRgb(9, 9, 9));
    ai_AddGradientFrame(thin, 10, 100, Qt::white, Qt::white, gsEllipse, true);
    EXPECT_EQ(thin.size(), QSize(1, 5));
}

TEST(DrawRandomStrokes, SameStateSamePictureAndDensityZeroStillDraws) {
    const Strokes s{Qt::black, Qt::white, 3, 20, 0, 10, 2, 0, 2};
    // Drawing uses up the shared random state, so it has to be set again before the second call.
    // Otherwise the second picture would continue the sequence and differ.
    setRandomState(7);
    const QImage first = DrawRandomStrokes(s, 40, 30);
    setRandomState(7);
    const QImage second = DrawRandomStrokes(s, 40, 30);
    EXPECT_TRUE(sameColours(first, second));
    // Two blank pictures would also be equal, so the repeat check means something only if strokes
    // were really drawn.
    EXPECT_FALSE(allPixels(first, qRgb(255, 255, 255)));
}

TEST(RandomBelow, StaysInRangeAndRepeatsFromOneState) {
    setRandomState(1);
    std::vector<int> draws;
    for (int i = 0; i < 200; ++i)
        draws.push_back(randomBelow(7));
    for (int d : draws)
        EXPECT_TRUE(d >= 0 && d < 7);
    // The replay has to ask for the same bound in the same order as the first run. The calls with
    // 0 and −3 come afterwards, so they can't shift the sequence being compared.
    setRandomState(1);
    for (int d : draws)
        EXPECT_EQ(randomBelow(7), d);
    // A bound of zero or less leaves no value to choose from, and the result is then 0.
    EXPECT_EQ(randomBelow(0), 0);
    EXPECT_EQ(randomBelow(-3), 0);
}

// --- Effects

struct ExpectUniform {
    const char* name;
    QRgb start;
    // Each lambda fixes an effect's own arguments, so effects with different parameter lists fit
    // into one table.
    std::function<void(QImage&)> effect;
    QRgb result;
};

TEST(Effects, UniformPicturesGiveTheKnownColour) {
    // In a uniform picture each neighbour equals the pixel, so even the kernel effects reduce to
    // arithmetic on one colour. The saturation rows start from the plain mean, (10 + 100 + 200)
    // div 3 = 103, not the weighted grey of GrayscaleBitmap. Posterize 255 splits between 127 and
    // 128, because 127 / 255 rounds to 0 and 128 / 255 to 1.
    const ExpectUniform cases[] = {
        {"brightness +255", qRgb(10, 100, 200), [](QImage& p) { ai_Brightness(p, 255); },
         qRgb(255, 255, 255)},
        {"brightness -255", qRgb(10, 100, 200), [](QImage& p) { ai_Brightness(p, -255); }, qRgb(0, 0, 0)},
        {"contrast 0", qRgb(10, 100, 200), [](QImage& p) { ai_Contrast(p, 0); }, qRgb(10, 100, 200)},
        {"contrast -255", qRgb(10, 100, 200), [](QImage& p) { ai_Contrast(p, -255); }, qRgb(127, 127, 127)},
        // f = 500: 100 − (27·500) div 255 = 48; 200 + (73·500) div 255 = 343 → 255.
        {"contrast 50", qRgb(127, 100, 200), [](QImage& p) { ai_Contrast(p, 50); }, qRgb(127, 48, 255)},
        {"posterize 255", qRgb(127, 128, 10), [](QImage& p) { ai_Posterize(p, 255); }, qRgb(0, 255, 0)},
        {"posterize 0", qRgb(127, 128, 10), [](QImage& p) { ai_Posterize(p, 0); }, qRgb(127, 128, 10)},
        // Round(c / 20) × 20: 30 → 40 (1.5 to 2), 50 → 40 (2.5 to 2), 70 → 80.
        {"posterize 20", qRgb(30, 50, 70), [](QImage& p) { ai_Posterize(p, 20); }, qRgb(40, 40, 80)},
        {"emboss grey", qRgb(10, 100, 200), [](QImage& p) { ai_Emboss(p, 1, 0, false); },
         qRgb(125, 125, 125)},
        {"find edges", qRgb(10, 100, 200), [](QImage& p) { ai_FindEdges(p, 3); }, qRgb(0, 0, 0)},
        {"find edges 8", qRgb(10, 100, 200), [](QImage& p) { ai_FindEdges(p, 8); }, qRgb(10, 100, 200)},
        {"invert", qRgb(10, 100, 200), ai_Invert, qRgb(245, 155, 55)},
        {"saturation -128", qRgb(10, 100, 200), [](QImage& p) { ai_Saturation(p, -128); },
         qRgb(103, 103, 103)},
        {"saturation 0", qRgb(10, 100, 200), [](QImage& p) { ai_Saturation(p, 0); }, qRgb(10, 100, 200)},
        // grey 103: 103 + (−93·256) div 128 = −83 → 0; 103 + (97·256) div 128 = 297 → 255.
        {"saturation 128", qRgb(10, 100, 200), [](QImage& p) { ai_Saturation(p, 128); }, qRgb(0, 97, 255)},
        // Solarized 200 is 55; 0 still moves 1 percent: 200 − Round(1.45).
        {"solarize 0", qRgb(200, 100, 200), [](QImage& p) { ai_Solarize(p, 0); }, qRgb(199, 100, 199)},
        {"solarize 255", qRgb(200, 100, 200), [](QImage& p) { ai_Solarize(p, 255); }, qRgb(55, 100, 55)},
        {"rusty", qRgb(10, 100, 200), [](QImage& p) { ai_RuggedRustyEmboss(p, 0, 1, 0, true); },
         qRgb(205, 145, 93)},
        {"mono noise 0", qRgb(10, 100, 200), [](QImage& p) { ai_AddMonoNoise(p, 0); }, qRgb(10, 100, 200)},
        {"colour noise 0", qRgb(10, 100, 200), [](QImage& p) { ai_AddColorNoise(p, 0); }, qRgb(10, 100, 200)},
    };
    for (const auto& c : cases) {
        // A 4 × 3 picture has both border pixels and two inner ones, so the two cases must agree
        // on the result.
        QImage p = uniform(4, 3, c.start);
        c.effect(p);
        EXPECT_TRUE(allPixels(p, c.result)) << c.name << ": " << std::hex << (p.pixel(0, 0) & 0xffffff);
    }
}

TEST(Effects, ChangeRgbZeroKeepsThePictureInTheWorkingFormat) {
    // The picture starts in a 24-bit format, so the conversion has to happen even though adding
    // zero changes no colour.
    QImage start = gradient(4, 3).convertToFormat(QImage::Format_RGB888);
    QImage p = start;
    ai_ChangeRgb(p, 0, 0, 0);
    EXPECT_EQ(p.format(), QImage::Format_RGB32);
    EXPECT_TRUE(sameColours(p, start.convertToFormat(QImage::Format_RGB32)));
}

TEST(Effects, GaussianBlurStopsAtFortyOnePasses) {
    QImage forty = gradient(8, 8);
    QImage fifty = forty;
    ai_GaussianBlur(forty, 40);
    ai_GaussianBlur(fifty, 50);
    EXPECT_TRUE(sameColours(forty, fifty));
    // The amount also has a lower limit: 0 gives the same picture as 1.
    QImage zero = gradient(8, 8);
    QImage one = zero;
    ai_GaussianBlur(zero, 0);
    ai_GaussianBlur(one, 1);
    EXPECT_TRUE(sameColours(zero, one));
}

TEST(Effects, MosaicTakesEachBlocksTopLeftPixel) {
    QImage p = gradient(350, 175);
    const QImage start = p;
    // Neither side divides by 30: 350 = 11 · 30 + 20 and 175 = 5 · 30 + 25, so the last column and
    // row of blocks are cut short. Pixel (29,29) ends the first block and (30,30) starts the next
    // on both axes, which catches a block boundary that is off by one.
    ai_Mosaic(p, 30);
    EXPECT_EQ(p.pixel(359 - 10, 170), start.pixel(330, 150)); // the last block: 20 wide, 25 high
    EXPECT_EQ(p.pixel(29, 29), start.pixel(0, 0));
    EXPECT_EQ(p.pixel(30, 30), start.pixel(30, 30));
    QImage one = gradient(5, 5);
    ai_Mosaic(one, 1);
    EXPECT_TRUE(sameColours(one, gradient(5, 5)));
}

TEST(Effects, MirrorsFlipThePicture) {
    QImage p = gradient(3, 2);
    // The name refers to the mirror axis: the horizontal mirror swaps top and bottom, so (0,0)
    // receives the pixel from row 1. The vertical one below swaps left and right.
    ai_HorizontalMirror(p);
    EXPECT_EQ(p.pixel(0, 0), gradient(3, 2).pixel(0, 1));
    p = gradient(3, 2);
    ai_VerticalMirror(p);
    EXPECT_EQ(p.pixel(0, 0), gradient(3, 2).pixel(2, 0));
}

TEST(Effects, RandomEffectsRepeatFromOneStateAndZeroLeavesThePicture) {
    const std::function<void(QImage&)> randomEffects[] = {
        [](QImage& p) { ai_AddMonoNoise(p, 60); },
        [](QImage& p) { ai_AddColorNoise(p, 60); },
        [](QImage& p) { ai_Spray(p, 3); },
        [](QImage& p) { ai_PencilDrawing(p, 255, 150); },
        [](QImage& p) { ai_MonoBrushDrawing(p, QColor(0, 128, 192), Qt::white, 1, 255, 255); },
        [](QImage& p) { ai_AddArtisticFrame(p, 3, 100, gsRect, 0, false); },
    };
    for (const auto& effect : randomEffects) {
        QImage first = gradient(8, 8);
        QImage second = first;
        setRandomState(42);
        effect(first);
        setRandomState(42);
        effect(second);
        EXPECT_TRUE(sameColours(first, second));
        // An effect that did nothing would repeat perfectly, so each one must also change the
        // picture.
        EXPECT_FALSE(sameColours(first, gradient(8, 8)));
    }
    QImage sprayed = gradient(6, 6);
    ai_Spray(sprayed, 0);
    EXPECT_TRUE(sameColours(sprayed, gradient(6, 6)));
}

TEST(Effects, BrushPenWidthIsCappedAtTwenty) {
    const struct {
        int width;
        int pen;
    } cases[] = {{1, 6}, {15, 20}, {20, 20}, {250, 20}, {251, 0}, {255, 4}};
    // The pairs fit adding 5, keeping one byte and then capping at 20: 15 gives 20, 250 gives 255
    // and is capped, while 251 gives 256, which wraps to 0, and 255 gives 260, which wraps to 4.
    // The cap therefore does not catch the widths above 250.
    for (const auto& c : cases)
        EXPECT_EQ(brushPenWidth(c.width), c.pen) << c.width;
}

TEST(Effects, InterlacedDrawsEverySecondRowBeforeTheSmoothing) {
    QImage p = uniform(4, 6, qRgb(255, 255, 255));
    ai_Interlaced(p, Qt::black, 1, 1, 100);
    // Lines on rows 0, 2, 4: a line row keeps the two white rows above and below (2·255 / 8), a white
    // row its own weight and its two neighbours in the row (6·255 / 8).
    EXPECT_EQ(qRed(p.pixel(1, 2)), 63);
    EXPECT_EQ(qRed(p.pixel(1, 3)), 191);
}

TEST(Frames, SimpleFrameDarkensABandAndKeepsTheInside) {
    const QImage start = uniform(60, 40, qRgb(200, 200, 200));
    QImage full = start;
    ai_AddSimpleFrame(full, 10, 100, Qt::black, gsRect);
    EXPECT_EQ(qRed(full.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(full.pixel(5, 20)), 0);
    EXPECT_EQ(qRed(full.pixel(30, 20)), 200);
    QImage half = start;
    // At 50 percent the band moves halfway from 200 to black, giving 100, while the inside must
    // not be blended at all.
    ai_AddSimpleFrame(half, 10, 50, Qt::black, gsRect);
    EXPECT_EQ(qRed(half.pixel(5, 20)), 100);
    EXPECT_EQ(qRed(half.pixel(30, 20)), 200);
}

TEST(Frames, TextureBeyondTheListLeavesABlackPlate) {
    QImage p = uniform(40, 30, qRgb(200, 200, 200));
    // kFrameTextureCount itself is already past the end of the list. The frame is still applied,
    // so column 2 turns black while the centre keeps its 200.
    ai_AddArtisticFrame(p, 8, 100, gsRect, kFrameTextureCount, false);
    EXPECT_EQ(qRed(p.pixel(2, 15)), 0);
    EXPECT_EQ(qRed(p.pixel(20, 15)), 200);
}

TEST(Frames, FeatheredGradientFrameHasNoHardEdge) {
    // Returns the red values of the first 20 columns in the middle row. With a black frame of
    // width 10 on white, this stretch crosses the frame's inner edge.
    const auto band = [](bool feathering) {
        QImage p = uniform(80, 60, qRgb(255, 255, 255));
        ai_AddGradientFrame(p, 10, 100, Qt::black, Qt::black, gsRect, feathering);
        std::vector<int> row;
        for (int x = 0; x < 20; ++x)
            row.push_back(qRed(p.pixel(x, 30)));
        return row;
    };
    // Starts at index 1 and compares backwards, so an empty or one-element row gives 0 and the
    // unsigned index never goes below zero.
    const auto largestJump = [](const std::vector<int>& row) {
        int jump = 0;
        for (size_t i = 1; i < row.size(); ++i)
            jump = std::max(jump, std::abs(row[i] - row[i - 1]));
        return jump;
    };
    // The two limits leave a gap between 40 and 60, so the test tells a hard edge from a soft one
    // without depending on the exact blur.
    EXPECT_GT(largestJump(band(false)), 60);
    EXPECT_LT(largestJump(band(true)), 40);
}

TEST(Effects, LargePicturesAreLeftAsTheyAre) {
    // Only the width exceeds the limit, so one long side is enough to make an effect step aside. A
    // run of ai_Invert, for example, would otherwise give (245, 235, 225).
    const QImage start = uniform(kMaxEffectSide + 1, 2, qRgb(10, 20, 30));
    const std::function<void(QImage&)> effects[] = {
        ai_Invert,
        [](QImage& p) { ai_Brightness(p, 50); },
        [](QImage& p) { ai_PencilDrawing(p, 10, 10); },
        [](QImage& p) { ai_AddSimpleFrame(p, 5, 100, Qt::black, 0); },
        [](QImage& p) { ai_Mosaic(p, 5); },
    };
    for (const auto& effect : effects) {
        QImage p = start;
        effect(p);
        EXPECT_TRUE(sameColours(p, start));
    }
}

} // namespace
