// Instance names of the category statistics forms, written once: the members files, the command
// table's targets and the tests use these. A definition form and its result form are neighbours.
#pragma once

namespace statistics::names {

// Devices.
inline constexpr char DevicePurchaseDateRanges[] = "Form215";
inline constexpr char DevicePurchaseDateResult[] = "Form216";
inline constexpr char DeviceInUseDateRanges[] = "Form218";
inline constexpr char DeviceInUseDateResult[] = "Form219";
inline constexpr char DeviceValueDateRanges[] = "Form220";
inline constexpr char DeviceValueDateResult[] = "Form221";
inline constexpr char DevicePriceRanges[] = "Form222";
inline constexpr char DevicePriceResult[] = "Form223";
inline constexpr char DeviceValueRanges[] = "Form224";
inline constexpr char DeviceValueResult[] = "Form225";
inline constexpr char DeviceBookValueRanges[] = "Form226";
inline constexpr char DeviceBookValueResult[] = "Form227";
// The distribution charts.
inline constexpr char CategoryChart[] = "Form217";
inline constexpr char ElementCategoryChart[] = "Form234";
inline constexpr char InvoiceCategoryChart[] = "Form271";

} // namespace statistics::names
