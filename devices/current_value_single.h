// The current value of the record on screen, for the single current value forms of every register
// (the device form and the software form are record browse forms with these controls added): the
// calculation date "Sz. dátuma:" (DateTimePicker1) and "Számítás" (BitBtn2) in the top panel, and
// the calculation, which refuses with the rule's message or stores AKTERT and AKTERTD.
#pragma once

namespace masterdata {
class BrowseForm;
struct FormPages;
} // namespace masterdata

namespace devices {

// Adds the date picker and "Számítás" to the form's top panel; the button calculates.
void addSingleValueControls(masterdata::BrowseForm& form, const masterdata::FormPages& pages);
// At show: the calculation date is today.
void resetSingleValueDate(masterdata::BrowseForm& form);
// "Számítás" on the record the form's table stands on: a refusal shows its message under
// "Figyelem:" and stores nothing; otherwise AKTERT and AKTERTD are posted and the form says so.
void calculateCurrentValue(masterdata::BrowseForm& form);

} // namespace devices
