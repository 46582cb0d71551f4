// Instance names of the diary's forms, written once.
#pragma once

namespace diary::form_name {

// The list the shell's period queries show their hits in (shell::DiaryListForm; a test holds them equal).
inline constexpr char List[] = "Form173";
inline constexpr char View[] = "Form174";
inline constexpr char Maintenance[] = "Form176";
inline constexpr char Add[] = "Form177";
inline constexpr char Modify[] = "Form178";
inline constexpr char Delete[] = "Form179";
inline constexpr char Search[] = "Form180";

} // namespace diary::form_name
