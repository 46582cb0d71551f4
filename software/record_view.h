// The software record view: the controls of one software record bound to "tbl_Szoftver", its
// description and photo, and the grids of the devices and elements it is associated with. Every
// software form that shows a stored record shows it through this one view, in one of three modes:
//
//  - Sheet: everything read-only, the grids under their captions, the photo's two display switches
//    (the delete form, the browse forms);
//  - Associating: read-only record, with the buttons that open the association pickers above the
//    grids and a "Törlés" popup on each grid that removes the chosen association at once;
//  - Editing: as Associating, but the controls take typing (the record goes into edit state), the
//    update source has its choose and remove buttons beside it, and the photo has the full popup.
//    While the table shows no record every control is read-only, so typing cannot start a new one.
//
// The view lives on its form ("PageControl1" with the pages "Általános adatok" and "Egyéb adatok"),
// and its controls carry the object names the forms, the error handler and the tests find them by.
#pragma once

#include <QString>
#include <QWidget>

class QBoxLayout;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace dbase {
class Table;
}

namespace ui {
class DbGrid;
class FormHost;
} // namespace ui

namespace devices {
class PhotoBox;
class PhotoPopup;
} // namespace devices

namespace software {

struct SoftwareField;

class RecordView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Sheet, Associating, Editing };

    // Built on `form` over the data module's software tables; `host` opens the pickers and the
    // scanner form (none: those stay shut).
    RecordView(Mode mode, QWidget* form, ui::FormHost* host = nullptr);

    Mode mode() const { return mode_; }
    dbase::Table& table() const { return *table_; }
    QTabWidget* tabs() const { return tabs_; }
    // A control by object name ("DBEdit7", "DBLookupComboBox7", "BitBtn4"); nullptr when the mode
    // has none.
    QWidget* control(const QString& name) const;
    ui::DbGrid* deviceGrid() const { return deviceGrid_; }   // DBGrid2
    ui::DbGrid* elementGrid() const { return elementGrid_; } // DBGrid1
    devices::PhotoBox* photo() const { return photo_; }      // DBImage1
    devices::PhotoPopup* photoPopup() const { return popup_; }
    QPushButton* deviceButton() const { return deviceButton_; }   // BitBtn4 (not in Sheet)
    QPushButton* elementButton() const { return elementButton_; } // BitBtn5 (not in Sheet)

    // What every form's show does: the lookup lists read again, the first page, the photo centred
    // and not stretched with the popup's items to match.
    void reset();
    // The lookups' lists read again (an editing lookup keeps a value that is still listed).
    void reloadLookups();
    // The text a lookup shows (trimmed): on an editing form only a listed value shows.
    QString shownText(const QString& control) const;

    // Handlers of the association part (Associating and Editing).
    void BitBtn4Click(); // "Társítás hardver eszközhöz"
    void BitBtn5Click(); // "Társítás hardver elemhez"
    void rls2Click();    // "Törlés" on the device grid
    void rls1Click();    // "Törlés" on the element grid

private:
    void build();
    QWidget* makeControl(const SoftwareField& f);
    void buildAssociations(QBoxLayout& layout);
    void followRecord();

    Mode mode_;
    ui::FormHost* host_;
    dbase::Table* table_;
    QTabWidget* tabs_ = nullptr;
    ui::DbGrid* deviceGrid_ = nullptr;
    ui::DbGrid* elementGrid_ = nullptr;
    devices::PhotoBox* photo_ = nullptr;
    devices::PhotoPopup* popup_ = nullptr;
    QPushButton* deviceButton_ = nullptr;
    QPushButton* elementButton_ = nullptr;
    QWidget* form_;
};

} // namespace software
