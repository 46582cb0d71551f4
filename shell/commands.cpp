/*
 * Holds the program's main menu and tool bar as one static table and turns it into a list of
 * Command objects the first time commands() is called. Commands are then found by their name or by
 * the name of their click handler. Two smaller registers stand beside the list: one maps action
 * ids to functions that other code registers, the other maps guard words to tables. A command's
 * target can be an action id for runAction, and its guard word is what passesGuard checks, so the
 * strings in the table must match the keys of these registers exactly.
 */
#include "shell/commands.h"

#include "dbase/table.h"
#include "dbase/table_state.h"
#include "devices/form_names.h"
#include "diary/form_names.h"
#include "elements/form_names.h"
#include "housekeeping/form_names.h"
#include "invoices/form_names.h"
#include "masterdata/form_names.h"
#include "repairs/form_names.h"
#include "shell/form_names.h"
#include "software/form_names.h"
#include "statistics/form_names.h"
#include "store/data_module.h"
#include "ui/services.h"

#include <QHash>

#include <algorithm>

namespace shell {

namespace {

// One line of the command table in its raw form, made of literals; build() converts it to a
// Command. The helpers below fill it by position, so the order of the members is binding: a new
// member put between the others would shift the values of every helper, and most neighbours are
// char pointers, so the compiler would seldom object.
struct Row {
    CommandPlace place;
    // Depth in the menu, 0 for an entry of the menu bar. The tree is given by order and depth
    // alone: an entry belongs to the nearest submenu above it that is one level less deep.
    // "Gyártó" at level 2 thus belongs to "Törzsadatok" at level 1, and "Felvétel" at level 3 to
    // that "Gyártó". Moving a row without its neighbours can give it another parent. Tool bar rows
    // are all at level 0.
    int level;
    CommandKind kind;
    // Visible text in UTF-8. Captions repeat freely, "Felvétel" for instance stands under several
    // submenus, so a caption cannot identify a command; the name does that. Tool bar separators
    // and some tool bar buttons have an empty one.
    const char* caption;
    const char* name; // nullptr: made from the caption
    // Menu rows carry a single text, which may be empty. The tool bar buttons carry two texts
    // divided by "|", the short one before it and the long one after it.
    const char* hint;
    // Depends on the kind: the name of a form, the name of a report, or an action id for a special
    // row. Submenus, separators and rows of kind None have nullptr here, which build() turns into
    // an empty string.
    const char* target;
    // Word of the register that must hold records before the command makes sense, or nullptr where
    // an empty table is no obstacle, as with adding a device. It need not be the register the
    // command itself works on: recording a repair is guarded by "hardver eszköz", since a repair
    // needs a device, and a receipt into the store by "hardver elem".
    const char* guard;
    // Set by the movements helper alone. It asks guardCount to count the table without its master
    // link.
    bool allMovements;
};

using K = CommandKind;
// Short names for the two places, used by the helpers so that each of them fits on a line or two.
constexpr CommandPlace M = CommandPlace::Menu;
constexpr CommandPlace B = CommandPlace::ToolBar;

// A submenu has no target and no guard, and it is not named in the table either; menuItemName
// makes its name from the caption. Its children are simply the deeper rows that follow it.
constexpr Row sub(int level, const char* caption, const char* hint) {
    return {M, level, K::Submenu, caption, nullptr, hint, nullptr, nullptr, false};
}
// A line between menu entries. It needs the level of the entries it divides, because a separator
// with another depth would land in another submenu.
constexpr Row sep(int level) {
    return {M, level, K::Separator, "-", nullptr, "", nullptr, nullptr, false};
}
// An entry that is shown with its caption and hint but has neither target nor guard. Like a
// submenu it gets its name from the caption: the "Összes adat törlése" under the suppliers becomes
// "sszesadattrlse2", since its namesakes elsewhere hold 1 and 3 to 9.
constexpr Row none(int level, const char* caption, const char* hint) {
    return {M, level, K::None, caption, nullptr, hint, nullptr, nullptr, false};
}
// Opens a form. The parameters follow the way a row reads, with the hint last, while Row wants the
// hint before target and guard; the return line does the reordering. Five of the six parameters
// are char pointers, so a swapped pair in the table compiles and shows up only when the command is
// used. The guard may be nullptr, the name is given for every row made here.
constexpr Row form(int level, const char* caption, const char* name, const char* target, const char* guard,
                   const char* hint) {
    return {M, level, K::Form, caption, name, hint, target, guard, false};
}
// A warehouse view or chart: guarded by the count of every movement.
constexpr Row movements(int level, const char* caption, const char* name, const char* target,
                        const char* hint) {
    // The guard word is fixed here, so a row cannot set the flag and name another register by
    // mistake. Two lists and views of the store and the four charts use this helper.
    return {M, level, K::Form, caption, name, hint, target, "raktári mozgás", true};
}
constexpr Row report(int level, const char* caption, const char* name, const char* target, const char* guard,
                     const char* hint) {
    return {M, level, K::Report, caption, name, hint, target, guard, false};
}
// Runs a registered function instead of opening something. The action id travels in the target
// member, and there is no guard, so a function that depends on records has to look after that
// itself.
constexpr Row special(int level, const char* caption, const char* name, const char* action,
                      const char* hint) {
    return {M, level, K::Special, caption, name, hint, action, nullptr, false};
}
// Opens a form from the tool bar. Note that the name comes before the caption here, the other way
// round than in form. Both are char pointers, so a row copied from the menu part needs its first
// two texts exchanged. The level is 0, since the tool bar is flat.
constexpr Row button(const char* name, const char* caption, const char* target, const char* guard,
                     const char* hint) {
    return {B, 0, K::Form, caption, name, hint, target, guard, false};
}
// Tool bar counterpart of special, again with the name first. The menu and the tool bar can share
// an action id: "SpeedButton20" and "Befejezs1" both carry a::ShutDown, so one registered function
// serves both.
constexpr Row toolSpecial(const char* name, const char* caption, const char* action, const char* hint) {
    return {B, 0, K::Special, caption, name, hint, action, nullptr, false};
}
// Unlike the menu separator this one has an empty caption. It is named by a counter in build(),
// not by menuItemName.
constexpr Row toolSep() {
    return {B, 0, K::Separator, "", nullptr, "", nullptr, nullptr, false};
}

namespace a = action;
namespace md = masterdata::form;
namespace inv = invoices::form;
namespace dev = devices::form_name;
namespace sw = software::form_name;
namespace dy = diary::form_name;
namespace el = elements::form_name;
namespace rp = repairs::form_name;
namespace hk = housekeeping::form;
namespace st = statistics::names;
namespace sw = software::form_name;

// The main menu top to bottom (the level is the depth), then the tool bar left to right.
// clang-format off
const Row rows[] = {
    sub(0, "Adatbázis karbantartás", "Adatok karbantartásának műveletei !"),
    sub(1, "Törzsadatok", "Törzsadatok karbantartása !"),
    form(2, "HW eszköz típus", "HWeszkztpus1", md::DeviceTypes, nullptr, "Hardver eszköz típusok karbantartása !"),
    form(2, "HW eszköz jellemző", "HWeszkzjellemz1", md::DeviceCharacteristicTypes, nullptr, "Hardver eszköz jellemzők karbantartása !"),
    form(2, "HW elem típus", "HWelemtpus1", md::ElementTypes, nullptr, "Hardver elem típusok karbantartása !"),
    form(2, "HW elem jellemző", "HWelemjellemz1", md::ElementCharacteristicTypes, nullptr, "Hardver elem jellemzők karbantartása !"),
    sep(2),
    form(2, "SW típus", "SWtpus1", md::SoftwareTypes, nullptr, "Szoftver típusok karbantartása !"),
    form(2, "SW kiadás", "SWkiads1", md::SoftwareReleases, nullptr, "Szoftver kiadások karbantartása !"),
    form(2, "Licenc típus", "Licenctpus1", md::LicenceTypes, nullptr, "Licenc típusok karbantartása !"),
    form(2, "Licenc konstrukció", "Licenckonstrukci1", md::LicenceConstructions, nullptr, "Licenc konstrukciók karbantartása !"),
    form(2, "Licenc mértékegység", "Licencmrtkegysg1", md::LicenceUnits, nullptr, "Licenc mértékegységek karbantartása !"),
    sep(2),
    sub(2, "Gyártó", "Hardver és szoftver gyártó adatok karbantartása !"),
    form(3, "Felvétel", "Felvtel1", md::ManufacturerAdd, nullptr, "Gyártó adatok felvétele !"),
    form(3, "Módosítás", "Mdosts1", md::ManufacturerModify, "gyártó", "Gyártó adatok módosítása !"),
    form(3, "Törlés", "rls1", md::ManufacturerDelete, "gyártó", "Gyártó adatok törlése !"),
    sep(3),
    special(3, "Összes adat törlése", "sszesadattrlse1", a::DeleteAllManufacturers, "Összes gyártó adatainak törlése !"),
    sub(2, "Szállító", "Hardver és szoftver szállítók adatok karbantartása !"),
    form(3, "Felvétel", "Felvtel2", md::SupplierAdd, nullptr, "Szállító adatok felvétele !"),
    form(3, "Módosítás", "Mdosts2", md::SupplierModify, "szállító", "Szállító adatok módosítása !"),
    form(3, "Törlés", "rls2", md::SupplierDelete, "szállító", "Szállító adatok törlése !"),
    sep(3),
    none(3, "Összes adat törlése", "Összes szállító adatainak törlése !"),
    sep(2),
    sub(2, "Felhasználók", "Számítógép felhasználók adatainak karbantartása !"),
    form(3, "Felvétel", "Felvtel3", md::UserAdd, nullptr, "Felhasználók adatainak felvétele !"),
    form(3, "Módosítás", "Mdosts3", md::UserModify, "felhasználó", "Felhasználók adatainak módosítása !"),
    form(3, "Törlés", "rls3", md::UserDelete, "felhasználó", "Felhasználók adatainak törlése !"),
    sep(3),
    special(3, "Összes adat törlése", "sszesadattrlse3", a::DeleteAllUsers, "Összes felhasználó adatainak törlése !"),
    sep(1),
    sub(1, "Hardver adatok", "Hardver adatok karbantartása !"),
    sub(2, "Eszközök", "Hardver eszközök (pl. számítógép, nyomtató, szkenner, stb.) karbantartása !"),
    form(3, "Felvétel", "Felvtel5", dev::DeviceAdd, nullptr, "Hardver eszköz adatok felvétele !"),
    form(3, "Módosítás", "Mdosts5", dev::DeviceModify, "hardver eszköz", "Hardver eszköz adatok módosítása !"),
    form(3, "Törlés", "rls5", dev::DeviceDelete, "hardver eszköz", "Hardver eszköz adatok törlése !"),
    sep(3),
    special(3, "Összes adat törlése", "sszesadattrlse5", a::DeleteAllDevices, "Összes hardver eszköz adat törlése !"),
    sub(2, "Elemek", "Hardver elemek (pl. alkatrészek) karbantartása !"),
    form(3, "Felvétel", "Felvtel6", el::ElementAdd, nullptr, "Hardver elem adatok felvétele !"),
    form(3, "Módosítás", "Mdosts6", el::ElementModify, "hardver elem", "Hardver elem adatok módosítása !"),
    form(3, "Törlés", "rls6", el::ElementDelete, "hardver elem", "Hardver elem adatok törlése !"),
    sep(3),
    special(3, "Összes adat törlése", "sszesadattrlse6", a::DeleteAllElements, "Összes hardver elem adat törlése !"),
    sub(1, "Szoftver adatok", "Szoftver adatok karbantartása !"),
    sub(2, "Karbantartás", ""),
    form(3, "Felvétel", "Felvtel7", sw::SoftwareAdd, nullptr, "Szoftver adatok felvétele !"),
    form(3, "Módosítás", "Mdosts7", sw::SoftwareModify, "szoftver", "Szoftver adatok módosítása !"),
    form(3, "Törlés", "rls7", sw::SoftwareDelete, "szoftver", "Szoftver adatok törlése !"),
    sep(3),
    special(3, "Összes adat törlése", "sszesadattrlse7", a::DeleteAllSoftware, "Összes szoftver adat törlése !"),
    form(2, "Társítás", "rsts1", sw::SoftwareAssociate, "szoftver", "Szoftver társítása hardver eszközhöz és / vagy hardver elemhez !"),
    sub(1, "Számla adatok", "Számla adatok karbantartása !"),
    form(2, "Felvétel", "Felvtel4", inv::InvoiceAdd, nullptr, "Számla adatok felvétele !"),
    form(2, "Módosítás", "Mdosts4", inv::ModifySearch, "számla", "Számla adatok módosítása !"),
    form(2, "Törlés", "rls4", inv::DeleteSearch, "számla", "Számla adatok törlése !"),
    sep(2),
    special(2, "Összes adat törlése", "sszesadattrlse4", a::DeleteAllInvoices, "Összes számla adatainak törlése !"),
    sub(1, "Raktár adatok", "Hardver elem raktár mozgások karbantartása !"),
    form(2, "Bevételezés", "Bevtelezs1", el::Receipt, "hardver elem", "Hardver elemek bevételezése !"),
    form(2, "Kivételezés", "Kivtelezs1", el::Issue, "hardver elem", "Hardver elemek kivételezése !"),
    sep(2),
    form(2, "Sztornózás", "Sztornzs1", el::ReversalChooser, "hardver elem", "Hardver elem raktári mozgás adatainak sztornózása !"),
    sep(1),
    sub(1, "Exportálás", "Adatok exportálása TXT vagy CSV állományba !"),
    sub(2, "Törzsadatok", "Törzsadatok exportálása !"),
    form(3, "Gyártó", "Gyrt2", hk::ManufacturerExport, "gyártó", "Gyártó adatok exportálása !"),
    form(3, "Szállító", "Szllt2", hk::SupplierExport, "szállító", "Szállító adatok exportálása !"),
    form(3, "Felhasználó", "Felhasznlk2", hk::UserExport, "felhasználó", "Felhasználó adatok exportálása !"),
    form(2, "Hardver eszközök", "Hardvereszkzk1", hk::DeviceExport, "hardver eszköz", "Hardver eszköz adatok exportálása !"),
    form(2, "Hardver elemek", "Hardverelemek1", hk::ElementExport, "hardver elem", "Hardver elem adatok exportálása !"),
    form(2, "Szoftverek", "Szoftverek1", hk::SoftwareExport, "szoftver", "Szoftver adatok exportálása !"),
    form(2, "Számlák", "Szmlk1", hk::InvoiceExport, "számla", "Számla adatok exportálása !"),
    sep(2),
    form(2, "Javítás / karbantartás", "Javtskarbantarts1", hk::RepairExport, "javítás / karbantartás", "Javítás / karbantartás adatok exportálása !"),
    sep(2),
    none(2, "Címtár adatok", "Címtár adatok exportálása !"),
    sep(1),
    form(1, "Törlés visszaállítás", "rlsvisszallts1", hk::Undelete, nullptr, "Törölt adatsorok visszaállítása !"),
    form(1, "Törlés véglegesítés", "rlsvglegests1", hk::Purge, nullptr, "Törölt adatsorok végleges eltávolítása !"),
    sep(1),
    form(1, "Újraindexelés", "jraindexels1", hk::Reindex, nullptr, "Adatállományok újraindexelése !"),
    sub(0, "Keresés", "Tárolt adatok keresése !"),
    sub(1, "Törzsadatok", "Törzsadatok keresése !"),
    form(2, "Gyártó", "Gyrt3", md::ManufacturerSearch, "gyártó", "Gyártó adatok keresése !"),
    form(2, "Szállító", "Szllt3", md::SupplierSearch, "szállító", "Szállító adatok keresése !"),
    form(2, "Felhasználó", "Felhasznl1", md::UserSearch, "felhasználó", "Felhasználó adatok keresése !"),
    sub(1, "Hardver eszközök", "Hardver eszköz adatok keresése !"),
    form(2, "Sorszám", "Sorszm1", dev::DeviceSerialSearch, "hardver eszköz", "Hardver eszköz adatok keresése sorszám alapján !"),
    form(2, "Megnevezés", "Megnevezs1", dev::DeviceNameSearch, "hardver eszköz", "Hardver eszköz adatok keresése megnevezés alapján !"),
    form(2, "Gyártó", "Gyrt4", dev::DeviceMakerSearch, "hardver eszköz", "Hardver eszköz adatok keresése gyártó alapján !"),
    form(2, "Beszerzés dátuma", "Beszerzsdtuma1", dev::DevicePurchaseDateSearch, "hardver eszköz", "Hardver eszköz adatok keresése beszerzés dátuma alapján !"),
    form(2, "Számla szám", "Szmlaszm2", dev::DeviceInvoiceSearch, "hardver eszköz", "Hardver eszköz adatok keresése beszerzési számla száma alapján !"),
    form(2, "Szállító", "Szllt5", dev::DeviceSupplierSearch, "hardver eszköz", "Hardver eszköz adatok keresése szállító alapján !"),
    sub(1, "Hardver elemek", "Hardver elem adatok keresése !"),
    form(2, "Megnevezés", "Megnevezs2", el::ElementNameSearch, "hardver elem", "Hardver elem adatok keresése megnevezés alapján !"),
    form(2, "Gyártó", "Gyrt5", el::ElementMakerSearch, "hardver elem", "Hardver elem adatok keresése gyártó alapján !"),
    sep(1),
    sub(1, "Szoftverek", "Szoftver adatok keresése !"),
    form(2, "Sorszám", "Sorszm2", sw::SoftwareSerialSearch, "szoftver", "Szoftver adatok keresése sorszám alapján !"),
    form(2, "Gyártó", "Gyrt6", sw::SoftwareMakerSearch, "szoftver", "Szoftver adatok keresése gyártó alapján !"),
    form(2, "Megnevezés", "Megnevezs3", sw::SoftwareNameSearch, "szoftver", "Szoftver adatok keresése megnevezés alapján !"),
    form(2, "Beszerzés dátuma", "Beszerzsdtuma2", sw::SoftwarePurchaseDateSearch, "szoftver", "Szoftver adatok keresése beszerzés dátuma alapján !"),
    form(2, "Számla szám", "Szmlaszm3", sw::SoftwareInvoiceSearch, "szoftver", "Szoftver adatok keresése beszerzési számla száma alapján !"),
    form(2, "Szállító", "Szllt6", sw::SoftwareSupplierSearch, "szoftver", "Szoftver adatok keresése szállító alapján !"),
    sep(1),
    sub(1, "Számlák", "Számla adatok keresése !"),
    form(2, "Szállító", "Szllt4", inv::SearchBySupplier, "számla", "Számla adatok keresése szállító alapján !"),
    form(2, "Számla szám", "Szmlaszm1", inv::SearchByNumber, "számla", "Számla adatok keresése számla szám alapján !"),
    form(2, "Rendelés szám", "Rendelsszm1", inv::SearchByOrder, "számla", "Számla adatok keresése rendelés szám alapján !"),
    form(2, "Szállítólevél szám", "Szlltlevlszm1", inv::SearchByDeliveryNote, "számla", "Számla adatok keresése szállítólevél szám alapján !"),
    sub(0, "Listázás", "Tárolt adatok megjelenítése képernyőn és nyomtatón !"),
    sub(1, "Törzsadatok", "Törzsadatok listázási műveletei !"),
    sub(2, "Gyártó", "Gyártó adatok megjelenítése !"),
    sub(3, "Áttekintés", "Gyártó adatok áttekintése !"),
    form(4, "Normál", "Norml1", md::ManufacturerBrowse, "gyártó", "Gyártó adatok áttekintése normál eljárással !"),
    form(4, "Táblázatos", "blzatos1", md::ManufacturerGrid, "gyártó", "Gyártó adatok áttekintése táblázatos formában !"),
    sub(3, "Listázás", "Gyártó adatok listázása !"),
    report(4, "Egyszerű", "Egyszer1", "QuickReport111", "gyártó", "Gyártó adatok egyszerűsített listája !"),
    report(4, "Teljes", "blzatos2", "QuickReport77", "gyártó", "Gyártó adatok teljes listája !"),
    sub(2, "Szállító", "Szállító adatok megjelenítése !"),
    sub(3, "Áttekintés", "Szállító adatok áttekintése !"),
    form(4, "Normál", "Norml2", md::SupplierBrowse, "szállító", "Szállító adatok áttekintése normál eljárással !"),
    form(4, "Táblázatos", "blzatos3", md::SupplierGrid, "szállító", "Szállító adatok áttekintése táblázatos formában !"),
    sub(3, "Listázás", "Szállító adatok listázása !"),
    report(4, "Egyszerű", "Egyszer2", "QuickReport112", "szállító", "Szállító adatok egyszerűsített listája !"),
    report(4, "Teljes", "eljes1", "QuickReport80", "szállító", "Szállító adatok teljes listája !"),
    sub(2, "Felhasználó", "Felhasználó adatok megjelenítése !"),
    sub(3, "Áttekintés", "Felhasználó adatok áttekintése !"),
    form(4, "Normál", "Norml3", md::UserBrowse, "felhasználó", "Felhasználó adatok áttekintése normál eljárással !"),
    form(4, "Táblázatos", "blzatos4", md::UserGrid, "felhasználó", "Felhasználó adatok áttekintése táblázatos formában !"),
    report(3, "Listázás", "Listzs4", "QuickReport82", "felhasználó", "Felhasználó adatok listája !"),
    sub(1, "Hardver eszközök", "Hardver eszközök listázási műveletei !"),
    sub(2, "Áttekintés", "Hardver eszköz adatok áttekintése !"),
    form(3, "Normál", "Norml4", dev::DeviceView, "hardver eszköz", "Hardver eszköz adatok áttekintése normál eljárással !"),
    form(3, "Táblázatos", "blzatos5", dev::DeviceGrid, "hardver eszköz", "Hardver eszköz adatok áttekintése táblázatos formában !"),
    sub(2, "Listázás", "Hardver eszköz adatok listázása !"),
    report(3, "Egyszerű", "Egyszer3", "QuickReport118", "hardver eszköz", "Hardver eszköz adatok egyszerűsített listája !"),
    report(3, "Közép", "Kzp1", "QuickReport117", "hardver eszköz", "Hardver eszköz adatok közép szintű listája !"),
    report(3, "Teljes", "eljes2", "QuickReport116", "hardver eszköz", "Hardver eszköz adatok teljes listája !"),
    sub(1, "Hardver elemek", "Hardver elemek listázási műveletei !"),
    sub(2, "Áttekintés", "Hardver elem adatok áttekintése !"),
    form(3, "Normál", "Norml5", el::ElementView, "hardver elem", "Hardver elem adatok áttekintése normál eljárással !"),
    form(3, "Táblázatos", "blzatos6", el::ElementGrid, "hardver elem", "Hardver elem adatok áttekintése táblázatos formában !"),
    sub(2, "Listázás", "Hardver elem adatok listázása !"),
    report(3, "Egyszerű", "Egyszer4", el::ElementSimpleList, "hardver elem", "Hardver elem adatok egyszerűsített listája !"),
    report(3, "Közép", "Kzp2", el::ElementMiddleList, "hardver elem", "Hardver elem adatok közép szintű listája !"),
    report(3, "Teljes", "eljes3", el::ElementFullList, "hardver elem", "Hardver elem adatok teljes listája !"),
    sub(1, "Szoftver adatok", "Szoftver adatok listázási műveletei !"),
    sub(2, "Áttekintés", "Szoftver adatok áttekintése !"),
    form(3, "Normál", "Norml6", sw::SoftwareView, "szoftver", "Szoftver adatok áttekintése normál eljárással !"),
    form(3, "Táblázatos", "blzatos7", sw::SoftwareGrid, "szoftver", "Szoftver adatok áttekintése táblázatos formában !"),
    sub(2, "Listázás", "Szoftver adatok listázása !"),
    report(3, "Egyszerű", "Egyszer5", sw::SoftwareSimpleList, "szoftver", "Szoftver adatok egyszerűsített listája !"),
    report(3, "Közép", "Kzp3", sw::SoftwareMiddleList, "szoftver", "Szoftver adatok közép szintű listája !"),
    report(3, "Teljes", "eljes4", sw::SoftwareFullList, "szoftver", "Szoftver adatok teljes listája !"),
    sep(2),
    form(2, "Szoftverek gyártónként", "Szoftverekgyrtnknt2", sw::SoftwareByManufacturer, "szoftver", "Szoftver adatok áttekintése és listázása gyártónként !"),
    form(2, "Szoftverek hardver eszközönként", "Szoftverekszmtgpenknt1", sw::SoftwareByDevice, "szoftver", "Szoftver adatok áttekintése és listázása hardver eszközönként !"),
    sub(1, "Számla", "Számla adatok listázási műveletei !"),
    sub(2, "Áttekintés", "Számla adatok áttekintése !"),
    form(3, "Normál", "Norml7", inv::InvoiceBrowse, "számla", "Számla adatok áttekintése normál eljárással !"),
    form(3, "Táblázatos", "blzatos8", inv::InvoiceGrid, "számla", "Számla adatok áttekintése táblázatos formában !"),
    sub(2, "Listázás", "Számla adatok listázása !"),
    report(3, "Egyszerű", "Egyszer6", inv::SimpleList, "számla", "Számla adatok egyszerűsített listája !"),
    report(3, "Teljes", "eljes5", inv::FullList, "számla", "Számla adatok teljes listája !"),
    sub(1, "Raktár", "Hardver elem raktár adatok listázási műveletei !"),
    movements(2, "Áttekintés", "ttekints8", el::MovementView, "Hardver elemek raktári mozgásainak áttekintése !"),
    movements(2, "Listázás", "Listzs9", el::MovementList, "Hardver elemek raktári mozgásainak listázása !"),
    sep(2),
    form(2, "Leltár", "ttekints10", el::ElementInventory, "hardver elem", "Hardver elemek leltár adatai !"),
    sub(0, "Beállítások", "Program használatával kapcsolatos beállítások !"),
    sub(1, "Szűrés", "Megjelenítendő adatrekordok körének szűrése !"),
    sub(2, "Törzsadatok", "Törzsadat rekordok körének szűrése !"),
    form(3, "Gyártó", "Gyrt8", md::ManufacturerFilter, nullptr, "Gyártó adatrekordok körének szűrése !"),
    form(3, "Szállító", "Szllt8", md::SupplierFilter, nullptr, "Szállító adatrekordok körének szűrése !"),
    sep(3),
    form(3, "Felhasználó", "Felhasznl3", md::UserFilter, nullptr, "Felhasználó adatrekordok körének szűrése !"),
    form(2, "Hardver eszköz", "Hardvereszkz1", dev::DeviceFilter, nullptr, "Hardver eszköz adatrekordok körének szűrése !"),
    form(2, "Hardver elem", "Hardverelem1", el::ElementFilter, nullptr, "Hardver elem adatrekordok körének szűrése !"),
    sep(2),
    form(2, "Szoftver", "Szoftver1", sw::SoftwareFilter, nullptr, "Szoftver adatrekordok körének szűrése !"),
    sep(2),
    form(2, "Számla", "Szmla2", inv::BrowseFilter, nullptr, "Számla adatrekordok körének szűrése !"),
    sep(1),
    sub(1, "Rendezettség", "Megjelenített adatok sorrendjének beállítása !"),
    form(2, "Hardver eszköz", "Hardvereszkzk4", dev::DeviceSort, nullptr, "Megjelenített hardver eszköz adatrekordok sorrendjének beállítása !"),
    form(2, "Hardver elem", "Hardverelemek3", el::ElementSort, nullptr, "Megjelenített hardver elem adatrekordok sorrendjének beállítása !"),
    sep(2),
    form(2, "Szoftver", "Szoftver2", sw::SoftwareSort, nullptr, "Megjelenített szoftver adatrekordok sorrendjének beállítása !"),
    sep(2),
    form(2, "Számla", "Szmla3", inv::SortOrder, nullptr, "Megjelenített számla adatrekordok sorrendjének beállítása !"),
    sep(1),
    special(1, "Nyomtató", "Nyomtat1", a::PrinterSetup, "Nyomtatási tulajdonságok beállítása !"),
    sub(0, "Aktuális érték", "Hardver eszközök és szoftverek aktuális értékének számítása !"),
    sub(1, "Hardver eszköz", "Hardver eszközök aktuális értékének számítása !"),
    sub(2, "Számítás", "Hardver eszközök aktuális értékének számítása !"),
    form(3, "Egyedi", "Egyedi1", dev::DeviceValueOne, "hardver eszköz", "Hardver eszközök aktuális értékének számítása egy - egy hardver eszközre !"),
    form(3, "Mind", "Mind1", dev::DeviceValueAll, "hardver eszköz", "Hardver eszközök aktuális értékének számítása az összes hardver eszközre !"),
    report(2, "Lista", "Lista1", "QuickReport142", "hardver eszköz", "Hardver eszközök aktuális és számviteli értékeinek listája !"),
    sub(1, "Szoftver", "Szoftverek aktuális értékének számítása !"),
    sub(2, "Számítás", "Szoftverek aktuális értékének számítása !"),
    form(3, "Egyedi", "Egyedi2", sw::SoftwareValueOne, "szoftver", "Szoftverek aktuális értékének számítása egy - egy szoftverre !"),
    form(3, "Mind", "Mind2", sw::SoftwareValueAll, "szoftver", "Szoftverek aktuális értékének számítása az összes szoftverre !"),
    report(2, "Lista", "Lista2", sw::SoftwareValueList, "szoftver", "Szoftverek aktuális és számviteli értékeinek listája !"),
    sub(0, "Javítás és Karbantartás", "Hardver eszköz adatok javítási és karbantartási információinak nyilvántartása !"),
    sub(1, "Adatok", "Javítás és Karbantartás adatok felvétele, módosítása és törlése !"),
    form(2, "Felvétel", "Felvtel8", rp::RepairAdd, "hardver eszköz", "Javítás és Karbantartás adatok felvétele !"),
    form(2, "Módosítás", "Mdosts8", rp::RepairModify, "javítás / karbantartás", "Javítás és Karbantartás adatok módosítása !"),
    form(2, "Törlés", "rls8", rp::RepairDelete, "javítás / karbantartás", "Javítás és Karbantartás adatok törlése !"),
    sep(2),
    special(2, "Összes adat törlése", "sszesadattrlse8", a::DeleteAllRepairs, "Összes Javítás és Karbantartás adat törlése !"),
    sep(1),
    sub(1, "Keresés", "Javítás és Karbantartás adatok keresése !"),
    form(2, "Sorszám", "Sorszm3", rp::RepairSerialSearch, "javítás / karbantartás", "Javítás és Karbantartás adatok keresése a hardver eszköz sorszáma alapján !"),
    form(2, "Megnevezés", "Megnevezs4", rp::RepairNameSearch, "javítás / karbantartás", "Javítás és Karbantartás adatok keresése a hardver eszköz megnevezése alapján !"),
    sep(2),
    form(2, "Dátum", "Dtum1", rp::RepairDateSearch, "javítás / karbantartás", "Javítás és Karbantartás adatok keresése a javítás dátuma alapján !"),
    form(2, "Helyszín", "Helyszn1", rp::RepairPlaceSearch, "javítás / karbantartás", "Javítás és Karbantartás adatok keresése a javítás helyszíne alapján !"),
    sep(1),
    sub(1, "Listázás", "Javítás és Karbantartás adatok áttekintése és listázása !"),
    sub(2, "Áttekintés", "Javítás és Karbantartás adatok áttekintése !"),
    form(3, "Normál", "Norml8", rp::RepairView, "javítás / karbantartás", "Javítás / Karbantartás adatok áttekintése normál eljárással !"),
    form(3, "Táblázatos", "blzatos9", rp::RepairGrid, "javítás / karbantartás", "Javítás / Karbantartás adatok áttekintése táblázatos formában !"),
    sub(2, "Listázás", "Javítás és Karbantartás adatok listázása !"),
    report(3, "Egyszerű", "Egyszer7", "QuickReport160", "javítás / karbantartás", "Javítás / karbantartás adatok egyszerűsített listája !"),
    report(3, "Teljes", "eljes6", "QuickReport159", "javítás / karbantartás", "Javítás / karbantartás adatok teljes listája !"),
    sep(1),
    form(1, "Szűrés", "Szrs2", rp::RepairFilter, "javítás / karbantartás", "Megjelenítendő Javítás és Karbantartás adatrekordok körének szűrése !"),
    sub(0, "Határidő napló", "Teendők, naptári funkciók nyilvántartása !"),
    sub(1, "Aktuális határidők", "Bejegyzett és el nem végzett határidők !"),
    special(2, "Ma", "Ma1", a::DiaryToday, "Mai napra bejegyzett és el nem végzett határidők !"),
    special(2, "Héten", "Hten1", a::DiaryWeek, "Erre a hétre bejegyzett és el nem végzett határidők !"),
    special(2, "Hónapban", "Hnapban1", a::DiaryMonth, "Erre a hónapra bejegyzett és el nem végzett határidők !"),
    special(2, "Évben", "vben1", a::DiaryYear, "Erre az évre bejegyzett és el nem végzett határidők !"),
    sep(2),
    special(2, "Lejárt", "Lejrt1", a::DiaryOverdue, "Erre az évre bejegyzett és a mai napig el nem végzett (lejárt) határidők !"),
    form(1, "Karbantartás", "Karbantarts2", dy::Maintenance, nullptr, "Határidő bejegyzések karbantartása (felvétel, módosítás, törlés) !"),
    form(1, "Keresés", "Keress3", dy::Search, "határidő napló", "Keresés a napló bejegyzései között !"),
    sub(0, "Statisztika", "Program által tárolt adatok statisztikai információi !"),
    form(1, "Adatállományok", "Adatllomnyok1", st::DataFiles, nullptr, "Információk az adatállományokról !"),
    sep(1),
    form(1, "Többszörös tárolás", "bbszrstrols1", st::RepeatedValues, nullptr, "Többszörösen tárolt adatrekordok !"),
    sep(1),
    sub(1, "Törzsadatok", "Információk a törzsadatokról !"),
    sub(2, "Gyártó", "Információk a gyártókról !"),
    sub(3, "Megoszlás", "Gyártó adatok megoszlása !"),
    form(4, "Ország", "Orszg1", st::ManufacturerByCountry, "gyártó", "Gyártó adatok megoszlása ország szerint !"),
    form(4, "Település", "elepls1", st::ManufacturerByTown, "gyártó", "Gyártó adatok megoszlása település szerint !"),
    sub(2, "Szállító", "Információk a szállítókról !"),
    sub(3, "Megoszlás", "Szállító adatok megoszlása !"),
    form(4, "Ország", "Orszg2", st::SupplierByCountry, "szállító", "Szállító adatok megoszlása ország szerint !"),
    form(4, "Település", "elepls2", st::SupplierByTown, "szállító", "Szállító adatok megoszlása település szerint !"),
    sub(2, "Felhasználók", "Információk a felhasználókról !"),
    sub(3, "Megoszlás", "Felhasználó adatok megoszlása !"),
    form(4, "Beosztás", "Beoszts1", st::UserByPosition, "felhasználó", "Felhasználó adatok megoszlása beosztás szerint !"),
    sub(1, "Hardver adatok", "Információk a hardver adatokról !"),
    sub(2, "Eszközök", "Információk a hardver eszköz adatokról !"),
    sub(3, "Megoszlás", "Hardver eszköz adatok megoszlása !"),
    form(4, "Eszköz típus", "Eszkztpus1", st::DeviceByType, "hardver eszköz", "Hardver eszköz adatok megoszlása eszköz típusa szerint !"),
    form(4, "Gyártó", "Gyrt10", st::DeviceByManufacturer, "hardver eszköz", "Hardver eszköz adatok megoszlása gyártó szerint !"),
    form(4, "Gyártás éve", "Gyrtsve1", st::DeviceByYear, "hardver eszköz", "Hardver eszköz adatok megoszlása gyártás éve szerint !"),
    form(4, "Beszerzés dátuma", "Beszerzsdtuma3", st::DevicePurchaseDateRanges, "hardver eszköz", "Hardver eszköz adatok megoszlása beszerzés dátuma szerint !"),
    form(4, "Szállító", "Szllt10", st::DeviceBySupplier, "hardver eszköz", "Hardver eszköz adatok megoszlása szállító szerint !"),
    form(4, "Beszerzési ár", "Beszerzsir1", st::DevicePriceRanges, "hardver eszköz", "Hardver eszköz adatok megoszlása beszerzési ár szerint !"),
    form(4, "Haszn.-ba vétel dátuma", "hasznbavteldtuma1", st::DeviceInUseDateRanges, "hardver eszköz", "Hardver eszköz adatok megoszlása használatba vétel dátuma szerint !"),
    form(4, "Terv. haszn.-i élettartam", "ervhasznilettartam1", st::DeviceByLife, "hardver eszköz", "Hardver eszköz adatok megoszlása tervezett használati élettartam szerint !"),
    form(4, "Aktuális érték", "Aktulisrtk2", st::DeviceValueRanges, "hardver eszköz", "Hardver eszköz adatok megoszlása aktuális érték szerint !"),
    form(4, "Akt. érték szám. dátuma", "Aktrtszmdtuma1", st::DeviceValueDateRanges, "hardver eszköz", "Hardver eszköz adatok megoszlása aktuális érték számítás dátuma szerint !"),
    form(4, "Számviteli érték", "Szmvitelirtk1", st::DeviceBookValueRanges, "hardver eszköz", "Hardver eszköz adatok megoszlása számviteli érték szerint !"),
    form(4, "Felhaszn. helye - Egység", "FelhhelyeEgysg1", st::DeviceByUnit, "hardver eszköz", "Hardver eszköz adatok megoszlása felhasználás helye (egység) szerint !"),
    form(4, "Felhaszn. helye - Iroda", "FelhasznhelyeIroda1", st::DeviceByOffice, "hardver eszköz", "Hardver eszköz adatok megoszlása felhasználás helye (iroda) szerint !"),
    form(3, "Összesítő", "sszest1", st::SummaryDevices, "hardver eszköz", "Hardver eszközökre vonatkozó összesített információk, érdekességek !"),
    sub(2, "Elemek", "Információk a hardver elem adatokról !"),
    sub(3, "Megoszlás", "Hardver elem adatok megoszlása !"),
    form(4, "Elem típus", "Elemtpus1", st::ElementByType, "hardver elem", "Hardver elem adatok megoszlása elem típusa szerint !"),
    form(4, "Gyártó", "Gyrt11", st::ElementByManufacturer, "hardver elem", "Hardver elem adatok megoszlása gyártó szerint !"),
    form(4, "Gyártás éve", "Gyrtsve2", st::ElementByYear, "hardver elem", "Hardver elem adatok megoszlása gyártás éve szerint !"),
    form(4, "Beszerzési ár", "Beszerzsir2", st::ElementPriceRanges, "hardver elem", "Hardver elem adatok megoszlása beszerzési ár szerint !"),
    form(4, "Aktuális készlet", "Aktuliskszlet1", st::ElementStockRanges, "hardver elem", "Hardver elem adatok megoszlása aktuális készlet szerint !"),
    form(4, "Készlet érték", "Kszletrtk1", st::ElementStockValueRanges, "hardver elem", "Hardver elem adatok megoszlása készlet érték (utolsó beszerzési áron) szerint !"),
    form(4, "Ut. rakt.-i tét. sz.", "Utraktittsz1", st::ElementItemRanges, "hardver elem", "Hardver elem adatok megoszlása utolsó raktári tétel szám szerint !"),
    form(3, "Összesítő", "sszest2", st::SummaryElements, "hardver elem", "Hardver elemekre vonatkozó összesített információk, érdekességek !"),
    sub(1, "Szoftver adatok", "Információk a szoftver adatokról !"),
    sub(2, "Megoszlás", "Szoftver adatok megoszlása !"),
    form(3, "Gyártó", "Gyrt12", st::SoftwareByManufacturer, "szoftver", "Szoftver adatok megoszlása gyártó szerint !"),
    form(3, "Típus", "Szoftvertpus1", st::SoftwareByType, "szoftver", "Szoftver adatok megoszlása szoftver típusa szerint !"),
    form(3, "Kiadás", "Kiads1", st::SoftwareByEdition, "szoftver", "Szoftver adatok megoszlása kiadás szerint !"),
    form(3, "Nyelv", "Nyelv1", st::SoftwareByLanguage, "szoftver", "Szoftver adatok megoszlása nyelv szerint !"),
    form(3, "Teljes / Frissítés", "eljesFrissts1", st::SoftwareByKind, "szoftver", "Szoftver adatok megoszlása teljes / frissítés jelleg szerint !"),
    form(3, "Licenc típus", "Licenctpus2", st::SoftwareByLicenceType, "szoftver", "Szoftver adatok megoszlása licenc típus szerint !"),
    none(3, "Licencek száma", "Szoftver adatok megoszlása licencek száma szerint !"),
    form(3, "Licenc mértékegység", "Licencmrtkegysg2", st::SoftwareByLicenceUnit, "szoftver", "Szoftver adatok megoszlása licenc mértékegység szerint !"),
    form(3, "Licenc konstrukció", "Licenckonstrukci2", st::SoftwareByConstruction, "szoftver", "Szoftver adatok megoszlása licenc konstrukció szerint !"),
    form(3, "Beszerzés dátuma", "Beszerzsdtuma4", st::SoftwarePurchaseDateRanges, "szoftver", "Szoftver adatok megoszlása beszerzés dátuma szerint !"),
    form(3, "Szállító", "Szllt11", st::SoftwareBySupplier, "szoftver", "Szoftver adatok megoszlása szállító szerint !"),
    form(3, "Beszerzési ár", "Beszerzsir3", st::SoftwarePriceRanges, "szoftver", "Szoftver adatok megoszlása beszerzési ár szerint !"),
    form(3, "Haszn.-ba vét. dátuma", "Hasznbavtdtuma1", st::SoftwareInUseDateRanges, "szoftver", "Szoftver adatok megoszlása használatba vétel dátuma szerint !"),
    form(3, "Terv. haszn.-i élett.", "ervhilett1", st::SoftwareByLife, "szoftver", "Szoftver adatok megoszlása tervezett használati élettartam szerint !"),
    form(3, "Aktuális érték", "Aktulisrtk3", st::SoftwareValueRanges, "szoftver", "Szoftver adatok megoszlása aktuális érték szerint !"),
    form(3, "Számviteli érték", "Szmvitelirtk2", st::SoftwareBookValueRanges, "szoftver", "Szoftver adatok megoszlása számviteli érték szerint !"),
    form(3, "Társított HW eszközök", "rstottHWeszkz1", st::SoftwareByDevices, "szoftver", "Szoftver adatok megoszlása társított HW eszközök szerint !"),
    form(3, "Társított HW elemek", "rstottHWelemek1", st::SoftwareByElements, "szoftver", "Szoftver adatok megoszlása társított HW elemek szerint !"),
    form(2, "Összesítő", "sszest3", st::SummarySoftware, "szoftver", "Szoftverekre vonatkozó összesített információk, érdekességek !"),
    sub(1, "Számla adatok", "Információk a számla adatokról !"),
    sub(2, "Megoszlás", "Számla adatok megoszlása !"),
    form(3, "Szállító", "Szllt12", st::InvoiceBySupplier, "számla", "Számla adatok megoszlása szállító szerint !"),
    form(3, "Fizetési mód", "Fizetsimd1", st::InvoiceByPayment, "számla", "Számla adatok megoszlása fizetési mód szerint !"),
    form(3, "Kereskedő azonosító", "Kereskedazonost1", st::InvoiceByTrader, "számla", "Számla adatok megoszlása kereskedő azonosító szerint !"),
    form(3, "Számla kelte", "Szmlakelte1", st::InvoiceDateRanges, "számla", "Számla adatok megoszlása számla kelte dátum kategóriák szerint !"),
    form(3, "Teljesítés kelte", "eljestskelte1", st::InvoiceFulfilmentRanges, "számla", "Számla adatok megoszlása teljesítés kelte dátum kategóriák szerint !"),
    form(3, "Fizetési határidő", "Fizetsihatrid1", st::InvoiceDeadlineRanges, "számla", "Számla adatok megoszlása fizetési határidő dátum kategóriák szerint !"),
    form(3, "Nettó összesen", "Nettsszesen1", st::InvoiceNetRanges, "számla", "Számla adatok megoszlása nettó végösszeg kategóriák szerint !"),
    form(3, "ÁFA összesen", "FAsszesen1", st::InvoiceVatRanges, "számla", "Számla adatok megoszlása ÁFA végösszeg kategóriák szerint !"),
    form(3, "Bruttó összesen", "Bruttsszesen1", st::InvoiceGrossRanges, "számla", "Számla adatok megoszlása bruttó végösszeg kategóriák szerint !"),
    form(2, "Összesítő", "sszest4", st::SummaryInvoices, "számla", "Számlákra vonatkozó összesített információk, érdekességek !"),
    sub(1, "Raktári mozgások", "Információk a raktári mozgás adatokról !"),
    movements(2, "Bevételezési grafikon", "Bevtelezsigrafikon1", st::ReceiptChart, "Bevételezések adatai grafikonon megjelenítve !"),
    movements(2, "Kivételezési grafikon", "Kivtelezsigrafikon1", st::IssueChart, "Kivételezések adatai grafikonon megjelenítve !"),
    movements(2, "Be / Kivételezési grafikon", "BeKivtelezsigrafikon1", st::MovementChart, "Be / Kivételezések adatai grafikonon megjelenítve !"),
    sep(2),
    movements(2, "Készlet grafikon", "Kszletgrafikon1", st::StockChart, "Készletek alakulásának adatai grafikonon megjelenítve !"),
    sub(1, "Javítás / karbantartás", "Információk a javítás / karbantartás adatokról !"),
    sub(2, "Megoszlás", "Javítás / karbantartás adatok megoszlása !"),
    form(3, "Hardver eszköz", "Hardvereszkz3", st::RepairsByDevice, "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása hardver eszközök szerint !"),
    form(3, "Eszköz típus", "Eszkztpus2", st::RepairsByType, "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása eszköz típus szerint !"),
    form(3, "Gyártó", "Gyrt13", st::RepairsByManufacturer, "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása eszköz gyártók szerint !"),
    form(3, "Gyártás éve", "Gyrtsve3", st::RepairsByYear, "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása eszközök gyártási éve szerint !"),
    form(3, "FH - Egység", "FHegysg1", st::RepairsByUnit, "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása eszközök felhasználási helye - egység szerint !"),
    form(3, "FH - Iroda", "FHIroda1", st::RepairsByOffice, "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása eszközök felhasználási helye - iroda szerint !"),
    form(3, "Dátum", "Dtum2", st::RepairDateRanges, "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása dátum szerint !"),
    form(3, "Helyszín", "Helyszn2", st::RepairsByPlace, "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása helyszín szerint !"),
    form(3, "Ált. áll. jav. után", "ltlljavutn1", st::RepairsByCondition, "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása javítás utáni általános állapot szerint !"),
    form(3, "Tov. vizsg. szüks.", "ovvizsgszks1", st::RepairDaysRanges, "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása további vizsgálat szükségessége szerint !"),
    form(3, "Jav.-t / Karb.-t végezte", "JavtKarbtvgezte1", st::RepairsByPerson, "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása a végrehajtó személye szerint !"),
    form(2, "Összesítő", "sszest5", st::SummaryRepairs, "javítás / karbantartás", "Javításokra és karbantartáspkra vonatkozó összesített információk, érdekességek !"),
    sub(0, "Archiválás", "Biztonsági mentés készítése és azok visszaállítása !"),
    form(1, "Mentés", "Ments1", hk::Backup, nullptr, "Biztonsági mentés készítése az adatállományokról (ZIP tömörítvény) !"),
    form(1, "Visszaállítás", "Visszallts1", hk::Restore, nullptr, "Adatállományok visszaállítása egy biztonsági mentésből !"),
    sep(1),
    form(1, "Mentési napló", "Mentsinapl1", hk::BackupLog, nullptr, "Információk az elvégzett biztonsági mentésekről és visszaállításokról !"),
    sub(0, "Információ", "Program használatával kapcsolatos információk !"),
    sub(1, "Címtár", "Egyéb címadatok kezelése !"),
    sub(2, "Karbantartás", "Címtár adatok karbantartása !"),
    form(3, "Felvétel", "Felvtel9", md::DirectoryAdd, nullptr, "Címtár adatok felvétele !"),
    form(3, "Módosítás", "Mdosts9", md::DirectoryModify, "címtár", "Címtár adatok módosítása !"),
    form(3, "Törlés", "rls9", md::DirectoryDelete, "címtár", "Címtár adatok törlése !"),
    sep(3),
    special(3, "Összes adat törlése", "sszesadattrlse9", a::DeleteAllAddresses, "Összes címtár adat törlése !"),
    sub(2, "Áttekintés", "Címtár adatok áttekintése !"),
    form(3, "Normál", "Norml9", md::DirectoryBrowse, "címtár", "Címtár adatok áttekintése normál eljárással !"),
    form(3, "Táblázatos", "blzatos10", md::DirectoryGrid, "címtár", "Címtár adatok áttekintése táblázatos formában !"),
    form(2, "Keresés", "Keress4", md::DirectorySearch, "címtár", "Címtár adatok keresée !"),
    report(2, "Listázás", "Listzs12", "QuickReport190", "címtár", "Címtár adatok listázása !"),
    form(2, "Szűrés", "Szrs3", md::DirectoryFilter, nullptr, "Címtár adatok szűrése !"),
    sep(2),
    form(2, "Irányító számok", "Irnytszmok1", md::PostalCodeSearch, nullptr, "Irányító számok, települések és telefon körzetek keresése !"),
    form(2, "Országok", "Orszgok1", md::CountrySearch, nullptr, "Országok, jeleik és kódjaik keresése !"),
    sep(1),
    special(1, "Segítség", "Segtsg1", a::Help, "Program használatának leírása !"),
    special(1, "Frissítés", "Frissts1", a::Update, "Program frissítés keresése (Internet kapcsolat szükséges) !"),
    form(1, "Névjegy", "Nvjegy1", AboutBoxForm, nullptr, "Program bemutatkozása !"),
    sub(0, "Program vége", "Program használatának befejezése !"),
    special(1, "Befejezés", "Befejezs1", a::ShutDown, "Program használatának befejezése !"),

    button("SpeedButton3", "HE", dev::DeviceAdd, nullptr, "Hardver eszköz adatok felvétele|Hardver eszköz adatok felvétele !"),
    button("SpeedButton2", "HL", el::ElementAdd, nullptr, "Hardver elem adatok felvétele|Hardver elem adatok felvétele !"),
    button("SpeedButton4", "SZ", sw::SoftwareAdd, nullptr, "Szoftver adatok felvétele|Szoftver adatok felvétele !"),
    button("SpeedButton1", "SL", inv::InvoiceAdd, nullptr, "Számla adatok felvétele|Számla adatok felvétele !"),
    toolSep(),
    button("SpeedButton5", "", el::Receipt, "hardver elem", "Hardver elemek bevételezése|Hardver elemek bevételezése !"),
    button("SpeedButton6", "", el::Issue, "hardver elem", "Hardver elemek kivételezése|Hardver elemek kivételezése !"),
    toolSep(),
    button("SpeedButton7", "", md::MasterDataHub, nullptr, "Törzsadatok karbantartása|Törzsadatok karbantartása !"),
    toolSep(),
    button("SpeedButton8", "", hk::Undelete, nullptr, "Törlés visszaállítás|Törlés visszaállítás !"),
    button("SpeedButton9", "", hk::Purge, nullptr, "Törlés véglegesítés|Törlés véglegesítés !"),
    toolSep(),
    button("SpeedButton13", "HE", dev::DeviceNameSearch, "hardver eszköz", "Hardver eszköz adatok keresése|Hardver eszköz adatok keresése !"),
    button("SpeedButton11", "HL", el::ElementNameSearch, "hardver elem", "Hardver elem adatok keresése|Hardver elem adatok keresése !"),
    button("SpeedButton12", "SZ", sw::SoftwareNameSearch, "szoftver", "Szoftver adatok keresése|Szoftver adatok keresése !"),
    toolSep(),
    button("SpeedButton10", "HE", dev::DeviceView, "hardver eszköz", "Hardver eszköz adatok áttekintése|Hardver eszköz adatok áttekintése !"),
    button("SpeedButton14", "HL", el::ElementView, "hardver elem", "Hardver elem adatok áttekintése|Hardver elem adatok áttekintése !"),
    button("SpeedButton15", "SZ", sw::SoftwareView, "szoftver", "Szoftver adatok áttekintése|Szoftver adatok áttekintése !"),
    toolSep(),
    button("SpeedButton16", "J", rp::RepairAdd, "hardver eszköz", "Javítás / karbantartás adatok felvétele|Javítás / karbantartás adatok felvétele !"),
    button("SpeedButton17", "J", rp::RepairNameSearch, "javítás / karbantartás", "Javítás / karbantartás adatok keresése|Javítás / karbantartás adatok keresése !"),
    button("SpeedButton18", "J", rp::RepairView, "javítás / karbantartás", "Javítás / karbantartás adatok áttekintése|Javítás / karbantartás adatok áttekintése !"),
    toolSep(),
    toolSpecial("SpeedButton21", "", a::DiaryToday, "Aktuális feladatok|A határidő naplóban a mai napra bejegyzett és el nem végzett feladatok !"),
    toolSep(),
    toolSpecial("SpeedButton19", "", a::Help, "Segítség|Program használatának leírása !"),
    toolSep(),
    toolSpecial("SpeedButton20", "", a::ShutDown, "Program vége|Program használatának befejezése !"),
};
// clang-format on

} // namespace

// The handler name is derived from the command name and not stored, so the two cannot drift apart:
// "Felvtel1" has the handler "Felvtel1Click". A command that runs nothing yields an empty string,
// which callers must not take for a name to look up.
QString Command::handler() const {
    return runsSomething() ? name + QStringLiteral("Click") : QString();
}

// Makes a name for a menu item from its caption and the names already in use. The result is unique
// against the list passed in, but the function does not add it there; the caller has to do so
// before asking for the next name, or two items with the same caption would get the same one.
// "Törzsadatok" shows the steps: without the accented letter it is "Trzsadatok", without the T
// "rzsadatok", and with the first free number "rzsadatok1".
QString menuItemName(const QString& caption, const std::vector<QString>& taken) {
    QString base;
    // Keeps the unaccented Latin letters and the digits; accented letters, blanks and punctuation
    // are left out without a substitute. "Gyártó" becomes "Gyrt". Different captions may shrink to
    // the same base this way, which the numbering below resolves.
    for (QChar c : caption)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) base += c;
    // Removes a single capital T from the front, and this after the filtering, so it also applies
    // where the T became the first character by the loss of an accented letter before it. A small
    // t stays. The names written out in the table follow the same pattern, for example "rls1" for
    // "Törlés", so generated and written names form one series.
    if (base.startsWith(u'T')) base.remove(0, 1);
    // An identifier cannot be empty or begin with a digit. The empty base is the normal case for
    // separators: it turns into "N", and the numbering makes "N1", "N2" and so on of it.
    if (base.isEmpty() || base.front().isDigit()) base.prepend(u'N');
    // The count starts at 1 and takes the first gap, not the number after the highest one. With
    // "Gyrt2" to "Gyrt6" and "Gyrt8" written in the table, the first unnamed "Gyártó" gets "Gyrt1"
    // and the second "Gyrt7". The loop has no upper bound but ends, because the list of taken
    // names is finite.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        // A linear search, comparing with regard to case. The cost is of no weight, as the names
        // are made once when the list is built.
        if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
    }
}

namespace {

// Converts the rows to commands in two passes over the table. The first collects the names written
// there, the second makes the commands and fills in the missing names. The order of the result is
// the order of the table, menu first and then tool bar, and the depth of the menu entries has a
// meaning only in that order, so the list must not be sorted.
std::vector<Command> build() {
    std::vector<Command> out;
    // Names in use: first those written in the table, then each generated menu name as it is made.
    std::vector<QString> taken;
    int toolSeparators = 0;
    // Has to finish before any name is generated. A generated name must also avoid names that come
    // further down: without this pass the second unnamed "Gyártó" would receive "Gyrt2", which the
    // export entry has already been given in the table, and findCommand would return whichever of
    // the two comes first.
    for (const Row& r : rows)
        if (r.name) taken.emplace_back(QString::fromUtf8(r.name));
    for (const Row& r : rows) {
        Command c;
        c.place = r.place;
        c.level = r.level;
        c.kind = r.kind;
        // The literals hold UTF-8, so caption, hint, target and guard are all read with fromUtf8.
        // The guard word in particular is compared with the register words later, which are
        // converted in the same way; another conversion on one side would make "gyártó" unequal to
        // itself.
        c.caption = QString::fromUtf8(r.caption);
        c.hint = QString::fromUtf8(r.hint);
        // A row without a target or guard yields an empty string, so a Command never holds a null
        // pointer and isEmpty is enough to test for either.
        c.target = QString::fromUtf8(r.target ? r.target : "");
        c.guard = QString::fromUtf8(r.guard ? r.guard : "");
        c.allMovements = r.allMovements;
        // A written name is taken over unchanged and unchecked. Uniqueness among the written names
        // is up to the table, since the numbering protects generated names alone.
        if (r.name) {
            c.name = QString::fromUtf8(r.name);
        } else if (r.place == CommandPlace::ToolBar) {
            // The separators are the only tool bar rows without a name, so this numbers them from
            // left to right: "ToolSeparator1", "ToolSeparator2" and so on. They form a series of
            // their own and do not enter the taken names, as no caption is involved.
            c.name = QStringLiteral("ToolSeparator%1").arg(++toolSeparators);
        } else {
            // Items the table does not name get theirs from the caption; separators are "N1", "N2", ...
            c.name = menuItemName(r.kind == K::Separator ? QString() : c.caption, taken);
            // Reserves the name for the rows that follow. Without this line all unnamed entries
            // with the same caption, and all separators, would get the same number. The string is
            // copied here, before the command is moved into the list.
            taken.push_back(c.name);
        }
        out.push_back(std::move(c));
    }
    return out;
}

// The one register of functions by action id, shared by the four functions that register, remove,
// test and run actions. Being a local static it is created at the first use, so an action may be
// registered at any time, even while other static objects are still being set up. It has no lock,
// so registering and running belong on the same thread.
QHash<QString, std::function<void()>>& actions() {
    static QHash<QString, std::function<void()>> map;
    return map;
}

// Connects the guard words with the tables to be counted. Word, table name and data file name
// stand in this order. The word serves twice, as the key that the rows use and as the text put
// into the message for an empty table, so it must be spelled as in the rows, accents and blanks
// included: "javítás / karbantartás" with its blanks around the slash. A new guard word in the
// rows needs a line here, otherwise its count is 0 and the command stays blocked.
const GuardRegister registers[] = {
    {"felhasználó", "tbl_T_Felhaszn", "Felhaszn.dbf"},
    {"gyártó", "tbl_T_Gyarto", "Gyarto.DBF"},
    {"szállító", "tbl_T_Szall", "Szall.DBF"},
    {"számla", "tbl_Szla", "Szamla.DBF"},
    {"hardver eszköz", "tbl_Hardver", "Hardver.dbf"},
    {"hardver elem", "tbl_Hardver_elem", "Hardver_elem.dbf"},
    {"szoftver", "tbl_Szoftver", "Szoftver.dbf"},
    {"raktári mozgás", "tbl_Rakt_mozg", "Rakt_mozg.DBF"},
    {"javítás / karbantartás", "tbl_Jav_karb", "Jav_karb.dbf"},
    {"címtár", "tbl_Cimtar", "Cimtar.DBF"},
    {"határidő napló", "tbl_HInaplo", "Hinapl.DBF"},
};

} // namespace

// The list is built at the first call and does not change afterwards. References and pointers to
// its elements therefore stay valid until the program ends, which findCommand relies on when it
// returns a pointer into it.
const std::vector<Command>& commands() {
    static const std::vector<Command> all = build();
    return all;
}

// Finds a command by its name or by its handler name, so "Felvtel1" and "Felvtel1Click" lead to
// the same entry. The comparison minds upper and lower case. The result belongs to the list and
// must not be deleted; nullptr means there is no such command.
const Command* findCommand(const QString& handlerOrName) {
    // Goes through the list in table order and returns the first hit, so the menu comes before the
    // tool bar. The handler is compared only for commands that run something: the others answer
    // handler() with an empty string, and an empty search text would otherwise hit the first
    // submenu.
    for (const Command& c : commands())
        if (!c.name.isEmpty() &&
            (c.name == handlerOrName || (c.runsSomething() && c.handler() == handlerOrName)))
            return &c;
    return nullptr;
}

// Ties a function to an action id. Registering the same id again replaces the earlier function,
// there is no list of several. The function has to be callable, since runAction calls it without
// testing it. Whatever it captures must stay alive until the id is registered anew or removed.
void registerAction(const QString& id, std::function<void()> run) {
    actions().insert(id, std::move(run));
}

// Owners of objects captured by an action call this before those objects go away. An id that is
// not registered is simply ignored, so calling it twice does no harm.
void unregisterAction(const QString& id) {
    actions().remove(id);
}

// Tells whether runAction would find a function, without running it.
bool hasAction(const QString& id) {
    return actions().contains(id);
}

// Runs the function registered for the id. The result says whether there was one, not whether it
// succeeded; an exception thrown by the function passes through to the caller.
bool runAction(const QString& id) {
    // A const lookup, which unlike the index operator does not insert an empty function for an
    // unknown id.
    auto it = actions().constFind(id);
    if (it == actions().constEnd()) return false;
    // The copy matters. If the action changes the register, the iterator may become invalid and
    // the stored function may be destroyed while it is still running; the copy lives until the end
    // of this call.
    const std::function<void()> run = it.value(); // the action may register or remove others
    run();
    return true;
}

// Looks up a guard word in the table above, by exact comparison. An empty or unknown word gives
// nullptr. The pointer refers to the static table and stays valid.
const GuardRegister* findGuardRegister(const QString& word) {
    for (const GuardRegister& r : registers)
        if (word == QString::fromUtf8(r.word)) return &r;
    return nullptr;
}

// Counts the records behind a guard word. Everything that prevents a count gives 0 as well: an
// unknown word, a table the data module does not have, a table that is not open, or an error while
// counting. Callers therefore cannot tell an empty table from an unavailable one, and for the
// guard both mean that the command has nothing to work on.
long long guardCount(store::TDataModule2& dataModule, const QString& word, bool allMovements) {
    const GuardRegister* reg = findGuardRegister(word);
    // This is also where an empty word ends up. A command without a guard must therefore not be
    // sent through the count, as it would look like one with an empty table.
    if (!reg) return 0;
    dbase::Table* table = dataModule.table(reg->table);
    // Tested before counting, so a closed table is answered with 0 directly and not through an
    // exception.
    if (!table || !table->active()) return 0;
    try {
        // The ordinary case counts the table as it stands, with whatever link it has at the
        // moment, and leaves its state alone.
        if (!allMovements) return table->recordCount();
        // Created before the master link is cut, so that it records the link and the position as
        // they were. It is destroyed when the block is left, after the count has been taken, and
        // also when counting throws, before the handler below runs. Without it a mere check from
        // the menu would leave the forms on this table without their link.
        const dbase::TableStateGuard keep(*table, dbase::Keep::Master | dbase::Keep::Position);
        // With a master the table shows the movements of the current master record alone. If that
        // record has none while others have 12 together, the linked count is 0 and the charts
        // would be refused; detached, the count is 12. Nothing but the link is changed here.
        table->setMasterSource(nullptr);
        return table->recordCount();
    } catch (const std::exception&) {
        return 0; // a count the engine cannot give is no count
    }
}

// Decides whether a command may go ahead and tells the user if not. The data module is a pointer
// because it may be absent, which counts as an empty table; the null test comes first, so
// guardCount receives a valid reference. The message service is passed in, so the caller decides
// where the message goes.
bool passesGuard(store::TDataModule2* dataModule, const QString& word, bool allMovements,
                 ui::Services& services) {
    // One record is enough. The flag comes from the command, so that store views are judged by all
    // movements and the other commands by the table as it stands.
    if (dataModule && guardCount(*dataModule, word, allMovements) > 0) return true;
    // The guard word is put into the text as it is: "gyártó" gives "Üres a gyártó adattábla !!!".
    // The same message appears whatever the reason for the count of 0. It is shown before false is
    // returned, so the caller needs no message of its own and just drops the command.
    services.message(QStringLiteral("Üres a %1 adattábla !!!").arg(word), QStringLiteral("Figyelem:"));
    return false;
}

} // namespace shell
