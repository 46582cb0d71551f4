// The one place where the engine and the program open, make, rename and remove files and folders in
// a data folder, and give what they make its permission bits and group.
//
// A data folder is usually shared with other accounts, and any account that may write it can put a
// symbolic link, a pipe or a folder at a name the engine is about to open or make. Followed, such a
// link would make this account's program write its own private files. So every step here works
// relative to the folder's descriptor and never through a link: an existing file is opened with
// O_NOFOLLOW and must be a plain file; a folder of it (the hidden index folder, a staging folder) is
// opened O_DIRECTORY|O_NOFOLLOW; a new file is made with O_EXCL under a fresh name nobody can guess
// (random bytes, not the process number) and renamed into place, and a rename or removal names the
// entry itself, never what it points to. A link or any other entry than the one expected is refused
// with DBIERR_NOTPLAINFILE naming it, and nothing is written.
//
// What is made takes its rights from the folder itself, not from the umask of the account that
// happens to come first: a file the folder's read and write bits (mode & 0666), a folder its bits with
// set-group-ID kept (added to its own: a folder reached only through the data folder has no right taken
// that the data folder lacked for a moment), and both the folder's group (set-group-ID gives it;
// elsewhere fchown, where the account is a member of it). They are given through the new entry's own
// descriptor, never by path. So a shared folder stays shared and a private one private.
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace dbase {

class StagingFolder;

// How a folder of a data folder is opened: as a folder, never through a link.
inline constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class FolderFiles {
public:
    // Opens the folder at `path`; its last name must be a folder, not a link (DBIERR_NOTPLAINFILE).
    // A missing or unreachable folder raises ReadErr (NoSuchTable when missing).
    static FolderFiles open(const std::filesystem::path& path);
    // The same, but nullopt with `err` set where it cannot be opened; a link or other entry still raises.
    static std::optional<FolderFiles> tryOpen(const std::filesystem::path& path, int& err);
    // The folder at `path` for a look that raises nothing: nullopt where it cannot be opened or is
    // a link or no folder.
    static std::optional<FolderFiles> lookAt(const std::filesystem::path& path);

    // Another descriptor of the same folder (not reopened by name), with what its files take their
    // rights from.
    FolderFiles duplicate() const;

    FolderFiles(FolderFiles&& other) noexcept;
    FolderFiles& operator=(FolderFiles&& other) noexcept;
    FolderFiles(const FolderFiles&) = delete;
    FolderFiles& operator=(const FolderFiles&) = delete;
    ~FolderFiles();

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path pathOf(std::string_view name) const { return path_ / std::string(name); }

    // Whether a file opened may have other names (hard links) than the one it is opened by. A table
    // of the user's may; a file the engine makes for itself and changes the rights of (the commit
    // lock) may not: another account could have given it a second name in the folder that is in
    // fact a file of the user's elsewhere.
    enum class Names { Any, OnlyThis };
    // Opens the existing plain file `name` of the folder with `flags` (O_RDONLY, O_RDWR...). -1 with
    // errno set when it is missing or may not be opened so; DBIERR_NOTPLAINFILE when it is a link or
    // anything but a plain file, or (`names` OnlyThis) has other names too. The open never waits: a
    // pipe or device at the name is refused, not read.
    int openFile(std::string_view name, int flags, Names names = Names::Any) const;
    // The folder `name` of this one: nullopt with errno set when missing or unreachable.
    std::optional<FolderFiles> openFolder(std::string_view name) const;
    // The folder `name`, made with the folder's rights when missing. With Existing::Refuse a folder
    // already there is not taken (errno EEXIST): one this account must have made itself, as a staging
    // folder, whose files another account must not have been able to put there first. nullopt with
    // errno set when it can be neither made nor opened.
    enum class Existing { Open, Refuse };
    std::optional<FolderFiles> makeFolder(std::string_view name, Existing existing = Existing::Open) const;

    // A new file named `prefix`, 16 random hex digits, `suffix`, made with O_EXCL and the folder's
    // rights, open with `flags` (O_RDWR by default). Raises ReadOnlyDir (a right missing) or WriteErr.
    struct Made {
        int fd = -1;
        std::string name;
    };
    // A file no other account writes into (a journal, `readOnly`) takes the folder's read bits only,
    // in its create already (what an umask strips of them, and the group, it is given before the call
    // returns).
    Made makeFresh(std::string_view prefix, std::string_view suffix, int flags = 0,
                   bool readOnly = false) const;
    // A new file of exactly this name, as makeFresh; -1 with errno set (EEXIST when something is there).
    int makeExact(std::string_view name, int flags = 0, bool readOnly = false) const;

    // Renames the entry `from` of `source` (this folder, or one of it) to `to` of this one, replacing
    // what is there; the entries themselves, never what a link points to. Through the write layer. 0
    // or the errno.
    int renameFrom(const FolderFiles& source, std::string_view from, std::string_view to) const;
    int rename(std::string_view from, std::string_view to) const { return renameFrom(*this, from, to); }
    // What the entry `name` is to the open file `fd`: that file (Same: the same device and inode),
    // another entry or none (Other), or Unknown, with errno set, where either cannot be looked at now
    // (the folder's search right taken for a moment: EACCES; a network file system's EIO or ESTALE).
    // Unknown says nothing of the name: it is never taken for another file, nor for the same one.
    enum class AtName { Same, Other, Unknown };
    AtName atName(std::string_view name, int fd) const;
    // Whether the entry `name` is the open file `fd`, as known now (Unknown is not): a name this
    // account made, written through its descriptor and renamed, is re-checked so before it is
    // trusted, since another account that may write the folder can rename anything over it meanwhile.
    bool isSame(std::string_view name, int fd) const { return atName(name, fd) == AtName::Same; }
    // The same, for a check a write waits on: false only where another entry or none stands at the
    // name; raises ReadErr in the system's words where it cannot be told: naming the file where the
    // open file's own look failed, the folder where the look at the name did.
    bool stillAt(std::string_view name, int fd) const;
    // Raises the read error of an open of the file `name` that failed with `err`: the folder's, as
    // one the engine cannot reach, where the folder lets this account pass no more (its search right
    // taken for a moment), since no file in it can then be opened; else the file's, in the system's
    // words.
    [[noreturn]] void refuseRead(std::string_view name, int err) const;
    // Raises the folder's refusal, as one the engine cannot reach, where `err`, met at the entry
    // `name` (`what` says what was tried), is EACCES and the folder lets this account pass no more;
    // returns otherwise. The account may still hold the right to write the folder and its files.
    void refuseIfUnreachable(std::string_view name, int err, std::string_view what) const;
    // Raises why the entry `name` could not be made in the folder with `err`: the folder out of reach
    // (refuseIfUnreachable), else no right to make a file in it (DBIERR_READONLYDIR), else the system's
    // words (file_modes::raiseNotMade).
    [[noreturn]] void refuseMake(std::string_view name, int err) const;
    // Removes the entry `name` (a link itself, never what it points to). 0 or the errno.
    int remove(std::string_view name) const;
    // Removes the folder `name` with everything in it, following no link. 0 or the errno.
    int removeTree(std::string_view name) const;
    // Removes everything in this folder, through its own descriptor (wherever it was renamed meanwhile),
    // following no link.
    void removeAllIn() const;
    // Removes the folder `name` of this one only where it is still `folder` (same device and inode),
    // emptied through its descriptor first: a folder put at its name meanwhile is left as it is.
    void removeFolder(std::string_view name, const FolderFiles& folder) const;
    // The names in the folder ("." and ".." left out), as far as it can be read: for a tidy-up that
    // may miss a name.
    std::vector<std::string> names() const;
    // Every name in the folder; raises ReadErr naming the folder when the listing cannot be made
    // whole (a folder this account may pass through but not list, a read that stops on an error).
    // What must not miss a name uses it: the journal looks, the names tables are found by.
    std::vector<std::string> allNames() const;
    // What the entry `name` is, not following a link: nullopt with errno when missing.
    std::optional<struct stat> entry(std::string_view name) const;
    // Makes the names made, renamed and removed in the folder durable; raises WriteErr naming the
    // folder when the system cannot.
    void sync() const;
    // A sync of this folder counted as made where its file system cannot sync folders (EINVAL): the
    // names made and removed here are only as durable as that file system makes them.
    bool cannotSync() const { return cannotSync_; }

    // Gives the open file or folder `fd` (made or opened by this account in this folder) the rights
    // it takes from the folder, where it owns it: bits and group (a file `readOnly` the folder's read
    // bits only; a folder the folder's bits added to its own, none taken away, and its set-group-ID).
    // A file with more than one name is left as it is: its other name may be a file of the user's
    // outside the folder. Nothing is raised.
    enum class Entry { File, Folder };
    void giveRights(int fd, Entry entry, bool readOnly = false) const;
    // Gives the open file `fd`, this account's own, made with the folder's read bits only (a journal),
    // its owner's write bit, its other bits kept (should it stay, the group still reads it); false with
    // errno where the system refuses.
    static bool letOwnerWrite(int fd);

    // 16 hex digits of random bytes.
    static std::string randomName();

    // A new private staging folder of this folder (see StagingFolder). Where what stands at the fresh
    // name once it is made is not a folder of this account's that no one else may enter (another
    // account swapped an entry of its own in), it is left as it stands and another is made. Raises
    // ReadOnlyDir (a right missing), WriteErr, or NotPlainFile where that happens nine times in a row.
    StagingFolder makeStaging() const;

private:
    FolderFiles(int fd, std::filesystem::path path);
    // Lists the folder into `out`: 0 when whole, else the errno that stopped it.
    int list(std::vector<std::string>& out) const;
    int fd_ = -1;
    std::filesystem::path path_;
    // The folder whose rights what is made here takes (-1: this one). A staging folder's files are
    // renamed into the data folder, so they take the data folder's rights, not the staging folder's.
    int rightsFd_ = -1;
    mutable bool cannotSync_ = false;
};

// Raises DBIERR_NOTPLAINFILE for `path`, where a link or another kind of entry was `found` than the
// file or folder `wanted`.
enum class Found { Link, OtherKind };
[[noreturn]] void raiseNotPlain(const std::filesystem::path& path, Found found, FolderFiles::Entry wanted);
// Raises DBIERR_NOTPLAINFILE for `path`, a file that has `names` names (hard links) where the engine
// wants one.
[[noreturn]] void raiseMoreNames(const std::filesystem::path& path, nlink_t names);

} // namespace dbase
