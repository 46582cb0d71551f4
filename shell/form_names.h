// Instance names of the shell's own forms: the form host, the menu commands and the tests find the
// forms by these. Qt Core free, so the command table (shell/commands.cpp) can name them.
#pragma once

namespace shell {

inline constexpr char AboutBoxForm[] = "Form198";

} // namespace shell
