// A register's record as its browse, modify and delete forms show it: one table of controls (object
// name, label, field, lookup list, read-only), in tab order, from which each family's descriptor
// fields are made. Registers whose forms show the same controls in all three keep one such table
// (the devices, the elements) instead of three lists that could drift apart.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

namespace masterdata {

struct BrowseField;
struct DeleteFormField;
struct ModifyInput;

struct RecordField {
    const char* control; // "DBEdit1", "DBLookupComboBox1", "DBMemo1" (a memo by its name)
    const char* label;
    const char* field;
    const char* lookupTable = nullptr; // a lookup's list: table and column
    const char* lookupField = nullptr;
    bool readOnly = false; // changed only through a dialog or a run of its own
    int places = 0;        // a whole number of at most that many digits (as on the add form); 0: no number
};

std::vector<BrowseField> browseFieldsOf(const std::vector<RecordField>& fields);
std::vector<DeleteFormField> deleteFieldsOf(const std::vector<RecordField>& fields);
// `required`: the fields shown with the required-input background.
std::vector<ModifyInput> modifyInputsOf(const std::vector<RecordField>& fields,
                                        std::initializer_list<std::string_view> required);

} // namespace masterdata
