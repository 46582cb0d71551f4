// A piece of a test run as an ordinary account. The suite runs as root, for whom every file opens for
// writing; what a user without a right meets is seen only in a child process that changed its ids
// (setgroups, setgid, setuid, in that order) before it runs the piece. The child reports what it saw
// as a text, which the test then checks. Plain C++, so the engine's tests use it without Qt.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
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

// The account the suite runs as (root), for a piece that must run in a child of its own.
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

// A data folder `name` made in `root` for the accounts of `group` to share, as such a group's folder
// is set up: `root` open to everyone, the folder owned by root and the group, set-group-ID, `mode`.
// Throws where it cannot be made so.
inline std::filesystem::path groupFolder(const std::filesystem::path& root, gid_t group, mode_t mode,
                                         const std::string& name = "data") {
    const std::filesystem::path folder = root / name;
    std::filesystem::create_directory(folder);
    if (::chmod(root.c_str(), 0755) != 0 || ::chown(folder.c_str(), 0, group) != 0 ||
        ::chmod(folder.c_str(), mode) != 0)
        throw std::system_error(errno, std::generic_category(), folder.string());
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
        if (setgroups(account.groups.size(), account.groups.data()) != 0 || setgid(account.gid) != 0 ||
            setuid(account.uid) != 0) {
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

// A piece that shows windows needs a process of its own: Qt's painting waits on threads of a pool
// that a forked child does not have. This test program is then started again as `account`, running
// only the test `test` (gtest's full name) with KELVARO_ACCOUNT_PART set to `arg`: that test, finding
// accountPart(), does the account's part and hands its text back with reportToParent().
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

inline std::string rerunAs(const Account& account, const std::string& test, const std::string& arg) {
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return "no program";
    self[len] = '\0';
    const std::string filter = "--gtest_filter=" + test;
    const std::string part = "KELVARO_ACCOUNT_PART=" + arg;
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
            putenv(const_cast<char*>(part.c_str()));
            execl(self, self, filter.c_str(), static_cast<char*>(nullptr));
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
            said += "\n(the test program ended with status " + std::to_string(status) + ")";
        return said;
    });
}

} // namespace testsupport
