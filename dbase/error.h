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
    SaveCut = 0x2F06,      // a save another process left unfinished that this one may not finish or show
    NotPlainFile = 0x2F07, // a link or another kind of entry where the engine expects a plain file or folder
    TableMoved = 0x2F08,   // the open file is no longer the one at the table's name (another copy's pack,
                           // emptying or restore put a new one there): no write goes into it
};

// "DBIERR_NEEDEXCLACCESS" and the like.
const char* errorName(ErrorCode code);

// A ReadErr naming `folder`, which the engine could not open, list or look into: this account may not
// pass through it (or a folder above it) for the moment, or a disk or a network file system reported
// an error. `err` is the errno the engine met; its text and `detail` (may be empty) follow the
// folder's path in what(). The caller has done nothing in the folder.
[[noreturn]] void raiseUnreachableFolder(const std::string& folder, int err, const std::string& detail = {});

// Inside a handler: the Error being handled raised again as left to the next open (leftToNextOpen,
// its text saying the change may still be completed when the folder is next opened); one already
// so, a SaveCutError or any other exception is raised again as it is.
[[noreturn]] void raiseLeftToNextOpen();

class Error : public std::runtime_error {
public:
    Error(ErrorCode code, const std::string& what) : std::runtime_error(what), code_(code) {}
    ErrorCode code() const noexcept { return code_; }
    const char* name() const noexcept { return errorName(code_); }
    // The file or folder the error names: its text after the name, up to the next ": ".
    std::string path() const;
    // A folder the engine could not reach (raiseUnreachableFolder): path() is that folder, not a file
    // in it, and nothing was done in it.
    bool unreachableFolder() const noexcept { return unreachableFolder_; }
    // The system's error code the engine met (an errno value), where one was met; 0 otherwise.
    int systemError() const noexcept { return systemError_; }
    // The change this error refuses could not be given up on the disk (the disk refused the undo as
    // well): the next open of the folder (or another copy's next write to its tables) may still
    // complete it, and that open says which it did (Database::takeFinishedChanges). what() says so.
    bool leftToNextOpen() const noexcept { return leftToNextOpen_; }

private:
    friend void raiseUnreachableFolder(const std::string&, int, const std::string&);
    friend void raiseLeftToNextOpen();
    ErrorCode code_;
    bool unreachableFolder_ = false;
    bool leftToNextOpen_ = false;
    int systemError_ = 0;
};


// SaveCut: a unit of work another process left unfinished, whose journal this process may not
// replay (it cannot read it, or may not write what it names, or the journal names files that are no
// tables of the folder), or a reader that may not write and cannot show the tables as a writer would
// finish them. It names the table, and the journal and its owner where they are known.
class SaveCutError : public Error {
public:
    enum class Why {
        NoRight, // the journal cannot be read, or what it names cannot be written, by this account
        Foreign, // the journal names files that are no tables of this folder: it is left as it is
        Reader,  // a reader that may not write cannot show it finished: a writer finishes it
        NotRead, // the journal was not read (the bound of one look, its size unknown): left as it is,
                 // never taken for a foreign one; a later look reads it once it gets that far
        OwnerFinishes, // a pack, an emptying or a restore of another account, cut between its
                       // renames: only that account reaches its staged files, and finishes it when it
                       // opens the folder again; the table reads where the disk is consistent
        Unreachable, // a cut pack's, emptying's or restore's staged files cannot be reached: it waits for them
        EarlierBuild, // a cut pack's, emptying's or restore's journal of an earlier build, which this one does not finish
    };
    // `sizeUnknown`: a NotRead journal was left unread because its size cannot be had, not for the bound.
    SaveCutError(Why why, std::string table, std::string journal, std::string owner, const std::string& what,
                 bool sizeUnknown = false);
    Why why() const noexcept { return why_; }
    const std::string& table() const noexcept { return table_; }     // the table's file name
    const std::string& journal() const noexcept { return journal_; } // its file name; may be empty
    const std::string& owner() const noexcept { return owner_; }     // a user name; may be empty
    // NotRead: the journal's size cannot be had (else one look's bound left it unread).
    bool sizeUnknown() const noexcept { return sizeUnknown_; }

private:
    Why why_;
    bool sizeUnknown_;
    std::string table_, journal_, owner_;
};

[[noreturn]] void raise(ErrorCode code, const std::string& what);

} // namespace dbase
