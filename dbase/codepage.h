// Windows-1250 on disk, UTF-8 in memory.
#pragma once

#include <string>
#include <string_view>

namespace dbase {

std::string cp1250ToUtf8(std::string_view cp1250);
// Characters that Windows-1250 cannot hold become '?'.
std::string utf8ToCp1250(std::string_view utf8);
// Lower-case form of a Windows-1250 byte (accented capitals included).
unsigned char cp1250Lower(unsigned char c);

} // namespace dbase
