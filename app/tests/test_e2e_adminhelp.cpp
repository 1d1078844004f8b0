// The administrator login, the help, the about box and every report of the
// system information, driven on a real X server as a user does it.
#include "app/tests/e2e.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString screenshotDir()
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST(EndToEnd, AdministratorHelpAboutBoxAndEverySystemInformationReport)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    const QString main = program.waitForWindow(QStringLiteral("Quarvo"));
    ASSERT_FALSE(main.isEmpty()) << qPrintable(program.output());
    ASSERT_TRUE(program.cancelSetupAssistant()) << qPrintable(program.output());

    // The first start shows its help page in the help window.
    const QString help = program.waitForWindow(QStringLiteral("Hilfe - Erste Schritte"), 30000);
    ASSERT_FALSE(help.isEmpty()) << qPrintable(program.output());
    EXPECT_TRUE(program.screenshot(screenshotDir() + QStringLiteral("/e2e_help_first_start.png"), help));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().startsWith(QStringLiteral("Hilfe")); }, 20000));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+F4")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().startsWith(QStringLiteral("Quarvo")); }, 20000))
        << "active: " << qPrintable(program.activeWindowTitle());
    EXPECT_TRUE(program.screenshot(screenshotDir() + QStringLiteral("/e2e_toolbars.png"), main));

    // Administrator: Ansicht, Optionen, Administrator...; without a password the hint box.
    const auto adminCaption = [&] {
        for (const auto &w : program.windows())
            if (w.second.contains(QStringLiteral("(Admin)")))
                return true;
        return false;
    };
    EXPECT_FALSE(adminCaption());
    const qsizetype before = program.windows().size();
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a o a")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windows().size() > before; }, 20000)) << "no hint box";
    EXPECT_TRUE(program.screenshot(screenshotDir() + QStringLiteral("/e2e_admin_hint.png")));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil(adminCaption, 20000)) << "no administrator caption";

    // The about box, then its "Information": the system information.
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().startsWith(QStringLiteral("Quarvo")); }, 20000));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+h f")));
    const QString about = program.waitForWindow(QStringLiteral("Info über Quarvo"), 20000);
    ASSERT_FALSE(about.isEmpty()) << qPrintable(program.output());
    EXPECT_TRUE(program.screenshot(screenshotDir() + QStringLiteral("/e2e_about_box.png"), about));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+i")));
    const QString info = program.waitForWindow(QStringLiteral("System-Informationen"), 20000);
    ASSERT_FALSE(info.isEmpty()) << qPrintable(program.output());
    // Every node from the first; Ctrl+Q adds the developer's.
    ASSERT_TRUE(program.click(info, 40, 42));
    ASSERT_TRUE(program.keys(QStringLiteral("ctrl+q Home")));
    for (int node = 0; node < 11; ++node) {
        e2e::waitUntil([] { return false; }, 300);
        EXPECT_TRUE(program.screenshot(screenshotDir() + QStringLiteral("/e2e_sysinfo_%1.png").arg(node, 2, 10, QLatin1Char('0')), info));
        ASSERT_TRUE(program.keys(QStringLiteral("Down")));
    }
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.waitForWindow(QStringLiteral("System-Informationen"), 0).isEmpty(); }, 20000));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.waitForWindow(QStringLiteral("Info über Quarvo"), 0).isEmpty(); }, 20000));

    // The help's contents from the Help menu.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+h h")));
    const QString contents = program.waitForWindow(QStringLiteral("Hilfe - Quarvo-Hilfe: Inhalt"), 20000);
    ASSERT_FALSE(contents.isEmpty()) << qPrintable(program.output());
    EXPECT_TRUE(program.screenshot(screenshotDir() + QStringLiteral("/e2e_help_contents.png"), contents));

    ASSERT_TRUE(program.quit());
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(program.output());
}
