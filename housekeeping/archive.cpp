#include "housekeeping/archive.h"

#include "dbase/database.h"
#include "dbase/error.h"
#include "dbase/file_lock.h"
#include "dbase/file_modes.h"
#include "dbase/file_reads.h"
#include "dbase/file_writes.h"
#include "dbase/folder_files.h"
#include "dbase/journal.h"
#include "dbase/staging_folder.h"
#include "dbase/table.h"
#include "dbase/temp_files.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace housekeeping {

namespace fs = std::filesystem;

std::string lowerName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

std::string fileStem(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

namespace {

constexpr std::size_t kChunk = 1 << 20;

int percent(std::uint64_t done, std::uint64_t whole) {
    if (whole == 0) return 100;
    return static_cast<int>(std::min<std::uint64_t>(100, done * 100 / whole));
}

void report(const std::function<void(int)>& f, int value) {
    if (f) f(value);
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileCloser>;

// The file of the set a read failed on, and why: the run names it.
struct ReadFault {
    fs::path file;
    int error = 0;
    bool folder = false; // `file` is the folder of the archive, which this account could not pass
};

// A file source over an open descriptor that counts what libzip reads from it, for the
// current-file percent. It reads from the start with pread and leaves the descriptor open.
struct CountingSource {
    fs::path path;
    int fd = -1;
    std::uint64_t size = 0;
    time_t mtime = 0;
    std::uint64_t done = 0;
    int shown = -1; // the percent reported last
    zip_error_t error;
    const ArchiveProgress* progress = nullptr;
    ReadFault* fault = nullptr;

    int fail(int zipError, int err) {
        zip_error_set(&error, zipError, err);
        if (fault->file.empty()) *fault = {path, err};
        return -1;
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* s = static_cast<CountingSource*>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            s->done = 0;
            s->shown = 0;
            report(s->progress->item, 0);
            return 0;
        case ZIP_SOURCE_READ: {
            ssize_t n;
            do
                n = dbase::file_reads::readAt(s->fd, data, len, static_cast<off_t>(s->done));
            while (n < 0 && errno == EINTR);
            if (n < 0) return s->fail(ZIP_ER_READ, errno);
            // Cut short or grown while it was read.
            if ((n == 0 && s->done != s->size) || s->done + static_cast<std::uint64_t>(n) > s->size)
                return s->fail(ZIP_ER_INCONS, 0);
            s->done += static_cast<std::uint64_t>(n);
            if (const int p = percent(s->done, s->size); p != s->shown) {
                s->shown = p;
                report(s->progress->item, p);
            }
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            // The file changed while it was read.
            if (s->done != s->size) return s->fail(ZIP_ER_INCONS, 0);
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = s->size;
            st->mtime = s->mtime;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&s->error);
            delete s;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// The entries' files, each open for the run: the caller's descriptor, or one opened here through the
// folder of the file (never a link, never waiting on a pipe; a plain file only), closed at the end.
class OpenFiles {
public:
    explicit OpenFiles(const std::vector<ArchiveEntry>& entries) {
        for (const auto& entry : entries) {
            int fd = entry.fd;
            if (fd < 0) {
                fd = openAt(entry.path);
                owned_.push_back(fd);
            }
            struct stat st {};
            if (dbase::file_reads::status(fd, &st) != 0)
                throw ArchiveError(entry.path.string() + ": " + std::strerror(errno), entry.path);
            if (!S_ISREG(st.st_mode)) throw ArchiveError(entry.path.string() + ": not a plain file", entry.path);
            files_.push_back({fd, st});
        }
    }
    ~OpenFiles() {
        for (int fd : owned_)
            ::close(fd);
    }
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;

    int fd(std::size_t i) const { return files_[i].first; }
    const struct stat& stat(std::size_t i) const { return files_[i].second; }

private:
    static int openAt(const fs::path& path) {
        try {
            const dbase::FolderFiles folder =
                dbase::FolderFiles::open(path.parent_path().empty() ? fs::path(".") : path.parent_path());
            const int fd = folder.openFile(path.filename().string(), O_RDONLY);
            if (fd < 0) throw ArchiveError(path.string() + ": " + std::strerror(errno), path);
            return fd;
        } catch (const dbase::Error& e) {
            throw ArchiveError(e.what(), path);
        }
    }

    std::vector<std::pair<int, struct stat>> files_;
    std::vector<int> owned_;
};

std::string zipMessage(zip_t* z) {
    return zip_strerror(z);
}

void totalProgress(zip_t*, double done, void* state) {
    const auto* p = static_cast<const ArchiveProgress*>(state);
    report(p->total, static_cast<int>(done * 100 + 0.5));
}

// An archive as a libzip source over a descriptor whose every read and look goes through the engine's
// read layer, and, where `writable` (the file a backup writes, made empty), every write through its write
// layer: a call that fails is kept (`fault`), so a restore tells it as the disk's error, not as a damaged
// archive, and a backup in the disk's words. Closes the descriptor when libzip frees it where `owned`.
struct ArchiveSource {
    int fd = -1;
    bool owned = true;
    bool writable = false;
    std::uint64_t size = 0;
    time_t mtime = 0;
    std::uint64_t at = 0;      // where the next read starts
    std::uint64_t writeAt = 0; // where the next write goes
    zip_error_t error;
    ReadFault* fault = nullptr;
    fs::path path;

    int fail(int zipError, int err) {
        zip_error_set(&error, zipError, err);
        if (fault->error == 0) *fault = {path, err};
        return -1;
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* s = static_cast<ArchiveSource*>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            s->at = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const std::uint64_t left = s->at < s->size ? s->size - s->at : 0;
            len = std::min<zip_uint64_t>(len, left);
            ssize_t n;
            do
                n = dbase::file_reads::readAt(s->fd, data, len, static_cast<off_t>(s->at));
            while (n < 0 && errno == EINTR);
            if (n < 0) return s->fail(ZIP_ER_READ, errno);
            s->at += static_cast<std::uint64_t>(n);
            return n;
        }
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_COMMIT_WRITE: // the backup syncs it once it is read back whole
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE: // the backup removes the file it made
            return 0;
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t to = zip_source_seek_compute_offset(s->at, s->size, data, len, &s->error);
            if (to < 0) return -1;
            s->at = static_cast<std::uint64_t>(to);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<zip_int64_t>(s->at);
        case ZIP_SOURCE_BEGIN_WRITE:
            s->writeAt = s->size = 0;
            return 0;
        case ZIP_SOURCE_WRITE:
            if (const int err = dbase::file_writes::writeWhole(s->fd, static_cast<const char*>(data), len, s->writeAt))
                return s->fail(ZIP_ER_WRITE, err);
            s->writeAt += len;
            s->size = std::max(s->size, s->writeAt);
            return static_cast<zip_int64_t>(len);
        case ZIP_SOURCE_SEEK_WRITE: {
            const zip_int64_t to = zip_source_seek_compute_offset(s->writeAt, s->size, data, len, &s->error);
            if (to < 0) return -1;
            s->writeAt = static_cast<std::uint64_t>(to);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE:
            return static_cast<zip_int64_t>(s->writeAt);
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = s->size;
            st->mtime = s->mtime;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&s->error);
            if (s->owned) ::close(s->fd);
            delete s;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            if (s->writable)
                return zip_source_make_command_bitmap(
                    ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                    ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE,
                    ZIP_SOURCE_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE,
                    ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// The archive open at `fd` (of `path`) read through the read layer, as a restore reads one; below.
ZipHandle openArchive(int fd, const fs::path& path, bool owned, int& err, ReadFault& fault);

// A libzip error code in libzip's words.
std::string zipCodeText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// The temporary file a backup writes, made beside the archive under the name temp_files gives it and
// locked from before its first byte (so the next backup can tell a dead run's file from a live one's),
// removed while still locked unless kept(): renamed over the archive.
class ArchiveTemp {
public:
    ArchiveTemp(int dirFd, const fs::path& target) : dirFd_(dirFd) {
        const std::string name = target.filename().string();
        // What a killed run left beside the archive goes first; a file missed now goes at a later run.
        dbase::temp_files::removeDead(dirFd, name);
        const dbase::temp_files::Made made = dbase::temp_files::makeLocked(dirFd, name, [dirFd](const char* n) {
            return dbase::file_writes::make(dirFd, n, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                            dbase::file_modes::newFileBits());
        });
        path_ = target.parent_path() / made.name;
        if (made.fd < 0) throw ArchiveError(path_.string() + ": " + std::strerror(errno));
        fd_ = made.fd;
        name_ = made.name;
        // As any new file, but an archive replacing another keeps its mode and group.
        dbase::file_modes::followFile(fd_, target);
    }
    ~ArchiveTemp() {
        if (!kept_) (void)dbase::file_writes::remove(dirFd_, name_.c_str());
        ::close(fd_); // lets go of its lock
    }
    ArchiveTemp(const ArchiveTemp&) = delete;
    ArchiveTemp& operator=(const ArchiveTemp&) = delete;

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    const fs::path& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    int dirFd_;
    int fd_ = -1;
    std::string name_;
    fs::path path_;
    bool kept_ = false;
};

// Reads one entry whole; `sink` takes each chunk. Returns the libzip error code, 0 when the entry
// was read whole with a matching CRC.
int readEntry(zip_t* z, zip_uint64_t index, const std::string& password, std::vector<char>& buf,
              const std::function<bool(const char*, std::size_t)>& sink, std::uint64_t size,
              const std::function<void(std::uint64_t)>& advanced = {}) {
    ZipFileHandle f(zip_fopen_index_encrypted(z, index, 0, password.empty() ? nullptr : password.c_str()));
    if (!f) return zip_error_code_zip(zip_get_error(z));
    std::uint64_t got = 0;
    for (;;) {
        zip_int64_t n = zip_fread(f.get(), buf.data(), buf.size());
        if (n < 0) return zip_error_code_zip(zip_file_get_error(f.get()));
        if (n == 0) break;
        got += static_cast<std::uint64_t>(n);
        if (got > size) return ZIP_ER_INCONS;
        if (!sink(buf.data(), static_cast<std::size_t>(n))) return ZIP_ER_WRITE;
        if (advanced) advanced(static_cast<std::uint64_t>(n));
    }
    return got == size ? 0 : ZIP_ER_INCONS;
}

} // namespace

void writeArchive(const fs::path& target, const std::vector<ArchiveEntry>& entries,
                  const std::string& password, const ArchiveProgress& progress) {
    // Every file open and checked before anything is written.
    const OpenFiles files(entries);
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const int dirFd = dbase::file_reads::open(AT_FDCWD, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) throw ArchiveError(dir.string() + ": " + std::strerror(errno));
    const struct DirCloser {
        int fd;
        ~DirCloser() { ::close(fd); }
    } closeDir{dirFd};
    ArchiveTemp tmp(dirFd, target);

    // Write.
    ReadFault written; // the disk's error met writing the archive
    auto* sink = new ArchiveSource;
    sink->fd = tmp.fd();
    sink->owned = false;
    sink->writable = true;
    sink->mtime = ::time(nullptr);
    sink->fault = &written;
    sink->path = tmp.path();
    zip_error_init(&sink->error);
    zip_error_t openError;
    zip_error_init(&openError);
    zip_source_t* out = zip_source_function_create(&ArchiveSource::callback, sink, &openError);
    if (!out) {
        zip_error_fini(&sink->error);
        delete sink;
    }
    ZipHandle z(out ? zip_open_from_source(out, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr);
    if (!z) {
        if (out) zip_source_free(out);
        std::string text = tmp.path().string() + ": " + zip_error_strerror(&openError);
        zip_error_fini(&openError);
        throw ArchiveError(text);
    }
    zip_error_fini(&openError);
    std::vector<std::uint64_t> sizes;
    ReadFault fault;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ArchiveEntry& entry = entries[i];
        auto* s = new CountingSource;
        s->path = entry.path;
        s->fd = files.fd(i);
        s->size = static_cast<std::uint64_t>(files.stat(i).st_size);
        s->mtime = files.stat(i).st_mtime;
        s->progress = &progress;
        s->fault = &fault;
        zip_error_init(&s->error);
        sizes.push_back(s->size);
        zip_source_t* src = zip_source_function(z.get(), &CountingSource::callback, s);
        if (!src) {
            zip_error_fini(&s->error);
            delete s;
            throw ArchiveError(zipMessage(z.get()));
        }
        zip_int64_t idx = zip_file_add(z.get(), entry.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            throw ArchiveError(entry.name + ": " + zipMessage(z.get()));
        }
        const auto at = static_cast<zip_uint64_t>(idx);
        if (zip_set_file_compression(z.get(), at, ZIP_CM_DEFLATE, 9) != 0 ||
            (!password.empty() && zip_file_set_encryption(z.get(), at, ZIP_EM_AES_256, password.c_str()) != 0))
            throw ArchiveError(entry.name + ": " + zipMessage(z.get()));
    }
    zip_register_progress_callback_with_state(z.get(), 0.01, totalProgress, nullptr,
                                              const_cast<ArchiveProgress*>(&progress));
    if (zip_close(z.get()) != 0) {
        if (!fault.file.empty())
            throw ArchiveError(fault.file.string() + ": " +
                                   (fault.error ? std::strerror(fault.error) : "changed while it was read"),
                               fault.file);
        if (written.error != 0) throw ArchiveError(tmp.path().string() + ": " + std::strerror(written.error));
        throw ArchiveError(target.string() + ": " + zipMessage(z.get()));
    }
    z.release();

    // Read back whole, through the descriptor it was written through, and compare with the set. A read
    // the disk refuses is told in its words, not as an archive that came out wrong.
    ReadFault readBack;
    int err = 0;
    ZipHandle r = openArchive(tmp.fd(), tmp.path(), false, err, readBack);
    auto cannotReadBack = [&](const std::string& what, int zipError) {
        return ArchiveError(target.string() + ": " + what + ": " +
                            (readBack.error ? std::strerror(readBack.error) : zipCodeText(zipError)));
    };
    if (!r) throw cannotReadBack("the written archive cannot be read back", err);
    if (zip_get_num_entries(r.get(), 0) != static_cast<zip_int64_t>(entries.size()))
        throw ArchiveError(target.string() + ": the written archive holds other entries");
    std::vector<char> buf(kChunk);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        zip_stat_t st;
        if (zip_stat_index(r.get(), i, 0, &st) != 0 || !st.name || entries[i].name != st.name ||
            st.size != sizes[i] || (!password.empty() && st.encryption_method != ZIP_EM_AES_256))
            throw ArchiveError(target.string() + ": entry " + entries[i].name + " differs from its file");
        const int rc = readEntry(
            r.get(), i, password, buf, [](const char*, std::size_t) { return true; }, sizes[i]);
        if (rc != 0) throw cannotReadBack("entry " + entries[i].name + " cannot be read back", rc);
    }
    r.reset();

    if (dbase::file_writes::sync(tmp.fd()) != 0)
        throw ArchiveError(tmp.path().string() + ": " + std::strerror(errno));
    if (dbase::file_writes::rename(dirFd, tmp.name().c_str(), dirFd, target.filename().c_str()) != 0)
        throw ArchiveError(target.string() + ": " + std::strerror(errno));
    tmp.keep();
    // Until its folder is synced the archive's name may be lost at a power cut: not written safely.
    if (dbase::file_writes::syncFolder(dirFd) != 0)
        throw ArchiveError(dir.string() + ": the folder cannot be synced (" + std::strerror(errno) +
                           "); the archive may not keep its name");
    report(progress.item, 100);
    report(progress.total, 100);
}

namespace {

enum class Kind { Data, Memo, Index };

struct Wanted {
    std::size_t table;
    Kind kind;
};

// Plain names only: no folder part, no drive, no parent, nothing but a file of this folder.
bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool isLinkOrSpecial(zip_t* z, zip_uint64_t i) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(z, i, 0, &opsys, &attr) != 0) return true;
    if (opsys != ZIP_OPSYS_UNIX) return false;
    const mode_t type = static_cast<mode_t>(attr >> 16) & S_IFMT;
    return type != 0 && type != S_IFREG;
}

// The archive open at `fd` (of `path`) for reading through the read layer; null with `err` set to
// libzip's code where libzip cannot read it as one, and `fault` to the disk's error where a read or a
// look failed. `owned`: the descriptor is closed with the archive (or at once where it is null).
ZipHandle openArchive(int fd, const fs::path& path, bool owned, int& err, ReadFault& fault) {
    struct stat st {};
    if (dbase::file_reads::status(fd, &st) != 0) {
        fault = {path, errno};
        if (owned) ::close(fd);
        err = ZIP_ER_OPEN;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        if (owned) ::close(fd);
        err = ZIP_ER_NOZIP;
        return nullptr;
    }
    auto* s = new ArchiveSource;
    s->fd = fd;
    s->owned = owned;
    s->size = static_cast<std::uint64_t>(st.st_size);
    s->mtime = st.st_mtime;
    s->fault = &fault;
    s->path = path;
    zip_error_init(&s->error);
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* src = zip_source_function_create(&ArchiveSource::callback, s, &e);
    if (!src) {
        err = zip_error_code_zip(&e);
        zip_error_fini(&e);
        zip_error_fini(&s->error);
        if (owned) ::close(fd);
        delete s;
        return nullptr;
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &e);
    if (!z) {
        err = zip_error_code_zip(&e);
        zip_source_free(src);
    }
    zip_error_fini(&e);
    return ZipHandle(z);
}

// The archive at `path` opened for reading through the read layer (never waiting on a pipe), as above.
// A missing file or one that is no plain file is no archive; any other failure of the open is the
// disk's, or, where the archive's folder lets this account pass no more, the folder's.
ZipHandle openArchive(const fs::path& path, int& err, ReadFault& fault) {
    const int fd = dbase::file_reads::open(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        err = e == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN;
        if (e != ENOENT && e != ENOTDIR && e != ENXIO) fault = {path, e};
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        if (e == EACCES && dbase::file_reads::access(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0)
            fault = {folder, e, true};
        return nullptr;
    }
    return openArchive(fd, path, true, err, fault);
}

// Raises the disk's error met reading the archive (a read, a look or its open), as a read error naming
// it: the archive may be whole, and nothing was replaced.
void raiseArchiveFault(const ReadFault& fault) {
    if (fault.error != 0 && fault.folder) dbase::raiseUnreachableFolder(fault.file.string(), fault.error);
    if (fault.error != 0)
        dbase::raise(dbase::ErrorCode::ReadErr, fault.file.string() + ": " + std::strerror(fault.error));
}

bool startsAsZip(const fs::path& path) {
    char head[4] = {};
    // Never waiting: a pipe chosen as the archive holds no ZIP.
    int fd = dbase::file_reads::open(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool zip = dbase::file_reads::read(fd, head, 4) == 4 && std::memcmp(head, "PK\x03\x04", 4) == 0;
    ::close(fd);
    return zip;
}

RestoreResult refused(std::string entry, std::string detail) {
    RestoreResult r;
    r.status = RestoreStatus::Refused;
    r.badEntry = std::move(entry);
    r.detail = std::move(detail);
    return r;
}

RestoreResult wrongPassword(std::string entry) {
    RestoreResult r;
    r.status = RestoreStatus::WrongPassword;
    r.badEntry = std::move(entry);
    return r;
}

// The staged table must open and hold the fields the program knows, of the same kind.
std::string checkStagedTable(dbase::Database& staged, const std::string& name, const RestoreTable& def) {
    try {
        dbase::Table t(staged, name);
        t.open();
        for (const auto& f : def.fields) {
            if (t.fieldIndex(f.name) < 0) return "no field " + f.name;
            if (t.field(f.name).type != f.type) return "field " + f.name + " of another type";
        }
        t.close();
    } catch (const dbase::Error& e) {
        // The disk's error reading the staged copy is no fault of the archive's.
        if (e.code() == dbase::ErrorCode::ReadErr || e.code() == dbase::ErrorCode::WriteErr) throw;
        return e.what();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// The data files a restore replaces, each held as holdAlone() holds it until the renames are made,
// so that no other copy has one open (and none holds its write lock, as a serial counter does)
// while its name is given to another file: saves that copy made would go into a file no name
// reaches. A file the caller holds already through a descriptor it hands over is held through that
// one. Raises DBIERR_NEEDEXCLACCESS naming the file where another open has it, and
// DBIERR_TABLEREADONLY naming it where this account may only read it, holding nothing.
class SoleUse {
public:
    SoleUse(const dbase::FolderFiles& folder, const std::vector<std::string>& names,
            const std::vector<ArchiveEntry>& held) {
        try {
            for (const std::string& name : names)
                holdFile(folder, name, held);
        } catch (...) {
            letGo();
            throw;
        }
    }
    ~SoleUse() { letGo(); }
    SoleUse(const SoleUse&) = delete;
    SoleUse& operator=(const SoleUse&) = delete;

private:
    void holdFile(const dbase::FolderFiles& folder, const std::string& name,
                  const std::vector<ArchiveEntry>& held) {
        int fd = -1;
        try {
            fd = openForHold(folder, name);
        } catch (const dbase::Error& e) {
            // A link or another entry at the name: no copy of the program has it open, and the
            // rename replaces the entry itself.
            if (e.code() != dbase::ErrorCode::NotPlainFile) throw;
        }
        if (fd < 0) return; // missing: the rename makes it
        own_.push_back(fd);
        const int callers = heldAlready(fd, held, folder.pathOf(name));
        holdAlone(callers >= 0 ? callers : fd, folder.pathOf(name));
    }

    // The caller's descriptor of the file `fd` (of `path`) is open on, or -1. Raises ReadErr naming
    // `path` where a look at a descriptor fails: a file taken for another's would be held twice.
    static int heldAlready(int fd, const std::vector<ArchiveEntry>& held, const fs::path& path) {
        struct stat file {};
        if (dbase::file_reads::status(fd, &file) != 0)
            dbase::raise(dbase::ErrorCode::ReadErr, path.string() + ": " + std::strerror(errno));
        for (const ArchiveEntry& h : held) {
            struct stat st {};
            if (h.fd >= 0 && dbase::file_reads::status(h.fd, &st) != 0)
                dbase::raise(dbase::ErrorCode::ReadErr, path.string() + ": " + std::strerror(errno));
            if (h.fd >= 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
                return h.fd;
        }
        return -1;
    }

    void letGo() {
        for (const int fd : own_)
            ::close(fd); // lets go of its lock
        own_.clear();
    }

    std::vector<int> own_;
};

} // namespace

int openForHold(const dbase::FolderFiles& folder, const std::string& name) {
    const int fd = folder.openFile(name, O_RDWR);
    if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) return fd;
    return folder.openFile(name, O_RDONLY);
}

namespace {

// Raises the disk's failure to tell the descriptor's flags, naming `file`.
bool mayOnlyRead(int fd, const fs::path& file) {
    const int flags = dbase::file_reads::fileFlags(fd, F_GETFL);
    if (flags == -1) dbase::raise(dbase::ErrorCode::ReadErr, file.string() + ": " + std::strerror(errno));
    return (flags & O_ACCMODE) == O_RDONLY;
}

} // namespace

void holdAlone(int fd, const fs::path& file) {
    // The engine's locks are byte-range locks, and the kernel gives an exclusive one only through a
    // descriptor open for writing. A shared one, checked to be the only one, keeps no later open out:
    // another copy could open the file and take its write lock between the check and a rename, and
    // every save it then made under that lock would go into a file no name reaches.
    if (mayOnlyRead(fd, file))
        dbase::raise(dbase::ErrorCode::TableReadOnly,
                     file.string() + ": no write permission, so it cannot be held alone; nothing replaced");
    const dbase::Locked sole = dbase::tryLock(fd, dbase::lock_byte::Open, dbase::LockKind::Exclusive);
    dbase::raiseIfLockFailed(sole, file);
    if (!sole) dbase::raise(dbase::ErrorCode::NeedExclAccess, file.string());
}

bool holdForReading(int fd, const fs::path& file) {
    using dbase::lock_byte::Open;
    if (!mayOnlyRead(fd, file)) {
        const dbase::Locked sole = dbase::tryLock(fd, Open, dbase::LockKind::Exclusive);
        dbase::raiseIfLockFailed(sole, file);
        return bool(sole);
    }
    const dbase::Locked shared = dbase::tryLock(fd, Open, dbase::LockKind::Shared);
    dbase::raiseIfLockFailed(shared, file);
    if (!shared) return false;
    const dbase::Locked other = dbase::heldElsewhere(fd, Open);
    dbase::raiseIfLockFailed(other, file);
    return !other;
}

RestoreResult restoreArchive(dbase::Database& db, const fs::path& archive,
                             const std::vector<RestoreTable>& tables, const std::string& password,
                             const ArchiveProgress& progress, const std::vector<ArchiveEntry>& held) {
    int err = 0;
    ReadFault fault; // the disk's error met reading the archive; outlives the archive's source
    ZipHandle z = openArchive(archive, err, fault);
    RestoreResult none;
    none.status = RestoreStatus::NotAnArchive;
    if (!z) {
        raiseArchiveFault(fault);
        // A file that begins as a ZIP but cannot be read as one is damaged (cut short), not foreign.
        if (!startsAsZip(archive) &&
            (err == ZIP_ER_NOZIP || err == ZIP_ER_OPEN || err == ZIP_ER_NOENT || err == ZIP_ER_READ))
            return none;
        return refused({}, "unreadable archive");
    }
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count <= 0) return none;

    std::map<std::string, Wanted> wanted; // by lower-case name
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::string s = lowerName(fileStem(tables[t].fileName));
        wanted[lowerName(tables[t].fileName)] = {t, Kind::Data};
        wanted[s + ".dbt"] = {t, Kind::Memo};
        wanted[s + ".mdx"] = {t, Kind::Index};
    }

    // Every name checked before anything is written.
    struct Job {
        zip_uint64_t index;
        std::string entry;
        std::string realName;
        std::uint64_t size;
        bool encrypted;
        std::uint16_t method;
        std::size_t table;
        Kind kind;
    };
    std::vector<Job> jobs;
    std::set<std::string> seen;
    std::vector<bool> haveData(tables.size(), false);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto idx = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(z.get(), idx, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !st.name)
            return refused({}, "entry without a name");
        const std::string name = st.name;
        if (!plainName(name)) return refused(name, "not a plain file name");
        if (isLinkOrSpecial(z.get(), idx)) return refused(name, "not a plain file");
        if (!seen.insert(lowerName(name)).second) return refused(name, "twice in the archive");
        auto w = wanted.find(lowerName(name));
        if (w == wanted.end()) return refused(name, "not a file of the data set");
        if (w->second.kind == Kind::Data) haveData[w->second.table] = true;
        if (w->second.kind == Kind::Index) continue;                                 // not written
        if (w->second.kind == Kind::Memo && !tables[w->second.table].memo) continue; // not written
        const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        if (encrypted && !zip_encryption_method_supported(st.encryption_method, 0))
            return refused(name, "unknown encryption");
        if (!(st.valid & ZIP_STAT_SIZE)) return refused(name, "no size");
        // The name the folder already uses for the file, so the rename replaces it.
        const std::string realName = db.resolve(name).filename().string();
        jobs.push_back(
            {idx, name, realName, st.size, encrypted, st.encryption_method, w->second.table, w->second.kind});
    }
    for (std::size_t t = 0; t < tables.size(); ++t)
        if (!haveData[t]) return refused({}, tables[t].fileName + " missing");
    for (const auto& j : jobs)
        if (j.encrypted && password.empty()) return wrongPassword(j.entry);

    std::uint64_t whole = 0;
    for (const auto& j : jobs)
        whole += j.size;

    // Stage every entry whole, where no other account can put an entry of its own in its place.
    // What the data folder's disk refuses (no room, no right) is raised as the engine's error naming
    // the file, nothing changed: it is no fault of the archive's, and the user is told so.
    std::optional<dbase::StagingFolder> staging;
    staging.emplace(db.files().makeStaging());
    const dbase::FolderFiles& staged = staging->folder();
    std::vector<char> buf(kChunk);
    std::uint64_t doneAll = 0;
    for (const auto& j : jobs) {
        const fs::path dest = staged.pathOf(j.realName);
        // Made new, with the data folder's rights, as every file made there.
        int fd = staged.makeExact(j.realName, O_WRONLY);
        if (fd < 0) dbase::raise(dbase::ErrorCode::WriteErr, dest.string() + ": " + std::strerror(errno));
        std::uint64_t doneItem = 0, written = 0;
        std::optional<dbase::Error> writeError;
        report(progress.item, 0);
        const int rc = readEntry(
            z.get(), j.index, j.encrypted ? password : std::string(), buf,
            [&](const char* p, std::size_t n) {
                try {
                    dbase::file_writes::writeAll(fd, p, n, written, dest);
                } catch (const dbase::Error& e) {
                    writeError = e;
                    return false;
                }
                written += n;
                return true;
            },
            j.size,
            [&](std::uint64_t n) {
                doneItem += n;
                doneAll += n;
                report(progress.item, percent(doneItem, j.size));
                report(progress.total, percent(doneAll, whole));
            });
        // The disk takes the file while the next one is read; all are synced once at the end.
        if (rc == 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        const bool synced = rc == 0 && ::close(fd) == 0;
        const int closeError = errno;
        if (rc != 0) ::close(fd);
        if (writeError) throw *writeError;
        raiseArchiveFault(fault);
        if (rc == ZIP_ER_WRONGPASSWD) return wrongPassword(j.entry);
        // The traditional method checks a password by one byte only: a wrong one mostly shows as
        // a damaged entry.
        if (rc != 0 && j.encrypted && j.method == ZIP_EM_TRAD_PKWARE) return wrongPassword(j.entry);
        if (rc == 0 && !synced)
            dbase::raise(dbase::ErrorCode::WriteErr, dest.string() + ": " + std::strerror(closeError));
        if (rc == ZIP_ER_WRITE) dbase::raise(dbase::ErrorCode::WriteErr, dest.string() + ": cannot be written");
        if (rc != 0) return refused(j.entry, "damaged entry");
    }
    z.reset();
    for (const auto& j : jobs) {
        const fs::path dest = staged.pathOf(j.realName);
        int fd = staged.openFile(j.realName, O_RDONLY);
        // An open that fails is a read's failure, not the write's.
        if (fd < 0) staged.refuseRead(j.realName, errno);
        const bool synced = dbase::file_writes::sync(fd) == 0;
        const int syncError = errno;
        ::close(fd);
        if (!synced) dbase::raise(dbase::ErrorCode::WriteErr, dest.string() + ": " + std::strerror(syncError));
    }
    // Their names too: the journal's renames below find them after a power cut.
    if (dbase::file_writes::syncFolder(staged.fd()) != 0)
        dbase::raise(dbase::ErrorCode::WriteErr, staged.path().string() + ": " + std::strerror(errno));

    // Every staged table must open and hold the program's fields: read through the staging folder's
    // own descriptor, wherever another account renamed it and whatever it put at its name.
    {
        dbase::Database check(staged);
        for (const auto& j : jobs) {
            if (j.kind != Kind::Data) continue;
            const std::string why = checkStagedTable(check, j.realName, tables[j.table]);
            if (!why.empty()) return refused(j.entry, why);
        }
    }

    // All into place in one journalled step (each table's memo file before its data file, whatever
    // the archive's order). Once a rename is made the journal finishes the rest from the staging
    // folder, which then stays for it.
    std::vector<std::pair<fs::path, fs::path>> renames;
    std::vector<std::string> dataFiles;
    for (const auto& j : jobs) {
        renames.emplace_back(staged.pathOf(j.realName), db.folder() / j.realName);
        if (j.kind == Kind::Data) dataFiles.push_back(j.realName);
    }
    const SoleUse soleUse(db.files(), dataFiles, held);
    std::optional<dbase::Error> warning;
    try {
        warning = db.journal().replaceFiles(*staging, renames);
    } catch (...) {
        // Its files stay for the journal: once a rename is made, or where the journal given up may
        // come back whole after a power cut.
        if (staging->anyMovedOut(renames) || db.journal().givenUpOwed()) staging->keep();
        // A whole journal whose give-up the disk refused: the next start may still restore.
        if (db.journal().givenUpLeft()) dbase::raiseLeftToNextOpen();
        throw;
    }
    // Past the journal's durable point the restore stands: what the disk still owes (a rename, a
    // folder sync, the journal's removal) is the engine's warning, shown by its commit notice, and
    // finished before the next write; a journal still to rename takes its files from the staging
    // folder, which stays for it.
    if (warning && db.journal().pending()) staging->keep();

    RestoreResult r;
    r.status = RestoreStatus::Restored;
    r.count = static_cast<int>(jobs.size());
    report(progress.item, 100);
    report(progress.total, 100);
    return r;
}

} // namespace housekeeping
