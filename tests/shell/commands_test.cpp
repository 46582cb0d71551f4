// The commands of the main window against their description: every menu item and tool button with its
// caption, handler, target and guard, the empty-table guard and its warehouse-movement variant.
#include "shell/commands.h"
#include "shell_fixture.h"
#include "store/report_registry.h"

#include "dbase/table.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace {

using namespace shelltest;
using shell::Command;
using shell::CommandKind;
using shell::CommandPlace;

// The main menu as described, top to bottom: the path of captions, the handler, what it opens (a form
// or report instance, or the special action), the guard word and the hint. Submenus and items without
// a command have neither handler nor target. Separators are left out.
struct MenuRow {
    // The captions from the top of the menu down, joined with " > ", as in "Keresés > Számlák >
    // Szállító". The depth of a row is not stored apart from this text. describedKind looks at the
    // path of the row below to tell a submenu from an item without a command, so the rows have to
    // stay in menu order, with the children of a submenu straight after it.
    const char* path;
    // The name of the menu item with "Click" behind it; the tests cut those 5 characters off to
    // find the item, so "Mdosts1Click" leads to "Mdosts1". A row without a command has empty text
    // here and not a null pointer, because describedKind reads the first character without asking.
    const char* handler;
    // The beginning of this text decides how a row is tested. "Form3" is a form, "QuickReport111"
    // a report, and another target on a row with a handler, such as "PrinterSetup", is a special
    // action. A new form or report whose name began differently would be taken for a special
    // action and left out of the run through all the commands.
    const char* target;
    // The word that the warning for an empty table puts into its sentence. The ending " (all
    // movements)" is not part of that word: it stands for the allMovements flag of the command,
    // and the tests add it or cut it off as they need. Empty text means that the command opens
    // without looking at a table.
    const char* guard;
    // Compared as a whole, down to the space before the exclamation mark. The submenu
    // "Karbantartás" below "Szoftver adatok" has no hint, and the comparison then asks for an
    // empty one.
    const char* hint;
};

// clang-format off
const MenuRow expectedMenu[] = {
    {"Adatbázis karbantartás", "", "", "", "Adatok karbantartásának műveletei !"},
    {"Adatbázis karbantartás > Törzsadatok", "", "", "", "Törzsadatok karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > HW eszköz típus", "HWeszkztpus1Click", "Form3", "", "Hardver eszköz típusok karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > HW eszköz jellemző", "HWeszkzjellemz1Click", "Form4", "", "Hardver eszköz jellemzők karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > HW elem típus", "HWelemtpus1Click", "Form5", "", "Hardver elem típusok karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > HW elem jellemző", "HWelemjellemz1Click", "Form6", "", "Hardver elem jellemzők karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > SW típus", "SWtpus1Click", "Form7", "", "Szoftver típusok karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > SW kiadás", "SWkiads1Click", "Form8", "", "Szoftver kiadások karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > Licenc típus", "Licenctpus1Click", "Form9", "", "Licenc típusok karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > Licenc konstrukció", "Licenckonstrukci1Click", "Form10", "", "Licenc konstrukciók karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > Licenc mértékegység", "Licencmrtkegysg1Click", "Form11", "", "Licenc mértékegységek karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > Gyártó", "", "", "", "Hardver és szoftver gyártó adatok karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > Gyártó > Felvétel", "Felvtel1Click", "Form15", "", "Gyártó adatok felvétele !"},
    {"Adatbázis karbantartás > Törzsadatok > Gyártó > Módosítás", "Mdosts1Click", "Form17", "gyártó", "Gyártó adatok módosítása !"},
    {"Adatbázis karbantartás > Törzsadatok > Gyártó > Törlés", "rls1Click", "Form16", "gyártó", "Gyártó adatok törlése !"},
    {"Adatbázis karbantartás > Törzsadatok > Gyártó > Összes adat törlése", "sszesadattrlse1Click", "DeleteAllManufacturers", "", "Összes gyártó adatainak törlése !"},
    {"Adatbázis karbantartás > Törzsadatok > Szállító", "", "", "", "Hardver és szoftver szállítók adatok karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > Szállító > Felvétel", "Felvtel2Click", "Form19", "", "Szállító adatok felvétele !"},
    {"Adatbázis karbantartás > Törzsadatok > Szállító > Módosítás", "Mdosts2Click", "Form21", "szállító", "Szállító adatok módosítása !"},
    {"Adatbázis karbantartás > Törzsadatok > Szállító > Törlés", "rls2Click", "Form20", "szállító", "Szállító adatok törlése !"},
    {"Adatbázis karbantartás > Törzsadatok > Szállító > Összes adat törlése", "", "", "", "Összes szállító adatainak törlése !"},
    {"Adatbázis karbantartás > Törzsadatok > Felhasználók", "", "", "", "Számítógép felhasználók adatainak karbantartása !"},
    {"Adatbázis karbantartás > Törzsadatok > Felhasználók > Felvétel", "Felvtel3Click", "Form12", "", "Felhasználók adatainak felvétele !"},
    {"Adatbázis karbantartás > Törzsadatok > Felhasználók > Módosítás", "Mdosts3Click", "Form13", "felhasználó", "Felhasználók adatainak módosítása !"},
    {"Adatbázis karbantartás > Törzsadatok > Felhasználók > Törlés", "rls3Click", "Form14", "felhasználó", "Felhasználók adatainak törlése !"},
    {"Adatbázis karbantartás > Törzsadatok > Felhasználók > Összes adat törlése", "sszesadattrlse3Click", "DeleteAllUsers", "", "Összes felhasználó adatainak törlése !"},
    {"Adatbázis karbantartás > Hardver adatok", "", "", "", "Hardver adatok karbantartása !"},
    {"Adatbázis karbantartás > Hardver adatok > Eszközök", "", "", "", "Hardver eszközök (pl. számítógép, nyomtató, szkenner, stb.) karbantartása !"},
    {"Adatbázis karbantartás > Hardver adatok > Eszközök > Felvétel", "Felvtel5Click", "Form30", "", "Hardver eszköz adatok felvétele !"},
    {"Adatbázis karbantartás > Hardver adatok > Eszközök > Módosítás", "Mdosts5Click", "Form31", "hardver eszköz", "Hardver eszköz adatok módosítása !"},
    {"Adatbázis karbantartás > Hardver adatok > Eszközök > Törlés", "rls5Click", "Form32", "hardver eszköz", "Hardver eszköz adatok törlése !"},
    {"Adatbázis karbantartás > Hardver adatok > Eszközök > Összes adat törlése", "sszesadattrlse5Click", "DeleteAllDevices", "", "Összes hardver eszköz adat törlése !"},
    {"Adatbázis karbantartás > Hardver adatok > Elemek", "", "", "", "Hardver elemek (pl. alkatrészek) karbantartása !"},
    {"Adatbázis karbantartás > Hardver adatok > Elemek > Felvétel", "Felvtel6Click", "Form33", "", "Hardver elem adatok felvétele !"},
    {"Adatbázis karbantartás > Hardver adatok > Elemek > Módosítás", "Mdosts6Click", "Form34", "hardver elem", "Hardver elem adatok módosítása !"},
    {"Adatbázis karbantartás > Hardver adatok > Elemek > Törlés", "rls6Click", "Form36", "hardver elem", "Hardver elem adatok törlése !"},
    {"Adatbázis karbantartás > Hardver adatok > Elemek > Összes adat törlése", "sszesadattrlse6Click", "DeleteAllElements", "", "Összes hardver elem adat törlése !"},
    {"Adatbázis karbantartás > Szoftver adatok", "", "", "", "Szoftver adatok karbantartása !"},
    {"Adatbázis karbantartás > Szoftver adatok > Karbantartás", "", "", "", ""},
    {"Adatbázis karbantartás > Szoftver adatok > Karbantartás > Felvétel", "Felvtel7Click", "Form37", "", "Szoftver adatok felvétele !"},
    {"Adatbázis karbantartás > Szoftver adatok > Karbantartás > Módosítás", "Mdosts7Click", "Form41", "szoftver", "Szoftver adatok módosítása !"},
    {"Adatbázis karbantartás > Szoftver adatok > Karbantartás > Törlés", "rls7Click", "Form45", "szoftver", "Szoftver adatok törlése !"},
    {"Adatbázis karbantartás > Szoftver adatok > Karbantartás > Összes adat törlése", "sszesadattrlse7Click", "DeleteAllSoftware", "", "Összes szoftver adat törlése !"},
    {"Adatbázis karbantartás > Szoftver adatok > Társítás", "rsts1Click", "Form46", "szoftver", "Szoftver társítása hardver eszközhöz és / vagy hardver elemhez !"},
    {"Adatbázis karbantartás > Számla adatok", "", "", "", "Számla adatok karbantartása !"},
    {"Adatbázis karbantartás > Számla adatok > Felvétel", "Felvtel4Click", "Form25", "", "Számla adatok felvétele !"},
    {"Adatbázis karbantartás > Számla adatok > Módosítás", "Mdosts4Click", "Form26", "számla", "Számla adatok módosítása !"},
    {"Adatbázis karbantartás > Számla adatok > Törlés", "rls4Click", "Form28", "számla", "Számla adatok törlése !"},
    {"Adatbázis karbantartás > Számla adatok > Összes adat törlése", "sszesadattrlse4Click", "DeleteAllInvoices", "", "Összes számla adatainak törlése !"},
    {"Adatbázis karbantartás > Raktár adatok", "", "", "", "Hardver elem raktár mozgások karbantartása !"},
    {"Adatbázis karbantartás > Raktár adatok > Bevételezés", "Bevtelezs1Click", "Form47", "hardver elem", "Hardver elemek bevételezése !"},
    {"Adatbázis karbantartás > Raktár adatok > Kivételezés", "Kivtelezs1Click", "Form49", "hardver elem", "Hardver elemek kivételezése !"},
    {"Adatbázis karbantartás > Raktár adatok > Sztornózás", "Sztornzs1Click", "Form51", "hardver elem", "Hardver elem raktári mozgás adatainak sztornózása !"},
    {"Adatbázis karbantartás > Exportálás", "", "", "", "Adatok exportálása TXT vagy CSV állományba !"},
    {"Adatbázis karbantartás > Exportálás > Törzsadatok", "", "", "", "Törzsadatok exportálása !"},
    {"Adatbázis karbantartás > Exportálás > Törzsadatok > Gyártó", "Gyrt2Click", "Form59", "gyártó", "Gyártó adatok exportálása !"},
    {"Adatbázis karbantartás > Exportálás > Törzsadatok > Szállító", "Szllt2Click", "Form60", "szállító", "Szállító adatok exportálása !"},
    {"Adatbázis karbantartás > Exportálás > Törzsadatok > Felhasználó", "Felhasznlk2Click", "Form61", "felhasználó", "Felhasználó adatok exportálása !"},
    {"Adatbázis karbantartás > Exportálás > Hardver eszközök", "Hardvereszkzk1Click", "Form62", "hardver eszköz", "Hardver eszköz adatok exportálása !"},
    {"Adatbázis karbantartás > Exportálás > Hardver elemek", "Hardverelemek1Click", "Form63", "hardver elem", "Hardver elem adatok exportálása !"},
    {"Adatbázis karbantartás > Exportálás > Szoftverek", "Szoftverek1Click", "Form64", "szoftver", "Szoftver adatok exportálása !"},
    {"Adatbázis karbantartás > Exportálás > Számlák", "Szmlk1Click", "Form58", "számla", "Számla adatok exportálása !"},
    {"Adatbázis karbantartás > Exportálás > Javítás / karbantartás", "Javtskarbantarts1Click", "Form163", "javítás / karbantartás", "Javítás / karbantartás adatok exportálása !"},
    {"Adatbázis karbantartás > Exportálás > Címtár adatok", "", "", "", "Címtár adatok exportálása !"},
    {"Adatbázis karbantartás > Törlés visszaállítás", "rlsvisszallts1Click", "Form67", "", "Törölt adatsorok visszaállítása !"},
    {"Adatbázis karbantartás > Törlés véglegesítés", "rlsvglegests1Click", "Form66", "", "Törölt adatsorok végleges eltávolítása !"},
    {"Adatbázis karbantartás > Újraindexelés", "jraindexels1Click", "Form65", "", "Adatállományok újraindexelése !"},
    {"Keresés", "", "", "", "Tárolt adatok keresése !"},
    {"Keresés > Törzsadatok", "", "", "", "Törzsadatok keresése !"},
    {"Keresés > Törzsadatok > Gyártó", "Gyrt3Click", "Form68", "gyártó", "Gyártó adatok keresése !"},
    {"Keresés > Törzsadatok > Szállító", "Szllt3Click", "Form69", "szállító", "Szállító adatok keresése !"},
    {"Keresés > Törzsadatok > Felhasználó", "Felhasznl1Click", "Form70", "felhasználó", "Felhasználó adatok keresése !"},
    {"Keresés > Hardver eszközök", "", "", "", "Hardver eszköz adatok keresése !"},
    {"Keresés > Hardver eszközök > Sorszám", "Sorszm1Click", "Form87", "hardver eszköz", "Hardver eszköz adatok keresése sorszám alapján !"},
    {"Keresés > Hardver eszközök > Megnevezés", "Megnevezs1Click", "Form91", "hardver eszköz", "Hardver eszköz adatok keresése megnevezés alapján !"},
    {"Keresés > Hardver eszközök > Gyártó", "Gyrt4Click", "Form92", "hardver eszköz", "Hardver eszköz adatok keresése gyártó alapján !"},
    {"Keresés > Hardver eszközök > Beszerzés dátuma", "Beszerzsdtuma1Click", "Form93", "hardver eszköz", "Hardver eszköz adatok keresése beszerzés dátuma alapján !"},
    {"Keresés > Hardver eszközök > Számla szám", "Szmlaszm2Click", "Form94", "hardver eszköz", "Hardver eszköz adatok keresése beszerzési számla száma alapján !"},
    {"Keresés > Hardver eszközök > Szállító", "Szllt5Click", "Form95", "hardver eszköz", "Hardver eszköz adatok keresése szállító alapján !"},
    {"Keresés > Hardver elemek", "", "", "", "Hardver elem adatok keresése !"},
    {"Keresés > Hardver elemek > Megnevezés", "Megnevezs2Click", "Form96", "hardver elem", "Hardver elem adatok keresése megnevezés alapján !"},
    {"Keresés > Hardver elemek > Gyártó", "Gyrt5Click", "Form97", "hardver elem", "Hardver elem adatok keresése gyártó alapján !"},
    {"Keresés > Szoftverek", "", "", "", "Szoftver adatok keresése !"},
    {"Keresés > Szoftverek > Sorszám", "Sorszm2Click", "Form101", "szoftver", "Szoftver adatok keresése sorszám alapján !"},
    {"Keresés > Szoftverek > Gyártó", "Gyrt6Click", "Form105", "szoftver", "Szoftver adatok keresése gyártó alapján !"},
    {"Keresés > Szoftverek > Megnevezés", "Megnevezs3Click", "Form106", "szoftver", "Szoftver adatok keresése megnevezés alapján !"},
    {"Keresés > Szoftverek > Beszerzés dátuma", "Beszerzsdtuma2Click", "Form107", "szoftver", "Szoftver adatok keresése beszerzés dátuma alapján !"},
    {"Keresés > Szoftverek > Számla szám", "Szmlaszm3Click", "Form108", "szoftver", "Szoftver adatok keresése beszerzési számla száma alapján !"},
    {"Keresés > Szoftverek > Szállító", "Szllt6Click", "Form109", "szoftver", "Szoftver adatok keresése szállító alapján !"},
    {"Keresés > Számlák", "", "", "", "Számla adatok keresése !"},
    {"Keresés > Számlák > Szállító", "Szllt4Click", "Form71", "számla", "Számla adatok keresése szállító alapján !"},
    {"Keresés > Számlák > Számla szám", "Szmlaszm1Click", "Form73", "számla", "Számla adatok keresése számla szám alapján !"},
    {"Keresés > Számlák > Rendelés szám", "Rendelsszm1Click", "Form74", "számla", "Számla adatok keresése rendelés szám alapján !"},
    {"Keresés > Számlák > Szállítólevél szám", "Szlltlevlszm1Click", "Form75", "számla", "Számla adatok keresése szállítólevél szám alapján !"},
    {"Listázás", "", "", "", "Tárolt adatok megjelenítése képernyőn és nyomtatón !"},
    {"Listázás > Törzsadatok", "", "", "", "Törzsadatok listázási műveletei !"},
    {"Listázás > Törzsadatok > Gyártó", "", "", "", "Gyártó adatok megjelenítése !"},
    {"Listázás > Törzsadatok > Gyártó > Áttekintés", "", "", "", "Gyártó adatok áttekintése !"},
    {"Listázás > Törzsadatok > Gyártó > Áttekintés > Normál", "Norml1Click", "Form76", "gyártó", "Gyártó adatok áttekintése normál eljárással !"},
    {"Listázás > Törzsadatok > Gyártó > Áttekintés > Táblázatos", "blzatos1Click", "Form110", "gyártó", "Gyártó adatok áttekintése táblázatos formában !"},
    {"Listázás > Törzsadatok > Gyártó > Listázás", "", "", "", "Gyártó adatok listázása !"},
    {"Listázás > Törzsadatok > Gyártó > Listázás > Egyszerű", "Egyszer1Click", "QuickReport111", "gyártó", "Gyártó adatok egyszerűsített listája !"},
    {"Listázás > Törzsadatok > Gyártó > Listázás > Teljes", "blzatos2Click", "QuickReport77", "gyártó", "Gyártó adatok teljes listája !"},
    {"Listázás > Törzsadatok > Szállító", "", "", "", "Szállító adatok megjelenítése !"},
    {"Listázás > Törzsadatok > Szállító > Áttekintés", "", "", "", "Szállító adatok áttekintése !"},
    {"Listázás > Törzsadatok > Szállító > Áttekintés > Normál", "Norml2Click", "Form79", "szállító", "Szállító adatok áttekintése normál eljárással !"},
    {"Listázás > Törzsadatok > Szállító > Áttekintés > Táblázatos", "blzatos3Click", "Form113", "szállító", "Szállító adatok áttekintése táblázatos formában !"},
    {"Listázás > Törzsadatok > Szállító > Listázás", "", "", "", "Szállító adatok listázása !"},
    {"Listázás > Törzsadatok > Szállító > Listázás > Egyszerű", "Egyszer2Click", "QuickReport112", "szállító", "Szállító adatok egyszerűsített listája !"},
    {"Listázás > Törzsadatok > Szállító > Listázás > Teljes", "eljes1Click", "QuickReport80", "szállító", "Szállító adatok teljes listája !"},
    {"Listázás > Törzsadatok > Felhasználó", "", "", "", "Felhasználó adatok megjelenítése !"},
    {"Listázás > Törzsadatok > Felhasználó > Áttekintés", "", "", "", "Felhasználó adatok áttekintése !"},
    {"Listázás > Törzsadatok > Felhasználó > Áttekintés > Normál", "Norml3Click", "Form81", "felhasználó", "Felhasználó adatok áttekintése normál eljárással !"},
    {"Listázás > Törzsadatok > Felhasználó > Áttekintés > Táblázatos", "blzatos4Click", "Form114", "felhasználó", "Felhasználó adatok áttekintése táblázatos formában !"},
    {"Listázás > Törzsadatok > Felhasználó > Listázás", "Listzs4Click", "QuickReport82", "felhasználó", "Felhasználó adatok listája !"},
    {"Listázás > Hardver eszközök", "", "", "", "Hardver eszközök listázási műveletei !"},
    {"Listázás > Hardver eszközök > Áttekintés", "", "", "", "Hardver eszköz adatok áttekintése !"},
    {"Listázás > Hardver eszközök > Áttekintés > Normál", "Norml4Click", "Form88", "hardver eszköz", "Hardver eszköz adatok áttekintése normál eljárással !"},
    {"Listázás > Hardver eszközök > Áttekintés > Táblázatos", "blzatos5Click", "Form115", "hardver eszköz", "Hardver eszköz adatok áttekintése táblázatos formában !"},
    {"Listázás > Hardver eszközök > Listázás", "", "", "", "Hardver eszköz adatok listázása !"},
    {"Listázás > Hardver eszközök > Listázás > Egyszerű", "Egyszer3Click", "QuickReport118", "hardver eszköz", "Hardver eszköz adatok egyszerűsített listája !"},
    {"Listázás > Hardver eszközök > Listázás > Közép", "Kzp1Click", "QuickReport117", "hardver eszköz", "Hardver eszköz adatok közép szintű listája !"},
    {"Listázás > Hardver eszközök > Listázás > Teljes", "eljes2Click", "QuickReport116", "hardver eszköz", "Hardver eszköz adatok teljes listája !"},
    {"Listázás > Hardver elemek", "", "", "", "Hardver elemek listázási műveletei !"},
    {"Listázás > Hardver elemek > Áttekintés", "", "", "", "Hardver elem adatok áttekintése !"},
    {"Listázás > Hardver elemek > Áttekintés > Normál", "Norml5Click", "Form98", "hardver elem", "Hardver elem adatok áttekintése normál eljárással !"},
    {"Listázás > Hardver elemek > Áttekintés > Táblázatos", "blzatos6Click", "Form122", "hardver elem", "Hardver elem adatok áttekintése táblázatos formában !"},
    {"Listázás > Hardver elemek > Listázás", "", "", "", "Hardver elem adatok listázása !"},
    {"Listázás > Hardver elemek > Listázás > Egyszerű", "Egyszer4Click", "QuickReport121", "hardver elem", "Hardver elem adatok egyszerűsített listája !"},
    {"Listázás > Hardver elemek > Listázás > Közép", "Kzp2Click", "QuickReport119", "hardver elem", "Hardver elem adatok közép szintű listája !"},
    {"Listázás > Hardver elemek > Listázás > Teljes", "eljes3Click", "QuickReport120", "hardver elem", "Hardver elem adatok teljes listája !"},
    {"Listázás > Szoftver adatok", "", "", "", "Szoftver adatok listázási műveletei !"},
    {"Listázás > Szoftver adatok > Áttekintés", "", "", "", "Szoftver adatok áttekintése !"},
    {"Listázás > Szoftver adatok > Áttekintés > Normál", "Norml6Click", "Form102", "szoftver", "Szoftver adatok áttekintése normál eljárással !"},
    {"Listázás > Szoftver adatok > Áttekintés > Táblázatos", "blzatos7Click", "Form126", "szoftver", "Szoftver adatok áttekintése táblázatos formában !"},
    {"Listázás > Szoftver adatok > Listázás", "", "", "", "Szoftver adatok listázása !"},
    {"Listázás > Szoftver adatok > Listázás > Egyszerű", "Egyszer5Click", "QuickReport125", "szoftver", "Szoftver adatok egyszerűsített listája !"},
    {"Listázás > Szoftver adatok > Listázás > Közép", "Kzp3Click", "QuickReport124", "szoftver", "Szoftver adatok közép szintű listája !"},
    {"Listázás > Szoftver adatok > Listázás > Teljes", "eljes4Click", "QuickReport123", "szoftver", "Szoftver adatok teljes listája !"},
    {"Listázás > Szoftver adatok > Szoftverek gyártónként", "Szoftverekgyrtnknt2Click", "Form127", "szoftver", "Szoftver adatok áttekintése és listázása gyártónként !"},
    {"Listázás > Szoftver adatok > Szoftverek hardver eszközönként", "Szoftverekszmtgpenknt1Click", "Form130", "szoftver", "Szoftver adatok áttekintése és listázása hardver eszközönként !"},
    {"Listázás > Számla", "", "", "", "Számla adatok listázási műveletei !"},
    {"Listázás > Számla > Áttekintés", "", "", "", "Számla adatok áttekintése !"},
    {"Listázás > Számla > Áttekintés > Normál", "Norml7Click", "Form146", "számla", "Számla adatok áttekintése normál eljárással !"},
    {"Listázás > Számla > Áttekintés > Táblázatos", "blzatos8Click", "Form148", "számla", "Számla adatok áttekintése táblázatos formában !"},
    {"Listázás > Számla > Listázás", "", "", "", "Számla adatok listázása !"},
    {"Listázás > Számla > Listázás > Egyszerű", "Egyszer6Click", "QuickReport149", "számla", "Számla adatok egyszerűsített listája !"},
    {"Listázás > Számla > Listázás > Teljes", "eljes5Click", "QuickReport150", "számla", "Számla adatok teljes listája !"},
    {"Listázás > Raktár", "", "", "", "Hardver elem raktár adatok listázási műveletei !"},
    {"Listázás > Raktár > Áttekintés", "ttekints8Click", "Form165", "raktári mozgás (all movements)", "Hardver elemek raktári mozgásainak áttekintése !"},
    {"Listázás > Raktár > Listázás", "Listzs9Click", "Form132", "raktári mozgás (all movements)", "Hardver elemek raktári mozgásainak listázása !"},
    {"Listázás > Raktár > Leltár", "ttekints10Click", "Form133", "hardver elem", "Hardver elemek leltár adatai !"},
    {"Beállítások", "", "", "", "Program használatával kapcsolatos beállítások !"},
    {"Beállítások > Szűrés", "", "", "", "Megjelenítendő adatrekordok körének szűrése !"},
    {"Beállítások > Szűrés > Törzsadatok", "", "", "", "Törzsadat rekordok körének szűrése !"},
    {"Beállítások > Szűrés > Törzsadatok > Gyártó", "Gyrt8Click", "Form78", "", "Gyártó adatrekordok körének szűrése !"},
    {"Beállítások > Szűrés > Törzsadatok > Szállító", "Szllt8Click", "Form84", "", "Szállító adatrekordok körének szűrése !"},
    {"Beállítások > Szűrés > Törzsadatok > Felhasználó", "Felhasznl3Click", "Form83", "", "Felhasználó adatrekordok körének szűrése !"},
    {"Beállítások > Szűrés > Hardver eszköz", "Hardvereszkz1Click", "Form90", "", "Hardver eszköz adatrekordok körének szűrése !"},
    {"Beállítások > Szűrés > Hardver elem", "Hardverelem1Click", "Form100", "", "Hardver elem adatrekordok körének szűrése !"},
    {"Beállítások > Szűrés > Szoftver", "Szoftver1Click", "Form104", "", "Szoftver adatrekordok körének szűrése !"},
    {"Beállítások > Szűrés > Számla", "Szmla2Click", "Form164", "", "Számla adatrekordok körének szűrése !"},
    {"Beállítások > Rendezettség", "", "", "", "Megjelenített adatok sorrendjének beállítása !"},
    {"Beállítások > Rendezettség > Hardver eszköz", "Hardvereszkzk4Click", "Form134", "", "Megjelenített hardver eszköz adatrekordok sorrendjének beállítása !"},
    {"Beállítások > Rendezettség > Hardver elem", "Hardverelemek3Click", "Form135", "", "Megjelenített hardver elem adatrekordok sorrendjének beállítása !"},
    {"Beállítások > Rendezettség > Szoftver", "Szoftver2Click", "Form136", "", "Megjelenített szoftver adatrekordok sorrendjének beállítása !"},
    {"Beállítások > Rendezettség > Számla", "Szmla3Click", "Form137", "", "Megjelenített számla adatrekordok sorrendjének beállítása !"},
    {"Beállítások > Nyomtató", "Nyomtat1Click", "PrinterSetup", "", "Nyomtatási tulajdonságok beállítása !"},
    {"Aktuális érték", "", "", "", "Hardver eszközök és szoftverek aktuális értékének számítása !"},
    {"Aktuális érték > Hardver eszköz", "", "", "", "Hardver eszközök aktuális értékének számítása !"},
    {"Aktuális érték > Hardver eszköz > Számítás", "", "", "", "Hardver eszközök aktuális értékének számítása !"},
    {"Aktuális érték > Hardver eszköz > Számítás > Egyedi", "Egyedi1Click", "Form138", "hardver eszköz", "Hardver eszközök aktuális értékének számítása egy - egy hardver eszközre !"},
    {"Aktuális érték > Hardver eszköz > Számítás > Mind", "Mind1Click", "Form140", "hardver eszköz", "Hardver eszközök aktuális értékének számítása az összes hardver eszközre !"},
    {"Aktuális érték > Hardver eszköz > Lista", "Lista1Click", "QuickReport142", "hardver eszköz", "Hardver eszközök aktuális és számviteli értékeinek listája !"},
    {"Aktuális érték > Szoftver", "", "", "", "Szoftverek aktuális értékének számítása !"},
    {"Aktuális érték > Szoftver > Számítás", "", "", "", "Szoftverek aktuális értékének számítása !"},
    {"Aktuális érték > Szoftver > Számítás > Egyedi", "Egyedi2Click", "Form139", "szoftver", "Szoftverek aktuális értékének számítása egy - egy szoftverre !"},
    {"Aktuális érték > Szoftver > Számítás > Mind", "Mind2Click", "Form141", "szoftver", "Szoftverek aktuális értékének számítása az összes szoftverre !"},
    {"Aktuális érték > Szoftver > Lista", "Lista2Click", "QuickReport143", "szoftver", "Szoftverek aktuális és számviteli értékeinek listája !"},
    {"Javítás és Karbantartás", "", "", "", "Hardver eszköz adatok javítási és karbantartási információinak nyilvántartása !"},
    {"Javítás és Karbantartás > Adatok", "", "", "", "Javítás és Karbantartás adatok felvétele, módosítása és törlése !"},
    {"Javítás és Karbantartás > Adatok > Felvétel", "Felvtel8Click", "Form144", "hardver eszköz", "Javítás és Karbantartás adatok felvétele !"},
    {"Javítás és Karbantartás > Adatok > Módosítás", "Mdosts8Click", "Form181", "javítás / karbantartás", "Javítás és Karbantartás adatok módosítása !"},
    {"Javítás és Karbantartás > Adatok > Törlés", "rls8Click", "Form152", "javítás / karbantartás", "Javítás és Karbantartás adatok törlése !"},
    {"Javítás és Karbantartás > Adatok > Összes adat törlése", "sszesadattrlse8Click", "DeleteAllRepairs", "", "Összes Javítás és Karbantartás adat törlése !"},
    {"Javítás és Karbantartás > Keresés", "", "", "", "Javítás és Karbantartás adatok keresése !"},
    {"Javítás és Karbantartás > Keresés > Sorszám", "Sorszm3Click", "Form154", "javítás / karbantartás", "Javítás és Karbantartás adatok keresése a hardver eszköz sorszáma alapján !"},
    {"Javítás és Karbantartás > Keresés > Megnevezés", "Megnevezs4Click", "Form155", "javítás / karbantartás", "Javítás és Karbantartás adatok keresése a hardver eszköz megnevezése alapján !"},
    {"Javítás és Karbantartás > Keresés > Dátum", "Dtum1Click", "Form156", "javítás / karbantartás", "Javítás és Karbantartás adatok keresése a javítás dátuma alapján !"},
    {"Javítás és Karbantartás > Keresés > Helyszín", "Helyszn1Click", "Form157", "javítás / karbantartás", "Javítás és Karbantartás adatok keresése a javítás helyszíne alapján !"},
    {"Javítás és Karbantartás > Listázás", "", "", "", "Javítás és Karbantartás adatok áttekintése és listázása !"},
    {"Javítás és Karbantartás > Listázás > Áttekintés", "", "", "", "Javítás és Karbantartás adatok áttekintése !"},
    {"Javítás és Karbantartás > Listázás > Áttekintés > Normál", "Norml8Click", "Form158", "javítás / karbantartás", "Javítás / Karbantartás adatok áttekintése normál eljárással !"},
    {"Javítás és Karbantartás > Listázás > Áttekintés > Táblázatos", "blzatos9Click", "Form161", "javítás / karbantartás", "Javítás / Karbantartás adatok áttekintése táblázatos formában !"},
    {"Javítás és Karbantartás > Listázás > Listázás", "", "", "", "Javítás és Karbantartás adatok listázása !"},
    {"Javítás és Karbantartás > Listázás > Listázás > Egyszerű", "Egyszer7Click", "QuickReport160", "javítás / karbantartás", "Javítás / karbantartás adatok egyszerűsített listája !"},
    {"Javítás és Karbantartás > Listázás > Listázás > Teljes", "eljes6Click", "QuickReport159", "javítás / karbantartás", "Javítás / karbantartás adatok teljes listája !"},
    {"Javítás és Karbantartás > Szűrés", "Szrs2Click", "Form162", "javítás / karbantartás", "Megjelenítendő Javítás és Karbantartás adatrekordok körének szűrése !"},
    {"Határidő napló", "", "", "", "Teendők, naptári funkciók nyilvántartása !"},
    {"Határidő napló > Aktuális határidők", "", "", "", "Bejegyzett és el nem végzett határidők !"},
    {"Határidő napló > Aktuális határidők > Ma", "Ma1Click", "DiaryToday", "", "Mai napra bejegyzett és el nem végzett határidők !"},
    {"Határidő napló > Aktuális határidők > Héten", "Hten1Click", "DiaryWeek", "", "Erre a hétre bejegyzett és el nem végzett határidők !"},
    {"Határidő napló > Aktuális határidők > Hónapban", "Hnapban1Click", "DiaryMonth", "", "Erre a hónapra bejegyzett és el nem végzett határidők !"},
    {"Határidő napló > Aktuális határidők > Évben", "vben1Click", "DiaryYear", "", "Erre az évre bejegyzett és el nem végzett határidők !"},
    {"Határidő napló > Aktuális határidők > Lejárt", "Lejrt1Click", "DiaryOverdue", "", "Erre az évre bejegyzett és a mai napig el nem végzett (lejárt) határidők !"},
    {"Határidő napló > Karbantartás", "Karbantarts2Click", "Form176", "", "Határidő bejegyzések karbantartása (felvétel, módosítás, törlés) !"},
    {"Határidő napló > Keresés", "Keress3Click", "Form180", "határidő napló", "Keresés a napló bejegyzései között !"},
    {"Statisztika", "", "", "", "Program által tárolt adatok statisztikai információi !"},
    {"Statisztika > Adatállományok", "Adatllomnyok1Click", "Form200", "", "Információk az adatállományokról !"},
    {"Statisztika > Többszörös tárolás", "bbszrstrols1Click", "Form199", "", "Többszörösen tárolt adatrekordok !"},
    {"Statisztika > Törzsadatok", "", "", "", "Információk a törzsadatokról !"},
    {"Statisztika > Törzsadatok > Gyártó", "", "", "", "Információk a gyártókról !"},
    {"Statisztika > Törzsadatok > Gyártó > Megoszlás", "", "", "", "Gyártó adatok megoszlása !"},
    {"Statisztika > Törzsadatok > Gyártó > Megoszlás > Ország", "Orszg1Click", "Form202", "gyártó", "Gyártó adatok megoszlása ország szerint !"},
    {"Statisztika > Törzsadatok > Gyártó > Megoszlás > Település", "elepls1Click", "Form204", "gyártó", "Gyártó adatok megoszlása település szerint !"},
    {"Statisztika > Törzsadatok > Szállító", "", "", "", "Információk a szállítókról !"},
    {"Statisztika > Törzsadatok > Szállító > Megoszlás", "", "", "", "Szállító adatok megoszlása !"},
    {"Statisztika > Törzsadatok > Szállító > Megoszlás > Ország", "Orszg2Click", "Form206", "szállító", "Szállító adatok megoszlása ország szerint !"},
    {"Statisztika > Törzsadatok > Szállító > Megoszlás > Település", "elepls2Click", "Form205", "szállító", "Szállító adatok megoszlása település szerint !"},
    {"Statisztika > Törzsadatok > Felhasználók", "", "", "", "Információk a felhasználókról !"},
    {"Statisztika > Törzsadatok > Felhasználók > Megoszlás", "", "", "", "Felhasználó adatok megoszlása !"},
    {"Statisztika > Törzsadatok > Felhasználók > Megoszlás > Beosztás", "Beoszts1Click", "Form207", "felhasználó", "Felhasználó adatok megoszlása beosztás szerint !"},
    {"Statisztika > Hardver adatok", "", "", "", "Információk a hardver adatokról !"},
    {"Statisztika > Hardver adatok > Eszközök", "", "", "", "Információk a hardver eszköz adatokról !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás", "", "", "", "Hardver eszköz adatok megoszlása !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Eszköz típus", "Eszkztpus1Click", "Form208", "hardver eszköz", "Hardver eszköz adatok megoszlása eszköz típusa szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Gyártó", "Gyrt10Click", "Form209", "hardver eszköz", "Hardver eszköz adatok megoszlása gyártó szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Gyártás éve", "Gyrtsve1Click", "Form210", "hardver eszköz", "Hardver eszköz adatok megoszlása gyártás éve szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Beszerzés dátuma", "Beszerzsdtuma3Click", "Form215", "hardver eszköz", "Hardver eszköz adatok megoszlása beszerzés dátuma szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Szállító", "Szllt10Click", "Form211", "hardver eszköz", "Hardver eszköz adatok megoszlása szállító szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Beszerzési ár", "Beszerzsir1Click", "Form222", "hardver eszköz", "Hardver eszköz adatok megoszlása beszerzési ár szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Haszn.-ba vétel dátuma", "hasznbavteldtuma1Click", "Form218", "hardver eszköz", "Hardver eszköz adatok megoszlása használatba vétel dátuma szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Terv. haszn.-i élettartam", "ervhasznilettartam1Click", "Form212", "hardver eszköz", "Hardver eszköz adatok megoszlása tervezett használati élettartam szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Aktuális érték", "Aktulisrtk2Click", "Form224", "hardver eszköz", "Hardver eszköz adatok megoszlása aktuális érték szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Akt. érték szám. dátuma", "Aktrtszmdtuma1Click", "Form220", "hardver eszköz", "Hardver eszköz adatok megoszlása aktuális érték számítás dátuma szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Számviteli érték", "Szmvitelirtk1Click", "Form226", "hardver eszköz", "Hardver eszköz adatok megoszlása számviteli érték szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Felhaszn. helye - Egység", "FelhhelyeEgysg1Click", "Form213", "hardver eszköz", "Hardver eszköz adatok megoszlása felhasználás helye (egység) szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Megoszlás > Felhaszn. helye - Iroda", "FelhasznhelyeIroda1Click", "Form214", "hardver eszköz", "Hardver eszköz adatok megoszlása felhasználás helye (iroda) szerint !"},
    {"Statisztika > Hardver adatok > Eszközök > Összesítő", "sszest1Click", "Form228", "hardver eszköz", "Hardver eszközökre vonatkozó összesített információk, érdekességek !"},
    {"Statisztika > Hardver adatok > Elemek", "", "", "", "Információk a hardver elem adatokról !"},
    {"Statisztika > Hardver adatok > Elemek > Megoszlás", "", "", "", "Hardver elem adatok megoszlása !"},
    {"Statisztika > Hardver adatok > Elemek > Megoszlás > Elem típus", "Elemtpus1Click", "Form229", "hardver elem", "Hardver elem adatok megoszlása elem típusa szerint !"},
    {"Statisztika > Hardver adatok > Elemek > Megoszlás > Gyártó", "Gyrt11Click", "Form230", "hardver elem", "Hardver elem adatok megoszlása gyártó szerint !"},
    {"Statisztika > Hardver adatok > Elemek > Megoszlás > Gyártás éve", "Gyrtsve2Click", "Form231", "hardver elem", "Hardver elem adatok megoszlása gyártás éve szerint !"},
    {"Statisztika > Hardver adatok > Elemek > Megoszlás > Beszerzési ár", "Beszerzsir2Click", "Form232", "hardver elem", "Hardver elem adatok megoszlása beszerzési ár szerint !"},
    {"Statisztika > Hardver adatok > Elemek > Megoszlás > Aktuális készlet", "Aktuliskszlet1Click", "Form235", "hardver elem", "Hardver elem adatok megoszlása aktuális készlet szerint !"},
    {"Statisztika > Hardver adatok > Elemek > Megoszlás > Készlet érték", "Kszletrtk1Click", "Form237", "hardver elem", "Hardver elem adatok megoszlása készlet érték (utolsó beszerzési áron) szerint !"},
    {"Statisztika > Hardver adatok > Elemek > Megoszlás > Ut. rakt.-i tét. sz.", "Utraktittsz1Click", "Form239", "hardver elem", "Hardver elem adatok megoszlása utolsó raktári tétel szám szerint !"},
    {"Statisztika > Hardver adatok > Elemek > Összesítő", "sszest2Click", "Form241", "hardver elem", "Hardver elemekre vonatkozó összesített információk, érdekességek !"},
    {"Statisztika > Szoftver adatok", "", "", "", "Információk a szoftver adatokról !"},
    {"Statisztika > Szoftver adatok > Megoszlás", "", "", "", "Szoftver adatok megoszlása !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Gyártó", "Gyrt12Click", "Form242", "szoftver", "Szoftver adatok megoszlása gyártó szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Típus", "Szoftvertpus1Click", "Form243", "szoftver", "Szoftver adatok megoszlása szoftver típusa szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Kiadás", "Kiads1Click", "Form245", "szoftver", "Szoftver adatok megoszlása kiadás szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Nyelv", "Nyelv1Click", "Form246", "szoftver", "Szoftver adatok megoszlása nyelv szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Teljes / Frissítés", "eljesFrissts1Click", "Form247", "szoftver", "Szoftver adatok megoszlása teljes / frissítés jelleg szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Licenc típus", "Licenctpus2Click", "Form248", "szoftver", "Szoftver adatok megoszlása licenc típus szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Licencek száma", "", "", "", "Szoftver adatok megoszlása licencek száma szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Licenc mértékegység", "Licencmrtkegysg2Click", "Form249", "szoftver", "Szoftver adatok megoszlása licenc mértékegység szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Licenc konstrukció", "Licenckonstrukci2Click", "Form250", "szoftver", "Szoftver adatok megoszlása licenc konstrukció szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Beszerzés dátuma", "Beszerzsdtuma4Click", "Form251", "szoftver", "Szoftver adatok megoszlása beszerzés dátuma szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Szállító", "Szllt11Click", "Form244", "szoftver", "Szoftver adatok megoszlása szállító szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Beszerzési ár", "Beszerzsir3Click", "Form253", "szoftver", "Szoftver adatok megoszlása beszerzési ár szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Haszn.-ba vét. dátuma", "Hasznbavtdtuma1Click", "Form255", "szoftver", "Szoftver adatok megoszlása használatba vétel dátuma szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Terv. haszn.-i élett.", "ervhilett1Click", "Form257", "szoftver", "Szoftver adatok megoszlása tervezett használati élettartam szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Aktuális érték", "Aktulisrtk3Click", "Form258", "szoftver", "Szoftver adatok megoszlása aktuális érték szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Számviteli érték", "Szmvitelirtk2Click", "Form260", "szoftver", "Szoftver adatok megoszlása számviteli érték szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Társított HW eszközök", "rstottHWeszkz1Click", "Form262", "szoftver", "Szoftver adatok megoszlása társított HW eszközök szerint !"},
    {"Statisztika > Szoftver adatok > Megoszlás > Társított HW elemek", "rstottHWelemek1Click", "Form263", "szoftver", "Szoftver adatok megoszlása társított HW elemek szerint !"},
    {"Statisztika > Szoftver adatok > Összesítő", "sszest3Click", "Form264", "szoftver", "Szoftverekre vonatkozó összesített információk, érdekességek !"},
    {"Statisztika > Számla adatok", "", "", "", "Információk a számla adatokról !"},
    {"Statisztika > Számla adatok > Megoszlás", "", "", "", "Számla adatok megoszlása !"},
    {"Statisztika > Számla adatok > Megoszlás > Szállító", "Szllt12Click", "Form265", "számla", "Számla adatok megoszlása szállító szerint !"},
    {"Statisztika > Számla adatok > Megoszlás > Fizetési mód", "Fizetsimd1Click", "Form267", "számla", "Számla adatok megoszlása fizetési mód szerint !"},
    {"Statisztika > Számla adatok > Megoszlás > Kereskedő azonosító", "Kereskedazonost1Click", "Form268", "számla", "Számla adatok megoszlása kereskedő azonosító szerint !"},
    {"Statisztika > Számla adatok > Megoszlás > Számla kelte", "Szmlakelte1Click", "Form269", "számla", "Számla adatok megoszlása számla kelte dátum kategóriák szerint !"},
    {"Statisztika > Számla adatok > Megoszlás > Teljesítés kelte", "eljestskelte1Click", "Form272", "számla", "Számla adatok megoszlása teljesítés kelte dátum kategóriák szerint !"},
    {"Statisztika > Számla adatok > Megoszlás > Fizetési határidő", "Fizetsihatrid1Click", "Form274", "számla", "Számla adatok megoszlása fizetési határidő dátum kategóriák szerint !"},
    {"Statisztika > Számla adatok > Megoszlás > Nettó összesen", "Nettsszesen1Click", "Form276", "számla", "Számla adatok megoszlása nettó végösszeg kategóriák szerint !"},
    {"Statisztika > Számla adatok > Megoszlás > ÁFA összesen", "FAsszesen1Click", "Form278", "számla", "Számla adatok megoszlása ÁFA végösszeg kategóriák szerint !"},
    {"Statisztika > Számla adatok > Megoszlás > Bruttó összesen", "Bruttsszesen1Click", "Form280", "számla", "Számla adatok megoszlása bruttó végösszeg kategóriák szerint !"},
    {"Statisztika > Számla adatok > Összesítő", "sszest4Click", "Form282", "számla", "Számlákra vonatkozó összesített információk, érdekességek !"},
    {"Statisztika > Raktári mozgások", "", "", "", "Információk a raktári mozgás adatokról !"},
    {"Statisztika > Raktári mozgások > Bevételezési grafikon", "Bevtelezsigrafikon1Click", "Form283", "raktári mozgás (all movements)", "Bevételezések adatai grafikonon megjelenítve !"},
    {"Statisztika > Raktári mozgások > Kivételezési grafikon", "Kivtelezsigrafikon1Click", "Form284", "raktári mozgás (all movements)", "Kivételezések adatai grafikonon megjelenítve !"},
    {"Statisztika > Raktári mozgások > Be / Kivételezési grafikon", "BeKivtelezsigrafikon1Click", "Form285", "raktári mozgás (all movements)", "Be / Kivételezések adatai grafikonon megjelenítve !"},
    {"Statisztika > Raktári mozgások > Készlet grafikon", "Kszletgrafikon1Click", "Form286", "raktári mozgás (all movements)", "Készletek alakulásának adatai grafikonon megjelenítve !"},
    {"Statisztika > Javítás / karbantartás", "", "", "", "Információk a javítás / karbantartás adatokról !"},
    {"Statisztika > Javítás / karbantartás > Megoszlás", "", "", "", "Javítás / karbantartás adatok megoszlása !"},
    {"Statisztika > Javítás / karbantartás > Megoszlás > Hardver eszköz", "Hardvereszkz3Click", "Form287", "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása hardver eszközök szerint !"},
    {"Statisztika > Javítás / karbantartás > Megoszlás > Eszköz típus", "Eszkztpus2Click", "Form288", "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása eszköz típus szerint !"},
    {"Statisztika > Javítás / karbantartás > Megoszlás > Gyártó", "Gyrt13Click", "Form289", "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása eszköz gyártók szerint !"},
    {"Statisztika > Javítás / karbantartás > Megoszlás > Gyártás éve", "Gyrtsve3Click", "Form290", "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása eszközök gyártási éve szerint !"},
    {"Statisztika > Javítás / karbantartás > Megoszlás > FH - Egység", "FHegysg1Click", "Form291", "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása eszközök felhasználási helye - egység szerint !"},
    {"Statisztika > Javítás / karbantartás > Megoszlás > FH - Iroda", "FHIroda1Click", "Form292", "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása eszközök felhasználási helye - iroda szerint !"},
    {"Statisztika > Javítás / karbantartás > Megoszlás > Dátum", "Dtum2Click", "Form296", "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása dátum szerint !"},
    {"Statisztika > Javítás / karbantartás > Megoszlás > Helyszín", "Helyszn2Click", "Form293", "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása helyszín szerint !"},
    {"Statisztika > Javítás / karbantartás > Megoszlás > Ált. áll. jav. után", "ltlljavutn1Click", "Form294", "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása javítás utáni általános állapot szerint !"},
    {"Statisztika > Javítás / karbantartás > Megoszlás > Tov. vizsg. szüks.", "ovvizsgszks1Click", "Form298", "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása további vizsgálat szükségessége szerint !"},
    {"Statisztika > Javítás / karbantartás > Megoszlás > Jav.-t / Karb.-t végezte", "JavtKarbtvgezte1Click", "Form295", "javítás / karbantartás", "Javítás / karbantartás adatok megoszlása a végrehajtó személye szerint !"},
    {"Statisztika > Javítás / karbantartás > Összesítő", "sszest5Click", "Form300", "javítás / karbantartás", "Javításokra és karbantartáspkra vonatkozó összesített információk, érdekességek !"},
    {"Archiválás", "", "", "", "Biztonsági mentés készítése és azok visszaállítása !"},
    {"Archiválás > Mentés", "Ments1Click", "Form183", "", "Biztonsági mentés készítése az adatállományokról (ZIP tömörítvény) !"},
    {"Archiválás > Visszaállítás", "Visszallts1Click", "Form184", "", "Adatállományok visszaállítása egy biztonsági mentésből !"},
    {"Archiválás > Mentési napló", "Mentsinapl1Click", "Form182", "", "Információk az elvégzett biztonsági mentésekről és visszaállításokról !"},
    {"Információ", "", "", "", "Program használatával kapcsolatos információk !"},
    {"Információ > Címtár", "", "", "", "Egyéb címadatok kezelése !"},
    {"Információ > Címtár > Karbantartás", "", "", "", "Címtár adatok karbantartása !"},
    {"Információ > Címtár > Karbantartás > Felvétel", "Felvtel9Click", "Form185", "", "Címtár adatok felvétele !"},
    {"Információ > Címtár > Karbantartás > Módosítás", "Mdosts9Click", "Form187", "címtár", "Címtár adatok módosítása !"},
    {"Információ > Címtár > Karbantartás > Törlés", "rls9Click", "Form189", "címtár", "Címtár adatok törlése !"},
    {"Információ > Címtár > Karbantartás > Összes adat törlése", "sszesadattrlse9Click", "DeleteAllAddresses", "", "Összes címtár adat törlése !"},
    {"Információ > Címtár > Áttekintés", "", "", "", "Címtár adatok áttekintése !"},
    {"Információ > Címtár > Áttekintés > Normál", "Norml9Click", "Form192", "címtár", "Címtár adatok áttekintése normál eljárással !"},
    {"Információ > Címtár > Áttekintés > Táblázatos", "blzatos10Click", "Form194", "címtár", "Címtár adatok áttekintése táblázatos formában !"},
    {"Információ > Címtár > Keresés", "Keress4Click", "Form195", "címtár", "Címtár adatok keresée !"},
    {"Információ > Címtár > Listázás", "Listzs12Click", "QuickReport190", "címtár", "Címtár adatok listázása !"},
    {"Információ > Címtár > Szűrés", "Szrs3Click", "Form193", "", "Címtár adatok szűrése !"},
    {"Információ > Címtár > Irányító számok", "Irnytszmok1Click", "Form196", "", "Irányító számok, települések és telefon körzetek keresése !"},
    {"Információ > Címtár > Országok", "Orszgok1Click", "Form197", "", "Országok, jeleik és kódjaik keresése !"},
    {"Információ > Segítség", "Segtsg1Click", "Help", "", "Program használatának leírása !"},
    {"Információ > Frissítés", "Frissts1Click", "Update", "", "Program frissítés keresése (Internet kapcsolat szükséges) !"},
    {"Információ > Névjegy", "Nvjegy1Click", "Form198", "", "Program bemutatkozása !"},
    {"Program vége", "", "", "", "Program használatának befejezése !"},
    {"Program vége > Befejezés", "Befejezs1Click", "ShutDown", "", "Program használatának befejezése !"},
};

// The tool bar, left to right; "-" is a separator.
struct ToolRow {
    // The name of the button, from which the expected handler follows: "SpeedButton3" must have
    // "SpeedButton3Click". For a separator it holds "-", which is a mark for the tests only and is
    // not compared with the name the separator has in the command table.
    const char* name;
    // The empty defaults here and below let a separator be written as {"-"}. They are needed and
    // not only convenient: the tests pass the target of separator rows to startsWith as well, and
    // a std::string_view built from a null pointer is undefined behaviour.
    const char* caption = "";
    const char* target = "";
    // The same kind of word as in the menu rows, but without the " (all movements)" ending, since
    // none of the buttons uses that variant. ToolBarIsTheDescribedToolBar therefore compares the
    // guard directly and asks separately that the flag is off.
    const char* guard = "";
    // Two texts in one, divided by "|", where a menu row has a single text. The tests compare the
    // whole string, so both halves and the bar between them have to agree with the command table.
    const char* hint = "";
};

// The order of the rows is the order on the bar and has nothing to do with the numbers in the
// names: SpeedButton3 is first and SpeedButton20 last. The 21 buttons stand in 10 groups with 9
// separators between them, 30 rows in all. Rows are matched to commands by position, so a row put
// in the wrong place makes the ones after it fail too.
const ToolRow expectedToolBar[] = {
    {"SpeedButton3", "HE", "Form30", "", "Hardver eszköz adatok felvétele|Hardver eszköz adatok felvétele !"},
    {"SpeedButton2", "HL", "Form33", "", "Hardver elem adatok felvétele|Hardver elem adatok felvétele !"},
    {"SpeedButton4", "SZ", "Form37", "", "Szoftver adatok felvétele|Szoftver adatok felvétele !"},
    {"SpeedButton1", "SL", "Form25", "", "Számla adatok felvétele|Számla adatok felvétele !"},
    {"-"},
    {"SpeedButton5", "", "Form47", "hardver elem", "Hardver elemek bevételezése|Hardver elemek bevételezése !"},
    {"SpeedButton6", "", "Form49", "hardver elem", "Hardver elemek kivételezése|Hardver elemek kivételezése !"},
    {"-"},
    {"SpeedButton7", "", "Form56", "", "Törzsadatok karbantartása|Törzsadatok karbantartása !"},
    {"-"},
    {"SpeedButton8", "", "Form67", "", "Törlés visszaállítás|Törlés visszaállítás !"},
    {"SpeedButton9", "", "Form66", "", "Törlés véglegesítés|Törlés véglegesítés !"},
    {"-"},
    {"SpeedButton13", "HE", "Form91", "hardver eszköz", "Hardver eszköz adatok keresése|Hardver eszköz adatok keresése !"},
    {"SpeedButton11", "HL", "Form96", "hardver elem", "Hardver elem adatok keresése|Hardver elem adatok keresése !"},
    {"SpeedButton12", "SZ", "Form106", "szoftver", "Szoftver adatok keresése|Szoftver adatok keresése !"},
    {"-"},
    {"SpeedButton10", "HE", "Form88", "hardver eszköz", "Hardver eszköz adatok áttekintése|Hardver eszköz adatok áttekintése !"},
    {"SpeedButton14", "HL", "Form98", "hardver elem", "Hardver elem adatok áttekintése|Hardver elem adatok áttekintése !"},
    {"SpeedButton15", "SZ", "Form102", "szoftver", "Szoftver adatok áttekintése|Szoftver adatok áttekintése !"},
    {"-"},
    {"SpeedButton16", "J", "Form144", "hardver eszköz", "Javítás / karbantartás adatok felvétele|Javítás / karbantartás adatok felvétele !"},
    {"SpeedButton17", "J", "Form155", "javítás / karbantartás", "Javítás / karbantartás adatok keresése|Javítás / karbantartás adatok keresése !"},
    {"SpeedButton18", "J", "Form158", "javítás / karbantartás", "Javítás / karbantartás adatok áttekintése|Javítás / karbantartás adatok áttekintése !"},
    {"-"},
    {"SpeedButton21", "", "DiaryToday", "", "Aktuális feladatok|A határidő naplóban a mai napra bejegyzett és el nem végzett feladatok !"},
    {"-"},
    {"SpeedButton19", "", "Help", "", "Segítség|Program használatának leírása !"},
    {"-"},
    {"SpeedButton20", "", "ShutDown", "", "Program vége|Program használatának befejezése !"},
};
// clang-format on

std::string str(const QString& q) {
    // toStdString gives UTF-8, the same form in which the accented literals of the tables are
    // expected. Comparing std::string also makes a failed check print readable text.
    return q.toStdString();
}

bool startsWith(const char* text, const char* prefix) {
    // Neither pointer may be null, which is why the tables use "" for a missing value. Empty text
    // begins with neither "Form" nor "QuickReport", so rows without a target drop out of the
    // callers' conditions with no test of their own.
    return std::string_view(text).starts_with(prefix);
}

// What a described row is, read from the row itself.
CommandKind describedKind(std::size_t i) {
    // The order of the questions matters. Rows that open a form or a report have a handler too, so
    // the target is looked at first, and only what is left with a handler counts as Special.
    // "Form65" gives Form, "QuickReport82" gives Report, "DeleteAllUsers" gives Special. A row
    // without a handler is either a submenu or an item that does nothing, which only its neighbour
    // can tell.
    const MenuRow& r = expectedMenu[i];
    if (startsWith(r.target, "Form")) return CommandKind::Form;
    if (startsWith(r.target, "QuickReport")) return CommandKind::Report;
    if (*r.handler) return CommandKind::Special;
    // A row is a submenu when the next one lies below it. The " > " is added before comparing so
    // that a sibling whose caption merely begins with the same letters is not taken for a child.
    // The bounds test comes first and keeps the last row from looking past the end of the table.
    const bool hasItems = i + 1 < std::size(expectedMenu) &&
                          std::string_view(expectedMenu[i + 1].path).starts_with(std::string(r.path) + " > ");
    // None is what remains for a caption that neither opens a list nor runs anything. "Licencek
    // száma" is one: the row after it is its sibling "Licenc mértékegység", so the path with " > "
    // added is not found there.
    return hasItems ? CommandKind::Submenu : CommandKind::None;
}

// Keeps the order of the command table, because the callers match by position and rebuild the
// paths from the levels of successive items. Separators go, since expectedMenu has no rows for
// them. The pointers lead into the table returned by shell::commands(), so that table must stay
// where it is while they are used.
std::vector<const Command*> menuItems() {
    std::vector<const Command*> out;
    for (const Command& c : shell::commands())
        if (c.place == CommandPlace::Menu && c.kind != CommandKind::Separator) out.push_back(&c);
    return out;
}

// Unlike menuItems this keeps the separators, for the place of a separator among the buttons is
// part of what expectedToolBar describes. Dropping them here would shift the positions after the
// first group.
std::vector<const Command*> toolBarEntries() {
    std::vector<const Command*> out;
    for (const Command& c : shell::commands())
        if (c.place == CommandPlace::ToolBar) out.push_back(&c);
    return out;
}

// Walks the command table and the described rows side by side. The command table knows only a
// level and a caption for an item, so the test rebuilds the full path on the way and thereby
// checks the nesting as well as the wording.
TEST(CommandTable, MenuIsTheDescribedMenu) {
    const std::vector<const Command*> items = menuItems();
    // This has to stop the test and not just record a failure: the loop runs over the items and
    // uses the same index in expectedMenu, which would be read past its end if the command table
    // were the longer one.
    ASSERT_EQ(items.size(), std::size(expectedMenu));
    std::vector<std::string> path;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Command& c = *items[i];
        const MenuRow& e = expectedMenu[i];
        SCOPED_TRACE(e.path);
        // Cuts the path back to the ancestors of this item before its own caption is added. After
        // "Keresés > Számlák > Számla szám" an item of level 1 leaves just "Keresés", and its
        // caption becomes the second part. An item that skipped a level would get an empty part in
        // between, as in "A >  > B", and fail the comparison below.
        path.resize(c.level);
        path.push_back(str(c.caption));
        std::string joined;
        for (const std::string& p : path)
            joined += (joined.empty() ? "" : " > ") + p;
        // Equal paths mean that both the caption and the place under the right parents agree.
        // Captions alone would not do, since "Gyártó" or "Felvétel" occurs in many submenus.
        EXPECT_EQ(joined, e.path);
        // The expected kind is worked out from the text of the row and not written in it, so a
        // command whose target and kind contradict each other is noticed here.
        EXPECT_EQ(c.kind, describedKind(i));
        // For submenus and items without a command the row has empty text, so this also demands
        // that handler() returns an empty string for them and does not make one up from the item's
        // name.
        EXPECT_EQ(str(c.handler()), e.handler);
        EXPECT_EQ(str(c.target), e.target);
        // Folds the flag into the text, so that one column describes both. A movement command
        // gives "raktári mozgás (all movements)", while a flag set on a command with another
        // guard, or on one without a guard, gives an ending that its row does not have.
        EXPECT_EQ(str(c.guard) + (c.allMovements ? " (all movements)" : ""), e.guard);
        EXPECT_EQ(str(c.hint), e.hint);
    }
}

// Works by position like the menu test, but the bar is flat: there are no levels, and the
// separators take part as entries of their own.
TEST(CommandTable, ToolBarIsTheDescribedToolBar) {
    const std::vector<const Command*> entries = toolBarEntries();
    // Ends the test when the lengths differ, because the index of the entries is used for
    // expectedToolBar as well.
    ASSERT_EQ(entries.size(), std::size(expectedToolBar));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Command& c = *entries[i];
        const ToolRow& e = expectedToolBar[i];
        SCOPED_TRACE(e.name);
        // Of a separator only its kind and its position are described. The remaining columns of
        // such a row are defaults, so comparing them would say nothing about the separator.
        if (std::string_view(e.name) == "-") {
            EXPECT_EQ(c.kind, CommandKind::Separator);
            continue;
        }
        EXPECT_EQ(str(c.name), e.name);
        // The handler is not a column of ToolRow, because for buttons it follows from the name. A
        // button whose handler is shared with a menu item, or named after it, fails here even when
        // both open the same form.
        EXPECT_EQ(str(c.handler()), std::string(e.name) + "Click");
        EXPECT_EQ(str(c.caption), e.caption);
        EXPECT_EQ(str(c.target), e.target);
        EXPECT_EQ(str(c.guard), e.guard);
        // The column for the guard cannot show the flag for buttons, so it is asked for here. The
        // two movement buttons, for Form47 and Form49, are guarded by the hardware elements and
        // not by the movements.
        EXPECT_FALSE(c.allMovements);
        EXPECT_EQ(str(c.hint), e.hint);
    }
}

// Counts the commands by kind and guard without using the described rows, as a check on both
// tables together: a command added to the program and to the description in the same way would
// still change these numbers. Menu and tool bar are counted together, so a form that can be
// reached from both counts twice.
TEST(CommandTable, KindsAddUpToTheDescribedCounts) {
    int total = 0, guardedForms = 0, guardedReports = 0, plainForms = 0, plainReports = 0, special = 0;
    for (const Command& c : shell::commands()) {
        // Leaves out separators, submenus and the items without a command. What remains falls into
        // exactly one of the five counters below, which is why their sum has to be the total.
        if (!c.runsSomething()) continue;
        ++total;
        const bool guarded = !c.guard.isEmpty();
        // The conditional expression yields one of the two counters itself, not a copy of it, so
        // the increment lands in the right variable.
        if (c.kind == CommandKind::Form) ++(guarded ? guardedForms : plainForms);
        if (c.kind == CommandKind::Report) ++(guarded ? guardedReports : plainReports);
        if (c.kind == CommandKind::Special) {
            ++special;
            // Special actions have no guard at all. The tests rely on that: the run through the
            // commands on empty tables leaves the special ones out, so a guard on one of them
            // would otherwise go unchecked.
            EXPECT_FALSE(guarded) << str(c.name);
        }
    }
    // 168 + 21 + 0 + 48 + 20 = 257. By place it is 236 menu items and 21 buttons. When a command
    // is added, the total and the counter of its kind have to change together.
    EXPECT_EQ(total, 257);
    EXPECT_EQ(guardedForms, 168);
    // All of the reports belong to the menu, and all of them are guarded, so the unguarded count
    // after this one is zero: no report is opened on an empty table.
    EXPECT_EQ(guardedReports, 21);
    EXPECT_EQ(plainReports, 0);
    EXPECT_EQ(plainForms, 48);
    // 17 of these are in the menu: eight that delete all data of a kind, five for the diary, and
    // the printer set-up, help, update and shut-down. The other three are the buttons for today's
    // diary, help and shut-down, which repeat menu actions.
    EXPECT_EQ(special, 20);
    for (const Command& c : shell::commands())
        if (!c.guard.isEmpty()) {
            // A guard is only a word in the command table, and it has to lead to a register that
            // can be counted. A misspelt word would pass the comparison of the tables if the
            // description had the same mistake, but it finds no register here.
            EXPECT_NE(shell::findGuardRegister(c.guard), nullptr) << str(c.guard);
        }
}

// The window finds items and buttons by name, and handler names are made from the same names. Two
// equal names would let one command hide the other, so the names are checked over both places and
// including the separators.
TEST(CommandTable, NamesAreUniqueAndFoundByHandler) {
    std::set<QString> names;
    for (const Command& c : shell::commands()) {
        // Also holds for separators and for items without a command, whose names have to be made
        // from their captions. The test stops at an empty name, since the messages of the later
        // checks use it to say which command is meant.
        ASSERT_FALSE(c.name.isEmpty());
        // insert reports through second whether the name was new, so the second owner of a name is
        // the one that fails and is printed.
        EXPECT_TRUE(names.insert(c.name).second) << "twice: " << str(c.name);
        if (c.runsSomething() && c.place == CommandPlace::Menu) {
            // Compares addresses, not contents: the search has to return this very entry of the
            // command table. Another entry with the same target, such as the button that opens the
            // same form, would not be accepted.
            EXPECT_EQ(shell::findCommand(c.handler()), &c);
        }
    }
    // Items the description leaves unnamed get their names from their captions.
    std::map<std::string, std::string> unnamed;
    std::vector<std::string> path;
    for (const Command* c : menuItems()) {
        // The same rebuilding of the path as in the menu test, needed here because the items are
        // told apart by their parent. "Összes adat törlése" appears under several submenus, and
        // only the one below "Szállító" has no command.
        path.resize(c->level);
        path.push_back(str(c->caption));
        // Uses the last two parts of the path as the key. This presumes that an item without a
        // command lies at least one level deep, because for one at the top there would be no part
        // at size() - 2.
        if (c->kind == CommandKind::None) unnamed[path[path.size() - 2] + " > " + path.back()] = str(c->name);
    }
    // The whole maps are compared, so an item that gained a command, a fourth one without a
    // command or a changed name all fail here. The expected names follow the rule that
    // ItemNamesComeFromCaptions checks: "Címtár adatok" loses its accented letters and the space
    // and gets a number, which gives "Cmtradatok1".
    EXPECT_EQ(unnamed,
              (std::map<std::string, std::string>{{"Szállító > Összes adat törlése", "sszesadattrlse2"},
                                                  {"Exportálás > Címtár adatok", "Cmtradatok1"},
                                                  {"Megoszlás > Licencek száma", "Licencekszma1"}}));
}

// The names matter beyond this function: handlers are these names with "Click" added, and the rows
// of expectedMenu are written with them. A change of the rule would therefore rename handlers all
// over the menu, not only the three items that the description leaves unnamed.
TEST(CommandTable, ItemNamesComeFromCaptions) {
    struct Case {
        const char* caption;
        // The names already given out. The number behind the name depends on them: with "rls1" and
        // "rls2" taken, "Törlés" becomes "rls3", while a caption with an empty list gets 1.
        std::vector<QString> taken;
        // What is left of the caption after spaces, accented letters and signs such as "/" are
        // dropped, followed by the number. "Be / Kivételezési grafikon" thus runs together into
        // one word. A caption with no letters at all, the "-" of a separator, still needs a name
        // and gets "N" with a number.
        const char* name;
    } cases[] = {
        {"HW eszköz típus", {}, "HWeszkztpus1"},
        {"Törlés", {"rls1", "rls2"}, "rls3"}, // a leading T goes, accented letters go
        {"Újraindexelés", {}, "jraindexels1"},
        {"Be / Kivételezési grafikon", {}, "BeKivtelezsigrafikon1"},
        {"-", {"N1"}, "N2"}, // separators
        {"Adatbázis karbantartás", {}, "Adatbziskarbantarts1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(shell::menuItemName(QString::fromUtf8(c.caption), c.taken)), c.name) << c.caption;
}

// --- The commands in the main window

class Commands : public ShellTest {};

TEST_F(Commands, ACommandIsEnabledWhenItsTargetExistsAndThenPassesItsGuard) {
    // The window is opened before a form is added, so that the first half of the test sees the
    // commands without their targets. The second half adds the targets to the same window and
    // looks at the same items again.
    openShell();
    // Nothing is built: only the shut-down and the printer set-up can run (and reports registered by an
    // earlier test of this process).
    for (const Command& c : shell::commands()) {
        if (!c.runsSomething()) continue;
        // The reports have to be asked for at run time, because their registry belongs to the
        // process and keeps what this very test registers further down. With a fixed list the
        // result would depend on the order in which the tests run. Forms belong to the window, so
        // a new window begins without them.
        const bool builtIn = c.target == QLatin1String(shell::action::ShutDown) ||
                             c.target == QLatin1String(shell::action::PrinterSetup) ||
                             (c.kind == CommandKind::Report && store::hasReport(c.target));
        // The names are unique over menu and tool bar, so the same name can be looked up in both
        // places and just one of them answers. The check that follows makes sure that one was
        // found before its state is read.
        QWidget* control = window->toolButton(c.name);
        QAction* item = window->menuItem(c.name);
        ASSERT_TRUE(control || item) << str(c.name);
        EXPECT_EQ(control ? control->isEnabled() : item->isEnabled(), builtIn) << str(c.name);
    }
    window->menuItem(QStringLiteral("Mdosts1"))->trigger();
    // The click would leave a trace if it got through: "Mdosts1" is guarded by "gyártó" and the
    // table is empty, so the guard would show its warning. No message means that the command was
    // stopped before its guard was asked.
    EXPECT_TRUE(fake().messages.empty()) << "a disabled command does nothing";

    // Every form and report appears: all light up, the items without a command stay dark.
    std::set<std::string> reports;
    // Shared with the registry, which outlives the test.
    auto openedReports = std::make_shared<std::vector<std::string>>();
    // A short name for use inside the test. The report functions hold the shared pointer and not
    // this reference, so the vector stays alive in the registry after the test has ended.
    std::vector<std::string>& opened = *openedReports;
    // Called for the rows of both tables, in which targets repeat: Form30 is opened by "Felvtel5"
    // and by SpeedButton3. A form that the window already has is skipped, and the set keeps a
    // report from being registered twice. Targets of special actions and empty targets match
    // neither prefix, so those commands stay without their actions.
    auto addTarget = [&](const char* target) {
        if (startsWith(target, "Form") && !window->forms().form(QString::fromLatin1(target))) addForm(target);
        if (startsWith(target, "QuickReport") && reports.insert(target).second)
            store::registerReport(QString::fromLatin1(target),
                                  [openedReports, t = std::string(target)] { openedReports->push_back(t); });
    };
    // Takes the targets from the description and not from the command table. A command with a
    // wrong target then finds no form or report and shows up as disabled.
    for (const MenuRow& r : expectedMenu)
        addTarget(r.target);
    for (const ToolRow& r : expectedToolBar)
        addTarget(r.target);
    // Comes after all the additions, so that the enabled states are worked out with the full set
    // of forms and reports. The checks below read those states directly.
    window->updateCommands();

    // On empty tables a guarded command names its register and opens nothing; the others open.
    auto check = [&](const std::string& what, auto trigger, const char* target, const char* guard) {
        // Names the menu path or the button in the output of a failure, since the same checks run
        // for more than two hundred commands.
        SCOPED_TRACE(what);
        // Throws away the messages of the command before. Without this the count of exactly one
        // message would fail from the second guarded command on.
        fake().reset();
        // Empties the vector in place. It must stay the same object, because the registered report
        // functions write into the one they share.
        opened.clear();
        trigger();
        // For a report there is no form of that name, so the pointer may be null; the conditions
        // below test it before they use it.
        QDialog* form = window->forms().form(QString::fromLatin1(target));
        const bool isReport = startsWith(target, "QuickReport");
        std::string word = guard;
        // 16 is the length of " (all movements)" with its leading space. The message names only
        // the register, so "raktári mozgás (all movements)" must produce "Üres a raktári mozgás
        // adattábla !!!".
        if (word.ends_with(" (all movements)")) word.resize(word.size() - 16);
        if (!word.empty()) {
            // Stops only this lambda, not the test: the remaining commands are still run. It has
            // to be an assertion because the next lines read the first message, which does not
            // exist if the guard was silent.
            ASSERT_EQ(fake().messages.size(), 1u);
            EXPECT_EQ(str(fake().messages[0].text), "Üres a " + word + " adattábla !!!");
            EXPECT_EQ(str(fake().messages[0].caption), "Figyelem:");
            EXPECT_EQ(fake().messages[0].buttons, ui::Buttons(ui::Button::Ok));
            // The guard has to come before the opening. A command that warned and opened its
            // report all the same would pass the checks of the message and fail here; the line
            // after this one says the same for forms.
            EXPECT_TRUE(opened.empty());
            EXPECT_FALSE(form && form->isVisible());
        } else {
            EXPECT_TRUE(fake().messages.empty());
            // Expects the report exactly once and under its own name. For a form the list has to
            // be empty, so a command that opened a report beside its form is caught too.
            EXPECT_EQ(opened, isReport ? std::vector<std::string>{target} : std::vector<std::string>{});
            // One comparison for both kinds: a form must be visible, and for a report no form may
            // be.
            EXPECT_EQ(form && form->isVisible(), !isReport);
        }
        // Several commands lead to the same form, from the menu and from a button. If the form
        // stayed open, the next of them would find it visible and pass without having opened
        // anything.
        if (form) form->hide();
    };
    // Counts the commands really tried, so that a condition which wrongly skipped rows cannot let
    // the test pass with nothing checked.
    int ran = 0;
    for (std::size_t i = 0; i < std::size(expectedMenu); ++i) {
        const MenuRow& r = expectedMenu[i];
        const CommandKind kind = describedKind(i);
        if (kind == CommandKind::None) {
            const Command* none = nullptr;
            // The row has no handler from which to make a name, so its item is found by the
            // caption at the end of the path. That is enough because only items without a command
            // are considered, and the captions of these differ from each other.
            for (const Command* c : menuItems())
                if (c->kind == CommandKind::None && std::string_view(r.path).ends_with(str(c->caption)))
                    none = c;
            ASSERT_NE(none, nullptr);
            // Asked after the targets have been added and the commands updated: there is nothing
            // such an item could wait for, so it has to stay disabled while its neighbours are
            // enabled.
            EXPECT_FALSE(window->menuItem(none->name)->isEnabled()) << r.path;
        }
        // Submenus run nothing, and the special actions have not been registered, so they are not
        // tried here. SpecialCommandsWaitForTheirActions deals with them.
        if (kind != CommandKind::Form && kind != CommandKind::Report) continue;
        // From "Felvtel1Click" this makes "Felvtel1", the name under which the window keeps the
        // item. The rows that get this far open a form or a report and have a handler, so there
        // are always 5 characters to cut.
        QAction* item = window->menuItem(QString::fromUtf8(r.handler).chopped(std::strlen("Click")));
        ASSERT_NE(item, nullptr) << r.path;
        // Checked before the item is triggered, because a disabled item does nothing at all. The
        // failure then says that the target was not found, and not merely that no form appeared.
        EXPECT_TRUE(item->isEnabled()) << r.path;
        check(
            r.path, [&] { item->trigger(); }, r.target, r.guard);
        ++ran;
    }
    for (const ToolRow& r : expectedToolBar) {
        // Passes over the separators, whose target is empty, and the three buttons with special
        // actions. Looking for "Form" alone is enough, since no button opens a report.
        if (!startsWith(r.target, "Form")) continue;
        QToolButton* b = window->toolButton(QString::fromLatin1(r.name));
        ASSERT_NE(b, nullptr) << r.name;
        check(
            r.name, [&] { b->click(); }, r.target, r.guard);
        ++ran;
    }
    // The sum is 237, the same as 168 + 21 + 48 in KindsAddUpToTheDescribedCounts: 219 from the
    // menu and 18 from the tool bar. A new command for a form or a report has to be counted in
    // both tests.
    EXPECT_EQ(ran, 190 + 47) << "every command that opens a form or a report";
}

TEST_F(Commands, SpecialCommandsWaitForTheirActions) {
    openShell();
    // "Ma1" and SpeedButton21 have the same target, so one registration has to light up both. The
    // pointers are fetched once and used throughout, which works because updating the commands
    // changes the state of the items and does not build new ones.
    QAction* today = window->menuItem(QStringLiteral("Ma1"));
    QToolButton* todayButton = window->toolButton(QStringLiteral("SpeedButton21"));
    EXPECT_FALSE(today->isEnabled());
    EXPECT_FALSE(todayButton->isEnabled());

    int runs = 0;
    // The action is known by the name that stands as the target in the command table. The lambda
    // refers to the local counter, so it must not stay registered after this test.
    shell::registerAction(QLatin1String(shell::action::DiaryToday), [&] { ++runs; });
    window->updateCommands();
    EXPECT_TRUE(today->isEnabled());
    EXPECT_TRUE(todayButton->isEnabled());
    today->trigger();
    todayButton->click();
    // The third way to the same action, by the name of the handler as the description writes it.
    // The result says whether the command could run.
    EXPECT_TRUE(window->invoke(QStringLiteral("Ma1Click")));
    // One run for each way: menu item, button and handler name. A count above 3 would mean that
    // one of them is connected twice.
    EXPECT_EQ(runs, 3);
    // Removing the action takes back what the registration did, and the test needs it for its
    // second half. It also ends the use of the local counter, and keeps "Ma1" from being enabled
    // in a test that expects it disabled.
    shell::unregisterAction(QLatin1String(shell::action::DiaryToday));
    window->updateCommands();
    EXPECT_FALSE(today->isEnabled());
    // Calling by name has no disabled item in front of it that would hold the call back, so invoke
    // itself has to refuse and say so with false. The unchanged counter confirms that nothing ran.
    EXPECT_FALSE(window->invoke(QStringLiteral("Ma1Click")));
    EXPECT_EQ(runs, 3);

    // The printer set-up is the program's own.
    window->menuItem(QStringLiteral("Nyomtat1"))->trigger();
    // No action was registered for it here, and still the call arrives. The fake counts it, so no
    // real printer dialog is needed, and the missing messages show that no guard stood in the way.
    EXPECT_EQ(fake().printerSetupCalls, 1);
    EXPECT_TRUE(fake().messages.empty());
}

// A guard asks whether there are records to see under the present filter, not whether the table
// has any at all. Two makers are stored, yet the commands have to behave as on an empty table
// until the filter lets one of them through.
TEST_F(Commands, AFilterThatMatchesNothingMakesTheRegisterEmpty) {
    openShell();
    dbase::Table& makers = dm->tbl_T_Gyarto;
    addRecord(makers, {{"GYART", "Acer"}});
    addRecord(makers, {{"GYART", "Canon"}});
    makers.setFilter("GYART='Zalka'");
    // The text of the filter and its switch are set separately; without this line the text alone
    // would leave both records visible.
    makers.setFiltered(true);
    // Kept from before the guards run, to be compared afterwards. Counting under a filter may have
    // to walk through the table, and the guard must not leave it standing somewhere else.
    const std::uint32_t recNo = makers.recNo();

    // Only the forms guarded by this word are collected. The two reports with the same guard are
    // left out, because whether a report was opened cannot be read from a form's visibility.
    std::vector<std::pair<QString, QString>> guarded; // item, form
    for (std::size_t i = 0; i < std::size(expectedMenu); ++i)
        if (std::string_view(expectedMenu[i].guard) == "gyártó" && describedKind(i) == CommandKind::Form)
            guarded.emplace_back(QString::fromUtf8(expectedMenu[i].handler).chopped(5),
                                 QString::fromLatin1(expectedMenu[i].target));
    // The eight are change, delete, export, search, the two overviews and the two distributions by
    // country and town. The number protects the loops below: if the guard word were spelt
    // differently in the table, they would run over nothing and pass.
    ASSERT_EQ(guarded.size(), 8u);
    // The eight targets differ, so each form can be added without first asking whether the window
    // has it already.
    for (const auto& [item, form] : guarded)
        addForm(form.toLatin1().constData());
    window->updateCommands();

    for (const auto& [item, form] : guarded) {
        SCOPED_TRACE(str(item));
        fake().reset();
        window->menuItem(item)->trigger();
        // Comparing the whole list asks for this one message and no other. The text is the same as
        // for a table without records; the user is not told that a filter is the cause.
        ASSERT_EQ(fake().messageTexts(), QStringList{QStringLiteral("Üres a gyártó adattábla !!!")});
        EXPECT_FALSE(window->forms().form(form)->isVisible());
    }
    // The guard leaves the table as it found it.
    EXPECT_EQ(makers.filter(), "GYART='Zalka'");
    // The switch is checked apart from the text, since a guard that turned the filter off to count
    // and forgot to turn it on again would leave the text untouched.
    EXPECT_TRUE(makers.filtered());
    EXPECT_EQ(makers.recNo(), recNo);

    // A filter that lets one through opens the forms.
    makers.setFilter("GYART='Canon'");
    // Only the text of the filter has changed; it is still switched on from before. The commands
    // are not updated again either: whether an item is enabled depends on its form being there,
    // and the number of records is asked anew at each click.
    for (const auto& [item, form] : guarded) {
        SCOPED_TRACE(str(item));
        fake().reset();
        window->menuItem(item)->trigger();
        EXPECT_TRUE(fake().messages.empty());
        EXPECT_TRUE(window->forms().form(form)->isVisible());
        // Leaves the window without open forms before the next item is tried.
        window->forms().form(form)->hide();
    }
}

// The movements are tied to the current hardware element, so their table shows only the movements
// of that element. The commands marked with allMovements have to count across all elements, and
// for that the tie must be loosened for a moment. The test checks the count and then that the link
// and the current record are as before.
TEST_F(Commands, TheMovementGuardCountsEveryMovementAndPutsTheLinkBack) {
    openShell();
    dbase::Table& elements = dm->tbl_Hardver_elem;
    dbase::Table& moves = dm->tbl_Rakt_mozg;
    addRecord(elements, {{"MEGNEV", "Alaplap"}});
    addRecord(elements, {{"MEGNEV", "Billentyűzet"}});
    // All three movements go to the second element and none to the first, so the count with the
    // link differs from the count without it.
    for (int i = 0; i < 3; ++i)
        addRecord(moves, {{"MEGN", "Billentyűzet"}, {"DAT", "2026.03.05"}});
    // The first six but Form133 belong to commands with the all-movements guard; Form133 is the
    // inventory, which is guarded by the elements and is tried at the end as the contrast.
    for (const char* f : {"Form165", "Form132", "Form133", "Form283", "Form284", "Form285", "Form286"})
        addForm(f);
    window->updateCommands();

    elements.first(); // "Alaplap": no movement of its own
    // Makes sure of the starting position. On the other element the count would be above zero even
    // with the link in force, and the checks after this would prove nothing.
    ASSERT_EQ(elements.asString("MEGNEV"), "Alaplap");
    ASSERT_EQ(moves.recordCount(), 0u);
    // The same register counted in both ways from the same position: within the link there is
    // nothing for "Alaplap", without it there are the three movements of the other element. The
    // flag alone makes the difference.
    EXPECT_EQ(shell::guardCount(*dm, QStringLiteral("raktári mozgás"), false), 0);
    EXPECT_EQ(shell::guardCount(*dm, QStringLiteral("raktári mozgás"), true), 3);

    // These are the six menu items whose row has the ending " (all movements)". They are tried one
    // after the other from the same position, so a link that one of them failed to restore would
    // also disturb the next.
    for (const char* item : {"ttekints8", "Listzs9", "Bevtelezsigrafikon1", "Kivtelezsigrafikon1",
                             "BeKivtelezsigrafikon1", "Kszletgrafikon1"}) {
        SCOPED_TRACE(item);
        fake().reset();
        window->menuItem(QString::fromLatin1(item))->trigger();
        // With the link still in force the count would be 0 and the warning would appear, as the
        // first guardCount above shows.
        EXPECT_TRUE(fake().messages.empty());
        // The search takes the plain item name here, while the test of the names calls it with the
        // handler, "Click" included; both have to work. The command then supplies the name of its
        // form.
        const Command* c = shell::findCommand(QString::fromLatin1(item));
        EXPECT_TRUE(window->forms().form(c->target)->isVisible());
        window->forms().form(c->target)->hide();
        // The source and the fields together make the link, so both are compared. The count of 0
        // after them shows that the link is in force again and not only written back: the three
        // movements are hidden once more.
        EXPECT_EQ(moves.masterSource(), &elements);
        EXPECT_EQ(moves.masterFields(), "MEGNEV");
        EXPECT_EQ(moves.recordCount(), 0u);
    }

    // On the element with movements, standing on its second one: the same record afterwards.
    elements.last();
    // The second record is chosen on purpose. On the first one, a guard that simply went back to
    // the beginning after counting would not be noticed.
    moves.next();
    const std::uint32_t recNo = moves.recNo();
    ASSERT_EQ(moves.recordCount(), 3u);
    window->menuItem(QStringLiteral("Listzs9"))->trigger();
    // Putting the link back can by itself move the table to the first movement of the element, so
    // the guard has to return to the record and not only restore the link.
    EXPECT_EQ(moves.recNo(), recNo);
    EXPECT_EQ(moves.masterSource(), &elements);
    EXPECT_EQ(moves.recordCount(), 3u);

    // The inventory counts the elements, not their movements.
    fake().reset();
    window->menuItem(QStringLiteral("ttekints10"))->trigger();
    // The guard of this item is "hardver elem", of which there are two, so it passes without
    // touching the movements or their link.
    EXPECT_TRUE(fake().messages.empty());
    EXPECT_TRUE(window->forms().form(QStringLiteral("Form133"))->isVisible());
}

// The other side of the all-movements guard: it ignores the link but still refuses when there is
// nothing to count. An element is stored so that the movements are the only thing missing.
TEST_F(Commands, NoMovementAtAllIsAnEmptyRegister) {
    openShell();
    addRecord(dm->tbl_Hardver_elem, {{"MEGNEV", "Alaplap"}});
    addForm("Form165");
    window->updateCommands();
    window->menuItem(QStringLiteral("ttekints8"))->trigger();
    // The warning has the plain word of the register; the flag changes how the records are counted
    // and not what the user reads.
    EXPECT_EQ(fake().messageTexts(), QStringList{QStringLiteral("Üres a raktári mozgás adattábla !!!")});
    EXPECT_FALSE(window->forms().form(QStringLiteral("Form165"))->isVisible());
    // The link has to come back on this way out too, where the command ends with a warning and
    // opens no form.
    EXPECT_EQ(dm->tbl_Rakt_mozg.masterSource(), &dm->tbl_Hardver_elem);
}

} // namespace
