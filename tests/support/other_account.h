// A piece of a test run as an ordinary account. The suite runs as root, for whom every file opens for
// writing; what a user without a right meets is seen only in a child process that changed its ids
// (setgroups, setgid, setuid, in that order) before it runs the piece. The child reports what it saw
// as a text, which the test then checks. Plain C++, so the engine's tests use it without Qt.
//
// The account reaches only what every folder on the way lets it pass: a checkout inside a folder of
// mode 0700 (a home folder, a `mktemp -d`) keeps the build's programs out of its reach. A program it
// runs is therefore a copy in a folder of the test program's own that every account may pass through
// (reachableCopy); where none can be had, or a folder the test made is out of its reach, the test is
// told which folder stops the account and why (unreachableBy), never a bare "Permission denied".
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

struct Account {
    uid_t uid;
    gid_t gid;                  // its own group
    std::vector<gid_t> groups;  // further groups it is a member of
    mode_t umask = 022;         // as most desktops set it
};

// The account the suite runs as (root in CI), for a piece that must run in a child of its own.
inline Account sameAccount() {
    return {geteuid(), getegid(), {}, 022};
}

// The system's "nobody" (uid and gid 65534).
inline Account nobody(mode_t umask = 022, std::vector<gid_t> groups = {}) {
    return {65534, 65534, std::move(groups), umask};
}

// Whether the test can take on another account (it runs as root).
inline bool canChangeAccount() {
    return geteuid() == 0;
}

// The name of the account the test runs as ("root" in CI), as the program names an account to its
// user: its login name, else its number.
inline std::string ownAccountName() {
    const struct passwd* pw = ::getpwuid(::geteuid());
    return pw ? std::string(pw->pw_name) : std::to_string(::geteuid());
}

// An entry's permission bits as four octal digits ("0700").
inline std::string modeText(const struct stat& st) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return mode;
}

// The first folder from `folder` up to the root that lets no other account pass through (by its
// mode), said with its mode; "" where every one lets them.
inline std::string closedToOthers(const std::filesystem::path& folder) {
    for (std::filesystem::path p = std::filesystem::absolute(folder).lexically_normal();;
         p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0) return p.string().append(": ").append(std::strerror(errno));
        if (!(st.st_mode & S_IXOTH))
            return p.string()
                .append(" (mode ")
                .append(modeText(st))
                .append(") lets no other account pass through");
        if (p == p.root_path() || p.empty()) return "";
    }
}

// A data folder `name` made in `root` for the accounts of `group` to share, as such a group's folder
// is set up: `root` open to everyone, the folder owned by root and the group, set-group-ID, `mode`.
// Throws where it cannot be made so, or where a folder above `root` lets no other account pass.
inline std::filesystem::path groupFolder(const std::filesystem::path& root, gid_t group, mode_t mode,
                                         const std::string& name = "data") {
    const std::filesystem::path folder = root / name;
    std::filesystem::create_directory(folder);
    if (::chmod(root.c_str(), 0755) != 0 || ::chown(folder.c_str(), 0, group) != 0 ||
        ::chmod(folder.c_str(), mode) != 0)
        throw std::system_error(errno, std::generic_category(), folder.string());
    if (const std::string why = closedToOthers(root); !why.empty())
        throw std::runtime_error("the group's folder " + folder.string() +
                                 " is out of the group's reach: " + why);
    return folder;
}

// Gives `folder` and everything in it to root and `group`, as a shared folder's files are: the
// folders set-group-ID and group-writable (02775), the files group-writable (0664). Throws where it
// cannot.
inline void shareWithGroup(const std::filesystem::path& folder, gid_t group) {
    auto share = [group](const std::filesystem::path& p, bool isFolder) {
        if (::chown(p.c_str(), 0, group) != 0 || ::chmod(p.c_str(), isFolder ? 02775 : 0664) != 0)
            throw std::system_error(errno, std::generic_category(), p.string());
    };
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        share(e.path(), e.is_directory());
    share(folder, true);
}

// Runs `piece` as `account` in a forked child and returns its text; an exception the piece lets out
// gives "threw: " and its text. A child that dies or cannot take on the account gives a text saying
// so, one still at work after `seconds` too (it dies of SIGALRM), so a piece that would wait for ever
// fails its test instead. The folders the piece uses must be reachable by the account.
inline std::string asAccount(const Account& account, const std::function<std::string()>& piece,
                             unsigned seconds = 60) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(out[0]);
        alarm(seconds); // never outlives a test that went wrong
        std::string said;
        // An ordinary account cannot change its ids; for a piece of its own it needs not.
        const bool same = !canChangeAccount() && account.uid == geteuid() && account.gid == getegid();
        if (!same && (setgroups(account.groups.size(), account.groups.data()) != 0 ||
                      setgid(account.gid) != 0 || setuid(account.uid) != 0)) {
            said = "cannot take on the account";
        } else {
            umask(account.umask);
            try {
                said = piece();
            } catch (const std::exception& e) {
                said = std::string("threw: ") + e.what();
            } catch (...) {
                said = "threw";
            }
        }
        for (std::size_t done = 0; done < said.size();) {
            const ssize_t w = write(out[1], said.data() + done, said.size() - done);
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        _exit(0); // nothing of the test's own ends runs twice
    }
    close(out[1]);
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return "the child died of signal " + std::to_string(WTERMSIG(status)) + ": " + said;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child ended with status " + std::to_string(WEXITSTATUS(status)) + ": " + said;
    return said;
}

// Why `account` cannot reach `path`: the first folder on the way that it may not pass through, with
// that folder's mode and owner; "" where it can. Asked as the account itself, in a child, so that its
// groups decide as they will when the test runs.
inline std::string unreachableBy(const Account& account, const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::vector<std::string> folders; // from the root down to the folder holding `path`
    for (fs::path p = fs::absolute(path).lexically_normal().parent_path();; p = p.parent_path()) {
        folders.insert(folders.begin(), p.string());
        if (p == p.root_path() || p.empty()) break;
    }
    const std::string said = asAccount(account, [&]() -> std::string {
        for (const std::string& folder : folders)
            if (::access(folder.c_str(), X_OK) != 0) {
                std::string why = folder;
                why.append(1, '\n').append(std::strerror(errno));
                return why;
            }
        return "";
    });
    if (said.empty()) return "";
    const std::size_t cut = said.find('\n');
    if (cut == std::string::npos) return said; // the child's own failure, said as it is
    const std::string folder = said.substr(0, cut);
    std::string why = folder;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        why.append(" (mode ").append(modeText(st)).append(", owner uid ").append(std::to_string(st.st_uid));
        why.append(", gid ").append(std::to_string(st.st_gid)).append(")");
    }
    why.append(" may not be passed through by uid ").append(std::to_string(account.uid));
    why.append(" (").append(said.substr(cut + 1)).append("), so ").append(path.string());
    why.append(" is out of its reach");
    return why;
}

// A copy of `file` that every account may read, in a folder of this test program's own under the
// temporary folder ($TMPDIR, else /tmp) that every account may pass through: a hard link where the
// file is readable and, a program, runnable by everyone already (no bytes copied, and the build's file
// keeps its mode), a copy made so otherwise. Made once per file for the test program's run and removed
// with its folder as the program ends. Throws std::runtime_error naming each folder that would not do
// and why, or where the copy cannot be made.
inline std::filesystem::path reachableCopy(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    struct Copies {
        pid_t maker = 0; // a forked child that ends through exit() removes nothing
        fs::path folder;
        std::map<std::string, fs::path> made;
        ~Copies() {
            std::error_code ec;
            if (!folder.empty() && ::getpid() == maker) fs::remove_all(folder, ec);
        }
    };
    static Copies copies;
    const std::string source = fs::absolute(file).lexically_normal().string();
    if (const auto found = copies.made.find(source); found != copies.made.end()) return found->second;

    if (copies.folder.empty()) {
        std::vector<fs::path> bases;
        if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir) bases.emplace_back(tmpdir);
        bases.emplace_back("/tmp");
        std::string refused;
        for (const fs::path& base : bases) {
            const fs::path whole = fs::absolute(base).lexically_normal();
            if (const std::string why = closedToOthers(whole); !why.empty()) {
                refused.append(refused.empty() ? "" : "; ").append(why);
                continue;
            }
            std::string tmpl = (whole / "kelvaro-reachable-XXXXXX").string();
            if (::mkdtemp(tmpl.data()) == nullptr || ::chmod(tmpl.c_str(), 0755) != 0) {
                refused.append(refused.empty() ? "" : "; ").append(tmpl + ": " + std::strerror(errno));
                continue;
            }
            copies.folder = tmpl;
            copies.maker = ::getpid();
            break;
        }
        if (copies.folder.empty())
            throw std::runtime_error("no folder every account may reach for a copy of " + source + ": " +
                                     refused);
    }

    // A folder of its own for each copy: the file keeps its name (a program's name in its messages).
    const fs::path folder = copies.folder / std::to_string(copies.made.size());
    const fs::path copy = folder / fs::path(source).filename();
    struct stat st {};
    if (::mkdir(folder.c_str(), 0755) != 0 || ::chmod(folder.c_str(), 0755) != 0 ||
        ::stat(source.c_str(), &st) != 0)
        throw std::runtime_error(std::string("cannot make a copy of ") + source + " in " + folder.string() +
                                 ": " + std::strerror(errno));
    const bool program = (st.st_mode & S_IXUSR) != 0;
    const mode_t everyone = program ? (S_IROTH | S_IXOTH) : S_IROTH;
    // A hard link shares the build's file and its mode: only where that mode already lets everyone in.
    if ((st.st_mode & everyone) != everyone || ::link(source.c_str(), copy.c_str()) != 0) {
        std::error_code ec;
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec);
        if (ec || ::chmod(copy.c_str(), program ? 0755 : 0644) != 0)
            throw std::runtime_error("cannot copy " + source + " to " + copy.string() + ": " +
                                     (ec ? ec.message() : std::string(std::strerror(errno))));
    }
    copies.made.emplace(source, copy);
    return copy;
}

// reachableCopy(file), checked to be within `account`'s reach; throws std::runtime_error saying which
// folder stops the account where it is not.
inline std::filesystem::path reachableCopy(const std::filesystem::path& file, const Account& account) {
    const std::filesystem::path copy = reachableCopy(file);
    if (const std::string why = unreachableBy(account, copy); !why.empty())
        throw std::runtime_error("the copy of " + file.string() + " for the account: " + why);
    return copy;
}

// A piece that shows windows needs a process of its own: Qt's painting waits on threads of a pool
// that a forked child does not have. This test program is then started again as `account`, running
// only the test `test` (gtest's full name) with KELVARO_ACCOUNT_PART set to `arg`: that test, finding
// accountPart(), does the account's part and hands its text back with reportToParent(). The program
// started is a copy within the account's reach (reachableCopy), as is the screen file that
// QT_QPA_PLATFORM may name (`offscreen:configfile=FILE`); where `arg` names a file or folder, the
// account must reach it too. Where something is out of its reach, the text says which folder stops it.
inline const char* accountPart() {
    return std::getenv("KELVARO_ACCOUNT_PART");
}

inline void reportToParent(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t w = write(3, text.data() + done, text.size() - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
}

// The environment of the test program started again: the caller's, with KELVARO_ACCOUNT_PART set to
// `arg` and `platform` ("QT_QPA_PLATFORM=...") where given, and without gtest's own variables. The run
// is the one test its filter names, whatever the caller's run was: a caller in shard 2 of 3
// (GTEST_SHARD_INDEX, GTEST_TOTAL_SHARDS) would otherwise hand its shard to a run of one test, which
// lies in shard 0 and so ran nothing; its status file and report (GTEST_SHARD_STATUS_FILE,
// GTEST_OUTPUT) are the caller's to write, and a repeat or a further filter is the caller's too.
inline std::vector<std::string> accountPartEnvironment(const std::string& arg, const std::string& platform) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.rfind("GTEST_", 0) == 0 || text.rfind("KELVARO_ACCOUNT_PART=", 0) == 0 ||
            (!platform.empty() && text.rfind("QT_QPA_PLATFORM=", 0) == 0))
            continue;
        environment.emplace_back(text);
    }
    environment.push_back("KELVARO_ACCOUNT_PART=" + arg);
    if (!platform.empty()) environment.push_back(platform);
    return environment;
}

inline std::string rerunAs(const Account& account, const std::string& test, const std::string& arg) {
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return "no program";
    self[len] = '\0';
    std::string program, platform;
    try {
        program = reachableCopy(self, account).string();
        if (const char* given = std::getenv("QT_QPA_PLATFORM")) {
            platform = given;
            const std::string key = "configfile=";
            if (const std::size_t at = platform.find(key); at != std::string::npos) {
                const std::size_t from = at + key.size(),
                                  to = std::min(platform.find(':', from), platform.size());
                platform.replace(from, to - from,
                                 reachableCopy(platform.substr(from, to - from), account).string());
            }
            platform.insert(0, "QT_QPA_PLATFORM=");
        }
    } catch (const std::exception& e) {
        return std::string("the test program cannot be started again as the account: ").append(e.what());
    }
    std::error_code ec;
    if (!arg.empty() && std::filesystem::exists(arg, ec))
        if (const std::string why = unreachableBy(account, arg); !why.empty())
            return std::string("the test's folder is out of the account's reach: ").append(why);
    const std::string filter = "--gtest_filter=" + test;
    const std::vector<std::string> environment = accountPartEnvironment(arg, platform);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    return asAccount(account, [&]() -> std::string {
        int report[2];
        if (pipe(report) != 0) return "no pipe";
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(report[1], 3);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            close_range(4, ~0u, 0);
            char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        close(report[1]);
        std::string said;
        char buf[4096];
        for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;)
            said.append(buf, static_cast<std::size_t>(n));
        close(report[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            said.append("\n(the test program ended with status ").append(std::to_string(status)).append(")");
        return said;
    });
}

} // namespace testsupport
