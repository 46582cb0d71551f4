// The picture control of the scanner form: shows one picture centred in its area and retouches it
// with the effects of effect_operations.h and artistic_operations.h. It holds no logic of its own:
// an effect is a plain function applied to its picture, after which the control repaints.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace imaging {

class TArtImg : public QWidget {
    Q_OBJECT

public:
    explicit TArtImg(QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);
    void clear() { setPicture({}); }

    // Runs one effect on the picture and repaints.
    void apply(const std::function<void(QImage&)>& effect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

} // namespace imaging
