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
 *     QV_KILL_AT=rename:<text>[:<n>]
 *
 * kills it at the n-th renaming (rename, renameat, renameat2) whose old or new
 * path contains <text>, before the file is renamed: a copy that is about to
 * get its final name. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static atomic_int g_seen;

static int killsHere(const char *call, const char *path)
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
    if (!strstr(path, text))
        return 0;
    int wanted = colon ? atoi(colon + 1) : 1;
    return atomic_fetch_add(&g_seen, 1) + 1 == (wanted > 0 ? wanted : 1);
}

int unlink(const char *path)
{
    static int (*next)(const char *);
    if (!next)
        next = (int (*)(const char *))dlsym(RTLD_NEXT, "unlink");
    if (killsHere("unlink", path))
        raise(SIGKILL);
    return next(path);
}

static int renameKillsHere(const char *from, const char *to)
{
    /* One count for both paths: a renaming is one step. */
    const char *killAt = getenv("QV_KILL_AT");
    if (!killAt || strncmp(killAt, "rename:", 7) != 0)
        return 0;
    char text[512];
    const char *start = killAt + 7;
    const char *colon = strrchr(start, ':');
    size_t length = colon ? (size_t)(colon - start) : strlen(start);
    if (length == 0 || length >= sizeof text)
        return 0;
    memcpy(text, start, length);
    text[length] = 0;
    if (!(from && strstr(from, text)) && !(to && strstr(to, text)))
        return 0;
    int wanted = colon ? atoi(colon + 1) : 1;
    return atomic_fetch_add(&g_seen, 1) + 1 == (wanted > 0 ? wanted : 1);
}

int rename(const char *from, const char *to)
{
    static int (*next)(const char *, const char *);
    if (!next)
        next = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
    if (renameKillsHere(from, to))
        raise(SIGKILL);
    return next(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    static int (*next)(int, const char *, int, const char *);
    if (!next)
        next = (int (*)(int, const char *, int, const char *))dlsym(RTLD_NEXT, "renameat");
    if (renameKillsHere(from, to))
        raise(SIGKILL);
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    static int (*next)(int, const char *, int, const char *, unsigned int);
    if (!next)
        next = (int (*)(int, const char *, int, const char *, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    if (renameKillsHere(from, to))
        raise(SIGKILL);
    return next(fromDir, from, toDir, to, flags);
}
