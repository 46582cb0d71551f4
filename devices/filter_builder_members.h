// The device register's member of the filter builder family.
#pragma once

#include "masterdata/filter_builder.h"

namespace ui {
class FormHost;
}

namespace devices {

masterdata::FilterBuilderFormDef filterBuilderMember();
void createFilterForm(ui::FormHost& host);

} // namespace devices
