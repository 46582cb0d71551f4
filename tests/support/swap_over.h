// Another account's move on a data folder it shares with the user through a group: the engine writes
// a new file and then renames it into a table's place; in between, the other account renames an entry
// of its own over the new file, wherever it can see or reach it, so that the rename puts that entry
// in the table's place. Run as that account in a forked child (other_account.h), so what it cannot
// reach it cannot swap.
#pragma once

#include "tests/support/other_account.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

enum class Planted { Link, Pipe };

// As `account`: every entry that is a new file of a table (in the data folder, a data or memo file's
// name with more after it, as "NAME.dbf.<digits>.new"; in a folder of it that the account may list,
// a data or memo file) gets an entry of the account's own renamed over it, a symbolic link to
// `target` or a pipe. Returns how many it swapped, or what went wrong.
inline std::string swapOverNewFiles(const Account& account, const std::filesystem::path& data,
                                    const std::filesystem::path& target, Planted planted) {
    namespace fs = std::filesystem;
    return asAccount(account, [&]() -> std::string {
        int swapped = 0;
        auto lower = [](std::string s) {
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
            return s;
        };
        auto swapIn = [&](const fs::path& folder, bool top) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(folder, ec)) {
                const std::string name = lower(e.path().filename().string());
                const bool table = name.size() > 4 && (name.ends_with(".dbf") || name.ends_with(".dbt"));
                const bool newFile =
                    top ? (name.find(".dbf.") != std::string::npos || name.find(".dbt.") != std::string::npos)
                        : table;
                if (!newFile || e.is_directory()) continue;
                const fs::path mine = data / (".planted-" + std::to_string(swapped));
                if (planted == Planted::Link ? ::symlink(target.c_str(), mine.c_str()) != 0
                                             : ::mkfifo(mine.c_str(), 0666) != 0)
                    continue;
                if (::rename(mine.c_str(), e.path().c_str()) == 0)
                    ++swapped;
                else
                    ::unlink(mine.c_str());
            }
        };
        swapIn(data, true);
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(data, ec))
            if (e.is_directory() && !e.is_symlink()) swapIn(e.path(), false);
        return std::to_string(swapped);
    });
}

} // namespace testsupport
