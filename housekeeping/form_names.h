// Instance names of the housekeeping forms: the form host, the menu commands and the tests find
// the forms by these.
#pragma once

namespace housekeeping::form {

inline constexpr char Reindex[] = "Form65";
inline constexpr char Purge[] = "Form66";
inline constexpr char Undelete[] = "Form67";

} // namespace housekeeping::form
