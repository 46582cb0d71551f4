// The command-line rules the data-folder tools (kelvaro-initdata, kelvaro-gendata) share: --help (or
// -h) answers with the usage and makes nothing; an argument with a leading dash is an option, never
// the name of a folder to create ("./-x" names a folder that starts with a dash); a count is a whole
// number >= 0 written in decimal digits only, at most INT_MAX. A usage error ends the tool with status 2.
#pragma once

#include <charconv>
#include <climits>
#include <optional>
#include <string_view>

namespace tool_args {

// The exit status of a call the tool does not understand.
constexpr int kUsageError = 2;

inline bool isHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

inline bool isOption(std::string_view arg) {
    return !arg.empty() && arg.front() == '-';
}

// `arg` as a count: digits only (no sign, no space, nothing after them), within an int; nullopt
// otherwise ("", "1x", "-5", "+5", " 5", a number past INT_MAX).
inline std::optional<int> count(std::string_view arg) {
    if (arg.empty()) return std::nullopt;
    for (const char c : arg)
        if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    const auto [end, err] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
    if (err != std::errc() || end != arg.data() + arg.size()) return std::nullopt;
    return value;
}

// Whether `arg`, no count, is one for its size alone: digits only, past INT_MAX.
inline bool pastLargestCount(std::string_view arg) {
    if (arg.empty()) return false;
    for (const char c : arg)
        if (c < '0' || c > '9') return false;
    return !count(arg);
}

} // namespace tool_args
