// The instance names of the software register's forms and reports, written once: the form host,
// the command table, the table-event wiring and the forms that open one another find them by these.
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

// Browsing, finding, ordering, filtering and valuing.
inline constexpr char SoftwareSerialSearch[] = "Form101";
inline constexpr char SoftwareView[] = "Form102";
inline constexpr char SoftwareFilter[] = "Form104";
inline constexpr char SoftwareMakerSearch[] = "Form105";
inline constexpr char SoftwareNameSearch[] = "Form106";
inline constexpr char SoftwarePurchaseDateSearch[] = "Form107";
inline constexpr char SoftwareInvoiceSearch[] = "Form108";
inline constexpr char SoftwareSupplierSearch[] = "Form109";
inline constexpr char SoftwareGrid[] = "Form126";
inline constexpr char SoftwareByManufacturer[] = "Form127";
inline constexpr char ManufacturerDetail[] = "Form129";
inline constexpr char SoftwareByDevice[] = "Form130";
inline constexpr char SoftwareSort[] = "Form136";
inline constexpr char SoftwareValueOne[] = "Form139";
inline constexpr char SoftwareValueAll[] = "Form141";

// Reports the main menu previews, by instance name.
inline constexpr char SoftwareFullList[] = "QuickReport123";
inline constexpr char SoftwareMiddleList[] = "QuickReport124";
inline constexpr char SoftwareSimpleList[] = "QuickReport125";
inline constexpr char SoftwareValueList[] = "QuickReport143";

// Forms of other registers these forms open.
inline constexpr char DeviceView[] = "Form88";

} // namespace software::form_name
