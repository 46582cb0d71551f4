/*
 * Holds the descriptions of four filter dialogs as literal data and creates one dialog for each.
 * The list is built once, on first use, and serves both the lookup by instance name and
 * createFilterForms, which pairs each description with its data-module table and hands the
 * finished dialog to the host. The data module must therefore know all four tables before
 * createFilterForms is called.
 */
#include "masterdata/filter_forms.h"

#include "app/data_module.h"
#include "ui/form_host.h"

#include <memory>
#include <stdexcept>

namespace masterdata {

namespace {

// The values of an entry are matched by position, not by name: instance name, caption, table, row
// count, fields, an empty list, and last the forms to refresh. The empty braces before the last
// list must stay, or the form names would land one place too early.
std::vector<FilterBuilderMember> makeMembers() {
    std::vector<FilterBuilderMember> m;
    // The leading blank is part of this caption, as it is for Form193; the other two captions have
    // none.
    m.push_back({QStringLiteral("Form78"),
                 QStringLiteral(" Gyártó adatok szűrése:"),
                 "tbl_T_Gyarto",
                 3,
                 {{QStringLiteral("Gyártó"), "GYART"},
                  {QStringLiteral("HW/SW gy."), "HWSW"},
                  {QStringLiteral("Ország"), "ORSZ"},
                  {QStringLiteral("Külföldi cím"), "KCIM"},
                  {QStringLiteral("Ir. szám"), "IRSZAM"},
                  {QStringLiteral("Település"), "TELEP"},
                  {QStringLiteral("Utca"), "UTCA"},
                  {QStringLiteral("Ház szám"), "HAZSZ"},
                  {QStringLiteral("Telefon"), "TEL"},
                  {QStringLiteral("Fax"), "FAX"},
                  {QStringLiteral("E-mail"), "EMAIL"},
                  {QStringLiteral("Internet"), "WWW"},
                  {QStringLiteral("Ügyintéző"), "UINT"},
                  {QStringLiteral("Egyéb-A"), "EA"},
                  {QStringLiteral("Egyéb-B"), "EB"},
                  {QStringLiteral("Egyéb-C"), "EC"}},
                 {},
                 {QStringLiteral("Form68"), QStringLiteral("Form76"), QStringLiteral("Form110")}});
    m.push_back({QStringLiteral("Form83"),
                 QStringLiteral("Felhasználó adatok szűrése:"),
                 "tbl_T_Felhaszn",
                 3,
                 {{QStringLiteral("Név"), "NEV"},
                  {QStringLiteral("Beosztás"), "BEOSZT"},
                  {QStringLiteral("Telefon"), "TEL"},
                  {QStringLiteral("E-mail"), "EMAIL"},
                  {QStringLiteral("Egyéb - A"), "EA"},
                  {QStringLiteral("Egyéb - B"), "EB"},
                  {QStringLiteral("Egyéb - C"), "EC"}},
                 {},
                 {QStringLiteral("Form81"), QStringLiteral("Form70"), QStringLiteral("Form114")}});
    // From KCIM to EC the fields repeat those of Form78, so a change to that shared run has to be
    // made in both entries.
    m.push_back({QStringLiteral("Form84"),
                 QStringLiteral("Szállító adatok szűrése:"),
                 "tbl_T_Szall",
                 3,
                 {{QStringLiteral("Szállító"), "SZALL"},
                  {QStringLiteral("HW/SW gy."), "HWSW"},
                  {QStringLiteral("Ország"), "ORSZ"},
                  {QStringLiteral("Adószám"), "ADOSZ"},
                  {QStringLiteral("EU - Adószám"), "EUADOSZ"},
                  {QStringLiteral("Bankszámla szám"), "BSZLA"},
                  {QStringLiteral("Külföldi cím"), "KCIM"},
                  {QStringLiteral("Ir. szám"), "IRSZAM"},
                  {QStringLiteral("Település"), "TELEP"},
                  {QStringLiteral("Utca"), "UTCA"},
                  {QStringLiteral("Ház szám"), "HAZSZ"},
                  {QStringLiteral("Telefon"), "TEL"},
                  {QStringLiteral("Fax"), "FAX"},
                  {QStringLiteral("E-mail"), "EMAIL"},
                  {QStringLiteral("Internet"), "WWW"},
                  {QStringLiteral("Ügyintéző"), "UINT"},
                  {QStringLiteral("Egyéb-A"), "EA"},
                  {QStringLiteral("Egyéb-B"), "EB"},
                  {QStringLiteral("Egyéb-C"), "EC"}},
                 {},
                 {QStringLiteral("Form79"), QStringLiteral("Form69"), QStringLiteral("Form113")}});
    // The postal code field of this table is IRSZ, where Form78 and Form84 use IRSZAM; the names
    // are not interchangeable. Only two forms are refreshed here, against three for the other
    // entries.
    m.push_back({QStringLiteral("Form193"),
                 QStringLiteral(" Címtár adatok szűrése:"),
                 "tbl_Cimtar",
                 3,
                 {{QStringLiteral("Név"), "NEV"},
                  {QStringLiteral("Típus"), "TIP"},
                  {QStringLiteral("Ir. szám"), "IRSZ"},
                  {QStringLiteral("Település"), "TELEP"},
                  {QStringLiteral("Utca"), "UTCA"},
                  {QStringLiteral("Ház szám"), "HAZSZ"},
                  {QStringLiteral("Telefon"), "TEL"},
                  {QStringLiteral("Fax"), "FAX"},
                  {QStringLiteral("E-mail"), "EMAIL"},
                  {QStringLiteral("Internet"), "WWW"},
                  {QStringLiteral("Egyéb - A"), "EA"},
                  {QStringLiteral("Egyéb - B"), "EB"},
                  {QStringLiteral("Egyéb - C"), "EC"}},
                 {},
                 {QStringLiteral("Form192"), QStringLiteral("Form194")}});
    return m;
}

} // namespace

const std::vector<FilterBuilderMember>& filterBuilderMembers() {
    // The vector is const and lives until the program ends, which is what lets filterBuilderMember
    // hand out pointers to its elements.
    static const std::vector<FilterBuilderMember> members = makeMembers();
    return members;
}

// Walks the list from the front and compares the whole name, case included: "Form84" is found at
// the third entry, while "form84" and an empty name give nullptr. The caller must not delete the
// result.
const FilterBuilderMember* filterBuilderMember(const QString& form) {
    for (const FilterBuilderMember& m : filterBuilderMembers())
        if (m.form == form) return &m;
    return nullptr;
}

// Works in list order and stops at the first table that is not found. If tbl_T_Szall were absent,
// Form78 and Form83 would already be in the host when the exception leaves.
void createFilterForms(ui::FormHost& host) {
    app::TDataModule2& dm = app::DataModule2();
    for (const FilterBuilderMember& m : filterBuilderMembers()) {
        dbase::Table* table = dm.table(m.table);
        // The constructor takes the table by reference, so a null pointer has to be stopped before
        // it is dereferenced below.
        if (!table) throw std::logic_error("no table " + m.table);
        // No parent widget is passed, so the unique_ptr is the dialog's only owner until the host
        // takes it. The dialog keeps plain pointers to the table and the host, and both must
        // outlive it.
        host.add(m.form, std::make_unique<FilterBuilderForm>(m, *table, &host));
    }
}

} // namespace masterdata
