// The members of the repair distribution family: by device, type, manufacturer, year, unit, office,
// place, condition and person.
#pragma once

#include "statistics/repair_distribution_form.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace statistics {

const std::vector<RepairDistributionDef>& repairDistributionMembers();
void createRepairDistributionForms(ui::FormHost& host);

} // namespace statistics
