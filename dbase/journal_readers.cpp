// What a reader that may not write shows of a pending unit: the whole journals' writes to a table,
// laid over its files in memory (see journal.h).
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
#include "table_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace fs = std::filesystem;
using namespace journal_format;

namespace {

// The journal `jpath`, open at `fd` (`st` its fstat when opened), as this look reads it: the one
// read before (kept in `read`) while the file is unchanged, else read now within `budget`; nullptr
// where the bound leaves it unread.
const Seen* look(std::map<std::string, std::unique_ptr<Seen>>& read, const fs::path& jpath, int fd,
                 const struct stat& st, ReadBudget& budget) {
    const std::string name = jpath.filename().string();
    const auto it = read.find(name);
    // A look the disk refused is never kept: the next one reads the journal again.
    if (it != read.end() && it->second->got != Got::Unreadable && it->second->same(st)) {
        Seen* seen = it->second.get();
        if (seen->got != Got::Body) return seen;
        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
        if (budget.admits(size, st.st_uid, foundForeign(st))) {
            budget.take(size);
            return seen;
        }
        read.erase(it); // not held past the bound either
        return nullptr;
    }
    auto fresh = std::make_unique<Seen>();
    fresh->st = st;
    fresh->got = readWithin(fd, budget, fresh->body);
    if (fresh->got == Got::Unreadable) fresh->err = errno;
    if (fresh->got == Got::NotRead) {
        read.erase(name);
        return nullptr;
    }
    if (fresh->got == Got::Body) fresh->parsed = parse(fresh->body, fresh->entries, jpath);
    if (fresh->parsed == Parsed::Torn) fresh->body = std::string(); // nothing of it is shown
    Seen* seen = fresh.get();
    read[name] = std::move(fresh);
    return seen;
}

} // namespace

std::vector<Journal::PendingWrite> Journal::pendingWrites(const std::string& fileName, bool flagged) {
    std::vector<PendingWrite> out;
    const FolderFiles* dir = nullptr;
    try {
        dir = &db_.files();
    } catch (const Error&) {
        return out;
    }
    const std::vector<fs::path> journals = journalFiles(*dir);
    // A journal gone since it was read is forgotten.
    std::set<std::string> listed;
    for (const fs::path& jpath : journals)
        listed.insert(jpath.filename().string());
    std::erase_if(seen_, [&](const auto& s) { return !listed.count(s.first); });
    if (journals.empty()) return out;
    // The look's bound: a journal read before and unchanged is planned as read (it is held), without
    // its ends being read again.
    ReadBudget budget;
    planReads(*dir, journals, budget, [&](const fs::path& jpath, int fd) {
        const auto it = seen_.find(jpath.filename().string());
        struct stat now {};
        if (it == seen_.end() || file_reads::status(fd, &now) != 0 || !it->second->same(now)) return false;
        if (it->second->got == Got::Body)
            budget.plan(static_cast<std::uint64_t>(now.st_size), now.st_uid, foundForeign(now));
        return true;
    });
    // A flagged table's owner's journals are read first (journal_format.h, ReadBudget).
    if (flagged)
        if (const std::optional<struct stat> file = dir->entry(fileName)) budget.prefer(file->st_uid);
    const std::string want = lower(fileName);
    const std::string table = (folder_ / fileName).string();
    // A unit larger than this is not held in memory for a reader.
    constexpr std::size_t kMost = std::size_t(256) << 20;
    std::size_t held = 0;
    // The table's files, read-only, for the check of what each journal writes to them.
    std::map<std::string, int> files;
    struct CloseAll {
        std::map<std::string, int>& fds;
        ~CloseAll() {
            for (auto& [n, fd] : fds)
                if (fd >= 0) ::close(fd);
        }
    } closeAll{files};
    auto open = [&](const std::string& name) {
        auto it = files.find(name);
        if (it != files.end()) return it->second;
        int fd = -1;
        try {
            fd = dir->openFile(name, O_RDONLY);
        } catch (const Error&) {
        }
        files[name] = fd;
        return fd;
    };
    std::map<std::string, std::uint64_t> grown; // what earlier journals laid past the files' ends
    for (const auto& jpath : journals) {
        const std::string name = jpath.filename().string();
        bool writable = false;
        struct stat st {};
        const Descriptor j{openJournal(*dir, name, writable, st)};
        auto refuse = [&](SaveCutError::Why why, const std::string& what) {
            throw SaveCutError(why, fileName, name, accountName(st.st_uid), table + ": " + what);
        };
        const std::string cut =
            "a save was cut (" + name + "); opening the folder with write access finishes it; nothing read";
        if (j.fd < 0) {
            const int err = errno;
            if (!flagged || namesNothing(err, st)) continue;
            // The disk's error: what it names is not known, and it is no link.
            if (unreadable(err)) refuseUnreadable(jpath, err, table, true);
            if (!file_modes::lacksRight(err))
                refuse(SaveCutError::Why::Foreign, "the journal " + name + " is no plain file of one name");
            refuse(SaveCutError::Why::NoRight, "a save of " + accountName(st.st_uid) +
                                                   " was cut, and its journal " + name +
                                                   " cannot be read by this account; nothing read");
        }
        const Seen* seen = look(seen_, jpath, j.fd, st, budget);
        const Got got = seen ? seen->got : Got::NotRead;
        if (got == Got::TooLarge || got == Got::NotRead || got == Got::Unreadable) {
            // Not read: which tables it names, nobody can tell. Only one too large is none of ours;
            // one the disk would not read is never taken for a torn one.
            if (!flagged) continue;
            if (got == Got::Unreadable) refuseUnreadable(jpath, seen->err, table, true);
            if (got == Got::TooLarge)
                refuse(SaveCutError::Why::Foreign, "the journal " + name + " of " + accountName(st.st_uid) + " is " +
                                                       unreadReason(got) + "; nothing read");
            refuse(SaveCutError::Why::NotRead,
                   "the journal " + name + " of " + accountName(st.st_uid) + " was not read (" +
                       unreadReason(got) + "); it is left as it is for a later look; nothing read");
        }
        if (got == Got::Torn || seen->parsed == Parsed::Torn) continue; // never applied: a writer drops it
        const Parsed parsed = seen->parsed;
        const std::vector<Entry>& entries = seen->entries;
        bool names = parsed == Parsed::Malformed && flagged, renames = false, writes = false;
        for (const Entry& e : entries) {
            const bool here = lower(tableOf(e.kind == '\x01' ? e.name : e.target)) == want ||
                              (e.kind != '\x01' && lower(fs::path(e.name).filename().string()) == want);
            names = names || here;
            renames = renames || (here && e.kind != '\x01');
            writes = writes || (here && e.kind == '\x01');
        }
        if (!names) continue;
        // An earlier build's cut pack, of any account: its sources beside the tables are no staging
        // folder's, yet it is no foreign journal (whose advice is to remove it).
        if (renames)
            if (const std::optional<std::string> why =
                    earlierBuildsCut(*dir, entries, name, st.st_uid, accountName(st.st_uid)))
                refuse(SaveCutError::Why::EarlierBuild, *why);
        if (parsed == Parsed::Malformed || !foreignName(*dir, entries).empty())
            refuse(SaveCutError::Why::Foreign,
                   "the journal " + name + " of " + accountName(st.st_uid) +
                       " names files that are no tables of this folder; nothing read");
        if (renames && st.st_uid != ::geteuid()) {
            // Another account's pack, emptying or restore: only it reaches its staged files. The table
            // reads as it is where that is consistent.
            if (!writes && renamesLeaveWhole(*dir, entries, fileName, heldBelieved(st.st_mode))) continue;
            const std::string owner = accountName(st.st_uid);
            refuse(SaveCutError::Why::OwnerFinishes,
                   "a pack, an emptying or a restore of " + owner +
                       " was cut before or between its renames (the journal " +
                       name + "); only " + owner + " can finish it, and does so on opening the folder again; "
                       "the disk does not show the table whole (it may be half replaced): nothing read");
        }
        if (renames) refuse(SaveCutError::Why::Reader, cut);
        std::vector<Entry> mine;
        for (const Entry& e : entries)
            if (e.kind == '\x01' && lower(tableOf(e.name)) == want) mine.push_back(e);
        if (const std::string odd = unlikeUnit(mine, open, grown); !odd.empty())
            refuse(SaveCutError::Why::Foreign, "the journal " + name + " of " + accountName(st.st_uid) +
                                                   " writes to " + odd +
                                                   " what no save of this program writes; nothing read");
        for (const Entry& e : entries) {
            if (e.kind != '\x01' || lower(tableOf(e.name)) != want) continue;
            held += e.bytes.size();
            if (held > kMost) refuse(SaveCutError::Why::Reader, cut);
            out.push_back({lower(e.name) != want, e.offset, std::string(e.bytes)});
        }
    }
    return out;
}

template <class Visit>
void Journal::eachOtherJournal(const FolderFiles& dir, const std::vector<fs::path>& journals,
                               const std::string& fileName, Visit&& visit) {
    ReadBudget budget;
    planReads(dir, journals, budget, [&](const fs::path& jpath, int) { return jpath == ownPath_; });
    if (const std::optional<struct stat> file = dir.entry(fileName)) budget.prefer(file->st_uid);
    for (const fs::path& jpath : journals) {
        if (jpath == ownPath_) continue;
        bool writable = false;
        struct stat st {};
        const Descriptor j{openJournal(dir, jpath.filename().string(), writable, st)};
        const int err = j.fd < 0 ? errno : 0;
        // The body is read only where the visitor asks for it, within the look's bound.
        auto read = [&]() -> const Seen* { return j.fd < 0 ? nullptr : look(seen_, jpath, j.fd, st, budget); };
        if (!visit(jpath, st, err, read)) return;
    }
}

void Journal::refuseHalfReplaced(const std::string& fileName) {
    const FolderFiles& dir = db_.files();
    std::vector<fs::path> journals;
    try {
        journals = journalFiles(dir);
    } catch (const Error&) {
        return; // the flag keeps the table's saves refused (settleUnfinished lists again)
    }
    const std::string want = lower(fileName);
    eachOtherJournal(dir, journals, fileName, [&](const fs::path& jpath, const struct stat& st, int err, auto&& read) {
        // This account's own journals are replayed before the table is written; one it cannot open or
        // read is the last recovery's business (refuseRead).
        if (err != 0 || st.st_uid == ::geteuid()) return true;
        const Seen* seen = read();
        if (!seen || seen->got != Got::Body) {
            // Left unread by this look's bound: what the last recovery read of it stands.
            for (const Blocked& b : blocked_)
                if (b.path == jpath && b.why == SaveCutError::Why::OwnerFinishes && b.tables.count(want))
                    refuse(b, fileName, true);
            return true;
        }
        if (seen->parsed != Parsed::Whole) return true;
        const bool renames = std::any_of(seen->entries.begin(), seen->entries.end(), [&](const Entry& e) {
            return e.kind == '\x02' && lower(tableOf(e.target)) == want;
        });
        if (renames && !renamesLeaveWhole(dir, seen->entries, fileName, heldBelieved(st.st_mode)))
            refuse({jpath, accountName(st.st_uid), SaveCutError::Why::OwnerFinishes, true, {want}, {}},
                   fileName, true);
        return true;
    });
}

bool Journal::mayName(const std::string& fileName) {
    const FolderFiles& dir = db_.files();
    const std::vector<fs::path> journals = journalFiles(dir);
    if (journals.empty() || (journals.size() == 1 && journals[0] == ownPath_)) return false;
    const std::string want = lower(fileName);
    bool names = false;
    eachOtherJournal(dir, journals, fileName, [&](const fs::path&, const struct stat& st, int err, auto&& read) {
        if (namesNothing(err, st)) return true; // gone meanwhile, or holding nothing
        if (err != 0) return !(names = true); // one it cannot read may name the table
        const Seen* seen = read();
        if (!seen || seen->got == Got::TooLarge || seen->got == Got::NotRead || seen->got == Got::Unreadable)
            return !(names = true); // not read: which tables it names, nobody can tell
        if (seen->got == Got::Torn || seen->parsed == Parsed::Torn) return true; // names nothing
        for (const Entry& e : seen->entries)
            if (lower(tableOf(e.kind == '\x01' ? e.name : e.target)) == want ||
                (e.kind != '\x01' && lower(fs::path(e.name).filename().string()) == want))
                return !(names = true);
        return true;
    });
    return names;
}

} // namespace dbase
