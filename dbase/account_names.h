// The names of the accounts that own the files of a shared data folder, as the engine's messages
// give them.
#pragma once

#include <string>
#include <sys/types.h>

namespace dbase {

// The user name of the account `uid`, its number where the system knows no name for it.
std::string accountName(uid_t uid);
// Where accountName looks: the system's name services (the program, linked as usual), or the account
// file /etc/passwd alone. A statically linked program must take the file alone: for an account the
// file lacks (one of a directory service, the usual owner of a colleague's journal on a shared
// folder) the C library would load a name-service module into it, which crashes such a program.
enum class AccountNames { System, FileOnly };
void setAccountNames(AccountNames where);

} // namespace dbase
