// The eight register exports: each register's table, CSV header and fields, follow-up files and text
// layout, as descriptors of the record export dialog.
#pragma once

#include "housekeeping/record_export.h"

#include <vector>

namespace ui {
class FormHost;
}

namespace housekeeping {

// The invoices, manufacturers, suppliers, users, devices, elements, software and repairs, in the
// order of their form numbers.
const std::vector<RecordExportDialogDef>& recordExportMembers();
// The member of that instance name ("Form62"); nullptr when there is none.
const RecordExportDialogDef* recordExportMember(const char* name);

// Creates every export dialog in the host. Needs the data module.
void createRecordExportDialogs(ui::FormHost& host);

} // namespace housekeeping
