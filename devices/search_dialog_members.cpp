/*
 * Supplies the device register's six searches and its sort dialog, and creates them through the
 * building parts shared between registers. One column list and one set of shared texts feed every
 * search; a search adds only its form, its key and its labels. The key serves twice, as the index
 * to search by and as the column moved to the front of the grid.
 */
#include "devices/search_dialog_members.h"

#include "devices/form_names.h"

#include "devices/register_search_parts.h"

namespace devices {

namespace {

using masterdata::SearchDialogDef;

// The device head fields with their grid titles, in field order.
const std::vector<ui::GridColumn>& headColumns() {
    // Built once, at the first call, and then shared. This order is what deviceColumns keeps for
    // the columns that are not the key.
    static const std::vector<ui::GridColumn> columns = {
        {"SORSZ", QStringLiteral("Sorszám")},
        {"MEGNEV", QStringLiteral("Megnevezés")},
        {"ESZKTIP", QStringLiteral("Eszköz típus")},
        {"GYARTO", QStringLiteral("Gyártó")},
        {"GYARISZ", QStringLiteral("Gyári szám")},
        {"GYARTEV", QStringLiteral("Gyártás éve")},
        {"BESZDAT", QStringLiteral("Beszerzés dátuma")},
        {"SZLASZ", QStringLiteral("Besz.-i bizonylat száma")},
        {"SZALL", QStringLiteral("Szállító")},
        {"BAR", QStringLiteral("Beszerzési ár")},
        {"SZAZON", QStringLiteral("Leltári szám")},
        {"HVETDAT", QStringLiteral("Használatba vétel dátuma")},
        {"TERVEL", QStringLiteral("Tervezett élettartam")},
        {"AKTERT", QStringLiteral("Aktuális érték")},
        {"AKTERTD", QStringLiteral("Aktuális érték sz. dátuma")},
        {"SZERT", QStringLiteral("Számviteli érték")},
        {"FHE", QStringLiteral("Felhaszn. helye - Egység")},
        {"FHI", QStringLiteral("Felhaszn. helye - Iroda")},
    };
    return columns;
}

// What every device search shares.
const RegisterSearches& deviceSearches() {
    // Static because callers get a reference to it. The last member is not given, so firstOnShow
    // stays false for the device searches.
    static const RegisterSearches searches{"Hardver eszköz adatok", "Hardver eszköz", "tbl_Hardver",
                                           form_name::DeviceView};
    return searches;
}

SearchDialogDef deviceSearch(const char* form, const char* by, const std::string& key, const char* label) {
    return keySearch(deviceSearches(), form, by, key, label, deviceColumns(key));
}

} // namespace

// Goes through the list twice, first for the key's column and then for the rest. With "GYARTO" the
// result starts GYARTO, SORSZ, MEGNEV, ESZKTIP, GYARISZ and still has all 18 columns. A name that
// is not in the list gives the plain field order.
std::vector<ui::GridColumn> deviceColumns(const std::string& keyFirst) {
    std::vector<ui::GridColumn> columns;
    for (const ui::GridColumn& c : headColumns())
        if (c.field == keyFirst) columns.push_back(c);
    for (const ui::GridColumn& c : headColumns())
        if (c.field != keyFirst) columns.push_back(c);
    return columns;
}

std::vector<SearchDialogDef> searchDialogMembers() {
    SearchDialogDef bySerial =
        deviceSearch(form_name::DeviceSerialSearch, "sorszám alapján", "SORSZ", "Keresendő sorszám:");
    // Only the serial number is restricted to digits. It has to be set before the list below is
    // built, because the list takes a copy.
    bySerial.digitsOnly = true;
    return {
        bySerial,
        deviceSearch(form_name::DeviceNameSearch, "megnevezés alapján", "MEGNEV", "Keresendő megnevezés:"),
        deviceSearch(form_name::DeviceMakerSearch, "gyártó alapján", "GYARTO", "Keresendő gyártó:"),
        deviceSearch(form_name::DevicePurchaseDateSearch, "beszerzés dátuma alapján", "BESZDAT",
                     "Keresendő beszerzési dátum:"),
        deviceSearch(form_name::DeviceInvoiceSearch, "beszerzési bizonylat száma alapján", "SZLASZ",
                     "Keresendő számla szám:"),
        deviceSearch(form_name::DeviceSupplierSearch, "szállító alapján", "SZALL", "Keresendő szállító:"),
    };
}

// Takes the records' name and the table from the searches' shared settings, so the sort dialog's
// caption and table cannot drift away from theirs.
masterdata::SortDialogDef sortDialogMember() {
    return purchaseSortDialog(form_name::DeviceSort, deviceSearches().records, deviceSearches().table);
}

void createSearchSortForms(ui::FormHost& host) {
    devices::createSearchSortDialogs(host, searchDialogMembers(), sortDialogMember());
}

} // namespace devices
