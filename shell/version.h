// The program's version, written once: the about box shows it as "V1.0.0.0" and the update
// information file hands it to the updater.
#pragma once

namespace shell {

inline constexpr char ProgramVersion[] = "1.0.0.0";

} // namespace shell
