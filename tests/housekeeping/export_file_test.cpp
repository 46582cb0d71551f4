// The export file itself: a run killed while it writes leaves nothing in the folder for good, where the
// folder's file system makes files without a name and where it does not (the write layer says it
// cannot, as such a file system does); the next run removes a dead run's files of the name and nothing
// else, never a live run's; a link put at a temporary name is never written through; a file the account
// may not write is refused and kept, a folder it may not write is named; a file replaced keeps its
// group, or is refused where the account may not give it that group.

#include "housekeeping/export_file.h"

#include "tests/support/c_locale.h"
#include "tests/support/faults.h"
#include "tests/support/needs_root.h"
#include "tests/support/other_account.h"
#include "tests/support/stopped_child.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using housekeeping::ExportError;
using housekeeping::ExportFile;
using testsupport::SystemCalls;

constexpr gid_t Shared = 60000;     // the group of the folder an ordinary account exports into
constexpr gid_t Colleagues = 60002; // a group the exporting account is no member of

// A group as the program names it: its name, else its number.
std::string groupText(gid_t gid) {
    const struct group* g = ::getgrgid(gid);
    return g ? g->gr_name : std::to_string(gid) + " azonosítójú";
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

void put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// The names of the folder a run gives its file before it is renamed over `file`.
std::vector<std::string> temporaryNames(const fs::path& folder, const std::string& file) {
    std::vector<std::string> found;
    for (const std::string& name : namesIn(folder))
        if (ExportFile::isTemporaryName(name, file)) found.push_back(name);
    return found;
}

// One export of `bytes` (a line of them) to `file`; "" or the error the run told.
std::string exportTo(const fs::path& file, const std::string& bytes) {
    try {
        ExportFile out(QString::fromStdString(file.string()));
        out.line(bytes);
        out.commit();
        return "";
    } catch (const ExportError& e) {
        return e.what();
    }
}

// The system's calls, but where `named` a file without a name cannot be made, as on a file system
// without them: the run makes its file under a fresh name from the start.
struct Layer : SystemCalls {
    bool named = false;
    int makeUnnamed(int dirFd, int flags, mode_t mode) override {
        if (!named) return SystemCalls::makeUnnamed(dirFd, flags, mode);
        errno = EOPNOTSUPP;
        return -1;
    }
};

// The layer in force while it lives.
struct InForce {
    explicit InForce(dbase::file_writes::Layer& layer) { dbase::file_writes::setLayer(&layer); }
    ~InForce() { dbase::file_writes::setLayer(nullptr); }
};

// Where a run stops for the test: at its first write, or once its file has a name (the step before
// the rename). The run says it is there through `told` and goes on once `go` gives a byte or closes.
struct Stopping : Layer {
    enum class At { FirstWrite, Named } at = At::FirstWrite;
    int told = -1, go = -1;
    bool stopped = false;
    void stop() {
        if (!std::exchange(stopped, true)) testsupport::StoppedChild::stopHere(told, go);
    }
    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        if (at == At::FirstWrite) stop();
        return Layer::write(fd, data, len, offset);
    }
    int link(int fd, int toDir, const char* to) override {
        const int done = Layer::link(fd, toDir, to);
        if (at == At::Named) stop();
        return done;
    }
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        const int fd = Layer::make(dirFd, name, flags, mode);
        if (at == At::Named) stop();
        return fd;
    }
};

// A run of an export of 3 MB (written a megabyte at a time) to `file` in a child process, stopped by
// `layer`; the test ends it or lets it go on.
class StoppedRun : public testsupport::StoppedChild {
public:
    StoppedRun(const fs::path& file, Stopping layer)
        : StoppedChild([&](int told, int go) {
              layer.told = told;
              layer.go = go;
              dbase::file_writes::setLayer(&layer);
              return exportTo(file, std::string(3 << 20, 'u')).empty();
          }) {}
    bool stopped() const { return there(); }
};

const char* pathName(bool named) {
    return named ? "a file system without unnamed files" : "a file made unnamed";
}

// A run killed (SIGKILL) in the middle of its writes leaves the file under the name as it was and, once
// the next run of the name has run, nothing else: made unnamed, nothing at all; made under a fresh name
// (the file system makes no unnamed files), that file until the next run removes it.
TEST(ExportFile, ARunKilledWhileItWritesLeavesNothingBehindForGood) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(pathName(named));
        testsupport::TempDir dir;
        const fs::path file = dir.path() / "eszk.csv";
        put(file, "previous");
        Stopping stop;
        stop.named = named;
        {
            StoppedRun run(file, stop);
            ASSERT_TRUE(run.stopped());
            run.kill();
        }
        EXPECT_EQ(read(file), "previous");
        EXPECT_EQ(temporaryNames(dir.path(), "eszk.csv").size(), named ? 1u : 0u)
            << "the dead run's file, under its fresh name only where it had to be made so";
        EXPECT_EQ(namesIn(dir.path()).size(), named ? 2u : 1u);

        Layer next;
        next.named = named;
        const InForce inForce(next);
        EXPECT_EQ(exportTo(file, "next"), "");
        EXPECT_EQ(read(file), "next\r\n");
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"eszk.csv"});
    }
}

// A run that stops (at its first write under a fresh name, or once its unnamed file has its fresh
// name) keeps its file while another run of the same name comes and goes, and then puts it in place.
TEST(ExportFile, ALiveRunsFileIsLeftToIt) {
    for (const auto at : {Stopping::At::FirstWrite, Stopping::At::Named}) {
        const bool named = at == Stopping::At::FirstWrite;
        SCOPED_TRACE(named ? "stopped at its first write under a fresh name"
                           : "stopped once its file is named");
        testsupport::TempDir dir;
        const fs::path file = dir.path() / "eszk.csv";
        Stopping stop;
        stop.named = named;
        stop.at = at;
        StoppedRun run(file, stop);
        ASSERT_TRUE(run.stopped());
        ASSERT_EQ(temporaryNames(dir.path(), "eszk.csv").size(), 1u);

        Layer other;
        other.named = named;
        {
            const InForce inForce(other);
            EXPECT_EQ(exportTo(file, "other"), "");
        }
        EXPECT_EQ(read(file), "other\r\n");
        EXPECT_EQ(temporaryNames(dir.path(), "eszk.csv").size(), 1u) << "the live run's file was removed";

        EXPECT_TRUE(run.finish());
        EXPECT_TRUE(read(file) == std::string(3 << 20, 'u') + "\r\n") << "the stopped run's file is not in place";
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"eszk.csv"});
    }
}

// The next run removes only what a dead run of its name leaves: a regular file of this account with one
// name, named exactly so, whose lock no run holds. Anything else at such a name, or at a name not quite
// so, stays as it is, and nothing is followed, read or waited on.
TEST(ExportFile, TheNextRunRemovesADeadRunsFileAndNothingElse) {
    testsupport::TempDir dir;
    const fs::path& d = dir.path();
    const fs::path victim = d / "sajat.txt";
    put(victim, "the user's own");
    put(d / "eszk.csv.0123456789abcdef.tmp", "dead");
    const std::string hex = ".0123456789abcdef.tmp";
    std::set<std::string> kept = {"sajat.txt", "eszk.csv"};
    for (const std::string& name : std::vector<std::string>{
             "eszk.csv.0123456789ABCDEF.tmp", "eszk.csv.0123456789abcde.tmp",
             "eszk.csv.0123456789abcdef0.tmp", "eszk.csv" + hex + ".bak", "xeszk.csv" + hex,
             "eszk.csv.0123456789abcdeg.tmp", "eszk.csv" + hex + "x", "eszk.csvx" + hex, "masik.csv" + hex}) {
        put(d / name, "not a run's");
        kept.insert(name);
    }
    const std::string link = "eszk.csv.1111111111111111.tmp", hardLink = "eszk.csv.2222222222222222.tmp",
                      folder = "eszk.csv.3333333333333333.tmp", pipe = "eszk.csv.4444444444444444.tmp",
                      live = "eszk.csv.5555555555555555.tmp", others = "eszk.csv.6666666666666666.tmp";
    fs::create_symlink(victim, d / link);
    fs::create_hard_link(victim, d / hardLink);
    fs::create_directory(d / folder);
    ASSERT_EQ(::mkfifo((d / pipe).c_str(), 0600), 0);
    put(d / live, "a live run's");
    const int held = ::open((d / live).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    kept.insert({link, hardLink, folder, pipe, live});
    if (testsupport::canChangeAccount()) {
        put(d / others, "another account's");
        ASSERT_EQ(::chown((d / others).c_str(), 65534, 65534), 0);
        kept.insert(others);
    }

    EXPECT_EQ(exportTo(d / "eszk.csv", "new"), "");
    ::close(held);
    EXPECT_EQ(namesIn(d), kept);
    EXPECT_EQ(read(victim), "the user's own");
    EXPECT_EQ(read(d / "eszk.csv"), "new\r\n");
}

// Another account may put a link at the fresh name a run is about to make its file under, or to give
// its unnamed file: a symbolic or a hard link to a file of the user's. The run never writes through it:
// it takes another fresh name, and the user's file stays as it was.
TEST(ExportFile, ALinkPutAtATemporaryNameIsNeverWrittenThrough) {
    struct Planting : Layer {
        fs::path victim;
        bool hard = false, planted = false;
        void plant(int dirFd, const char* name) {
            if (std::exchange(planted, true)) return;
            if (hard)
                (void)::linkat(AT_FDCWD, victim.c_str(), dirFd, name, 0);
            else
                (void)::symlinkat(victim.c_str(), dirFd, name);
        }
        int make(int dirFd, const char* name, int flags, mode_t mode) override {
            plant(dirFd, name);
            return Layer::make(dirFd, name, flags, mode);
        }
        int link(int fd, int toDir, const char* to) override {
            plant(toDir, to);
            return Layer::link(fd, toDir, to);
        }
    };
    for (const bool named : {true, false})
        for (const bool hard : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << pathName(named) << (hard ? ", a hard link" : ", a symbolic link"));
            testsupport::TempDir dir;
            const fs::path victim = dir.path() / "sajat.txt";
            put(victim, "the user's own");
            Planting layer;
            layer.named = named;
            layer.victim = victim;
            layer.hard = hard;
            {
                const InForce inForce(layer);
                EXPECT_EQ(exportTo(dir.path() / "eszk.csv", "new"), "");
            }
            EXPECT_TRUE(layer.planted);
            EXPECT_EQ(read(victim), "the user's own");
            EXPECT_EQ(read(dir.path() / "eszk.csv"), "new\r\n");
            EXPECT_EQ(temporaryNames(dir.path(), "eszk.csv").size(), 1u)
                << "the planted link stays as it was";
        }
}

// As an ordinary account of the group: a file it may not write under the name (another's, read-only for
// it; its own, made read-only) is refused naming it, and stays as it was; one it may write is replaced
// by its own file with the rights the old one had; a new one takes the account's umask.
TEST(ExportFile, AFileTheAccountMayNotWriteIsRefusedAndKept) {
    KELVARO_SKIP_UNLESS_ROOT("to take on an ordinary account");
    testsupport::TempDir tmp;
    const fs::path folder = testsupport::groupFolder(tmp.path(), Shared, 02775);
    const testsupport::Account account = testsupport::nobody(022, {Shared});
    struct Case {
        const char* name;
        uid_t owner;
        mode_t mode;     // 0: no file there
        const char* why; // "": replaced
    } const cases[] = {
        {"masik.csv", 0, 0444,
         "Az állomány a root felhasználó tulajdona, és Ön nem írhatja, ezért a program nem írja felül."},
        {"sajat.csv", 65534, 0444, "Az állomány csak olvasható, ezért a program nem írja felül."},
        {"csoport.csv", 0, 0664, ""},
        {"uj.csv", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / c.name;
        if (c.mode) {
            put(file, "previous");
            ASSERT_EQ(::chown(file.c_str(), c.owner, Shared), 0);
            ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        }
        const std::string said = testsupport::asAccount(account, [&] { return exportTo(file, "new"); });
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        if (*c.why) {
            EXPECT_EQ(said, "Az export állomány nem írható: " + file.string() + "\n" + c.why);
            EXPECT_EQ(read(file), "previous");
            EXPECT_EQ(st.st_uid, c.owner);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
        } else {
            EXPECT_EQ(said, "");
            EXPECT_EQ(read(file), "new\r\n");
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_mode & 07777, c.mode ? c.mode : 0644u);
        }
    }
    EXPECT_TRUE(temporaryNames(folder, "masik.csv").empty());
    EXPECT_EQ(namesIn(folder).size(), 4u);
}

// As an ordinary account, into a folder it may not write (0555) over a file it may write: root's (0666)
// of the folder's group or of one the account is no member of (root's), or its own of root's group
// whose members may write it (0664): the folder refused the file the run makes beside the name, so the
// message names the folder, with the system's words in the user's language, before anything the file's
// group would say; the file stays as it was. So on either kind of file system.
TEST(ExportFile, AFolderTheAccountMayNotWriteIsNamed) {
    KELVARO_SKIP_UNLESS_ROOT("to take on an ordinary account");
    testsupport::TempDir tmp;
    const fs::path folder = testsupport::groupFolder(tmp.path(), Shared, 0555);
    const fs::path file = folder / "gyarto.csv";
    put(file, "previous"); // written in spite of the folder's mode
    const struct {
        uid_t owner;
        gid_t group;
        mode_t mode;
    } files[] = {{0, Shared, 0666}, {0, 0, 0666}, {65534, 0, 0664}};
    for (const auto& f : files) {
        ASSERT_EQ(::chown(file.c_str(), f.owner, f.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), f.mode), 0);
        for (const char* locale : testsupport::kTestLocales)
            for (const bool named : {false, true}) {
                SCOPED_TRACE(testing::Message() << "owner " << f.owner << ", group " << f.group << ", " << locale
                                                << ", " << pathName(named));
                const std::string said = testsupport::asAccount(testsupport::nobody(022, {Shared}), [&] {
                    const testsupport::CLocale inLocale(locale);
                    if (!inLocale.ok()) return std::string("no locale ") + locale;
                    Layer layer;
                    layer.named = named;
                    const InForce inForce(layer);
                    return exportTo(file, "new");
                });
                const std::string why =
                    std::string(locale) == "C" ? "Permission denied" : "Engedély megtagadva";
                EXPECT_EQ(said, "Az export állomány nem készíthető el: " + file.string() + "\nA " +
                                    folder.string() + " könyvtárba nem írhat a program: " + why);
                EXPECT_EQ(read(file), "previous");
                EXPECT_EQ(namesIn(folder), std::set<std::string>{"gyarto.csv"});
            }
    }
}

// A member of the group whose own group is another, in a group folder without set-group-ID (0775),
// where a new file takes the member's own group: a file it replaces keeps its group, a colleague's as
// its own, so the colleague who wrote it through the group writes it still. A file of a group the
// member is no member of is refused before anything is made, and stays as it was, where that group's
// bits grant more than the others' (its members would lose a right), saying what the user can do; where
// they grant nothing more (0666, 0644) it is replaced, with its rights, under the member's own group,
// and everyone may do with it what they could. On either kind of file system (the unnamed file and the
// one made under a fresh name are given the group alike).
TEST(ExportFile, AReplacedFileKeepsItsGroupOrIsRefused) {
    KELVARO_SKIP_UNLESS_ROOT("to take on ordinary accounts and give files their owners and groups");
    const testsupport::Account member = testsupport::nobody(022, {Shared});
    const testsupport::Account colleague{60001, 60001, {Shared}, 002};
    const testsupport::Account outsider{60003, 60003, {Colleagues}, 002};
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool refused;
        gid_t groupAfter; // of the file under the name once replaced
    } const cases[] = {
        {"kozos.csv", colleague.uid, Shared, 0664, false, Shared},
        {"sajat.csv", member.uid, Shared, 0664, false, Shared},
        {"idegen.csv", colleague.uid, Colleagues, 0666, false, member.gid},
        {"regi.csv", member.uid, Colleagues, 0644, false, member.gid},
        {"csoportos.csv", member.uid, Colleagues, 0664, true, Colleagues},
        {"titkos.csv", member.uid, Colleagues, 0640, true, Colleagues},
    };
    // Whether an account may write and read the file: the same after a replacement as before it.
    auto rights = [](const testsupport::Account& account, const fs::path& file) {
        return testsupport::asAccount(account, [&] {
            return std::string(::access(file.c_str(), W_OK) == 0 ? "writes" : "-") +
                   (::access(file.c_str(), R_OK) == 0 ? " reads" : " -");
        });
    };
    for (const bool named : {false, true}) {
        testsupport::TempDir tmp;
        const fs::path folder = testsupport::groupFolder(tmp.path(), Shared, 0775);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << pathName(named) << ", " << c.name);
            const fs::path file = folder / c.name;
            put(file, "previous");
            ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
            ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
            const std::string colleagueBefore = rights(colleague, file), outsiderBefore = rights(outsider, file);
            const std::string said = testsupport::asAccount(member, [&] {
                Layer layer;
                layer.named = named;
                const InForce inForce(layer);
                return exportTo(file, "new");
            });
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_gid, c.groupAfter);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_EQ(rights(colleague, file), colleagueBefore);
            if (c.refused) {
                EXPECT_EQ(said, "Az export állomány nem írható: " + file.string() + "\nAz állomány a " +
                                    groupText(c.group) +
                                    " csoporté, amelynek Ön nem tagja: az új állomány nem kaphatná meg ezt a "
                                    "csoportot, ezért a program nem írja felül. Adjon meg más nevet, vagy kérje "
                                    "meg a " +
                                    groupText(c.group) + " csoport egyik tagját, hogy ő készítse el az exportot.");
                EXPECT_EQ(read(file), "previous");
                EXPECT_EQ(st.st_uid, c.owner);
                EXPECT_EQ(rights(outsider, file), outsiderBefore);
            } else {
                EXPECT_EQ(said, "");
                EXPECT_EQ(read(file), "new\r\n");
                EXPECT_EQ(st.st_uid, member.uid);
            }
        }
        EXPECT_EQ(namesIn(folder).size(), std::size(cases)) << "a temporary file was left";
    }
}

// A dead run's file is locked through a descriptor open for writing, the only one NFS grants an
// exclusive flock to: here a file its owner (an ordinary account) may write but not read, which a
// read-only open would never reach, so it would stay for good.
TEST(ExportFile, ADeadRunsFileIsTakenThroughADescriptorOpenForWriting) {
    KELVARO_SKIP_UNLESS_ROOT("to take on an ordinary account, for whom a file's rights count");
    testsupport::TempDir tmp;
    const fs::path folder = testsupport::groupFolder(tmp.path(), Shared, 02775);
    const fs::path dead = folder / "eszk.csv.0123456789abcdef.tmp";
    put(dead, "dead");
    ASSERT_EQ(::chown(dead.c_str(), 65534, Shared), 0);
    ASSERT_EQ(::chmod(dead.c_str(), 0200), 0);
    EXPECT_EQ(testsupport::asAccount(testsupport::nobody(022, {Shared}),
                                     [&] { return exportTo(folder / "eszk.csv", "new"); }),
              "");
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"eszk.csv"});
}

} // namespace
