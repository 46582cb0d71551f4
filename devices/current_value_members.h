// The device register's members of the current value family: the whole-register calculation.
#pragma once

#include "devices/current_value_run_form.h"

namespace ui {
class FormHost;
}

namespace devices {

CurrentValueRunFormDef currentValueRunMember();
void createCurrentValueForms(ui::FormHost& host);

} // namespace devices
