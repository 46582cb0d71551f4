/*
 * Builds the definitions of four record browse forms and four tabular ones over the same four
 * tables, and queues the forms in the host. Small helpers turn literals into fields, columns and
 * captions, and one function per form combines them into a complete definition. The lists of
 * definitions are built afresh on each call and nothing is kept between calls. createBrowseForms
 * is where data and program meet: it finds the table each definition names and passes definition,
 * table and host on together, so the data module has to exist by then.
 */
#include "masterdata/browse_members.h"

#include "masterdata/form_names.h"
#include "masterdata/form_parts.h"
#include "masterdata/reports.h"

#include "ui/form_host.h"

#include <initializer_list>

namespace masterdata {

namespace {

// The label is decoded as UTF-8 because the captions hold accented letters. The other members keep
// their defaults, so a caller that needs a link or a required field sets that on the returned
// value.
BrowseField plain(std::string field, const char* label) {
    BrowseField f;
    f.field = std::move(field);
    f.label = QString::fromUtf8(label);
    return f;
}

// The object name is passed in because it cannot be worked out from the field's position: e-mail
// is the eleventh field of the manufacturer form but is named DBEdit9, while in the directory form
// DBEdit9 is indeed the ninth.
BrowseField linkField(std::string field, const char* label, const char* objectName, LinkKind kind,
                      const char* hint) {
    BrowseField f = plain(std::move(field), label);
    f.objectName = QString::fromLatin1(objectName);
    f.link = kind;
    f.hint = QString::fromUtf8(hint);
    return f;
}

// Shared by the manufacturer, supplier and user forms. The directory form passes its own texts,
// which mention the double click.
constexpr const char* kMailHint = "E-mail üzenet küldése a megadott címre !";
constexpr const char* kWebHint = "Internet cím behívása böngésző programba !";

// A browse form's instance name (its class name follows from it), window caption and data-module table.
template <class Def> Def formDef(const char* instanceName, const char* caption, std::string table) {
    // Def needs a default constructor and these three members, which lets both kinds of form share
    // the template. It cannot be deduced from the arguments, so callers name it explicitly.
    Def d;
    d.instanceName = QString::fromLatin1(instanceName);
    d.caption = QString::fromUtf8(caption);
    d.table = std::move(table);
    return d;
}

// A record browse form over `table` whose filter button shows `filterForm`.
BrowseFormDef browseDef(const char* instanceName, const char* caption, std::string table,
                        const char* printHint, const char* filterHint, const char* filterForm) {
    // The result is still incomplete: the fields and the print settings have to be added by the
    // function of the form.
    auto d = formDef<BrowseFormDef>(instanceName, caption, std::move(table));
    d.printHint = QString::fromUtf8(printHint);
    d.filterHint = QString::fromUtf8(filterHint);
    d.filterForm = QString::fromLatin1(filterForm);
    return d;
}

// The record printed by the list report filtered to its key.
void printByKey(BrowseFormDef& d, std::string reportName, std::string keyField, const char* printTitle) {
    // The mode is set together with the report, key and title that belong to it, so a form cannot
    // end up with one and not the others. In the three forms that call this the key is also the
    // first field shown.
    d.print = RecordPrint::KeyFilter;
    d.reportName = std::move(reportName);
    d.keyField = std::move(keyField);
    d.printTitle = QString::fromUtf8(printTitle);
}

// The address, contact and other lines shared by the manufacturer and supplier forms.
void addContactFields(std::vector<BrowseField>& fields, const char* mailEdit, const char* webEdit) {
    // Appends to what is there, so the form's own fields have to be assigned first; an assignment
    // to the vector afterwards would drop these fourteen lines. The e-mail and web object names
    // are parameters because the two forms number them differently.
    fields.push_back(plain("KCIM", "Külföldi cím"));
    fields.push_back(plain("IRSZAM", "Ir. szám"));
    fields.push_back(plain("TELEP", "Település"));
    fields.push_back(plain("UTCA", "Utca"));
    fields.push_back(plain("HAZSZ", "Ház szám"));
    fields.push_back(plain("TEL", "Telefon"));
    fields.push_back(plain("FAX", "Fax"));
    fields.push_back(linkField("EMAIL", "E-mail", mailEdit, LinkKind::Mail, kMailHint));
    fields.push_back(linkField("WWW", "Internet cím", webEdit, LinkKind::Web, kWebHint));
    fields.push_back(plain("UINT", "Ügyintéző"));
    fields.push_back(plain("EA", "Egyéb - A"));
    fields.push_back(plain("EB", "Egyéb - B"));
    fields.push_back(plain("EC", "Egyéb - C"));
    fields.push_back(plain("MEGJ", "Megjegyzések /Leírások/"));
}

BrowseFormDef manufacturerBrowse() {
    BrowseFormDef d = browseDef(form::ManufacturerBrowse, "Gyártó adatok áttekintése:", "tbl_T_Gyarto",
                                "Nyomtatás|Gyártó adatainak nyomtatása !",
                                "Szűrés|Gyártó adatsorok szűrése !", form::ManufacturerFilter);
    // Three own fields plus the fourteen shared ones make seventeen, in the order of the vector.
    d.fields = {plain("GYART", "Név"), plain("ORSZ", "Ország"), plain("HWSW", "HW/SW gyárt.")};
    addContactFields(d.fields, "DBEdit9", "DBEdit10");
    printByKey(d, "TQuickReport77", "GYART", "Tárolt Gyártó Adatai");
    return d;
}

BrowseFormDef supplierBrowse() {
    BrowseFormDef d = browseDef(form::SupplierBrowse, "Szállító adatok áttekintése:", "tbl_T_Szall",
                                "Nyomtatás|Szállító adatainak nyomtatása !",
                                "Szűrés|Szállító adatsorok szűrése !", form::SupplierFilter);
    // Three more fields than the manufacturer form has (ADOSZ, EUADOSZ, BSZLA) come before the
    // shared lines. The object names of the links below move by the same three, from DBEdit9 and
    // DBEdit10 to DBEdit12 and DBEdit13.
    d.fields = {plain("SZALL", "Név"),     plain("ORSZ", "Ország"),        plain("HWSW", "HHW/SW Sz."),
                plain("ADOSZ", "Adószám"), plain("EUADOSZ", "EU Adószám"), plain("BSZLA", "Bankszámla szám")};
    addContactFields(d.fields, "DBEdit12", "DBEdit13");
    printByKey(d, "TQuickReport80", "SZALL", "Tárolt Szállító Adatai");
    return d;
}

BrowseFormDef userBrowse() {
    BrowseFormDef d = browseDef(form::UserBrowse, "Felhasználók adatainak áttekintése:", "tbl_T_Felhaszn",
                                "Nyomtatás|Felhasználó adatainak nyomtatása !",
                                "Szűrés|Felhasználó adatsorok szűrése !", form::UserFilter);
    // Listed in full rather than through addContactFields, which would add address, fax and web
    // fields that this form does not show.
    d.fields = {plain("NEV", "Név"),      plain("BEOSZT", "Beosztás"),
                plain("TEL", "Telefon"),  linkField("EMAIL", "E-mail", "DBEdit4", LinkKind::Mail, kMailHint),
                plain("EA", "Egyéb - A"), plain("EB", "Egyéb - B"),
                plain("EC", "Egyéb - C")};
    printByKey(d, "TQuickReport82", "NEV", "Tárolt Felhasználó Adatai");
    return d;
}

BrowseFormDef directoryBrowse() {
    BrowseFormDef d =
        browseDef(form::DirectoryBrowse, " Címtár megjelenítés:", "tbl_Cimtar",
                  "Nyomtatás|Adatok nyomtatása !", "Szűrés|Címtár szűrése !", form::DirectoryFilter);
    // Built apart from the list because the flag has to be set before the value is copied into it.
    BrowseField name = plain("NEV", "Név");
    name.required = true;
    // The shared contact lines do not fit here: this table's postal code is IRSZ, not IRSZAM, and
    // its long text is LEIRAS, not MEGJ.
    d.fields = {name,
                plain("TIP", "Típus"),
                plain("IRSZ", "Ir. szám"),
                plain("TELEP", "Település"),
                plain("UTCA", "Utca"),
                plain("HAZSZ", "Ház szám"),
                plain("TEL", "Telefon"),
                plain("FAX", "Fax"),
                linkField("EMAIL", "E-mail", "DBEdit9", LinkKind::Mail,
                          "E-mail küldése a megadott címre|Dupla click: E-mail küldése a megadott címre !"),
                linkField("WWW", "Internet", "DBEdit10", LinkKind::Web,
                          "Cím behívása Internet Explorerbe|Dupla click: Cím behívása Internet Explorerbe !"),
                plain("EA", "Egyéb - A"),
                plain("EB", "Egyéb - B"),
                plain("EC", "Egyéb -C"),
                plain("LEIRAS", "Leírás")};
    d.filterButtonFirst = true;
    // The two link hints above tell the user to double-click, so trigger and texts have to change
    // together.
    d.linkTrigger = LinkTrigger::DoubleClick;
    d.reportEmptyLinks = false;
    // This mode goes with the scratch table and its caption set below instead of a key. printByKey
    // is therefore not used, and keyField and printTitle keep their defaults.
    d.print = RecordPrint::ScratchCopy;
    d.reportName = "TQuickReport191";
    d.scratchTable = "tbl_Cimtar_tmp";
    d.scratchCaption = QStringLiteral("Tmp_Cimtar:");
    return d;
}

// --- Tabular forms ---------------------------------------------------------------------------------

GridItem col(std::string field, const char* title, const char* popup = nullptr) {
    // Without a popup text an empty string is passed on; the null pointer itself goes no further.
    return gridColumn(std::move(field), QString::fromUtf8(title),
                      popup ? QString::fromUtf8(popup) : QString());
}

// A tabular form over `table`; "Normál" opens `normalForm`, the filter button `filterForm` (none when
// it is empty).
GridBrowseFormDef gridDef(const char* instanceName, const char* caption, std::string table,
                          std::vector<GridItem> items, const char* normalForm, const char* filterForm = "",
                          const char* filterHint = "") {
    // Leaving out the last two arguments gives an empty filter form and hint, as directoryGrid
    // does; the other three grids name the same filter form as their record form.
    auto d = formDef<GridBrowseFormDef>(instanceName, caption, std::move(table));
    d.items = std::move(items);
    d.normalForm = QString::fromLatin1(normalForm);
    d.filterForm = QString::fromLatin1(filterForm);
    d.filterHint = QString::fromUtf8(filterHint);
    return d;
}

// The address and contact columns that manufacturers and suppliers share, Ir. szám to Internet cím.
std::vector<GridItem> partnerAddressColumns() {
    // Has one separator inside but none at either end, so each caller decides how the block is set
    // off. KCIM is left to the callers too, because only the manufacturer grid puts a separator
    // between it and the postal code.
    return {col("IRSZAM", "Ir. szám"), col("TELEP", "Település"), col("UTCA", "Utca"),
            col("HAZSZ", "Ház szám"),  popupSeparator(),          col("TEL", "Telefon"),
            col("FAX", "Fax"),         col("EMAIL", "E-mail"),    col("WWW", "Internet cím")};
}

// Concatenates the parts in the given order and adds no separators of its own. The elements of an
// initializer list are const, so the items are copied rather than moved, and an empty part
// contributes nothing.
std::vector<GridItem> joined(std::initializer_list<std::vector<GridItem>> parts) {
    std::vector<GridItem> all;
    for (const std::vector<GridItem>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

GridBrowseFormDef manufacturerGrid() {
    // The first part ends in a separator, which divides KCIM from the address block; UINT follows
    // WWW directly, without one.
    return gridDef(form::ManufacturerGrid, "Gyártó adatok áttekintése /táblázatos/:", "tbl_T_Gyarto",
                   joined({{col("GYART", "Gyártó"), col("HWSW", "HW/SW gyártó"), popupSeparator(),
                            col("ORSZ", "Ország"), col("KCIM", "Külföldi cím"), popupSeparator()},
                           partnerAddressColumns(),
                           {col("UINT", "Ügyintéző"), popupSeparator(), col("EA", "Egyéb - A"),
                            col("EB", "Egyéb - B"), col("EC", "Egyéb - C")}}),
                   form::ManufacturerBrowse, form::ManufacturerFilter, "Szűrés|Gyártó adatok szűrése !");
}

GridBrowseFormDef supplierGrid() {
    // The other way round from the manufacturer grid: KCIM runs straight into the address block,
    // and the last part opens with a separator that divides WWW from UINT.
    return gridDef(form::SupplierGrid, "Szállító adatok áttekintése /táblázatos/:", "tbl_T_Szall",
                   joined({{col("SZALL", "Szállító"), col("HWSW", "HW/SW száll."), popupSeparator(),
                            col("ORSZ", "Ország"), popupSeparator(), col("ADOSZ", "Adószám"),
                            col("EUADOSZ", "EU Adószám"), col("BSZLA", "Bankszámla szám"), popupSeparator(),
                            col("KCIM", "Külföldi cím")},
                           partnerAddressColumns(),
                           {popupSeparator(), col("UINT", "Ügyintéző"), popupSeparator(),
                            col("EA", "Egyéb - A"), col("EB", "Egyéb - B"), col("EC", "Egyéb - C")}}),
                   form::SupplierBrowse, form::SupplierFilter, "Szűrés|Szállító adatok szűrése !");
}

GridBrowseFormDef userGrid() {
    // EA, EB and EC bypass col(): their title is empty and the text goes into the popup argument
    // instead, whereas col() as used here fills the title and leaves the popup empty.
    return gridDef(form::UserGrid, "Felhasználó adatok keresése:", "tbl_T_Felhaszn",
                   {col("NEV", "Név"), col("BEOSZT", "Beosztás"), popupSeparator(), col("TEL", "Telefon"),
                    col("EMAIL", "E-mail"), popupSeparator(),
                    gridColumn("EA", {}, QStringLiteral("Egyéb - A")),
                    gridColumn("EB", {}, QStringLiteral("Egyéb - B")),
                    gridColumn("EC", {}, QStringLiteral("Egyéb - C"))},
                   form::UserBrowse, form::UserFilter, "Szűrés|Felhasználó adatok szűrése !");
}

GridBrowseFormDef directoryGrid() {
    // The long text LEIRAS, which the record form shows, has no column here.
    GridBrowseFormDef d =
        gridDef(form::DirectoryGrid, " Címtár megjelenítés - Táblázatos:", "tbl_Cimtar",
                {col("NEV", "Név"), popupSeparator(), col("TIP", "Típus"), popupSeparator(),
                 col("IRSZ", "Ir. szám"), col("TELEP", "Település"), col("UTCA", "Utca"),
                 col("HAZSZ", "Ház szám"), popupSeparator(), col("TEL", "Telefon"), col("FAX", "Fax"),
                 popupSeparator(), col("EMAIL", "E-mail"), col("WWW", "Internet"), popupSeparator(),
                 col("EA", "Egyéb - A"), col("EB", "Egyéb - B"), col("EC", "Egyéb - C")},
                form::DirectoryBrowse);
    // The other grids leave this hint at its default.
    d.gridHint = QStringLiteral("Használja a jobb egér gombot|Oszlopok megjelenítéséhez és elrejtéséhez "
                                "használja a jobb egér gombot !");
    return d;
}

} // namespace

// Returned by value, so a caller may move the elements out without affecting a later call.
std::vector<BrowseFormDef> browseFormDefs() {
    return {manufacturerBrowse(), supplierBrowse(), userBrowse(), directoryBrowse()};
}

std::vector<GridBrowseFormDef> gridBrowseDefs() {
    return {manufacturerGrid(), supplierGrid(), userGrid(), directoryGrid()};
}

void createBrowseForms(ui::FormHost& host) {
    // The temporary vector lives until the loop ends, and the non-const reference is what allows
    // each definition to be moved out of it.
    for (BrowseFormDef& d : browseFormDefs()) {
        // Copied first, because the definition that holds this string is moved away in the same
        // call that needs the name.
        const QString name = d.instanceName;
        dbase::Table& t = dataModuleTable(d.table);
        // std::ref passes the table and the host as references rather than copies, so both have to
        // outlive the forms that use them.
        host.createLater<BrowseForm>(name, std::move(d), std::ref(t), std::ref(host));
    }
    // The same steps again, in a loop of their own because the definition and form types differ.
    for (GridBrowseFormDef& d : gridBrowseDefs()) {
        const QString name = d.instanceName;
        dbase::Table& t = dataModuleTable(d.table);
        host.createLater<GridBrowseForm>(name, std::move(d), std::ref(t), std::ref(host));
    }
    registerReports();
}

} // namespace masterdata
