#include "devices/browse_members.h"

#include "devices/device_parts.h"
#include "devices/form_names.h"

#include "masterdata/form_parts.h"

#include "ui/form_host.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace devices {

namespace {

using masterdata::GridItem;

GridItem col(std::string field, const char* title, const char* popup = nullptr) {
    return masterdata::gridColumn(std::move(field), QString::fromUtf8(title),
                                  popup ? QString::fromUtf8(popup) : QString());
}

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

} // namespace

masterdata::GridBrowseFormDef gridBrowseMember() {
    masterdata::GridBrowseFormDef d;
    d.className = QStringLiteral("TForm115");
    d.instanceName = QString::fromLatin1(form_name::DeviceGrid);
    d.caption = QStringLiteral("Hardver eszköz adatok áttekintése /táblázatos/:");
    d.table = "tbl_Hardver";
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
    d.normalForm = QString::fromLatin1(form_name::DeviceView);
    d.filterForm = QString::fromLatin1(form_name::DeviceFilter);
    d.filterHint = QStringLiteral("Szűrés|Hardver eszköz adatok szűrése !");
    d.extend = addDetailGrids;
    return d;
}

void createBrowseForms(ui::FormHost& host) {
    masterdata::GridBrowseFormDef grid = gridBrowseMember();
    const QString name = grid.instanceName;
    dbase::Table& table = masterdata::dataModuleTable(grid.table);
    host.create<masterdata::GridBrowseForm>(name, std::move(grid), table, host);
}

} // namespace devices
