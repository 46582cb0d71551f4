/*
 * Builds the definition of the calculation form that runs over the filtered software register, and
 * registers that form with the host together with the table the definition names.
 */
#include "software/current_value_members.h"

#include "software/form_names.h"

#include "masterdata/form_parts.h"

#include "ui/form_host.h"

namespace software {

devices::CurrentValueRunFormDef currentValueRunMember() {
    devices::CurrentValueRunFormDef d;
    d.formName = QString::fromLatin1(form_name::SoftwareValueAll);
    d.caption = QStringLiteral("Szoftver adatok aktuális értékének számítása - Mind:");
    d.table = "tbl_Szoftver";
    d.filterForm = QString::fromLatin1(form_name::SoftwareFilter);
    // The hint speaks of devices on this form too.
    d.filterHint = QStringLiteral("Szűrés|Hardver eszköz adatsorok szűrése !");
    d.computedLabel = QStringLiteral("Aktuális érték számítása megtörtént ennyi szoftverre:");
    d.skippedLabel = QStringLiteral("Aktuális érték számításból kimaradt szoftverek:");
    return d;
}

void createCurrentValueForms(ui::FormHost& host) {
    devices::CurrentValueRunFormDef run = currentValueRunMember();
    // The name is copied and the table looked up while run is still whole, because the call below
    // hands run over with std::move and its members must not be relied on afterwards.
    const QString name = run.formName;
    dbase::Table& table = masterdata::dataModuleTable(run.table);
    host.createLater<devices::CurrentValueRunForm>(name, std::move(run), std::ref(table), &host);
}

} // namespace software
