/* Preloaded beneath the C library for the seam test: every call on files a program makes through the
 * C library's entry points passes here first. The calls on a watched folder's files and folders (by
 * their path, or by a descriptor opened under it) made while the test has armed the watch and no
 * layer call of the engine is in progress on the thread are kept as bypasses: calls that reached the
 * disk beside the engine's read and write layers. The test program finds the functions below with
 * dlsym and marks its layer's calls with seam_enter/seam_leave.
 * Built for the tests only. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

/* Descriptors index watched_fd directly; a number of 65536 or above is treated as not watched. */
#define MAX_FDS 65536
/* Must agree with kKept in seam_test.cpp, which reads this many texts at most and fails the test
   when the count is higher. */
#define MAX_KEPT 1024

static char watched_prefix[4096];
static size_t prefix_len;
/* One mark per descriptor number, set when it is opened under the watched folder and cleared when
   it is closed. Calls that carry only a descriptor are judged by this table alone. */
static unsigned char watched_fd[MAX_FDS];
static int armed;
/* Per thread, so a layer call in progress on one thread does not excuse a call made at the same
   moment on another. It is a count and not a flag, so the leave of an inner mark does not end the
   outer one. */
static __thread int depth;
/* Goes on counting past MAX_KEPT: after 1030 bypasses it holds 1030, while kept has the texts of
   the first 1024. */
static long bypass_count;
static char kept[MAX_KEPT][160];

/* The prefix is compared as plain text, so it has to be spelled as the engine spells its paths and
   have no trailing slash. A null or empty prefix watches nothing. Marks of the previous folder are
   dropped, so call this before the new folder's files are opened. */
void seam_watch(const char* prefix) {
    snprintf(watched_prefix, sizeof watched_prefix, "%s", prefix ? prefix : "");
    prefix_len = strlen(watched_prefix);
    memset(watched_fd, 0, sizeof watched_fd);
}
/* Arming governs only what note() keeps. Descriptors are marked while disarmed too, so a file
   opened before arming is still recognised afterwards. */
void seam_arm(int on) {
    armed = on;
}
void seam_enter(void) {
    ++depth;
}
void seam_leave(void) {
    --depth;
}
long seam_bypasses(void) {
    return bypass_count;
}
/* Gives an empty string for an index outside the kept texts. The pointer leads into the kept
   array, so the text is good only until later bypasses overwrite it; the test copies it at once. */
const char* seam_bypass(long i) {
    return i >= 0 && i < MAX_KEPT && i < bypass_count ? kept[i] : "";
}
/* The old texts stay in the array but can't be read any more, since seam_bypass checks the index
   against the count. */
void seam_forget(void) {
    bypass_count = 0;
}

static int fd_watched(int fd) {
    /* The range test also covers -1 from a failed call and AT_FDCWD, which is negative. */
    return fd >= 0 && fd < MAX_FDS && watched_fd[fd];
}

static int path_watched(const char* path) {
    /* Without the length test an empty prefix would match every absolute path. */
    if (!path || !prefix_len) return 0;
    /* The engine reaches its open files through /proc/self/fd as well. */
    if (strncmp(path, "/proc/self/fd/", 14) == 0) return fd_watched(atoi(path + 14));
    /* The character after the prefix must end the path or start a new component: with the prefix
       /d/cell1, /d/cell1/Tetel.dbf is watched and /d/cell10/Tetel.dbf is not. */
    return strncmp(path, watched_prefix, prefix_len) == 0 &&
           (path[prefix_len] == '\0' || path[prefix_len] == '/');
}

/* The link itself of /proc/self/fd: the kernel's table of this process, no file of the folder. */
static int link_watched(const char* path) {
    /* For lstat, which doesn't follow the link: lstat of /proc/self/fd/7 is not counted, while
       stat of the same path is judged by descriptor 7. */
    return path && strncmp(path, "/proc/self/fd/", 14) != 0 && path_watched(path);
}

static int at_watched(int dirfd, const char* name) {
    /* The system ignores dirfd for an absolute name, so the path alone decides. A relative, empty
       or null name is judged by dirfd; one relative to the current folder counts as not watched. */
    if (name && name[0] == '/') return path_watched(name);
    return dirfd == AT_FDCWD ? 0 : fd_watched(dirfd);
}

static void note(const char* call, int hit, const char* what, int fd) {
    /* The wrappers call this before the real function, so a call that then fails is counted as
       well. */
    if (!hit || !armed || depth > 0) return;
    if (bypass_count < MAX_KEPT) {
        /* The test cuts the text at " fd " to look it up in its list of exceptions: "fcntl dup fd
           7" is found as "fcntl dup". Keep that form when changing the format. */
        if (what)
            snprintf(kept[bypass_count], sizeof kept[0], "%s %s", call, what);
        else
            snprintf(kept[bypass_count], sizeof kept[0], "%s fd %d", call, fd);
    }
    ++bypass_count;
}

static void opened(int fd, int hit) {
    /* Writes the zero too, so a number reused for a file elsewhere loses its old mark. A failed
       open gives -1 and changes nothing. */
    if (fd >= 0 && fd < MAX_FDS) watched_fd[fd] = (unsigned char)(hit != 0);
}

#define REAL(name) static __typeof__(name)* real_##name; if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

/* --- opens ------------------------------------------------------------------------------------ */
#define OPEN_BODY(name, hit, call)                                                                     \
    mode_t mode = 0;                                                                                   \
    if (flags & (O_CREAT | __O_TMPFILE)) {                                                             \
        va_list ap;                                                                                    \
        va_start(ap, flags);                                                                           \
        mode = va_arg(ap, mode_t);                                                                     \
        va_end(ap);                                                                                    \
    }                                                                                                  \
    REAL(name);                                                                                        \
    note(#name, hit, NULL, -1);                                                                        \
    const int fd = call;                                                                               \
    opened(fd, hit);                                                                                   \
    return fd;

/* The mode is read only when the flags say the caller passed one. The test uses __O_TMPFILE
   because O_TMPFILE includes the O_DIRECTORY bit and would match a plain folder open. These calls
   are kept without their path, as "open fd -1". */
int open(const char* path, int flags, ...) { OPEN_BODY(open, path_watched(path), real_open(path, flags, mode)) }
int open64(const char* path, int flags, ...) { OPEN_BODY(open64, path_watched(path), real_open64(path, flags, mode)) }
/* The new descriptor inherits the folder's mark: "Tetel.dbf" opened under a watched descriptor is
   watched itself, and so is whatever is opened under a subfolder reached this way. */
int openat(int dirfd, const char* path, int flags, ...) {
    OPEN_BODY(openat, at_watched(dirfd, path), real_openat(dirfd, path, flags, mode))
}
int openat64(int dirfd, const char* path, int flags, ...) {
    OPEN_BODY(openat64, at_watched(dirfd, path), real_openat64(dirfd, path, flags, mode))
}

/* --- calls on a descriptor -------------------------------------------------------------------- */
#define FD_CALL(ret, name, params, args, fd)                                                           \
    ret name params {                                                                                  \
        REAL(name);                                                                                    \
        note(#name, fd_watched(fd), NULL, fd);                                                         \
        return real_##name args;                                                                       \
    }

/* Each line defines a function that replaces the C library's own of that name, notes the call if
   the descriptor is marked, and passes the arguments on unchanged. The 64 variants are separate
   entry points and need their own wrappers. */
FD_CALL(ssize_t, read, (int fd, void* b, size_t n), (fd, b, n), fd)
FD_CALL(ssize_t, pread, (int fd, void* b, size_t n, off_t o), (fd, b, n, o), fd)
FD_CALL(ssize_t, pread64, (int fd, void* b, size_t n, off64_t o), (fd, b, n, o), fd)
FD_CALL(ssize_t, preadv, (int fd, const struct iovec* v, int c, off_t o), (fd, v, c, o), fd)
FD_CALL(ssize_t, preadv64, (int fd, const struct iovec* v, int c, off64_t o), (fd, v, c, o), fd)
FD_CALL(ssize_t, write, (int fd, const void* b, size_t n), (fd, b, n), fd)
FD_CALL(ssize_t, pwrite, (int fd, const void* b, size_t n, off_t o), (fd, b, n, o), fd)
FD_CALL(ssize_t, pwrite64, (int fd, const void* b, size_t n, off64_t o), (fd, b, n, o), fd)
FD_CALL(int, fstat, (int fd, struct stat* st), (fd, st), fd)
FD_CALL(int, fstat64, (int fd, struct stat64* st), (fd, st), fd)
FD_CALL(int, flock, (int fd, int op), (fd, op), fd)
FD_CALL(int, fsync, (int fd), (fd), fd)
FD_CALL(int, fdatasync, (int fd), (fd), fd)
FD_CALL(int, ftruncate, (int fd, off_t l), (fd, l), fd)
FD_CALL(int, ftruncate64, (int fd, off64_t l), (fd, l), fd)
FD_CALL(int, fchmod, (int fd, mode_t m), (fd, m), fd)
FD_CALL(int, fchown, (int fd, uid_t u, gid_t g), (fd, u, g), fd)
FD_CALL(int, futimens, (int fd, const struct timespec t[2]), (fd, t), fd)

DIR* fdopendir(int fd) {
    REAL(fdopendir);
    /* The stream goes on using the same descriptor, so its mark stays valid for readdir and no new
       one is set. */
    note("fdopendir", fd_watched(fd), NULL, fd);
    return real_fdopendir(fd);
}
struct dirent* readdir(DIR* d) {
    REAL(readdir);
    /* A listing is known only by its stream, so the mark is looked up through the descriptor
       beneath it. */
    note("readdir", fd_watched(dirfd(d)), NULL, dirfd(d));
    return real_readdir(d);
}
struct dirent64* readdir64(DIR* d) {
    REAL(readdir64);
    note("readdir64", fd_watched(dirfd(d)), NULL, dirfd(d));
    return real_readdir64(d);
}

static int fcntl_body(int fd, int cmd, void* arg, int (*real)(int, int, ...)) {
    const int hit = fd_watched(fd);
    /* Duplicates get a name of their own because the test's list excepts exactly "fcntl dup";
       other commands are kept with their number and so are not excepted. */
    const int dup = cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC;
    char name[32];
    if (dup)
        snprintf(name, sizeof name, "fcntl dup");
    else
        snprintf(name, sizeof name, "fcntl %d", cmd);
    note(name, hit, NULL, fd);
    const int r = real(fd, cmd, arg);
    /* The copy refers to the same open file, so it takes over the mark; otherwise calls made
       through it would go unseen. */
    if (dup) opened(r, hit);
    return r;
}
int fcntl(int fd, int cmd, ...) {
    va_list ap;
    va_start(ap, cmd);
    /* Read as a pointer so that one variable carries both kinds of argument, a number as for
       F_DUPFD or an address as for a lock, on to the real function. */
    void* arg = va_arg(ap, void*);
    va_end(ap);
    REAL(fcntl);
    return fcntl_body(fd, cmd, arg, real_fcntl);
}
int fcntl64(int fd, int cmd, ...) {
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    REAL(fcntl64);
    return fcntl_body(fd, cmd, arg, real_fcntl64);
}

/* --- calls on a path -------------------------------------------------------------------------- */
#define PATH_CALL(ret, name, params, args, hit, path)                                                  \
    ret name params {                                                                                  \
        REAL(name);                                                                                    \
        note(#name, hit, path, -1);                                                                    \
        return real_##name args;                                                                       \
    }

/* As with FD_CALL, but judged by path, and the path is kept in the text. Calls with two names
   count if either is watched; a rename is kept under its old name, a link under its new one. */
PATH_CALL(int, stat, (const char* p, struct stat* st), (p, st), path_watched(p), p)
PATH_CALL(int, stat64, (const char* p, struct stat64* st), (p, st), path_watched(p), p)
PATH_CALL(int, lstat, (const char* p, struct stat* st), (p, st), link_watched(p), p)
PATH_CALL(int, lstat64, (const char* p, struct stat64* st), (p, st), link_watched(p), p)
PATH_CALL(int, fstatat, (int d, const char* p, struct stat* st, int f), (d, p, st, f), at_watched(d, p), p)
PATH_CALL(int, fstatat64, (int d, const char* p, struct stat64* st, int f), (d, p, st, f), at_watched(d, p), p)
PATH_CALL(int, statx, (int d, const char* p, int f, unsigned m, struct statx* st), (d, p, f, m, st),
          at_watched(d, p), p)
PATH_CALL(int, rename, (const char* a, const char* b), (a, b), path_watched(a) || path_watched(b), a)
PATH_CALL(int, renameat, (int da, const char* a, int db, const char* b), (da, a, db, b),
          at_watched(da, a) || at_watched(db, b), a)
PATH_CALL(int, renameat2, (int da, const char* a, int db, const char* b, unsigned f), (da, a, db, b, f),
          at_watched(da, a) || at_watched(db, b), a)
PATH_CALL(int, unlink, (const char* p), (p), path_watched(p), p)
PATH_CALL(int, unlinkat, (int d, const char* p, int f), (d, p, f), at_watched(d, p), p)
PATH_CALL(int, rmdir, (const char* p), (p), path_watched(p), p)
PATH_CALL(int, mkdir, (const char* p, mode_t m), (p, m), path_watched(p), p)
PATH_CALL(int, mkdirat, (int d, const char* p, mode_t m), (d, p, m), at_watched(d, p), p)
PATH_CALL(int, chmod, (const char* p, mode_t m), (p, m), path_watched(p), p)
PATH_CALL(int, fchmodat, (int d, const char* p, mode_t m, int f), (d, p, m, f), at_watched(d, p), p)
PATH_CALL(int, chown, (const char* p, uid_t u, gid_t g), (p, u, g), path_watched(p), p)
PATH_CALL(int, fchownat, (int d, const char* p, uid_t u, gid_t g, int f), (d, p, u, g, f), at_watched(d, p), p)
PATH_CALL(int, utimensat, (int d, const char* p, const struct timespec t[2], int f), (d, p, t, f),
          at_watched(d, p), p)
PATH_CALL(int, link, (const char* a, const char* b), (a, b), path_watched(a) || path_watched(b), b)
PATH_CALL(int, linkat, (int da, const char* a, int db, const char* b, int f), (da, a, db, b, f),
          at_watched(da, a) || at_watched(db, b), b)
PATH_CALL(int, access, (const char* p, int m), (p, m), path_watched(p), p)
PATH_CALL(int, faccessat, (int d, const char* p, int m, int f), (d, p, m, f), at_watched(d, p), p)
PATH_CALL(int, truncate, (const char* p, off_t l), (p, l), path_watched(p), p)

DIR* opendir(const char* p) {
    REAL(opendir);
    const int hit = path_watched(p);
    note("opendir", hit, p, -1);
    DIR* d = real_opendir(p);
    /* The C library opens this descriptor inside itself, past the open wrappers above, so it has
       to be marked here for readdir and openat to recognise it. The null test comes first because
       dirfd needs a valid stream. */
    if (d) opened(dirfd(d), hit);
    return d;
}

/* --- a descriptor let go: whatever is opened next under its number is looked at afresh ------------ */
int close(int fd) {
    REAL(close);
    /* Cleared before the real close: once the number is free, another thread may be given it, and
       clearing later could wipe out the new file's mark. The close itself is not noted as a
       bypass. */
    opened(fd, 0);
    return real_close(fd);
}
int closedir(DIR* d) {
    REAL(closedir);
    /* The descriptor must be read from the stream before the real call, which frees the stream. */
    opened(dirfd(d), 0);
    return real_closedir(d);
}
int fclose(FILE* f) {
    REAL(fclose);
    /* Same order as in closedir: fileno needs the stream while it is still open. */
    opened(fileno(f), 0);
    return real_fclose(f);
}
