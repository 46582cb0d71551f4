// Instance names of the statistics forms, written once: the members files and the tests use these.
#pragma once

// The category statistics forms' names are kept beside the members that make them.
#include "statistics/category_names.h"

namespace statistics::names {

// Value distributions.
inline constexpr char ManufacturerByCountry[] = "Form202";
// As inline constexpr arrays these are one object each across all sources that include the header.
// Compare them by their characters, not by address.
inline constexpr char ManufacturerByTown[] = "Form204";
// The numbers follow no pattern by field: for manufacturers the country has the lower number, for
// suppliers the town. Take a name from its constant instead of deriving it.
inline constexpr char SupplierByTown[] = "Form205";
inline constexpr char SupplierByCountry[] = "Form206";
inline constexpr char UserByPosition[] = "Form207";
inline constexpr char DeviceByType[] = "Form208";
inline constexpr char DeviceByManufacturer[] = "Form209";
inline constexpr char DeviceByYear[] = "Form210";
inline constexpr char DeviceBySupplier[] = "Form211";
inline constexpr char DeviceByLife[] = "Form212";
inline constexpr char DeviceByUnit[] = "Form213";
inline constexpr char DeviceByOffice[] = "Form214";
inline constexpr char ElementByType[] = "Form229";
inline constexpr char ElementByManufacturer[] = "Form230";
inline constexpr char ElementByYear[] = "Form231";
inline constexpr char SoftwareByManufacturer[] = "Form242";
inline constexpr char SoftwareByType[] = "Form243";
inline constexpr char SoftwareBySupplier[] = "Form244";
inline constexpr char SoftwareByEdition[] = "Form245";
inline constexpr char SoftwareByLanguage[] = "Form246";
inline constexpr char SoftwareByKind[] = "Form247";
inline constexpr char SoftwareByLicenceType[] = "Form248";
inline constexpr char SoftwareByLicenceUnit[] = "Form249";
inline constexpr char SoftwareByConstruction[] = "Form250";
// The numbers jump from 250 to 257 and then to 262, yet these three still belong to the value
// distributions and bring them to 27.
inline constexpr char SoftwareByLife[] = "Form257";
inline constexpr char SoftwareByDevices[] = "Form262";
inline constexpr char SoftwareByElements[] = "Form263";
// Invoice distributions.
inline constexpr char InvoiceBySupplier[] = "Form265";
// Form266 is left out between the invoice names because it is the four-measure form that a double
// click on an invoice distribution opens.
inline constexpr char InvoiceByPayment[] = "Form267";
// This is the instance name. The class name may be spelled differently, as "Tform268", and the
// definition's classSpelling carries that.
inline constexpr char InvoiceByTrader[] = "Form268";
// Summaries.
inline constexpr char SummaryDevices[] = "Form228";
// Each summary has a higher number than the distributions of its subject listed here: elements end
// at 231 and their summary is 241.
inline constexpr char SummaryElements[] = "Form241";
inline constexpr char SummarySoftware[] = "Form264";
inline constexpr char SummaryInvoices[] = "Form282";
inline constexpr char SummaryRepairs[] = "Form300";
// Repair distributions.
inline constexpr char RepairsByDevice[] = "Form287";
inline constexpr char RepairsByType[] = "Form288";
inline constexpr char RepairsByManufacturer[] = "Form289";
inline constexpr char RepairsByYear[] = "Form290";
inline constexpr char RepairsByUnit[] = "Form291";
inline constexpr char RepairsByOffice[] = "Form292";
inline constexpr char RepairsByPlace[] = "Form293";
inline constexpr char RepairsByCondition[] = "Form294";
inline constexpr char RepairsByPerson[] = "Form295";
// Stock movement charts.
inline constexpr char ReceiptChart[] = "Form283";
inline constexpr char IssueChart[] = "Form284";
inline constexpr char MovementChart[] = "Form285";
inline constexpr char StockChart[] = "Form286";
// Data-file information and repeated reference values.
inline constexpr char RepeatedValues[] = "Form199";
// The class behind this name is TForm200, so the number appears in the class name as well and both
// must change together.
inline constexpr char DataFiles[] = "Form200";

} // namespace statistics::names
