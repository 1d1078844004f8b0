#include "app/tests/e2e.h"
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <utility>

namespace e2e {

QString findFile(const QString &folder, const QString &name)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString path = it.next(); it.fileName() == name)
            return path;
    return QString();
}

QString sqlite(const QString &database, const QString &query)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), database, query});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString screenshotFile(const QString &name)
{
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray sha256OfFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable " + path.toUtf8() + '>';
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

bool waitUntil(const std::function<bool()> &cond, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(50);
    }
    return true;
}

namespace {

void endProcess(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

} // namespace

XSession::XSession(QSize screen)
    : m_xvfb(std::make_unique<QProcess>())
    , m_windowManager(std::make_unique<QProcess>())
{
    for (const char *tool : {"Xvfb", "setxkbmap", "openbox", "xdotool", "import"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            m_error = QStringLiteral("%1 is not installed (scripts/install-deps.sh installs it)").arg(QLatin1String(tool));
            return;
        }
    }
    // -displayfd 1: Xvfb picks a free display and writes its number once it accepts clients.
    m_xvfb->start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_xvfb->waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_xvfb->errorString();
        return;
    }
    QByteArray number;
    waitUntil([&] {
        m_xvfb->waitForReadyRead(50);
        number += m_xvfb->readAllStandardOutput();
        return number.contains('\n') || m_xvfb->state() == QProcess::NotRunning;
    }, 20000);
    if (!number.contains('\n')) {
        m_error = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(m_xvfb->readAllStandardError());
        endProcess(*m_xvfb);
        return;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // A German keyboard, as the program's users have: umlauts are keys of their
    // own, so that xdotool types them without mapping a key for the moment
    // (the program may read such a key after it was mapped back, and lose it).
    if (!run(QStringLiteral("setxkbmap"), {QStringLiteral("de")})) {
        m_error = QStringLiteral("setxkbmap could not set the German keyboard on ") + m_display;
        endProcess(*m_xvfb);
        m_display.clear();
        return;
    }

    // openbox runs its start command once it manages the screen.
    QTemporaryDir marker;
    const QString ready = marker.filePath(QStringLiteral("ready"));
    m_windowManager->setProcessEnvironment(environment());
    m_windowManager->start(QStringLiteral("openbox"),
                           {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                            QStringLiteral("touch %1").arg(ready)});
    if (!waitUntil([&] { return QFile::exists(ready); }, 20000)) {
        m_error = QStringLiteral("openbox did not start on ") + m_display;
        endProcess(*m_windowManager);
        endProcess(*m_xvfb);
        m_display.clear();
    }
}

XSession::~XSession()
{
    endProcess(*m_windowManager);
    endProcess(*m_xvfb);
}

bool XSession::isRunning() const
{
    return !m_display.isEmpty() && m_xvfb->state() == QProcess::Running;
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

bool XSession::run(const QString &tool, const QStringList &arguments, QString *output, const QByteArray &input,
                   int ms) const
{
    if (!isRunning())
        return false;
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(tool, arguments);
    if (!p.waitForStarted(5000))
        return false;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(ms)) {
        endProcess(p);
        return false;
    }
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool XSession::screenshot(const QString &png, const QString &window) const
{
    const QString target = window.isEmpty() ? QStringLiteral("root") : window;
    return run(QStringLiteral("import"), {QStringLiteral("-window"), target, png}) && QFile::exists(png);
}

QRect XSession::windowGeometry(const QString &window) const
{
    QString out;
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}, &out))
        return {};
    const auto value = [&](const char *key) {
        const QRegularExpression re(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(key)));
        return re.match(out).captured(1).toInt();
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}

ProgramUnderTest::ProgramUnderTest(const XSession &x)
    : m_x(x)
    , m_env(x.environment())
{
    m_env.insert(QStringLiteral("HOME"), m_home.path());
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                            "QUARVO_MACHINE_CONFIG", "QUARVO_SHARE_DIR", "QUARVO_SCREENSHOT"})
        m_env.remove(QString::fromLatin1(var));
    m_program.setProcessChannelMode(QProcess::MergedChannels);
}

ProgramUnderTest::~ProgramUnderTest()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
}

bool ProgramUnderTest::start(const QStringList &arguments)
{
    if (!m_x.isRunning())
        return false;
    m_program.setProcessEnvironment(m_env);
    m_program.start(QStringLiteral(QV_PROGRAM), arguments);
    return m_program.waitForStarted(10000);
}

bool ProgramUnderTest::isRunning() const
{
    return m_program.state() == QProcess::Running;
}

qint64 ProgramUnderTest::pid() const
{
    return m_program.processId();
}

QList<QPair<QString, QString>> ProgramUnderTest::windows() const
{
    QList<QPair<QString, QString>> list;
    if (!isRunning())
        return list;
    QString ids;
    m_x.run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid())},
            &ids);
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString title;
        if (m_x.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}, &title))
            list.append({id, title.trimmed()});
    }
    return list;
}

QString ProgramUnderTest::waitForWindow(const QString &titlePart, int ms)
{
    QString found;
    waitUntil([&] {
        for (const auto &w : windows()) {
            if (w.second.contains(titlePart)) {
                found = w.first;
                return true;
            }
        }
        return !isRunning();
    }, ms);
    return found;
}

QString ProgramUnderTest::waitForActiveWindow(const QString &titlePart, int ms)
{
    const QString window = waitForWindow(titlePart, ms);
    if (window.isEmpty() || !waitUntil([&] { return activeWindowTitle().contains(titlePart); }, ms))
        return QString();
    return window;
}

bool ProgramUnderTest::waitForPopup(bool shown, int ms)
{
    return waitUntil([&] {
        const auto list = windows();
        const bool any = std::any_of(list.begin(), list.end(), [](const auto &w) { return w.second.isEmpty(); });
        return any == shown;
    }, ms);
}

bool ProgramUnderTest::cancelSetupAssistant(int ms)
{
    const QString title = QStringLiteral("Einrichtungsassistent");
    const QString assistant = waitForWindow(title, ms);
    if (assistant.isEmpty())
        return false;
    m_x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), assistant,
                                        QStringLiteral("key"), QStringLiteral("alt+F4")});
    return waitForWindowGone(title, 20000);
}

QString ProgramUnderTest::waitForMainWindow(bool firstStart, int ms)
{
    const QString main = waitForWindow(QStringLiteral("Quarvo"), ms);
    if (main.isEmpty())
        return main;
    if (firstStart) {
        if (!cancelSetupAssistant(ms))
            return QString();
        const QString help = waitForWindow(QStringLiteral("Hilfe - Erste Schritte"), ms);
        if (help.isEmpty())
            return QString();
        m_x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), help,
                                            QStringLiteral("key"), QStringLiteral("alt+F4")});
        if (!waitUntil([&] { return waitForWindow(QStringLiteral("Hilfe - Erste Schritte"), 0).isEmpty(); }, 20000))
            return QString();
    }
    const auto active = [&] { return activeWindowTitle().contains(QStringLiteral("Quarvo")); };
    if (!waitUntil(active, 5000)) {
        m_x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
        if (!waitUntil(active, 20000))
            return QString();
    }
    return main;
}

QString ProgramUnderTest::activeWindowTitle() const
{
    QString title;
    m_x.run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}, &title);
    return title.trimmed();
}

QString ProgramUnderTest::windowTitle(const QString &window) const
{
    for (const auto &w : windows())
        if (w.first == window)
            return w.second;
    return QString();
}

bool ProgramUnderTest::logInAsAdministrator()
{
    if (!keys(QStringLiteral("alt+a o a")))
        return false;
    // The hint that no password guards the administrator's level, answered
    // once it has the keyboard.
    return !waitForActiveWindow(QStringLiteral("Information"), 20000).isEmpty() && keys(QStringLiteral("Return"))
           && waitUntil([&] { return activeWindowTitle().contains(QStringLiteral("(Admin)")); }, 20000);
}

bool ProgramUnderTest::keys(const QString &sequence)
{
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")};
    args += sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return m_x.run(QStringLiteral("xdotool"), args);
}

bool ProgramUnderTest::type(const QString &text)
{
    // A character without a key on the server's keyboard (an umlaut on the US
    // layout) is typed by xdotool through a key it maps for the moment; typed
    // right after it, the next character may remap that key before the
    // program has read the first. Such characters go one at a time, with a
    // pause after each; runs of plain ASCII go at once.
    const auto typeRun = [&](const QString &run) {
        return m_x.run(QStringLiteral("xdotool"),
                       {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--"), run});
    };
    QString ascii;
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            ascii += c;
            continue;
        }
        if (!ascii.isEmpty() && !typeRun(std::exchange(ascii, QString())))
            return false;
        if (!typeRun(QString(c)))
            return false;
        waitUntil([] { return false; }, 150);
    }
    return ascii.isEmpty() || typeRun(ascii);
}

bool ProgramUnderTest::click(const QString &window, int x, int y, int button, int clicks)
{
    return m_x.run(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                    QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                    QString::number(button)});
}

bool ProgramUnderTest::screenshot(const QString &png, const QString &window) const
{
    return m_x.screenshot(png, window);
}

namespace {

// Two pictures alike but for a blinking text cursor (a few pixels).
bool nearlySame(const QImage &a, const QImage &b)
{
    if (a.isNull() || a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (p[col] != q[col] && ++differing > 64)
                return false;
    }
    return true;
}

} // namespace

bool ProgramUnderTest::settledScreenshot(const QString &png, const QString &window, int ms) const
{
    QImage previous;
    bool same = false;
    waitUntil([&] {
        if (!screenshot(png, window))
            return false;
        const QImage now(png);
        same = nearlySame(now, previous);
        previous = now;
        return same;
    }, ms);
    return same;
}

bool ProgramUnderTest::waitForWindowGone(const QString &titlePart, int ms)
{
    return waitUntil([&] { return waitForWindow(titlePart, 0).isEmpty(); }, ms);
}

bool ProgramUnderTest::quit(int ms)
{
    QDeadlineTimer deadline(ms);
    // The window stays open while the full-text index takes in the words of
    // a document just stored, and says so in an information box, modal over
    // it: the box is confirmed, as a user does, and the window closed again.
    const QString refusal = QStringLiteral("Information");
    const auto remaining = [&](int most) { return int(std::min<qint64>(most, std::max<qint64>(0, deadline.remainingTime()))); };
    do {
        if (const QString box = waitForWindow(refusal, 0); !box.isEmpty()) {
            m_x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box,
                                                QStringLiteral("key"), QStringLiteral("Return")});
            waitForWindowGone(refusal, remaining(10000));
            // A moment for the index before the next try.
            if (waitForExit(remaining(1000)))
                return true;
            continue;
        }
        // On a loaded machine a key can get lost while the window is still
        // being activated: alt+F4 goes again every ten seconds while the
        // program runs and shows no box.
        const QString main = waitForWindow(QStringLiteral("Quarvo"), 2000);
        if (!main.isEmpty())
            m_x.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main,
                                                QStringLiteral("key"), QStringLiteral("alt+F4")});
        waitUntil([&] { return !isRunning() || !waitForWindow(refusal, 0).isEmpty(); }, remaining(10000));
        if (!isRunning())
            return waitForExit(5000);
    } while (!deadline.hasExpired());
    // What the program shows instead of ending, for the test's report.
    screenshot(screenshotFile(QStringLiteral("quit_not_ended_%1.png").arg(m_program.processId())));
    m_program.kill();
    m_program.waitForFinished(5000);
    return false;
}

bool ProgramUnderTest::waitForExit(int ms)
{
    return waitUntil([&] { return m_program.state() == QProcess::NotRunning; }, ms);
}

int ProgramUnderTest::exitCode() const
{
    return m_program.exitStatus() == QProcess::NormalExit ? m_program.exitCode() : -1;
}

QString ProgramUnderTest::output()
{
    m_output += QString::fromUtf8(m_program.readAllStandardOutput());
    return m_output;
}

QString recordOpenedFiles(ProgramUnderTest &program, const QStringList &mimeTypes)
{
    const QString opener = program.homeFile(QStringLiteral("bin/xdg-open"));
    const QString opened = program.homeFile(QStringLiteral("opened.txt"));
    QByteArray defaults = "[Default Applications]\n";
    for (const QString &mime : mimeTypes)
        defaults += mime.toUtf8() + "=recorder.desktop\n";
    if (!writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + QFile::encodeName(opened) + "\"\n")
        || !QFile(opener).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || !writeFile(program.homeFile(QStringLiteral(".local/share/applications/recorder.desktop")),
                      "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + QFile::encodeName(opener)
                          + " %f\nMimeType=" + mimeTypes.join(u';').toUtf8() + ";\n")
        || !writeFile(program.homeFile(QStringLiteral(".config/mimeapps.list")), defaults))
        return QString();
    program.environment().insert(QStringLiteral("PATH"), program.homeFile(QStringLiteral("bin")) + u':'
                                                             + program.environment().value(QStringLiteral("PATH")));
    return opened;
}

} // namespace e2e
