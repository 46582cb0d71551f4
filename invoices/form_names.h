// Instance names of the invoice register's forms and reports, written once: the members, the
// command table and the tests use these constants.
#pragma once

namespace invoices::form {

inline constexpr char InvoiceAdd[] = "Form25";
inline constexpr char ModifySearch[] = "Form26";
inline constexpr char InvoiceModify[] = "Form27";
inline constexpr char DeleteSearch[] = "Form28";
inline constexpr char InvoiceDelete[] = "Form29";
inline constexpr char SearchBySupplier[] = "Form71";
inline constexpr char InvoiceDisplay[] = "Form72";
inline constexpr char SearchByNumber[] = "Form73";
inline constexpr char SearchByOrder[] = "Form74";
inline constexpr char SearchByDeliveryNote[] = "Form75";
inline constexpr char DisplayFilter[] = "Form85";
inline constexpr char SortOrder[] = "Form137";
inline constexpr char InvoiceBrowse[] = "Form146";
inline constexpr char InvoiceGrid[] = "Form148";
inline constexpr char BrowseFilter[] = "Form164";

inline constexpr char DisplayReport[] = "QuickReport86";
inline constexpr char BrowseReport[] = "QuickReport147";
inline constexpr char SimpleList[] = "QuickReport149";
inline constexpr char FullList[] = "QuickReport150";

} // namespace invoices::form
