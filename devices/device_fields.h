// The device record as the modify, delete, view and current value forms show it: control, label,
// field and list, in tab order. Each family's descriptor is made from this one table.
#pragma once

#include "masterdata/record_fields.h"

#include <QString>

class QWidget;

#include <string>
#include <vector>

namespace masterdata {
struct BrowseField;
struct DeleteFormField;
struct ModifyInput;
} // namespace masterdata

namespace masterdata {
struct FormPages;
}

namespace ui {
class FormHost;
}

namespace devices {

// Read-only: SORSZ, AKTERT, AKTERTD.
using DeviceField = masterdata::RecordField;

const std::vector<DeviceField>& deviceFields();

std::vector<masterdata::BrowseField> browseFields();
std::vector<masterdata::DeleteFormField> deleteFields();
std::vector<masterdata::ModifyInput> modifyInputs();

// What every device form shows besides the fields: the users' and characteristics' grids under
// the fields (DBGrid1, DBGrid2) and the photo (DBImage1, bound to FOTO) on the second tab, with the
// full popup or the switches only.
// With `pickers`, the grids come with the pickers that add rows (the modify form).
void addDeviceDetails(QWidget* form, const masterdata::FormPages& pages, bool fullPopup, ui::FormHost* host,
                      const struct DetailTargets* pickers = nullptr);
// The photo popup's show reset of a device form.
void resetPhoto(QWidget* form);

// The tabs of every device form.
QString generalTab();
QString otherTab();

} // namespace devices
