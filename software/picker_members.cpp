// The device, element and update-source pickers of the software add, modify and association forms.
#include "software/picker_members.h"

#include "software/form_names.h"

#include "ui/form_host.h"

#include <memory>

namespace software {

namespace {

using Kind = PickerFormDef::Kind;

// Field names of tbl_Hardver with their heads. MEGNEV comes first here and in the two lists below
// because PickerForm colours column 0 and searches by the MEGNEV index, so the marked column is
// the searched one.
std::vector<ui::GridColumn> deviceColumns() {
    return {{"MEGNEV", QStringLiteral("Megnevezés")},
            {"SORSZ", QStringLiteral("Sorszám")},
            {"GYARTO", QStringLiteral("Gyártó")},
            {"GYARISZ", QStringLiteral("Gyári szám")},
            {"BESZDAT", QStringLiteral("Beszerzés dátuma")},
            {"BAR", QStringLiteral("Besz.-i ár")},
            {"SZALL", QStringLiteral("Szállító")},
            {"FHE", QStringLiteral("Felhasználás helye - Egység")},
            {"FHI", QStringLiteral("Felhasználás helye - Iroda")},
            {"HVETDAT", QStringLiteral("Használatba v. dátuma")}};
}

std::vector<ui::GridColumn> elementColumns() {
    return {{"MEGNEV", QStringLiteral("Elem megnevezése")},
            {"ELEMTIP", QStringLiteral("Elem típusa")},
            {"GYARTO", QStringLiteral("Gyártó")},
            {"GYARISZ", QStringLiteral("Gyári szám")},
            {"AKTK", QStringLiteral("Aktuális készlet")}};
}

std::vector<ui::GridColumn> softwareColumns() {
    return {{"MEGNEV", QStringLiteral("Megnevezés")},
            {"GYARTO", QStringLiteral("Gyártó")},
            {"SZTIP", QStringLiteral("Típus")},
            {"VERZIO", QStringLiteral("Verzió")},
            {"KIADAS", QStringLiteral("Kiadás")},
            {"NYELV", QStringLiteral("Nyelv")},
            {"SOROZSZ", QStringLiteral("Sorozat szám")},
            {"LICTIP", QStringLiteral("Licenc típus")},
            {"LICSZ", QStringLiteral("Licencek száma")},
            {"MEGYS", QStringLiteral("Mérték egység")},
            {"LKONSTR", QStringLiteral("Licenc konstrukció")},
            {"BESZDAT", QStringLiteral("Beszerzés dátuma")},
            {"BAR", QStringLiteral("Beszerzési ár")},
            {"AKTERT", QStringLiteral("Aktuális érték")}};
}

// Two kinds share each case because they browse the same table with the same columns and differ
// only in what "Társítás" does, which PickerForm decides from the kind.
PickerFormDef member(const char* name, Kind kind) {
    PickerFormDef d;
    d.formName = QString::fromLatin1(name);
    d.kind = kind;
    // There is no default branch: a kind added without a case would come out with an empty
    // caption, table name and column list.
    switch (kind) {
    case Kind::StageDevice:
    case Kind::StoreDevice:
        d.caption = QStringLiteral("Hardver eszköz szoftverhez társítása:");
        d.table = "tbl_Hardver";
        d.label = QStringLiteral("Eszköz név:");
        d.columns = deviceColumns();
        break;
    case Kind::StageElement:
    case Kind::StoreElement:
        d.caption = QStringLiteral("Hardver elem szoftverhez társítása:");
        d.table = "tbl_Hardver_elem";
        d.label = QStringLiteral("Eszköz név:");
        d.columns = elementColumns();
        break;
    case Kind::SourceForAdd:
    case Kind::SourceForModify:
        d.caption = QStringLiteral("Forrás szoftver kiválasztása a szoftver frissítéshez:");
        // Here the picker browses the software table itself, the same one that holds the software
        // being modified. That is why PickerForm notes the modified record and the index when it
        // is shown.
        d.table = "tbl_Szoftver";
        d.label = QStringLiteral("Szoftver név:");
        d.columns = softwareColumns();
        break;
    }
    return d;
}

} // namespace

// Pairs every form name with its kind; a wrong pairing would open the right-looking list but write
// to another table.
std::vector<PickerFormDef> pickerMembers() {
    return {member(form_name::DevicePickerForAdd, Kind::StageDevice),
            member(form_name::ElementPickerForAdd, Kind::StageElement),
            member(form_name::SourcePickerForAdd, Kind::SourceForAdd),
            member(form_name::DevicePicker, Kind::StoreDevice),
            member(form_name::ElementPicker, Kind::StoreElement),
            member(form_name::SourcePicker, Kind::SourceForModify)};
}

void createPickerForms(ui::FormHost& host) {
    for (PickerFormDef& d : pickerMembers()) {
        // Taken before d is moved, since the move may empty d.formName while the name is still
        // needed for the registration.
        const QString name = d.formName;
        // The arguments after the name are those of the PickerForm constructor. Each form keeps
        // the host as a plain pointer, so the host has to outlive the pickers.
        host.createLater<PickerForm>(name, std::move(d), &host);
    }
}

} // namespace software
