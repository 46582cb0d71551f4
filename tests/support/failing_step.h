// A layer under the engine's writes (dbase::file_writes), over SystemCalls of faults.h, that makes
// chosen calls fail with EIO, as a network share's disk does. FailingStep tells the steps of a unit of
// work's commit apart and fails one of them: the writes and sync of the journal, the folder sync that makes
// its name durable, the writes and syncs of the tables, the journal's removal and the folder sync after it.
// FailingRenameStep does the same for the steps of a journal of renames past its durable point.
// Plain C++, so the engine's tests use them without Qt. In force while the test has one set
// (file_writes::setLayer).
#pragma once

#include "dbase/journal.h"
#include "tests/support/faults.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

// The steps of a commit, in their order, as the write layer sees them.
enum class CommitStep {
    JournalWrite,      // a write to the new journal file
    JournalSync,       // its sync
    JournalFolderSync, // the folder's sync that makes its name durable: from here the unit stands
    TableWrite,        // a write of the unit to a table
    TableSync,         // a table's sync
    JournalRemoval,    // the finished journal's removal
    LastFolderSync,    // the folder's sync that makes the removal durable
};

inline const char* nameOf(CommitStep s) {
    static const char* const names[] = {"journal write", "journal sync", "journal's folder sync", "table write",
                                        "table sync",    "journal removal", "last folder sync"};
    return names[int(s)];
}

// The system's calls, but the step `fail` of the commits fails with EIO (every time it comes, while
// set); with `folders`, every folder sync fails. Notes "write <inode>" and "folder" as they come.
class FailingStep : public SystemCalls {
public:
    std::optional<CommitStep> fail;
    bool folders = false;
    bool failed = false; // the step came and failed
    std::vector<std::string> seen;

    ssize_t write(int fd, const void* data, std::size_t len, off_t offset) override {
        seen.push_back("write " + inode(fd));
        if (fails(fd == journal_ ? CommitStep::JournalWrite : applying_ ? CommitStep::TableWrite : std::optional<CommitStep>()))
            return -1;
        return SystemCalls::write(fd, data, len, offset);
    }
    int sync(int fd) override {
        if (fails(fd == journal_ ? CommitStep::JournalSync : applying_ ? CommitStep::TableSync : std::optional<CommitStep>()))
            return -1;
        return SystemCalls::sync(fd);
    }
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        const int fd = SystemCalls::make(dirFd, name, flags, mode);
        if (dbase::Journal::isJournalName(name)) {
            journal_ = fd;
            applying_ = removed_ = false;
        }
        return fd;
    }
    int remove(int dirFd, const char* name) override {
        if (dbase::Journal::isJournalName(name) && applying_) {
            if (fails(CommitStep::JournalRemoval)) return -1;
            applying_ = false;
            removed_ = true;
            journal_ = -1;
        }
        return SystemCalls::remove(dirFd, name);
    }
    int syncFolder(int fd) override {
        seen.push_back("folder");
        std::optional<CommitStep> step;
        if (journal_ >= 0 && !applying_) step = CommitStep::JournalFolderSync;
        if (removed_) step = CommitStep::LastFolderSync;
        if (folders || fails(step)) {
            failed = failed || step == fail;
            return ioError();
        }
        if (step == CommitStep::JournalFolderSync) applying_ = true;
        removed_ = false;
        return SystemCalls::syncFolder(fd);
    }

    static std::string inode(int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        return std::to_string(st.st_ino);
    }

private:
    int journal_ = -1;     // the journal file being written
    bool applying_ = false; // its name is durable: the unit is being applied
    bool removed_ = false;  // it was removed, the folder not yet synced

    bool fails(std::optional<CommitStep> step) {
        if (!step || step != fail) return false;
        failed = true;
        (void)ioError();
        return true;
    }
};

// The steps of a journal of renames (a pack's, an emptying's, a restore's) after its journal is
// whole and durable, as the write layer sees them.
enum class RenameStep { SecondRename, RenamesFolderSync, JournalRemoval, LastFolderSync };

inline const char* nameOf(RenameStep s) {
    static const char* const names[] = {"second rename", "folder sync after the renames", "journal removal",
                                        "last folder sync"};
    return names[int(s)];
}

// The system's calls, but the step `fail` of the next journal of renames fails once with EIO; with
// `foldersKeepFailing`, every folder sync after the renames began fails too while it is set.
class FailingRenameStep : public SystemCalls {
public:
    std::optional<RenameStep> fail;
    bool foldersKeepFailing = false;
    bool failed = false;
    int make(int dirFd, const char* name, int flags, mode_t mode) override {
        const int fd = SystemCalls::make(dirFd, name, flags, mode);
        if (dbase::Journal::isJournalName(name)) stage_ = 1;
        return fd;
    }
    int rename(int fromDir, const char* from, int toDir, const char* to) override {
        if (stage_ >= 2) {
            ++renames_;
            stage_ = 3;
            if (renames_ == 2 && fails(RenameStep::SecondRename)) return -1;
        }
        return SystemCalls::rename(fromDir, from, toDir, to);
    }
    int remove(int dirFd, const char* name) override {
        if (dbase::Journal::isJournalName(name) && stage_ == 3) {
            if (fails(RenameStep::JournalRemoval)) return -1;
            stage_ = 4;
        }
        return SystemCalls::remove(dirFd, name);
    }
    int syncFolder(int fd) override {
        if (stage_ == 1)
            stage_ = 2; // the journal is durable: the renames follow
        else if (stage_ >= 3 && foldersKeepFailing)
            return ioError();
        else if (stage_ == 3 && fails(RenameStep::RenamesFolderSync))
            return -1;
        else if (stage_ == 4 && fails(RenameStep::LastFolderSync))
            return -1;
        return SystemCalls::syncFolder(fd);
    }

private:
    int stage_ = 0; // 1 the journal made, 2 durable, 3 renaming, 4 removed
    int renames_ = 0;
    bool fails(RenameStep step) {
        if (failed || fail != step) return false;
        failed = true;
        (void)ioError();
        return true;
    }
};

} // namespace testsupport
