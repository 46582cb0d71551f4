// The software register's member of the filter builder family (Form104, five rows), which
// rewrites the record-count label of the ten software forms that show the filtered register.
#pragma once

#include "masterdata/filter_builder.h"

namespace ui {
class FormHost;
}

namespace software {

masterdata::FilterBuilderFormDef filterBuilderMember();
void createFilterForm(ui::FormHost& host);

} // namespace software
