// The table catalogue against the documented table list and layouts.
#include "store/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using store::catalogue;
using store::findTable;
using store::TableDef;

namespace {

// One row of the expected catalogue. An empty defaultIndex goes with a table without tags, and
// masterFields is the field on the master's side of the link; the detail's side is the first field
// of its own default index.
struct Expected {
    const char* component;
    const char* dataSource;
    const char* file;
    const char* defaultIndex;
    std::vector<std::string> tags; // name=FIELD+FIELD for composite ones
    const char* master;            // "" when none
    const char* masterFields;
};

// Component, data source, file, default index, tags, master link: the whole catalogue in order.
const std::vector<Expected>& expectedTables() {
    // Built once and returned by reference. The position of a row matters, because the test
    // compares it with the catalogue entry of the same number: a table added to the catalogue
    // needs its row at the same place here, and a master has to stand before its details.
    static const std::vector<Expected> e = {
        {"tbl_Config", "dsr_Config", "Config.DBF", "A", {"A"}, "", ""},
        {"tbl_Hardver",
         "dsr_Hardver",
         "Hardver.dbf",
         "SORSZ",
         {"SORSZ", "MEGNEV", "GYARTO", "BESZDAT", "SZLASZ", "SZALL"},
         "",
         ""},
        {"tbl_Hardver_tet", "dsr_Hardver_tet", "Hardver_tet.dbf", "SORSZ", {"SORSZ"}, "tbl_Hardver", "SORSZ"},
        {"tbl_Hardver_fh", "dsr_Hardver_fh", "Hardver_Fh.DBF", "SORSZ", {"SORSZ"}, "tbl_Hardver", "SORSZ"},
        {"tbl_Hardver_tet_tmp", "dsr_Hardver_tet_tmp", "Hardver_tet_tmp.DBF", "SORSZ", {"SORSZ"}, "", ""},
        {"tbl_Hardver_fh_tmp", "dsr_Hardver_fh_tmp", "Hardver_Fh_tmp.DBF", "NEV", {"NEV"}, "", ""},
        {"tbl_Hardver_elem", "dsr_Hardver_elem", "Hardver_elem.dbf", "MEGNEV", {"MEGNEV", "GYARTO"}, "", ""},
        {"tbl_Hardver_elem_tet",
         "dsr_Hardver_elem_tet",
         "Hardver_elem_tet.dbf",
         "MEGNEV",
         {"MEGNEV"},
         "tbl_Hardver_elem",
         "MEGNEV"},
        {"tbl_Hardver_elem_tet_tmp",
         "dsr_Hardver_elem_tet_tmp",
         "Hardver_elem_tet_tmp.DBF",
         "MEGNEV",
         {"MEGNEV"},
         "",
         ""},
        {"tbl_Rakt_mozg", "dsr_Rakt_mozg", "Rakt_mozg.DBF", "MEGN", {"MEGN"}, "tbl_Hardver_elem", "MEGNEV"},
        {"tbl_Szla",
         "dsr_Szla",
         "Szamla.DBF",
         "SZLASZ",
         {"SZLASZ", "SZALL", "RENDSZAM", "SZLEVSZ", "SZSZK=SZALL+SZLAKELET", "SZSZSZ=SZALL+SZLASZ"},
         "",
         ""},
        {"tbl_Szla_Tet", "dsr_Szla_Tet", "Szamla_Tet.DBF", "SZLASZ", {"SZLASZ"}, "tbl_Szla", "SZLASZ"},
        {"tbl_Szla_Tet_tmp", "dsr_Szla_Tet_tmp", "Szamla_Tet_Tmp.dbf", "", {}, "", ""},
        {"tbl_Szoftver",
         "dsr_Szoftver",
         "Szoftver.dbf",
         "SORSZ",
         {"SORSZ", "MEGNEV", "GYARTO", "BESZDAT", "SZLASZ", "SZALL"},
         "",
         ""},
        {"tbl_Szoftver_szg",
         "dsr_Szoftver_szg",
         "Szoftver_szg.dbf",
         "SZVSORSZ",
         {"SZVSORSZ", "SZGSORSZ"},
         "tbl_Szoftver",
         "SORSZ"},
        {"tbl_Szoftver_elem",
         "dsr_Szoftver_elem",
         "Szoftver_elem.dbf",
         "SZVSORSZ",
         {"SZVSORSZ"},
         "tbl_Szoftver",
         "SORSZ"},
        {"tbl_Szoftver_szg_tmp",
         "dsr_Szoftver_szg_tmp",
         "Szoftver_szg_tmp.DBF",
         "SZGSORSZ",
         {"SZGSORSZ"},
         "",
         ""},
        {"tbl_Szoftver_elem_tmp",
         "dsr_Szoftver_elem_tmp",
         "Szoftver_elem_tmp.DBF",
         "SZVSORSZ",
         {"SZVSORSZ", "ELEMMEGN"},
         "",
         ""},
        {"tbl_Szoftver_tmp", "dsr_Szoftver_tmp", "Szoftver_tmp.DBF", "SORSZ", {"SORSZ", "NTMP"}, "", ""},
        {"tbl_Jav_karb",
         "dsr_Jav_karb",
         "Jav_karb.dbf",
         "DAT",
         {"DAT", "DATSORSZ", "SORSZ", "MEGNEV", "HELYSZ"},
         "",
         ""},
        {"tbl_Jav_karb_muv",
         "dsr_Jav_karb_muv",
         "Jav_karb_muv.dbf",
         "DATSORSZ",
         {"DATSORSZ"},
         "tbl_Jav_karb",
         "DATSORSZ"},
        {"tbl_Jav_karb_muv_tmp",
         "dsr_Jav_karb_muv_tmp",
         "Jav_karb_muv_tmp.DBF",
         "MUVELET",
         {"MUVELET"},
         "",
         ""},
        {"tbl_T_Eszktip", "dsr_T_Eszktip", "T_Eszktip.dbf", "ESZKTIP", {"ESZKTIP"}, "", ""},
        {"tbl_T_Heszkjtip", "dsr_T_Heszkjtip", "Heszkjtip.dbf", "HESZKJTIP", {"HESZKJTIP"}, "", ""},
        {"tbl_T_Elemtip", "dsr_T_Elemtip", "T_Elemtip.dbf", "ELEMTIP", {"ELEMTIP"}, "", ""},
        {"tbl_T_Heljtip", "dsr_T_Heljtip", "Heljtip.dbf", "HELJTIP", {"HELJTIP"}, "", ""},
        {"tbl_T_Szoftv_tip", "dsr_T_Szoftv_tip", "Szoftv_tip.dbf", "SZTIP", {"SZTIP"}, "", ""},
        {"tbl_T_Szoftv_kiadas", "dsr_T_Szoftv_kiadas", "Szoftv_kiadas.dbf", "KIADAS", {"KIADAS"}, "", ""},
        {"tbl_T_Szoftv_lictip", "dsr_T_Szoftv_lictip", "Szoftv_lictip.dbf", "LICTIP", {"LICTIP"}, "", ""},
        {"tbl_T_Szoftv_lkonstr",
         "dsr_T_Szoftv_lkonstr",
         "Szoftv_lkonstr.dbf",
         "LKONSTR",
         {"LKONSTR"},
         "",
         ""},
        {"tbl_T_Szoftv_megys", "dsr_T_Szoftv_megys", "Szoftv_megys.dbf", "MEGYS", {"MEGYS"}, "", ""},
        {"tbl_T_Jav_muv", "dsr_T_Jav_muv", "T_Jav_muv.dbf", "MUVELET", {"MUVELET"}, "", ""},
        {"tbl_T_Ctip", "dsr_T_Ctip", "T_Ctip.dbf", "CIMTTIP", {"CIMTTIP"}, "", ""},
        {"tbl_T_Gyarto", "dsr_T_Gyarto", "Gyarto.DBF", "GYART", {"GYART"}, "", ""},
        {"tbl_T_Szall", "dsr_T_Szall", "Szall.DBF", "SZALL", {"SZALL"}, "", ""},
        {"tbl_T_Felhaszn", "dsr_T_Felhaszn", "Felhaszn.dbf", "NEV", {"NEV"}, "", ""},
        {"tbl_T_Gyarto_tmp", "dsr_T_Gyarto_tmp", "Gyarto_tmp.DBF", "GYART", {"GYART"}, "", ""},
        {"tbl_Cimtar", "dsr_Cimtar", "Cimtar.DBF", "NEV", {"NEV"}, "", ""},
        {"tbl_Cimtar_tmp", "dsr_Cimtar_tmp", "Cimtar_Tmp.DBF", "", {}, "", ""},
        {"tbl_Irsz", "dsr_Irsz", "Irsz.DBF", "TELEP", {"TELEP", "IRSZ"}, "", ""},
        {"tbl_Orsz", "dsr_Orsz", "Orsz.dbf", "MEGNEV", {"MEGNEV", "KOD"}, "", ""},
        {"tbl_HInaplo", "dsr_HInaplo", "Hinapl.DBF", "DATTIME", {"DATTIME=DAT+TIME", "SZOV"}, "", ""},
        {"tbl_Nevnap", "dsr_Nevnap", "Nevn.DBF", "DAT", {"DAT"}, "", ""},
        {"tbl_M_Naplo", "dsr_M_Naplo", "M_naplo.DBF", "DAT", {"DAT"}, "", ""},
        {"tbl_tmp", "dsr_Tmp", "Tmp.dbf", "CARA", {"CARA", "CARB", "NUMA"}, "", ""},
        {"tbl_Stat_tmp", "dsr_Stat_tmp", "Stat_tmp.DBF", "SZOV", {"SZOV"}, "", ""},
    };
    return e;
}

// Writes an index definition in the notation of Expected::tags. A tag on the single field of its
// own name is just that name, as "SORSZ"; others list their fields, as "SZSZK=SZALL+SZLAKELET". A
// tag that indexes one differently named field therefore shows up as "TAG=FIELD" and fails the
// comparison.
std::string describe(const dbase::IndexDef& d) {
    if (d.fields.size() == 1 && d.fields[0] == d.name) return d.name;
    std::string s = d.name + "=";
    for (std::size_t i = 0; i < d.fields.size(); ++i)
        s += (i ? "+" : "") + d.fields[i];
    return s;
}

// Looks a field up by its exact name, letter case included. The result points into the table's own
// field list and is null when there is no such field, so the tests assert on it before they read
// through it.
const dbase::FieldDef* field(const TableDef& t, std::string_view name) {
    for (const auto& f : t.fields)
        if (f.name == name) return &f;
    return nullptr;
}

// Finds a table by its file name exactly as the catalogue spells it, so "Szamla.DBF" is found and
// "szamla.dbf" is not. An unknown name throws, which GoogleTest reports as a failure of the
// running test; the callers can use the reference without a check.
const TableDef& byFile(std::string_view file) {
    for (const TableDef& t : catalogue())
        if (t.fileName == file) return t;
    throw std::runtime_error("no table " + std::string(file));
}

} // namespace

TEST(Catalogue, TablesFilesIndexesAndMasterLinksInOrder) {
    const auto& expected = expectedTables();
    // Both sizes are asserted before the loop, since it indexes the two lists with the same number
    // and a shorter catalogue would be read past its end.
    ASSERT_EQ(catalogue().size(), 46u);
    ASSERT_EQ(expected.size(), 46u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const TableDef& t = catalogue()[i];
        SCOPED_TRACE(e.component);
        EXPECT_EQ(t.component, e.component);
        EXPECT_EQ(t.dataSource, e.dataSource);
        EXPECT_EQ(t.fileName, e.file);
        EXPECT_EQ(t.defaultIndex, e.defaultIndex);
        std::vector<std::string> tags;
        for (const auto& d : t.indexes)
            tags.push_back(describe(d));
        // The tags are compared as a list, so their order within the table counts as well as their
        // names and fields.
        EXPECT_EQ(tags, e.tags);
        EXPECT_EQ(t.masterComponent, e.master);
        EXPECT_EQ(t.masterFields, e.masterFields);
        // The component name and the data source name must both lead to this very entry. The
        // addresses are compared, not the contents, so a lookup that handed out copies would fail.
        EXPECT_EQ(findTable(e.component), &t);
        EXPECT_EQ(findTable(e.dataSource), &t);
    }
    // A name the catalogue does not have gives null, not an exception as byFile does.
    EXPECT_EQ(findTable("tbl_Nincs"), nullptr);
}

TEST(Catalogue, LayoutsAreConsistent) {
    std::set<std::string> files;
    // Counts the tables that have a master. The checks on a link run only for those, so without
    // the final count they would pass silently if the links disappeared.
    int links = 0;
    for (std::size_t i = 0; i < catalogue().size(); ++i) {
        const TableDef& t = catalogue()[i];
        SCOPED_TRACE(t.component);
        std::string lowerFile = t.fileName;
        // Names that differ only in letter case would be one and the same file on a file system
        // that ignores case, as on Windows, so they are compared in lower case.
        std::transform(lowerFile.begin(), lowerFile.end(), lowerFile.begin(), ::tolower);
        EXPECT_TRUE(files.insert(lowerFile).second) << "file names must differ case-insensitively";
        // A new set for each table: the same field name may occur in several tables, but not twice
        // in one.
        std::set<std::string> names;
        for (const auto& f : t.fields) {
            // The dBASE header gives a field name eleven bytes including the terminating zero,
            // which leaves ten characters.
            EXPECT_LE(f.name.size(), 10u) << f.name;
            EXPECT_TRUE(names.insert(f.name).second) << "duplicate field " << f.name;
            // The accepted dBASE types are character, numeric, logical, memo and general. Dates
            // are kept as character fields in this catalogue, so the type D is not among them.
            EXPECT_TRUE(std::string("CNLMG").find(f.type) != std::string::npos) << f.name;
            EXPECT_GT(f.length, 0);
            EXPECT_LE(f.length, 254);
        }
        // Each field that an index names must exist in the same table, for composite tags such as
        // SZALL+SZLASZ each part of it.
        for (const auto& d : t.indexes)
            for (const auto& f : d.fields)
                EXPECT_NE(field(t, f), nullptr) << d.name << " on " << f;
        if (t.masterComponent.empty()) continue;
        ++links;
        // The master opens first; its field and the detail's key have the same type.
        const auto master = std::find_if(catalogue().begin(), catalogue().begin() + i,
                                         [&](const TableDef& m) { return m.component == t.masterComponent; });
        // The search covers only the entries before this one, so "not found" is the end of that
        // range, begin() + i, and not catalogue().end(). A master listed after its detail fails
        // here just like a missing one.
        ASSERT_NE(master, catalogue().begin() + i) << "master must come before its detail";
        // The whole of masterFields is looked up as a single field name, so a link over several
        // fields would not pass this test.
        const dbase::FieldDef* mf = field(*master, t.masterFields);
        // The detail is tied to its master through its default index, and the names on the two
        // sides may differ: tbl_Rakt_mozg is indexed on MEGN while its master field is MEGNEV.
        // That is why the types and lengths are compared below.
        const auto tag = std::find_if(t.indexes.begin(), t.indexes.end(),
                                      [&](const dbase::IndexDef& d) { return d.name == t.defaultIndex; });
        ASSERT_NE(mf, nullptr);
        ASSERT_NE(tag, t.indexes.end());
        // Only the first field of the tag is the link's key. The two asserts before it have to
        // come first, because a missing tag would be dereferenced here.
        const dbase::FieldDef* df = field(t, tag->fields.at(0));
        ASSERT_NE(df, nullptr);
        EXPECT_EQ(mf->type, df->type);
        // The detail's key may be wider than the master's but not narrower, otherwise a long
        // master value could not be stored whole in its detail rows.
        EXPECT_GE(df->length, mf->length);
    }
    EXPECT_EQ(links, 8);
}

// Fields whose type or entry width is given: type and at least that many characters / digits.
TEST(Catalogue, FieldTypesAndEntryWidths) {
    // The type and the number of decimals must match exactly, while minLength is a lower bound: a
    // field may be widened without touching this table, but not narrowed below it.
    struct Case {
        const char* file;
        const char* field;
        char type;
        int minLength;
        int decimals;
    };
    // For the memo and general fields (M and G) the 10 is the width of the block reference kept in
    // the record, not a limit on the text or picture. The stock quantities have two decimals, and
    // these count towards the length of 10.
    const Case cases[] = {
        {"Hardver.dbf", "SORSZ", 'N', 9, 0},      {"Hardver.dbf", "MEGNEV", 'C', 35, 0},
        {"Hardver.dbf", "GYARTEV", 'N', 4, 0},    {"Hardver.dbf", "BESZDAT", 'C', 10, 0},
        {"Hardver.dbf", "SZLASZ", 'C', 25, 0},    {"Hardver.dbf", "BAR", 'N', 9, 0},
        {"Hardver.dbf", "LEIRAS", 'M', 10, 0},    {"Hardver.dbf", "FOTO", 'G', 10, 0},
        {"Hardver_Fh.DBF", "EC", 'C', 25, 0},     {"Hardver_elem.dbf", "AKTK", 'N', 10, 2},
        {"Rakt_mozg.DBF", "KESZL", 'N', 10, 2},   {"Rakt_mozg.DBF", "STORNOT", 'L', 1, 0},
        {"Rakt_mozg.DBF", "BEVBIZ", 'C', 15, 0},  {"Rakt_mozg.DBF", "MEGJ", 'M', 10, 0},
        {"Szoftver.dbf", "SOROZSZ", 'C', 45, 0},  {"Szoftver.dbf", "TPF", 'L', 1, 0},
        {"Szamla.DBF", "SZLAKELET", 'C', 10, 0},  {"Szamla.DBF", "SUMBR", 'N', 9, 0},
        {"Szamla_Tet.DBF", "MEGNEV", 'C', 40, 0}, {"Jav_karb.dbf", "DATSORSZ", 'C', 21, 0},
        {"Jav_karb.dbf", "HIBAJ", 'M', 10, 0},    {"Szall.DBF", "BSZLA", 'C', 26, 0},
        {"Szall.DBF", "ADOSZ", 'C', 13, 0},       {"Gyarto.DBF", "KCIM", 'C', 50, 0},
        {"Cimtar.DBF", "WWW", 'C', 40, 0},        {"Irsz.DBF", "TELEP", 'C', 38, 0},
        {"Orsz.dbf", "MEGNEV", 'C', 31, 0},       {"Hinapl.DBF", "TIME", 'C', 5, 0},
        {"Hinapl.DBF", "SZOV", 'C', 50, 0},       {"Hinapl.DBF", "OK", 'L', 1, 0},
        {"Nevn.DBF", "DAT", 'C', 5, 0},           {"M_naplo.DBF", "VEDELEM", 'L', 1, 0},
        {"Config.DBF", "A", 'C', 9, 0},           {"Config.DBF", "C", 'N', 9, 0},
        {"Tmp.dbf", "NUMD", 'N', 9, 0},           {"Stat_tmp.DBF", "ERT", 'N', 9, 0},
        {"Szoftver_tmp.DBF", "NTMP", 'N', 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.field);
        const dbase::FieldDef* f = field(byFile(c.file), c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, c.type);
        EXPECT_GE(f->length, c.minLength);
        EXPECT_EQ(f->decimals, c.decimals);
    }
    // Dates sort as text only in exactly ten characters.
    for (const TableDef& t : catalogue())
        for (const char* name : {"BESZDAT", "HVETDAT", "AKTERTD", "KERTDAT", "SZLAKELET", "TKELET", "FIZHI"})
            if (const dbase::FieldDef* f = field(t, name)) {
                // A table without the field is passed over, so the list can be tried on the whole
                // catalogue. DAT is not in the list because Nevn.DBF uses that name for a shorter
                // month and day text.
                EXPECT_EQ(f->length, 10) << t.fileName << " " << name;
            }
}

// A stored reference (name or copied value) fits in the field that stores it.
TEST(Catalogue, StoredReferencesFit) {
    // One stored reference: file.field receives values taken from sourceFile.sourceField.
    struct Ref {
        const char* file;
        const char* field;
        const char* sourceFile;
        const char* sourceField;
    };
    // The rows form chains. A manufacturer goes from Gyarto.DBF to Hardver.dbf and from there to
    // Jav_karb.dbf, so widening GYART means widening GYARTO in both tables too, and in the
    // software tables that copy it. FERROLMEGN refers to another record of its own table.
    const Ref refs[] = {
        {"Hardver.dbf", "ESZKTIP", "T_Eszktip.dbf", "ESZKTIP"},
        {"Hardver.dbf", "GYARTO", "Gyarto.DBF", "GYART"},
        {"Hardver.dbf", "SZALL", "Szall.DBF", "SZALL"},
        {"Hardver.dbf", "SZLASZ", "Szamla.DBF", "SZLASZ"},
        {"Hardver_tet.dbf", "TIP", "Heszkjtip.dbf", "HESZKJTIP"},
        {"Hardver_Fh.DBF", "NEV", "Felhaszn.dbf", "NEV"},
        {"Hardver_Fh.DBF", "BEOSZT", "Felhaszn.dbf", "BEOSZT"},
        {"Hardver_elem.dbf", "ELEMTIP", "T_Elemtip.dbf", "ELEMTIP"},
        {"Hardver_elem.dbf", "GYARTO", "Gyarto.DBF", "GYART"},
        {"Hardver_elem_tet.dbf", "TIP", "Heljtip.dbf", "HELJTIP"},
        {"Hardver_elem_tet.dbf", "MEGNEV", "Hardver_elem.dbf", "MEGNEV"},
        {"Rakt_mozg.DBF", "MEGN", "Hardver_elem.dbf", "MEGNEV"},
        {"Szoftver.dbf", "SZTIP", "Szoftv_tip.dbf", "SZTIP"},
        {"Szoftver.dbf", "KIADAS", "Szoftv_kiadas.dbf", "KIADAS"},
        {"Szoftver.dbf", "LICTIP", "Szoftv_lictip.dbf", "LICTIP"},
        {"Szoftver.dbf", "MEGYS", "Szoftv_megys.dbf", "MEGYS"},
        {"Szoftver.dbf", "LKONSTR", "Szoftv_lkonstr.dbf", "LKONSTR"},
        {"Szoftver.dbf", "GYARTO", "Gyarto.DBF", "GYART"},
        {"Szoftver.dbf", "SZALL", "Szall.DBF", "SZALL"},
        {"Szoftver.dbf", "FERROLMEGN", "Szoftver.dbf", "MEGNEV"},
        {"Szoftver_szg.dbf", "SZVMEGN", "Szoftver.dbf", "MEGNEV"},
        {"Szoftver_szg.dbf", "SZVVERZIO", "Szoftver.dbf", "VERZIO"},
        {"Szoftver_szg.dbf", "SZVGYARTO", "Szoftver.dbf", "GYARTO"},
        {"Szoftver_szg.dbf", "SZGMEGN", "Hardver.dbf", "MEGNEV"},
        {"Szoftver_elem.dbf", "ELEMMEGN", "Hardver_elem.dbf", "MEGNEV"},
        {"Szamla.DBF", "SZALL", "Szall.DBF", "SZALL"},
        {"Szamla.DBF", "ADOSZ", "Szall.DBF", "ADOSZ"},
        {"Szamla.DBF", "BANKSZLA", "Szall.DBF", "BSZLA"},
        {"Szamla.DBF", "IRSZ", "Szall.DBF", "IRSZAM"},
        {"Szamla.DBF", "TELEP", "Szall.DBF", "TELEP"},
        {"Szamla.DBF", "UTCA", "Szall.DBF", "UTCA"},
        {"Szamla.DBF", "HAZSZ", "Szall.DBF", "HAZSZ"},
        {"Szamla_Tet.DBF", "SZALL", "Szamla.DBF", "SZALL"},
        {"Jav_karb.dbf", "MEGNEV", "Hardver.dbf", "MEGNEV"},
        {"Jav_karb.dbf", "ESZKTIP", "Hardver.dbf", "ESZKTIP"},
        {"Jav_karb.dbf", "GYARTO", "Hardver.dbf", "GYARTO"},
        {"Jav_karb.dbf", "GYARISZ", "Hardver.dbf", "GYARISZ"},
        {"Jav_karb.dbf", "FHE", "Hardver.dbf", "FHE"},
        {"Jav_karb.dbf", "FHI", "Hardver.dbf", "FHI"},
        {"Jav_karb_muv.dbf", "MUVELET", "T_Jav_muv.dbf", "MUVELET"},
        {"Jav_karb_muv.dbf", "FHELEM", "Hardver_elem.dbf", "MEGNEV"},
        {"Jav_karb_muv.dbf", "HELYSZ", "Jav_karb.dbf", "HELYSZ"},
        {"Gyarto.DBF", "ORSZ", "Orsz.dbf", "MEGNEV"},
        {"Szall.DBF", "ORSZ", "Orsz.dbf", "MEGNEV"},
        {"Gyarto.DBF", "TELEP", "Irsz.DBF", "TELEP"},
        {"Cimtar.DBF", "TIP", "T_Ctip.dbf", "CIMTTIP"},
        {"Cimtar.DBF", "TELEP", "Irsz.DBF", "TELEP"},
        {"Tmp.dbf", "CARA", "Cimtar.DBF", "NEV"},
        {"Tmp.dbf", "CARB", "Szamla_Tet.DBF", "MEGNEV"},
    };
    for (const Ref& r : refs) {
        SCOPED_TRACE(std::string(r.file) + " " + r.field);
        const dbase::FieldDef* f = field(byFile(r.file), r.field);
        const dbase::FieldDef* s = field(byFile(r.sourceFile), r.sourceField);
        // Both lookups are asserted, so a field renamed on either side stops the test with the
        // pair named in the trace instead of reading through null.
        ASSERT_NE(f, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(f->type, s->type);
        // Wider than the source is accepted, a shorter field would cut the copied value. With a
        // source of 35 characters, 35 or 40 pass and 34 fails.
        EXPECT_GE(f->length, s->length);
    }
    // The repair key is a date text followed by a device serial.
    EXPECT_GE(field(byFile("Jav_karb.dbf"), "DATSORSZ")->length,
              10 + field(byFile("Hardver.dbf"), "SORSZ")->length);
}

// Staging and scratch copies have the layout of the table whose rows they hold.
TEST(Catalogue, StagingTablesCopyTheirDetailLayout) {
    // Describes a staging table by its difference from the original: the fields left out, and
    // those added, which must stand after all the copied ones.
    struct Copy {
        const char* staging;
        const char* original;
        std::vector<std::string> dropped; // fields of the original the copy does not have
        std::vector<std::string> added;
    };
    // Nine of the ten are exact copies. Only Szoftver_tmp.DBF differs: it lacks CTMP, LEIRAS and
    // FOTO and ends with NTMP, whose type and width are checked in FieldTypesAndEntryWidths. A
    // field added to an original has to be added to its copy at the same place, or be listed as
    // dropped.
    const Copy copies[] = {
        {"Szamla_Tet_Tmp.dbf", "Szamla_Tet.DBF", {}, {}},
        {"Hardver_tet_tmp.DBF", "Hardver_tet.dbf", {}, {}},
        {"Hardver_Fh_tmp.DBF", "Hardver_Fh.DBF", {}, {}},
        {"Hardver_elem_tet_tmp.DBF", "Hardver_elem_tet.dbf", {}, {}},
        {"Szoftver_szg_tmp.DBF", "Szoftver_szg.dbf", {}, {}},
        {"Szoftver_elem_tmp.DBF", "Szoftver_elem.dbf", {}, {}},
        {"Jav_karb_muv_tmp.DBF", "Jav_karb_muv.dbf", {}, {}},
        {"Gyarto_tmp.DBF", "Gyarto.DBF", {}, {}},
        {"Cimtar_Tmp.DBF", "Cimtar.DBF", {}, {}},
        {"Szoftver_tmp.DBF", "Szoftver.dbf", {"CTMP", "LEIRAS", "FOTO"}, {"NTMP"}},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.staging);
        const TableDef& s = byFile(c.staging);
        const TableDef& o = byFile(c.original);
        std::vector<std::string> expected, actual;
        for (const auto& f : o.fields)
            if (std::find(c.dropped.begin(), c.dropped.end(), f.name) == c.dropped.end()) {
                expected.push_back(f.name);
                const dbase::FieldDef* sf = field(s, f.name);
                // The field is found by name first, so a missing one is reported by its name
                // before the comparison of the whole lists.
                ASSERT_NE(sf, nullptr) << f.name;
                EXPECT_EQ(sf->type, f.type) << f.name;
                // Equal lengths are required here, not just sufficient ones as for the stored
                // references: a row must survive the way into the staging table and back.
                EXPECT_EQ(sf->length, f.length) << f.name;
                EXPECT_EQ(sf->decimals, f.decimals) << f.name;
            }
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        for (const auto& f : s.fields)
            actual.push_back(f.name);
        // Comparing the name lists catches what the loop over the original's fields cannot see,
        // namely an extra field in the copy or a different order.
        EXPECT_EQ(actual, expected);
    }
}

TEST(Catalogue, OnlyTheShippedTablesAreReadOnly) {
    std::vector<std::string> readOnly;
    for (const TableDef& t : catalogue())
        if (t.readOnly) readOnly.push_back(t.component);
    // The components are gathered in catalogue order, so the three names must stand here in that
    // order too.
    EXPECT_EQ(readOnly, (std::vector<std::string>{"tbl_Irsz", "tbl_Orsz", "tbl_Nevnap"}));
}

// The text fields that hold dates, checked as calendar dates at the inputs; look-alikes that are not
// date texts (the name days' "MM.dd", the backup log's date and time) are left alone.
TEST(Catalogue, DateTextFieldsAreMarked) {
    // Keyed by the file name as the catalogue spells it. A table that is not listed must have no
    // date fields at all, so a new date field needs its entry here as well as in the catalogue.
    const std::map<std::string, std::set<std::string>> dates = {
        {"Hardver.dbf", {"BESZDAT", "HVETDAT", "AKTERTD"}},
        {"Szoftver.dbf", {"BESZDAT", "HVETDAT", "AKTERTD"}},
        {"Szoftver_tmp.DBF", {"BESZDAT", "HVETDAT", "AKTERTD"}},
        {"Hardver_elem.dbf", {"KERTDAT"}},
        {"Rakt_mozg.DBF", {"DAT"}},
        {"Szamla.DBF", {"SZLAKELET", "TKELET", "FIZHI"}},
        {"Jav_karb.dbf", {"DAT"}},
        {"Jav_karb_muv.dbf", {"DAT"}},
        {"Jav_karb_muv_tmp.DBF", {"DAT"}},
        {"Hinapl.DBF", {"DAT"}},
    };
    for (const store::TableDef& t : store::catalogue()) {
        SCOPED_TRACE(t.fileName);
        const auto it = dates.find(t.fileName);
        const std::set<std::string> expected = it == dates.end() ? std::set<std::string>{} : it->second;
        // Both sides are sets, so the order in which a table lists its date fields does not
        // matter.
        EXPECT_EQ(std::set<std::string>(t.dateFields.begin(), t.dateFields.end()), expected);
        for (const dbase::FieldDef& f : t.fields) {
            // The question is put for every field of the table, not just for the marked ones, so a
            // field wrongly taken for a date fails as well as one overlooked.
            EXPECT_EQ(store::isDateText(t.fileName, f.name), expected.count(f.name) == 1) << f.name;
            if (expected.count(f.name)) {
                EXPECT_EQ(f.type, 'C');
                // Exactly ten characters, the length of "2020.05.01".
                EXPECT_EQ(f.length, 10);
            }
        }
    }
    // File names are matched as the engine resolves them, whatever their letter case.
    EXPECT_TRUE(store::isDateText("HARDVER.DBF", "beszdat"));
    // Both tables have a field DAT, the name that is a date text in Rakt_mozg.DBF and
    // Jav_karb.dbf. The answer therefore depends on the file and the field together, not on the
    // field's name alone.
    EXPECT_FALSE(store::isDateText("Nevn.DBF", "DAT"));
    EXPECT_FALSE(store::isDateText("M_naplo.DBF", "DAT"));
}
