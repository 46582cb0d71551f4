// Instance names of the image capture subsystem's forms, written once.
#pragma once

namespace imaging::names {

inline constexpr char Scanner[] = "Form900";

} // namespace imaging::names
