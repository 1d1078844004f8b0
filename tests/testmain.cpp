// Test entry point: every test binary runs inside a Qt application object so
// that timers, events and (for widget tests) painting work as in the program.
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <unistd.h>
#include <QTemporaryDir>
#ifdef QV_TEST_WIDGETS
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

int main(int argc, char **argv)
{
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
        qputenv("QUARVO_MACHINE_CONFIG", (root + QStringLiteral("/machine")).toUtf8());
        qputenv("QV_TEST_HOME", root.toUtf8());
    }
#ifdef QV_TEST_WIDGETS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    App app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
