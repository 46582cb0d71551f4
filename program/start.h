// The start of a run, apart from the event loop: the data folder made ready, then the program's
// objects made. Whatever fails on the way (an engine error, a lack of memory, an exception of any other
// kind) is told to the user once, in Hungarian, and the run ends with a non-zero exit code; nothing
// reaches std::terminate.
#pragma once

#include "shell/startup.h"

#include <QString>

#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

namespace ui {
class Services;
}

namespace program {

// What the user reads when the start on the data folder `folder` stopped with `error`: an engine error
// in its Hungarian sentence, another error with its own text, a lack of memory and an error of no
// known kind in words of their own; then the folder, and that the program cannot start.
QString startFailureText(std::exception_ptr error, const std::filesystem::path& folder);

// Prepares the data folder (store::prepareDataFolder, which tells what it finds wrong itself) and
// makes the program's objects. nullptr, after the user was told, when either failed.
std::unique_ptr<shell::Program> start(const std::filesystem::path& folder, ui::Services& services,
                                      const std::vector<shell::Program::FormFactory>& formFactories);

} // namespace program
