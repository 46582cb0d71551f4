// Instance names of the category statistics forms, written once: the members files, the command
// table's targets and the tests use these. A definition form and its result form are neighbours.
#pragma once

namespace statistics::names {

// Devices.
inline constexpr char DevicePurchaseDateRanges[] = "Form215";
// Each constant holds text that must match a form's instance name exactly, so changing a value
// renames the form for every user of the constant. The inline keyword gives the program one shared
// array per name although many sources include this header. Comparing two of these with ==
// compares addresses, not characters.
inline constexpr char DevicePurchaseDateResult[] = "Form216";
inline constexpr char DeviceInUseDateRanges[] = "Form218";
inline constexpr char DeviceInUseDateResult[] = "Form219";
inline constexpr char DeviceValueDateRanges[] = "Form220";
inline constexpr char DeviceValueDateResult[] = "Form221";
// A Ranges name and the Result name below it carry consecutive numbers, here 222 and 223. Keep the
// two together when adding a chain.
inline constexpr char DevicePriceRanges[] = "Form222";
inline constexpr char DevicePriceResult[] = "Form223";
inline constexpr char DeviceValueRanges[] = "Form224";
inline constexpr char DeviceValueResult[] = "Form225";
inline constexpr char DeviceBookValueRanges[] = "Form226";
inline constexpr char DeviceBookValueResult[] = "Form227";
// Elements.
inline constexpr char ElementPriceRanges[] = "Form232";
// The numbers jump from 233 to 235 here because Form234 is taken by ElementCategoryChart at the
// end of the list.
inline constexpr char ElementPriceResult[] = "Form233";
inline constexpr char ElementStockRanges[] = "Form235";
inline constexpr char ElementStockResult[] = "Form236";
inline constexpr char ElementStockValueRanges[] = "Form237";
inline constexpr char ElementStockValueResult[] = "Form238";
inline constexpr char ElementItemRanges[] = "Form239";
inline constexpr char ElementItemResult[] = "Form240";
// Software.
inline constexpr char SoftwarePurchaseDateRanges[] = "Form251";
inline constexpr char SoftwarePurchaseDateResult[] = "Form252";
inline constexpr char SoftwarePriceRanges[] = "Form253";
inline constexpr char SoftwarePriceResult[] = "Form254";
inline constexpr char SoftwareInUseDateRanges[] = "Form255";
inline constexpr char SoftwareInUseDateResult[] = "Form256";
// The numbering goes from 256 to 258, so a name cannot be worked out from its position in the
// list; use the constant.
inline constexpr char SoftwareValueRanges[] = "Form258";
inline constexpr char SoftwareValueResult[] = "Form259";
inline constexpr char SoftwareBookValueRanges[] = "Form260";
inline constexpr char SoftwareBookValueResult[] = "Form261";
// Invoices.
inline constexpr char InvoiceDateRanges[] = "Form269";
inline constexpr char InvoiceDateResult[] = "Form270";
inline constexpr char InvoiceFulfilmentRanges[] = "Form272";
inline constexpr char InvoiceFulfilmentResult[] = "Form273";
inline constexpr char InvoiceDeadlineRanges[] = "Form274";
inline constexpr char InvoiceDeadlineResult[] = "Form275";
inline constexpr char InvoiceNetRanges[] = "Form276";
inline constexpr char InvoiceNetResult[] = "Form277";
inline constexpr char InvoiceVatRanges[] = "Form278";
inline constexpr char InvoiceVatResult[] = "Form279";
inline constexpr char InvoiceGrossRanges[] = "Form280";
inline constexpr char InvoiceGrossResult[] = "Form281";
// Repairs.
inline constexpr char RepairDateRanges[] = "Form296";
inline constexpr char RepairDateResult[] = "Form297";
inline constexpr char RepairDaysRanges[] = "Form298";
inline constexpr char RepairDaysResult[] = "Form299";
// The distribution charts.
inline constexpr char CategoryChart[] = "Form217";
// The chart numbers fall in gaps between the pairs above: 217 after 216, 234 after 233 and 271
// after 270. A new form must not reuse any of them, or two constants would name the same instance.
inline constexpr char ElementCategoryChart[] = "Form234";
inline constexpr char InvoiceCategoryChart[] = "Form271";

} // namespace statistics::names
