/*
 * Builds the engine's errors and reads a path back out of their text. The raise functions and
 * SaveCutError start that text with the errorName() string and ": ", the layout Error::path()
 * takes apart. raiseLeftToNextOpen() works on the exception already being handled, so it must run
 * inside a handler: with none active, its bare throw ends the program.
 */
#include "error.h"

#include <cstring>
#include <string_view>

namespace dbase {

const char* errorName(ErrorCode code) {
    switch (code) {
    case ErrorCode::InvalidParam:
        return "DBIERR_INVALIDPARAM";
    case ErrorCode::InvalidHndl:
        return "DBIERR_INVALIDHNDL";
    case ErrorCode::UnknownTblType:
        return "DBIERR_UNKNOWNTBLTYPE";
    case ErrorCode::NoSuchTable:
        return "DBIERR_NOSUCHTABLE";
    case ErrorCode::NeedExclAccess:
        return "DBIERR_NEEDEXCLACCESS";
    case ErrorCode::Locked:
        return "DBIERR_LOCKED";
    case ErrorCode::ReadErr:
        return "DBIERR_READERR";
    case ErrorCode::WriteErr:
        return "DBIERR_WRITEERR";
    case ErrorCode::HeaderCorrupt:
        return "DBIERR_HEADERCORRUPT";
    case ErrorCode::MemoCorrupt:
        return "DBIERR_MEMOCORRUPT";
    case ErrorCode::NoSuchIndex:
        return "DBIERR_NOSUCHINDEX";
    case ErrorCode::NoSuchField:
        return "DBIERR_INVALIDFIELDNAME";
    case ErrorCode::NoCurrRec:
        return "DBIERR_NOCURRREC";
    case ErrorCode::NotInEditMode:
        return "DBIERR_NOTINEDITMODE";
    case ErrorCode::InvalidFilter:
        return "DBIERR_INVALIDFILTER";
    case ErrorCode::NumOverflow:
        return "DBIERR_NUMOVERFLOW";
    case ErrorCode::QrySyntErr:
        return "DBIERR_QRYSYNTERR";
    case ErrorCode::TableReadOnly:
        return "DBIERR_TABLEREADONLY";
    case ErrorCode::ReadOnlyDir:
        return "DBIERR_READONLYDIR";
    case ErrorCode::InvalidRecNo:
        return "DBIERR_INVALIDRECNO";
    case ErrorCode::JournalCorrupt:
        return "DBIERR_JOURNALCORRUPT";
    case ErrorCode::FileLocked:
        return "DBIERR_FILELOCKED";
    case ErrorCode::OptRecLocked:
        return "DBIERR_OPTRECLOCKED";
    case ErrorCode::SaveCut:
        return "DBIERR_SAVECUT";
    case ErrorCode::NotPlainFile:
        return "DBIERR_NOTPLAINFILE";
    case ErrorCode::TableMoved:
        return "DBIERR_TABLEMOVED";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return "DBIERR_UNKNOWN";
}

SaveCutError::SaveCutError(Why why, std::string table, std::string journal, std::string owner,
                           const std::string& what, bool sizeUnknown)
    : Error(ErrorCode::SaveCut, std::string(errorName(ErrorCode::SaveCut)) + ": " + what), why_(why),
      sizeUnknown_(sizeUnknown), table_(std::move(table)), journal_(std::move(journal)),
      owner_(std::move(owner)) {}

// From "DBIERR_READERR: /data/a.dbf: Permission denied" the prefix goes first, then the text up to
// the next ": " is kept, giving "/data/a.dbf". With no further ": " find() returns npos and the
// whole rest is returned.
std::string Error::path() const {
    std::string_view detail = what();
    const std::string prefix = std::string(name()) + ": ";
    if (detail.substr(0, prefix.size()) == prefix) detail.remove_prefix(prefix.size());
    return std::string(detail.substr(0, detail.find(": ")));
}

void raise(ErrorCode code, const std::string& what) {
    throw Error(code, std::string(errorName(code)) + ": " + what);
}

void raiseUnreachableFolder(const std::string& folder, int err, const std::string& detail) {
    std::string what = std::string(errorName(ErrorCode::ReadErr)) + ": " + folder + ": " + std::strerror(err);
    if (!detail.empty()) what += " (" + detail + ")";
    // Built here and not through raise(), since the flag and errno must be set on the object
    // before it is thrown.
    Error e(ErrorCode::ReadErr, what);
    e.unreachableFolder_ = true;
    e.systemError_ = err;
    throw e;
}

void raiseLeftToNextOpen() {
    try {
        throw;
    } catch (const SaveCutError&) {
        // Caught ahead of Error, its base: the handler below would replace it with a plain Error
        // and lose the table, journal and owner.
        throw;
    } catch (const Error& e) {
        // Already marked: raised as it is, so the note is not appended twice.
        if (e.leftToNextOpen_) throw;
        Error left(e.code(), std::string(e.what()) +
                                 " (not given up on the disk: the change may still be completed when the folder "
                                 "is next opened)");
        // The text of an exception cannot be changed, so a new Error carries the longer one, and
        // each further field has to be copied by hand.
        left.unreachableFolder_ = e.unreachableFolder_;
        left.systemError_ = e.systemError_;
        left.leftToNextOpen_ = true;
        throw left;
    }
}

} // namespace dbase
