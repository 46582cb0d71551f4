/*
 * Describes the filter dialogs of four registers and registers them with the form host. Each
 * description is put together by member() from a field list that fields() joins out of literal
 * parts, so the address block two registers share is written once. The finished list is built on
 * first use, then read by both the lookup and createFilterForms.
 */
#include "masterdata/filter_builder_members.h"

#include "masterdata/form_names.h"
#include "masterdata/form_parts.h"

#include "ui/form_host.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace masterdata {

namespace {

using Captions = std::initializer_list<std::pair<const char*, const char*>>;

// Fields by caption and field name, each list in the order its combos offer them.
std::vector<FilterField> fields(std::initializer_list<Captions> parts) {
    // The parts are laid end to end, with nothing sorted or dropped: the manufacturer list is 3
    // own fields and then the 13 of kPartnerAddress, 16 in all; the supplier list is 6 + 13 = 19.
    std::vector<FilterField> all;
    for (const Captions& part : parts)
        for (const auto& [caption, field] : part)
            all.push_back({QString::fromUtf8(caption), field});
    return all;
}

// The address and contact fields that manufacturers and suppliers share, Külföldi cím to Egyéb-C.
const Captions kPartnerAddress = {{"Külföldi cím", "KCIM"}, {"Ir. szám", "IRSZAM"}, {"Település", "TELEP"},
                                  {"Utca", "UTCA"},         {"Ház szám", "HAZSZ"},  {"Telefon", "TEL"},
                                  {"Fax", "FAX"},           {"E-mail", "EMAIL"},    {"Internet", "WWW"},
                                  {"Ügyintéző", "UINT"},    {"Egyéb-A", "EA"},      {"Egyéb-B", "EB"},
                                  {"Egyéb-C", "EC"}};

// A three-row member without number fields.
FilterBuilderFormDef member(const char* form, const char* caption, std::string table,
                            std::vector<FilterField> fields,
                            std::initializer_list<const char*> refreshForms) {
    // numericFields and countLabels stay empty, so no field of these members is listed as a number
    // and the count label of every refreshed form is Label2.
    FilterBuilderFormDef m;
    m.form = QString::fromLatin1(form);
    // Captions carry accented letters and need UTF-8; the form names are ASCII, for which Latin-1
    // is enough.
    m.caption = QString::fromUtf8(caption);
    m.table = std::move(table);
    m.rows = 3;
    m.fields = std::move(fields);
    for (const char* f : refreshForms)
        m.refreshForms << QString::fromLatin1(f);
    return m;
}

// The directory cannot take kPartnerAddress: its postal code field is IRSZ, not IRSZAM, and it has
// no KCIM or UINT.
std::vector<FilterBuilderFormDef> makeMembers() {
    return {
        member(form::ManufacturerFilter, " Gyártó adatok szűrése:", "tbl_T_Gyarto",
               fields({{{"Gyártó", "GYART"}, {"HW/SW gy.", "HWSW"}, {"Ország", "ORSZ"}}, kPartnerAddress}),
               {form::ManufacturerSearch, form::ManufacturerBrowse, form::ManufacturerGrid}),
        member(form::UserFilter, "Felhasználó adatok szűrése:", "tbl_T_Felhaszn",
               fields({{{"Név", "NEV"},
                        {"Beosztás", "BEOSZT"},
                        {"Telefon", "TEL"},
                        {"E-mail", "EMAIL"},
                        {"Egyéb - A", "EA"},
                        {"Egyéb - B", "EB"},
                        {"Egyéb - C", "EC"}}}),
               {form::UserBrowse, form::UserSearch, form::UserGrid}),
        member(form::SupplierFilter, "Szállító adatok szűrése:", "tbl_T_Szall",
               fields({{{"Szállító", "SZALL"},
                        {"HW/SW gy.", "HWSW"},
                        {"Ország", "ORSZ"},
                        {"Adószám", "ADOSZ"},
                        {"EU - Adószám", "EUADOSZ"},
                        {"Bankszámla szám", "BSZLA"}},
                       kPartnerAddress}),
               {form::SupplierBrowse, form::SupplierSearch, form::SupplierGrid}),
        member(form::DirectoryFilter, " Címtár adatok szűrése:", "tbl_Cimtar",
               fields({{{"Név", "NEV"},
                        {"Típus", "TIP"},
                        {"Ir. szám", "IRSZ"},
                        {"Település", "TELEP"},
                        {"Utca", "UTCA"},
                        {"Ház szám", "HAZSZ"},
                        {"Telefon", "TEL"},
                        {"Fax", "FAX"},
                        {"E-mail", "EMAIL"},
                        {"Internet", "WWW"},
                        {"Egyéb - A", "EA"},
                        {"Egyéb - B", "EB"},
                        {"Egyéb - C", "EC"}}}),
               {form::DirectoryBrowse, form::DirectoryGrid}),
    };
}

} // namespace

const std::vector<FilterBuilderFormDef>& filterBuilderMembers() {
    // Built on the first call and never changed afterwards, so references and pointers to its
    // elements stay valid until the program ends.
    static const std::vector<FilterBuilderFormDef> members = makeMembers();
    return members;
}

const FilterBuilderFormDef* filterBuilderMember(const QString& form) {
    return memberNamed(filterBuilderMembers(), form);
}

void createFilterForms(ui::FormHost& host) {
    // dataModuleTable runs here, as an argument, so a wrong table name throws during registration
    // and not when a dialog is first needed. std::ref hands the table on by reference, since the
    // dialog must work on the shared table itself.
    for (const FilterBuilderFormDef& m : filterBuilderMembers())
        host.createLater<FilterBuilderForm>(m.form, m, std::ref(dataModuleTable(m.table)), &host);
}

} // namespace masterdata
