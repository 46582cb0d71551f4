// The words of an error from the system or the C++ library that a message shows: the system's own
// text for the error code, which the user's locale gives in the user's language ("Engedély
// megtagadva" on a Hungarian desktop), with the paths a file-system error names. Never the library's
// what(), which wraps that text in English ("filesystem error: cannot create directories: ...").
// Qt Core only, so the data side words its messages with it too.
#pragma once

#include <QString>

#include <exception>
#include <filesystem>
#include <system_error>

namespace ui {

// The system's text for an error code, in the language of the C library's messages (LC_MESSAGES,
// which the application object takes from the environment).
QString systemErrorText(const std::error_code& code);

// What a message says of `error`: a file-system error as the paths it names other than `named`
// (which the message names already), ": " and the system's text; any other system error as the
// system's text; a lack of memory in Hungarian; any other error with its own text.
QString exceptionText(const std::exception& error, const std::filesystem::path& named = {});

} // namespace ui
