// The members of the summary family: devices, elements, software, invoices, repairs.
#pragma once

#include "statistics/summary_form.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace statistics {

const std::vector<SummaryDef>& summaryMembers();
void createSummaryForms(ui::FormHost& host);

} // namespace statistics
