// The primitives of the picture retouching: byte clamping, the split blur pass, greyscale, the 3 × 3
// convolution with a repeated border, the percentage and mask blends, the gradient shapes used as
// overlays and frame masks, and the random stroke painter of the textures and drawings. Plain
// functions over QImage, no widget, so the scanner form, the tests and the benchmarks share them.
//
// Working format: Format_RGB32 (one 32-bit word per pixel, blue, green, red in memory order; the top
// byte is ignored). Rounding is to the nearest integer with halves to the even neighbour; integer
// division truncates toward zero. Random draws (randomBelow) come from one process-wide generator with
// a formula of our own, so that one starting state gives the same picture on every library and
// machine; tests set that state.
//
// A picture wider or higher than kMaxEffectSide is left as it is by every routine, so that no
// operation's layers outgrow a few tens of megabytes.
#pragma once

#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>

namespace imaging {

inline constexpr int kMaxEffectSide = 2048;

// True when `picture` is one the engine works on: not empty and no side above kMaxEffectSide.
bool effectSized(const QImage& picture);
// Brings a workable picture into the working format; false (picture untouched) when it is not one.
bool toWorkingFormat(QImage& picture);

// --- Random numbers
// Restarts the process-wide generator from `state`.
void setRandomState(std::uint32_t state);
// A uniform whole number in [0, n); 0 when n <= 0.
int randomBelow(int n);

// --- Primitives
// 255 above 254, 0 below 1, the value otherwise.
int ClampByte(long long value);

// Averages each pixel with the four samples `distance` away diagonally, in place (the rows and
// columns already done are read blurred). 0 does nothing; a distance beyond the picture is cut to
// min(width, height) − 1.
void SplitBlurPass(QImage& picture, int distance);

// Every pixel becomes the grey Round(0.3 red + 0.59 green + 0.11 blue), computed in long double.
void GrayscaleBitmap(QImage& picture);
// The grey of one colour, as GrayscaleBitmap computes it.
int greyOf(QRgb colour);

using Kernel = std::array<int, 9>; // row above, same row, row below; each left, centre, right
struct Bias {
    int red = 0;
    int green = 0;
    int blue = 0;
};
// Each channel := ClampByte(Σ K·neighbour / divisor + bias), reading from a copy whose one-pixel
// border repeats the outermost pixels. Sums are 64-bit, so no kernel of 32-bit weights overflows. A
// divisor of 0 counts as 1.
void Convolve3x3(QImage& picture, const Kernel& kernel, int divisor, Bias bias = {});

// `first` moved toward `second` by `percent` (clamped to 1..100) on the area both have; the rest of
// the result is `first`.
QImage BlendPercent(const QImage& first, const QImage& second, int percent);

// Per pixel `first` moved toward `second` by the mask's grey / 255: black keeps `first`, white
// gives `second`. `second` and the mask are brought to the size of `first`.
QImage BlendByMask(const QImage& first, const QImage& second, const QImage& mask);

// The 17 shapes of the gradients and frame masks; a larger index draws no figure.
enum GradientShape : int {
    gsRect,
    gsRoundRect,
    gsEllipse,
    gsHorizCenter,
    gsVertCenter,
    gsLeft,
    gsRight,
    gsUp,
    gsDown,
    gsRadUpLeft,
    gsRadUp,
    gsRadUpRight,
    gsRadLeft,
    gsRadRight,
    gsRadDownLeft,
    gsRadDown,
    gsRadDownRight,
};
inline constexpr int kGradientShapeCount = 17;

// A width × height picture of the shape drawn from colour `from` at the outside to `to` inside, in
// `steps` steps (keepSteps off: the shape's own number of steps; on: the given one, then a light
// smoothing). With `mask` on it is a frame mask: black outside the shape inset by `steps`, white
// inside, with a softened edge. A null picture for a size outside 1..kMaxEffectSide.
QImage DrawGradientShape(QColor from, QColor to, int width, int height, int steps, int shape, bool keepSteps,
                         bool mask);

// How the random stroke painter draws.
struct Strokes {
    QColor colour; // stroke colour before the variations
    QColor background;
    int maxPen = 1;          // pen width is R(maxPen); 0 draws the thinnest line
    int brightness = 0;      // shift of all three channels: B − 2·R(B)
    int jitter = 0;          // end point jitter
    int colourVariation = 0; // per channel: V − 2·R(V)
    int length = 0;          // stroke length is R(length)
    int density = 0;
    int mode = 0; // 0 strokes down to the right, 1 down to the left, 2 both
};
// A width × height picture of the background with random strokes. A null picture for a size outside
// 1..kMaxEffectSide.
QImage DrawRandomStrokes(const Strokes& strokes, int width, int height);

// A width × height picture covered by copies of `tile` from the top-left corner, cut at the edges.
QImage tiled(const QImage& tile, int width, int height);

} // namespace imaging
