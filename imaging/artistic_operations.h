// The picture effects that turn the picture into a drawing, lay gradients and line patterns over it,
// and frame it with a band of plain colour, a gradient, a painted texture or a tiled picture. Each
// builds its layers at the picture's size with the primitives of effects.h and leaves a picture the
// engine does not take (empty, or larger than kMaxEffectSide) as it is.
#pragma once

#include "imaging/effects.h"

#include <QColor>
#include <QImage>

namespace imaging {

// The painted textures of the artistic frame, 0..14; another index leaves a black plate.
inline constexpr int kFrameTextureCount = 15;
QImage frameTexture(int texture, int width, int height);

// The 64 × 64 tile the scanner form's bitmap frame uses: a small wood-coloured chequer.
QImage frameTile();

// The mono brush's largest pen: width + 5 wrapped to a byte, at most 20.
int brushPenWidth(int width);

void ai_PencilDrawing(QImage& picture, int density, int inaccuracy);
void ai_MonoBrushDrawing(QImage& picture, QColor brush, QColor background, int width, int density, int noise);
void ai_DrawBrushStrokes(QImage& picture, const Strokes& strokes, int percent);
void ai_AddAlphaGradient(QImage& picture, QColor source, QColor destination, int alpha, int shape);
void ai_Interlaced(QImage& picture, QColor colour, int lineWidth, int spaceWidth, int alpha);
void ai_AlphaBlend(QImage& picture, const QImage& other, int percent);
// The target becomes the tile repeated over the target's size.
void ai_TileBitmap(QImage& target, const QImage& tile);

void ai_AddSimpleFrame(QImage& picture, int width, int alpha, QColor colour, int shape);
void ai_AddGradientFrame(QImage& picture, int width, int alpha, QColor outer, QColor inner, int shape,
                         bool feathering);
void ai_AddArtisticFrame(QImage& picture, int width, int alpha, int shape, int texture, bool feathering);
void ai_AddBitmapFrame(QImage& picture, const QImage& tile, int width, int alpha, int shape, bool feathering);

} // namespace imaging
