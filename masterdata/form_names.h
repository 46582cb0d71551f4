// The instance names of the master-data and address-directory forms: the names the form host, the
// command table, the table-event wiring and the forms that open one another find them by. Each is
// written here once, so a misspelt name fails to compile instead of leaving a command dark.
// A form's class name is "T" followed by its instance name.
#pragma once

namespace masterdata::form {

// Reference lists kept in a grid.
inline constexpr char DeviceTypes[] = "Form3";
inline constexpr char DeviceCharacteristicTypes[] = "Form4";
inline constexpr char ElementTypes[] = "Form5";
inline constexpr char ElementCharacteristicTypes[] = "Form6";
inline constexpr char SoftwareTypes[] = "Form7";
inline constexpr char SoftwareReleases[] = "Form8";
inline constexpr char LicenceTypes[] = "Form9";
inline constexpr char LicenceConstructions[] = "Form10";
inline constexpr char LicenceUnits[] = "Form11";
inline constexpr char RepairOperations[] = "Form145";
inline constexpr char DirectoryTypes[] = "Form186";

// Users, manufacturers and suppliers.
inline constexpr char UserAdd[] = "Form12";
inline constexpr char UserModify[] = "Form13";
inline constexpr char UserDelete[] = "Form14";
inline constexpr char ManufacturerAdd[] = "Form15";
inline constexpr char ManufacturerDelete[] = "Form16";
inline constexpr char ManufacturerModify[] = "Form17";
inline constexpr char ManufacturerRename[] = "Form18";
inline constexpr char SupplierAdd[] = "Form19";
inline constexpr char SupplierDelete[] = "Form20";
inline constexpr char SupplierModify[] = "Form21";
inline constexpr char SupplierRename[] = "Form22";
inline constexpr char SupplierTaxNumber[] = "Form23";
inline constexpr char SupplierBankAccount[] = "Form24";
inline constexpr char MasterDataHub[] = "Form56";
inline constexpr char ManufacturerSearch[] = "Form68";
inline constexpr char SupplierSearch[] = "Form69";
inline constexpr char UserSearch[] = "Form70";
inline constexpr char ManufacturerBrowse[] = "Form76";
inline constexpr char ManufacturerFilter[] = "Form78";
inline constexpr char SupplierBrowse[] = "Form79";
inline constexpr char UserBrowse[] = "Form81";
inline constexpr char UserFilter[] = "Form83";
inline constexpr char SupplierFilter[] = "Form84";
inline constexpr char ManufacturerGrid[] = "Form110";
inline constexpr char SupplierGrid[] = "Form113";
inline constexpr char UserGrid[] = "Form114";

// The address directory.
inline constexpr char DirectoryAdd[] = "Form185";
inline constexpr char DirectoryModify[] = "Form187";
inline constexpr char DirectoryRename[] = "Form188";
inline constexpr char DirectoryDelete[] = "Form189";
inline constexpr char DirectoryBrowse[] = "Form192";
inline constexpr char DirectoryFilter[] = "Form193";
inline constexpr char DirectoryGrid[] = "Form194";
inline constexpr char DirectorySearch[] = "Form195";
inline constexpr char PostalCodeSearch[] = "Form196";
inline constexpr char CountrySearch[] = "Form197";

} // namespace masterdata::form
