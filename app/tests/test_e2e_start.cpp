// The program on a real X server as a user starts it: a fresh home, keys typed
// on the keyboard reach the main window and the dialogs it opens, and quitting
// with Alt+F4 ends the program cleanly with its settings written.
#include "app/tests/e2e.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString startScreenshotDir()
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST(EndToEnd, KeysReachTheWindowAndItsDialogsAndAltF4EndsTheProgram)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    // The first start shows its help page; closed, the main window has the keys.
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    // Mail and Outlook messages go through libraries opened when first used:
    // with what they load themselves they would add about 20 ms to every start.
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.pid()));
        ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        for (const char *library : {"libcurl", "libgsf"})
            EXPECT_FALSE(mapped.contains(library)) << library << " is loaded at the start";
    }

    // Ctrl+N opens the record editor for a new document as its own window.
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+n")));
    const QString editor = program.waitForWindow(QStringLiteral("Neues Dokument"), 20000);
    ASSERT_FALSE(editor.isEmpty()) << qPrintable(program.output());
    EXPECT_TRUE(program.screenshot(startScreenshotDir() + QStringLiteral("/e2e_new_document.png")));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    EXPECT_TRUE(e2e::waitUntil([&] { return program.waitForWindow(QStringLiteral("Neues Dokument"), 0).isEmpty(); },
                               20000));

    EXPECT_TRUE(program.screenshot(startScreenshotDir() + QStringLiteral("/e2e_main_window.png")));
    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
    QFile settings(program.homeFile(QStringLiteral(".config/Quarvo/registry-user.ini")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().isEmpty());
}
