// The rules of the repair log that need no window: the repair key, the proposed condition, the
// follow-up date, the checks of typed dates, day counts and one-digit results, and the writes that
// touch several rows (re-keying a record's operations, the one-record-per-device-and-day lookup). The
// forms call these; tests and the benchmark call them without a window.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dbase {
class Table;
}

namespace repairs {

// The repair key: the date text followed by the device serial in decimal ("2024.03.01" and 17 give
// "2024.03.0117").
std::string repairKey(const std::string& dateText, long long serial);

// A whole number nearest to `value`, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
long long roundHalfEven(double value);

// The general condition the operations' results propose: their mean (an empty result counts as 0
// but is counted), rounded half to even; nothing when the results add up to 0 (or there are none).
std::optional<int> proposedCondition(const std::vector<std::optional<int>>& results);

// The day the follow-up inspection falls on, `days` after the repair counted with the repair day
// as the first: 1 and 0 give the repair date, 10 gives the repair date plus 9 days.
QDate followUpDate(const QDate& repairDate, long long days);

// A typed repair date that may enter the key: at least ten characters after trimming, the first ten
// digits, points or blanks, and they name a day of the calendar as "yyyy.MM.dd".
bool repairDateAccepted(const QString& text);
inline constexpr char kDateFormatMessage[] = "Hibás a dátum formátuma (helyes formátum: 9999.99.99) !!!";

// The text of a three-digit count input (hours, follow-up days): empty, or digits with no blank
// between them. Outer blanks (the mask's placeholders) are allowed.
bool countTextAccepted(const QString& text);

// A result or a condition chosen or typed: one digit, 0 to 9.
bool oneDigit(const QString& text);

// Record numbers of the operations of one repair key, read before any is changed.
std::vector<std::uint32_t> operationsOf(dbase::Table& operations, const std::string& key);

// What the operations of a record take when the record is re-keyed or moved.
struct OperationKey {
    std::string key;      // new DATSORSZ
    long long serial = 0; // SORSZ
    std::string date;     // DAT; empty: left as it is
    std::string place;    // HELYSZ; empty: left as it is
    bool setDatePlace = true;
};
// Rewrites every operation of `oldKey` once: the rows are collected first, so a new key that sorts
// after the old one cannot make the walk meet a row twice or skip one. Runs inside the caller's
// unit of work. Returns the number of rows rewritten.
int rekeyOperations(dbase::Table& operations, const std::string& oldKey, const OperationKey& to);

// Whether the repair table holds a record with this key other than record `except` (0: none
// excepted). Searches a cursor of its own over the whole table, so a user's filter cannot hide
// the other record. Engine errors reach the caller: a failed lookup must refuse the save.
bool repairKeyTaken(dbase::Table& repairs, const std::string& key, std::uint32_t except = 0);

// A new repair as the add form stores it: the record, the operations staged for it and, when one was
// accepted, its follow-up task in the deadline diary.
struct NewRepair {
    long long serial = 0; // SORSZ: the device
    std::string date;     // DAT, "yyyy.MM.dd"
    std::string place;    // HELYSZ
    // The record's other fields, written into the new row after its key.
    std::function<void(dbase::Table&)> fill;
    // The follow-up task: its day ("yyyy.MM.dd", at 09:00) and text; no day, no task.
    std::string taskDate;
    std::string taskText;
};

// Writes the record, copies the staged operations under its key (each staged row leaves the staging
// table as it is copied) and writes the task, in one unit of work: all of it or nothing. The record
// and the task go through cursors of their own, so a user's filter hides nothing. Engine errors reach
// the caller after the rollback.
void storeRepair(dbase::Table& repairs, dbase::Table& operations, dbase::Table& staging, dbase::Table& diary,
                 const NewRepair& repair);

} // namespace repairs
