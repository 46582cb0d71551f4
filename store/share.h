// The share of a part in a whole, in whole percents, as every statistic, progress bar and export
// counter shows it: part × 100 / whole rounded to the nearest whole number, a half going to the even
// neighbour (1 of 8 gives 12, 3 of 8 gives 38). The product is formed in 128 bits, so any count or
// 64-bit sum the tables can hold gives the right figure.
#pragma once

#include <cstdint>
#include <optional>

namespace store {

// nullopt when there is no share to give: a whole of 0 or below, or a part outside 0…whole (a credit
// note's negative amount, say). Callers refuse then rather than draw a negative slice.
std::optional<int> sharePercent(std::int64_t part, std::int64_t whole);

// The message and caption a statistic refuses with when sharePercent gives nothing.
inline constexpr char ShareRefusedText[] = "Az eljárás nem hajtható végre !!!";
inline constexpr char ShareRefusedCaption[] = "Egészhez viszonyítás:";

} // namespace store
