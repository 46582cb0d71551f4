// The words a message shows for an error, whatever raised it. One function decides them
// (exceptionText): an engine error as the program's Hungarian sentence naming the file, with the
// engine's error name in parentheses below; an error of the system or the C++ library in the
// system's own text for its code, which the user's locale gives in the user's language ("Engedély
// megtagadva" on a Hungarian desktop), with the paths a file-system error names. Never an exception's
// what(), which for those is English ("DBIERR_WRITEERR: ...: No space left on device", "filesystem
// error: cannot create directories: ..."). The engine's hidden working folders (".kelvaro-index", a
// staging folder, the folder a first start builds the data set in) are never named where the folder
// the user knows stands for them. Qt Core and the engine's error type only, so the data side words its
// messages with it too.
#pragma once

#include <QString>

#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace dbase {
class Error;
enum class Stored;
} // namespace dbase

namespace ui {

// What a message says of `error`: an engine error as engineErrorText says it; a file-system error
// as the paths it names other than `named` (which the message names already), ": " and the
// system's text; any other system error as the system's text; a lack of memory in Hungarian; any
// other error (the program's own message) with its own text.
QString exceptionText(const std::exception& error, const std::filesystem::path& named = {});

// The system's text for an error code, in the language of the C library's messages (LC_MESSAGES,
// which the application object takes from the environment).
QString systemErrorText(const std::error_code& code);

// What the user reads for an engine error: a Hungarian sentence naming the file concerned, with the
// engine's error name ("(DBIERR_NOCURRREC)") on a line of its own below. A file the message names
// already (`named`, or a working copy of it: "update.nfo.<random>.tmp" for "update.nfo") is not
// named again; a file the engine builds in one of its hidden folders is named by its own name, and
// a hidden folder by the data folder it lies in.
QString engineErrorText(const dbase::Error& error, const std::filesystem::path& named = {});
// What the user reads where the program made a new file in a folder and the engine refused it: a
// missing write right (DBIERR_READONLYDIR) is the folder's, named as such rather than as "a folder or
// a file"; any other error as engineErrorText says it.
QString newFileErrorText(const dbase::Error& error, const std::filesystem::path& named = {});
// The path an engine error names (its text is "NAME: path: details"), as given.
QString engineErrorPath(const dbase::Error& error);
// The Hungarian sentence for an engine error name and the file it concerns (may be empty); an empty
// text for a name the program does not know.
QString engineErrorSentence(std::string_view name, const QString& file);

// The article of `word` in a sentence ("az" before a vowel sound, "a" otherwise; a path's "/" takes
// "a"), capitalised at the start of one.
QString article(const QString& word, bool capital);

// The text of the engine's warning that a unit of work was saved, or a pack, an emptying or a restore
// made, though the disk is not yet all it says (dbase::setCommitNotice): the file or folder is named,
// and that the program finishes it.
QString commitNoticeText(const dbase::Error& warning, dbase::Stored what);

} // namespace ui
