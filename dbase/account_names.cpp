// The user names of accounts, through the system's name services.
#include "account_names.h"

#include <pwd.h>

namespace dbase {

std::string accountName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(uid, &entry, buf, sizeof buf, &found) == 0 && found) return found->pw_name;
    return std::to_string(uid);
}

} // namespace dbase
