// Instance names of the housekeeping forms: the form host, the menu commands and the tests find
// the forms by these.
#pragma once

namespace housekeeping::form {

inline constexpr char InvoiceExport[] = "Form58";
inline constexpr char ManufacturerExport[] = "Form59";
inline constexpr char SupplierExport[] = "Form60";
inline constexpr char UserExport[] = "Form61";
inline constexpr char DeviceExport[] = "Form62";
inline constexpr char ElementExport[] = "Form63";
inline constexpr char SoftwareExport[] = "Form64";
inline constexpr char RepairExport[] = "Form163";
inline constexpr char Reindex[] = "Form65";
inline constexpr char Purge[] = "Form66";
inline constexpr char Undelete[] = "Form67";
inline constexpr char BackupLog[] = "Form182";
inline constexpr char Backup[] = "Form183";
inline constexpr char Restore[] = "Form184";

} // namespace housekeeping::form
