// The instance names of the repair and maintenance log's forms and reports, written once.
#pragma once

namespace repairs::form_name {

// Gives creation and lookup one shared spelling: RepairModify, for instance, names the form made
// at start-up, the form whose edits the device move dialog reads and the form whose field messages
// are registered. Names stay plain ASCII, which the callers' fromLatin1 carries over unchanged.
inline constexpr char RepairAdd[] = "Form144";
inline constexpr char OperationTypes[] = "Form145";
inline constexpr char DeviceMove[] = "Form151";
inline constexpr char RepairDelete[] = "Form152";
inline constexpr char RepairSerialSearch[] = "Form154";
inline constexpr char RepairNameSearch[] = "Form155";
inline constexpr char RepairDateSearch[] = "Form156";
inline constexpr char RepairPlaceSearch[] = "Form157";
inline constexpr char RepairView[] = "Form158";
inline constexpr char RepairGrid[] = "Form161";
inline constexpr char RepairFilter[] = "Form162";
inline constexpr char RepairModify[] = "Form181";
inline constexpr char DeviceView[] = "Form88";
inline constexpr char IssueForm[] = "Form49";

// Reports.
inline constexpr char WorkSheetReport[] = "TQuickReport153";
inline constexpr char FullListReport[] = "TQuickReport159";
inline constexpr char SimpleListReport[] = "TQuickReport160";

} // namespace repairs::form_name
