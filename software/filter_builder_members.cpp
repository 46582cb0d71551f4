#include "software/filter_builder_members.h"

#include "software/form_names.h"

#include "masterdata/form_parts.h"

#include "ui/form_host.h"

#include <memory>

namespace software {

masterdata::FilterBuilderFormDef filterBuilderMember() {
    using namespace form_name;
    masterdata::FilterBuilderFormDef m;
    m.form = QString::fromLatin1(SoftwareFilter);
    m.caption = QStringLiteral("Szoftver adatok szűrése:");
    m.table = "tbl_Szoftver";
    m.rows = 5;
    m.fields = {{QStringLiteral("Sorszám"), "SORSZ"},
                {QStringLiteral("Megnevezés"), "MEGNEV"},
                {QStringLiteral("Szoftver típus"), "SZTIP"},
                {QStringLiteral("Gyártó"), "GYARTO"},
                {QStringLiteral("Verzió"), "VERZIO"},
                {QStringLiteral("Kiadás"), "KIADAS"},
                {QStringLiteral("Nyelv"), "NYELV"},
                {QStringLiteral("Sorozatszám"), "SOROZSZ"},
                {QStringLiteral("Teljes / Frissítés"), "TPF"},
                {QStringLiteral("Frissítés erről - Sorsz."), "FERROLSSZ"},
                {QStringLiteral("Frissítés erről - Megnev."), "FERROLMEGN"},
                {QStringLiteral("Licenc típus"), "LICTIP"},
                {QStringLiteral("Licencek száma"), "LICSZ"},
                {QStringLiteral("Licenc mérték egység"), "MEGYS"},
                {QStringLiteral("Licenc konstrukció"), "LKONSTR"},
                {QStringLiteral("Besz.-i bizonylat száma"), "SZLASZ"},
                {QStringLiteral("Beszerzés dátuma"), "BESZDAT"},
                {QStringLiteral("Szállító"), "SZALL"},
                {QStringLiteral("Beszerzési ár"), "BAR"},
                {QStringLiteral("Számviteli azonosító"), "SZAZON"},
                {QStringLiteral("Haszn.-ba vétel dátuma"), "HVETDAT"},
                {QStringLiteral("Tervezett élettartam"), "TERVEL"},
                {QStringLiteral("Aktuális érték"), "AKTERT"},
                {QStringLiteral("Aktuális érték sz. dátuma"), "AKTERTD"},
                {QStringLiteral("Számviteli érték"), "SZERT"},
                {QStringLiteral("Egyéb - A"), "EA"},
                {QStringLiteral("Egyéb - B"), "EB"}};
    m.numericFields = {"SORSZ", "FERROLSSZ", "LICSZ", "BAR", "TERVEL", "AKTERT", "SZERT"};
    for (const char* f : {SoftwareView, SoftwareSerialSearch, SoftwareMakerSearch, SoftwareNameSearch,
                          SoftwarePurchaseDateSearch, SoftwareInvoiceSearch, SoftwareSupplierSearch,
                          SoftwareGrid, SoftwareValueOne, SoftwareValueAll})
        m.refreshForms << QString::fromLatin1(f);
    return m;
}

void createFilterForm(ui::FormHost& host) {
    masterdata::FilterBuilderFormDef m = filterBuilderMember();
    const QString name = m.form;
    dbase::Table& table = masterdata::dataModuleTable(m.table);
    host.createLater<masterdata::FilterBuilderForm>(name, std::move(m), std::ref(table), &host);
}

} // namespace software
