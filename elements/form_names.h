// The instance names of the element register's and the warehouse's forms and reports, written once:
// the host, the command table, the table-event wiring and the forms that open one another use them.
#pragma once

namespace elements::form_name {

// The element register and its views.
inline constexpr char ElementAdd[] = "Form33";
inline constexpr char ElementModify[] = "Form34";
inline constexpr char ElementRename[] = "Form35";
inline constexpr char ElementDelete[] = "Form36";
inline constexpr char ElementNameSearch[] = "Form96";
inline constexpr char ElementMakerSearch[] = "Form97";
inline constexpr char ElementView[] = "Form98";
inline constexpr char ElementFilter[] = "Form100";
inline constexpr char ElementGrid[] = "Form122";
inline constexpr char ElementInventory[] = "Form133";
inline constexpr char ElementSort[] = "Form135";
inline constexpr char MovementView[] = "Form165";
inline constexpr char ReceiptItemView[] = "Form166";
inline constexpr char IssueItemView[] = "Form167";
inline constexpr char MovementList[] = "Form132";

// The element register's reports.
inline constexpr char ElementSheetReport[] = "QuickReport99";
inline constexpr char ElementMiddleList[] = "QuickReport119";
inline constexpr char ElementFullList[] = "QuickReport120";
inline constexpr char ElementSimpleList[] = "QuickReport121";
inline constexpr char InventoryList[] = "QuickReport172";
inline constexpr char MovementReport[] = "QuickReport168";
inline constexpr char ReceiptItemReport[] = "QuickReport169";
inline constexpr char IssueItemReport[] = "QuickReport170";
inline constexpr char MovementListReport[] = "QuickReport171";

// Forms of other registers these open.
inline constexpr char MasterDataHub[] = "Form56";

// The small warehouse.
inline constexpr char Receipt[] = "Form47";
inline constexpr char Issue[] = "Form49";
inline constexpr char ReversalChooser[] = "Form51";
inline constexpr char ReceiptReversal[] = "Form52";
inline constexpr char IssueReversal[] = "Form54";
inline constexpr char SoftwareHandOver[] = "Form57";
inline constexpr char SoftwareAssociate[] = "Form46";

} // namespace elements::form_name
