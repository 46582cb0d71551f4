// The picture effects that filter, recolour, add noise and move pixels: colour adjustments, the
// fixed and user-defined 3 × 3 filters, edge finding, embossing and its two composites, blurs,
// chalk, noise, mosaic, spray and mirrors. Each works in place on the picture, in the working format
// of effects.h, and leaves a picture the engine does not take (empty, or larger than
// kMaxEffectSide) as it is. The names are those of the picture control's published operations.
#pragma once

#include "imaging/effects.h"

#include <QImage>

namespace imaging {

void ai_ChangeRgb(QImage& picture, int red, int green, int blue);
void ai_Brightness(QImage& picture, int offset);
void ai_Contrast(QImage& picture, int amount);
void ai_Saturation(QImage& picture, int amount);
void ai_GrayScale(QImage& picture);
void ai_Invert(QImage& picture);
void ai_Posterize(QImage& picture, int level);
void ai_Solarize(QImage& picture, int amount);
void ai_AddMonoNoise(QImage& picture, int amount);
void ai_AddColorNoise(QImage& picture, int amount);

void ai_AntiAlias(QImage& picture);
void ai_HiPass(QImage& picture);
void ai_Laplace(QImage& picture);
void ai_Sharpen(QImage& picture);
void ai_Soften(QImage& picture);
void ai_SoftenLess(QImage& picture);
void ai_Blur(QImage& picture);
void ai_EdgeEnhance(QImage& picture);
void ai_DraftOutlines(QImage& picture);
// Compass kernels 0..7; another type leaves the picture.
void ai_FindEdges(QImage& picture, int type);
// Direction codes 0..7 name the neighbour that gets +amount (left, right, above, below, above left,
// above right, below left, below right); another code skips the kernel. Without colour the result
// is grey around 125.
void ai_Emboss(QImage& picture, int amount, int direction, bool colour);
// The user's kernel (row above first, each row left to right) over `divisor` (0 counts as 1).
void ai_CustomFilter(QImage& picture, const Kernel& kernel, int divisor);

void ai_GaussianBlur(QImage& picture, int amount);
void ai_SplitBlur(QImage& picture, int distance);
void ai_Chalk(QImage& picture);
void ai_TopographicalEmboss(QImage& picture, int direction, bool colour, int amount, int level);
void ai_RuggedRustyEmboss(QImage& picture, int direction, int amount, int roughness, bool rusty);
void ai_Mosaic(QImage& picture, int size);
void ai_Spray(QImage& picture, int amount);
// Top to bottom.
void ai_HorizontalMirror(QImage& picture);
// Left to right.
void ai_VerticalMirror(QImage& picture);

// The contrast and posterize steps on their own, as the drawings use them on their maps.
void contrastStep(QImage& picture, int amount);
void posterizeStep(QImage& picture, int level);

} // namespace imaging
