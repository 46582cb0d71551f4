// The current value of a device or a software: its purchase price written down in a straight line
// over its planned life, counted in whole days from the day it was put into use. Pure functions
// over the stored texts of the fields, so that the single and the whole-register calculation of
// every register give the same figures and the tests call them without a window.
#pragma once

#include <QDate>
#include <QString>

#include <string_view>

namespace devices {

// Why a record gets no value, in the order the tests run.
enum class ValueRefusal {
    None,
    NoPrice,         // BAR empty (0 is a price)
    NoDateInUse,     // HVETDAT empty or ".  ."
    NoLife,          // TERVEL empty, 0 or negative (a life of 0 would divide by zero)
    BadDateInUse,    // HVETDAT is not a calendar date
    BeforeDateInUse, // the calculation date is earlier than HVETDAT
};

struct ValueResult {
    ValueRefusal refusal = ValueRefusal::None;
    long long value = 0; // AKTERT, when not refused
};

// BAR − days × (BAR / (life × 365)), the rate first, as doubles; halves to the even neighbour;
// never negative. `lifeYears` must be above 0.
long long writtenDownValue(long long price, long long lifeYears, long long days);

// The value of a record on `date` from the texts of BAR, HVETDAT ("yyyy.MM.dd") and TERVEL.
ValueResult currentValue(std::string_view price, std::string_view dateInUse, std::string_view life,
                         QDate date);

// The message of the single calculation for a refusal ("Figyelem:"), and the reason its log line
// ends with in the whole-register calculation ("   --->   ...").
QString refusalMessage(ValueRefusal refusal);
QString refusalLogReason(ValueRefusal refusal);

// "NN%": done × 100 / total, halves to the even neighbour; "0%" for no total.
QString percentDone(long long done, long long total);

} // namespace devices
