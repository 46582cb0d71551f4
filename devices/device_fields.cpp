/*
 * Holds the one table of device fields and builds from it the field lists of the browse, delete
 * and modify forms, so a field added or renamed here changes in each of them. The rest of the code
 * adds what lies outside that table: the detail grids on the fields page and the photo on the
 * other page. addDeviceDetails chooses between plain grids and grids with pickers, and resetPhoto
 * later finds the popup that it created.
 */
#include "devices/device_fields.h"

#include "devices/detail_pickers.h"
#include "devices/device_parts.h"
#include "devices/photo_box.h"
#include "devices/photo_popup.h"

#include "masterdata/browse_form.h"
#include "masterdata/form_parts.h"
#include "masterdata/record_delete_form.h"
#include "masterdata/record_modify_form.h"
#include "masterdata/tables.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace devices {

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. The order of the rows is the tab order. The fourth and fifth entries name a list table
// and its field, which need not be called like the record's own: GYARTO is filled from GYART of
// tbl_T_Gyarto.
const std::vector<DeviceField>& deviceFields() {
    static const std::vector<DeviceField> fields = {
        {"DBEdit1", "Sorszám", "SORSZ", nullptr, nullptr, true},
        {"DBEdit2", "Megnevezés", "MEGNEV"},
        {"DBLookupComboBox1", "Eszköz típus", "ESZKTIP", "tbl_T_Eszktip", "ESZKTIP"},
        {"DBLookupComboBox2", "Gyártó", "GYARTO", "tbl_T_Gyarto", "GYART"},
        {"DBEdit3", "Gyári szám", "GYARISZ"},
        {"DBEdit4", "Gyártás éve", "GYARTEV", nullptr, nullptr, false, 4},
        {"DBEdit5", "Beszerzés dátuma", "BESZDAT"},
        {"DBEdit6", "Beszerzési bizonylat száma", "SZLASZ"},
        {"DBLookupComboBox3", "Szállító", "SZALL", "tbl_T_Szall", "SZALL"},
        {"DBEdit7", "Besz.-i ár", "BAR", nullptr, nullptr, false, 9},
        {"DBEdit8", "Leltári szám", "SZAZON"},
        {"DBEdit9", "Hazn. vétel dátuma", "HVETDAT"},
        {"DBEdit10", "Terv. élett.", "TERVEL", nullptr, nullptr, false, 4},
        {"DBEdit11", "Akt. érték", "AKTERT", nullptr, nullptr, true},
        {"DBEdit12", "Akt. érték sz. dát.", "AKTERTD", nullptr, nullptr, true},
        {"DBEdit13", "Számv.-i ért.", "SZERT", nullptr, nullptr, false, 9},
        {"DBEdit14", "Felhasználás helye - Egység", "FHE"},
        {"DBEdit15", "Felhasználás helye - Iroda", "FHI"},
        {"DBMemo1", "Egyéb leírás", "LEIRAS"},
    };
    return fields;
}

std::vector<masterdata::BrowseField> browseFields() {
    return masterdata::browseFieldsOf(deviceFields());
}

std::vector<masterdata::DeleteFormField> deleteFields() {
    return masterdata::deleteFieldsOf(deviceFields());
}

std::vector<masterdata::ModifyInput> modifyInputs() {
    // The two names refer to fields of the table above and have to be spelled as they are there.
    return masterdata::modifyInputsOf(deviceFields(), {"MEGNEV", "ESZKTIP"});
}

static void addDetailGrids(QWidget* form, QBoxLayout& layout);
static void addPhoto(QWidget* form, QBoxLayout& layout, bool fullPopup, ui::FormHost* host);

void addDeviceDetails(QWidget* form, const masterdata::FormPages& pages, bool fullPopup, ui::FormHost* host,
                      const DetailTargets* pickers) {
    // Both branches create grids named DBGrid1 and DBGrid2, so exactly one of them may run for a
    // form. With pickers the tables come from `pickers`; without them they are the fixed detail
    // tables of the device.
    if (pickers) {
        addDetailPickers(form, *pages.fieldsPage, *pickers);
    } else {
        addDetailGrids(form, *pages.fieldsPage);
    }
    addPhoto(form, *pages.otherPage, fullPopup, host);
}

// The two grids stand side by side and share the width equally, each in a column of its own under
// its caption.
static void addDetailGrids(QWidget* form, QBoxLayout& layout) {
    auto* grids = new QHBoxLayout;
    auto* users = new QVBoxLayout;
    auto* characteristics = new QVBoxLayout;
    addDetailGrid(form, *users, "DBGrid1", QStringLiteral("Felhasználók"), "tbl_Hardver_fh", userColumns());
    addDetailGrid(form, *characteristics, "DBGrid2", QStringLiteral("Egyéb jellemzők"), "tbl_Hardver_tet",
                  characteristicColumns());
    grids->addLayout(users);
    grids->addLayout(characteristics);
    layout.addLayout(grids, 1);
}

static void addPhoto(QWidget* form, QBoxLayout& layout, bool fullPopup, ui::FormHost* host) {
    auto* photo = new PhotoBox(form);
    photo->bind(masterdata::dataModuleTable(masterdata::table::tbl_Hardver), "FOTO");
    // No pointer to the popup is kept. It must remain a descendant of the form, because resetPhoto
    // searches for it by type.
    new PhotoPopup(photo, fullPopup ? PhotoPopup::Kind::Full : PhotoPopup::Kind::SwitchesOnly, host);
    auto* label = new QLabel(QStringLiteral("Fotó"), form);
    label->setBuddy(photo);
    layout.addWidget(label);
    // The photo gets the stretch and the label none, so spare height goes to the picture.
    layout.addWidget(photo, 2);
}

void resetPhoto(QWidget* form) {
    // A form without a photo popup is left as it is.
    if (auto* popup = form->findChild<PhotoPopup*>()) popup->reset();
}

QString generalTab() {
    return QStringLiteral("Általános adatok");
}

QString otherTab() {
    return QStringLiteral("Egyéb adatok");
}

} // namespace devices
