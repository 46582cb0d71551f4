// The instance names of the software register's forms, written once.
#pragma once

namespace software::form_name {

inline constexpr char SoftwareAdd[] = "Form37";
inline constexpr char DevicePickerForAdd[] = "Form38";
inline constexpr char ElementPickerForAdd[] = "Form39";
inline constexpr char SourcePickerForAdd[] = "Form40";
inline constexpr char SoftwareModify[] = "Form41";
inline constexpr char DevicePicker[] = "Form42";
inline constexpr char ElementPicker[] = "Form43";
inline constexpr char SourcePicker[] = "Form44";
inline constexpr char SoftwareDelete[] = "Form45";
inline constexpr char SoftwareAssociate[] = "Form46";
inline constexpr char MasterDataHub[] = "Form56";
inline constexpr char Scanner[] = "Form900";

} // namespace software::form_name
