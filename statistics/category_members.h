// The members of the category statistics: the definition, distribution and chart forms of every
// register's category chains, as data, and their creation.
#pragma once

#include "statistics/category_definition_form.h"
#include "statistics/category_distribution_form.h"
#include "statistics/distribution_chart_form.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace statistics {

const std::vector<CategoryDefinitionFormDef>& categoryDefinitionMembers();
const std::vector<CategoryDistributionFormDef>& categoryDistributionMembers();
const std::vector<DistributionChartFormDef>& distributionChartMembers();

// Creates every member of the three families in the host.
void createCategoryForms(ui::FormHost& host);

} // namespace statistics
