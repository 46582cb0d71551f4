/*
 * Defines the software register's search dialogs and its sort dialog and creates them on a form
 * host. The settings they share sit in one static record, read by the search definitions and the
 * sort definition alike. A search adds its key field, its label and the columns to lead with, and
 * columnsWithFirst() supplies the remaining columns. createSearchSortForms() builds the
 * definitions afresh and passes both kinds on together.
 */
#include "software/search_dialog_members.h"

#include "software/form_names.h"
#include "software/view_fields.h"

#include "devices/register_search_parts.h"

namespace software {

namespace {

using masterdata::SearchDialogDef;

// What every software search shares.
const devices::RegisterSearches& softwareSearches() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const devices::RegisterSearches searches{"Szoftver adatok", "Szoftver", "tbl_Szoftver",
                                                    form_name::SoftwareView, true};
    return searches;
}

SearchDialogDef softwareSearch(const char* form, const char* by, std::string key, const char* label,
                               const std::vector<std::string>& firstColumns) {
    // The maker search names GYARTO, SORSZ, MEGNEV and SZTIP; the other 23 columns follow from
    // VERZIO on.
    return devices::keySearch(softwareSearches(), form, by, std::move(key), label,
                              columnsWithFirst(firstColumns));
}

} // namespace

std::vector<SearchDialogDef> searchDialogMembers() {
    using namespace form_name;
    // Held in a variable because its digitsOnly flag is set after construction; the other searches
    // leave that flag as it comes.
    SearchDialogDef bySerial = softwareSearch(SoftwareSerialSearch, "sorszám alapján", "SORSZ",
                                              "Keresendő sorszám:", {"SORSZ", "MEGNEV", "SZTIP", "GYARTO"});
    bySerial.digitsOnly = true;
    return {
        bySerial,
        softwareSearch(SoftwareMakerSearch, "gyártó alapján", "GYARTO",
                       "Keresendő gyártó:", {"GYARTO", "SORSZ", "MEGNEV", "SZTIP"}),
        softwareSearch(SoftwareNameSearch, "megnevezés alapján", "MEGNEV",
                       "Keresendő megnevezés:", {"MEGNEV", "SORSZ", "GYARTO", "SZTIP"}),
        softwareSearch(SoftwarePurchaseDateSearch, "beszerzés dátuma alapján", "BESZDAT",
                       "Keresendő beszerzési dátum:", {"BESZDAT", "SORSZ", "GYARTO", "MEGNEV", "SZTIP"}),
        softwareSearch(SoftwareInvoiceSearch, "beszerzési bizonylat szám alapján", "SZLASZ",
                       "Keresendő besz.-i biz. szám:", {"SZLASZ", "SORSZ", "MEGNEV", "GYARTO", "SZTIP"}),
        softwareSearch(SoftwareSupplierSearch, "szállító alapján", "SZALL",
                       "Keresendő szállító:", {"SZALL", "SORSZ", "MEGNEV", "GYARTO", "SZTIP"}),
    };
}

masterdata::SortDialogDef sortDialogMember() {
    return devices::purchaseSortDialog(form_name::SoftwareSort, softwareSearches().records,
                                       softwareSearches().table);
}

void createSearchSortForms(ui::FormHost& host) {
    devices::createSearchSortDialogs(host, searchDialogMembers(), sortDialogMember());
}

} // namespace software
