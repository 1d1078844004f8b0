#pragma once
// The program as a user meets it: the real binary on a real X server (Xvfb)
// with a window manager, a fresh home folder, keys and clicks sent by xdotool
// and pictures of the screen taken by ImageMagick's import. Tests that drive
// the program end to end build on these two classes:
//
//     e2e::XSession x;                       // Xvfb + openbox on a free display
//     ASSERT_TRUE(x.isRunning()) << x.error();
//     e2e::ProgramUnderTest program(x);
//     ASSERT_TRUE(program.start());
//     ASSERT_TRUE(program.waitForWindow(QStringLiteral("Quarvo")));
//     program.keys(QStringLiteral("ctrl+n"));
//     program.type(QStringLiteral("Angebot Müller"));
//     program.screenshot(dir + "/editor.png");
//     program.quit();
//
// Key names are xdotool's ("ctrl+n", "Return", "Tab", "alt+F4", "shift+Tab").
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace e2e {

// Polls cond every 50 ms (processing Qt events) until it holds or ms passed.
bool waitUntil(const std::function<bool()> &cond, int ms);

// The first file of that name below folder (hidden ones too), or "".
QString findFile(const QString &folder, const QString &name);

// What sqlite3 prints for a query on the database, also while the program
// writes it (it waits up to 10 s for a lock).
QString sqlite(const QString &database, const QString &query);

// A picture's path in the screenshots/ folder of the test's working folder
// (made when missing), where the runs keep what they saw.
QString screenshotFile(const QString &name);

// Writes bytes to path, making its folder first; false when that fails.
bool writeFile(const QString &path, const QByteArray &bytes);

// The SHA-256 of a file's bytes in hex, or "<unreadable path>".
QByteArray sha256OfFile(const QString &path);

// Xvfb on a display number it picks itself, with openbox as window manager.
// Everything ends with the object.
class XSession
{
public:
    explicit XSession(QSize screen = QSize(1280, 1024));
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    bool isRunning() const;
    QString error() const { return m_error; }
    QString display() const { return m_display; }   // ":N"
    // Environment for a process on this display (DISPLAY set, nothing offscreen).
    QProcessEnvironment environment() const;

    // Runs a helper tool (xdotool, import, xclip) on this display; true when it
    // ran and exited with 0. Its standard output goes to *output.
    bool run(const QString &tool, const QStringList &arguments, QString *output = nullptr,
             const QByteArray &input = QByteArray(), int ms = 20000) const;
    // Picture of the whole screen, or of one window (an xdotool window id).
    bool screenshot(const QString &png, const QString &window = QString()) const;
    // X, Y, WIDTH and HEIGHT of a window (an xdotool window id); empty when unknown.
    QRect windowGeometry(const QString &window) const;

private:
    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<QProcess> m_windowManager;
    QString m_display;
    QString m_error;
};

// Makes a recorder the desktop's program for mimeTypes and xdg-open in the
// program's home (before its start): every file it is asked to open becomes a
// line of recordedOpens().
class ProgramUnderTest;
bool installRecordingOpener(ProgramUnderTest &program, const QStringList &mimeTypes);
QString recordedOpens(const ProgramUnderTest &program);

// Presses the left button at from (in window's coordinates), moves in steps
// to to (on the screen) and lets go there.
bool drag(const XSession &x, const QString &window, QPoint from, QPoint to);

// The real quarvo binary on an XSession, with a home folder of its own.
class ProgramUnderTest
{
public:
    explicit ProgramUnderTest(const XSession &x);
    ~ProgramUnderTest();   // kills the program if it still runs
    ProgramUnderTest(const ProgramUnderTest &) = delete;
    ProgramUnderTest &operator=(const ProgramUnderTest &) = delete;

    QString home() const { return m_home.path(); }
    QString homeFile(const QString &relative) const { return m_home.filePath(relative); }
    // Change before start(): HOME, XDG_* and the platform are set already.
    QProcessEnvironment &environment() { return m_env; }

    bool start(const QStringList &arguments = {});
    bool isRunning() const;
    qint64 pid() const;

    // The first visible window of the program whose title contains part;
    // empty after ms without one. Its id serves keys(), click() and screenshot().
    QString waitForWindow(const QString &titlePart, int ms = 60000);
    // As waitForWindow, and then until that window has the keyboard focus
    // (keys sent before the window manager gave it reach the window below).
    QString waitForActiveWindow(const QString &titlePart, int ms = 20000);
    // Waits until a window without a title (a drop-down list, a popup) is
    // shown (true) or gone (false).
    bool waitForPopup(bool shown, int ms = 10000);
    // The set-up assistant that a first start in a fresh home shows: cancelled
    // as a user would (Alt+F4). False when it did not come or did not close.
    bool cancelSetupAssistant(int ms = 60000);
    // The main window once it has the keyboard focus; on the first start in a
    // home (firstStart) the set-up assistant is cancelled and the help page
    // that start shows is closed first. Empty when it does not come within ms.
    QString waitForMainWindow(bool firstStart, int ms = 60000);
    // Visible windows of the program: id and title.
    QList<QPair<QString, QString>> windows() const;
    // The window that has the keyboard focus and its title.
    QString activeWindowTitle() const;

    // Keys to the focused window, e.g. "ctrl+n" or "Tab Tab Return".
    bool keys(const QString &sequence);
    // Types text (any Unicode character) into the focused window.
    bool type(const QString &text);
    // Clicks (button 1 left, 3 right; clicks 2 for a double click) at x, y of window.
    bool click(const QString &window, int x, int y, int button = 1, int clicks = 1);
    bool screenshot(const QString &png, const QString &window = QString()) const;
    // A picture once the screen has settled: taken again until two in a row
    // are the same but for a blinking text cursor (a window that just closed
    // leaves an unpainted area behind for a moment), at most for ms: on a
    // loaded machine a picture of the screen takes seconds.
    bool settledScreenshot(const QString &png, const QString &window = QString(), int ms = 20000) const;
    // Waits until no window of the program has a title containing titlePart.
    bool waitForWindowGone(const QString &titlePart, int ms = 20000);
    // The title of one of the program's windows (an xdotool window id), or "".
    QString windowTitle(const QString &window) const;
    // Ansicht, Optionen, Administrator... with no password set: the hint box
    // is confirmed; true once the focused window's title says "(Admin)".
    bool logInAsAdministrator();

    // alt+F4 to the main window, then waits for the end; an information box
    // in the way (the window stays open while the full-text index is being
    // updated) is confirmed and alt+F4 sent again. Kills after ms.
    bool quit(int ms = 60000);
    bool waitForExit(int ms);
    int exitCode() const;
    // Everything the program wrote to its standard output and error.
    QString output();

private:
    const XSession &m_x;
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QProcess m_program;
    QString m_output;
};


} // namespace e2e
