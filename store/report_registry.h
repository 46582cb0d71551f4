// The printable reports the main menu can open, by the report's instance name ("QuickReport111").
// Each subsystem registers its reports at start-up; a command whose report is not registered is shown
// disabled.
#pragma once

#include <QString>
#include <functional>

namespace store {

void registerReport(const QString& name, std::function<void()> open);
bool hasReport(const QString& name);
// Opens the report's preview; false when no such report is registered.
bool openReport(const QString& name);

} // namespace store
