#include "platform/db/sqlitecloseguard.h"
#include "platform/db/sqlitereadahead.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <sqlite3.h>

namespace {

// Closes of files exclusive, lock calls shared: a lock call never runs while
// a close is under way, and a close waits until lock calls under way are done.
std::shared_mutex g_closing;

sqlite3_vfs *g_unix = nullptr;   // SQLite's own layer beneath the guard
sqlite3_vfs g_guard;
sqlite3_io_methods g_methods[4];   // by the version of the methods beneath

struct GuardFile
{
    sqlite3_file base;    // what SQLite sees
    sqlite3_file *real;   // SQLite's own file, in the same block right behind
    // Once reading ahead was switched on (sqlitereadahead.h): its block,
    // owned here; SQLite hands out and takes back the memory of this struct,
    // so it is freed when the file is closed. Switched off, the block is
    // not read from but kept with what it holds, for a later walk on to
    // take up while the file shows no commit since.
    TReadAheadBlock *ahead;
    bool aheadOn;
    int level;            // the lock level held (SQLITE_LOCK_...)
};

sqlite3_file *realOf(sqlite3_file *f) { return reinterpret_cast<GuardFile *>(f)->real; }

void setReadAhead(sqlite3_file *f, bool on)
{
    auto *g = reinterpret_cast<GuardFile *>(f);
    if (on && !g->ahead) {
        g->ahead = sqliteReadAheadBlock().release();
        // Switched on under a lock (a transaction open): the header words
        // of that lock are read now.
        if (g->level >= SQLITE_LOCK_SHARED)
            sqliteReadAheadLocked(*g->ahead, g->real, SQLITE_LOCK_SHARED);
    }
    g->aheadOn = on && g->ahead;
}

void freeReadAhead(sqlite3_file *f)
{
    auto *g = reinterpret_cast<GuardFile *>(f);
    g->aheadOn = false;
    TReadAheadBlockPtr(std::exchange(g->ahead, nullptr));
}

// What was read ahead is not used past a write or a change of the file (nor
// past a lock call that finds another program's commit, guardLock).
void dropReadAhead(sqlite3_file *f)
{
    if (TReadAheadBlock *ahead = reinterpret_cast<GuardFile *>(f)->ahead)
        sqliteReadAheadDrop(*ahead);
}

template <auto Member, class... A>
auto forward(sqlite3_file *f, A... a)
{
    sqlite3_file *real = realOf(f);
    return (real->pMethods->*Member)(real, a...);
}

int guardClose(sqlite3_file *f)
{
    const std::unique_lock closing(g_closing);
    freeReadAhead(f);
    return forward<&sqlite3_io_methods::xClose>(f);
}

int guardLock(sqlite3_file *f, int level)
{
    const std::shared_lock locking(g_closing);
    const int rc = forward<&sqlite3_io_methods::xLock>(f, level);
    auto *g = reinterpret_cast<GuardFile *>(f);
    if (rc == SQLITE_OK)
        g->level = std::max(g->level, level);
    // The block stays while the file's header shows no commit since it was read.
    if (TReadAheadBlock *ahead = g->ahead) {
        if (rc == SQLITE_OK)
            sqliteReadAheadLocked(*ahead, realOf(f), level);
        else
            sqliteReadAheadDrop(*ahead);
    }
    return rc;
}

int guardOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *g = reinterpret_cast<GuardFile *>(f);
    g->real = reinterpret_cast<sqlite3_file *>(g + 1);
    g->real->pMethods = nullptr;
    g->ahead = nullptr;
    g->aheadOn = false;
    g->level = SQLITE_LOCK_NONE;
    const int rc = g_unix->xOpen(g_unix, name, g->real, flags, outFlags);
    // Without methods beneath SQLite must not call ours (a failed open).
    g->base.pMethods = g->real->pMethods ? &g_methods[std::clamp(g->real->pMethods->iVersion, 1, 3)] : nullptr;
    return rc;
}

void makeMethods()
{
    sqlite3_io_methods m{};
    m.xClose = guardClose;
    m.xRead = [](sqlite3_file *f, void *b, int n, sqlite3_int64 at) {
        if (auto *g = reinterpret_cast<GuardFile *>(f); g->aheadOn)
            return sqliteReadAheadRead(*g->ahead, realOf(f), b, n, at);
        return forward<&sqlite3_io_methods::xRead>(f, b, n, at);
    };
    m.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 at) {
        dropReadAhead(f);
        return forward<&sqlite3_io_methods::xWrite>(f, b, n, at);
    };
    m.xTruncate = [](sqlite3_file *f, sqlite3_int64 size) {
        dropReadAhead(f);
        return forward<&sqlite3_io_methods::xTruncate>(f, size);
    };
    m.xSync = [](sqlite3_file *f, int flags) { return forward<&sqlite3_io_methods::xSync>(f, flags); };
    m.xFileSize = [](sqlite3_file *f, sqlite3_int64 *size) { return forward<&sqlite3_io_methods::xFileSize>(f, size); };
    m.xLock = guardLock;
    // Giving a lock up takes none: the descriptors SQLite held back for the
    // file are closed then, under the mutex its lock calls take.
    m.xUnlock = [](sqlite3_file *f, int level) {
        auto *g = reinterpret_cast<GuardFile *>(f);
        if (g->ahead)
            sqliteReadAheadUnlocked(*g->ahead, level);
        const int rc = forward<&sqlite3_io_methods::xUnlock>(f, level);
        if (rc == SQLITE_OK)
            g->level = std::min(g->level, level);
        return rc;
    };
    m.xCheckReservedLock = [](sqlite3_file *f, int *out) { return forward<&sqlite3_io_methods::xCheckReservedLock>(f, out); };
    m.xFileControl = [](sqlite3_file *f, int op, void *arg) {
        if (op == kSqliteReadAheadControl) {
            setReadAhead(f, arg && *static_cast<int *>(arg) != 0);
            return SQLITE_OK;
        }
        // Asking whether the file was moved changes nothing (SQLite asks when
        // it finds another connection's commit, which the lock call saw).
        if (op != SQLITE_FCNTL_HAS_MOVED)
            dropReadAhead(f);
        return forward<&sqlite3_io_methods::xFileControl>(f, op, arg);
    };
    m.xSectorSize = [](sqlite3_file *f) { return forward<&sqlite3_io_methods::xSectorSize>(f); };
    m.xDeviceCharacteristics = [](sqlite3_file *f) { return forward<&sqlite3_io_methods::xDeviceCharacteristics>(f); };
    m.xShmMap = [](sqlite3_file *f, int page, int size, int extend, void volatile **p) {
        if (TReadAheadBlock *ahead = reinterpret_cast<GuardFile *>(f)->ahead)
            sqliteReadAheadSharedMemory(*ahead);
        return forward<&sqlite3_io_methods::xShmMap>(f, page, size, extend, p);
    };
    m.xShmLock = [](sqlite3_file *f, int at, int n, int flags) {
        dropReadAhead(f);
        return forward<&sqlite3_io_methods::xShmLock>(f, at, n, flags);
    };
    m.xShmBarrier = [](sqlite3_file *f) { forward<&sqlite3_io_methods::xShmBarrier>(f); };
    m.xShmUnmap = [](sqlite3_file *f, int remove) { return forward<&sqlite3_io_methods::xShmUnmap>(f, remove); };
    m.xFetch = [](sqlite3_file *f, sqlite3_int64 at, int n, void **p) { return forward<&sqlite3_io_methods::xFetch>(f, at, n, p); };
    m.xUnfetch = [](sqlite3_file *f, sqlite3_int64 at, void *p) { return forward<&sqlite3_io_methods::xUnfetch>(f, at, p); };
    for (int version = 1; version <= 3; ++version) {
        g_methods[version] = m;
        g_methods[version].iVersion = version;
    }
}

void makeGuard()
{
    sqlite3_vfs &v = g_guard;
    v.iVersion = std::min(g_unix->iVersion, 3);
    v.szOsFile = int(sizeof(GuardFile)) + g_unix->szOsFile;
    v.mxPathname = g_unix->mxPathname;
    v.zName = sqliteCloseGuardName();
    v.xOpen = guardOpen;
    v.xDelete = [](sqlite3_vfs *, const char *name, int syncFolder) { return g_unix->xDelete(g_unix, name, syncFolder); };
    v.xAccess = [](sqlite3_vfs *, const char *name, int flags, int *out) { return g_unix->xAccess(g_unix, name, flags, out); };
    v.xFullPathname = [](sqlite3_vfs *, const char *name, int n, char *out) { return g_unix->xFullPathname(g_unix, name, n, out); };
    v.xDlOpen = [](sqlite3_vfs *, const char *name) { return g_unix->xDlOpen(g_unix, name); };
    v.xDlError = [](sqlite3_vfs *, int n, char *out) { g_unix->xDlError(g_unix, n, out); };
    v.xDlSym = [](sqlite3_vfs *, void *library, const char *symbol) { return g_unix->xDlSym(g_unix, library, symbol); };
    v.xDlClose = [](sqlite3_vfs *, void *library) { g_unix->xDlClose(g_unix, library); };
    v.xRandomness = [](sqlite3_vfs *, int n, char *out) { return g_unix->xRandomness(g_unix, n, out); };
    v.xSleep = [](sqlite3_vfs *, int microseconds) { return g_unix->xSleep(g_unix, microseconds); };
    v.xCurrentTime = [](sqlite3_vfs *, double *now) { return g_unix->xCurrentTime(g_unix, now); };
    v.xGetLastError = [](sqlite3_vfs *, int n, char *out) { return g_unix->xGetLastError(g_unix, n, out); };
    if (v.iVersion >= 2)
        v.xCurrentTimeInt64 = [](sqlite3_vfs *, sqlite3_int64 *now) { return g_unix->xCurrentTimeInt64(g_unix, now); };
    if (v.iVersion >= 3) {
        v.xSetSystemCall = [](sqlite3_vfs *, const char *name, sqlite3_syscall_ptr call) {
            return g_unix->xSetSystemCall(g_unix, name, call);
        };
        v.xGetSystemCall = [](sqlite3_vfs *, const char *name) { return g_unix->xGetSystemCall(g_unix, name); };
        v.xNextSystemCall = [](sqlite3_vfs *, const char *name) { return g_unix->xNextSystemCall(g_unix, name); };
    }
}

} // namespace

const char *sqliteCloseGuardName()
{
    return "unix-closeguard";
}

void installSqliteCloseGuard()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sqlite3_initialize() != SQLITE_OK)
            return;
        g_unix = sqlite3_vfs_find("unix");
        if (!g_unix)
            return;
        makeMethods();
        makeGuard();
        sqlite3_vfs_register(&g_guard, 1);
    });
}
