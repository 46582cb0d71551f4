// The multi-copy save: one "Tárol" of an add form stores the same record N times under consecutive
// serial numbers, with the staged detail rows, all in one unit of work. The device add form owns it;
// the software add form saves through it as well.
//
// Numbers never come back: the first number is the larger of the form's proposal, the counter + 1
// and the highest serial number the register has ever held + 1 (soft-deleted records included, as
// repairs and software still name them), read again under the counter's lock at the save; the
// counter ends at the last number given and is never lowered. The counter, every copy and every
// detail row are written together or not at all: a failure rolls all of it back, staged rows
// included, and is raised again for the error handler.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QString;
class QWidget;

namespace dbase {
class Table;
}

namespace masterdata {
struct AddInput;
struct FormPages;
class RecordAddForm;
} // namespace masterdata

namespace devices {

// A staging table and the detail table its rows go to, under the head's serial number ("SORSZ").
struct StagedDetail {
    dbase::Table* staging = nullptr;
    dbase::Table* detail = nullptr;
    bool firstCopyOnly = false; // the users: only the first copy gets them
    // The detail's field that takes the head's serial number; empty: the head's own ("SORSZ").
    std::string serialField;
    // Further fields of every detail row, after the staged ones (the head's name on the rows).
    std::function<void(dbase::Table& row)> fill;
};

struct MultiCopySave {
    dbase::Table* head = nullptr;   // the register ("tbl_Hardver")
    dbase::Table* config = nullptr; // the configuration table
    std::string counterKey;         // "HVESZKSSZ"
    std::string serialField = "SORSZ";
    std::vector<StagedDetail> details;
    // Fills copy `index` (0 for the first) of the head record, in insert state; the serial number is
    // set before.
    std::function<void(dbase::Table& head, int index)> fill;
};

// The number a form proposes: the larger of the counter + 1 (1 without an entry) and the highest
// serial number of the register + 1, soft-deleted records included; nullopt when the counter could
// not be read (the message has been shown).
std::optional<long long> proposeSerial(dbase::Table& config, const std::string& key, dbase::Table& head,
                                       const std::string& serialField = "SORSZ");

// Stores `copies` copies (at least 1) starting at the proposal (or a higher number when it has been
// used meanwhile); the first serial number given, or nullopt when the counter could not be read and
// nothing was written. Raises whatever stopped the save, after rolling everything back.
std::optional<long long> saveCopies(const MultiCopySave& save, long long proposed, int copies);

// The add form's side of the save. Its "Tárolás példányszáma" tab: `label` over the copy count input
// `input` (three digits at most) and the notes under them, a wrapped paragraph each; the count's row,
// for what stands beside the input.
QHBoxLayout* addCopiesTab(const masterdata::FormPages& pages, const char* input, const QString& label,
                          const std::vector<const char*>& notes);
// Whether the copy count typed into the form's `input` is nothing or digits only that the input
// holds whole: a gap, any other character or a digit past its three places is refused.
bool copyCountAccepted(const QWidget& form, const char* input);
// The copy count typed into the form's `input`, once checked: empty, 0 and 1 are one copy.
int copyCount(const QWidget& form, const char* input);
// One input of the add form into its field of a copy: a memo as it stands, a masked input of a text
// or date field as its trimmed text (".  ." for an empty date), anything else trimmed through the
// field's conversion.
void writeCopyField(masterdata::RecordAddForm& form, dbase::Table& copy, const masterdata::AddInput& in);

} // namespace devices
