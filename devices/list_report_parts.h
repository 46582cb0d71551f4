// Building parts of the printed lists that the registers of purchased items (the devices and the
// software) share: lines of label and value pairs on a 20-pixel pitch, the head of a list, the
// description and photo of a full list, and the landscape value list with its six value columns.
#pragma once

#include "ui/report/report_def.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace devices {

inline constexpr double kListPitch = 20;
inline constexpr double kListColumn = 240; // three label and value pairs to a line

using ListLines = std::initializer_list<std::initializer_list<ui::report::LineCell>>;

// Lines of up to three pairs from `y` down, kListPitch apart; the y under the last line.
double addListLines(std::vector<ui::report::Item>& items, double y, ListLines lines, double labelWidth,
                    double column = kListColumn);

// A list over `table` with its title, and its subtitle under it when one is given.
ui::report::ReportDef listReport(std::string name, std::string table, const char* title,
                                 const char* subtitle);

// "Egyéb leírás:" over the LEIRAS memo across the band, then "Fotó" beside the 350-pixel FOTO picture
// at `photoX`, from `y` down; the y under the picture.
double addDescriptionAndPhoto(ui::report::ReportDef& d, double y, double photoX);

// The landscape value list over `table`: three `lines` of pairs across the band's thirds, then the six
// value columns (put into use, planned life, current value and its date, accounting number and value)
// under their titles, the band ruled on top.
ui::report::ReportDef valueListReport(std::string name, std::string table, const char* title,
                                      ListLines lines);

} // namespace devices
