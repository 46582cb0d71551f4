// The form factories of every subsystem, in the order start-up calls them.
#pragma once

#include "app/startup.h"

#include <vector>

namespace program {

std::vector<app::Program::FormFactory> subsystemFormFactories();

} // namespace program
