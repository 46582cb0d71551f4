// The names of the accounts that own the files of a shared data folder, as the engine's messages
// give them.
#pragma once

#include <string>
#include <sys/types.h>

namespace dbase {

// The user name of the account `uid`, its number where the system knows no name for it.
std::string accountName(uid_t uid);

} // namespace dbase
