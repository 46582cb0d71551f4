#include "devices/filter_builder_members.h"

#include "devices/form_names.h"

#include "masterdata/form_parts.h"

#include "ui/form_host.h"

#include <memory>

namespace devices {

masterdata::FilterBuilderFormDef filterBuilderMember() {
    using namespace form_name;
    masterdata::FilterBuilderFormDef m;
    m.form = QString::fromLatin1(DeviceFilter);
    m.caption = QStringLiteral("Hardver eszköz adatok szűrése:");
    m.table = "tbl_Hardver";
    m.rows = 5;
    m.fields = {{QStringLiteral("Sorszám"), "SORSZ"},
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
                {QStringLiteral("Felhaszn. helye - Iroda"), "FHI"}};
    m.numericFields = {"SORSZ", "GYARTEV", "BAR", "TERVEL", "AKTERT", "SZERT"};
    for (const char* f :
         {DeviceSerialSearch, DeviceNameSearch, DeviceMakerSearch, DevicePurchaseDateSearch,
          DeviceInvoiceSearch, DeviceSupplierSearch, DeviceView, DeviceGrid, DeviceValueOne, DeviceValueAll})
        m.refreshForms << QString::fromLatin1(f);
    return m;
}

void createFilterForm(ui::FormHost& host) {
    masterdata::FilterBuilderFormDef m = filterBuilderMember();
    const QString name = m.form;
    dbase::Table& table = masterdata::dataModuleTable(m.table);
    host.createLater<masterdata::FilterBuilderForm>(name, std::move(m), std::ref(table), &host);
}

} // namespace devices
