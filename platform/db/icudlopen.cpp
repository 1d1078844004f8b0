// Finding ICU quickly: the dlopen that every program of ours exports (see
// CMakeLists.txt), also built alone as the library the tests preload into
// programs not ours (the Firebird server; tests/CMakeLists.txt).
//
// The embedded Firebird engine looks for the ICU libraries by file name, one
// version after the other from 4.x upwards ("libicuuc.so.4",
// "libicuuc.so.4_19", "libicuuc.so.419", ...), until one opens: with ICU 72
// some 480 failed dlopen() calls in every process that opens a database, each
// a search of the library path and the loader's cache, together about half a
// second of system time. This dlopen stands before the C library's: a bare
// "libicu..." name is opened by its full path in the folder of the ICU the
// process has loaded already (Qt's), or where none is loaded in the folder
// the library was built for (QV_ICU_LIBDIR, the tests' preload), so that a
// version the system lacks costs a single failed open. Every other name goes
// to the C library's dlopen unchanged. The engine gets the same answers, the
// same library or the same failure, as long as ICU is installed in that one
// folder only, as the distribution's packages put it.
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {

struct TIcuFolder
{
    char path[512] = {};
};

// The folder of the loaded libicuuc, else the one built in, else empty.
TIcuFolder icuFolderToOpenFrom()
{
    TIcuFolder folder;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const char *slash = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            const size_t length = slash ? size_t(slash - info->dlpi_name) : 0;
            if (!slash || std::strncmp(slash + 1, "libicuuc.so", 11) != 0 || length >= sizeof(TIcuFolder::path))
                return 0;
            std::memcpy(static_cast<TIcuFolder *>(data)->path, info->dlpi_name, length);
            return 1;
        },
        &folder);
#ifdef QV_ICU_LIBDIR
    if (!folder.path[0])
        std::snprintf(folder.path, sizeof folder.path, "%s", QV_ICU_LIBDIR);
#endif
    return folder;
}

} // namespace

extern "C" void *dlopen(const char *file, int mode) noexcept
{
    using Dlopen = void *(*)(const char *, int);
    static const auto next = reinterpret_cast<Dlopen>(dlsym(RTLD_NEXT, "dlopen"));
    if (file && std::strncmp(file, "libicu", 6) == 0 && !std::strchr(file, '/')) {
        static const TIcuFolder folder = icuFolderToOpenFrom();
        char path[1024];
        if (folder.path[0] && std::snprintf(path, sizeof path, "%s/%s", folder.path, file) < int(sizeof path))
            return next(path, mode);
    }
    return next(file, mode);
}
