/*
 * Builds the definitions of the device browse forms over tbl_Hardver and hands them to the form
 * host. deviceBrowse fills in what the two record views have in common; viewMember and
 * valueOneMember put hooks of their own on that base, while gridBrowseMember describes the tabular
 * form, whose hook adds two detail grids. A definition is a plain value that holds no widget: its
 * hooks work on the form they are given. createBrowseForms reads the name and the table out of a
 * definition first and then moves it into createLater.
 */
#include "devices/browse_members.h"

#include "devices/current_value_single.h"
#include "devices/device_fields.h"
#include "devices/device_parts.h"
#include "devices/form_names.h"

#include "masterdata/form_parts.h"

#include "dbase/table.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace devices {

namespace {

using masterdata::GridItem;

// Titles are UTF-8 literals with accents, hence fromUtf8. With no popup text the last argument is
// a null QString: SORSZ passes just its title, while TERVEL passes a second, longer text beside
// its short one.
GridItem col(std::string field, const char* title, const char* popup = nullptr) {
    return masterdata::gridColumn(std::move(field), QString::fromUtf8(title),
                                  popup ? QString::fromUtf8(popup) : QString());
}

// Users stand on the left and characteristics on the right. The layouts are made without a parent;
// addLayout hands each to the one around it, so none is deleted here.
void addDetailGrids(masterdata::GridBrowseForm& form, QVBoxLayout& root) {
    auto* row = new QHBoxLayout;
    auto* users = new QVBoxLayout;
    auto* characteristics = new QVBoxLayout;
    addDetailGrid(&form, *users, "DBGrid2", QStringLiteral("Felhasználók"), "tbl_Hardver_fh", userColumns());
    addDetailGrid(&form, *characteristics, "DBGrid3", QStringLiteral("Egyéb jellemzők"), "tbl_Hardver_tet",
                  characteristicColumns());
    row->addLayout(users);
    row->addLayout(characteristics);
    root.addLayout(row);
}

// Leaves extend and shown unset, so a caller has to give each hook it needs. The instance name is
// read as Latin-1, the caption as UTF-8 because of its accents.
masterdata::BrowseFormDef deviceBrowse(const char* instanceName, const char* caption) {
    masterdata::BrowseFormDef d;
    d.instanceName = QString::fromLatin1(instanceName);
    d.caption = QString::fromUtf8(caption);
    d.table = "tbl_Hardver";
    d.fields = browseFields();
    d.printHint = QStringLiteral("Nyomtatás|Hardver eszköz adatainak nyomtatása !");
    d.filterHint = QStringLiteral("Szűrés|Hardver eszköz adatsorok szűrése !");
    d.filterForm = QString::fromLatin1(form_name::DeviceFilter);
    d.print = masterdata::RecordPrint::KeyFilter;
    d.reportName = "TQuickReport89";
    d.keyField = "SORSZ";
    d.printTitle = QStringLiteral("Tárolt Hardver Eszköz Adatai");
    d.fieldsTab = generalTab();
    d.otherTab = otherTab();
    return d;
}

} // namespace

masterdata::BrowseFormDef viewMember() {
    masterdata::BrowseFormDef d = deviceBrowse(form_name::DeviceView, "Hardver eszköz adatok áttekintése:");
    d.extend = [](masterdata::BrowseForm& form, const masterdata::FormPages& pages) {
        addDeviceDetails(&form, pages, false, nullptr);
    };
    d.shown = [](masterdata::BrowseForm& form) { resetPhoto(&form); };
    return d;
}

masterdata::BrowseFormDef valueOneMember() {
    masterdata::BrowseFormDef d = deviceBrowse(
        form_name::DeviceValueOne, "Hardver eszköz adatok aktuális értékének számítása - Egyedi:");
    // The value controls go in before the details, so this order of calls is also the order in
    // which the two add their widgets.
    d.extend = [](masterdata::BrowseForm& form, const masterdata::FormPages& pages) {
        addSingleValueControls(form, pages);
        addDeviceDetails(&form, pages, false, nullptr);
    };
    // This form starts from deviceBrowse, not from viewMember, so the photo reset of the view has
    // to be repeated here beside the date.
    d.shown = [](masterdata::BrowseForm& form) {
        resetPhoto(&form);
        resetSingleValueDate(form);
    };
    return d;
}

masterdata::GridBrowseFormDef gridBrowseMember() {
    masterdata::GridBrowseFormDef d;
    d.instanceName = QString::fromLatin1(form_name::DeviceGrid);
    d.caption = QStringLiteral("Hardver eszköz adatok áttekintése /táblázatos/:");
    d.table = "tbl_Hardver";
    // The order here is the order handed to the grid. Four separators split the 18 columns into
    // groups of 3, 3, 4, 6 and 2.
    d.items = {col("SORSZ", "Sorszám"),
               col("MEGNEV", "Megnevezés"),
               col("ESZKTIP", "Eszköz típus"),
               masterdata::popupSeparator(),
               col("GYARTO", "Gyártó"),
               col("GYARISZ", "Gyári szám"),
               col("GYARTEV", "Gyártás éve"),
               masterdata::popupSeparator(),
               col("BESZDAT", "Beszerzés dátuma"),
               col("SZLASZ", "Beszerzési-i bizonylat száma", "Besz.-i bizonyl. sz."),
               col("SZALL", "Szállító"),
               col("BAR", "Beszerzési ár"),
               masterdata::popupSeparator(),
               col("SZAZON", "Leltári szám"),
               col("HVETDAT", "Haszn. vét. dát."),
               col("TERVEL", "Terv. élett.", "Tervezett élett."),
               col("AKTERT", "Akt. ért.", "Aktuális érték"),
               col("AKTERTD", "Akt. érték sz. dát.", "Akt. ért. szám. dát."),
               col("SZERT", "Számv.-i ért.", "Számviteli érték"),
               masterdata::popupSeparator(),
               col("FHE", "Felhasználás helye - Egység", "Felhaszn. helye - Egys."),
               col("FHI", "Felhasználás helye - Iroda", "Felhaszn. helye - Iroda")};
    // Has to stay the instance name viewMember uses, as the forms are tied together by name.
    d.normalForm = QString::fromLatin1(form_name::DeviceView);
    d.filterForm = QString::fromLatin1(form_name::DeviceFilter);
    d.filterHint = QStringLiteral("Szűrés|Hardver eszköz adatok szűrése !");
    d.extend = addDetailGrids;
    return d;
}

void createBrowseForms(ui::FormHost& host) {
    // The loop variable is a copy on purpose: elements of an initializer list are const, and the
    // copy is what can be moved from below.
    for (masterdata::BrowseFormDef d : {viewMember(), valueOneMember()}) {
        // Name and table are taken before the move, which may leave the definition's strings
        // empty.
        const QString name = d.instanceName;
        dbase::Table& table = masterdata::dataModuleTable(d.table);
        host.createLater<masterdata::BrowseForm>(name, std::move(d), std::ref(table), std::ref(host));
    }
    // Has a definition type and a form class of its own, so it can't join the loop above; the
    // order of steps is the same.
    masterdata::GridBrowseFormDef grid = gridBrowseMember();
    const QString name = grid.instanceName;
    dbase::Table& table = masterdata::dataModuleTable(grid.table);
    host.createLater<masterdata::GridBrowseForm>(name, std::move(grid), std::ref(table), std::ref(host));
}

} // namespace devices
