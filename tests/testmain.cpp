// Test entry point: every test binary runs inside a Qt application object so
// that timers, events and (for widget tests) painting work as in the program.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>
#ifdef QV_TEST_WIDGETS
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

namespace {

// The name given by --qv_test_file=<file>, taken out of the arguments: a folder's
// tests are one program, and CTest runs it once per test file.
std::string takeTestFileArgument(int &argc, char **argv)
{
    static const char prefix[] = "--qv_test_file=";
    std::string file;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, sizeof prefix - 1) == 0)
            file = argv[i] + sizeof prefix - 1;
        else
            argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    return file;
}

// GoogleTest's filter patterns: '*' any text, '?' any one character.
bool globMatches(const QChar *p, const QChar *pEnd, const QChar *n, const QChar *nEnd)
{
    while (p != pEnd) {
        if (*p == QLatin1Char('*')) {
            for (const QChar *rest = n;; ++rest) {
                if (globMatches(p + 1, pEnd, rest, nEnd))
                    return true;
                if (rest == nEnd)
                    return false;
            }
        }
        if (n == nEnd || (*p != QLatin1Char('?') && *p != *n))
            return false;
        ++p;
        ++n;
    }
    return n == nEnd;
}

bool matchesAny(const QString &name, const QStringList &patterns)
{
    for (const QString &p : patterns) {
        if (globMatches(p.constBegin(), p.constEnd(), name.constBegin(), name.constEnd()))
            return true;
    }
    return false;
}

// Narrows the run to the tests written in <file> (and within them to those the
// --gtest_filter given as well selects). A file without a test fails the run:
// a misspelt name must not pass as "nothing to do".
bool restrictToTestFile(const std::string &file)
{
    const QString own = QString::fromStdString(::testing::GTEST_FLAG(filter));
    const QString positive = own.section(QLatin1Char('-'), 0, 0);
    const QString negative = own.contains(QLatin1Char('-')) ? own.section(QLatin1Char('-'), 1) : QString();
    const QStringList wanted = positive.isEmpty() ? QStringList{QStringLiteral("*")} : positive.split(QLatin1Char(':'));
    const QStringList unwanted = negative.isEmpty() ? QStringList{} : negative.split(QLatin1Char(':'));
    const std::string suffix = "/" + file;
    QStringList selected;
    bool any = false;
    const auto *unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto *suite = unit->GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const auto *info = suite->GetTestInfo(j);
            const std::string path = info->file();
            if (path != file && (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0))
                continue;
            any = true;
            const QString name = QString::fromUtf8(suite->name()) + QLatin1Char('.') + QString::fromUtf8(info->name());
            if (matchesAny(name, wanted) && !matchesAny(name, unwanted))
                selected << name;
        }
    }
    if (!any)
        return false;
    // A filter naming no test runs none (gtest's own rule for an empty match).
    ::testing::GTEST_FLAG(filter) = selected.isEmpty() ? std::string("-*") : selected.join(QLatin1Char(':')).toStdString();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string testFile = takeTestFileArgument(argc, argv);
    // The temporary files of a test run go to memory where the build offers a
    // memory file system (QV_TEST_RAMDIR): the database tests commit thousands
    // of times, and a disk's flushes only make them slower, not truer. A
    // program killed mid-write keeps what it wrote there as on a disk.
    const QString ramDir = qEnvironmentVariable("QV_TEST_RAMDIR");
    if (!ramDir.isEmpty() && qEnvironmentVariableIsEmpty("QV_TEST_HOME")) {
        const QString tmp = ramDir + QStringLiteral("/quarvo-tests-") + QString::number(getuid());
        if (QDir().mkpath(tmp) && QFileInfo(tmp).isWritable()) {
            // Kept for the few tests that are about a disk's page cache.
            qputenv("QV_TEST_DISK_TMPDIR", QDir::tempPath().toUtf8());
            qputenv("TMPDIR", tmp.toUtf8());
        }
    }
    // Settings, data and cache folders of a test run are its own: no test reads
    // or writes the real ones of the user running it.
    // A test program started by a test (a second program) shares them with it.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quarvo-test-XXXXXX"));
    const QString inherited = qEnvironmentVariable("QV_TEST_HOME");
    const QString root = !inherited.isEmpty() ? inherited : home.isValid() ? home.path() : QString();
    if (!root.isEmpty()) {
        for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString folder = root + QLatin1Char('/') + QString::fromLatin1(var);
            QDir().mkpath(folder);
            qputenv(var, folder.toUtf8());
        }
        // Without a session's runtime folder the programs' local sockets
        // (services other programs talk to) would all meet in one folder of
        // the user, and tests running side by side would answer each other.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString runtime = root + QStringLiteral("/run");
            if (QDir().mkpath(runtime)
                && QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
                qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        }
        qputenv("QUARVO_MACHINE_CONFIG", (root + QStringLiteral("/machine")).toUtf8());
        qputenv("QV_TEST_HOME", root.toUtf8());
    }
#ifdef QV_TEST_WIDGETS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    App app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!testFile.empty() && !restrictToTestFile(testFile)) {
        fprintf(stderr, "No test is written in %s.\n", testFile.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
