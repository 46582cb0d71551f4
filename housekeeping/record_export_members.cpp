// The register exports as data. Labels, headers and questions are the program's own texts and are
// kept exactly as users have always seen them, slips included ("Tervezett életteratam", "Külföldi cím
// cím", "HW Eelem megn.", "Nettó össesen  ÁFA összesn", the blank of "; Ház szám").
#include "housekeeping/record_export_members.h"

#include "housekeeping/form_names.h"
#include "housekeeping/record_export_dialog.h"
#include "ui/form_host.h"

#include <cstring>
#include <utility>

namespace housekeeping {

namespace {

// Builds one descriptor per register, saying which table is read, which columns go to the CSV file
// and how the text file is laid out. Each builder fills a fresh RecordExportDialogDef, with
// manufacturers and suppliers sharing partner for their common tail, and recordExportMembers
// gathers the results in one static list. The lookup by name and the creation of the dialogs both
// read that list, so a new register needs its builder added there. Titles and field names are
// separate lists tied together by position alone, so a change to one needs the same change in the
// other.
RecordExportDialogDef invoices() {
    RecordExportDialogDef d;
    d.name = form::InvoiceExport;
    d.caption = " Számla adatok exportálása:";
    d.table = "tbl_Szla";
    d.csvHeader = "Szállító;Adószám;Bankszámla szám;Ir. sz.;Település;Utca;Ház szám;Számla szám;Számla kelte;"
                  "Teljesítés kelte;Fizetési határidő;Fizetési mód;Rendelés szám;Szállítólevél szám;"
                  "Kereskedő azonosító;Nettó összesen;ÁFA összesen;Bruttó összesen";
    // The 18 fields answer the 18 titles of csvHeader one for one: the eighth title, "Számla
    // szám", belongs to the eighth field, SZLASZ. A field added or moved here without its title
    // shifts the columns after it under the wrong headings.
    d.csvFields = {"SZALL",    "ADOSZ",   "BANKSZLA",  "IRSZ",    "TELEP",  "UTCA",
                   "HAZSZ",    "SZLASZ",  "SZLAKELET", "TKELET",  "FIZHI",  "FIZMOD",
                   "RENDSZAM", "SZLEVSZ", "KERESKAZ",  "SUMNETT", "SUMAFA", "SUMBR"};
    // The items go to a CSV of their own, so its rows repeat SZALL and SZLASZ; without them an
    // item could not be matched to its invoice. Its header and fields are paired by position too,
    // 12 of each.
    d.followUps = {
        {"_Tet",
         "tbl_Szla_Tet",
         "Számla adatok exportálása elkészült ! Kívánja exportálni a számla tételeket is ?",
         "Szállító;Számla szám;Tétel szám;Cikkszám;Megnevezés;Mennyiség;Egységár;Nettó ár;Áfa %;Áfa;"
         "Bruttó ár;Megjegyzés",
         {"SZALL", "SZLASZ", "TETSZ", "CIKKSZ", "MEGNEV", "MENNY", "EGYSAR", "NETTAR", "AFASZ", "AFA", "BRAR",
          "MEGJ"},
         true}};
    d.layout = TextLayout::Invoice;
    // A column's two numbers add up to the distance to the next title in the header line above it:
    // IRSZ is 4 + 5 = 9, the length of "Ir. sz.  ", and TKELET is 10 + 8 = 18, the length of
    // "Teljesítés kelte  ". The second number is larger where the title is longer than the value.
    // Count characters, not bytes, since the accented letters take more than one byte in UTF-8.
    d.blocks = {
        {"Szállító                                  Adószám        Bankszámla szám           ",
         {{"SZALL", 40, 2}, {"ADOSZ", 13, 2}, {"BANKSZLA", 26}},
         1},
        {"Ir. sz.  Település                                 Utca                       Ház szám ",
         {{"IRSZ", 4, 5}, {"TELEP", 40, 2}, {"UTCA", 25, 2}, {"HAZSZ", 10}},
         1},
        {"Számla szám           Számla kelte  Teljesítés kelte  Fizetési határidő",
         {{"SZLASZ", 20, 2}, {"SZLAKELET", 10, 4}, {"TKELET", 10, 8}, {"FIZHI", 10}},
         1},
        {"Fizetés módja         Rendelés szám         Szállítólevél szám    Kereskedő azonosító",
         {{"FIZMOD", 20, 2}, {"RENDSZAM", 20, 2}, {"SZLEVSZ", 20, 2}, {"KERESKAZ", 10}},
         1},
        {"Nettó össesen  ÁFA összesn  Bruttó összesen", {{"SUMNETT", 15}, {"SUMAFA", 13}, {"SUMBR", 20}}, 2},
    };
    // The same item table as in the follow-up, laid out for the text file. Here one number covers
    // the value and its gap: TETSZ has 10 for "Tét. sz.  " and CIKKSZ 17 for "Cikkszám" plus nine
    // blanks. SZALL and SZLASZ are left out, although the CSV of the items has them.
    d.sections = {{"Számla tételek",
                   "tbl_Szla_Tet",
                   "Tét. sz.  Cikkszám         Megnevezés                                Menny.  Egység ár  "
                   "Nettó ár   ÁFA%  ÁFA        Bruttó ár  Megjegyzés",
                   {{"TETSZ", 10},
                    {"CIKKSZ", 17},
                    {"MEGNEV", 42},
                    {"MENNY", 8},
                    {"EGYSAR", 11},
                    {"NETTAR", 11},
                    {"AFASZ", 6},
                    {"AFA", 11},
                    {"BRAR", 11},
                    {"MEGJ", 20}},
                   true}};
    return d;
}

// The manufacturers and suppliers: their own leading fields, then the address and contact fields and
// the remarks that both keep alike, in plain text blocks.
void partner(RecordExportDialogDef& d, std::vector<const char*> fields, std::vector<ExportLabel> labels) {
    // The 13 shared fields, in the order in which the csvHeader of both callers ends, from
    // "Külföldi cím" to "Egyéb-C". This function does not touch the header, so a field added here
    // needs a title in both manufacturers and suppliers.
    const std::vector<const char*> address = {"KCIM",  "IRSZAM", "TELEP", "UTCA", "HAZSZ", "TEL", "FAX",
                                              "EMAIL", "WWW",    "UINT",  "EA",   "EB",    "EC"};
    // The same 13 fields in the same order, with their texts for the text file. Each label is
    // padded to 19 characters, colon and blank included, and the labels passed in by the callers
    // are padded to the same width; otherwise the values would not line up.
    const std::vector<ExportLabel> addressLabels = {
        {"Külföldi cím cím : ", "KCIM"}, {"Irányító szám    : ", "IRSZAM"}, {"Település        : ", "TELEP"},
        {"Utca             : ", "UTCA"}, {"Ház szám         : ", "HAZSZ"},  {"Telefon          : ", "TEL"},
        {"FAX              : ", "FAX"},  {"E-mail           : ", "EMAIL"},  {"Internet cím     : ", "WWW"},
        {"Ügyintéző        : ", "UINT"}, {"Egyéb - A        : ", "EA"},     {"Egyéb - B        : ", "EB"},
        {"Egyéb - C        : ", "EC"}};
    // The caller's own fields stay in front and the shared ones follow, as in the header. Both
    // vectors are taken by value, so they can be extended here and then moved into the descriptor
    // without touching anything of the caller's.
    fields.insert(fields.end(), address.begin(), address.end());
    labels.insert(labels.end(), addressLabels.begin(), addressLabels.end());
    d.csvFields = std::move(fields);
    d.labels = std::move(labels);
    d.layout = TextLayout::Plain;
    // The remarks are listed as a memo and not among csvFields, so the CSV file has no column for
    // them.
    d.memos = {{"Megjegyzések     : ", "MEGJ"}};
    // Goes with TextLayout::Plain: the flag is set here and in users, the two places that choose
    // that layout, and is left at its default by the other builders.
    d.plain = true;
}

// Three fields of its own plus the 13 that partner appends make 16, the number of titles in
// csvHeader. Name, caption, table and header are set here, the rest by partner.
RecordExportDialogDef manufacturers() {
    RecordExportDialogDef d;
    d.name = form::ManufacturerExport;
    d.caption = " Gyártó adatok exportálása:";
    d.table = "tbl_T_Gyarto";
    d.csvHeader = "Gyártó;HW/SW;Ország;Külföldi cím;Ir. szám;Település;Utca; Ház szám;Telefon;Fax;E-mail;"
                  "Internet cím;Ügyintéző;Egyéb-A;Egyéb-B;Egyéb-C";
    partner(
        d, {"GYART", "HWSW", "ORSZ"},
        {{"Gyártó           : ", "GYART"}, {"HW / SW gyártó   : ", "HWSW"}, {"Ország           : ", "ORSZ"}});
    return d;
}

// Built like the manufacturers, but with six leading fields, the tax numbers and the bank account
// being the additional ones: 6 + 13 = 19, which is again the number of titles in the header.
RecordExportDialogDef suppliers() {
    RecordExportDialogDef d;
    d.name = form::SupplierExport;
    d.caption = " Szállító adatok exportálása:";
    d.table = "tbl_T_Szall";
    d.csvHeader =
        "Szállító;HW/SW;Ország;Adószám;EU Adószám;Bankszámla szám;Külföldi cím;Ir. szám;Település;Utca;"
        " Ház szám;Telefon;Fax;E-mail;Internet cím;Ügyintéző;Egyéb-A;Egyéb-B;Egyéb-C";
    partner(d, {"SZALL", "HWSW", "ORSZ", "ADOSZ", "EUADOSZ", "BSZLA"},
            {{"Szállító         : ", "SZALL"},
             {"HW/SW            : ", "HWSW"},
             {"Ország           : ", "ORSZ"},
             {"Adószám:         : ", "ADOSZ"},
             {"EU Adószám       : ", "EUADOSZ"},
             {"Bankszámla szám  : ", "BSZLA"}});
    return d;
}

// Fills the plain layout by itself, because its fields are not the address block of partner. The
// seven titles, fields and labels run in the same order, and the labels are padded to 12
// characters. There are no memos, follow-ups or sections.
RecordExportDialogDef users() {
    RecordExportDialogDef d;
    d.name = form::UserExport;
    d.caption = "Felhasználó adatok exportálása:";
    d.table = "tbl_T_Felhaszn";
    d.csvHeader = "Név;Beosztás;Telefon;E-mail;Egyéb-A;Egyéb-B;Egyéb-C";
    d.csvFields = {"NEV", "BEOSZT", "TEL", "EMAIL", "EA", "EB", "EC"};
    d.layout = TextLayout::Plain;
    d.labels = {{"Név       : ", "NEV"},   {"Beosztás  : ", "BEOSZT"}, {"Telefon   : ", "TEL"},
                {"Email     : ", "EMAIL"}, {"Egyéb - A : ", "EA"},     {"Egyéb - B : ", "EB"},
                {"Egyéb - C : ", "EC"}};
    d.plain = true;
    return d;
}

RecordExportDialogDef devices() {
    RecordExportDialogDef d;
    d.name = form::DeviceExport;
    d.caption = "Hardver eszköz adatok exportálása:";
    d.table = "tbl_Hardver";
    d.csvHeader =
        "Sorszám;Megnevezés;Eszköz típus;Gyártó;Gyári szám;Gyártás éve;Beszerzés dátuma;Besz.-i biz. száma;"
        "Szállító;Beszerzési ár;Számviteli azonosító;Haszn.-ba vét. dátuma;Tervezett élettartam;"
        "Akt. érték;Akt. ért. sz. dátuma;Számvit.-i érték;FH - Egység;FH - Iroda";
    d.csvFields = {"SORSZ", "MEGNEV", "ESZKTIP", "GYARTO", "GYARISZ", "GYARTEV", "BESZDAT", "SZLASZ", "SZALL",
                   "BAR",   "SZAZON", "HVETDAT", "TERVEL", "AKTERT",  "AKTERTD", "SZERT",   "FHE",    "FHI"};
    // The order matters: the second question opens by saying that the export of the
    // characteristics is complete, so it reads correctly only after the first follow-up. Both
    // files begin with SORSZ, which links each row to its device.
    d.followUps = {
        {"_Jell",
         "tbl_Hardver_tet",
         "Hardver adatok exportálása elkészült ! Kívánja exportálni a hardver jellemzőket is ?",
         "Sorszám;Jellemző;Jellemző értéke",
         {"SORSZ", "TIP", "ERT"},
         true},
        {"_Felh",
         "tbl_Hardver_fh",
         "Hardver jellemzők exportálása elkészült ! Kívánja exportálni a hardver felhasználók adatait is ?",
         "Sorszám;Név;Beosztás;Telefon;E-mail;Egyéb - A;Egyéb - B;Egyéb - C",
         {"SORSZ", "NEV", "BEOSZT", "TEL", "EMAIL", "EA", "EB", "EC"},
         true},
    };
    d.layout = TextLayout::Sections;
    // The labels cover the same 18 fields as csvFields, in the same order, each padded to 24
    // characters so that the values start in one column.
    d.labels = {{"Sorszám               : ", "SORSZ"},   {"Megnevezés            : ", "MEGNEV"},
                {"Eszköz típus          : ", "ESZKTIP"}, {"Gyártó                : ", "GYARTO"},
                {"Gyári szám            : ", "GYARISZ"}, {"Gyártás éve           : ", "GYARTEV"},
                {"Beszerzés dátuma      : ", "BESZDAT"}, {"Beszerzési biz. száma : ", "SZLASZ"},
                {"Szállító              : ", "SZALL"},   {"Beszerzési ár         : ", "BAR"},
                {"Számviteli azonosító  : ", "SZAZON"},  {"Haszn.-ba vét. dátuma : ", "HVETDAT"},
                {"Tervezett életteratam : ", "TERVEL"},  {"Aktuális érték        : ", "AKTERT"},
                {"Akt. ért. sz. dátuma  : ", "AKTERTD"}, {"Számviteli érték      : ", "SZERT"},
                {"Felh. helye - Egység  : ", "FHE"},     {"Felh. helye - Iroda   : ", "FHI"}};
    // The long description appears here only; csvFields has no LEIRAS, so it does not reach the
    // CSV file.
    d.memos = {{"Egyéb leírás          : ", "LEIRAS"}};
    // These read the two tables of the follow-ups but show less of them: the users' section has
    // name, post and telephone, while EMAIL, EA, EB and EC are found only in the "_Felh" file. The
    // widths again equal the padded titles, 27 for "Név" with its 24 blanks.
    d.sections = {
        {"Hardver eszköz jellemzők",
         "tbl_Hardver_tet",
         "Jellemző              Jellemző értéke     ",
         {{"TIP", 22}, {"ERT", 20}},
         true},
        {"Hardver eszköz felhasználók",
         "tbl_Hardver_fh",
         "Név                        Beosztás                   Telefon        ",
         {{"NEV", 27}, {"BEOSZT", 27}, {"TEL", 15}},
         false},
    };
    return d;
}

RecordExportDialogDef elements() {
    RecordExportDialogDef d;
    d.name = form::ElementExport;
    d.caption = "Hardver elem adatok exportálása:";
    d.table = "tbl_Hardver_elem";
    d.csvHeader = "Megnevezés;Elem típus;Gyártó;Gyári szám;Gyártás éve;Utolsó besz.-i ár;Akt. készlet;"
                  "Készl. ért. ut. besz.-i áron;Készl. ért. sz. dátuma;Utolsó rakt.-i tét. sz.";
    d.csvFields = {"MEGNEV", "ELEMTIP", "GYARTO", "GYARISZ", "GYARTEV",
                   "BAR",    "AKTK",    "KERT",   "KERTDAT", "RTTSZ"};
    // This register has no SORSZ, so the characteristics are tied to their element by its name,
    // MEGNEV.
    d.followUps = {
        {"_Jell",
         "tbl_Hardver_elem_tet",
         "Hardver elem adatok exportálása elkészült ! Kívánja exportálni a hardver elem jellemzőket is ?",
         "Megnevezés;Jellemző;Jellemző értéke",
         {"MEGNEV", "TIP", "ERT"},
         true}};
    d.layout = TextLayout::Sections;
    // Nine labels against ten CSV fields: RTTSZ, the last column of the CSV file, has no line in
    // the text file.
    d.labels = {
        {"Megnevezés                    : ", "MEGNEV"},  {"Elem típus                    : ", "ELEMTIP"},
        {"Gyártó                        : ", "GYARTO"},  {"Gyári szám                    : ", "GYARISZ"},
        {"Gyártás éve                   : ", "GYARTEV"}, {"Utolsó beszerzési ár          : ", "BAR"},
        {"Aktuális készlet              : ", "AKTK"},    {"Készl. ért. ut. besz.-i áron  : ", "KERT"},
        {"Készlet érték számítás dátuma : ", "KERTDAT"}};
    d.memos = {{"Egyéb leírás                  : ", "LEIRAS"}};
    d.sections = {{"Hardver eszköz jellemzők",
                   "tbl_Hardver_elem_tet",
                   "Jellemző              Jellemző értéke     ",
                   {{"TIP", 22}, {"ERT", 20}},
                   true}};
    return d;
}

RecordExportDialogDef software() {
    RecordExportDialogDef d;
    d.name = form::SoftwareExport;
    d.caption = "Szoftver adatok exportálása:";
    d.table = "tbl_Szoftver";
    d.csvHeader =
        "Sorszám;Gyártó;Megnevezés;Típus;Verzió;Kiadás;Nyelv;Sorozatszám;Teljes / Frissítés;"
        "Frissítés erről - Sorszám;Frissítés erről - Megnevezés;Licenc típus;Licencek száma;Mértékegység;"
        "Licenc konstrukció;Besz.-i biz. száma;Beszerzés dátuma;Szállító;Besz.-i ár;Számviteli az.;"
        "Haszn.-ba vétel dátuma;Terv. élettartam;Akt. érték;Akt. ért. sz. dátuma;Számviteli érték;"
        "Egyéb - A;Egyéb - B";
    // 27 fields for 27 titles. FERROLSSZ and FERROLMEGN name the software that an update starts
    // from and must stay next to each other, as their two titles do.
    d.csvFields = {"SORSZ",   "GYARTO", "MEGNEV",    "SZTIP",      "VERZIO", "KIADAS", "NYELV",
                   "SOROZSZ", "TPF",    "FERROLSSZ", "FERROLMEGN", "LICTIP", "LICSZ",  "MEGYS",
                   "LKONSTR", "SZLASZ", "BESZDAT",   "SZALL",      "BAR",    "SZAZON", "HVETDAT",
                   "TERVEL",  "AKTERT", "AKTERTD",   "SZERT",      "EA",     "EB"};
    // As with the devices, the second question refers to the first file as finished, so the two
    // entries cannot be swapped without rewording them. Each file repeats SZVSORSZ and SZVMEGN to
    // say which software a row belongs to.
    d.followUps = {
        {"_Teszk",
         "tbl_Szoftver_szg",
         "Szoftver adatok exportálása elkészült ! Kívánja exportálni a társított hardver eszközöket is ?",
         "Szoftver sorsz.;Szoftver megn.;HW Eszköz sorsz.;HW Eszköz megn.",
         {"SZVSORSZ", "SZVMEGN", "SZGSORSZ", "SZGMEGN"},
         false},
        {"_Telem",
         "tbl_Szoftver_elem",
         "A társított hardver eszközök exportálása elkészült ! Kívánja exportálni a társított hardver elemek "
         "adatait is ?",
         "Szoftver sorsz.;Szoftver megn.;HW Eelem megn.",
         {"SZVSORSZ", "SZVMEGN", "ELEMMEGN"},
         false},
    };
    d.layout = TextLayout::Sections;
    d.labels = {
        {"Sorszám                    : ", "SORSZ"},      {"Gyártó                     : ", "GYARTO"},
        {"Megnevezés                 : ", "MEGNEV"},     {"Típus                      : ", "SZTIP"},
        {"Verzió                     : ", "VERZIO"},     {"Kiadás                     : ", "KIADAS"},
        {"Nyelv                      : ", "NYELV"},      {"Sorozatszám                : ", "SOROZSZ"},
        {"Teljes / Frissítés         : ", "TPF"},        {"Frissítés erről s. sz.     : ", "FERROLSSZ"},
        {"Frissítés erről megnevezés : ", "FERROLMEGN"}, {"Licenc típus               : ", "LICTIP"},
        {"Licencek száma             : ", "LICSZ"},      {"Licenc mértékegység        : ", "MEGYS"},
        {"Licenc konstrukció         : ", "LKONSTR"},    {"Beszerzési bizonylat száma : ", "SZLASZ"},
        {"Beszerzés dátuma           : ", "BESZDAT"},    {"Szállító                   : ", "SZALL"},
        {"Beszerzési ár              : ", "BAR"},        {"Számviteli azonosító       : ", "SZAZON"},
        {"Használatba vétel dátuma   : ", "HVETDAT"},    {"Tervezett élettartam       : ", "TERVEL"},
        {"Aktuális érték             : ", "AKTERT"},     {"Aktuális érték sz. dátuma  : ", "AKTERTD"},
        {"Számviteli érték           : ", "SZERT"},      {"Egyéb - A                  : ", "EA"},
        {"Egyéb - B                  : ", "EB"}};
    d.memos = {{"Egyéb leírás               : ", "LEIRAS"}};
    // The linked devices and elements without the SZVSORSZ and SZVMEGN of the CSV files. SZGSORSZ
    // takes 11 characters, "Sorszám" and four blanks; the last column of each section needs no
    // padded title, as nothing follows it.
    d.sections = {
        {"Társított Hardver Eszközök",
         "tbl_Szoftver_szg",
         "Sorszám    Megnevezés",
         {{"SZGSORSZ", 11}, {"SZGMEGN", 35}},
         true},
        {"Társított Hardver Elemek", "tbl_Szoftver_elem", "Megnevezés", {{"ELEMMEGN", 35}}, false},
    };
    return d;
}

RecordExportDialogDef repairs() {
    RecordExportDialogDef d;
    d.name = form::RepairExport;
    d.caption = "Javítás / karbantartás adatok exportálása:";
    d.table = "tbl_Jav_karb";
    d.csvHeader = "Sorszám;Megnevezés;Eszköz típus;Gyártó;Gyártás éve;Gyári szám;Felhasználás helye - Egység;"
                  "Felhasználás helye - Iroda;Dátum;Helyszín;Javítás;Karbantartás;Tervezett karbantartás;"
                  "Felhasznált munkaóra;Egyéb - A;Egyéb - B;Egyéb - C;Állapot a javítás után;"
                  "További vizsgálat szükséges;Javítást végezte - A;Javítást végezte - B";
    // GYARTEV comes before GYARISZ here, the reverse of devices, and both the header and the
    // labels below follow that order. Copying the device list over would put serial numbers under
    // "Gyártás éve".
    d.csvFields = {"SORSZ", "MEGNEV", "ESZKTIP", "GYARTO", "GYARTEV",  "GYARISZ", "FHE",
                   "FHI",   "DAT",    "HELYSZ",  "JAV",    "KARB",     "TKARB",   "FMUNKO",
                   "EA",    "EB",     "EC",      "ALLJU",  "TVIZSGSZ", "JAVVEGA", "JAVVEGB"};
    // "_műv" is the one follow-up name with a letter outside ASCII, and "ű" is not in Latin-1
    // either, so this text has to be read as UTF-8, unlike the form names, which
    // createRecordExportDialogs reads as Latin-1.
    d.followUps = {{"_műv",
                    "tbl_Jav_karb_muv",
                    "Javítás / karbantartás adatok exportálása elkészült ! Kívánja exportálni a javítás / "
                    "karbantartás műveleteket is ?",
                    "Sorszám;Dátum;Helyszín;Elvégzett művelet;Egyéb leírás a művelethez;Eredmény;"
                    "Felhasznált hardver elem",
                    {"SORSZ", "DAT", "HELYSZ", "MUVELET", "EGYEB", "EREDM", "FHELEM"},
                    true}};
    d.layout = TextLayout::Sections;
    d.labels = {{"Sorszám                     : ", "SORSZ"},    {"Megnevezés                  : ", "MEGNEV"},
                {"Eszköz típus                : ", "ESZKTIP"},  {"Gyártó                      : ", "GYARTO"},
                {"Gyártás éve                 : ", "GYARTEV"},  {"Gyári szám                  : ", "GYARISZ"},
                {"Felhasználás helye - Egység : ", "FHE"},      {"Felhasználás helye - Iroda  : ", "FHI"},
                {"Dátum                       : ", "DAT"},      {"Helyszín                    : ", "HELYSZ"},
                {"Javítás                     : ", "JAV"},      {"Karbantartás                : ", "KARB"},
                {"Tervezett karbantartás      : ", "TKARB"},    {"Felhasznált munkaóra        : ", "FMUNKO"},
                {"Egyéb - A                   : ", "EA"},       {"Egyéb - B                   : ", "EB"},
                {"Egyéb - C                   : ", "EC"},       {"Állapot a javítás után      : ", "ALLJU"},
                {"További vizsgálat szükséges : ", "TVIZSGSZ"}, {"Javítást végezte - A        : ", "JAVVEGA"},
                {"Javítást végezte - B        : ", "JAVVEGB"}};
    // Two memos, the symptom of the fault and then the description; neither is among csvFields, so
    // both are found in the text file only.
    d.memos = {{"Hiba jelenség               : ", "HIBAJ"}, {"Egyéb leírás                : ", "LEIRAS"}};
    // Unlike the other sections, this one keeps its SORSZ column. The widths follow the joined
    // header literal: "Sorszám " is 8, "Dátum" with six blanks 11 and "Eredmény " 9, so a changed
    // title must keep its padded length.
    d.sections = {
        {"Elvégzett javítási / karbantartási műveletek",
         "tbl_Jav_karb_muv",
         "Sorszám Dátum      Helyszín             Elvégzett művelet         Egyéb leírás         Eredmény "
         "Felhasznált Hardver elem           ",
         {{"SORSZ", 8},
          {"DAT", 11},
          {"HELYSZ", 21},
          {"MUVELET", 26},
          {"EGYEB", 21},
          {"EREDM", 9},
          {"FHELEM", 35}},
         true}};
    return d;
}

} // namespace

const std::vector<RecordExportDialogDef>& recordExportMembers() {
    // Built on the first call and kept until the program ends; the language makes that first
    // initialisation safe between threads. Since the vector is const and never grows, references
    // and pointers to its elements stay valid, which recordExportMember relies on.
    static const std::vector<RecordExportDialogDef> members{
        invoices(), manufacturers(), suppliers(), users(), devices(), elements(), software(), repairs()};
    return members;
}

const RecordExportDialogDef* recordExportMember(const char* name) {
    // Compares the names byte by byte, so case matters and "form62" would not find "Form62". The
    // name must not be null, as strcmp has no answer for that. The result points into the static
    // list and is not the caller's to delete.
    for (const auto& d : recordExportMembers())
        if (std::strcmp(d.name, name) == 0) return &d;
    return nullptr;
}

void createRecordExportDialogs(ui::FormHost& host) {
    // Each descriptor lives in the static list, so it is still there whenever the host builds the
    // dialog from it, and the dialog then holds its own def_. The name is decoded as Latin-1, so
    // form names should stay plain ASCII.
    for (const auto& d : recordExportMembers())
        host.createLater<RecordExportDialog>(QString::fromLatin1(d.name), d);
}

} // namespace housekeeping
