/*
 * Keeps one picture, lets effects change it in place, and paints it unscaled after each change.
 */
#include "imaging/art_img.h"

#include <QPainter>

namespace imaging {

TArtImg::TArtImg(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ArtImg1"));
}

void TArtImg::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TArtImg::apply(const std::function<void(QImage&)>& effect) {
    effect(picture_);
    update();
}

void TArtImg::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    // A picture larger than the widget gets a negative corner and loses its edges evenly.
    const QPoint topLeft((width() - picture_.width()) / 2, (height() - picture_.height()) / 2);
    painter.drawImage(topLeft, picture_);
}

} // namespace imaging
