// The shell's own part of start-up: its forms (the about box) created in the host and its commands
// registered (delete-all of each register, the diary's period queries, help and update), so that the
// main window enables them. The forms of the subsystems come after it.
#pragma once

namespace ui {
class FormHost;
}

namespace shell {

void createShellForms(ui::FormHost& host);
// Takes the shell's commands back (the end of a run): its menu items are disabled again.
void removeShellCommands();

} // namespace shell
