// The user names of accounts: the system's name services, or the account file alone (see
// account_names.h).
#include "account_names.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace dbase {

namespace {

AccountNames accountNames = AccountNames::System;

// The name /etc/passwd gives the account `uid` ("name:password:uid:..."), read as text by this
// process with no module of the system's; empty where it names none.
std::string nameInAccountFile(uid_t uid) {
    const int fd = ::open("/etc/passwd", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    constexpr std::size_t kMost = std::size_t(16) << 20; // far more than any account file holds
    std::string text;
    char buf[65536];
    for (ssize_t n; text.size() < kMost && (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        const std::size_t nameEnd = line.find(':');
        const std::size_t pwEnd = nameEnd == std::string_view::npos ? nameEnd : line.find(':', nameEnd + 1);
        if (pwEnd == std::string_view::npos || nameEnd == 0) continue;
        const char* first = line.data() + pwEnd + 1;
        const char* last = line.data() + line.size();
        unsigned long long id = 0;
        const auto [stop, ec] = std::from_chars(first, last, id);
        if (ec == std::errc() && stop != first && stop < last && *stop == ':' && id == uid)
            return std::string(line.substr(0, nameEnd));
    }
    return {};
}

} // namespace

void setAccountNames(AccountNames where) {
    accountNames = where;
}

std::string accountName(uid_t uid) {
    if (accountNames == AccountNames::FileOnly) {
        std::string name = nameInAccountFile(uid);
        return name.empty() ? std::to_string(uid) : name;
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(uid, &entry, buf, sizeof buf, &found) == 0 && found) return found->pw_name;
    return std::to_string(uid);
}

} // namespace dbase
