// The software register's member of the current value family: the calculation over every record
// under the software filter (Form141). The single form (Form139) is a browse member.
#pragma once

#include "devices/current_value_run_form.h"

namespace ui {
class FormHost;
}

namespace software {

devices::CurrentValueRunFormDef currentValueRunMember();
void createCurrentValueForms(ui::FormHost& host);

} // namespace software
