// The instance names of the device register's forms and reports, written once.
#pragma once

namespace devices::form_name {

// Gives the form instance names one spelling shared by the code that registers messages, builds
// forms and looks them up in the host. The strings act as lookup keys, so a changed value has to
// match the name under which the form is registered.
inline constexpr char DeviceAdd[] = "Form30";
inline constexpr char DeviceModify[] = "Form31";
inline constexpr char DeviceDelete[] = "Form32";
inline constexpr char DeviceSerialSearch[] = "Form87";
inline constexpr char DeviceView[] = "Form88";
inline constexpr char DeviceFilter[] = "Form90";
inline constexpr char DeviceNameSearch[] = "Form91";
inline constexpr char DeviceMakerSearch[] = "Form92";
inline constexpr char DevicePurchaseDateSearch[] = "Form93";
inline constexpr char DeviceInvoiceSearch[] = "Form94";
inline constexpr char DeviceSupplierSearch[] = "Form95";
inline constexpr char DeviceGrid[] = "Form115";
inline constexpr char DeviceSort[] = "Form134";
inline constexpr char DeviceValueOne[] = "Form138";
inline constexpr char DeviceValueAll[] = "Form140";
inline constexpr char CharacteristicsImport[] = "Form301";
inline constexpr char CharacteristicsImportFilter[] = "Form302";
inline constexpr char CharacteristicsImportEdit[] = "Form303";
// invoiceExistencePrompt() looks this name up in the current host and opens nothing when the host
// has no such form.
inline constexpr char InvoiceAdd[] = "Form25";
inline constexpr char MasterDataHub[] = "Form56";

} // namespace devices::form_name
