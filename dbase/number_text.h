// Numbers as text the way the data files hold them: ASCII digits, a minus sign and a decimal point,
// whatever the C library's locale says. printf, strtod and streams follow LC_NUMERIC (a decimal comma
// under hu_HU); nothing here does, so every byte the engine writes, every key it builds and every
// number it reads is the same on every desktop. Everything in the engine that turns a number into text
// or text into a number goes through this unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dbase::numtext {

// --- Writing -----------------------------------------------------------------------------------------
// The char* forms write at `first` and return the end, or nullptr when [first, last) is too short.

// `decimals` digits after the point, rounded from the exact binary value, ties to even: "%.*f" of the
// "C" locale. Not finite: "inf", "-inf", "nan".
char* fixed(char* first, char* last, double v, int decimals);
std::string fixed(double v, int decimals);
// At most `significant` significant digits, without trailing zeros, in exponent form outside the
// range that form is for: "%.*g" of the "C" locale.
char* general(char* first, char* last, double v, int significant);
std::string general(double v, int significant);
// A number in the engine's own texts (keys of text fields, messages): a whole number below 10^18 as
// its digits, any other with up to 10 significant digits ("%.10g").
char* shortest(char* first, char* last, double v);
std::string shortest(double v);

// A numeric field's bytes: the value with `decimals` digits after the point (as fixed()), right-aligned
// in `width` bytes behind blanks, a value that rounds to zero without its sign. False, with `out`
// unchanged, when the value is not finite or its text is wider than the field.
bool toField(char* out, int width, double v, int decimals);
// The same for a whole number without decimals ("%*lld").
bool wholeToField(char* out, int width, long long v);
// Blanks the minus sign of a number text that shows zero ("-0.00" to " 0.00").
void dropNegativeZero(char* text, std::size_t n);

// --- Reading -----------------------------------------------------------------------------------------
// Both accept a decimal comma as well as a point: tables written by earlier builds under a desktop
// with a decimal comma hold numbers like "      3,00", and they read as what they say.

// A number written in plain decimal notation ("12", "-3.5", " 7 ", "+2", "3,00"); leading and trailing
// blanks and NULs allowed. nullopt for anything else: blank, exponents, "nan", "inf", a second point.
std::optional<double> parse(std::string_view text);
// A whole number ("12", " -7", "+3", "40.00") read exactly in 64 bits; nullopt when the text is blank,
// has a fraction other than zeros, is no number or lies outside 64 bits.
std::optional<std::int64_t> parseWhole(std::string_view text);

// A stored number's text with its decimal comma, if any, made a point: `text` itself when it has
// none, otherwise `scratch` holding the corrected copy.
std::string_view withPoint(std::string_view text, std::string& scratch);
// The same in place: every comma of the bytes becomes a point. True when one did.
bool commaToPoint(char* bytes, std::size_t n);

} // namespace dbase::numtext
