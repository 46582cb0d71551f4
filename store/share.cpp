// Share percentages: see share.h.
#include "store/share.h"

namespace store {

std::optional<int> sharePercent(std::int64_t part, std::int64_t whole) {
    // Past this check the divisor is nonzero and the result stays within 0…100, so the int cast
    // fits.
    if (whole <= 0 || part < 0 || part > whole) return std::nullopt;
    const __int128 scaled = static_cast<__int128>(part) * 100;
    const __int128 quotient = scaled / whole;
    const __int128 twiceRest = (scaled % whole) * 2;
    __int128 result = quotient;
    // Doubling the remainder avoids fractions: 3 of 8 gives 37 rest 4, a tie on an odd quotient,
    // so 38.
    if (twiceRest > whole || (twiceRest == whole && (quotient & 1) != 0)) ++result;
    return static_cast<int>(result);
}

} // namespace store
