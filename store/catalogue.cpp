/*
 * Describes every table of the store as data: file name, fields, index tags, default index, link
 * to a master table and flags. Small helpers make single fields and tags, the layout functions
 * join them into field lists, and table() turns such a list into a TableDef, which detail(),
 * perCopy() and readOnly() then mark. build() puts the whole list together, and catalogue() runs
 * it once, on first use, and hands out the same list ever after. findTable() and isDateText()
 * search that list from front to back.
 */
#include "catalogue.h"

#include "own_tables.h"

#include <algorithm>
#include <cctype>

namespace store {

namespace {

using dbase::FieldDef;
using dbase::IndexDef;

// A field of a layout; a date text is a text field with the mark.
struct Field {
    // Deliberately not explicit: the layouts below mix plain FieldDefs with date() results in one
    // braced list, and a plain one converts to a Field without the date mark.
    Field(FieldDef d, bool isDate = false) : def(std::move(d)), date(isDate) {}
    FieldDef def;
    bool date = false;
};
using Fields = std::vector<Field>;

// The length is in bytes of the record, so changing it, or a width constant, changes the record
// layout of each table that uses the field.
FieldDef text(const char* name, int length) {
    return FieldDef{name, 'C', length, 0, 0};
}
// The stored type is 'C' like any text, so the type alone can't tell a date. The mark lasts until
// table() moves it into dateFields, where isDateText() looks it up.
Field date(const char* name) {
    return Field(text(name, width::Date), true);
}
// A numeric field without decimals: it holds digits as text, so its range is set by width::Integer
// and not by a C++ integer type.
FieldDef integer(const char* name) {
    return FieldDef{name, 'N', width::Integer, 0, 0};
}
// A count or sum of many records: wide enough for any 64-bit total the statistics add up.
FieldDef total(const char* name) {
    return FieldDef{name, 'N', width::Total, 0, 0};
}
FieldDef number(const char* name) {
    return FieldDef{name, 'N', width::Number, width::NumberDec, 0};
}
FieldDef logical(const char* name) {
    return FieldDef{name, 'L', 1, 0, 0};
}
// The record holds only a ten-character reference; the text itself lives in the memo file that
// belongs to the table. The same goes for graphic() below.
FieldDef memo(const char* name) {
    return FieldDef{name, 'M', 10, 0, 0};
}
FieldDef graphic(const char* name) {
    return FieldDef{name, 'G', 10, 0, 0};
}

// A tag named after its one field.
IndexDef tag(const char* field) {
    // With tag and field named alike, one string serves for both, as in reference(), where the
    // same name is also the default index.
    return IndexDef{field, {field}};
}
// For tags over several fields, or with a name of their own; the fields keep the order given.
IndexDef tag(const char* name, std::vector<std::string> fields) {
    return IndexDef{name, std::move(fields)};
}

// The fields of a come first and b follows, which fixes their order in the record. a is taken by
// value, so the caller's list stays as it was.
Fields concat(Fields a, const Fields& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Names are compared exactly, and a name that matches nothing is passed over silently, so a field
// renamed in a layout must be renamed in the call too. The remaining fields keep their order.
Fields without(Fields fields, std::initializer_list<std::string_view> names) {
    std::erase_if(fields, [&](const Field& f) {
        return std::find(names.begin(), names.end(), f.def.name) != names.end();
    });
    return fields;
}

// --- Registers and their details -------------------------------------------------------------------

Fields hardver() {
    // SORSZ is the number the detail tables Hardver_tet and Hardver_fh are linked by. BESZDAT,
    // HVETDAT and AKTERTD are date texts, so they end up in the table's dateFields.
    return {integer("SORSZ"),
            text("MEGNEV", width::ItemName),
            text("ESZKTIP", width::RefName),
            text("GYARTO", width::Manufacturer),
            text("GYARISZ", 20),
            integer("GYARTEV"),
            date("BESZDAT"),
            text("SZLASZ", 25),
            text("SZALL", width::Supplier),
            integer("BAR"),
            text("SZAZON", 25),
            date("HVETDAT"),
            integer("TERVEL"),
            integer("AKTERT"),
            date("AKTERTD"),
            integer("SZERT"),
            text("FHE", 20),
            text("FHI", 20),
            memo("LEIRAS"),
            graphic("FOTO")};
}

// Used for both Hardver_tet and its per-copy table Hardver_tet_tmp, so a field added here reaches
// both and their records stay alike. The other detail layouts with a _tmp table work the same way.
Fields hardverTet() {
    return {integer("SORSZ"), text("TIP", width::RefName), text("ERT", 20)};
}

Fields hardverFh() {
    return {integer("SORSZ"),  text("NEV", 25), text("BEOSZT", 25), text("TEL", 15),
            text("EMAIL", 25), text("EA", 25),  text("EB", 25),     text("EC", 25)};
}

// Elements have no SORSZ: the name in MEGNEV is what their detail tables are linked by. It
// therefore has the same width, width::ItemName, here, in hardverElemTet() and in MEGN of
// raktMozg().
Fields hardverElem() {
    return {text("MEGNEV", width::ItemName),
            text("ELEMTIP", width::RefName),
            text("GYARTO", width::Manufacturer),
            text("GYARISZ", 20),
            integer("GYARTEV"),
            integer("BAR"),
            number("AKTK"),
            integer("KERT"),
            date("KERTDAT"),
            integer("RTTSZ"),
            memo("LEIRAS"),
            graphic("FOTO")};
}

Fields hardverElemTet() {
    return {text("MEGNEV", width::ItemName), text("TIP", width::RefName), text("ERT", 20)};
}

// The link field is called MEGN here but MEGNEV in the master table, which is why build() gives
// "MEGN" as the index and "MEGNEV" as the master field.
Fields raktMozg() {
    return {text("MEGN", width::ItemName),
            integer("TTSZ"),
            date("DAT"),
            text("SZALL", 20),
            text("BIZ", 15),
            text("BEVBIZ", width::DocNumber),
            text("KIVBIZ", width::DocNumber),
            text("KIVOK", 20),
            number("KESZLE"),
            number("BEVET"),
            number("KIVET"),
            number("KESZL"),
            number("EGYSAR"),
            number("AR"),
            logical("STORNO"),
            logical("STORNOT"),
            logical("BIZNYOMT"),
            memo("MEGJ"),
            text("EA", 20),
            text("EB", 20)};
}

// Also the source of Szoftver_tmp, which build() derives from this list by dropping CTMP, LEIRAS
// and FOTO and adding NTMP. A field added here appears in that table as well, unless it is
// excluded there.
Fields szoftver() {
    return {integer("SORSZ"),
            text("MEGNEV", width::ItemName),
            text("SZTIP", width::RefName),
            text("GYARTO", width::Manufacturer),
            text("VERZIO", 25),
            text("KIADAS", width::RefName),
            text("NYELV", 25),
            text("SOROZSZ", 45),
            logical("TPF"),
            integer("FERROLSSZ"),
            text("FERROLMEGN", width::ItemName),
            text("LICTIP", width::RefName),
            integer("LICSZ"),
            text("MEGYS", width::RefName),
            text("LKONSTR", width::RefName),
            text("SZLASZ", 25),
            date("BESZDAT"),
            text("SZALL", width::Supplier),
            integer("BAR"),
            text("SZAZON", 25),
            date("HVETDAT"),
            integer("TERVEL"),
            integer("AKTERT"),
            date("AKTERTD"),
            integer("SZERT"),
            text("EA", 25),
            text("EB", 25),
            text("CTMP", 5),
            memo("LEIRAS"),
            graphic("FOTO")};
}

// The software's side of an association, placed first in both association tables. SZVSORSZ holds
// the SORSZ of a row in Szoftver; the other three fields repeat texts found there, under other
// names but with the same widths.
Fields softwareRef() {
    return {integer("SZVSORSZ"), text("SZVMEGN", width::ItemName), text("SZVVERZIO", 25),
            text("SZVGYARTO", width::Manufacturer)};
}

Fields szoftverSzg() {
    return concat(softwareRef(), {integer("SZGSORSZ"), text("SZGMEGN", width::ItemName)});
}

Fields szoftverElem() {
    return concat(softwareRef(), {text("ELEMMEGN", width::ItemName)});
}

Fields szamla() {
    return {text("SZLASZ", 20),   text("SZALL", width::Supplier),
            text("ADOSZ", 13),    text("BANKSZLA", 26),
            text("IRSZ", 4),      text("TELEP", width::Settlement),
            text("UTCA", 20),     text("HAZSZ", 10),
            date("SZLAKELET"),    date("TKELET"),
            date("FIZHI"),        text("FIZMOD", 20),
            text("RENDSZAM", 20), text("SZLEVSZ", 20),
            text("KERESKAZ", 15), integer("SUMNETT"),
            integer("SUMAFA"),    integer("SUMBR")};
}

// SZLASZ is the link to the invoice and, like SZALL, has the same width as in szamla(); the two
// must change together.
Fields szamlaTet() {
    return {text("SZLASZ", 20), text("SZALL", width::Supplier),
            integer("TETSZ"),   text("CIKKSZ", 15),
            text("MEGNEV", 40), integer("MENNY"),
            integer("EGYSAR"),  integer("NETTAR"),
            integer("AFASZ"),   integer("AFA"),
            integer("BRAR"),    text("MEGJ", 20)};
}

// DATSORSZ is the one text field that links a row to its operations in javKarbMuv(). DAT and SORSZ
// stand in both tables too, but the link doesn't use them.
Fields javKarb() {
    return {date("DAT"),
            integer("SORSZ"),
            text("DATSORSZ", width::RepairKey),
            text("MEGNEV", width::ItemName),
            text("ESZKTIP", width::RefName),
            text("GYARTO", width::Manufacturer),
            integer("GYARTEV"),
            text("GYARISZ", 20),
            text("FHE", 20),
            text("FHI", 20),
            text("HELYSZ", 20),
            logical("JAV"),
            logical("KARB"),
            logical("TKARB"),
            integer("FMUNKO"),
            integer("ALLJU"),
            integer("TVIZSGSZ"),
            text("JAVVEGA", 25),
            text("JAVVEGB", 25),
            text("EA", 25),
            text("EB", 25),
            text("EC", 25),
            memo("HIBAJ"),
            memo("LEIRAS")};
}

Fields javKarbMuv() {
    return {text("DATSORSZ", width::RepairKey),
            date("DAT"),
            integer("SORSZ"),
            text("HELYSZ", 20),
            text("MUVELET", width::Operation),
            text("EGYEB", 20),
            integer("EREDM"),
            text("FHELEM", width::ItemName)};
}

// --- Reference, directory and other tables ---------------------------------------------------------

// Address and contact fields shared by manufacturers and suppliers.
Fields partnerAddress() {
    // Appended after the fields specific to each partner, so a change here shifts nothing before
    // it, but it does alter T_Gyarto, T_Gyarto_tmp and T_Szall at once.
    return {text("ORSZ", width::Country),
            text("KCIM", 50),
            text("IRSZAM", 4),
            text("TELEP", width::Settlement),
            text("UTCA", 20),
            text("HAZSZ", 10),
            text("TEL", 18),
            text("FAX", 18),
            text("EMAIL", 25),
            text("WWW", 35),
            text("UINT", 25),
            text("EA", 20),
            text("EB", 20),
            text("EC", 20),
            memo("MEGJ")};
}

Fields gyarto() {
    return concat({text("GYART", width::Manufacturer), text("HWSW", 5)}, partnerAddress());
}

Fields szall() {
    return concat({text("SZALL", width::Supplier), text("HWSW", 5), text("ADOSZ", 13), text("EUADOSZ", 20),
                   text("BSZLA", 26)},
                  partnerAddress());
}

Fields felhaszn() {
    return {text("NEV", 25), text("BEOSZT", 25), text("TEL", 15), text("EMAIL", 25),
            text("EA", 25),  text("EB", 25),     text("EC", 25)};
}

Fields cimtar() {
    return {text("NEV", 40),   text("TIP", width::RefName),
            text("IRSZ", 4),   text("TELEP", 40),
            text("UTCA", 25),  text("HAZSZ", 10),
            text("TEL", 15),   text("FAX", 15),
            text("EMAIL", 30), text("WWW", 40),
            text("EA", 20),    text("EB", 20),
            text("EC", 20),    memo("LEIRAS")};
}

// Derives both component names from one base name: "Hardver" gives tbl_Hardver and dsr_Hardver,
// the names findTable() looks for. The file name is given separately because it may differ, as
// with Szla and Szamla.DBF.
TableDef table(const char* name, const char* file, Fields fields, std::vector<IndexDef> indexes,
               std::string defaultIndex) {
    TableDef t;
    t.component = std::string("tbl_") + name;
    t.dataSource = std::string("dsr_") + name;
    t.fileName = file;
    for (Field& f : fields) {
        // The name has to be copied before the next line moves the definition away; in the other
        // order dateFields would receive a moved-from string.
        if (f.date) t.dateFields.push_back(f.def.name);
        t.fields.push_back(std::move(f.def));
    }
    t.indexes = std::move(indexes);
    t.defaultIndex = std::move(defaultIndex);
    return t;
}

// masterFields names the field in the master table. The matching field of the detail table is not
// stated here: it is the one under the detail's default index, which may have another name, as
// SZVSORSZ against SORSZ for Szoftver_szg.
TableDef detail(TableDef t, const char* master, const char* masterFields) {
    t.masterComponent = std::string("tbl_") + master;
    t.masterFields = masterFields;
    return t;
}

// Takes and returns the definition by value, as detail() and readOnly() do, so the calls can be
// wrapped around table() in build(). It marks tables of which each running copy has its own file;
// isDateText() maps such a file name back to the catalogue's.
TableDef perCopy(TableDef t) {
    t.perCopy = true;
    return t;
}

TableDef readOnly(TableDef t) {
    t.readOnly = true;
    return t;
}

// A one-column reference table: the name is its field, its key and its only tag.
TableDef reference(const char* name, const char* file, const char* field, int length = width::RefName) {
    // The one name given as field serves three times, so field, tag and default index can't drift
    // apart. The length needs stating only where it isn't width::RefName, as for T_Jav_muv.
    return table(name, file, {text(field, length)}, {tag(field)}, field);
}

// The order of the entries matters only to the searches, which take the first match, so component
// and data source names must be unique. A master is named by text, so nothing here checks that it
// exists.
std::vector<TableDef> build() {
    std::vector<TableDef> c;
    c.push_back(table("Config", "Config.DBF", {text("A", 10), text("B", width::Path), integer("C")},
                      {tag("A")}, "A"));
    c.push_back(table(
        "Hardver", "Hardver.dbf", hardver(),
        {tag("SORSZ"), tag("MEGNEV"), tag("GYARTO"), tag("BESZDAT"), tag("SZLASZ"), tag("SZALL")}, "SORSZ"));
    c.push_back(detail(table("Hardver_tet", "Hardver_tet.dbf", hardverTet(), {tag("SORSZ")}, "SORSZ"),
                       "Hardver", "SORSZ"));
    c.push_back(detail(table("Hardver_fh", "Hardver_Fh.DBF", hardverFh(), {tag("SORSZ")}, "SORSZ"), "Hardver",
                       "SORSZ"));
    c.push_back(
        perCopy(table("Hardver_tet_tmp", "Hardver_tet_tmp.DBF", hardverTet(), {tag("SORSZ")}, "SORSZ")));
    // Indexed by NEV, unlike Hardver_fh, which is indexed by SORSZ for its master link. This table
    // has no master.
    c.push_back(perCopy(table("Hardver_fh_tmp", "Hardver_Fh_tmp.DBF", hardverFh(), {tag("NEV")}, "NEV")));
    c.push_back(
        table("Hardver_elem", "Hardver_elem.dbf", hardverElem(), {tag("MEGNEV"), tag("GYARTO")}, "MEGNEV"));
    c.push_back(
        detail(table("Hardver_elem_tet", "Hardver_elem_tet.dbf", hardverElemTet(), {tag("MEGNEV")}, "MEGNEV"),
               "Hardver_elem", "MEGNEV"));
    c.push_back(perCopy(table("Hardver_elem_tet_tmp", "Hardver_elem_tet_tmp.DBF", hardverElemTet(),
                              {tag("MEGNEV")}, "MEGNEV")));
    c.push_back(detail(table("Rakt_mozg", "Rakt_mozg.DBF", raktMozg(), {tag("MEGN")}, "MEGN"), "Hardver_elem",
                       "MEGNEV"));
    // The two tags over SZALL plus a second field need the named form of tag(), since neither can
    // be called after a single field.
    c.push_back(table("Szla", "Szamla.DBF", szamla(),
                      {tag("SZLASZ"), tag("SZALL"), tag("RENDSZAM"), tag("SZLEVSZ"),
                       tag("SZSZK", {"SZALL", "SZLAKELET"}), tag("SZSZSZ", {"SZALL", "SZLASZ"})},
                      "SZLASZ"));
    c.push_back(detail(table("Szla_Tet", "Szamla_Tet.DBF", szamlaTet(), {tag("SZLASZ")}, "SZLASZ"), "Szla",
                       "SZLASZ"));
    c.push_back(perCopy(table("Szla_Tet_tmp", "Szamla_Tet_Tmp.dbf", szamlaTet(), {}, "")));
    c.push_back(table(
        "Szoftver", "Szoftver.dbf", szoftver(),
        {tag("SORSZ"), tag("MEGNEV"), tag("GYARTO"), tag("BESZDAT"), tag("SZLASZ"), tag("SZALL")}, "SORSZ"));
    c.push_back(detail(table("Szoftver_szg", "Szoftver_szg.dbf", szoftverSzg(),
                             {tag("SZVSORSZ"), tag("SZGSORSZ")}, "SZVSORSZ"),
                       "Szoftver", "SORSZ"));
    c.push_back(
        detail(table("Szoftver_elem", "Szoftver_elem.dbf", szoftverElem(), {tag("SZVSORSZ")}, "SZVSORSZ"),
               "Szoftver", "SORSZ"));
    c.push_back(perCopy(
        table("Szoftver_szg_tmp", "Szoftver_szg_tmp.DBF", szoftverSzg(), {tag("SZGSORSZ")}, "SZGSORSZ")));
    c.push_back(perCopy(table("Szoftver_elem_tmp", "Szoftver_elem_tmp.DBF", szoftverElem(),
                              {tag("SZVSORSZ"), tag("ELEMMEGN")}, "SZVSORSZ")));
    // Built from szoftver() rather than written out, so the two can't diverge by accident. NTMP
    // comes last, after all the kept fields, and has a tag of its own.
    c.push_back(perCopy(table("Szoftver_tmp", "Szoftver_tmp.DBF",
                              concat(without(szoftver(), {"CTMP", "LEIRAS", "FOTO"}), {integer("NTMP")}),
                              {tag("SORSZ"), tag("NTMP")}, "SORSZ")));
    // Opens in DAT order, while its operations are linked through DATSORSZ, which has its own tag
    // here.
    c.push_back(table("Jav_karb", "Jav_karb.dbf", javKarb(),
                      {tag("DAT"), tag("DATSORSZ"), tag("SORSZ"), tag("MEGNEV"), tag("HELYSZ")}, "DAT"));
    c.push_back(detail(table("Jav_karb_muv", "Jav_karb_muv.dbf", javKarbMuv(), {tag("DATSORSZ")}, "DATSORSZ"),
                       "Jav_karb", "DATSORSZ"));
    c.push_back(perCopy(
        table("Jav_karb_muv_tmp", "Jav_karb_muv_tmp.DBF", javKarbMuv(), {tag("MUVELET")}, "MUVELET")));
    c.push_back(reference("T_Eszktip", "T_Eszktip.dbf", "ESZKTIP"));
    c.push_back(reference("T_Heszkjtip", "Heszkjtip.dbf", "HESZKJTIP"));
    c.push_back(reference("T_Elemtip", "T_Elemtip.dbf", "ELEMTIP"));
    c.push_back(reference("T_Heljtip", "Heljtip.dbf", "HELJTIP"));
    c.push_back(reference("T_Szoftv_tip", "Szoftv_tip.dbf", "SZTIP"));
    c.push_back(reference("T_Szoftv_kiadas", "Szoftv_kiadas.dbf", "KIADAS"));
    c.push_back(reference("T_Szoftv_lictip", "Szoftv_lictip.dbf", "LICTIP"));
    c.push_back(reference("T_Szoftv_lkonstr", "Szoftv_lkonstr.dbf", "LKONSTR"));
    c.push_back(reference("T_Szoftv_megys", "Szoftv_megys.dbf", "MEGYS"));
    c.push_back(reference("T_Jav_muv", "T_Jav_muv.dbf", "MUVELET", width::Operation));
    c.push_back(reference("T_Ctip", "T_Ctip.dbf", "CIMTTIP"));
    c.push_back(table("T_Gyarto", "Gyarto.DBF", gyarto(), {tag("GYART")}, "GYART"));
    c.push_back(table("T_Szall", "Szall.DBF", szall(), {tag("SZALL")}, "SZALL"));
    c.push_back(table("T_Felhaszn", "Felhaszn.dbf", felhaszn(), {tag("NEV")}, "NEV"));
    c.push_back(perCopy(table("T_Gyarto_tmp", "Gyarto_tmp.DBF", gyarto(), {tag("GYART")}, "GYART")));
    c.push_back(table("Cimtar", "Cimtar.DBF", cimtar(), {tag("NEV")}, "NEV"));
    c.push_back(perCopy(table("Cimtar_tmp", "Cimtar_Tmp.DBF", cimtar(), {}, "")));
    c.push_back(readOnly(table("Irsz", "Irsz.DBF",
                               {text("IRSZ", 4), text("TELEP", width::Settlement), text("TELK", 5)},
                               {tag("TELEP"), tag("IRSZ")}, "TELEP")));
    c.push_back(
        readOnly(table("Orsz", "Orsz.dbf", {text("MEGNEV", width::Country), text("KOD", 3), text("JEL", 3)},
                       {tag("MEGNEV"), tag("KOD")}, "MEGNEV")));
    c.push_back(table("HInaplo", "Hinapl.DBF",
                      {date("DAT"), text("TIME", 5), text("SZOV", 50), memo("LEIR"), logical("OK")},
                      {tag("DATTIME", {"DAT", "TIME"}), tag("SZOV")}, "DATTIME"));
    // DAT is declared with text() and not date(), so isDateText() answers false for it. The same
    // holds for DAT in M_Naplo below.
    c.push_back(readOnly(table("Nevnap", "Nevn.DBF", {text("DAT", 5), text("NEV", 60), text("LEIR", 100)},
                               {tag("DAT")}, "DAT")));
    c.push_back(table("M_Naplo", "M_naplo.DBF",
                      {text("DAT", 20), text("MUC", 25), text("CFALL", width::Path), integer("MERET"),
                       logical("VEDELEM"), text("EREDM", 50)},
                      {tag("DAT")}, "DAT"));
    // A scratch table with general-purpose columns. The numeric ones use total() rather than
    // integer(), so they can take sums over many records.
    TableDef tmp =
        table("tmp", "Tmp.dbf",
              {text("CARA", width::ScratchText), text("CARB", width::ScratchText),
               text("CARC", width::ScratchText), total("NUMA"), total("NUMB"), total("NUMC"), total("NUMD")},
              {tag("CARA"), tag("CARB"), tag("NUMA")}, "CARA");
    // table() would have derived "dsr_tmp". findTable() compares case exactly, so the name with
    // the capital T has to be set here, before the definition is moved into the list.
    tmp.dataSource = "dsr_Tmp";
    c.push_back(perCopy(std::move(tmp)));
    c.push_back(perCopy(table("Stat_tmp", "Stat_tmp.DBF",
                              {text("SZOV", 50), total("TAR"), total("BAR"), total("AR"), total("ERT")},
                              {tag("SZOV")}, "SZOV")));
    return c;
}

} // namespace

// Since the list never changes after it is built, pointers and references into it stay valid until
// the program ends; findTable() relies on this.
const std::vector<TableDef>& catalogue() {
    static const std::vector<TableDef> c = build();
    return c;
}

bool isDateText(std::string_view fileName, std::string_view field) {
    // File names here mix .dbf and .DBF, so case is ignored: "HARDVER.DBF" finds "Hardver.dbf".
    // The casts to unsigned char are needed because tolower is undefined for negative char values,
    // which bytes above 127 can be.
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    fileName = catalogueFileName(fileName); // a copy's own staging file has the layout of its table
    for (const TableDef& t : catalogue()) {
        if (!same(t.fileName, fileName)) continue;
        for (const std::string& d : t.dateFields)
            if (same(d, field)) return true;
    }
    // Reached for an unknown file, an unknown field and a field without the date mark alike, so
    // false doesn't show that the field exists.
    return false;
}

// Accepts either name of a table, the tbl_ or the dsr_ one, and compares exactly, unlike
// isDateText(). An unknown name gives nullptr, which the caller must check. The pointer leads into
// the static catalogue and must not be deleted.
const TableDef* findTable(std::string_view name) {
    for (const TableDef& t : catalogue())
        if (t.component == name || t.dataSource == name) return &t;
    return nullptr;
}

} // namespace store
