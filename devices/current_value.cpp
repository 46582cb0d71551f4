/*
 * Turns the stored texts of a record into a written-down value or the first reason it can't be
 * calculated, and words that reason for the user and for the log. The parsing helpers return an
 * empty result on bad text instead of throwing, and currentValue maps each such result to a
 * refusal. Only input that passes every check reaches writtenDownValue, which relies on this for a
 * life above 0. Nothing here keeps state between calls.
 */
#include "devices/current_value.h"

#include "store/share.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace devices {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The whole trimmed text must be a number: "12a", an empty text and a value too big for long long
// all give nullopt. A leading minus is accepted, a plus is not.
std::optional<long long> integer(std::string_view text) {
    text = trimmed(text);
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// "yyyy.MM.dd": a calendar date from the year, month and day of the text, else an invalid date.
QDate dateOf(std::string_view text) {
    text = trimmed(text);
    // The length is checked first, so the indexing and the substr calls below stay in range.
    if (text.size() != 10 || text[4] != '.' || text[7] != '.') return {};
    const auto y = integer(text.substr(0, 4));
    const auto m = integer(text.substr(5, 2));
    const auto d = integer(text.substr(8, 2));
    if (!y || !m || !d) return {};
    // QDate itself rejects impossible days, so "2023.02.30" comes back invalid.
    return QDate(int(*y), int(*m), int(*d));
}

constexpr char kCannot[] = " ! Aktulis érték számítás nem hajtható végre !!!";

} // namespace

long long writtenDownValue(long long price, long long lifeYears, long long days) {
    const double rate = double(price) / double(lifeYears * 365);
    // For a price of 100000, 5 years and 365 days: 100000 / 1825 × 365 is 20000, leaving 80000.
    // Once the days pass life × 365 the difference turns negative and the result stays 0.
    const double written = double(days) * rate;
    return std::max(0LL, static_cast<long long>(std::nearbyint(double(price) - written)));
}

ValueResult currentValue(std::string_view price, std::string_view dateInUse, std::string_view life,
                         QDate date) {
    if (trimmed(price).empty()) return {ValueRefusal::NoPrice};
    const std::string_view inUse = trimmed(dateInUse);
    // A blank "yyyy.MM.dd" field holds just its two dots, which trimming reduces to ".  .".
    if (inUse.empty() || inUse == ".  .") return {ValueRefusal::NoDateInUse};
    const auto years = integer(life);
    if (!years || *years <= 0) return {ValueRefusal::NoLife};
    const QDate start = dateOf(inUse);
    if (!start.isValid()) return {ValueRefusal::BadDateInUse};
    if (date < start) return {ValueRefusal::BeforeDateInUse};
    // The price is parsed last, so a non-numeric one is reported as NoPrice only when the date and
    // life are good.
    const auto cost = integer(price);
    if (!cost) return {ValueRefusal::NoPrice};
    return {ValueRefusal::None, writtenDownValue(*cost, *years, start.daysTo(date))};
}

QString refusalMessage(ValueRefusal refusal) {
    switch (refusal) {
    case ValueRefusal::None:
        return {};
    case ValueRefusal::NoPrice:
        return QStringLiteral("A beszerzési ár nincs megadva") + QString::fromUtf8(kCannot);
    case ValueRefusal::NoDateInUse:
        return QStringLiteral("A használatba vétel dátuma nincs megadva") + QString::fromUtf8(kCannot);
    case ValueRefusal::NoLife:
        return QStringLiteral("A tervezett használati élettartam nincs megadva") + QString::fromUtf8(kCannot);
    case ValueRefusal::BadDateInUse:
        return QStringLiteral("Hibás a használatba vétel dátuma adat !!!");
    case ValueRefusal::BeforeDateInUse:
        return QStringLiteral(
            "Az aktuális érték számítás dátuma nem lehet kisebb, mint a használatba vétel dátuma !!!");
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // about an unhandled refusal.
    return {};
}

QString refusalLogReason(ValueRefusal refusal) {
    const QString arrow = QStringLiteral("   --->   ");
    switch (refusal) {
    case ValueRefusal::None:
        return {};
    case ValueRefusal::NoPrice:
        return arrow + QStringLiteral("A beszerzési ár nincs megadva !!!");
    case ValueRefusal::NoDateInUse:
        return arrow + QStringLiteral("A használatba vétel dátuma nincs megadva !!!");
    case ValueRefusal::NoLife:
        return arrow + QStringLiteral("A tervezett használati élettartam nincs megadva !!!");
    case ValueRefusal::BadDateInUse:
        return arrow + QStringLiteral("Hibás a használatba vétel dátuma adat !!!");
    case ValueRefusal::BeforeDateInUse:
        return arrow +
               QStringLiteral(
                   "Az aktuális érték számítás dátuma nem lehet kisebb, mint a használatba vétel dátuma !!!");
    }
    return {};
}

QString percentDone(long long done, long long total) {
    return QString::number(store::sharePercent(done, total).value_or(0)) + u'%';
}

} // namespace devices
