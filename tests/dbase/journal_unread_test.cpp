// A journal the disk will not read for a moment at the next start. A unit of work told stored with a
// warning (a write of it failed once its journal was durable: the journal finishes it) is left on the
// disk, and the program ends. The next start's open, look (fstat) or read of that journal fails, once
// or until the disk answers: the journal is never taken for a torn one, a link, another's or gone. It
// is kept byte for byte, and the tables it may name are refused with the disk's error naming it
// (DBIERR_READERR, the system's words) until it can be read; a start once the disk answers finishes the
// unit, whole. Only a journal cut short on the disk is torn, and dropped as before.
#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_reads.h"
#include "dbase/file_writes.h"
#include "dbase/journal.h"
#include "dbase/table.h"
#include "tests/dbase/cut_saves.h"
#include "tests/dbase/save_cases.h"
#include "tests/support/faults.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dbase;
using namespace savecases;
using namespace cutsaves;

namespace {

using testsupport::TempDir;

// The path an open descriptor stands for, as the system shows it.
std::string pathOfFd(int fd) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The engine's reads, looks and opens of the files `which` picks (by full path) fail from the `at`th
// call of the kind `what` on them: that call only (once), or every one from it (until the disk
// answers, as the layer is taken away). Every other call goes to the system.
class FailingLooks : public file_reads::Layer {
public:
    enum class What { Open, Status, Read };
    FailingLooks(What what, long at, bool forGood, int err, std::function<bool(const fs::path&)> which)
        : what_(what), at_(at), forGood_(forGood), err_(err), which_(std::move(which)) {
        file_reads::setLayer(this);
    }
    ~FailingLooks() override { file_reads::setLayer(nullptr); }
    FailingLooks(const FailingLooks&) = delete;
    FailingLooks& operator=(const FailingLooks&) = delete;

    long seen = 0;   // calls of the kind on the files picked
    long failed = 0; // of which failed

    ssize_t readAt(int fd, void* dst, std::size_t len, off_t offset) override {
        return fails(What::Read, pathOfFd(fd)) ? -1 : ::pread(fd, dst, len, offset);
    }
    ssize_t readAtV(int fd, const iovec* parts, int count, off_t offset) override {
        return fails(What::Read, pathOfFd(fd)) ? -1 : ::preadv(fd, parts, count, offset);
    }
    ssize_t read(int fd, void* dst, std::size_t len) override {
        return fails(What::Read, pathOfFd(fd)) ? -1 : ::read(fd, dst, len);
    }
    int status(int fd, struct stat* st) override {
        return fails(What::Status, pathOfFd(fd)) ? -1 : ::fstat(fd, st);
    }
    int statusAt(int dirFd, const char* name, struct stat* st, int flags) override {
        return ::fstatat(dirFd, name, st, flags);
    }
    int open(int dirFd, const char* name, int flags) override {
        const fs::path path = dirFd == AT_FDCWD ? fs::path(name) : fs::path(pathOfFd(dirFd)) / name;
        return fails(What::Open, path) ? -1 : ::openat(dirFd, name, flags);
    }
    int access(int dirFd, const char* name, int mode, int flags) override {
        return ::faccessat(dirFd, name, mode, flags);
    }

private:
    What what_;
    long at_;
    bool forGood_;
    int err_;
    std::function<bool(const fs::path&)> which_;

    bool fails(What what, const fs::path& path) {
        if (what != what_ || path.empty() || !which_(path)) return false;
        ++seen;
        if (at_ == 0 || seen < at_ || (!forGood_ && seen > at_)) return false;
        ++failed;
        errno = err_;
        return true;
    }
};

const char* nameOf(FailingLooks::What w) {
    static const char* const names[] = {"open", "fstat", "read"};
    return names[int(w)];
}

bool isJournal(const fs::path& p) {
    return Journal::isJournalName(p.filename().string());
}

std::vector<fs::path> journalsIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (isJournal(e.path())) out.push_back(e.path());
    return out;
}

// The writes of a unit after its journal is durable, counted; the `failAt`th fails with EIO (0: none).
class FailingAppliedWrite : public testsupport::SystemCalls {
public:
    explicit FailingAppliedWrite(long failAt) : failAt_(failAt) {}
    static inline bool durable = false;
    long writes = 0;
    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        if (durable && ++writes == failAt_) {
            errno = EIO;
            return -1;
        }
        return SystemCalls::write(fd, data, len, offset);
    }

private:
    long failAt_;
};

// The unit of work over both tables of `db` (writeUnitOfBoth), committed over `disk`: its write that
// `disk` fails after the journal is durable fails once (the layer stays until the test takes it away).
// The commit's warning, where it gave one.
std::optional<Error> unitWithAFailedWrite(Database& db, FailingAppliedWrite& disk) {
    Table h(db, kTable, tags());
    h.open();
    Table m(db, kMoves);
    m.open();
    FailingAppliedWrite::durable = false;
    journal_hooks::afterJournalSync = [](int step) {
        if (step == 2) FailingAppliedWrite::durable = true;
    };
    file_writes::setLayer(&disk);
    UnitOfWork unit(db);
    writeUnitOfBoth(h, m);
    std::optional<Error> warning = unit.commit();
    journal_hooks::afterJournalSync = nullptr;
    return warning;
}

// The same, the tables and the database closed before the disk answers: the program ended.
std::optional<Error> unitWithAFailedWrite(const fs::path& dir, long failAt) {
    FailingAppliedWrite disk(failAt);
    std::optional<Error> warning;
    {
        Database db(dir);
        warning = unitWithAFailedWrite(db, disk);
    }
    file_writes::setLayer(nullptr);
    return warning;
}

// The rows of both tables as a start shows them, or the refusal it gave: "refused <code>".
struct Shown {
    std::vector<std::string> rows;
    std::optional<Error> refusal;
};
Shown showBoth(const fs::path& dir, bool reader) {
    Shown out;
    try {
        Database db(dir, reader);
        out.rows = rowsOfBoth(db);
    } catch (const Error& e) {
        out.refusal = e;
    }
    return out;
}

class JournalUnread : public ::testing::Test {
protected:
    void SetUp() override {
        fillTable(origin.path());
        fillMoves(origin.path());
        before = showBoth(origin.path(), false).rows;
        TempDir whole;
        copyFolder(origin.path(), whole.path());
        EXPECT_FALSE(unitWithAFailedWrite(whole.path(), 0));
        after = showBoth(whole.path(), false).rows;
        ASSERT_NE(after, before);
    }
    void TearDown() override {
        file_writes::setLayer(nullptr);
        file_reads::setLayer(nullptr);
    }

    TempDir origin;
    std::vector<std::string> before, after;
};

// Every cell: the unit's kth applied write failed (a warning: told stored), the program ended; a start
// (a writer, or a reader that may only read) whose open, fstat or read of the journal fails at its Mth
// such call, once or until the disk answers. It shows the unit finished, or refuses with the disk's
// error naming the journal, which it keeps byte for byte; it never shows the rows without the unit nor
// calls a table damaged. A further start once the disk answers shows the unit, and leaves no journal.
TEST_F(JournalUnread, AJournalTheDiskWillNotReadIsKeptAndItsTablesRefusedUntilItCanBe) {
    using What = FailingLooks::What;
    int cells = 0, refusedCells = 0;
    for (const long k : {1, 2, 4}) {
        TempDir left;
        copyFolder(origin.path(), left.path());
        const std::optional<Error> warning = unitWithAFailedWrite(left.path(), k);
        if (!warning) continue; // the unit had fewer writes
        ASSERT_NE(std::string(warning->what()).find("the journal finishes it later"), std::string::npos)
            << warning->what();
        const std::vector<fs::path> journals = journalsIn(left.path());
        ASSERT_EQ(journals.size(), 1u) << "the journal is left to finish the unit";
        const std::string journal = bytesOf(journals[0]);
        for (const bool reader : {false, true})
            for (const What what : {What::Open, What::Status, What::Read})
                for (const int err : {EIO, ESTALE})
                    for (const bool forGood : {false, true}) {
                        // The calls of that kind a start makes on the journal.
                        long calls = 0;
                        {
                            TempDir probe("kelvaro-test", true);
                            copyFolder(left.path(), probe.path());
                            FailingLooks count(what, 0, false, err, isJournal);
                            (void)showBoth(probe.path(), reader);
                            calls = count.seen;
                        }
                        ASSERT_GT(calls, 0) << nameOf(what);
                        bool refusedOnce = false;
                        for (long at = 1; at <= calls; ++at) {
                            SCOPED_TRACE("write " + std::to_string(k) + " of the unit failed; " +
                                         (reader ? "a reader's" : "a writer's") + " " + nameOf(what) + " " +
                                         std::to_string(at) + " of the journal fails with " +
                                         std::strerror(err) + (forGood ? " until the disk answers" : " once"));
                            ++cells;
                            TempDir here("kelvaro-test", true);
                            copyFolder(left.path(), here.path());
                            const fs::path jpath = here.path() / journals[0].filename();
                            Shown shown;
                            {
                                FailingLooks disk(what, at, forGood, err, isJournal);
                                shown = showBoth(here.path(), reader);
                                EXPECT_GT(disk.failed, 0);
                            }
                            if (shown.refusal) {
                                const Error& e = *shown.refusal;
                                EXPECT_EQ(e.code(), ErrorCode::ReadErr) << e.what();
                                EXPECT_EQ(e.path(), jpath.string()) << e.what();
                                EXPECT_NE(std::string(e.what()).find(std::strerror(err)), std::string::npos)
                                    << e.what();
                                EXPECT_EQ(bytesOf(jpath), journal) << "the journal is kept as it is";
                                refusedOnce = true;
                                ++refusedCells;
                            } else {
                                EXPECT_EQ(shown.rows, after) << "shown without the unit";
                            }
                            // The disk answers: a writer's start finishes the unit, whole.
                            const Shown later = showBoth(here.path(), false);
                            ASSERT_FALSE(later.refusal) << later.refusal->what();
                            EXPECT_EQ(later.rows, after);
                            EXPECT_TRUE(journalsIn(here.path()).empty());
                        }
                        // Where the disk refuses until it answers, the start cannot have read the journal.
                        if (forGood) {
                            EXPECT_TRUE(refusedOnce) << "never refused";
                        }
                    }
    }
    EXPECT_GT(refusedCells, 0);
    EXPECT_GT(cells, 24);
}

// The same database asks again once the disk answers: a writer whose own unit's journal is pending (it
// finishes it before the next open of a table), and a reader. While the disk refuses the journal's
// reads, the open is refused with the disk's words and the journal kept; never dropped as torn, nor
// kept as unreadable once the disk answers: the next open shows the unit.
TEST_F(JournalUnread, TheSameDatabaseReadsTheJournalOnceTheDiskAnswers) {
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "a reader" : "the writer whose unit it is");
        TempDir here;
        copyFolder(origin.path(), here.path());
        std::optional<Database> writer;
        FailingAppliedWrite failing(1);
        if (reader) {
            ASSERT_TRUE(unitWithAFailedWrite(here.path(), 1));
        } else {
            writer.emplace(here.path());
            ASSERT_TRUE(unitWithAFailedWrite(*writer, failing));
            file_writes::setLayer(nullptr);
        }
        const std::vector<fs::path> journals = journalsIn(here.path());
        ASSERT_EQ(journals.size(), 1u);
        const std::string journal = bytesOf(journals[0]);
        std::optional<Database> readOnly;
        if (reader) readOnly.emplace(here.path(), true);
        Database& db = reader ? *readOnly : *writer;
        {
            FailingLooks disk(FailingLooks::What::Read, 1, true, EIO, isJournal);
            try {
                Table t(db, kTable, tags());
                t.open();
                ADD_FAILURE() << "read: " << rowsOf(t).size() << " rows";
            } catch (const Error& e) {
                EXPECT_EQ(e.code(), ErrorCode::ReadErr) << e.what();
                EXPECT_EQ(e.path(), journals[0].string()) << e.what();
                EXPECT_NE(std::string(e.what()).find(std::strerror(EIO)), std::string::npos) << e.what();
            }
            EXPECT_GT(disk.failed, 0);
        }
        EXPECT_EQ(bytesOf(journals[0]), journal);
        EXPECT_EQ(rowsOfBoth(db), after);
    }
}

// A look for the journals of gone copies (as the program's start asks before it lets a folder go)
// counts one whose open or fstat fails: it is there, and may hold a unit.
TEST_F(JournalUnread, AJournalWhoseOpenOrLookFailsIsAnOrphanAllTheSame) {
    using What = FailingLooks::What;
    ASSERT_TRUE(unitWithAFailedWrite(origin.path(), 1));
    const std::vector<fs::path> journals = journalsIn(origin.path());
    ASSERT_EQ(journals.size(), 1u);
    for (const What what : {What::Open, What::Status})
        for (const int err : {EIO, ESTALE}) {
            SCOPED_TRACE(std::string(nameOf(what)) + " fails with " + std::strerror(err));
            FailingLooks disk(what, 1, true, err, isJournal);
            EXPECT_EQ(Journal::orphans(origin.path()), journals);
            EXPECT_GT(disk.failed, 0);
        }
}

// A journal cut short on the disk (its bytes read, its trailer missing) is torn: a writer drops it and
// the tables show the rows before the unit; a reader shows them too, the journal left for a writer.
// Here no write of the unit reached a table (its first write failed).
TEST_F(JournalUnread, AJournalCutShortIsStillTornAndDropped) {
    ASSERT_TRUE(unitWithAFailedWrite(origin.path(), 1));
    const std::vector<fs::path> journals = journalsIn(origin.path());
    ASSERT_EQ(journals.size(), 1u);
    const std::string whole = bytesOf(journals[0]);
    writeBytes(journals[0], whole.substr(0, whole.size() - 7));
    const Shown read = showBoth(origin.path(), true);
    ASSERT_FALSE(read.refusal) << read.refusal->what();
    EXPECT_EQ(read.rows, before);
    EXPECT_EQ(journalsIn(origin.path()).size(), 1u);
    const Shown written = showBoth(origin.path(), false);
    ASSERT_FALSE(written.refusal) << written.refusal->what();
    EXPECT_EQ(written.rows, before);
    EXPECT_TRUE(journalsIn(origin.path()).empty());
}

// A restore whose look at a table file in place fails (its fstat refused) is refused with the disk's
// words, nothing replaced: the table is there, and it could not be flagged, so it must not meet the
// renames unflagged.
TEST_F(JournalUnread, ARestoreWhoseLookAtTheTableInPlaceFailsReplacesNothing) {
    for (const int err : {EIO, ESTALE}) {
        SCOPED_TRACE(std::strerror(err));
        TempDir here;
        copyFolder(origin.path(), here.path());
        const fs::path inPlace = here.path() / kTable;
        const std::string table = bytesOf(inPlace);
        struct stat was {};
        ASSERT_EQ(::stat(inPlace.c_str(), &was), 0);
        // The register as a backup holds it: the same bytes, so the file in place tells the renames.
        const std::vector<std::pair<std::string, std::string>> files = registerIn(here.path());
        std::optional<FailingLooks> disk;
        try {
            const std::optional<Error> warning = restoreFiles(here.path(), files, [&] {
                disk.emplace(FailingLooks::What::Status, 1, false, err,
                             [&](const fs::path& p) { return p == inPlace; });
            });
            ADD_FAILURE() << "restored" << (warning ? warning->what() : "");
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), ErrorCode::ReadErr) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::strerror(err)), std::string::npos) << e.what();
        }
        ASSERT_TRUE(disk);
        EXPECT_EQ(disk->failed, 1);
        disk.reset();
        struct stat st {};
        ASSERT_EQ(::stat(inPlace.c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, was.st_ino) << "replaced";
        EXPECT_EQ(bytesOf(inPlace), table);
        EXPECT_TRUE(journalsIn(here.path()).empty());
        EXPECT_EQ(showBoth(here.path(), false).rows, before);
    }
}

} // namespace
