// Engine errors. Every failure of the table engine is an exception of this type; it carries the
// engine error name that messages show ("DBIERR_NEEDEXCLACCESS") and a text naming the file or
// expression concerned.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace dbase {

enum class ErrorCode : std::uint16_t {
    InvalidParam = 0x2702,
    InvalidHndl = 0x2706,
    UnknownTblType = 0x2707,
    NoSuchTable = 0x2728,
    NeedExclAccess = 0x280D,
    Locked = 0x2701,
    ReadErr = 0x2101,
    WriteErr = 0x2102,
    HeaderCorrupt = 0x2C02,
    MemoCorrupt = 0x2C03,
    NoSuchIndex = 0x270D,
    NoSuchField = 0x2721,
    NoCurrRec = 0x2205,
    NotInEditMode = 0x2F01,
    InvalidFilter = 0x2F02,
    NumOverflow = 0x2F03,
    QrySyntErr = 0x2E02,
    TableReadOnly = 0x2715,
    ReadOnlyDir = 0x2904, // no right to make a file in a folder (or to write a file the engine keeps)
    InvalidRecNo = 0x2F04,
    JournalCorrupt = 0x2F05,
    FileLocked = 0x2703,   // a table or file lock not obtained within the wait
    OptRecLocked = 0x2711, // the record was changed by another user since the edit began
    NotPlainFile = 0x2F06, // a link or another kind of entry where the engine expects a plain file or folder
};

// "DBIERR_NEEDEXCLACCESS" and the like.
const char* errorName(ErrorCode code);

class Error : public std::runtime_error {
public:
    Error(ErrorCode code, const std::string& what) : std::runtime_error(what), code_(code) {}
    ErrorCode code() const noexcept { return code_; }
    const char* name() const noexcept { return errorName(code_); }

private:
    ErrorCode code_;
};

[[noreturn]] void raise(ErrorCode code, const std::string& what);

} // namespace dbase
