// The scanner form "Beolvasás szkennerről:": picks a scanner, scans through the settings dialog,
// fits the scan to the 350 × 350 photo box and lets the user try one effect at a time on it before
// "Tárol" hands the picture to the form that opened the scanner (scan_target.h).
//
// Three pictures: the scan as delivered (Imgscan), the fitted scan that never changes (tmpimg), and
// what the user sees (ArtImg1). Every effect handler starts again from the fitted scan, so effects
// never stack. A scan that fails or is cancelled changes none of them: only a whole picture
// replaces the scan. The effect controls are reset with their signals blocked, so a reset runs no
// effect; scroll bars report a drag once, at its end, so a drag computes only its last value.
#pragma once

#include "imaging/effects.h"

#include "ui/scanner.h"

#include <QColor>
#include <QDialog>
#include <QImage>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QTableWidget;
class QToolButton;

namespace imaging {

class ScanSettingsDialog;
class ScanTarget;
class TArtImg;

class TForm900 : public QDialog {
    Q_OBJECT
public:
    explicit TForm900(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void BitBtn1Click(); // "Beolvas"
    void BitBtn2Click(); // "Tárol"
    void BitBtn3Click(); // "Új"
    void BitBtn4Click(); // "Befejezés"
    void BitBtn5Click(); // "Elvet"
    // The end of a scan, on the window thread.
    void Twain1PostScan(const ui::ScanResult& result);

    // The three pictures, for the tests.
    const QImage& scan() const { return Imgscan; }
    const QImage& fittedScan() const { return tmpimg; }
    const QImage& shownPicture() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void build();
    QWidget* buildEffects();
    QScrollBar* bar(QGroupBox* group, const char* name, const QString& caption, int min, int max);
    QLabel* valueLabel(QGroupBox* group, const char* name);
    QToolButton* swatch(QGroupBox* group, const char* name, const QString& caption);
    QColor colourOf(QToolButton* swatch) const;
    void setColour(QToolButton* swatch, QColor colour);
    void pickColour(QToolButton* swatch, void (TForm900::*handler)());

    void reset();
    void clearPictures();
    bool sourceManagerAvailable();
    void setScanState();
    void FitScanToPhotoBox();
    void RestoreWorkingImage();
    void runEffect(const std::function<void(QImage&)>& effect);
    static void showValue(QLabel* label, int value);
    int directionCode() const;
    int scanDeviceIndex() const;

    // Effect handlers.
    void ScrollBar1Change();                 // red, green, blue
    void ScrollBar4Change();                 // contrast
    void ScrollBar5Change();                 // brightness
    void ScrollBar6Change();                 // saturation
    void ScrollBar14Change();                // posterize
    void ScrollBar15Change();                // solarize
    void SpeedButton1Click(QObject* sender); // the common effects
    void SpeedButton13Click();               // custom filter "Apply"
    void SpeedButton14Click();               // "Simple blur"
    void ScrollBar7Change();                 // Gaussian blur
    void ScrollBar8Change();                 // split blur
    void ScrollBar9Change();                 // emboss
    void RadioButton1Click();                // the emboss kinds
    void ScrollBar12Change();                // mono noise
    void ScrollBar13Change();                // colour noise
    void ScrollBar16Change();                // mosaic
    void ScrollBar17Change();                // spray
    void CheckBox3Click();                   // mirrors
    void ScrollBar18Change();                // pencil
    void ScrollBar20Change();                // mono brush
    void ScrollBar23Change();                // alpha gradient
    void ScrollBar24Change();                // interlace
    void RadioButton4Click();                // frames
    void embossEnabling();
    void frameEnabling();

    ui::Scanner& scanner() const;
    ScanTarget* target() const;

    QImage Imgscan;
    QImage tmpimg;
    std::vector<ui::ScannerDevice> devices_;
    ScanSettingsDialog* settings_ = nullptr;

    QComboBox* ComboBox5 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    TArtImg* ArtImg1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Panel = nullptr;

    QScrollBar* ScrollBar[29] = {}; // by number, 1..28
    QLabel* Label[77] = {};         // value labels by number
    QTableWidget* StringGrid1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QComboBox* ComboBox1 = nullptr;    // emboss direction
    QComboBox* ComboBox2 = nullptr;    // gradient shape
    QComboBox* ComboBox3 = nullptr;    // frame shape
    QComboBox* ComboBox4 = nullptr;    // frame texture
    QRadioButton* RadioButton[8] = {}; // 1..3 emboss, 4..7 frame
    QCheckBox* CheckBox[6] = {};       // 1..5
    QToolButton* Swatch[13] = {};      // Panel6 .. Panel12
};

} // namespace imaging
