// The journals of other processes: replayed when whole and their process is gone, left as they are
// (and their tables refused) when this account may not replay them (see journal.h).
#include "journal.h"
#include "journal_format.h"

#include "account_names.h"
#include "database.h"
#include "error.h"
#include "fault.h"
#include "file_lock.h"
#include "file_modes.h"
#include "file_reads.h"
#include "file_writes.h"
#include "folder_files.h"
#include "layout.h"
#include "staging_folder.h"
#include "table_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace fs = std::filesystem;
using namespace journal_format;

namespace {

// Whether the table's data file `name` is a plain file whose unfinished flag is clear: a data file a
// journal of renames moved into place (staged unflagged), no longer the old one it flagged.
bool unflaggedTable(const FolderFiles& data, const std::string& name) {
    return flagOf(data, name) == false;
}

// A staging folder a journal of renames names, as it is now: held open where it is a private folder
// of this account's (`err` 0), else why it cannot be reached.
// Whether the data file `e` renames into place shows the rename made without a look at its source: it
// is the very file the journal staged (journal_format.h, stagedInPlace: whatever was saved to it since),
// or it is unflagged (the old one was flagged before the journal was written) and, where the journal
// says what it staged, holds those bytes. An unflagged copy of the old data file another account put
// there is no rename made (a new file: the staged one would be lost with the journal); where what the
// journal says is not believed, only an earlier layout's unflagged data file shows it made.
bool dataRenameShown(const FolderFiles& data, const Entry& e, uid_t owner, bool believed) {
    if (stagedInPlace(data, e, owner, believed)) return true;
    return unflaggedTable(data, e.target) && (!e.held || (believed && holds(data, e.target, e.after)));
}

// Every rename of the journal of `owner` shows made on the disk: each data file it names shows it
// (dataRenameShown), and each memo file it names belongs to one of those (memo files are renamed first).
bool renamesShownMade(const FolderFiles& data, const std::vector<Entry>& entries, uid_t owner,
                      bool believed) {
    std::set<std::string> dataFiles;
    for (const Entry& e : entries)
        if (e.kind != '\x01' && tableOf(e.target) == e.target) {
            if (!dataRenameShown(data, e, owner, believed)) return false;
            dataFiles.insert(lower(e.target));
        }
    for (const Entry& e : entries)
        if (e.kind != '\x01' && !dataFiles.count(lower(tableOf(e.target)))) return false;
    return true;
}

struct Staged {
    std::optional<FolderFiles> folder;
    int err = 0;
};

Staged reach(const FolderFiles& data, const std::string& name) {
    Staged s;
    try {
        s.folder = data.openFolder(name);
        if (!s.folder) s.err = errno;
    } catch (const Error&) {
        s.err = ELOOP; // a link, or no folder, at its name
    }
    struct stat st {};
    if (s.folder && (file_reads::status(s.folder->fd(), &st) != 0 || st.st_uid != geteuid() ||
                     !StagingFolder::isPrivate(st))) {
        s.folder.reset();
        s.err = EPERM;
    }
    return s;
}

std::string unreachable(const std::string& folder, int err) {
    switch (err) {
    case ENOENT:
        return folder + " is gone (renamed away or removed)";
    case EPERM:
        return folder + " is no private folder of this account's (another was put at its name)";
    case ELOOP:
        return folder + " is a link or no folder";
    default:
        return folder + " cannot be opened (" + std::strerror(err) + ")";
    }
}

// Where the folder's file system cannot sync folders, the journal `name` of a finished unit (open at
// `fd`, for writing where `writable`) is spoiled before its name goes, as this process's own is
// (Journal::unlinkOwn): its removal may never reach the disk while later saves do. A journal is made
// with no write bit, so where this account owns it the bit is given through the descriptor and the
// file opened again for writing, only while its name is still that file. Another account's journal,
// which this account cannot write, is removed as it is. Raises WriteErr where it cannot be spoiled,
// ReadErr naming the folder where whether its name is still that file cannot be told.
void spoilBeforeRemoval(const FolderFiles& data, const std::string& name, int fd, bool writable,
                        const struct stat& st) {
    auto fail = [&] {
        raise(ErrorCode::WriteErr, data.pathOf(name).string() +
                                       ": the finished journal cannot be spoiled before its removal (" +
                                       std::strerror(errno) + ")");
    };
    if (writable) {
        if (!spoilJournal(fd)) fail();
        return;
    }
    if (st.st_uid != geteuid()) return;
    if (!FolderFiles::letOwnerWrite(fd)) fail();
    int again = -1;
    try {
        again = data.openFile(name, O_RDWR);
    } catch (const Error&) { // a link or another entry at its name now: nothing to spoil there
        return;
    }
    if (again < 0) fail();
    const Descriptor w{again};
    if (!data.stillAt(name, w.fd) || !data.stillAt(name, fd)) return;
    if (!spoilJournal(w.fd)) fail();
}

// The lower-case names of the folder's entries, listed once for a look (nothing where it cannot be
// listed whole).
using NamesHere = std::optional<std::set<std::string>>;
const std::set<std::string>* namesOf(const FolderFiles& data, NamesHere& here) {
    if (here) return &*here;
    std::set<std::string> names;
    try {
        for (const std::string& n : data.allNames())
            names.insert(lower(n));
    } catch (const Error&) {
        return nullptr;
    }
    return &here.emplace(std::move(names));
}

// Marks this account's own journal open at `fd` (`st` its fstat), read whole and found to name no file
// of the folder (none of `tables`, by any case), as found foreign: a later look reads it after every
// journal not yet read (journal_format.h).
void markWhereNothingHere(const FolderFiles& data, NamesHere& here, int fd, const struct stat& st,
                          const std::set<std::string>& tables) {
    if (st.st_uid != geteuid() || foundForeign(st)) return;
    const std::set<std::string>* names = namesOf(data, here);
    if (!names ||
        std::any_of(tables.begin(), tables.end(), [&](const std::string& t) { return names->count(t); }))
        return;
    markFoundForeign(fd);
}

} // namespace

bool Journal::recover() {
    blocked_.clear();
    bool applied = false;
    // A cut-off journal that a power cut brings back is dropped again, so its removals need no sync
    // each: one after the look keeps a flood's progress, and its failure costs nothing but that.
    bool droppedTorn = false;
    const FolderFiles& data = db_.files();
    const std::vector<fs::path> journals = journalFiles(data);
    // A live process's journal is its own business, and this process's own is finished apart.
    ReadBudget budget;
    planReads(data, journals, budget, [&](const fs::path& jpath, int fd) {
        return jpath == ownPath_ || heldElsewhere(fd, lock_byte::Journal);
    });
    if (budget.over()) preferFlaggedOwners(data, budget);
    NamesHere here;
    for (const auto& jpath : journals) {
        if (jpath == ownPath_) continue;
        const std::string name = jpath.filename().string();
        bool writable = true;
        struct stat st {};
        const Descriptor j{openJournal(data, name, writable, st)};
        if (j.fd < 0) {
            // Gone meanwhile, or one that holds nothing (its maker died before it gave it the folder's
            // read bits): it names nothing. Its owner's next look drops it.
            if (namesNothing(errno, st)) continue;
            // The disk's error: the journal is there, whatever it names waits until it can be read.
            if (const int err = errno; unreadable(err)) {
                blocked_.push_back({jpath, accountName(st.st_uid), SaveCutError::Why::NotRead, false, {}, {}, err});
                continue;
            }
            // Pending all the same: another account's journal this one may not read, a link, or a
            // file with a second name.
            if (file_modes::lacksRight(errno))
                blocked_.push_back(
                    {jpath, accountName(st.st_uid), SaveCutError::Why::NoRight, false, {}, {}});
            else
                blocked_.push_back({jpath,
                                    accountName(st.st_uid),
                                    SaveCutError::Why::Foreign,
                                    false,
                                    {},
                                    "it is no plain file of one name"});
            continue;
        }
        // A journal whose lock another process holds is that process's business. One this account
        // may only read is held shared while it is replayed (the commit lock keeps other replays out).
        // A lock or a look the disk refuses is its failure: the journal stays as it is, and the
        // recovery is refused with the disk's words naming it.
        if (writable) {
            const Locked held = tryLock(j.fd, lock_byte::Journal, LockKind::Exclusive);
            raiseIfLockFailed(held, jpath);
            if (!held) continue;
        } else {
            const Locked other = heldElsewhere(j.fd, lock_byte::Journal);
            raiseIfLockFailed(other, jpath);
            if (other) continue;
            const Locked held = tryLock(j.fd, lock_byte::Journal, LockKind::Shared);
            raiseIfLockFailed(held, jpath);
            if (!held) continue;
        }
        std::string buf;
        const Got got = readWithin(j.fd, budget, buf);
        if (got == Got::Unreadable) { // never taken for a torn one: it is kept, and waits
            const int err = errno;
            blocked_.push_back({jpath, accountName(st.st_uid), SaveCutError::Why::NotRead, false, {}, {}, err});
            continue;
        }
        if (got == Got::TooLarge || got == Got::NotRead) {
            // Not read: which tables it names, nobody can tell. Only one too large is none of ours.
            blocked_.push_back(
                {jpath,
                 accountName(st.st_uid),
                 got == Got::TooLarge ? SaveCutError::Why::Foreign : SaveCutError::Why::NotRead,
                 false,
                 {},
                 unreadReason(got)});
            continue;
        }
        std::vector<Entry> entries;
        const Parsed parsed = got == Got::Torn ? Parsed::Torn : parse(buf, entries, jpath);
        if (parsed == Parsed::Torn) { // cut off before any table was touched: dropped
            if (const int err = data.remove(name); err != 0 && err != ENOENT) {
                data.refuseIfUnreachable(name, err, "the finished journal cannot be removed");
                raise(ErrorCode::WriteErr, jpath.string() + ": the cut-off journal cannot be removed (" +
                                               std::strerror(err) + ")");
            }
            droppedTorn = true;
            continue;
        }
        Blocked blocked{
            jpath, accountName(st.st_uid), SaveCutError::Why::Foreign, parsed == Parsed::Whole, {}, {}};
        for (const Entry& e : entries)
            blocked.tables.insert(lower(tableOf(e.kind == '\x01' ? e.name : e.target)));
        if (parsed == Parsed::Malformed) {
            blocked.reason = "it names files that are no tables of this folder";
            markWhereNothingHere(data, here, j.fd, st, blocked.tables);
            blocked_.push_back(std::move(blocked));
            continue;
        }
        // Removing it needs the right to write the folder only.
        const bool unit =
            std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return e.kind == '\x01'; });
        auto remove = [&] {
            if (unit && data.cannotSync()) spoilBeforeRemoval(data, name, j.fd, writable, st);
            if (const int err = data.remove(name); err != 0 && err != ENOENT) {
                data.refuseIfUnreachable(name, err, "the finished journal cannot be removed");
                raise(ErrorCode::WriteErr, jpath.string() + ": the finished journal cannot be removed (" +
                                               std::strerror(err) + ")");
            }
            data.sync();
        };
        try {
            replay(buf, jpath, st.st_uid, remove, st.st_mode);
            applied = true;
        } catch (const NotReplayable& n) {
            blocked.why = n.why;
            blocked.reason = n.detail;
            blocked.err = n.err;
            blocked.unlooked = n.unlooked;
            if (n.why == SaveCutError::Why::Foreign)
                markWhereNothingHere(data, here, j.fd, st, blocked.tables);
            blocked_.push_back(std::move(blocked));
        }
    }
    if (droppedTorn) {
        try {
            data.sync();
        } catch (const Error&) {
        }
    }
    return applied;
}

void Journal::refuse(const Blocked& b, const std::string& fileName, bool reading) const {
    const std::string journal = b.path.filename().string();
    const std::string table = (folder_ / fileName).string();
    if (b.err != 0 && !b.unlooked.empty()) refuseUnlooked(b.unlooked, b.path, b.err, table, reading);
    if (b.err != 0) refuseUnreadable(b.path, b.err, table, reading);
    const std::string meanwhile =
        reading ? "the table is not read and takes no save meanwhile" : "the table takes no save meanwhile";
    switch (b.why) {
    case SaveCutError::Why::Foreign:
        throw SaveCutError(b.why, fileName, journal, b.owner,
                           table + ": the journal " + journal + " of " + b.owner +
                               " is none this program wrote (" + b.reason + "); it is left as it is, and " +
                               meanwhile);
    case SaveCutError::Why::NotRead:
        throw SaveCutError(b.why, fileName, journal, b.owner,
                           table + ": the journal " + journal + " of " + b.owner + " was not read (" +
                               b.reason + "); it is left as it is for a later look, and " + meanwhile);
    case SaveCutError::Why::OwnerFinishes:
        throw SaveCutError(b.why, fileName, journal, b.owner,
                           table + ": a pack, an emptying or a restore of " + b.owner +
                               " was cut before or between its renames (the journal " + journal + "); only " +
                               b.owner +
                               " can finish it, and does so on opening the folder again; until then " +
                               (reading ? "the table, which the disk does not show whole (it may be half "
                                          "replaced), is not read and takes no save"
                                        : "the table takes no save"));
    case SaveCutError::Why::Unreachable:
    case SaveCutError::Why::EarlierBuild:
        // A cut operation whose renames cannot be finished now: its reason says what waits and what to
        // do.
        throw SaveCutError(b.why, fileName, journal, b.owner, table + ": " + b.reason);
    case SaveCutError::Why::NoRight:
    case SaveCutError::Why::Reader:
        break;
    }
    throw SaveCutError(b.why, fileName, journal, b.owner,
                       table + ": a save of " + b.owner + " was cut, and its journal " + journal +
                           " cannot be read or finished by this account; the table takes no save "
                           "until " +
                           b.owner + " opens the folder again");
}

void Journal::refuseBlocked(const std::string& fileName, bool flagged) const {
    const std::string want = lower(fileName);
    for (const Blocked& b : blocked_)
        if (b.named ? b.tables.count(want) : flagged) refuse(b, fileName, false);
}

void Journal::refuseRead(const std::string& fileName, bool flagged) {
    const std::string want = lower(fileName);
    for (const Blocked& b : blocked_) {
        if (b.named ? !b.tables.count(want) : !flagged) continue;
        // Another account's cut operation is looked at as the disk is now (below); an unflagged table a
        // journal names is read unless the journal is an earlier build's cut operation.
        if (b.why == SaveCutError::Why::OwnerFinishes ||
            (!flagged && b.why != SaveCutError::Why::EarlierBuild))
            continue;
        refuse(b, fileName, true);
    }
    if (flagged) refuseHalfReplaced(fileName);
}

bool Journal::blocks(const std::string& fileName) const {
    if (blocked_.empty()) return false;
    const std::string want = lower(fileName);
    return std::any_of(blocked_.begin(), blocked_.end(),
                       [&](const Blocked& b) { return b.named && b.tables.count(want); });
}

// A journal that is not whole was cut off before any table was touched: it is only dropped.
bool Journal::replay(const std::string& buf, const fs::path& jpath, uid_t owner,
                     const std::function<void()>& remove, mode_t mode) {
    std::vector<Entry> entries;
    if (!parseJournal(buf, entries, jpath)) return false;
    const FolderFiles& data = db_.files();
    // Another account's journal writes no file that has a second name (a hard link to a file of
    // this account's, say) and moves none into a table's place. This account's own journals finish
    // its units whatever names its tables have.
    const bool othersJournal = owner != geteuid();
    // An earlier build's journal of renames, of any account: this build does not finish it (its files
    // lie where another account may have put entries of its own), and says how; never foreign, whose
    // advice is to remove it.
    if (const std::optional<std::string> why =
            earlierBuildsCut(data, entries, jpath.filename().string(), owner, accountName(owner)))
        throw NotReplayable{SaveCutError::Why::EarlierBuild, *why};
    if (const std::string foreign = foreignName(data, entries); !foreign.empty())
        throw NotReplayable{SaveCutError::Why::Foreign,
                            "it names " + foreign + ", which is no table of this folder"};
    // A journal of renames moves files out of its owner's private staging folder: only its owner
    // makes its renames (no other account may reach those files), and another account's journal
    // moves nothing into a table's place, from a folder it controls or any other. Where the disk
    // shows every rename of another account's journal made, nothing of its files is needed: it is
    // only taken away, by any account that may, so that its owner's copy that could not sync the
    // folder as it ended holds up no one's saves.
    std::set<std::string> stagingFolders;
    for (const Entry& e : entries)
        if (e.kind != '\x01') stagingFolders.insert(e.name.substr(0, e.name.find('/')));
    if (othersJournal && !stagingFolders.empty() &&
        !renamesShownMade(data, entries, owner, heldBelieved(mode)))
        throw NotReplayable{SaveCutError::Why::OwnerFinishes, "its renames are finished by its owner only"};
    // Each staging folder is held open for the whole replay: what is checked now is what the files are
    // renamed out of. Another account's is never opened.
    std::map<std::string, Staged> staged;
    for (const std::string& down : stagingFolders)
        staged.emplace(down, othersJournal ? Staged{} : reach(data, down));
    auto sourceName = [](const Entry& e) { return e.name.substr(e.name.find('/') + 1); };
    // What the disk shows at a name the renames decide by: nothing only where there is nothing. A look
    // it refuses tells neither way: the journal stays as it is, its tables refused with the disk's
    // words, until it answers (never a rename taken as made for it).
    auto look = [&](const FolderFiles& folder, const std::string& name) {
        const std::optional<struct stat> st = folder.entry(name);
        if (const int err = errno; !st && err != ENOENT)
            throw NotReplayable{SaveCutError::Why::NotRead, std::strerror(err), err, folder.path() / name};
        return st;
    };
    auto sourceThere = [&](const Entry& e) {
        const Staged& from = staged.at(e.name.substr(0, e.name.find('/')));
        const std::optional<struct stat> st = from.folder ? look(*from.folder, sourceName(e)) : std::nullopt;
        return st && S_ISREG(st->st_mode);
    };
    // A rename counts as made only where the disk shows it: a data file in place that is the staged
    // one, or no longer the old one (flagged before the journal was written; the new one is staged
    // unflagged), a memo file whose source this account's private folder no longer holds, or whose
    // table's data file is in place (memo files go first). A source that cannot be reached keeps the
    // journal, the flag, and the table refused, until it can be.
    std::set<std::string> dataMade;
    for (const Entry& e : entries)
        if (e.kind != '\x01' && tableOf(e.target) == e.target && !sourceThere(e) &&
            (stagedInPlace(data, e, owner, heldBelieved(mode)) || unflaggedTable(data, e.target)))
            dataMade.insert(lower(e.target));
    std::vector<const Entry*> toMake;
    for (const Entry& e : entries) {
        if (e.kind == '\x01') continue;
        if (sourceThere(e)) {
            toMake.push_back(&e);
            continue;
        }
        const Staged& from = staged.at(e.name.substr(0, e.name.find('/')));
        const bool memo = tableOf(e.target) != e.target;
        const std::optional<struct stat> target = look(data, e.target);
        const bool made = dataMade.count(lower(tableOf(e.target))) > 0 ||
                          (memo && from.folder && target && S_ISREG(target->st_mode));
        if (made) continue;
        const std::string folder = e.name.substr(0, e.name.find('/'));
        throw NotReplayable{
            SaveCutError::Why::Unreachable,
            "a pack, emptying or restore of " + accountName(owner) +
                " was cut before or between its renames, and the new file " + e.name +
                " cannot be reached: " +
                (from.folder ? sourceName(e) + " is missing from " + folder : unreachable(folder, from.err)) +
                "; the journal " + jpath.filename().string() +
                " stays, nothing is removed, and the table takes no save until the file can be "
                "reached again"};
    }
    auto oneName = [&](const FolderFiles& folder, const std::string& name, int fd) {
        struct stat st {};
        const bool one = fd >= 0 ? file_reads::status(fd, &st) == 0 && st.st_nlink <= 1
                                 : !folder.entry(name) || folder.entry(name)->st_nlink <= 1;
        if (othersJournal && !one)
            throw NotReplayable{SaveCutError::Why::Foreign,
                                "it would write " + name + ", which has more than one name"};
    };

    // The write lock of every table the journal writes: this process's open file takes its own
    // (it may hold it already), any other table is opened here for the time of the replay.
    struct Locked {
        TableFile* open = nullptr;
        int fd = -1;
        bool mine = false; // the lock was taken here
        std::string file;  // the table's file name as it is in the folder
    };
    std::map<std::string, Locked> tables; // by table file name
    std::map<std::string, int> fds;       // descriptors for the writes, by file name
    auto release = [&] {
        for (auto& [n, l] : tables) {
            // A lock the disk would not let go is let go with the descriptor: a table's own file at its
            // close, one opened here just below.
            if (l.mine && l.fd >= 0) (void)unlock(l.fd, lock_byte::Write);
            if (l.open && l.mine) --l.open->writeDepth_;
        }
        for (auto& [n, f] : fds)
            ::close(f);
    };
    // A plain file of the folder, never through a link; one this account may not write leaves the
    // journal to an account that may.
    auto fdFor = [&](const std::string& name) {
        auto it = fds.find(name);
        if (it != fds.end()) return it->second;
        int f = -1;
        try {
            f = data.openFile(name, O_RDWR);
        } catch (const Error&) { // a link, or anything but a plain file
            throw NotReplayable{SaveCutError::Why::Foreign, name + " is no plain file"};
        }
        if (f < 0)
            throw NotReplayable{file_modes::lacksRight(errno) ? SaveCutError::Why::NoRight
                                                              : SaveCutError::Why::Foreign,
                                name + " cannot be opened"};
        fds[name] = f;
        try {
            oneName(data, name, f);
        } catch (...) {
            fds.erase(name);
            ::close(f);
            throw;
        }
        return f;
    };
    try {
        // Every file it writes is opened before anything is written.
        for (const auto& e : entries)
            if (e.kind == '\x01') fdFor(e.name);
        // What it writes is what a unit of this engine writes, as the files are now.
        std::map<std::string, std::uint64_t> grown;
        if (const std::string odd = unlikeUnit(entries, fdFor, grown); !odd.empty())
            throw NotReplayable{SaveCutError::Why::Foreign,
                                "its writes to " + odd + " are none a save of this program makes"};
        for (const Entry* e : toMake)
            oneName(*staged.at(e->name.substr(0, e->name.find('/'))).folder, sourceName(*e), -1);
        for (const auto& e : entries) {
            if (e.kind != '\x01') continue;
            const std::string table = tableOf(e.name);
            if (tables.count(table)) continue;
            Locked l;
            const fs::path path = db_.resolve(table);
            l.file = path.filename().string();
            l.open = db_.openFileAt(path);
            // A file of this copy's that another copy's pack, emptying or restore renamed away is no
            // longer the table: the one at the name is locked and written.
            if (l.open && l.open->replacedOnDisk()) l.open = nullptr;
            if (l.open && l.open->writeDepth_ > 0) {
                tables[table] = l;
                continue;
            }
            l.fd = l.open ? l.open->fd_ : fdFor(path.filename().string());
            const auto sole = lockWithin(l.fd, lock_byte::Write, LockKind::Exclusive, db_.lockWait());
            raiseIfLockFailed(sole, path);
            if (!sole) raise(ErrorCode::FileLocked, path.string() + ": in use by another user");
            l.mine = true;
            if (l.open) ++l.open->writeDepth_;
            tables[table] = l;
        }
        for (const auto& e : entries) {
            if (e.kind == '\x01') {
                // A header written keeps the table's flag set, as a commit's does: should this
                // replay stop, the journal it keeps is still met before the next write.
                std::string flagged;
                const std::string_view bytes =
                    keepingFlag(e.bytes, e.offset, tableOf(e.name) == e.name, flagged);
                file_writes::writeAll(fdFor(e.name), bytes.data(), bytes.size(), e.offset, folder_ / e.name);
            } else if (std::find(toMake.begin(), toMake.end(), &e) != toMake.end()) {
                const FolderFiles& from = *staged.at(e.name.substr(0, e.name.find('/'))).folder;
                const std::error_code injected = fault::injected(fault::Step::Rename, folder_ / e.target);
                if (const int err =
                        injected ? injected.value() : data.renameFrom(from, sourceName(e), e.target);
                    err != 0)
                    raise(ErrorCode::WriteErr, (folder_ / e.target).string() + ": " + std::strerror(err) +
                                                   " (the journal " + jpath.filename().string() +
                                                   " stays and finishes it later)");
            }
        }
        // Completed from here: what reads the tables now reads the change, and a journal that outlives
        // what follows (a failed sync keeps it) only finishes it again. Told at the open, even where what
        // follows fails: the unit's tables, or the tables the renames replaced.
        for (const auto& [name, l] : tables)
            db_.noteFinishedChange(l.file, true);
        for (const Entry& e : entries)
            if (e.kind != '\x01' && tableOf(e.target) == e.target) db_.noteFinishedChange(e.target, true);
        // All of it on the disk before the journal goes: a failed sync keeps the journal.
        for (auto& [n, f] : fds)
            if (file_writes::sync(f) != 0)
                raise(ErrorCode::WriteErr, (folder_ / n).string() + ": " + std::strerror(errno) +
                                               " (the journal " + jpath.filename().string() +
                                               " stays and finishes it later)");
        data.sync();
        remove();
        // The staging folders are empty now but for their lock files: they go with the journal,
        // through the descriptors held (a folder put at a name meanwhile stays).
        for (const auto& [down, folder] : staged)
            if (folder.folder) data.removeFolder(down, *folder.folder);
        // Whoever read the tables half-way sees them changed again; the flag goes (only now that
        // the journal is gone: it is never replayed over later writes).
        for (auto& [name, l] : tables) {
            const int f = fdFor(l.file);
            using namespace layout;
            unsigned char h[HeaderSize];
            if (file_reads::readAt(f, h, sizeof h, 0) != static_cast<ssize_t>(sizeof h)) continue;
            const std::uint32_t changes = le32(h + ChangeCounterAt) + 1;
            putLe32(reinterpret_cast<char*>(h + ChangeCounterAt), changes);
            h[UnfinishedFlagAt] = 0;
            // The flag and the counter in one write: bytes 14 to 19.
            (void)!file_writes::write(f, h + UnfinishedFlagAt, ChangeCounterAt + 4 - UnfinishedFlagAt,
                                      UnfinishedFlagAt);
            (void)file_writes::sync(f);
        }
    } catch (...) {
        release();
        throw;
    }
    release();
    return true;
}

} // namespace dbase
