/* Preloaded (LD_PRELOAD) into a child program of a test: the program is killed
 * with SIGKILL at an exact moment of its file work, as a power cut or kill -9
 * would stop it there. The moment is chosen by the environment:
 *
 *     QV_KILL_AT=unlink:<text>[:<n>]
 *
 * kills the program at the n-th (default: first) removal of a file whose path
 * contains <text>, before the file is removed. SQLite commits by removing its
 * journals ("FTIWID.DB-journal") and its super-journal ("DOCUMENT.DB-mj..."),
 * so these are the commit points of a transaction.
 *
 *     QV_KILL_AT=rename:<text>[:<n>]     QV_KILL_AT=renamed:<text>[:<n>]
 *
 * kills the program at the n-th renaming of a file whose old or new path
 * contains <text>, right before or right after it is renamed: the moment a
 * file written beside another takes its place (rename, renameat, renameat2,
 * as QSaveFile and QFile::rename do it), which leaves the old or the new file.
 *
 *     QV_KILL_AT=write:<text>[:<n>]
 *
 * kills the program right before the n-th positioned write (pwrite) into a
 * file whose path contains <text>: an embedded database engine writes its
 * pages so ("test.fdb"), and its commit is a sequence of such writes. Writes
 * of every thread count, in the order they start.
 *
 *     QV_KILL_AT=powercut:<text>
 *
 * kills the program where a power cut would lose a file that was put in place
 * by a rename to a path containing <text>: at the rename when the file's data
 * are not on the disk yet (no fsync or fdatasync of it since it was opened),
 * and at the program's end when its folder was not synced after the rename. A
 * file that gets its name by linkat (a new file made without a name, as
 * QSaveFile makes one where the target does not exist yet) counts as renamed.
 * A program that writes such files durably ends normally. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static atomic_int g_seen;

/* The files synced so far (device and inode), and the folder a renamed file
 * waits in for its sync (powercut). */
#define SYNCED_MAX 4096
static struct { dev_t dev; ino_t ino; } g_synced[SYNCED_MAX];
static atomic_int g_syncedCount;
static dev_t g_pendingDev;
static ino_t g_pendingIno;
static atomic_int g_pending;

static const char *powercutText(void)
{
    const char *killAt = getenv("QV_KILL_AT");
    return killAt && strncmp(killAt, "powercut:", 9) == 0 && killAt[9] ? killAt + 9 : NULL;
}

static void noteSync(int fd)
{
    struct stat st;
    if (!powercutText() || fstat(fd, &st) != 0)
        return;
    if (atomic_load(&g_pending) && st.st_dev == g_pendingDev && st.st_ino == g_pendingIno)
        atomic_store(&g_pending, 0);
    int n = atomic_fetch_add(&g_syncedCount, 1);
    if (n < SYNCED_MAX) {
        g_synced[n].dev = st.st_dev;
        g_synced[n].ino = st.st_ino;
    }
}

static int wasSynced(const struct stat *st)
{
    int n = atomic_load(&g_syncedCount);
    for (int i = 0; i < n && i < SYNCED_MAX; ++i)
        if (g_synced[i].dev == st->st_dev && g_synced[i].ino == st->st_ino)
            return 1;
    return 0;
}

/* Before a rename onto a chosen path: killed when the file is not on the disk. */
static void powercutBefore(int fromDir, const char *from, const char *to)
{
    const char *text = powercutText();
    struct stat st;
    if (!text || !to || !strstr(to, text) || fstatat(fromDir, from, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return;
    if (!wasSynced(&st))
        raise(SIGKILL);
}

/* After it: its folder waits for a sync. */
static void powercutAfter(int toDir, const char *to, int result)
{
    const char *text = powercutText();
    if (!text || result != 0 || !to || !strstr(to, text))
        return;
    char folder[4096];
    const char *slash = strrchr(to, '/');
    if (!slash) {
        strcpy(folder, ".");
    } else {
        size_t length = slash == to ? 1 : (size_t)(slash - to);
        if (length >= sizeof folder)
            return;
        memcpy(folder, to, length);
        folder[length] = 0;
    }
    struct stat st;
    if (fstatat(toDir, folder, &st, 0) != 0)
        return;
    g_pendingDev = st.st_dev;
    g_pendingIno = st.st_ino;
    atomic_store(&g_pending, 1);
}

__attribute__((destructor)) static void powercutAtEnd(void)
{
    if (atomic_load(&g_pending))
        raise(SIGKILL);
}

int fsync(int fd)
{
    static int (*next)(int);
    if (!next)
        next = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    const int result = next(fd);
    if (result == 0)
        noteSync(fd);
    return result;
}

int fdatasync(int fd)
{
    static int (*next)(int);
    if (!next)
        next = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    const int result = next(fd);
    if (result == 0)
        noteSync(fd);
    return result;
}

/* Whether this call on these paths is the chosen moment (counted once per call). */
static int killsHere(const char *call, const char *path, const char *otherPath)
{
    const char *killAt = getenv("QV_KILL_AT");
    size_t callLength = strlen(call);
    if (!killAt || !path || strncmp(killAt, call, callLength) != 0 || killAt[callLength] != ':')
        return 0;
    char text[512];
    const char *start = killAt + callLength + 1;
    const char *colon = strrchr(start, ':');
    size_t length = colon ? (size_t)(colon - start) : strlen(start);
    if (length == 0 || length >= sizeof text)
        return 0;
    memcpy(text, start, length);
    text[length] = 0;
    if (!strstr(path, text) && !(otherPath && strstr(otherPath, text)))
        return 0;
    int wanted = colon ? atoi(colon + 1) : 1;
    return atomic_fetch_add(&g_seen, 1) + 1 == (wanted > 0 ? wanted : 1);
}

/* The path of an open file descriptor, empty when unknown. */
static void pathOf(int fd, char *path, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, size - 1);
    path[n > 0 ? n : 0] = 0;
}

static int killsAtWrite(int fd)
{
    const char *killAt = getenv("QV_KILL_AT");
    if (!killAt || strncmp(killAt, "write:", 6) != 0)
        return 0;
    char path[4096];
    pathOf(fd, path, sizeof path);
    return killsHere("write", path, NULL);
}

ssize_t pwrite64(int fd, const void *buf, size_t count, off64_t offset)
{
    static ssize_t (*next)(int, const void *, size_t, off64_t);
    if (!next)
        next = (ssize_t (*)(int, const void *, size_t, off64_t))dlsym(RTLD_NEXT, "pwrite64");
    if (killsAtWrite(fd))
        raise(SIGKILL);
    return next(fd, buf, count, offset);
}

ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    static ssize_t (*next)(int, const void *, size_t, off_t);
    if (!next)
        next = (ssize_t (*)(int, const void *, size_t, off_t))dlsym(RTLD_NEXT, "pwrite");
    if (killsAtWrite(fd))
        raise(SIGKILL);
    return next(fd, buf, count, offset);
}

int unlink(const char *path)
{
    static int (*next)(const char *);
    if (!next)
        next = (int (*)(const char *))dlsym(RTLD_NEXT, "unlink");
    if (killsHere("unlink", path, NULL))
        raise(SIGKILL);
    return next(path);
}

int rename(const char *from, const char *to)
{
    static int (*next)(const char *, const char *);
    if (!next)
        next = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
    if (killsHere("rename", from, to))
        raise(SIGKILL);
    powercutBefore(AT_FDCWD, from, to);
    const int result = next(from, to);
    powercutAfter(AT_FDCWD, to, result);
    if (killsHere("renamed", from, to))
        raise(SIGKILL);
    return result;
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    static int (*next)(int, const char *, int, const char *);
    if (!next)
        next = (int (*)(int, const char *, int, const char *))dlsym(RTLD_NEXT, "renameat");
    if (killsHere("rename", from, to))
        raise(SIGKILL);
    powercutBefore(fromDir, from, to);
    const int result = next(fromDir, from, toDir, to);
    powercutAfter(toDir, to, result);
    if (killsHere("renamed", from, to))
        raise(SIGKILL);
    return result;
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    static int (*next)(int, const char *, int, const char *, unsigned int);
    if (!next)
        next = (int (*)(int, const char *, int, const char *, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    if (killsHere("rename", from, to))
        raise(SIGKILL);
    powercutBefore(fromDir, from, to);
    const int result = next ? next(fromDir, from, toDir, to, flags) : -1;
    powercutAfter(toDir, to, result);
    if (killsHere("renamed", from, to))
        raise(SIGKILL);
    return result;
}

/* A file made without a name (O_TMPFILE) and linked to its path: for a power
 * cut, the same moment as a rename onto that path. */
int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    static int (*next)(int, const char *, int, const char *, int);
    if (!next)
        next = (int (*)(int, const char *, int, const char *, int))dlsym(RTLD_NEXT, "linkat");
    const char *text = powercutText();
    if (text && to && strstr(to, text)) {
        struct stat st;
        const int found = (flags & AT_EMPTY_PATH) && from && !*from ? fstat(fromDir, &st) : fstatat(fromDir, from, &st, 0);
        if (found == 0 && S_ISREG(st.st_mode) && !wasSynced(&st))
            raise(SIGKILL);
    }
    const int result = next(fromDir, from, toDir, to, flags);
    powercutAfter(toDir, to, result);
    return result;
}
