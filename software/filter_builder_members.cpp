/*
 * Describes the software register to the shared filter builder and has the form created from that
 * description. The definition ties together the filter form's name, the table it works on, the
 * captions the user picks from with the field behind each, and the forms that follow the filter.
 * The definition holds no state of its own: it is built afresh on each call and passed straight to
 * the creating function.
 */
#include "software/filter_builder_members.h"

#include "software/form_names.h"

#include "devices/register_search_parts.h"

namespace software {

masterdata::FilterBuilderFormDef filterBuilderMember() {
    using namespace form_name;
    // Each pair joins a shown caption to a field of tbl_Szoftver, so a renamed field must be
    // changed here too. The shorter list after the pairs repeats some of those field names, and a
    // name there has to match its pair exactly; the date fields BESZDAT, HVETDAT and AKTERTD are
    // not in it. The last list names the forms that show the filtered register: a new form with
    // the record-count label has to be added there, or its label is not rewritten when the filter
    // changes.
    return devices::registerFilter(SoftwareFilter, "Szoftver adatok", "tbl_Szoftver",
                                   {{QStringLiteral("Sorszám"), "SORSZ"},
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
                                    {QStringLiteral("Egyéb - B"), "EB"}},
                                   {"SORSZ", "FERROLSSZ", "LICSZ", "BAR", "TERVEL", "AKTERT", "SZERT"},
                                   {SoftwareView, SoftwareSerialSearch, SoftwareMakerSearch,
                                    SoftwareNameSearch, SoftwarePurchaseDateSearch, SoftwareInvoiceSearch,
                                    SoftwareSupplierSearch, SoftwareGrid, SoftwareValueOne,
                                    SoftwareValueAll});
}

void createFilterForm(ui::FormHost& host) {
    // The name of the form comes from the definition itself, so it is not repeated here.
    devices::createFilterBuilder(host, filterBuilderMember());
}

} // namespace software
