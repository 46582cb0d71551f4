// The filter builder dialogs of the master data: manufacturers, users, suppliers and the address
// directory.
#pragma once

#include "masterdata/filter_builder.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace masterdata {

// The members, in the order they are created: Form78, Form83, Form84, Form193.
const std::vector<FilterBuilderFormDef>& filterBuilderMembers();
// One member by instance name ("Form78"); nullptr when unknown.
const FilterBuilderFormDef* filterBuilderMember(const QString& form);

// Creates the dialogs in the host over the data module's tables.
void createFilterForms(ui::FormHost& host);

} // namespace masterdata
