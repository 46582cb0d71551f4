// The picture effects on the 350 × 350 picture the scanner form works on, one benchmark per effect,
// grouped as the form groups them, and the photo fit of a 40-megapixel scan (the largest one the
// scanner accepts). Each effect runs on a fresh copy of the same picture, as the form does.
#include "imaging/artistic_operations.h"
#include "imaging/effect_operations.h"
#include "imaging/photo_fit.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <functional>

namespace {

using namespace imaging;

// Builds a synthetic picture by arithmetic alone, so a given size yields the same pixels in every
// run. The channels wrap at 256: at x = 40, y = 10 red is 290 % 256 = 34, green 130 and blue 400 %
// 256 = 144. At the largest size used here, x * y stays near 40 million, well inside an int.
QImage photo(int w, int h) {
    // QImage leaves new pixels uninitialised; the loops below write every one. RGB32 holds one
    // QRgb per pixel, which the row cast relies on.
    QImage p(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(p.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 7 + y) % 256, (y * 5 + x * 2) % 256, (x * y) % 256);
    }
    return p;
}

// Times one effect for `runEffect`'s caller; the source picture and the seed are prepared before
// the loop and stay out of the measurement.
void runEffect(benchmark::State& state, const std::function<void(QImage&)>& effect) {
    const QImage fitted = photo(350, 350);
    // Seeded once per call, not per iteration: an effect that draws random numbers from this state
    // carries on the sequence from one iteration to the next.
    setRandomState(1);
    for (auto _ : state) {
        // A deep copy, so the effect cannot alter `fitted`. It is timed too: 350 × 350 × 4 =
        // 490,000 bytes are copied on top of each effect.
        QImage p = fitted.copy();
        effect(p);
        // Keeps the compiler from dropping the work as unused; constBits() reads the pixels
        // without detaching the image.
        benchmark::DoNotOptimize(p.constBits());
    }
}

struct Case {
    const char* name;
    // Takes plain functions and lambdas that bind the extra arguments alike.
    std::function<void(QImage&)> effect;
};

// The part of a name before the slash is its group, so a benchmark filter such as "frame/" picks
// one group. This array must stay above `registered`, whose initialiser walks it.
const Case cases[] = {
    {"kernel/ChangeRgb", [](QImage& p) { ai_ChangeRgb(p, 100, 0, 0); }},
    {"kernel/Laplace", ai_Laplace},
    {"kernel/Blur", ai_Blur},
    {"kernel/CustomFilter",
     [](QImage& p) {
         // The nine weights add up to 16, the value passed last; change them together.
         ai_CustomFilter(p, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16);
     }},
    {"kernel/Emboss", [](QImage& p) { ai_Emboss(p, 3, 0, false); }},
    {"colour/Contrast", [](QImage& p) { ai_Contrast(p, 50); }},
    {"colour/Saturation", [](QImage& p) { ai_Saturation(p, 60); }},
    {"colour/Posterize", [](QImage& p) { ai_Posterize(p, 40); }},
    {"colour/Solarize", [](QImage& p) { ai_Solarize(p, 128); }},
    {"colour/GrayScale", ai_GrayScale},
    {"noise/ColorNoise", [](QImage& p) { ai_AddColorNoise(p, 128); }},
    {"move/Mosaic", [](QImage& p) { ai_Mosaic(p, 10); }},
    {"move/Spray", [](QImage& p) { ai_Spray(p, 50); }},
    {"blur/GaussianBlur40", [](QImage& p) { ai_GaussianBlur(p, 40); }},
    {"blur/SplitBlur", [](QImage& p) { ai_SplitBlur(p, 25); }},
    {"composite/Chalk", ai_Chalk},
    {"composite/RuggedRustyEmboss", [](QImage& p) { ai_RuggedRustyEmboss(p, 0, 3, 50, true); }},
    {"drawing/Pencil255x150", [](QImage& p) { ai_PencilDrawing(p, 255, 150); }},
    {"drawing/MonoBrush",
     [](QImage& p) { ai_MonoBrushDrawing(p, QColor(0, 128, 192), Qt::white, 20, 255, 255); }},
    {"overlay/AlphaGradient", [](QImage& p) { ai_AddAlphaGradient(p, Qt::black, Qt::white, 50, gsEllipse); }},
    {"overlay/Interlaced", [](QImage& p) { ai_Interlaced(p, Qt::black, 1, 1, 50); }},
    {"frame/Simple", [](QImage& p) { ai_AddSimpleFrame(p, 20, 100, Qt::black, gsRoundRect); }},
    {"frame/GradientFeathered",
     [](QImage& p) { ai_AddGradientFrame(p, 50, 100, Qt::black, Qt::white, gsRect, true); }},
    {"frame/ArtisticAsphalt", [](QImage& p) { ai_AddArtisticFrame(p, 50, 100, gsRoundRect, 1, false); }},
    {"frame/ArtisticRock", [](QImage& p) { ai_AddArtisticFrame(p, 50, 100, gsRoundRect, 14, false); }},
    {"frame/ArtisticForest", [](QImage& p) { ai_AddArtisticFrame(p, 50, 100, gsEllipse, 0, true); }},
    {"frame/Bitmap", [](QImage& p) { ai_AddBitmapFrame(p, frameTile(), 50, 100, gsRect, false); }},
};

// The photo fit of the largest scan the scanner accepts (7300 × 5479, 40 megapixels).
void BM_FitOf40MegapixelScan(benchmark::State& state) {
    // Built once outside the timing: 39,996,700 pixels, about 160 MB at four bytes each.
    const QImage scan = photo(7300, 5479);
    for (auto _ : state) {
        const QImage fitted = fitPhoto(scan);
        benchmark::DoNotOptimize(fitted.constBits());
    }
}
BENCHMARK(BM_FitOf40MegapixelScan)->Unit(benchmark::kMillisecond);

// Initialising this constant runs the registration during static initialisation, after `cases`
// because that is defined earlier in the same file.
const bool registered = [] {
    for (const Case& c : cases)
        benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& s) {
            // `c` is captured by reference and used after the loop has ended, which holds because
            // `cases` has static storage.
            runEffect(s, c.effect);
        })->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
