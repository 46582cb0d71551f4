// The software record as every software form shows it: control, label, field and lookup list, in
// tab order, written once. The record view builds its controls from it; the add form's inputs and
// the checks that name a field use the same labels and fields.
#pragma once

#include <vector>

namespace software {

struct SoftwareField {
    const char* control; // "DBEdit1", "DBLookupComboBox1", "DBCheckBox1", "DBMemo1"
    const char* label;   // the label above it; empty for the second of a pair
    const char* field;
    const char* lookupTable = nullptr; // a lookup's list: data-module table and column
    const char* lookupField = nullptr;
    bool readOnly = false; // never typed into: SORSZ, the update source, the current value
    bool required = false; // required-input background on the editing forms
    int places = 0;        // a whole number of at most that many digits (as on the add form); 0: no number
};

const std::vector<SoftwareField>& softwareFields();

// The reference tables of the lookups.
inline constexpr char kUnitTable[] = "tbl_T_Szoftv_megys";
inline constexpr char kUnitField[] = "MEGYS";

} // namespace software
