// The form factories of every subsystem, in the order start-up calls them.
#pragma once

#include "shell/startup.h"

#include <vector>

namespace program {

std::vector<shell::Program::FormFactory> subsystemFormFactories();

} // namespace program
