// The journal file's format and the rules for what a journal may name, shared by the commit
// (journal.cpp), the replay (journal_replay.cpp) and the readers' pending writes
// (journal_readers.cpp).
//
// Journal file layout: "KVJNL001", then entries, then "END!", the entry count (8 bytes) and an
// FNV-1a hash of everything before it (8 bytes). An entry is a kind byte (1 = write, 2 = rename,
// 3 = rename with what its files hold), the file name length (2 bytes) and name, then for a write the
// offset (8 bytes), the length (4 bytes) and the bytes; for a rename the target name length and name,
// for kind 3 then what the replaced file and what the staged file hold (each its size, 8 bytes, all
// ones where there was no file, and its digest, 8 bytes), and for kind 4 those and then the staged
// file's device as its writer saw it (never compared) and its inode (8 bytes each). Earlier builds
// wrote kind 2, then kind 3. Names are relative to the data folder; the source of a rename lies one
// folder down (a private staging folder).
// All numbers little-endian.
#pragma once

#include "error.h"
#include "file_modes.h"
#include "folder_files.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dbase::journal_format {

inline constexpr char kMagic[] = "KVJNL001";

// FNV-1a, continued over `s` from `h`: the hash of pieces in a row is that of their concatenation.
std::uint64_t fnv(std::string_view s);
std::uint64_t fnv(std::string_view s, std::uint64_t h);
void putN(std::string& out, std::uint64_t v, int bytes);

std::string lower(std::string s);
// A plain name of a data or memo file.
bool tableName(std::string_view name);
// The data file a journalled file belongs to: a memo file's table has its name with ".dbf".
std::string tableOf(const std::string& name);

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens the journal `name` of `dir` without following a link: for reading and writing where this
// account may (`write`), else for reading. -1 where it cannot, errno ELOOP for a link, anything but
// a plain file, or a file with more than one name, ENOENT for one gone meanwhile, a missing right's,
// or the disk's error (unreadable) where the open or the look at the open file failed; `st` then
// holds what the folder says of the name (its owner), where it says anything.
int openJournal(const FolderFiles& dir, const std::string& name, bool& write, struct stat& st);
// Whether an open of a journal that failed with `err` (openJournal) failed for the disk (a failing
// disk, a network file system's stale handle, no descriptor left): the journal is there, and neither
// a link, another's nor gone. It is left as it is, and what it names waits until it can be read.
inline bool unreadable(int err) {
    return err != ENOENT && err != ELOOP && !file_modes::lacksRight(err);
}
// Whether a journal this account could not open (`err` the open's errno, `st` what the folder says of
// its name) names nothing: gone meanwhile, or a plain file of no bytes that a missing right keeps shut.
// A journal is made with the folder's read bits and given them before anything is written into it, so
// only a copy that died between its making and giveRights (where its umask stripped bits from the
// create, or the group was its own) leaves one so: it names nothing, as a torn one does, and no table
// waits for it.
inline bool namesNothing(int err, const struct stat& st) {
    return err == ENOENT || (file_modes::lacksRight(err) && S_ISREG(st.st_mode) && st.st_size == 0);
}
// Writes the pieces one after the other from the start of the file, then syncs it.
void writeAll(int fd, const std::vector<std::string_view>& pieces, const std::filesystem::path& path);
// Spoils the journal open at `fd` (for writing) in its own bytes: its magic zeroed and its length cut
// to nothing, then synced; false where that is not known to be on the disk. A journal without its
// magic is torn and dropped by any replay. The bytes are written again at every try: after a failed
// sync the system may have given up the pages it could not write and report the next sync of the
// same file as made (Linux tells a write-back error once), so a sync tried again alone proves nothing.
bool spoilJournal(int fd);
// The largest journal this engine writes (a unit that would need more is refused before anything is
// written): a larger one is not read, and counts as one the engine did not make.
inline constexpr std::uint64_t kMostJournal = std::uint64_t(256) << 20;
// The journal open at `fd` as it is now, when it is no larger than kMostJournal; false, and nothing
// read, when it is larger (errno EFBIG) or the disk refuses its size or a read of it (its errno): a
// journal read in part is never taken for one cut off.
bool readJournal(int fd, std::string& buf);

// Every byte this process has read from journal files (their ends and their bodies): the tests
// count what a look at a folder's journals reads.
std::uint64_t bytesRead();

// What a journal's ends say before its body is read: its size, its first 8 bytes (the magic) and
// its last 20 (the trailer: "END!", the count, the hash). Shorter than a journal can be, another
// magic or no trailer make it torn, as parse would find it, without its body being read; larger
// than kMostJournal, it is none this engine wrote. Otherwise its body must be read for its hash.
// Only bytes read make it torn: where the disk refuses a read of its ends it is Unreadable (errno
// the read's), which says nothing of what it holds.
enum class Ends { Torn, TooLarge, Plausible, Unreadable };
Ends lookAtEnds(int fd, std::uint64_t size);

// A journal of this account's that a writer's look read whole and found to name nothing of this
// folder (another folder's tables: it is left as it is) is marked so, its modification time set to
// kFoundForeign (2000-01-01, whole seconds, which every file system keeps; only its owner may set a
// time on it, and a write to it sets another), and any later look reads it after every journal not yet
// read: a flood of them past one look's bound does not hold this account's cut unit back at every start.
inline constexpr time_t kFoundForeign = 946684800;
bool foundForeign(const struct stat& st);
// Marks the journal open at `fd` so; where the system refuses, it is read as before.
void markFoundForeign(int fd);

// What one look at a folder's journals (a start's or a writer's recovery, a reader's view of a
// table, the check for a live unit) reads of their bodies, over all of them: at most kMostJournal
// bytes. The journals whose ends are plausible are planned first. They are read in four tiers: this
// account's own first, then those of the preferred accounts (the owners of flagged tables), then the
// others, then this account's own found foreign before (foundForeign); within each, smallest first as far as their sizes sum within what the tiers before it
// left, and none of a tier while a journal of a tier before it is left unread. So a unit's journal is
// read whatever larger ones lie beside it, and no number of journals another account plants, even
// the account that owns the tables, keeps this account's own from being read. In this account's own
// tier the first size that does not fit whole is read in part, as many of its journals as fit, in
// the order they are asked for: a writer's look drops the torn ones among them as it reads them and
// finishes the whole ones, so each look gets further through a flood of one size until this
// account's cut unit is read. In the other tiers equal sizes are read all or none (a flood of another
// account's past the bound costs no read). A journal past that is not read, and counts as one that
// cannot be read yet (journal.h): never as a foreign one.
class ReadBudget {
public:
    explicit ReadBudget(uid_t own = ::geteuid()) : own_(own) {}
    void prefer(uid_t owner) { preferred_.insert(owner); }
    // `readBefore`: the journal is marked as found foreign before (foundForeign).
    void plan(std::uint64_t size, uid_t owner, bool readBefore = false) {
        planned_.push_back({size, owner, readBefore});
    }
    // The planned journals together are more than one look reads.
    bool over() const;
    // Whether a body of `size` bytes of `owner`'s is read (or, once read, held) in this look; `take`
    // spends it, and only a body it admitted is taken.
    bool admits(std::uint64_t size, uid_t owner, bool readBefore = false);
    void take(std::uint64_t size);

private:
    // 0 this account's own, 1 a preferred account's, 2 any other's, 3 this account's own found foreign
    // before.
    int tier(uid_t owner, bool readBefore) const {
        return owner == own_ ? (readBefore ? 3 : 0) : preferred_.count(owner) ? 1 : 2;
    }
    void fix();
    uid_t own_;
    struct Planned {
        std::uint64_t size;
        uid_t owner;
        bool readBefore;
    };
    std::vector<Planned> planned_;
    std::set<uid_t> preferred_;
    // The largest size read whole of each tier, fixed at the first question.
    std::optional<std::array<std::uint64_t, 4>> largest_;
    // This account's size read in part, and how many of its journals are still read.
    std::uint64_t partSize_ = 0, partLeft_ = 0;
    std::uint64_t used_ = 0;
};

// Plans `budget` over the journals of `dir`: each is opened read-only and looked at by its ends.
// Those `skip` leaves out (given the path and the open descriptor: a live process's, this one's own)
// are not planned.
void planReads(const FolderFiles& dir, const std::vector<std::filesystem::path>& journals, ReadBudget& budget,
               const std::function<bool(const std::filesystem::path&, int)>& skip = {});
// Where the planned journals are more than one look reads: the owners of the folder's tables whose
// unfinished flag is set are preferred too (their journals may be what finishes those tables).
void preferFlaggedOwners(const FolderFiles& dir, ReadBudget& budget);

// A journal read within a look: torn by its ends (nothing of its body read), too large, not read
// because the look's bound is spent, not read because the disk refused its size or a read of its ends
// or body (Unreadable: errno the disk's), or its body, read whole as the ends found it, never more.
// An unreadable journal is the disk's error: never taken for a torn one, it is left as it is, and
// what it names waits until it can be read.
enum class Got { Torn, TooLarge, NotRead, Unreadable, Body };
// Why a journal the look's bound left unread is left as it is.
inline constexpr const char* notRead =
    "the folder's journals together are more than one look at them reads, 256 MB";
// Why a journal read as `got` (TooLarge or NotRead) is left as it is.
const char* unreadReason(Got got);
Got readWithin(int fd, ReadBudget& budget, std::string& buf);
// The refusal of the table `table` (its path) while the journal `journal` (its path) cannot be read:
// the disk's error (`err`), DBIERR_READERR naming the journal, in the system's words. `reading`: the
// table is not read either.
[[noreturn]] void refuseUnreadable(const std::filesystem::path& journal, int err, const std::string& table,
                                   bool reading);
// The same where the journal was read but the disk refused a look at the file `file` it names, which
// tells whether its renames are made: DBIERR_READERR naming that file.
[[noreturn]] void refuseUnlooked(const std::filesystem::path& file, const std::filesystem::path& journal, int err,
                                 const std::string& table, bool reading);

// The bytes a unit writes at `offset` of a table's data file (`dataFile`) or memo file, with the
// header's unfinished flag kept set where they hold it (in `scratch`): a header written while the unit
// is applied, by its commit or a replay, keeps saying that the unit is not yet whole in the table.
std::string_view keepingFlag(std::string_view bytes, std::uint64_t offset, bool dataFile, std::string& scratch);

void sealJournal(std::string& body, std::uint64_t entries);
// The trailer of a journal whose entries hash to `h` so far.
std::string journalEnd(std::uint64_t entries, std::uint64_t h);

// What a file holds: its size and a digest of its bytes (`none`: no file there).
struct Held {
    bool none = true;
    std::uint64_t size = 0, digest = 0;
    bool operator==(const Held&) const = default;
};
// Which file a staged one is: its inode, which a rename keeps and a copy does not. The device its
// writer saw is recorded beside it but never compared (stagedInPlace): it changes where the folder is
// mounted again.
struct Identity {
    std::uint64_t dev = 0, ino = 0;
    bool operator==(const Identity&) const = default;
};
// The largest table file: a dBASE data or memo file is at most 2 GB. A larger one is not hashed.
inline constexpr std::uint64_t kMostTableFile = std::uint64_t(2) << 30;
// What the file open at `fd` holds, read whole; nothing where it cannot be read or is larger than
// kMostTableFile.
std::optional<Held> heldBy(int fd);

// Whether the file `name` of `data` holds what `want` says (nothing there where it says none). Its
// bytes are read only where its size is the one named.
bool holds(const FolderFiles& data, const std::string& name, const Held& want);

struct Entry {
    char kind; // 1 a write, 2 a rename (of either layout)
    std::string name;
    std::uint64_t offset = 0;
    std::string_view bytes;
    std::string target;
    // A rename's replaced and staged files as the journal's writer found them; `held` false where the
    // journal is of the earlier layout, which does not say.
    bool held = false;
    Held before, after;
    // The staged file's identity; nothing where the journal is of an earlier layout, which does not say.
    std::optional<Identity> staged;
};

// The unfinished flag (header byte 14) of the data file open at `fd`: set or clear (a file too short to
// hold it is no flagged one), nothing where it cannot be read.
std::optional<bool> flagAt(int fd);
// The same of the data file `name` of `data`; nothing where no plain file is there.
std::optional<bool> flagOf(const FolderFiles& data, const std::string& name);

// A rename entry: `from` ("FOLDER/NAME") over `to`, each file's holdings and, where given, the staged
// file's identity (the current layout; without it, the earlier one).
void putRename(std::string& out, const std::string& from, const std::string& to, const Held& before,
               const Held& after, const std::optional<Identity>& staged);

// Whether the data or memo file `e` renames into place is the very file it staged, whatever was written
// to it since: the inode the journal records, on the data folder's device as the folder shows it now,
// and owned by `owner`, the journal's owner, who made the staged file. Where `believed` is false
// (heldBelieved) or the journal does not say, never.
bool stagedInPlace(const FolderFiles& data, const Entry& e, uid_t owner, bool believed);

// The entries of a whole journal; false when it was cut off or is not one.
bool parseJournal(std::string_view all, std::vector<Entry>& out, const std::filesystem::path& jpath);

enum class Parsed { Torn, Whole, Malformed };

// A whole journal, one cut off (never applied: it is dropped), or one whose hash holds but whose
// entries are not ours (names out of the folder).
Parsed parse(std::string_view all, std::vector<Entry>& out, const std::filesystem::path& jpath);

// A journal as a reader's database last read it, kept while the file is the same and unchanged (its
// device, inode, size, modification and change times): a reader reads a journal once, whatever
// number of tables it opens. Held in place: the entries' bytes are views into the body.
struct Seen {
    struct stat st {};
    Got got = Got::Torn;
    int err = 0; // Unreadable: the disk's error (such a look is never kept for the next one)
    Parsed parsed = Parsed::Torn;
    std::string body;
    std::vector<Entry> entries;
    Seen() = default;
    Seen(const Seen&) = delete;
    Seen& operator=(const Seen&) = delete;
    bool same(const struct stat& now) const;
};

// The first name of the entries that is no table of `folder` as the rule of journal.h
// has it, empty when there is none.
std::string foreignName(const FolderFiles& folder, const std::vector<Entry>& entries);

// Whether the table `table` (its data file's name, any case), which a journal of renames cut part
// way names (`entries`), is consistent on the disk as it is now, for reading: the files in place that
// the journal renames for it are a pair it names as such, known by what they hold: all of them the
// replaced ones, or all of them the staged ones. A journal of the earlier layout does not say what
// its files hold: the table reads only where that takes no guess (its data file already a new one,
// unflagged, or the journal renames no memo file of it). What it cannot tell (a file it cannot read)
// is not consistent. Only the files the journal names are read, and only those of a size it names.
// `believed` false: what the journal says its files hold is not taken (heldBelieved), as for the earlier
// layout.
bool renamesLeaveWhole(const FolderFiles& data, const std::vector<Entry>& entries, const std::string& table,
                       bool believed);

// Whether what a journal of renames says its files hold is believed, by the journal file's mode: a
// journal is made with no write bit but its owner's descriptor's, so no other account writes into it;
// one another account may write (an earlier build made journals with the folder's read and write bits)
// could say what that account wants of the files in place.
inline bool heldBelieved(mode_t mode) {
    return (mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Where the journal `journal` of `owner` (its `entries`) is an earlier build's journal of renames,
// cut between them, which this build does not finish: why it is left, with what to do (for this
// account's own, the renames still to make by hand; for another's, that its owner runs the earlier
// build once or the table is restored from a backup, nothing removed). Nothing where it is none.
std::optional<std::string> earlierBuildsCut(const FolderFiles& data, const std::vector<Entry>& entries,
                                            const std::string& journal, uid_t owner,
                                            const std::string& ownerName);

// The journals in the folder; raises ReadErr naming it when it cannot be listed whole.
std::vector<std::filesystem::path> journalFiles(const FolderFiles& folder);

// The first file the journal's writes name that a unit of this engine could not have written so,
// empty when there is none. A unit writes a data file's header only as the engine lays it out (its
// version, header and record lengths and field descriptors as the file has them), a memo file's
// header only in its next free block, and records and memo blocks within the file or past its end
// by no more than the bytes it writes to that file. `open` gives a descriptor of a named file (-1
// where there is none); `grown` carries what earlier journals laid past the files' ends, for a
// reader that lays several over the files, and gets this journal's.
std::string unlikeUnit(const std::vector<Entry>& entries, const std::function<int(const std::string&)>& open,
                       std::map<std::string, std::uint64_t>& grown);

} // namespace dbase::journal_format
