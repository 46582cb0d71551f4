/*
 * Lets the user choose mode, resolution and area for an open scanner and writes them to the
 * device; it runs preview scans itself, while accept() leaves the final scan to the caller. load()
 * must come first, because it stores scanner_ and fills options_, the snapshot that option()
 * searches. A drag in PreviewArea goes to chooseArea() as fractions of the picture and becomes
 * device coordinates there. After area changes the snapshot is read again, so that currentArea()
 * sees what the device holds.
 */
#include "imaging/scan_settings_dialog.h"

#include "imaging/scan_run.h"

#include "ui/services.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace imaging {

namespace {

// The order is that of Area::values: left, top, right, bottom. wholeArea() and chooseArea() rely
// on it.
constexpr const char* kAreaNames[4] = {"tl-x", "tl-y", "br-x", "br-y"};
constexpr double kDefaultResolution = 100;
constexpr double kLowestPreviewResolution = 50;

// The value of a number option nearest to `wanted` that the option allows.
double allowed(const ui::ScanOption& option, double wanted) {
    // With 75, 150 and 300 on offer, 100 gives 75 (25 away against 50). On a tie the value listed
    // first wins.
    if (!option.numbers.empty()) {
        return *std::min_element(option.numbers.begin(), option.numbers.end(), [wanted](double a, double b) {
            return std::abs(a - wanted) < std::abs(b - wanted);
        });
    }
    if (option.range) return std::clamp(wanted, option.range->min, option.range->max);
    return wanted;
}

} // namespace

// The preview picture, scaled to fit; a drag over it chooses the area.
class PreviewArea : public QWidget {
public:
    explicit PreviewArea(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Preview"));
        setFixedSize(300, 300);
        setAccessibleName(QStringLiteral("Előnézet"));
    }
    // Receives the drawn area as fractions of the picture, 0 to 1, not as widget pixels.
    std::function<void(const QRectF&)> chosen;

    void setPicture(const QImage& picture) {
        picture_ = picture;
        band_ = QRect();
        update();
    }
    // Where the picture stands in the widget.
    QRect pictureRect() const {
        // Painting and mouse handling share this rectangle. A picture of 600 by 800 is scaled to
        // 225 by 300 and stands at x = (300 - 225) / 2 = 37.
        if (picture_.isNull()) return {};
        const QSize size = picture_.size().scaled(this->size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (picture_.isNull()) return;
        painter.drawImage(pictureRect(), picture_);
        if (!band_.isNull()) {
            painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
            painter.drawRect(band_.normalized());
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (picture_.isNull()) return;
        start_ = event->position().toPoint();
        band_ = QRect(start_, start_);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (band_.isNull() && start_.isNull()) return;
        band_ = QRect(start_, event->position().toPoint());
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (picture_.isNull()) return;
        const QRect shown = pictureRect();
        // A drag may run up or left, or leave the picture: it is normalized first, then cut to the
        // picture.
        const QRectF drawn =
            QRectF(QRect(start_, event->position().toPoint()).normalized()).intersected(shown);
        start_ = QPoint();
        // Less than 2 pixels either way is taken as a click, not as an area.
        if (drawn.width() < 2 || drawn.height() < 2 || !chosen) return;
        // With the picture at x = 37 and 225 wide, a band from 82 that is 90 wide gives left 45 /
        // 225 = 0.2 and width 0.4.
        chosen(QRectF((drawn.left() - shown.left()) / shown.width(),
                      (drawn.top() - shown.top()) / shown.height(), drawn.width() / shown.width(),
                      drawn.height() / shown.height()));
        update();
    }

private:
    QImage picture_;
    QPoint start_;
    QRect band_;
};

ScanSettingsDialog::ScanSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ScanSettings"));
    setWindowTitle(QStringLiteral("Szkennelési beállítások:"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("ComboMode"));
    resolution_ = new QSpinBox(this);
    resolution_->setObjectName(QStringLiteral("SpinResolution"));
    form->addRow(QStringLiteral("Színmód:"), mode_);
    form->addRow(QStringLiteral("Felbontás (dpi):"), resolution_);
    layout->addLayout(form);
    preview_ = new PreviewArea(this);
    preview_->chosen = [this](const QRectF& part) { chooseArea(part); };
    layout->addWidget(preview_, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Enter in a field must not set off a preview or a scan.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button("ButtonPreview", QStringLiteral("Előnézet")), &QPushButton::clicked, this,
            [this] { previewClick(); });
    connect(button("ButtonScan", QStringLiteral("Beolvasás")), &QPushButton::clicked, this,
            [this] { scanClick(); });
    connect(button("ButtonCancel", QStringLiteral("Mégse")), &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
}

// An inactive or read-only option counts as absent. The pointer leads into options_ and is lost
// when options_ is assigned again.
const ui::ScanOption* ScanSettingsDialog::option(const char* name) const {
    const QString wanted = QString::fromLatin1(name);
    for (const auto& o : options_)
        if (o.name == wanted && o.active && o.settable) return &o;
    return nullptr;
}

void ScanSettingsDialog::load(ui::Scanner& scanner) {
    scanner_ = &scanner;
    options_ = scanner_->options();
    area_.reset();
    preview_->setPicture({});
    mode_->clear();
    if (const ui::ScanOption* mode = option("mode")) {
        mode_->addItems(mode->texts);
        const int colour = mode->texts.indexOf(QStringLiteral("Color"));
        // "Color" is preferred, then the device's present mode; if that is not in the list either,
        // -1 is raised to 0, the first entry.
        mode_->setCurrentIndex(
            colour >= 0 ? colour : std::max<int>(0, int(mode->texts.indexOf(mode->value.toString()))));
    }
    mode_->setEnabled(mode_->count() > 0);
    // The wide range drops the limits of a device loaded earlier, and stays if this one has no
    // resolution option.
    resolution_->setRange(1, 99999);
    if (const ui::ScanOption* dpi = option("resolution")) {
        const bool list = !dpi->numbers.empty();
        const double low = list         ? *std::min_element(dpi->numbers.begin(), dpi->numbers.end())
                           : dpi->range ? dpi->range->min
                                        : 1;
        const double high = list         ? *std::max_element(dpi->numbers.begin(), dpi->numbers.end())
                            : dpi->range ? dpi->range->max
                                         : 99999;
        // Fractional limits are rounded inwards, so 49.5 to 600.7 becomes 50 to 600.
        resolution_->setRange(int(std::ceil(low)), int(std::floor(high)));
        resolution_->setValue(int(allowed(*dpi, kDefaultResolution)));
    } else {
        resolution_->setValue(int(kDefaultResolution));
    }
}

// An option the device lacks counts as set, so callers need not ask first. A refusal is shown to
// the user here and gives false.
bool ScanSettingsDialog::set(const char* name, const QVariant& value) {
    if (!option(name)) return true;
    QString error;
    if (scanner_->setOption(QString::fromLatin1(name), value, error)) return true;
    ui::services().message(error, QStringLiteral("Hiba történt:"));
    return false;
}

// The spin box also accepts values between the listed ones: 200 typed for 75, 150 and 300 becomes
// 150.
double ScanSettingsDialog::chosenResolution() const {
    const ui::ScanOption* dpi = option("resolution");
    return dpi ? allowed(*dpi, resolution_->value()) : resolution_->value();
}

// The lowest resolution from 50 up that the device offers, or its highest if none reaches 50. In a
// range the value is raised to a whole step from the minimum: with minimum 30 and step 15, 50
// becomes 30 + 2 * 15 = 60.
double ScanSettingsDialog::previewResolution() const {
    const ui::ScanOption* dpi = option("resolution");
    if (!dpi) return kLowestPreviewResolution;
    if (!dpi->numbers.empty()) {
        std::vector<double> values = dpi->numbers;
        std::sort(values.begin(), values.end());
        const auto atLeast = std::lower_bound(values.begin(), values.end(), kLowestPreviewResolution);
        return atLeast != values.end() ? *atLeast : values.back();
    }
    if (!dpi->range) return kLowestPreviewResolution;
    double value = std::max(dpi->range->min, kLowestPreviewResolution);
    if (dpi->range->step > 0)
        value = dpi->range->min + std::ceil((value - dpi->range->min) / dpi->range->step) * dpi->range->step;
    return std::min(value, dpi->range->max);
}

std::optional<ScanSettingsDialog::Area> ScanSettingsDialog::currentArea() const {
    Area area;
    for (int i = 0; i < 4; ++i) {
        const ui::ScanOption* o = option(kAreaNames[i]);
        if (!o) return std::nullopt;
        area.values[i] = o->value.toDouble();
    }
    return area;
}

// Needs a range on all four corners; without it there is no whole area, and a drag changes
// nothing.
std::optional<ScanSettingsDialog::Area> ScanSettingsDialog::wholeArea() const {
    Area area;
    for (int i = 0; i < 4; ++i) {
        const ui::ScanOption* o = option(kAreaNames[i]);
        if (!o || !o->range) return std::nullopt;
        area.values[i] = i < 2 ? o->range->min : o->range->max;
    }
    return area;
}

void ScanSettingsDialog::setArea(const Area& area) {
    for (int i = 0; i < 4; ++i)
        set(kAreaNames[i], area.values[i]);
}

// The fractions refer to the whole area, which is what previewClick() scans. On a width from 0 to
// 215, a part from 0.2 to 0.6 gives 43 to 129.
void ScanSettingsDialog::chooseArea(const QRectF& part) {
    const std::optional<Area> whole = wholeArea();
    if (!whole) return;
    const double width = whole->values[2] - whole->values[0];
    const double height = whole->values[3] - whole->values[1];
    Area chosen;
    chosen.values[0] = whole->values[0] + part.left() * width;
    chosen.values[1] = whole->values[1] + part.top() * height;
    chosen.values[2] = whole->values[0] + part.right() * width;
    chosen.values[3] = whole->values[1] + part.bottom() * height;
    setArea(chosen);
    options_ = scanner_->options();
    area_ = part;
}

void ScanSettingsDialog::previewClick() {
    // Read before anything is written, so that the user's area can be put back after the
    // whole-area preview, whether or not the scan succeeded.
    const std::optional<Area> kept = currentArea();
    const bool hasPreviewSwitch = option("preview") != nullptr;
    if (!set("mode", mode_->currentText())) return;
    // With a preview switch the chosen resolution is kept; without one a low resolution takes its
    // place, and scanClick() sets the chosen one again.
    if (hasPreviewSwitch) {
        set("preview", true);
        set("resolution", chosenResolution());
    } else {
        set("resolution", previewResolution());
    }
    if (const std::optional<Area> whole = wholeArea()) setArea(*whole);
    const ui::ScanResult result = runScan(*scanner_, this);
    if (hasPreviewSwitch) set("preview", false);
    if (kept) setArea(*kept);
    options_ = scanner_->options();
    if (result.status == ui::ScanStatus::Good)
        preview_->setPicture(result.picture);
    else
        reportScanFailure(result);
}

void ScanSettingsDialog::scanClick() {
    // Written again because the box may have changed since the last preview. A refused setting
    // returns before accept(), so the dialog stays open.
    if (!set("mode", mode_->currentText())) return;
    // Always set: some drivers scan a single pixel when the resolution was never set.
    if (!set("resolution", chosenResolution())) return;
    if (option("preview") && !set("preview", false)) return;
    accept();
}

} // namespace imaging
