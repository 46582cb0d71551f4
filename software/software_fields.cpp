// The software record's controls, labels and fields in tab order.
#include "software/software_fields.h"

namespace software {

// The order of the entries is the tab order, and the prefix of each control name decides which
// widget the record view makes. The list is built once, so references to its entries stay valid.
const std::vector<SoftwareField>& softwareFields() {
    // Entries are positional, and values left off the end take the struct's defaults. DBEdit7 has
    // no lookup, is typed into, is required and takes at most 4 digits, so up to 9999. A lookup
    // names the record's field first and the list's own column last, and the two can differ:
    // GYARTO is filled from column GYART of tbl_T_Gyarto. A read-only entry stays locked even in
    // Editing.
    static const std::vector<SoftwareField> fields = {
        {"DBEdit19", "Sorszám", "SORSZ", nullptr, nullptr, true},
        {"DBEdit1", "Megnevezés", "MEGNEV", nullptr, nullptr, false, true},
        {"DBLookupComboBox1", "Szoftver típus", "SZTIP", "tbl_T_Szoftv_tip", "SZTIP", false, true},
        {"DBLookupComboBox2", "Gyártó", "GYARTO", "tbl_T_Gyarto", "GYART"},
        {"DBEdit2", "Verzió", "VERZIO"},
        {"DBLookupComboBox6", "Kiadás", "KIADAS", "tbl_T_Szoftv_kiadas", "KIADAS"},
        {"DBEdit3", "Nyelv", "NYELV"},
        {"DBEdit4", "Sorozatszám", "SOROZSZ"},
        {"DBCheckBox1", "Teljes / Frissítés", "TPF"},
        {"DBEdit5", "Frissítés esetén frissítés erről", "FERROLSSZ", nullptr, nullptr, true},
        {"DBEdit6", "", "FERROLMEGN", nullptr, nullptr, true},
        {"DBLookupComboBox9", "Licenc típus", "LICTIP", "tbl_T_Szoftv_lictip", "LICTIP", false, true},
        {"DBEdit7", "Licencek száma", "LICSZ", nullptr, nullptr, false, true, 4},
        {"DBLookupComboBox7", "Mérték egység", "MEGYS", kUnitTable, kUnitField, false, true},
        {"DBLookupComboBox8", "Licenc konstrukció", "LKONSTR", "tbl_T_Szoftv_lkonstr", "LKONSTR", false,
         true},
        {"DBEdit8", "Beszerzési bizonylat száma", "SZLASZ"},
        {"DBEdit9", "Besz. dátuma", "BESZDAT"},
        {"DBLookupComboBox10", "Szállító", "SZALL", "tbl_T_Szall", "SZALL"},
        {"DBEdit10", "Besz.-i ár", "BAR", nullptr, nullptr, false, false, 9},
        {"DBEdit11", "Számviteli azonosító (pl. leltári szám)", "SZAZON"},
        {"DBEdit12", "Haszn.-ba vétel dátuma", "HVETDAT"},
        {"DBEdit13", "Tervezett élettartam", "TERVEL", nullptr, nullptr, false, false, 4},
        {"DBEdit14", "Aktuális érték", "AKTERT", nullptr, nullptr, true},
        {"DBEdit15", "Aktuális érték számítás dátuma", "AKTERTD", nullptr, nullptr, true},
        {"DBEdit16", "Számviteli érték", "SZERT", nullptr, nullptr, false, false, 9},
        {"DBEdit17", "Egyéb - A", "EA"},
        {"DBEdit18", "Egyéb - B", "EB"},
        {"DBMemo1", "Egyéb leírás", "LEIRAS"},
    };
    return fields;
}

} // namespace software
