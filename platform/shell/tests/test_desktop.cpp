#include "platform/shell/desktop.h"
#include "platform/shell/x11input.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace shell;

namespace {

// Temporary XDG folders holding one program registered for PDF files.
class XdgHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"})
            m_saved.push_back({var, qgetenv(var)});
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.filePath("sys")) + ":/usr/share");
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    void TearDown() override
    {
        for (const auto &[var, value] : m_saved)
            value.isNull() ? qunsetenv(var) : qputenv(var, value);
    }
    QTemporaryDir m_dir;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};

} // namespace

TEST_F(XdgHome, AssociatedProgramFollowsTheUsersDefault)
{
    // xdg-mime only accepts entries whose program exists.
    const QString viewer = m_dir.filePath("bin/viewer");
    writeFile(viewer, "#!/bin/sh\n");
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(m_dir.filePath("data/applications/qvtest-viewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + QFile::encodeName(viewer)
                  + " --open %f\n");
    writeFile(m_dir.filePath("config/mimeapps.list"),
              "[Default Applications]\napplication/pdf=qvtest-viewer.desktop\n");
    EXPECT_EQ(mimeTypeOf("Rechnung.pdf"), "application/pdf");
    EXPECT_EQ(defaultApplicationFor("application/pdf"), "qvtest-viewer.desktop");
    EXPECT_EQ(associatedProgram("/x/Rechnung.PDF"), viewer);
    EXPECT_EQ(associatedProgram(""), "");
    EXPECT_EQ(programOfDesktopFile("missing.desktop"), "");
}

TEST_F(XdgHome, ProgramOfANestedDesktopIdIsFoundInPath)
{
    writeFile(m_dir.filePath("data/applications/qvtest/sh.desktop"),
              "[Desktop Action x]\nExec=/wrong\n[Desktop Entry]\nExec=sh -c true\n");
    EXPECT_EQ(programOfDesktopFile("qvtest-sh.desktop"), QStandardPaths::findExecutable("sh"));
    writeFile(m_dir.filePath("data/applications/quoted.desktop"),
              "[Desktop Entry]\nExec=\"/opt/qv \\\"test\\\"/viewer\" %f\n");
    EXPECT_EQ(programOfDesktopFile("quoted.desktop"), "/opt/qv \"test\"/viewer");
}

TEST_F(XdgHome, ApplicationsOfAFileTypeTheDefaultFirstThenByName)
{
    const auto entry = [](const char *name, const char *mime, const char *extra = "") {
        return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=sh -c true %f\nMimeType=" + mime
               + ";\n" + extra;
    };
    writeFile(m_dir.filePath("data/applications/qvtest-zulu.desktop"), entry("Zulu", "application/x-qvtest"));
    writeFile(m_dir.filePath("data/applications/qvtest-alpha.desktop"), entry("Alpha", "text/plain;application/x-qvtest"));
    writeFile(m_dir.filePath("data/applications/qvtest-hidden.desktop"), entry("Versteckt", "application/x-qvtest", "NoDisplay=true\n"));
    writeFile(m_dir.filePath("data/applications/qvtest-other.desktop"), entry("Andere", "image/png"));
    writeFile(m_dir.filePath("data/applications/sub/nested.desktop"), entry("Mitte", "application/x-qvtest"));
    // The same id in a later data folder counts once: the user's entry wins.
    writeFile(m_dir.filePath("sys/applications/qvtest-alpha.desktop"), entry("System-Alpha", "application/x-qvtest"));
    writeFile(m_dir.filePath("config/mimeapps.list"), "[Default Applications]\napplication/x-qvtest=qvtest-zulu.desktop\n");

    QStringList found;
    for (const DesktopApplication &app : applicationsFor("application/x-qvtest")) {
        found << app.DesktopId + u'=' + app.Name;
        EXPECT_EQ(app.Program, QStandardPaths::findExecutable("sh")) << qPrintable(app.DesktopId);
    }
    EXPECT_EQ(found, (QStringList{"qvtest-zulu.desktop=Zulu", "qvtest-alpha.desktop=Alpha", "sub-nested.desktop=Mitte"}));
    EXPECT_TRUE(applicationsFor("").isEmpty());
}

TEST_F(XdgHome, ThemeSoundsFollowTheInheritedThemesAndShorterNames)
{
    // "Sanft" inherits "Basis"; the user's folder comes before the system's.
    writeFile(m_dir.filePath("data/sounds/Sanft/index.theme"), "[Sound Theme]\nName=Sanft\nInherits=Basis\n");
    writeFile(m_dir.filePath("data/sounds/Sanft/stereo/menu-click.oga"), "x");
    writeFile(m_dir.filePath("sys/sounds/Sanft/stereo/menu-click.wav"), "x");
    writeFile(m_dir.filePath("sys/sounds/Basis/stereo/menu-popup.ogg"), "x");
    writeFile(m_dir.filePath("sys/sounds/freedesktop/stereo/dialog.wav"), "x");
    writeFile(m_dir.filePath("sys/sounds/freedesktop/stereo/message.oga"), "x");
    const struct { const char *name, *theme, *file; } cases[] = {
        {"menu-click", "Sanft", "data/sounds/Sanft/stereo/menu-click.oga"},
        {"menu-popup", "Sanft", "sys/sounds/Basis/stereo/menu-popup.ogg"},
        {"message-new-instant", "Sanft", "sys/sounds/freedesktop/stereo/message.oga"},   // shortened name
        {"dialog-warning", "", "sys/sounds/freedesktop/stereo/dialog.wav"},
        {"menu-popup", "", ""},                   // only a theme not asked for has it
        {"window-close", "Sanft", ""},
        {"../Basis/stereo/menu-popup", "Sanft", ""},
        {"", "Sanft", ""},
    };
    for (const auto &c : cases) {
        const QString expected = *c.file ? m_dir.filePath(c.file) : QString();
        EXPECT_EQ(themeSoundFile(c.name, c.theme), expected) << c.name << " in " << c.theme;
    }
    // A theme inheriting itself ends the chain.
    writeFile(m_dir.filePath("data/sounds/Kreis/index.theme"), "[Sound Theme]\nInherits=Kreis,Sanft\n");
    EXPECT_EQ(themeSoundFile("menu-popup", "Kreis"), m_dir.filePath("sys/sounds/Basis/stereo/menu-popup.ogg"));
}

TEST(Desktop, ThemeSoundsGoToTheHandler)
{
    QStringList played;
    const ThemeSoundHandler old = setThemeSoundHandler([&](const QString &n) { played << n; });
    playThemeSound("menu-popup");
    playThemeSound("menu-click");
    setThemeSoundHandler(old);
    EXPECT_EQ(played, QStringList({"menu-popup", "menu-click"}));
    // Without a handler and without such a sound nothing is played and nothing waits.
    QElapsedTimer t;
    t.start();
    playThemeSound("qv-no-such-sound");
    EXPECT_LT(t.elapsed(), 3000);
}

TEST_F(XdgHome, TemplatesFolderFromUserDirs)
{
    writeFile(m_dir.filePath("config/user-dirs.dirs"), "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n");
    EXPECT_EQ(knownFolder(KnownFolder::Templates), QDir::homePath() + "/Vorlagen");
    EXPECT_EQ(knownFolder(KnownFolder::Home), QDir::homePath());
}

TEST(Desktop, TypeDescriptionsFromTheMimeDatabase)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(fileTypeDescription("Brief.pdf"), "PDF-Dokument");
    EXPECT_EQ(fileTypeDescription("Brief.xyz"), "");
    EXPECT_EQ(fileTypeDescription("Brief"), "");
    QLocale::setDefault(QLocale::c());
}

TEST(Desktop, ToolsThatAreMissingGiveNothing)
{
    bool ok = true;
    EXPECT_EQ(runForOutput("qv-no-such-program", {}, 1000, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(runForOutput("sh", {"-c", "echo hallo"}, 5000, &ok), "hallo");
    EXPECT_TRUE(ok);
    EXPECT_FALSE(setDefaultPrinter(""));
    EXPECT_FALSE(playSoundFile("/nonexistent/sound.wav"));
}

TEST(Desktop, RunIntoFileKeepsTheOutputOnlyOfAProgramThatSucceededInTime)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.txt");
    ASSERT_TRUE(runIntoFile("sh", {"-c", "printf 'Text aus dem Programm'"}, out, 5000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Text aus dem Programm"));
    f.close();

    struct Case { const char *script; int timeoutMs; };
    const Case failures[] = {
        {"printf partial; exit 3", 5000},   // a failing exit code
        {"printf partial; sleep 10", 300},   // over its time: stopped
    };
    for (const Case &c : failures) {
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(runIntoFile("sh", {"-c", c.script}, out, c.timeoutMs)) << c.script;
        EXPECT_FALSE(QFile::exists(out)) << c.script;
        EXPECT_LT(t.elapsed(), 4000) << c.script;
    }
    EXPECT_FALSE(runIntoFile("qv-no-such-program", {}, out));
    EXPECT_FALSE(QFile::exists(out));
}

TEST(X11Input, EveryFunctionFailsCleanlyWithoutAnX11Display)
{
    // Tests run on the offscreen platform: nothing may reach a display.
    EXPECT_FALSE(hasX11Display());
    EXPECT_EQ(findWindowOfProgram("/usr/bin/xterm"), 0u);
    EXPECT_FALSE(activateWindow(42));
    EXPECT_FALSE(isWindowMinimized(42));
    EXPECT_FALSE(sendVirtualKey(0, 13, true, true));
    EXPECT_FALSE(pressKeyForCharacter('a'));
    EXPECT_FALSE(sendMouseClick(42, 'L', 1, 1));
    EXPECT_FALSE(sendMouseClick(42, 'D', -1, -1));
}

TEST(X11Input, VirtualKeysMapToKeysyms)
{
    const struct { int vk; const char *name; } cases[] = {
        {13, "Return"}, {9, "Tab"}, {27, "Escape"}, {65, "a"}, {90, "z"}, {48, "0"},
        {0x60, "KP_0"}, {0x70, "F1"}, {0x7B, "F12"}, {0x25, "Left"}, {0x2E, "Delete"}, {0xBE, "period"},
        {0x07, ""}, {97, "KP_1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keysymNameOfVirtualKey(c.vk), c.name) << c.vk;
}
