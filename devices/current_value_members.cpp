/*
 * Describes the whole-register calculation form for the hardware register and hands it to the form
 * host, tying the form's texts and filter to the table it will value.
 */
#include "devices/current_value_members.h"

#include "devices/form_names.h"

#include "masterdata/form_parts.h"

#include "ui/form_host.h"

namespace devices {

CurrentValueRunFormDef currentValueRunMember() {
    CurrentValueRunFormDef d;
    d.formName = QString::fromLatin1(form_name::DeviceValueAll);
    d.caption = QStringLiteral("Hardver eszköz adatok aktuális értékének számítása - Mind:");
    d.table = "tbl_Hardver";
    d.filterForm = QString::fromLatin1(form_name::DeviceFilter);
    d.computedLabel = QStringLiteral("Aktuális érték számítása megtörtént ennyi hardver eszközre:");
    d.skippedLabel = QStringLiteral("Aktuális érték számításból kimaradt hardver eszközök:");
    return d;
}

void createCurrentValueForms(ui::FormHost& host) {
    CurrentValueRunFormDef run = currentValueRunMember();
    // The name is copied and the table looked up first, because std::move(run) gives up the
    // definition that both come from.
    const QString name = run.formName;
    dbase::Table& table = masterdata::dataModuleTable(run.table);
    host.createLater<CurrentValueRunForm>(name, std::move(run), std::ref(table), &host);
}

} // namespace devices
