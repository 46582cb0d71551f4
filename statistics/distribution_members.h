// The members of the distribution family: 27 value distributions and 3 invoice distributions.
#pragma once

#include "statistics/distribution_form.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace statistics {

const std::vector<DistributionFormDef>& distributionMembers();
void createDistributionForms(ui::FormHost& host);

} // namespace statistics
