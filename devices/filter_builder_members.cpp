/*
 * Describes the device register's filter form as data and has it built in a given host.
 * filterBuilderMember() assembles the definition from the form name, window title, table, caption
 * and field pairs, a second list of fields and a list of form names. createFilterForm() passes
 * that result straight on to createFilterBuilder(), and createForms() calls it once at start-up.
 */
#include "devices/filter_builder_members.h"

#include "devices/form_names.h"

#include "devices/register_search_parts.h"

namespace devices {

masterdata::FilterBuilderFormDef filterBuilderMember() {
    using namespace form_name;
    // The first list pairs the caption shown with the tbl_Hardver field it stands for, so the
    // field half has to match the table. The six names in the second list all occur among those
    // pairs as well; renaming a field means changing both places. The closing list holds form
    // names from form_name.
    return registerFilter(DeviceFilter, "Hardver eszköz adatok", "tbl_Hardver",
                          {{QStringLiteral("Sorszám"), "SORSZ"},
                           {QStringLiteral("Megnevezés"), "MEGNEV"},
                           {QStringLiteral("Eszköz típus"), "ESZKTIP"},
                           {QStringLiteral("Gyártó"), "GYARTO"},
                           {QStringLiteral("Gyári szám"), "GYARISZ"},
                           {QStringLiteral("Gyártás éve"), "GYARTEV"},
                           {QStringLiteral("Beszerzés dátuma"), "BESZDAT"},
                           {QStringLiteral("Besz.-i bizonylat száma"), "SZLASZ"},
                           {QStringLiteral("Szállító"), "SZALL"},
                           {QStringLiteral("Beszerzési ár"), "BAR"},
                           {QStringLiteral("Leltári szám"), "SZAZON"},
                           {QStringLiteral("Használatba vétel dátuma"), "HVETDAT"},
                           {QStringLiteral("Tervezett élettartam"), "TERVEL"},
                           {QStringLiteral("Aktuális érték"), "AKTERT"},
                           {QStringLiteral("Aktuális érték sz. dátuma"), "AKTERTD"},
                           {QStringLiteral("Számviteli érték"), "SZERT"},
                           {QStringLiteral("Felhaszn. helye - Egység"), "FHE"},
                           {QStringLiteral("Felhaszn. helye - Iroda"), "FHI"}},
                          {"SORSZ", "GYARTEV", "BAR", "TERVEL", "AKTERT", "SZERT"},
                          {DeviceSerialSearch, DeviceNameSearch, DeviceMakerSearch, DevicePurchaseDateSearch,
                           DeviceInvoiceSearch, DeviceSupplierSearch, DeviceView, DeviceGrid, DeviceValueOne,
                           DeviceValueAll});
}

void createFilterForm(ui::FormHost& host) {
    createFilterBuilder(host, filterBuilderMember());
}

} // namespace devices
