// A power cut in a single save. A write layer under the engine keeps every write, sync and truncation
// a save makes. The disk a cut after any one of them leaves is then made from that list: whatever a
// sync made durable is there, and of the writes not synced yet any choice is there, each one left
// out, written whole, or torn (some of its 512-byte sectors only, or the file grown with zeros
// where its bytes did not arrive). Each such disk must open with its rows as before or as after the
// save, writable, and take the next save; a cut after the save's last sync must keep the save.
//
// Two saves in a row meet what the first left unsynced (its header, the cut of its kept copy): the
// cuts in the second one, with the first one's tail pending, must leave the table before the
// second save or after it, never losing the first. And a cut during the recovery of such a disk
// must leave what the next recovery finishes the same way. A unit of work is one of the saves too:
// its journal's writes and syncs pass through the same layer, and so do the journal file's making
// and removal and the folder's syncs, which make those durable: a name made or removed and not
// followed by a folder sync is there on the disk or not, both tried. So are the renames of a pack, an
// emptying and a restore, which put new files in their tables' places through a journal of renames:
// a cut anywhere in them leaves the old tables or the new ones. And so is the making of a new table
// with a memo file: a cut anywhere leaves the whole table, or its name free for the next making.
#include "dbase/database.h"
#include "dbase/file_writes.h"
#include "dbase/folder_files.h"
#include "dbase/journal.h"
#include "dbase/layout.h"
#include "dbase/staging_folder.h"
#include "dbase/table.h"
#include "dbase/table_file.h"
#include "dbase/tag_file.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;

namespace {

constexpr std::uint64_t kSector = 512;

struct Op {
    // Make, Remove and Rename change a folder: durable at the next FolderSync of the folder the name
    // is in (a rename's target).
    enum class Kind { Write, Sync, Truncate, Make, Remove, Rename, FolderSync } kind;
    std::string file;         // the file's name in the data folder ("sub/name" one down); a synced folder's
    std::uint64_t offset = 0; // a write's offset, a truncation's length
    std::string bytes;        // a write's bytes; a rename's target
    bool ofFolder() const { return kind == Kind::Make || kind == Kind::Remove || kind == Kind::Rename; }
    // The folder whose sync makes this change of names durable.
    std::string folder() const {
        return fs::path(kind == Kind::Rename ? bytes : file).parent_path().string();
    }
};

// Passes every call to the system and notes it, named relative to the data folder `root`. The
// hidden index folder's files (kept tags, the commit lock) are no part of the tables: a tag that
// does not fit its table is built again, so they are not noted.
class Recorder : public file_writes::Layer {
public:
    explicit Recorder(const fs::path& root) : root_(fs::canonical(root)) {}
    std::vector<Op> ops;

    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        const ssize_t n = ::pwrite(fd, data, len, offset);
        if (n > 0)
            note({Op::Kind::Write, nameOf(fd), static_cast<std::uint64_t>(offset),
                  std::string(static_cast<const char*>(data), static_cast<std::size_t>(n))});
        return n;
    }
    int sync(int fd) override {
        note({Op::Kind::Sync, nameOf(fd), 0, {}});
        return ::fdatasync(fd);
    }
    int truncate(int fd, off_t length) override {
        note({Op::Kind::Truncate, nameOf(fd), static_cast<std::uint64_t>(length), {}});
        return ::ftruncate(fd, length);
    }
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        const bool fresh = ::faccessat(dirFd, name, F_OK, 0) != 0;
        const int fd = ::openat(dirFd, name, flags | O_CREAT, mode);
        if (fd >= 0 && fresh) note({Op::Kind::Make, nameIn(dirFd, name), 0, {}});
        if (fd >= 0 && !fresh && (flags & O_TRUNC)) note({Op::Kind::Truncate, nameIn(dirFd, name), 0, {}});
        return fd;
    }
    int remove(int dirFd, const char* name) override {
        const std::string named = nameIn(dirFd, name);
        const int r = ::unlinkat(dirFd, name, 0);
        if (r == 0) note({Op::Kind::Remove, named, 0, {}});
        return r;
    }
    int rename(int fromDir, const char* from, int toDir, const char* to) override {
        const std::string source = nameIn(fromDir, from);
        const int r = ::renameat(fromDir, from, toDir, to);
        if (r == 0) note({Op::Kind::Rename, source, 0, nameIn(toDir, to)});
        return r;
    }
    int syncFolder(int fd) override {
        note({Op::Kind::FolderSync, nameOf(fd), 0, {}});
        return ::fsync(fd);
    }
    // The engine makes no unnamed file (only the exports do, which are no part of a data folder): not noted.
    int makeUnnamed(int dirFd, int flags, mode_t mode) override {
        return ::openat(dirFd, ".", flags | O_TMPFILE, mode);
    }
    int link(int fd, int toDir, const char* to) override {
        return ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), toDir, to,
                        AT_SYMLINK_FOLLOW);
    }
    // A time set (a journal's mark) changes no byte a cut could leave half-made: not noted.
    int setTimes(int fd, const struct timespec times[2]) override { return ::futimens(fd, times); }

private:
    fs::path root_;

    void note(Op op) {
        if (op.file.rfind(tag_file::kFolder, 0) != 0) ops.push_back(std::move(op));
    }
    std::string relative(const fs::path& p) const {
        const std::string r = p.lexically_relative(root_).string();
        return r == "." ? std::string() : r;
    }
    std::string nameOf(int fd) const {
        return relative(fs::read_symlink("/proc/self/fd/" + std::to_string(fd)));
    }
    std::string nameIn(int dirFd, const char* name) const {
        return relative(fs::read_symlink("/proc/self/fd/" + std::to_string(dirFd)) / name);
    }
};

// As Recorder, on a file system that cannot sync folders: every folder sync fails with EINVAL, which
// counts as made, and makes no name durable (none is noted): each name made or removed is on the disk
// after a cut or not.
class NoFolderSyncs : public Recorder {
public:
    using Recorder::Recorder;
    int syncFolder(int) override {
        errno = EINVAL;
        return -1;
    }
};

// What became of one write not synced at the cut: left out, whole, its sectors where `sectors` is
// true only (from its first sector on), or the file grown to its end with zeros.
struct Fate {
    enum class Kind { Lost, Whole, Torn, Zeros } kind;
    std::vector<bool> sectors = {};
};

std::vector<std::pair<std::uint64_t, std::uint64_t>> sectorsOf(const Op& op) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pieces; // [from, to)
    for (std::uint64_t at = op.offset; at < op.offset + op.bytes.size();) {
        const std::uint64_t end =
            std::min<std::uint64_t>((at / kSector + 1) * kSector, op.offset + op.bytes.size());
        pieces.emplace_back(at, end);
        at = end;
    }
    return pieces;
}

// A write torn so that only its last sector arrived, or all but its last.
Fate lastSectorOnly(std::size_t n, bool arrived) {
    std::vector<bool> sectors(n, !arrived);
    sectors.back() = arrived;
    return {Fate::Kind::Torn, sectors};
}

// The fates a write or truncation can meet: every tear of a write of up to ten sectors; of a longer
// one, the tears at its last sector, its halves, and every other sector.
std::vector<Fate> fatesOf(const Op& op, std::uint64_t sizeBefore) {
    std::vector<Fate> fates = {{Fate::Kind::Lost}, {Fate::Kind::Whole}};
    if (op.kind != Op::Kind::Write) return fates;
    const std::size_t n = sectorsOf(op).size();
    if (n > 1 && n <= 10) {
        for (unsigned mask = 1; mask + 1 < (1u << n); ++mask) {
            std::vector<bool> sectors(n);
            for (std::size_t i = 0; i < n; ++i)
                sectors[i] = (mask >> i) & 1u;
            fates.push_back({Fate::Kind::Torn, sectors});
        }
    } else if (n > 10) {
        std::vector<bool> firstHalf(n), even(n);
        for (std::size_t i = 0; i < n; ++i) {
            firstHalf[i] = i < n / 2;
            even[i] = i % 2 == 0;
        }
        std::vector<bool> secondHalf = firstHalf, odd = even;
        secondHalf.flip();
        odd.flip();
        for (const auto& sectors : {firstHalf, secondHalf, even, odd})
            fates.push_back({Fate::Kind::Torn, sectors});
        fates.push_back(lastSectorOnly(n, true));
        fates.push_back(lastSectorOnly(n, false));
    }
    if (op.offset + op.bytes.size() > sizeBefore) fates.push_back({Fate::Kind::Zeros});
    return fates;
}

void put(std::string& file, std::uint64_t at, std::string_view bytes) {
    if (file.size() < at + bytes.size()) file.resize(at + bytes.size(), '\0');
    file.replace(at, bytes.size(), bytes);
}

void apply(std::string& file, const Op& op, const Fate& fate) {
    if (fate.kind == Fate::Kind::Lost || op.kind == Op::Kind::Sync || op.kind == Op::Kind::FolderSync) return;
    if (op.kind == Op::Kind::Make) { // a new file: the name the engine makes is never one in use
        file.clear();
        return;
    }
    if (op.kind == Op::Kind::Truncate) {
        file.resize(op.offset, '\0');
        return;
    }
    switch (fate.kind) {
    case Fate::Kind::Whole:
        put(file, op.offset, op.bytes);
        break;
    case Fate::Kind::Zeros:
        if (file.size() < op.offset + op.bytes.size()) file.resize(op.offset + op.bytes.size(), '\0');
        break;
    case Fate::Kind::Torn: {
        const auto pieces = sectorsOf(op);
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (fate.sectors[i])
                put(file, pieces[i].first,
                    std::string_view(op.bytes).substr(pieces[i].first - op.offset,
                                                      pieces[i].second - pieces[i].first));
        break;
    }
    case Fate::Kind::Lost:
        break;
    }
}

// The disks a cut after the first `cut` operations can leave: the files as they were before the
// save with every synced operation applied, then each choice of fates for the operations not
// synced. All choices while they are few; else a seeded sample and, for each torn write, the
// choices where only its last sector is missing or only its last sector arrived. A file's bytes
// follow its writes, syncs and truncations; whether its name is in the folder follows the makes
// and removals, synced by the folder's syncs; a disk holds the files whose names are there.
void changeNames(std::map<std::string, std::string>& files, std::set<std::string>& names, const Op& op) {
    switch (op.kind) {
    case Op::Kind::Make:
        names.insert(op.file);
        break;
    case Op::Kind::Remove:
        names.erase(op.file);
        break;
    case Op::Kind::Rename: // the file's bytes go with its name
        if (!names.count(op.file)) break;
        files[op.bytes] = files[op.file];
        names.erase(op.file);
        names.insert(op.bytes);
        break;
    default:
        break;
    }
}

std::vector<std::map<std::string, std::string>> disksAfter(const std::map<std::string, std::string>& start,
                                                           const std::vector<Op>& ops, std::size_t cut) {
    std::map<std::string, std::string> durable = start;
    std::set<std::string> named; // the names in the folder once the durable operations are applied
    for (const auto& [name, bytes] : start)
        named.insert(name);
    std::map<std::string, std::size_t> lastSync; // file -> index of its last sync before the cut
    std::map<std::string, std::size_t> lastFolderSync; // folder -> the same
    for (std::size_t i = 0; i < cut; ++i) {
        if (ops[i].kind == Op::Kind::Sync) lastSync[ops[i].file] = i + 1;
        if (ops[i].kind == Op::Kind::FolderSync) lastFolderSync[ops[i].file] = i + 1;
    }
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < cut; ++i) {
        const Op& op = ops[i];
        if (op.kind == Op::Kind::Sync || op.kind == Op::Kind::FolderSync) continue;
        if (op.ofFolder()) {
            // A new file's bytes start empty whether or not its name reached the disk.
            if (op.kind == Op::Kind::Make) apply(durable[op.file], op, {Fate::Kind::Whole});
            if (i >= lastFolderSync[op.folder()])
                pending.push_back(i);
            else
                changeNames(durable, named, op);
        } else if (i < lastSync[op.file]) {
            apply(durable[op.file], op, {Fate::Kind::Whole});
        } else {
            pending.push_back(i);
        }
    }
    std::vector<std::vector<Fate>> fates;
    {
        std::map<std::string, std::uint64_t> size;
        for (const auto& [name, bytes] : durable)
            size[name] = bytes.size();
        for (std::size_t i : pending) {
            fates.push_back(fatesOf(ops[i], size[ops[i].file]));
            const Op& op = ops[i];
            if (op.kind == Op::Kind::Rename)
                size[op.bytes] = size[op.file];
            else
                size[op.file] = op.kind == Op::Kind::Truncate || op.kind == Op::Kind::Make
                                    ? op.offset
                                    : std::max<std::uint64_t>(size[op.file], op.offset + op.bytes.size());
        }
    }
    std::vector<std::vector<std::size_t>> choices; // a fate index for each pending operation
    std::size_t all = 1;
    for (const auto& f : fates)
        all = std::min<std::size_t>(all * f.size(), 1u << 20);
    constexpr std::size_t kEvery = 512, kSample = 160;
    if (all <= kEvery) {
        std::vector<std::size_t> c(pending.size(), 0);
        for (std::size_t n = 0; n < all; ++n) {
            choices.push_back(c);
            for (std::size_t j = 0; j < c.size() && ++c[j] == fates[j].size(); ++j)
                c[j] = 0;
        }
    } else {
        std::mt19937 rng(static_cast<unsigned>(cut * 7919 + pending.size()));
        for (std::size_t n = 0; n < kSample; ++n) {
            std::vector<std::size_t> c;
            for (const auto& f : fates)
                c.push_back(rng() % f.size());
            choices.push_back(c);
        }
        for (std::size_t j = 0; j < pending.size(); ++j) {
            const std::size_t n =
                ops[pending[j]].kind == Op::Kind::Write ? sectorsOf(ops[pending[j]]).size() : 0;
            if (n < 2) continue;
            for (bool arrived : {false, true})
                for (std::size_t others : {std::size_t(0), std::size_t(1)}) { // the others lost, or whole
                    std::vector<std::size_t> c(pending.size(), others);
                    const Fate torn = lastSectorOnly(n, arrived);
                    for (std::size_t k = 0; k < fates[j].size(); ++k)
                        if (fates[j][k].kind == Fate::Kind::Torn && fates[j][k].sectors == torn.sectors)
                            c[j] = k;
                    choices.push_back(c);
                }
        }
    }
    std::vector<std::map<std::string, std::string>> disks;
    for (const auto& c : choices) {
        std::map<std::string, std::string> disk = durable;
        std::set<std::string> names = named;
        for (std::size_t j = 0; j < pending.size(); ++j) {
            const Op& op = ops[pending[j]];
            if (!op.ofFolder()) {
                apply(disk[op.file], op, fates[j][c[j]]);
            } else if (fates[j][c[j]].kind == Fate::Kind::Whole) {
                changeNames(disk, names, op);
            }
        }
        std::erase_if(disk, [&names](const auto& file) { return !names.count(file.first); });
        disks.push_back(std::move(disk));
    }
    return disks;
}

std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = bytesOf(e.path());
    return files;
}

void writeFolder(const fs::path& dir, const std::map<std::string, std::string>& files) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, bytes] : files) {
        const fs::path up = (dir / name).parent_path();
        fs::create_directories(up);
        // A folder one down is a private staging folder, as the engine made it.
        if (up != dir) fs::permissions(up, fs::perms::owner_all);
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
}

const Save& saveNamed(const std::string& what) {
    for (const Save& s : saves())
        if (what == s.what) return s;
    throw std::runtime_error("no save " + what);
}

// The saves of a sequence made one after another by one copy of the program, every operation noted.
struct Recorded {
    std::vector<Op> ops;
    std::vector<std::size_t> firstOp;  // each save's first operation
    std::vector<std::size_t> lastSync; // the operations up to each save's last sync (its record's)
    // The operations up to the point where each save stands: its last sync, or for a unit of work
    // the folder sync after its journal was made (from there the journal finishes it).
    std::vector<std::size_t> durableFrom;
};

// A kept old copy as the engine writes it: pieces of deleted records, and the end mark.
bool isKeptCopy(const Op& op) {
    return op.kind == Op::Kind::Write && op.bytes.size() > 9 && op.bytes[0] == '*' &&
           op.bytes.back() == '\x1A';
}

class PowerCut : public ::testing::Test {
protected:
    void SetUp() override { fillTable(original.path()); }
    void TearDown() override { file_writes::setLayer(nullptr); }

    // The save run once with every operation noted, on a copy of the original; its rows after.
    static std::vector<Op> record(const fs::path& dir, const Save& save) {
        return recordRun(dir, {save}).ops;
    }

    static Recorded recordRun(const fs::path& dir, const std::vector<Save>& run, bool foldersSync = true) {
        NoFolderSyncs noFolderSyncs(dir);
        Recorder plain(dir);
        Recorder& recorder = foldersSync ? plain : noFolderSyncs;
        Recorded r;
        Database db(dir);
        Table t(db, kTable, tags());
        t.open();
        file_writes::setLayer(&recorder);
        for (const Save& save : run) {
            r.firstOp.push_back(recorder.ops.size());
            save.run(t);
            std::size_t last = 0, journalStands = 0;
            bool made = false;
            for (std::size_t i = r.firstOp.back(); i < recorder.ops.size(); ++i) {
                const Op::Kind kind = recorder.ops[i].kind;
                if (kind == Op::Kind::Sync) last = i + 1;
                made = made || kind == Op::Kind::Make;
                if (made && kind == Op::Kind::FolderSync && !journalStands) journalStands = i + 1;
            }
            r.lastSync.push_back(last);
            r.durableFrom.push_back(journalStands ? journalStands : last);
        }
        file_writes::setLayer(nullptr);
        r.ops = recorder.ops;
        return r;
    }

    // The rows before the saves of `run` and after each one of them, made on copies of `from`.
    std::vector<std::vector<std::string>> statesOf(const fs::path& from, const std::vector<Save>& run) {
        std::vector<std::vector<std::string>> states = {rowsIn(from)};
        for (std::size_t k = 1; k <= run.size(); ++k) {
            copyFolder(from, work.path());
            {
                Database db(work.path());
                Table t(db, kTable, tags());
                t.open();
                for (std::size_t i = 0; i < k; ++i)
                    run[i].run(t);
            }
            states.push_back(rowsIn(work.path()));
        }
        return states;
    }

    // Every disk a cut in the last save of `run` can leave (the saves before it made by the same copy,
    // their unsynced writes pending) opens as before the last save or after it, writable; the first
    // save whose record sync finished is never lost. Every `recoveryEvery`th disk (0: none) is also
    // cut during its recovery.
    // `foldersSync` false: the saves are made on a file system that cannot sync folders (NoFolderSyncs).
    void cutLastSave(const fs::path& from, const std::vector<Save>& run, std::size_t recoveryEvery,
                     std::size_t* keptCopySectors = nullptr, bool foldersSync = true) {
        const std::map<std::string, std::string> start = filesIn(from);
        const auto states = statesOf(from, run);
        copyFolder(from, work.path());
        const Recorded r = recordRun(work.path(), run, foldersSync);
        ASSERT_EQ(rowsIn(work.path()), states.back());
        for (std::size_t k = 0; k < run.size(); ++k)
            ASSERT_GT(r.lastSync[k], r.firstOp[k]) << run[k].what << " syncs";
        if (keptCopySectors) {
            *keptCopySectors = 0;
            for (const Op& op : r.ops)
                if (isKeptCopy(op)) *keptCopySectors = std::max(*keptCopySectors, sectorsOf(op).size());
        }
        std::size_t recovered = 0, disks = 0;
        for (std::size_t cut = r.lastSync[run.size() - 2]; cut <= r.ops.size(); ++cut) {
            SCOPED_TRACE("cut after operation " + std::to_string(cut) + " of " +
                         std::to_string(r.ops.size()));
            std::size_t durable = 0, started = 0;
            for (std::size_t k = 0; k < run.size(); ++k) {
                durable += r.durableFrom[k] <= cut;
                started += r.firstOp[k] < cut;
            }
            const std::vector<std::vector<std::string>> allowed(states.begin() + durable,
                                                                states.begin() + started + 1);
            std::size_t n = 0;
            for (const auto& files : disksAfter(start, r.ops, cut)) {
                SCOPED_TRACE("disk " + std::to_string(n));
                if (recoveryEvery && n % recoveryEvery == 0) recovered += cutRecovery(files, allowed);
                writeFolder(disk.path(), files);
                expectOneOfAndWritable(disk.path(), allowed, nullptr);
                EXPECT_FALSE(Journal::anyIn(disk.path())) << "a journal left after its replay";
                if (HasFailure()) return; // one disk is enough to read
                ++n;
            }
            disks += n;
        }
        EXPECT_GT(disks, r.ops.size() - r.lastSync[run.size() - 2]) << "the writes not synced were varied";
        if (recoveryEvery) {
            EXPECT_GT(recovered, 0u) << "some recovery was cut";
        }
    }

    // The disk `files` opened once with the recovery's operations noted; then every disk a cut in
    // that recovery can leave must open as one of `allowed`. How many such disks were tried.
    std::size_t cutRecovery(const std::map<std::string, std::string>& files,
                            const std::vector<std::vector<std::string>>& allowed) {
        writeFolder(disk.path(), files);
        Recorder recorder(disk.path());
        file_writes::setLayer(&recorder);
        {
            Database db(disk.path());
            Table t(db, kTable, tags());
            t.open();
        }
        file_writes::setLayer(nullptr);
        if (recorder.ops.size() < 3) return 0; // a header cleared at most
        std::size_t tried = 0;
        for (std::size_t cut = 0; cut < recorder.ops.size(); ++cut) {
            SCOPED_TRACE("recovery cut after operation " + std::to_string(cut) + " of " +
                         std::to_string(recorder.ops.size()));
            for (const auto& again : disksAfter(files, recorder.ops, cut)) {
                writeFolder(disk.path(), again);
                expectOneOfAndWritable(disk.path(), allowed, nullptr);
                EXPECT_FALSE(Journal::anyIn(disk.path())) << "a journal left after its replay";
                if (HasFailure()) return tried;
                ++tried;
            }
        }
        return tried;
    }

    // Every disk a cut anywhere in `ops` (made on the files `start`) can leave holds `before` or
    // `after` (from the operation `durableFrom` on `after` only), opens writable and keeps no journal.
    void cutEverywhere(const std::map<std::string, std::string>& start, const std::vector<Op>& ops,
                       const std::vector<std::string>& before, const std::vector<std::string>& after,
                       std::size_t durableFrom) {
        std::size_t disks = 0;
        for (std::size_t cut = 0; cut <= ops.size(); ++cut) {
            SCOPED_TRACE("cut after operation " + std::to_string(cut) + " of " + std::to_string(ops.size()));
            std::size_t n = 0;
            for (const auto& files : disksAfter(start, ops, cut)) {
                SCOPED_TRACE("disk " + std::to_string(n++));
                writeFolder(disk.path(), files);
                try {
                    expectBeforeOrAfterAndWritable(disk.path(), before, after, nullptr, cut >= durableFrom);
                } catch (const std::exception& e) {
                    std::string names;
                    for (const auto& [name, bytes] : files)
                        names += " " + name + " (" + std::to_string(bytes.size()) + ")";
                    ADD_FAILURE() << e.what() << "\non the disk:" << names;
                }
                EXPECT_FALSE(Journal::anyIn(disk.path())) << "a journal left after its replay";
                if (HasFailure()) return; // one disk is enough to read
                ++disks;
            }
        }
        EXPECT_GT(disks, ops.size()) << "the writes and renames not synced were varied";
    }

    // In memory: the recoveries sync, and many disks are checked.
    testsupport::TempDir original{"kelvaro-cut", true}, work{"kelvaro-cut", true}, disk{"kelvaro-cut", true};
};

TEST_F(PowerCut, EveryCutLeavesTheTableBeforeOrAfterAndWritable) {
    const std::vector<std::string> before = rowsIn(original.path());
    const std::map<std::string, std::string> start = filesIn(original.path());
    // And a memo long enough (ten sectors) that its write alone can fail in more ways than are tried.
    std::vector<Save> all = saves();
    all.push_back({"memo edit with a long memo", [](Table& t) {
                       t.gotoRecNo(3);
                       t.edit();
                       t.setString("MEGNEV", "Hosszú leírás");
                       t.setMemo("LEIRAS", std::string(4600, 'L'));
                       t.post();
                   }});
    for (const Save& save : all) {
        SCOPED_TRACE(save.what);
        copyFolder(original.path(), work.path());
        const std::vector<Op> ops = record(work.path(), save);
        const std::vector<std::string> after = rowsIn(work.path());
        ASSERT_NE(after, before);
        // The save syncs: before its record is touched, and once the record is written.
        const auto syncs =
            std::count_if(ops.begin(), ops.end(), [](const Op& o) { return o.kind == Op::Kind::Sync; });
        ASSERT_GE(syncs, 2);
        std::size_t lastSync = 0;
        for (std::size_t i = 0; i < ops.size(); ++i)
            if (ops[i].kind == Op::Kind::Sync) lastSync = i + 1;
        cutEverywhere(start, ops, before, after, lastSync);
        if (HasFailure()) return;
    }
}

// A pack (row 4 is deleted) and an emptying write new files beside the table and rename them into
// place through a journal of renames: a cut anywhere leaves the table as before or as after, and
// once the journal is on the disk (its folder synced) as after. A staged copy of the table renamed
// in from the folder one down, as a restore does, likewise.
TEST_F(PowerCut, APackAnEmptyingOrARestoreCutAnywhereLeavesTheOldTableOrTheNew) {
    const std::vector<std::string> before = rowsIn(original.path());
    const std::map<std::string, std::string> start = filesIn(original.path());
    // The restored table: the register with one more row, staged as a restore stages it.
    testsupport::TempDir restored{"kelvaro-cut", true};
    copyFolder(original.path(), restored.path());
    {
        Database db(restored.path());
        Table t(db, kTable, tags());
        t.open();
        addRow(t, 7, "Visszaállított", "a mentésből");
    }
    const Save restore{"a restore's staged table renamed into place", [&restored](Table& t) {
                           Database& db = *t.database();
                           const StagingFolder stagingFolder = db.files().makeStaging();
                           const FolderFiles* staging = &stagingFolder.folder();
                           std::vector<std::pair<fs::path, fs::path>> renames;
                           for (const char* name : {"Hardver.dbt", kTable}) {
                               const std::string bytes = bytesOf(restored.path() / name);
                               const int fd = staging->makeExact(name, O_WRONLY);
                               ASSERT_GE(fd, 0);
                               file_writes::writeAll(fd, bytes.data(), bytes.size(), 0,
                                                     staging->pathOf(name));
                               file_writes::syncAll(fd, staging->pathOf(name));
                               ::close(fd);
                               renames.emplace_back(staging->pathOf(name), db.folder() / name);
                           }
                           staging->sync();
                           t.close();
                           EXPECT_FALSE(db.journal().replaceFiles(stagingFolder, renames).has_value());
                       }};
    for (const Save& save : {Save{"pack", [](Table& t) { t.pack(); }},
                             Save{"emptying", [](Table& t) { t.emptyTable(); }}, restore}) {
        SCOPED_TRACE(save.what);
        copyFolder(original.path(), work.path());
        const std::vector<Op> ops = record(work.path(), save);
        const std::vector<std::string> after = rowsIn(work.path());
        ASSERT_NE(after, before);
        // From the journal's folder sync on, the journal finishes the renames.
        std::size_t journalStands = 0;
        bool journalMade = false;
        for (std::size_t i = 0; i < ops.size() && !journalStands; ++i) {
            journalMade =
                journalMade || (ops[i].kind == Op::Kind::Make && fs::path(ops[i].file).extension() == ".jnl");
            if (journalMade && ops[i].kind == Op::Kind::FolderSync && ops[i].file.empty())
                journalStands = i + 1;
        }
        ASSERT_GT(journalStands, 0u);
        ASSERT_TRUE(
            std::any_of(ops.begin(), ops.end(), [](const Op& o) { return o.kind == Op::Kind::Rename; }));
        cutEverywhere(start, ops, before, after, journalStands);
        if (HasFailure()) return;
    }
}

} // namespace

namespace {

// Changes of the row the first save appended (row 5).
const Save editAppended{"edit of the appended row", [](Table& t) {
                            t.gotoRecNo(5);
                            t.edit();
                            t.setString("TIP", "javított" + std::string(150, '*'));
                            t.post();
                        }};
const Save deleteAppended{"delete of the appended row", [](Table& t) {
                              t.gotoRecNo(5);
                              t.remove();
                          }};
const Save memoEditAppended{"memo edit of the appended row", [](Table& t) {
                                t.gotoRecNo(5);
                                t.edit();
                                t.setMemo("LEIRAS", longText('z'));
                                t.post();
                            }};
const Save editThird{"edit of row 3", [](Table& t) {
                         t.gotoRecNo(3);
                         t.edit();
                         t.setString("ERT", "harmadik új" + std::string(150, '#'));
                         t.post();
                     }};
const Save editSecondAgain{"edit of row 2 again", [](Table& t) {
                               t.gotoRecNo(2);
                               t.edit();
                               t.setString("MEGNEV", "Második, újra");
                               t.setString("ERT", "még újabb" + std::string(150, '='));
                               t.post();
                           }};

// Units of work: the writes of `body` in one unit.
Save unitOf(const char* what, std::function<void(Table&)> body) {
    return {what, [body](Table& t) {
                UnitOfWork unit(*t.database());
                body(t);
                unit.commit();
            }};
}
void editInUnit(Table& t, std::uint32_t recNo) {
    t.gotoRecNo(recNo);
    t.edit();
    t.setString("TIP", "egységben" + std::string(150, '~'));
    t.setString("ERT", "egység értéke" + std::string(150, '^'));
    t.post();
}
// As a receipt: the element's row changed and a movement added to a table of its own.
const char* const kMovements = "Mozgas.dbf";
const Save receiptOfSecond = unitOf("unit: row 2 edited and a movement appended", [](Table& t) {
    editInUnit(t, 2);
    Table movements(*t.database(), kMovements);
    movements.open();
    movements.insert();
    movements.setInt("SORSZ", 2);
    movements.setString("MEGJ", "bevételezés");
    movements.post();
});
const Save unitEditAndAppend = unitOf("unit: row 2 edited and a row appended", [](Table& t) {
    editInUnit(t, 2);
    addRow(t, 6, "Hatodik", "egység leírása");
});
const Save unitEditSecond = unitOf("unit: row 2 edited", [](Table& t) { editInUnit(t, 2); });
const Save unitEditAppended = unitOf("unit: row 5 edited", [](Table& t) { editInUnit(t, 5); });
const Save unitMemoEditFirst = unitOf("unit: row 1's name and memo edited", [](Table& t) {
    t.gotoRecNo(1);
    t.edit();
    t.setString("MEGNEV", "Egység neve");
    t.setMemo("LEIRAS", longText('u'));
    t.post();
});

TEST_F(PowerCut, ASecondSaveCutWithTheFirstOnesTailPendingKeepsTheFirst) {
    const std::vector<std::vector<Save>> sequences = {
        {saveNamed("append"), saveNamed("edit")},
        {saveNamed("append"), editAppended},
        {saveNamed("append"), saveNamed("delete")},
        {saveNamed("append"), deleteAppended},
        {saveNamed("append with a memo"), memoEditAppended},
        {saveNamed("append with a memo"), saveNamed("memo edit")},
        {saveNamed("edit"), saveNamed("append")},
        {saveNamed("edit"), editThird},
        {saveNamed("edit"), editSecondAgain},
        {saveNamed("delete"), saveNamed("undelete")},
    };
    for (const auto& run : sequences) {
        SCOPED_TRACE(std::string(run[0].what) + ", then " + run[1].what);
        cutLastSave(original.path(), run, 0);
        if (HasFailure()) return;
    }
}

// A single save and a unit of work on one record, in either order: a cut in the second, the first
// one's unsynced writes pending, leaves the record as the first or the second made it.
TEST_F(PowerCut, AUnitOfWorkAndASingleSaveOfOneRecordInEitherOrder) {
    {
        Database db(original.path());
        db.createTable(kMovements, {{"SORSZ", 'N', 11, 0}, {"MEGJ", 'C', 40, 0}});
    }
    const std::vector<std::vector<Save>> sequences = {
        {saveNamed("edit"), receiptOfSecond},        {saveNamed("edit"), unitEditSecond},
        {saveNamed("edit"), unitEditAndAppend},      {saveNamed("append"), unitEditAppended},
        {saveNamed("memo edit"), unitMemoEditFirst}, {unitEditSecond, editSecondAgain},
        {receiptOfSecond, saveNamed("edit")},        {unitEditAndAppend, editAppended},
        {unitMemoEditFirst, saveNamed("memo edit")},
    };
    for (const auto& run : sequences) {
        SCOPED_TRACE(std::string(run[0].what) + ", then " + run[1].what);
        cutLastSave(original.path(), run, 0);
        if (HasFailure()) return;
    }
}

// On a file system that cannot sync folders no name is durable: a unit's journal, removed once its
// writes are synced, may be back on the disk after a power cut, and the removal of the journal of the
// unit before it too. It comes back spoiled (its magic zeroed and synced before its removal), so a cut
// anywhere in this copy's next save leaves the table before or after that save, never the unit
// replayed over it.
TEST_F(PowerCut, AUnitsJournalBackAfterACutWhereFoldersCannotBeSyncedIsNotReplayed) {
    const std::vector<std::vector<Save>> sequences = {
        {unitEditSecond, saveNamed("append")},
        {unitMemoEditFirst, saveNamed("append")},
        {unitEditAndAppend, saveNamed("append with a memo")},
        {unitEditSecond, unitEditAndAppend, saveNamed("edit")},
    };
    for (const auto& run : sequences) {
        std::string what;
        for (const Save& save : run)
            what += std::string(what.empty() ? "" : ", then ") + save.what;
        SCOPED_TRACE(what);
        cutLastSave(original.path(), run, 0, nullptr, /*foldersSync=*/false);
        if (HasFailure()) return;
    }
}

// The disks such a cut leaves, cut again while the next open recovers them.
TEST_F(PowerCut, ACutDuringRecoveryIsFinishedByTheNextOne) {
    for (const auto& run :
         std::vector<std::vector<Save>>{{saveNamed("append"), editAppended},
                                        {saveNamed("append with a memo"), saveNamed("memo edit")},
                                        {saveNamed("edit"), saveNamed("delete")},
                                        {saveNamed("edit"), unitEditSecond}}) {
        SCOPED_TRACE(std::string(run[0].what) + ", then " + run[1].what);
        // A replay's recovery has many more operations: fewer of its disks are cut again.
        cutLastSave(original.path(), run, run[1].what == unitEditSecond.what ? 40 : 3);
        if (HasFailure()) return;
    }
}

// Every disk a cut in a single save can leave, read by a database opened read-only (as kelvaro-dbf
// reads): the rows a writable open of the same disk recovers, never a mixed row (the memo edit's
// record torn: the new name beside the old memo), and no byte written.
TEST_F(PowerCut, AReaderShowsEveryCutDiskAsAWriterRecoversIt) {
    const std::map<std::string, std::string> start = filesIn(original.path());
    std::size_t disks = 0;
    for (const Save& save : saves()) {
        SCOPED_TRACE(save.what);
        copyFolder(original.path(), work.path());
        const std::vector<Op> ops = record(work.path(), save);
        for (std::size_t cut = 0; cut <= ops.size(); ++cut) {
            SCOPED_TRACE("cut after operation " + std::to_string(cut) + " of " + std::to_string(ops.size()));
            std::size_t n = 0;
            for (const auto& files : disksAfter(start, ops, cut)) {
                SCOPED_TRACE("disk " + std::to_string(n++));
                writeFolder(disk.path(), files);
                std::vector<std::string> shown;
                {
                    Database db(disk.path(), /*readOnly=*/true);
                    Table t(db, kTable, tags());
                    t.open();
                    shown = rowsOf(t);
                }
                EXPECT_TRUE(filesIn(disk.path()) == files) << "the reader wrote";
                EXPECT_EQ(shown, rowsIn(disk.path()));
                if (HasFailure()) return;
                ++disks;
            }
        }
    }
    EXPECT_GT(disks, 100u);
}

// Records of 1219 bytes: the kept copy spans three sectors or more, and a disk that lost only a
// middle one of them is among those tried (every tear of a write of up to ten sectors is).
TEST_F(PowerCut, AKeptCopyOverThreeSectorsTornInTheMiddle) {
    testsupport::TempDir wideTable{"kelvaro-cut", true};
    fillTable(wideTable.path(), true);
    for (const auto& run : std::vector<std::vector<Save>>{{saveNamed("append"), editAppended},
                                                          {saveNamed("edit"), saveNamed("delete")}}) {
        SCOPED_TRACE(std::string(run[0].what) + ", then " + run[1].what);
        std::size_t sectors = 0;
        cutLastSave(wideTable.path(), run, 0, &sectors);
        EXPECT_GE(sectors, 3u);
        if (HasFailure()) return;
    }
}

} // namespace

namespace {

const char* const kNewTable = "Uj.dbf";

// The new table in use on the disk in `dir`: made when no table of its name is there, opened, given a
// row with a memo, and read back by another open; the row as read, or what refused it.
std::string useNewTable(const fs::path& dir) {
    try {
        {
            Database db(dir);
            if (!db.exists(kNewTable)) db.createTable(kNewTable, {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}});
            Table t(db, kNewTable);
            t.open();
            t.insert();
            t.setString("NEV", "Első");
            t.setMemo("LEIRAS", "első leírás");
            t.post();
        }
        Database db(dir);
        Table t(db, kNewTable);
        t.open();
        std::string rows;
        for (t.first(); !t.eof(); t.next())
            rows += t.asString("NEV") + "|" + t.memo("LEIRAS") + ";";
        return rows;
    } catch (const Error& e) {
        return std::string("error: ") + e.what();
    }
}

// A new table with a memo file, cut by a power loss anywhere in its making: the folder holds none of
// its name (its name is free: making it again succeeds) or the whole table, which opens and takes a
// row; once the making returned, the whole table. Its memo file's name reaches the disk before the
// data file's, so no disk holds the data file without it.
TEST_F(PowerCut, ANewTableCutAnywhereIsWholeOrItsNameIsFree) {
    copyFolder(original.path(), work.path());
    const std::map<std::string, std::string> start = filesIn(work.path());
    Recorder recorder(work.path());
    file_writes::setLayer(&recorder);
    {
        Database db(work.path());
        db.createTable(kNewTable, {{"NEV", 'C', 20, 0}, {"LEIRAS", 'M', 10, 0}});
    }
    file_writes::setLayer(nullptr);
    const std::vector<Op> ops = recorder.ops;
    ASSERT_EQ(std::count_if(ops.begin(), ops.end(), [](const Op& o) { return o.kind == Op::Kind::Rename; }), 2);
    std::size_t disks = 0, without = 0;
    for (std::size_t cut = 0; cut <= ops.size(); ++cut) {
        SCOPED_TRACE("cut after operation " + std::to_string(cut) + " of " + std::to_string(ops.size()));
        std::size_t n = 0;
        for (const auto& files : disksAfter(start, ops, cut)) {
            SCOPED_TRACE("disk " + std::to_string(n++));
            const bool there = files.count(kNewTable) > 0;
            without += !there;
            if (cut == ops.size()) {
                EXPECT_TRUE(there && files.count("Uj.dbt")) << "the made table was lost";
            }
            writeFolder(disk.path(), files);
            EXPECT_EQ(useNewTable(disk.path()), "Első|első leírás;");
            if (HasFailure()) return; // one disk is enough to read
            ++disks;
        }
    }
    EXPECT_GT(without, 0u) << "some disks had lost the new names";
    EXPECT_GT(disks, ops.size()) << "the writes and renames not synced were varied";
}

} // namespace

namespace {

// As Recorder, but the journal of a unit or of renames cannot be made durable, as a failing network
// disk's syncs fail: its first sync fails (JournalSync), or the folder sync that makes its name
// durable (ItsFolder), and every folder sync from then on fails too; or every sync of a file or a
// folder fails from the journal's first sync on (Everything), so that a given-up journal's spoiling
// reaches the disk no more than its removal does. The commit or the renames then give the journal up
// and raise.
class GivingUp : public Recorder {
public:
    enum class Fails { JournalSync, ItsFolder, Everything };
    GivingUp(const fs::path& root, Fails fails) : Recorder(root), fails_(fails) {}
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        const int fd = Recorder::make(dirFd, name, flags, mode);
        if (Journal::isJournalName(name)) journal_ = fd;
        return fd;
    }
    int sync(int fd) override {
        if (fails_ == Fails::Everything && (failing_ || fd == journal_)) return failNow();
        if (fails_ == Fails::JournalSync && fd == journal_ && !failing_) return failNow();
        return Recorder::sync(fd);
    }
    int syncFolder(int fd) override {
        if (failing_ || (fails_ == Fails::ItsFolder && journal_ >= 0)) return failNow();
        return Recorder::syncFolder(fd);
    }

private:
    Fails fails_;
    int journal_ = -1;
    bool failing_ = false;
    int failNow() {
        failing_ = true;
        errno = EIO;
        return -1;
    }
};

// The disk where every operation up to `cut` arrived whole but no name's removal did: among those
// disksAfter samples when the operations are many, and the one a given-up journal must survive.
std::map<std::string, std::string> allButRemovals(const std::map<std::string, std::string>& start,
                                                  const std::vector<Op>& ops, std::size_t cut) {
    std::map<std::string, std::string> disk = start;
    std::set<std::string> names;
    for (const auto& [name, bytes] : start)
        names.insert(name);
    for (std::size_t i = 0; i < cut; ++i) {
        if (ops[i].kind == Op::Kind::Remove) continue;
        if (ops[i].ofFolder()) changeNames(disk, names, ops[i]);
        if (ops[i].kind != Op::Kind::Rename) apply(disk[ops[i].file], ops[i], {Fate::Kind::Whole});
    }
    std::erase_if(disk, [&names](const auto& file) { return !names.count(file.first); });
    return disk;
}

// The disks a cut after `cut` operations leaves, with allButRemovals among them.
std::vector<std::map<std::string, std::string>> disksWithRemovalsLost(const std::map<std::string, std::string>& start,
                                                                      const std::vector<Op>& ops, std::size_t cut) {
    std::vector<std::map<std::string, std::string>> all = disksAfter(start, ops, cut);
    all.push_back(allButRemovals(start, ops, cut));
    return all;
}

// Runs `save` on the register in `dir` under `layer`, which makes it fail: the operations noted when
// it raised (WriteErr), 0 where it did not.
std::size_t raisedUnder(GivingUp& layer, const fs::path& dir, const Save& save) {
    Database db(dir);
    Table t(db, kTable, tags());
    t.open();
    file_writes::setLayer(&layer);
    std::size_t raisedAt = 0;
    try {
        save.run(t);
        ADD_FAILURE() << save.what << " was not reported as failed";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::WriteErr) << e.what();
        raisedAt = layer.ops.size();
    }
    file_writes::setLayer(nullptr);
    return raisedAt;
}

// A unit whose journal's sync, or its folder's, fails is reported as failed: the journal is given
// up. Whatever a power cut then leaves, from the moment the commit raised on, the next open shows
// the table without the unit (it is never replayed), writable, with no journal left.
TEST_F(PowerCut, AUnitReportedFailedIsNeverReplayedAfterACut) {
    const std::map<std::string, std::string> start = filesIn(original.path());
    const auto states = statesOf(original.path(), {unitEditAndAppend});
    for (const bool itsFolder : {false, true}) {
        SCOPED_TRACE(itsFolder ? "the journal's folder sync fails" : "the journal's sync fails");
        copyFolder(original.path(), work.path());
        GivingUp layer(work.path(), itsFolder ? GivingUp::Fails::ItsFolder : GivingUp::Fails::JournalSync);
        const std::size_t raisedAt = raisedUnder(layer, work.path(), unitEditAndAppend);
        const std::vector<Op> ops = layer.ops;
        ASSERT_GT(raisedAt, 0u);
        std::size_t disks = 0;
        for (std::size_t cut = 0; cut <= ops.size(); ++cut) {
            SCOPED_TRACE("cut after operation " + std::to_string(cut) + " of " + std::to_string(ops.size()) +
                         (cut >= raisedAt ? ", after the commit raised" : ""));
            const std::vector<std::vector<std::string>> allowed =
                cut >= raisedAt ? std::vector<std::vector<std::string>>{states[0]} : states;
            std::size_t n = 0;
            for (const auto& files : disksWithRemovalsLost(start, ops, cut)) {
                SCOPED_TRACE("disk " + std::to_string(n++));
                writeFolder(disk.path(), files);
                expectOneOfAndWritable(disk.path(), allowed, nullptr);
                EXPECT_FALSE(Journal::anyIn(disk.path())) << "a journal left after the open";
                if (HasFailure()) return;
                ++disks;
            }
        }
        EXPECT_GT(disks, ops.size()) << "the writes and names not synced were varied";
    }
}

// A pack whose journal of renames cannot be made durable, nor given up durably (no sync succeeds
// from its journal's first on), is reported as failed. Whatever a power cut then leaves, the next
// open shows the table whole, before the pack or after it, and writable: a journal that comes back
// whole still finds the staged files it names, never a table refused for files that were removed.
TEST_F(PowerCut, APackWhoseGivingUpIsNotDurableLeavesTheTableWholeAfterACut) {
    const Save pack{"the pack", [](Table& t) { t.pack(); }};
    const std::map<std::string, std::string> start = filesIn(original.path());
    const auto states = statesOf(original.path(), {pack});
    copyFolder(original.path(), work.path());
    GivingUp layer(work.path(), GivingUp::Fails::Everything);
    const std::size_t raisedAt = raisedUnder(layer, work.path(), pack);
    const std::vector<Op> ops = layer.ops;
    ASSERT_GT(raisedAt, 0u);
    for (std::size_t cut = raisedAt; cut <= ops.size(); ++cut) {
        SCOPED_TRACE("cut after operation " + std::to_string(cut) + " of " + std::to_string(ops.size()));
        std::size_t n = 0;
        for (const auto& files : disksWithRemovalsLost(start, ops, cut)) {
            SCOPED_TRACE("disk " + std::to_string(n++));
            writeFolder(disk.path(), files);
            expectOneOfAndWritable(disk.path(), states, nullptr);
            if (HasFailure()) return;
        }
    }
}

} // namespace
