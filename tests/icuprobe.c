/* Preloaded (LD_PRELOAD) into every test program and the programs it starts
 * (cmake/Quarvo.cmake): the embedded Firebird engine finds the ICU libraries
 * quickly.
 *
 * The engine looks for ICU by file name, one version after the other, from
 * 5.2 and 4.19 upwards ("libicuuc.so.4", "libicuuc.so.4_19", "libicuuc.so.419",
 * each twice), until one opens: with ICU 72 that is about 480 failed dlopen()
 * calls in every process that opens a database, each one a search of the
 * library path and a mapping and unmapping of the loader's cache, together
 * about two thirds of a second of system time. Here a bare "libicu..." name is
 * opened by its full path in the folder the installed ICU libraries are in
 * (QV_ICU_LIBDIR, found at configure time), so that a missing version costs a
 * single failed open. The engine gets the same answers, the same library or
 * the same failure, as long as ICU is installed in that one folder only, as the
 * distribution's packages put it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#ifndef QV_ICU_LIBDIR
#error QV_ICU_LIBDIR names the folder of the ICU libraries
#endif

typedef void *(*DlopenFunction)(const char *, int);

void *dlopen(const char *file, int mode)
{
    static DlopenFunction realDlopen;
    if (!realDlopen)
        realDlopen = (DlopenFunction)dlsym(RTLD_NEXT, "dlopen");
    char path[512];
    if (file && strncmp(file, "libicu", 6) == 0 && !strchr(file, '/')
        && snprintf(path, sizeof path, "%s/%s", QV_ICU_LIBDIR, file) < (int)sizeof path)
        return realDlopen(path, mode);
    return realDlopen(file, mode);
}
