/*
 * Computes the bounded size first, then resamples only when that size differs from the picture's
 * own.
 */
#include "imaging/photo_fit.h"

#include <algorithm>
#include <cmath>

namespace imaging {

namespace {

// side × 350 / longer, halves to even; a very thin picture keeps one pixel.
int scaledSide(int side, int longer) {
    // Widened before multiplying, since side × 350 leaves the int range above about 6.1 million.
    const double exact = double(static_cast<long long>(side) * kPhotoSide) / double(longer);
    return std::max(1, int(std::nearbyint(exact)));
}

} // namespace

QSize fittedSize(QSize size) {
    const int w = size.width();
    const int h = size.height();
    if (w <= kPhotoSide && h <= kPhotoSide) return size;
    if (h > w) return {scaledSide(w, h), kPhotoSide};
    // 1000 by 600 gives 600 × 350 / 1000 = 210, hence 350 by 210.
    if (w > h) return {kPhotoSide, scaledSide(h, w)};
    return {kPhotoSide, kPhotoSide};
}

QImage fitPhoto(const QImage& picture) {
    if (picture.isNull()) return picture;
    const QSize target = fittedSize(picture.size());
    if (target == picture.size()) return picture;
    return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace imaging
