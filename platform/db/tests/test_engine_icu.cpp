// The embedded Firebird engine finds ICU by trying file names version after
// version: the program's own dlopen opens a bare "libicu..." name by its full
// path in the folder of the ICU already loaded, for every program, not only
// for the tests' preload. The engine gets the same answers: the loaded ICU for
// its version, a failure for the others.
#include "tests/qstringprinter.h"
#include <QFileInfo>
#include <QString>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <string>

namespace {

// The loaded libicuuc's path, empty when none is loaded.
std::string loadedIcuPath()
{
    std::string path;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const QString name = QString::fromLocal8Bit(info->dlpi_name ? info->dlpi_name : "");
            if (!QFileInfo(name).fileName().startsWith(QLatin1String("libicuuc.so")))
                return 0;
            *static_cast<std::string *>(data) = info->dlpi_name;
            return 1;
        },
        &path);
    return path;
}

} // namespace

TEST(EngineIcu, TheProgramsDlopenFindsTheLoadedIcuByItsFullPath)
{
    // The symbol the engine's calls bind to: the program's, not the C
    // library's nor a preloaded one's.
    Dl_info found{};
    ASSERT_NE(dladdr(dlsym(RTLD_DEFAULT, "dlopen"), &found), 0);
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(found.dli_fname)).canonicalFilePath(),
              QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());

    const std::string loaded = loadedIcuPath();
    if (loaded.empty())
        GTEST_SKIP() << "no ICU loaded in this program";
    // The names the engine tries: the loaded version opens the loaded library,
    // a version the system lacks fails.
    const std::string file = loaded.substr(loaded.rfind('/') + 1);
    void *byName = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    void *byPath = dlopen(loaded.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(byName, nullptr) << file;
    EXPECT_EQ(byName, byPath);
    dlclose(byName);
    dlclose(byPath);
    for (const char *missing : {"libicuuc.so.4", "libicuuc.so.4_19", "libicui18n.so.419"})
        EXPECT_EQ(dlopen(missing, RTLD_NOW), nullptr) << missing;
}
