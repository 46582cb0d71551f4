// One file of an export, written whole or not at all, and never left behind half-made.
//
// The bytes go to a file beside the name that no one else reaches: made without a name (O_TMPFILE)
// where the folder's file system can make one, so a run killed part-way (a signal, a crash, a power
// cut) leaves nothing in the user's folder; it gets a fresh name only once it is whole and synced, and
// that name is renamed over the export's name at once. Where the file system cannot make a file
// without a name, it is made under that fresh name from the start (exclusively, never through a
// link). Either way the file is locked (flock) while a run holds it, so the next export of the same
// name can tell a dead run's file from a live one's and removes the dead ones: regular files of this
// account, of one name each, named exactly `<name>.<16 hex digits>.tmp`, whose lock it can take.
//
// An existing file under the name keeps its rights and its group; one the account may not write
// (another's file read-only for it, a file the user made read-only) is refused, and kept as it is, and
// so is one whose group the new file cannot be given where that group's bits grant more than the
// others' (a group that grants nothing more is not kept: its members lose nothing), after a folder the
// account may not write is refused. Every call that
// writes, syncs, makes, names or removes goes through the engine's write layer (dbase::file_writes),
// and every open, look and check of a right through its read layer (dbase::file_reads), so tests fail
// them as the disk would, and a failure is told with the system's words for its errno: a failed write
// as the file not written, a failed look at the folder or the name as the folder out of reach, never
// as a right the account lacks.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace housekeeping {

// An input or output error of an export file, or a file the account may not replace; the file under
// the name is as it was, unless the text says the new one stands.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ExportFile {
public:
    // Opens the folder of `name`, refuses a file there the account may not write, removes a dead run's
    // files of the name and makes the file the bytes go to. Raises ExportError.
    explicit ExportFile(const QString& name);
    // Raises the ExportError an export to `name` is refused with before it makes anything (a file
    // there it may not write or whose group it may not keep, a folder it may not write), so that a
    // question about replacing the file is never asked for nothing. The export asks again.
    static void check(const QString& name);
    // Without commit(), the name is left as it was and the file goes.
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // The line being built; end() closes it. Lines are handed to the file a megabyte at a time.
    std::string& text() { return buffer_; }
    void end();
    void line(std::string_view text);
    void blank(int count = 1);

    // Writes what is left, syncs the file, puts it under the name and syncs the folder. Raises
    // ExportError; a failing folder sync is told too, though the new file then stands under the name.
    void commit();

    // Whether `entry` is a name this writer gives a file of the export `file` (both the names in a
    // folder, as bytes) before it is renamed over `file`.
    static bool isTemporaryName(std::string_view entry, std::string_view file);

private:
    static constexpr std::size_t Chunk = 1 << 20;
    struct Look {};
    ExportFile(const QString& name, Look);
    void write();
    void makeNamed();
    void giveGroup();
    void discard();
    [[noreturn]] void fail(int err);
    [[noreturn]] void failInFolder(int err);
    [[noreturn]] void failUnreachable(int err);
    void refuseIfUnreachable(int err);
    [[noreturn]] void refuseReadOnly(const struct stat& existing);
    [[noreturn]] void refuseGroup(gid_t group, int err = 0);
    [[noreturn]] void refuse(const QString& why);

    QString name_, folder_;
    std::string file_, temp_; // the name and the temporary name in the folder, as bytes
    int dirFd_ = -1, fd_ = -1;
    bool unnamed_ = false; // the file has no name yet
    struct Kept {
        mode_t mode; // an existing file's rights and group, given to the new one
        gid_t group;
        bool giveGroup; // false: the account may not give it (and the group grants no more than others)
    };
    std::optional<Kept> keep_;
    std::uint64_t written_ = 0;
    std::string buffer_;
};

} // namespace housekeeping
