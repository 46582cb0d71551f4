// The settings a scan asks for before it starts, "Szkennelési beállítások:": the colour mode from
// the device's own list ("Color" when it offers one), the resolution from its range or list (100 dpi
// by default), and the scan area, chosen by dragging over a preview. "Előnézet" scans the whole area
// at a low resolution (the device's preview switch where it has one); "Beolvasás" puts the settings
// on the device and closes with Accepted; "Mégse" closes with Rejected and scans nothing.
#pragma once

#include "ui/scanner.h"

#include <QDialog>
#include <QImage>
#include <QRectF>

#include <optional>

class QComboBox;
class QLabel;
class QSpinBox;

namespace imaging {

class PreviewArea;

class ScanSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScanSettingsDialog(QWidget* parent = nullptr);

    // Reads the options of the scanner's open device into the controls and forgets an earlier
    // preview.
    void load(ui::Scanner& scanner);

    void previewClick(); // "Előnézet"
    void scanClick();    // "Beolvasás"

    // The area chosen on the preview, as parts (0..1) of the whole area.
    std::optional<QRectF> chosenArea() const { return area_; }
    void chooseArea(const QRectF& part);

private:
    struct Area {
        double values[4] = {}; // tl-x, tl-y, br-x, br-y
    };
    const ui::ScanOption* option(const char* name) const;
    bool set(const char* name, const QVariant& value);
    double chosenResolution() const;
    double previewResolution() const;
    std::optional<Area> currentArea() const;
    std::optional<Area> wholeArea() const;
    void setArea(const Area& area);

    ui::Scanner* scanner_ = nullptr;
    std::vector<ui::ScanOption> options_;
    QComboBox* mode_;
    QSpinBox* resolution_;
    PreviewArea* preview_;
    std::optional<QRectF> area_;
};

} // namespace imaging
