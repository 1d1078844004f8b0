// "Ad&min Einstellungen..." on a real X server with a fresh home: the
// administrator ticks project pre-selection and unticks "Alle Projekte" by
// keys, presses Enter; admin.ini is read back by Python's configparser, the
// window's navigator follows, and a second start shows the same settings.
#include "app/tests/e2e.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString optionsScreenshotDir()
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

QString findAdminIni(const QString &home)
{
    QDirIterator it(home, {QStringLiteral("admin.ini")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// "[Optimize] PrjPreselect AllowAllProjects" as Python's configparser reads them.
QString readByConfigParser(const QString &file)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None,strict=True)\n"
                                 "c.optionxform=str\n"
                                 "c.read(sys.argv[1],encoding='utf-8')\n"
                                 "o=c['Optimize']\n"
                                 "print(o['PrjPreselect'],o['AllowAllProjects'],c['Document']['DefaultFilePath']!='')\n"),
                  file});
    if (!python.waitForFinished(30000))
        return QStringLiteral("python3 did not end");
    return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError()).trimmed();
}

bool openOptions(e2e::ProgramUnderTest &program, QString &dialog)
{
    if (!e2e::waitUntil([&] { return program.activeWindowTitle().startsWith(QStringLiteral("Quarvo")); }, 20000))
        return false;
    if (!program.keys(QStringLiteral("alt+a o m")))
        return false;
    dialog = program.waitForActiveWindow(QStringLiteral("Administrator-Einstellungen"), 20000);
    return !dialog.isEmpty();
}

} // namespace

TEST(EndToEnd, OptionsDialogWritesAdminIniAndTheWindowFollows)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    ASSERT_TRUE(program.start());
    // The first start's set-up assistant and help window go.
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    // Administrator: without a password the hint box.
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().startsWith(QStringLiteral("Quarvo")); }, 20000));
    const qsizetype before = program.windows().size();
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a o a")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.windows().size() > before; }, 20000)) << "no hint box";
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(e2e::waitUntil([&] { return program.activeWindowTitle().contains(QStringLiteral("(Admin)")); }, 20000))
        << qPrintable(program.activeWindowTitle());

    QString dialog;
    ASSERT_TRUE(openOptions(program, dialog)) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(optionsScreenshotDir() + QStringLiteral("/e2e_options_database.png"), dialog));
    // The tree has the focus: down to "Optimieren", then into its boxes:
    // "Menüs aktualisieren", "Programmsymbole", "Dokumentanzahl", "Projekte
    // vorselektieren" (ticked), "Alle Projekte" (unticked).
    ASSERT_TRUE(program.keys(QStringLiteral("Down Tab Tab Tab Tab")));
    ASSERT_TRUE(program.keys(QStringLiteral("space")));
    ASSERT_TRUE(program.keys(QStringLiteral("Tab")));
    e2e::waitUntil([] { return false; }, 300);
    ASSERT_TRUE(program.keys(QStringLiteral("space")));
    EXPECT_TRUE(program.settledScreenshot(optionsScreenshotDir() + QStringLiteral("/e2e_options_optimize.png"), dialog));
    ASSERT_TRUE(program.keys(QStringLiteral("Return")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Administrator-Einstellungen"))) << qPrintable(program.output());

    const QString adminIni = findAdminIni(program.home());
    ASSERT_FALSE(adminIni.isEmpty());
    EXPECT_EQ(readByConfigParser(adminIni), QStringLiteral("1 0 True"));
    EXPECT_TRUE(program.settledScreenshot(optionsScreenshotDir() + QStringLiteral("/e2e_options_main_after.png"), main));

    // The second start reads the same settings.
    ASSERT_TRUE(program.quit()) << qPrintable(program.output());
    ASSERT_TRUE(program.start());
    ASSERT_FALSE(program.waitForMainWindow(false).isEmpty()) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(optionsScreenshotDir() + QStringLiteral("/e2e_options_second_start.png")));
    ASSERT_TRUE(openOptions(program, dialog)) << qPrintable(program.output());
    ASSERT_TRUE(program.keys(QStringLiteral("Down")));
    EXPECT_TRUE(program.settledScreenshot(optionsScreenshotDir() + QStringLiteral("/e2e_options_optimize_again.png"), dialog));
    ASSERT_TRUE(program.keys(QStringLiteral("Escape")));
    ASSERT_TRUE(program.waitForWindowGone(QStringLiteral("Administrator-Einstellungen")));
    EXPECT_EQ(readByConfigParser(adminIni), QStringLiteral("1 0 True"));
    EXPECT_TRUE(program.quit()) << qPrintable(program.output());
}
