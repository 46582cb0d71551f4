/*
 * Holds the fixed lists that drive the housekeeping windows: which tables a reindex visits and
 * with what log texts, and which tables the purge and undelete windows offer and where their boxes
 * stand. The lists are handed out as spans over static data, so callers may keep them and pay for
 * no copy. Two things are derived rather than stored: the success line of a reindex, made from the
 * row's opening line, and the keyboard order of the check boxes, sorted from their line and
 * column.
 */
#include "housekeeping/table_lists.h"

#include <algorithm>
#include <array>

namespace housekeeping {

namespace {

// The order here is the order of the run and of the log. An opening line must end in three
// separate dots, because successLine() cuts off exactly three characters; a single ellipsis
// character would cost two letters of the text. The last eight rows share one wording and are told
// apart by the number in parentheses. The list is independent of kDeleted in content and order, so
// an index into one means nothing in the other.
constexpr ReindexRow kReindex[] = {
    {"tbl_T_Ctip", "T_Ctip.dbf", "Címtár típus törzs adatainak indexelése...",
     "Hiba történt a címtár típus törzs adatainak indexelése közben !"},
    {"tbl_T_Elemtip", "T_Elemtip.dbf", "Hardver elem típus törzs adatainak indexelése...",
     "Hiba történt a hardver elem típus törzs adatainak indexelése közben !"},
    {"tbl_T_Eszktip", "T_Eszktip.dbf", "Hardver eszköz típus törzs adatainak indexelése...",
     "Hiba történt a hardver eszköz típus törzs adatainak indexelése közben !"},
    {"tbl_T_Felhaszn", "Felhaszn.dbf", "Felhasználó törzs adatainak indexelése...",
     "Hiba történt a felhasználó törzs adatainak indexelése közben !"},
    {"tbl_T_Gyarto", "Gyarto.DBF", "Gyártó törzs adatainak indexelése...",
     "Hiba történt a gyártó törzs adatainak indexelése közben !"},
    {"tbl_T_Szall", "Szall.DBF", "Szállító törzs adatainak indexelése...",
     "Hiba történt a szállító törzs adatainak indexelése közben !"},
    {"tbl_T_Heljtip", "Heljtip.dbf", "Hardver elem jellemző törzs adatainak indexelése...",
     "Hiba történt a hardver elem jellemző törzs adatainak indexelése közben !"},
    {"tbl_T_Heszkjtip", "Heszkjtip.dbf", "Hardver eszköz jellemző törzs adatainak indexelése...",
     "Hiba történt a hardver eszköz jellemző törzs adatainak indexelése közben !"},
    {"tbl_T_Szoftv_kiadas", "Szoftv_kiadas.dbf", "Szoftver kiadás törzs adatainak indexelése...",
     "Hiba történt a szoftver kiadás törzs adatainak indexelése közben !"},
    {"tbl_T_Szoftv_lictip", "Szoftv_lictip.dbf", "Szoftver licenc típus törzs adatainak indexelése...",
     "Hiba történt a szoftver licenc típus törzs adatainak indexelése közben !"},
    {"tbl_T_Szoftv_lkonstr", "Szoftv_lkonstr.dbf",
     "Szoftver licenc konstrukció törzs adatainak indexelése...",
     "Hiba történt a szoftver licenc konstrukció törzs adatainak indexelése közben !"},
    {"tbl_T_Szoftv_megys", "Szoftv_megys.dbf", "Szoftver licenc mértékegység törzs adatainak indexelése...",
     "Hiba történt a szoftver licenc mértékegység törzs adatainak indexelése közben !"},
    {"tbl_T_Szoftv_tip", "Szoftv_tip.dbf", "Szoftver típus törzs adatainak indexelése...",
     "Hiba történt a szoftver típus törzs adatainak indexelése közben !"},
    {"tbl_Cimtar", "Cimtar.DBF", "Címtár adatainak indexelése...",
     "Hiba történt a címtár adatainak indexelése közben !"},
    {"tbl_Irsz", "Irsz.DBF", "Irányítószám adattábla adatainak indexelése...",
     "Hiba történt az irányítószám adattábla adatainak indexelése közben !"},
    {"tbl_Orsz", "Orsz.dbf", "Ország adattábla adatainak indexelése...",
     "Hiba történt az ország adattábla adatainak indexelése közben !"},
    {"tbl_Hardver", "Hardver.dbf", "Hardver adattábla adatainak indexelése...",
     "Hiba történt a hardver adattábla adatainak indexelése közben !"},
    {"tbl_Hardver_elem", "Hardver_elem.dbf", "Hardver elem adattábla adatainak indexelése...",
     "Hiba történt a hardver elem adattábla adatainak indexelése közben !"},
    {"tbl_Hardver_elem_tet", "Hardver_elem_tet.dbf",
     "Hardver elem jellemző adattábla adatainak indexelése...",
     "Hiba történt a hardver elem jellemző adattábla adatainak indexelése közben !"},
    {"tbl_Hardver_fh", "Hardver_Fh.DBF", "Hardver felhasználó adattábla adatainak indexelése...",
     "Hiba történt a hardver felhasználó adattábla adatainak indexelése közben !"},
    {"tbl_Hardver_tet", "Hardver_tet.dbf", "Hardver jellemző adattábla adatainak indexelése...",
     "Hiba történt a hardver jellemző adattábla adatainak indexelése közben !"},
    {"tbl_Szoftver", "Szoftver.dbf", "Szoftver adattábla adatainak indexelése...",
     "Hiba történt a szoftver adattábla adatainak indexelése közben !"},
    {"tbl_Szoftver_elem", "Szoftver_elem.dbf", "Szoftver elem adattábla adatainak indexelése...",
     "Hiba történt a szoftver elem adattábla adatainak indexelése közben !"},
    {"tbl_Szoftver_szg", "Szoftver_szg.dbf", "Szoftver társítás adattábla adatainak indexelése...",
     "Hiba történt a szoftver társítás adattábla adatainak indexelése közben !"},
    {"tbl_Rakt_mozg", "Rakt_mozg.DBF", "Raktári mozgás adattábla adatainak indexelése...",
     "Hiba történt a raktári mozgás adattábla adatainak indexelése közben !"},
    {"tbl_Szla", "Szamla.DBF", "Számla adattábla adatainak indexelése...",
     "Hiba történt a számla adattábla adatainak indexelése közben !"},
    {"tbl_Szla_Tet", "Szamla_Tet.DBF", "Számla tétel adattábla adatainak indexelése...",
     "Hiba történt a számla tétel adattábla adatainak indexelése közben !"},
    {"tbl_Config", "Config.DBF", "Egyéb adattáblák adatainak indexelése (1)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (1) !"},
    {"tbl_M_Naplo", "M_naplo.DBF", "Egyéb adattáblák adatainak indexelése (2)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (2) !"},
    {"tbl_Hardver_elem_tet_tmp", "Hardver_elem_tet_tmp.DBF", "Egyéb adattáblák adatainak indexelése (3)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (3) !"},
    {"tbl_Hardver_fh_tmp", "Hardver_Fh_tmp.DBF", "Egyéb adattáblák adatainak indexelése (4)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (4) !"},
    {"tbl_Hardver_tet_tmp", "Hardver_tet_tmp.DBF", "Egyéb adattáblák adatainak indexelése (5)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (5) !"},
    {"tbl_Szoftver_elem_tmp", "Szoftver_elem_tmp.DBF", "Egyéb adattáblák adatainak indexelése (6)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (6) !"},
    {"tbl_Szoftver_szg_tmp", "Szoftver_szg_tmp.DBF", "Egyéb adattáblák adatainak indexelése (7)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (7) !"},
    {"tbl_Szla_Tet_tmp", "Szamla_Tet_Tmp.dbf", "Egyéb adattáblák adatainak indexelése (8)...",
     "Hiba történt az egyéb adattáblák adatainak indexelése közben (8) !"},
};

// Lines 1-3 are the reference tables, 4-6 the registers with their details under them, 7 the
// directory and the diary.
constexpr DeletedRecordsRow kDeleted[] = {
    {"CheckBox1", "HW eszköz típus", "tbl_T_Eszktip", "T_Eszktip.dbf", "Label15", "Label1",
     "HW eszk. típus:", 1, 0},
    {"CheckBox2", "HW eszköz jellemző", "tbl_T_Heszkjtip", "Heszkjtip.dbf", "Label16", "Label2",
     "HW eszk. jell.:", 1, 1},
    {"CheckBox3", "HW elem típus", "tbl_T_Elemtip", "T_Elemtip.dbf", "Label17", "Label3", "HW elem típus:", 1,
     2},
    {"CheckBox4", "HW elem jellemző", "tbl_T_Heljtip", "Heljtip.dbf", "Label8", "Label14",
     "HW elem jell.:", 1, 3},
    {"CheckBox5", "SW típus", "tbl_T_Szoftv_tip", "Szoftv_tip.dbf", "Label18", "Label4", "SW típus:", 2, 0},
    {"CheckBox6", "SW kiadás", "tbl_T_Szoftv_kiadas", "Szoftv_kiadas.dbf", "Label19", "Label5",
     "SW kiadás:", 2, 1},
    {"CheckBox7", "Licenc típus", "tbl_T_Szoftv_lictip", "Szoftv_lictip.dbf", "Label20", "Label6",
     "Licenc típus:", 2, 2},
    {"CheckBox8", "Licenc konstrukció", "tbl_T_Szoftv_lkonstr", "Szoftv_lkonstr.dbf", "Label9", "Label25",
     "Licenc konstr.:", 2, 3},
    {"CheckBox9", "Licenc mértékegység", "tbl_T_Szoftv_megys", "Szoftv_megys.dbf", "Label21", "Label7",
     "Licenc m. egys.:", 3, 0},
    {"CheckBox10", "Gyártó", "tbl_T_Gyarto", "Gyarto.DBF", "Label22", "Label31", "Gyártó:", 1, 4},
    {"CheckBox11", "Szállító", "tbl_T_Szall", "Szall.DBF", "Label23", "Label11", "Szállító:", 2, 4},
    {"CheckBox12", "Felhasználók", "tbl_T_Felhaszn", "Felhaszn.dbf", "Label10", "Label26", "Felhasználók:", 3,
     1},
    {"CheckBox13", "HW eszközök", "tbl_Hardver", "Hardver.dbf", "Label35", "Label12", "HW eszközök:", 4, 0},
    {"CheckBox14", "HW elemek", "tbl_Hardver_elem", "Hardver_elem.dbf", "Label38", "Label27", "HW elemek:", 4,
     1},
    {"CheckBox15", "Szoftver adatok", "tbl_Szoftver", "Szoftver.dbf", "Label40", "Label29",
     "Szoftver adatok:", 4, 2},
    {"CheckBox16", "Számla adatok", "tbl_Szla", "Szamla.DBF", "Label43", "Label33", "Számla adatok:", 4, 3},
    {"CheckBox17", "HW eszk. felhaszn.", "tbl_Hardver_fh", "Hardver_Fh.DBF", "Label36", "Label13",
     "HW eszk. felh.:", 5, 0},
    {"CheckBox18", "HW eszk. jellemzők", "tbl_Hardver_tet", "Hardver_tet.dbf", "Label37", "Label24",
     "HW eszk. jell.:", 6, 0},
    {"CheckBox19", "HW elem jellemzők", "tbl_Hardver_elem_tet", "Hardver_elem_tet.dbf", "Label39", "Label28",
     "HW elem jell.:", 5, 1},
    {"CheckBox20", "Társ. HW. eszközök", "tbl_Szoftver_szg", "Szoftver_szg.dbf", "Label41", "Label30",
     "T. HW. eszk.:", 5, 2},
    {"CheckBox21", "Társ. HW. elemek", "tbl_Szoftver_elem", "Szoftver_elem.dbf", "Label42", "Label32",
     "T. HW. elemek:", 6, 2},
    {"CheckBox22", "Számla tételek", "tbl_Szla_Tet", "Szamla_Tet.DBF", "Label44", "Label34",
     "Számla tételek:", 5, 3},
    {"CheckBox23", "Címtár adatok", "tbl_Cimtar", "Cimtar.DBF", "Label49", "Label45", "Címtár adatok:", 7, 0},
    {"CheckBox24", "Címtár típusok", "tbl_T_Ctip", "T_Ctip.dbf", "Label50", "Label46", "Címtár típusok:", 7,
     1},
    {"CheckBox25", "Ország adatok", "tbl_Orsz", "Orsz.dbf", "Label51", "Label47", "Ország adatok:", 7, 2},
    {"CheckBox26", "Irányítószám adatok", "tbl_Irsz", "Irsz.DBF", "Label52", "Label48", "Ir. szám adatok:", 7,
     3},
    {"CheckBox27", "Javítás / karbantartás", "tbl_Jav_karb", "Jav_karb.dbf", "Label54", "Label53",
     "Jav. /karb.:", 4, 4},
    {"CheckBox28", "Jav. / karb. művelet.", "tbl_Jav_karb_muv", "Jav_karb_muv.dbf", "Label56", "Label55",
     "Jav. /karb. műv.:", 5, 4},
    {"CheckBox29", "Határidő napló", "tbl_HInaplo", "Hinapl.DBF", "Label58", "Label57", "Határidő napló:", 7,
     4},
};

// Taken from the array, so a row added to kDeleted enlarges the tab order with it. It is a signed
// int because the tab order holds int indexes and is filled by an int loop.
constexpr int kRows = static_cast<int>(std::size(kDeleted));

bool middleBlock(const DeletedRecordsRow& r) {
    return r.line >= 4 && r.line <= 6;
}

} // namespace

std::span<const ReindexRow> reindexRows() {
    return kReindex;
}

// Turns the text shown at the start of a table into the one shown at its end, so the two cannot
// drift apart. "Címtár adatainak indexelése..." becomes "Címtár adatainak indexelése rendben
// megtörtént !". Failure texts are stored in the row instead, as their wording is not a simple
// extension of the opening line.
QString successLine(const ReindexRow& row) {
    const QString first = QString::fromUtf8(row.firstLine).chopped(3); // without "..."
    const QString done = QStringLiteral(" rendben megtörtént");
    // Tested after the dots are gone; with them still in place no row would end in a parenthesis
    // and the numbered rows would miss this branch.
    if (first.endsWith(QLatin1Char(')'))) {
        // The search is for a space and parenthesis together, so the space moves along with the
        // number. A text that ends in ")" must contain " (", since the position found is used
        // unchecked to split it.
        const qsizetype open = first.lastIndexOf(QStringLiteral(" ("));
        // The number stays behind the verb: "Egyéb adattáblák adatainak indexelése (1)" is split
        // before " (1)" and gives "Egyéb adattáblák adatainak indexelése rendben megtörtént (1)
        // !".
        return first.left(open) + done + first.mid(open) + QStringLiteral(" !");
    }
    return first + done + QStringLiteral(" !");
}

// The position in this span is the row number the forms use to pair a table with its check box and
// result label, and it is also the order in which ticked tables are processed. Inserting a row in
// the middle changes the run order but needs no change in the forms. Lines run from 1 to 7 and
// columns from 0 to 4; a line and column pair must not occur twice, or two boxes would share a
// grid cell.
std::span<const DeletedRecordsRow> deletedRecordsRows() {
    return kDeleted;
}

std::span<const int> deletedRecordsTabOrder() {
    // Built on the first call and kept for the life of the program, so the returned span stays
    // valid and later calls do no sorting.
    static const std::array<int, kRows> order = [] {
        std::array<int, kRows> o{};
        // Starts from the plain row numbers; the sort only rearranges them, so the result contains
        // each row exactly once.
        for (int i = 0; i < kRows; ++i)
            o[static_cast<std::size_t>(i)] = i;
        const auto key = [](int i) {
            const DeletedRecordsRow& r = kDeleted[i];
            const int block = r.line <= 3 ? 0 : middleBlock(r) ? 1 : 2;
            return middleBlock(r) ? std::array{block, r.column, r.line} : std::array{block, r.line, r.column};
        };
        // std::sort does not keep the order of equal keys, but none are equal here because no two
        // rows share a line and column. The sequence begins 0, 1, 2, 3, 9, 4 and ends 22, 23, 24,
        // 25, 28.
        std::sort(o.begin(), o.end(), [&](int a, int b) { return key(a) < key(b); });
        return o;
    }();
    return order;
}

} // namespace housekeeping
