// The MegaCAD set-up as an administrator runs it on a real X server with a
// fresh home: "&MegaCAD einrichten" of the document-type dialog, a script
// as the program that starts a conversation peer under the service
// "MegaCAD", Fertigstellen; then the "&MegaCAD" menu on the menu bar,
// "Neue &Zeichnung...", OK, and the peer receives the drawing. Pictures of
// the wizard's pages and of the menu stay in screenshots/.
#include "app/tests/e2e.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

namespace {

bool cadExecutable(const QString &path, const QByteArray &script)
{
    if (!e2e::writeFile(path, script))
        return false;
    return QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST(EndToEnd, TheMegaCadSetUpWritesTheTypesAndANewDrawingReachesTheProgram)
{
    e2e::XSession x;
    ASSERT_TRUE(x.isRunning()) << qPrintable(x.error());
    e2e::ProgramUnderTest program(x);
    // MegaCAD: a script starting the peer, its plot program and converter beside it.
    const QString folder = program.homeFile(QStringLiteral("megacad/"));
    const QString log = folder + QStringLiteral("peer.log");
    const QString pids = folder + QStringLiteral("peer.pid");
    ASSERT_TRUE(cadExecutable(folder + QStringLiteral("megacad"),
                              "#!/bin/sh\n\"" QV_DDE_PEER "\" --service MegaCAD --log '" + QFile::encodeName(log)
                                  + "' </dev/null >/dev/null 2>&1 &\necho $! > '" + QFile::encodeName(pids) + "'\n"));
    ASSERT_TRUE(cadExecutable(folder + QStringLiteral("plot/wplot32.exe"), "#!/bin/sh\n"));
    ASSERT_TRUE(cadExecutable(folder + QStringLiteral("dwg/wdwg32.exe"), "#!/bin/sh\n"));
    QDir().mkpath(folder + QStringLiteral("prt"));
    QDir().mkpath(folder + QStringLiteral("mac"));
    const auto endPeer = [&] {
        QFile f(pids);
        if (f.open(QIODevice::ReadOnly))
            if (const int pid = f.readAll().trimmed().toInt(); pid > 0)
                ::kill(pid, SIGTERM);
    };
    struct PeerEnd { std::function<void()> run; ~PeerEnd() { run(); } } peerEnd{endPeer};

    ASSERT_TRUE(program.start());
    const QString main = program.waitForMainWindow(true);
    ASSERT_FALSE(main.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());

    // Ansicht > Optionen > Dokumenttyp..., there Dokumenttyp > MegaCAD einrichten.
    ASSERT_TRUE(program.keys(QStringLiteral("alt+a o y")));
    const QString types = program.waitForActiveWindow(QStringLiteral("Registrierte Dokument-Typen"));
    ASSERT_FALSE(types.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle());
    ASSERT_TRUE(program.keys(QStringLiteral("alt+t m")));
    const QString wizard = program.waitForActiveWindow(QStringLiteral("MegaCAD-Einrichtung"));
    ASSERT_FALSE(wizard.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_cadsetup_info.png")), wizard));
    program.keys(QStringLiteral("Return"));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_cadsetup_names.png")), wizard));
    program.keys(QStringLiteral("Return"));
    // The program's field has the keys: the script, then its plot program
    // and converter are found beside it.
    program.type(folder + QStringLiteral("megacad"));
    program.keys(QStringLiteral("Tab"));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_cadsetup_programs.png")), wizard));
    const auto boxOverWizard = [&] {
        return e2e::waitUntil([&] { return program.activeWindowTitle() != QStringLiteral("MegaCAD-Einrichtung"); }, 30000);
    };
    program.keys(QStringLiteral("Return"));
    // The identifier test: its first box, the program started, the closing box.
    ASSERT_TRUE(boxOverWizard());
    program.keys(QStringLiteral("Return"));
    ASSERT_TRUE(e2e::waitUntil([&] { return QFileInfo::exists(log); }, 30000)) << "the program was not started";
    program.waitForActiveWindow(QStringLiteral("MegaCAD-Einrichtung"));
    ASSERT_TRUE(boxOverWizard());
    program.keys(QStringLiteral("Return"));
    program.waitForActiveWindow(QStringLiteral("MegaCAD-Einrichtung"));
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_cadsetup_folders.png")), wizard));
    program.keys(QStringLiteral("Return"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("MegaCAD-Einrichtung")));
    program.waitForActiveWindow(QStringLiteral("Registrierte Dokument-Typen"));
    program.keys(QStringLiteral("Escape"));
    EXPECT_TRUE(program.waitForWindowGone(QStringLiteral("Registrierte Dokument-Typen")));

    const QString appl = e2e::findFile(program.home(), QStringLiteral("APPL.DB"));
    ASSERT_FALSE(appl.isEmpty());
    EXPECT_EQ(e2e::sqlite(appl, QStringLiteral("SELECT trim(NEW_DDEAPPLICATION) FROM APPL WHERE APPLNAME = 'MegaCAD Zeichnung'")),
              QStringLiteral("MegaCAD"));

    // The new menu: "&MegaCAD" > "Neue &Zeichnung...", OK in the record editor.
    program.waitForActiveWindow(QStringLiteral("Quarvo"));
    ASSERT_TRUE(program.keys(QStringLiteral("alt+m")));
    program.waitForPopup(true);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_cadsetup_menu.png"))));
    program.keys(QStringLiteral("z"));
    const QString editor = program.waitForActiveWindow(QStringLiteral("Neues Dokument"));
    ASSERT_FALSE(editor.isEmpty()) << "active: " << qPrintable(program.activeWindowTitle()) << qPrintable(program.output());
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_cadsetup_new_drawing.png")), editor));
    program.keys(QStringLiteral("alt+o"));
    EXPECT_TRUE(e2e::waitUntil(
        [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("PrtLoad");
        },
        30000));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString received = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(received.contains(QStringLiteral("PrtLoad \"") + folder + QStringLiteral("prt/"))) << qPrintable(received);
    EXPECT_TRUE(program.settledScreenshot(e2e::screenshotFile(QStringLiteral("e2e_cadsetup_after.png"))));
}
