// The reports restore what a print changes on a shared table with the engine's one table state guard.
#pragma once

#include "dbase/table_state.h"

namespace ui::report {

using TableStateGuard = dbase::TableStateGuard;

} // namespace ui::report
