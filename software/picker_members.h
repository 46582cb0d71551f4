// The six pickers of the software forms as members of the picker form.
#pragma once

#include "software/picker_form.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace software {

std::vector<PickerFormDef> pickerMembers();

void createPickerForms(ui::FormHost& host);

} // namespace software
