// The private staging folders of a data folder, where the engine writes the files it then renames
// into a table's place (see FolderFiles::makeStaging).
#pragma once

#include "folder_files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace dbase {

// Where the engine writes the files it then renames into a data folder (a pack's and an emptying's
// new files, a restore's tables, a new table): a folder of the data folder, so on its file system,
// that only this account can reach. Another account of the group that shares the data folder could
// rename a link, a pipe or a file of its own over a new file at a name it can see or reach; here it
// can do neither. Made afresh under a name nobody can guess (".kelvaro-stage-" and 16 random hex
// digits) with mode 0700, and checked through its descriptor to be a real folder of this account's
// that no one else may enter before anything is made in it; files are made and renamed relative to
// that descriptor. What is made in it takes the data folder's rights, since it is renamed there.
//
// From its making to its removal it is reached through the descriptor that was checked, never again
// by its name: another account of the group may rename it away within the data folder and put
// another at its name; the files are still made in, and renamed out of, the folder that was checked.
//
// While it lives, its maker holds a lock on the file ".lock" in it, made exclusively: whoever makes
// that file first owns the folder. A copy of the same account that finds a staging folder whose lock
// is free, or that has no lock file yet (its maker died before making it: the finder makes it and
// takes it), removes it as a leftover of a dead copy (removeLeftovers), but only once a fresh, whole
// look at the data folder taken with the lock held finds no journal: a journal its maker wrote after
// the finder's last listing may name its files. A maker whose lock file was made or taken by such a
// finder first leaves the folder to it and makes another. It goes with everything in it when the
// object goes, unless kept for a journal of renames that still names its files: the journal's replay
// removes it.
class StagingFolder {
public:
    static constexpr std::string_view kPrefix = ".kelvaro-stage-";
    static constexpr std::string_view kLockName = ".lock";
    // A name a staging folder may have: the prefix and 16 lower-case hex digits.
    static bool isStagingName(std::string_view name);
    // Whether `st` is a staging folder that no account but its owner may enter or change.
    static bool isPrivate(const struct stat& st);
    // Removes the staging folders of this account among `names` (a listing of `data`, which may be
    // old) whose maker is gone (their lock free, or no lock file made), with what is in them, while a
    // fresh, whole look at `data` taken with each one's lock held finds no journal.
    static void removeLeftovers(const FolderFiles& data, const std::vector<std::string>& names);

    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&&) = delete;
    StagingFolder(const StagingFolder&) = delete;
    ~StagingFolder();

    const FolderFiles& folder() const { return *folder_; }
    std::string name() const { return folder_->path().filename().string(); }
    // Left in place when the object goes: a journal of renames names its files.
    void keep() { keep_ = true; }
    // The folder's files, renamed into `data` through this folder's descriptor. 0 or the errno.
    int renameOut(std::string_view from, std::string_view to) const;
    // Whether a rename of `renames` (sources in this folder) was made: its source is gone.
    bool anyMovedOut(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& renames) const;

private:
    friend class FolderFiles;
    StagingFolder(const FolderFiles& data, FolderFiles folder, int lockFd);
    const FolderFiles* data_;
    std::optional<FolderFiles> folder_;
    int lockFd_ = -1;
    bool keep_ = false;
};

namespace staging_hooks {
// Called by makeStaging between the making of a fresh staging folder and its opening, with its path:
// the tests put another entry at the name there.
inline void (*afterMaking)(const std::filesystem::path& fresh) = nullptr;
// Called by makeStaging once the fresh staging folder is open, before its lock file is made in it,
// with its path: the tests swap another folder in over it there.
inline void (*beforeLocking)(const std::filesystem::path& fresh) = nullptr;
// Called by removeLeftovers before it takes the lock of a staging folder it found free, with its
// name: the tests write a journal there, as a copy that dies just then would.
inline void (*beforeTaking)(const std::string& name) = nullptr;
} // namespace staging_hooks

} // namespace dbase
