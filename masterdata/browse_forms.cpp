/*
 * Describes the browse forms of four registers, manufacturers, suppliers, users and the address
 * directory, each once as a record form and once as a grid, and creates them in the form host.
 * Small helpers build single fields and columns, and one function per form fills a definition with
 * its table, fields, related forms and print settings. createBrowseForms then walks both lists,
 * looks up each table in the data module and hands the definition over to the new form. The record
 * form and the grid of a register name the same table, and the grid also names the record form as
 * its normal form.
 */
#include "masterdata/browse_forms.h"

#include "masterdata/reports.h"

#include "app/data_module.h"
#include "ui/form_host.h"

#include <stdexcept>

namespace masterdata {

namespace {

// Leaves the object name empty, so the form generates one. Labels hold accented letters and are
// therefore decoded as UTF-8.
BrowseField plain(std::string field, const char* label) {
    BrowseField f;
    f.field = std::move(field);
    f.label = QString::fromUtf8(label);
    return f;
}

BrowseField linkField(std::string field, const char* label, const char* objectName, LinkKind kind,
                      const char* hint) {
    BrowseField f = plain(std::move(field), label);
    // The fixed name is reserved before the form numbers its unnamed edits, so it pushes later
    // generated numbers up.
    f.objectName = QString::fromLatin1(objectName);
    f.link = kind;
    f.hint = QString::fromUtf8(hint);
    return f;
}

constexpr const char* kMailHint = "E-mail üzenet küldése a megadott címre !";
constexpr const char* kWebHint = "Internet cím behívása böngésző programba !";

// The address, contact and other lines shared by the manufacturer and supplier forms.
void addContactFields(std::vector<BrowseField>& fields, const char* mailEdit, const char* webEdit) {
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
    BrowseFormDef d;
    d.className = QStringLiteral("TForm76");
    d.instanceName = QStringLiteral("Form76");
    d.caption = QStringLiteral("Gyártó adatok áttekintése:");
    d.table = "tbl_T_Gyarto";
    d.fields = {plain("GYART", "Név"), plain("ORSZ", "Ország"), plain("HWSW", "HW/SW gyárt.")};
    // The e-mail field is the eleventh in the list but keeps the name DBEdit9. The first eight
    // fields become DBEdit1 to DBEdit8, and since 9 and 10 are reserved, TEL and FAX become
    // DBEdit11 and DBEdit12, provided none of these is a memo.
    addContactFields(d.fields, "DBEdit9", "DBEdit10");
    d.printHint = QStringLiteral("Nyomtatás|Gyártó adatainak nyomtatása !");
    d.filterHint = QStringLiteral("Szűrés|Gyártó adatsorok szűrése !");
    d.filterForm = QStringLiteral("Form78");
    d.reportName = "TQuickReport77";
    // d.print stays at its default, KeyFilter, so the print picks the record by this field.
    // Manufacturers stored under the same name would be printed together.
    d.keyField = "GYART";
    d.printTitle = QStringLiteral("Tárolt Gyártó Adatai");
    return d;
}

BrowseFormDef supplierBrowse() {
    BrowseFormDef d;
    d.className = QStringLiteral("TForm79");
    d.instanceName = QStringLiteral("Form79");
    d.caption = QStringLiteral("Szállító adatok áttekintése:");
    d.table = "tbl_T_Szall";
    d.fields = {plain("SZALL", "Név"),     plain("ORSZ", "Ország"),        plain("HWSW", "HHW/SW Sz."),
                plain("ADOSZ", "Adószám"), plain("EUADOSZ", "EU Adószám"), plain("BSZLA", "Bankszámla szám")};
    // Six fields come before the shared ones here, so the reserved numbers are higher than for the
    // manufacturer. HAZSZ takes DBEdit11, TEL then skips 12 and 13 and becomes DBEdit14, again
    // provided none of these is a memo.
    addContactFields(d.fields, "DBEdit12", "DBEdit13");
    d.printHint = QStringLiteral("Nyomtatás|Szállító adatainak nyomtatása !");
    d.filterHint = QStringLiteral("Szűrés|Szállító adatsorok szűrése !");
    d.filterForm = QStringLiteral("Form84");
    d.reportName = "TQuickReport80";
    d.keyField = "SZALL";
    d.printTitle = QStringLiteral("Tárolt Szállító Adatai");
    return d;
}

BrowseFormDef userBrowse() {
    BrowseFormDef d;
    d.className = QStringLiteral("TForm81");
    d.instanceName = QStringLiteral("Form81");
    d.caption = QStringLiteral("Felhasználók adatainak áttekintése:");
    d.table = "tbl_T_Felhaszn";
    // The fixed name DBEdit4 matches the position of the e-mail field, so the generated names run
    // on without a gap: EA becomes DBEdit5, unless it is a memo.
    d.fields = {plain("NEV", "Név"),      plain("BEOSZT", "Beosztás"),
                plain("TEL", "Telefon"),  linkField("EMAIL", "E-mail", "DBEdit4", LinkKind::Mail, kMailHint),
                plain("EA", "Egyéb - A"), plain("EB", "Egyéb - B"),
                plain("EC", "Egyéb - C")};
    d.printHint = QStringLiteral("Nyomtatás|Felhasználó adatainak nyomtatása !");
    d.filterHint = QStringLiteral("Szűrés|Felhasználó adatsorok szűrése !");
    d.filterForm = QStringLiteral("Form83");
    d.reportName = "TQuickReport82";
    d.keyField = "NEV";
    d.printTitle = QStringLiteral("Tárolt Felhasználó Adatai");
    return d;
}

BrowseFormDef directoryBrowse() {
    BrowseFormDef d;
    d.className = QStringLiteral("TForm192");
    d.instanceName = QStringLiteral("Form192");
    d.caption = QStringLiteral(" Címtár megjelenítés:");
    d.table = "tbl_Cimtar";
    BrowseField name = plain("NEV", "Név");
    // plain() has no parameter for the required mark, so this field is prepared separately. The
    // mark changes only how the read-only control looks.
    name.required = true;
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
    d.printHint = QStringLiteral("Nyomtatás|Adatok nyomtatása !");
    d.filterHint = QStringLiteral("Szűrés|Címtár szűrése !");
    d.filterForm = QStringLiteral("Form193");
    // Puts the filter button first, so in this form SpeedButton1 filters and SpeedButton2 prints.
    d.filterButtonFirst = true;
    // The link hints above announce a double click, so their wording and this setting have to
    // change together.
    d.linkTrigger = LinkTrigger::DoubleClick;
    d.reportEmptyLinks = false;
    // This route needs the scratch table and its caption but no key field or print title, which is
    // why those stay empty. The scratch table must have every field listed above, because the
    // print copies them all by name.
    d.print = RecordPrint::ScratchCopy;
    d.reportName = "TQuickReport191";
    d.scratchTable = "tbl_Cimtar_tmp";
    d.scratchCaption = QStringLiteral("Tmp_Cimtar:");
    return d;
}

// --- Tabular forms ---------------------------------------------------------------------------------

GridItem col(std::string field, const char* title, const char* popup = nullptr) {
    // Without a popup text an empty string is passed on, never a null pointer.
    return gridColumn(std::move(field), QString::fromUtf8(title),
                      popup ? QString::fromUtf8(popup) : QString());
}

GridBrowseDef manufacturerGrid() {
    GridBrowseDef d;
    d.className = QStringLiteral("TForm110");
    d.instanceName = QStringLiteral("Form110");
    d.caption = QStringLiteral("Gyártó adatok áttekintése /táblázatos/:");
    d.table = "tbl_T_Gyarto";
    // Columns and separators share one ordered list, so moving an entry also moves it between the
    // groups. The remarks field MEGJ of the record form is left out here.
    d.items = {col("GYART", "Gyártó"),
               col("HWSW", "HW/SW gyártó"),
               popupSeparator(),
               col("ORSZ", "Ország"),
               col("KCIM", "Külföldi cím"),
               popupSeparator(),
               col("IRSZAM", "Ir. szám"),
               col("TELEP", "Település"),
               col("UTCA", "Utca"),
               col("HAZSZ", "Ház szám"),
               popupSeparator(),
               col("TEL", "Telefon"),
               col("FAX", "Fax"),
               col("EMAIL", "E-mail"),
               col("WWW", "Internet cím"),
               col("UINT", "Ügyintéző"),
               popupSeparator(),
               col("EA", "Egyéb - A"),
               col("EB", "Egyéb - B"),
               col("EC", "Egyéb - C")};
    // These instance names must match the forms as registered: Form76 is the record form made by
    // manufacturerBrowse, and Form78 is the filter form that one uses too.
    d.normalForm = QStringLiteral("Form76");
    d.filterForm = QStringLiteral("Form78");
    d.filterHint = QStringLiteral("Szűrés|Gyártó adatok szűrése !");
    return d;
}

GridBrowseDef supplierGrid() {
    GridBrowseDef d;
    d.className = QStringLiteral("TForm113");
    d.instanceName = QStringLiteral("Form113");
    d.caption = QStringLiteral("Szállító adatok áttekintése /táblázatos/:");
    d.table = "tbl_T_Szall";
    d.items = {col("SZALL", "Szállító"),
               col("HWSW", "HW/SW száll."),
               popupSeparator(),
               col("ORSZ", "Ország"),
               popupSeparator(),
               col("ADOSZ", "Adószám"),
               col("EUADOSZ", "EU Adószám"),
               col("BSZLA", "Bankszámla szám"),
               popupSeparator(),
               col("KCIM", "Külföldi cím"),
               col("IRSZAM", "Ir. szám"),
               col("TELEP", "Település"),
               col("UTCA", "Utca"),
               col("HAZSZ", "Ház szám"),
               popupSeparator(),
               col("TEL", "Telefon"),
               col("FAX", "Fax"),
               col("EMAIL", "E-mail"),
               col("WWW", "Internet cím"),
               popupSeparator(),
               col("UINT", "Ügyintéző"),
               popupSeparator(),
               col("EA", "Egyéb - A"),
               col("EB", "Egyéb - B"),
               col("EC", "Egyéb - C")};
    // The same pairing as for manufacturers: the record form made by supplierBrowse and the filter
    // form it shares with this grid.
    d.normalForm = QStringLiteral("Form79");
    d.filterForm = QStringLiteral("Form84");
    d.filterHint = QStringLiteral("Szűrés|Szállító adatok szűrése !");
    return d;
}

GridBrowseDef userGrid() {
    GridBrowseDef d;
    d.className = QStringLiteral("TForm114");
    d.instanceName = QStringLiteral("Form114");
    d.caption = QStringLiteral("Felhasználó adatok keresése:");
    d.table = "tbl_T_Felhaszn";
    // The last three entries call gridColumn directly because they do the reverse of col: the
    // title is empty and the text goes into the popup argument.
    d.items = {col("NEV", "Név"),
               col("BEOSZT", "Beosztás"),
               popupSeparator(),
               col("TEL", "Telefon"),
               col("EMAIL", "E-mail"),
               popupSeparator(),
               gridColumn("EA", {}, QStringLiteral("Egyéb - A")),
               gridColumn("EB", {}, QStringLiteral("Egyéb - B")),
               gridColumn("EC", {}, QStringLiteral("Egyéb - C"))};
    d.normalForm = QStringLiteral("Form81");
    d.filterForm = QStringLiteral("Form83");
    d.filterHint = QStringLiteral("Szűrés|Felhasználó adatok szűrése !");
    return d;
}

GridBrowseDef directoryGrid() {
    GridBrowseDef d;
    d.className = QStringLiteral("TForm194");
    d.instanceName = QStringLiteral("Form194");
    d.caption = QStringLiteral(" Címtár megjelenítés - Táblázatos:");
    d.table = "tbl_Cimtar";
    // LEIRAS, which the record form shows, has no column here.
    d.items = {col("NEV", "Név"),      popupSeparator(),         col("TIP", "Típus"),
               popupSeparator(),       col("IRSZ", "Ir. szám"),  col("TELEP", "Település"),
               col("UTCA", "Utca"),    col("HAZSZ", "Ház szám"), popupSeparator(),
               col("TEL", "Telefon"),  col("FAX", "Fax"),        popupSeparator(),
               col("EMAIL", "E-mail"), col("WWW", "Internet"),   popupSeparator(),
               col("EA", "Egyéb - A"), col("EB", "Egyéb - B"),   col("EC", "Egyéb - C")};
    // No filter form is named for this grid, although the directory's record form has one; the
    // hint set here is about the grid itself.
    d.normalForm = QStringLiteral("Form192");
    d.gridHint = QStringLiteral("Használja a jobb egér gombot|Oszlopok megjelenítéséhez és elrejtéséhez "
                                "használja a jobb egér gombot !");
    return d;
}

// Turns a missing table into an exception that names it, so a misspelt name in a definition stops
// the creation of the forms instead of leaving a null pointer. The table still belongs to the data
// module.
dbase::Table& tableOf(app::TDataModule2& dm, const std::string& name) {
    dbase::Table* t = dm.table(name);
    if (!t) throw std::logic_error("no table " + name);
    return *t;
}

} // namespace

// Returns new definitions on every call, so a caller may move them out without affecting the next
// one.
std::vector<BrowseFormDef> browseFormDefs() {
    return {manufacturerBrowse(), supplierBrowse(), userBrowse(), directoryBrowse()};
}

std::vector<GridBrowseDef> gridBrowseDefs() {
    return {manufacturerGrid(), supplierGrid(), userGrid(), directoryGrid()};
}

// The record forms read field types and lengths from their tables while being built, so the tables
// should be open by then; otherwise memo and wide fields turn into ordinary one-column edits.
void createBrowseForms(ui::FormHost& host) {
    app::TDataModule2& dm = app::DataModule2();
    // The temporary vector lives until the loop ends, so its elements can be taken by reference
    // and moved from.
    for (BrowseFormDef& d : browseFormDefs()) {
        // The name and the table are fetched before the call because d is moved from within it;
        // reading d.instanceName there could yield an already emptied string.
        const QString name = d.instanceName;
        dbase::Table& t = tableOf(dm, d.table);
        host.create<BrowseForm>(name, std::move(d), t, host);
    }
    for (GridBrowseDef& d : gridBrowseDefs()) {
        const QString name = d.instanceName;
        dbase::Table& t = tableOf(dm, d.table);
        host.create<GridBrowseForm>(name, std::move(d), t, host);
    }
    // Reached only when every form was created, since a missing table throws out of the loops
    // above.
    registerReports();
}

} // namespace masterdata
