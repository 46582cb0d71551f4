// The photo fit: a picture that comes into a photo field is brought to at most 350 pixels on its
// longer side, so that every stored photo is small and the forms show it whole. Pure functions on
// QImage, no widget, so the add and modify forms, the scanner and the tests share one rule.
#pragma once

#include <QImage>
#include <QSize>

namespace imaging {

inline constexpr int kPhotoSide = 350;

// The size a picture of `size` is fitted to: unchanged when neither side exceeds 350; else the
// longer side becomes 350 and the other is scaled (product in integers, quotient in floating point,
// halves rounded to the even neighbour), never below 1 pixel; a square becomes 350 by 350.
QSize fittedSize(QSize size);

// The picture fitted: the same image when it needs no scaling, else drawn over the fitted size by
// nearest neighbour (rows and columns dropped or repeated, no smoothing).
QImage fitPhoto(const QImage& picture);

} // namespace imaging
