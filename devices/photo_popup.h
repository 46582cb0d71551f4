// The photo popup of the device and element forms: on the add and modify forms it loads a picture
// from a BMP, JPEG or TIFF file (fitted to 350 pixels), fetches one from the scanner form, clears
// the picture and switches between centred and stretched display; on the view-only forms it only
// switches the display. One class for every form that shows a photo; the device add form owns it.
//
// A file that cannot be read whole changes nothing: "A kép nem tölthető be !!!" is shown, the photo
// and the record's state stay. On a bound photo (a modify form) the table goes into edit state only
// when a picture is actually put in or cleared.
#pragma once

#include "imaging/scan_target.h"

#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace ui {
class FormHost;
}

namespace devices {

class PhotoBox;

// The scanner form's instance name; its popup item stays disabled while no such form exists.
inline constexpr const char* kScannerForm = imaging::names::Scanner;

class PhotoPopup : public QObject, public imaging::ScanTarget {
    Q_OBJECT
public:
    enum class Kind {
        Full,         // load, scan, clear and the two switches
        SwitchesOnly, // the two switches
    };
    // The popup of `box`; a bound box's table is put into edit state before each change.
    PhotoPopup(PhotoBox* box, Kind kind, ui::FormHost* host = nullptr);

    QMenu* menu() const { return menu_; }
    QAction* item(const char* objectName) const;

    void Betltsfjlbl1Click();        // "Betöltés fájlból"
    void Beolvassszkennerrl1Click(); // "Beolvasás szkennerről"
    void rls3Click();                // "Törlés"
    void Igaztskzpre1Click();        // "Igazítás középre"
    void Kitlts1Click();             // "Kitöltés"

    // Centred, not stretched, the items ticked to match: what every form's show handler does.
    void reset();

    // The scanner form's "Tárol": the picture (already fitted) goes into the photo, a bound photo's
    // table into edit state first.
    void receiveScan(const QImage& picture) override;

private:
    QAction* addItem(const char* name, const QString& caption, const QString& hint, bool checkable = false);
    // A bound photo's table into edit state; false when it shows no record to change.
    bool startEditing();

    PhotoBox* box_;
    ui::FormHost* host_;
    QMenu* menu_;
};

// The filter of the open picture dialog.
QString pictureFileFilter();

} // namespace devices
