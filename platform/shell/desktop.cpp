#include "platform/shell/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QDirIterator>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace shell {

QString runForOutput(const QString &program, const QStringList &arguments, int timeoutMs, bool *ok)
{
    if (ok)
        *ok = false;
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        return QString();
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));   // parsable output
    p.setProcessEnvironment(env);
    p.start(exe, arguments, QIODevice::ReadOnly);
    if (!p.waitForStarted(timeoutMs))
        return QString();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return QString();
    }
    if (ok)
        *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

bool runIntoFile(const QString &program, const QStringList &arguments, const QString &outputFile, int timeoutMs)
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        return false;
    QProcess p;
    p.setStandardOutputFile(outputFile);
    p.start(exe, arguments);
    if (!p.waitForStarted(5000))
        return false;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        QFile::remove(outputFile);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QFile::remove(outputFile);
        return false;
    }
    return true;
}

bool isAddress(const QString &text)
{
    return text.contains(QStringLiteral("://")) || text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive);
}

QString addressProgram(const QString &address)
{
    const qsizetype colon = address.indexOf(u':');
    if (colon <= 0)
        return QString();
    // The browsers xdg-open falls back on (looked up first: no program runs
    // for them), then the desktop's handler of the scheme.
    QStringList browsers = qEnvironmentVariable("BROWSER").split(u':', Qt::SkipEmptyParts);
    for (QString &b : browsers)
        b = b.section(u' ', 0, 0);
    browsers << QStringLiteral("x-www-browser") << QStringLiteral("firefox") << QStringLiteral("iceweasel")
             << QStringLiteral("seamonkey") << QStringLiteral("mozilla") << QStringLiteral("epiphany")
             << QStringLiteral("konqueror") << QStringLiteral("chromium") << QStringLiteral("chromium-browser")
             << QStringLiteral("google-chrome") << QStringLiteral("www-browser") << QStringLiteral("links2")
             << QStringLiteral("elinks") << QStringLiteral("links") << QStringLiteral("lynx") << QStringLiteral("w3m");
    for (const QString &b : browsers) {
        const QString found = b.contains(u'/') ? (QFileInfo(b).isExecutable() ? b : QString())
                                               : QStandardPaths::findExecutable(b);
        if (!found.isEmpty())
            return found;
    }
    const QString handler = defaultApplicationFor(QStringLiteral("x-scheme-handler/") + address.left(colon).toLower());
    return handler.isEmpty() ? QString() : programOfDesktopFile(handler);
}

bool openWithDesktop(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    // Without a program for it xdg-open fails where nobody sees its words.
    if (isAddress(fileName) ? addressProgram(fileName).isEmpty() : associatedProgram(fileName).isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {fileName});
}

QString mimeTypeOf(const QString &fileName)
{
    if (QFileInfo(fileName).isDir())
        return QStringLiteral("inode/directory");
    QMimeDatabase db;
    QMimeType t = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (t.isDefault() && QFileInfo(fileName).isFile())
        t = db.mimeTypeForFile(fileName, QMimeDatabase::MatchContent);
    return t.isDefault() || !t.isValid() ? QString() : t.name();
}

QString fileTypeDescription(const QString &fileName)
{
    QMimeDatabase db;
    const QMimeType t = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!t.isValid() || t.isDefault())
        return QString();
    return t.comment();
}

namespace {

QStringList dataDirs()
{
    QStringList dirs;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QLatin1String("/.local/share");
    dirs << home;
    QString sys = qEnvironmentVariable("XDG_DATA_DIRS");
    if (sys.isEmpty())
        sys = QStringLiteral("/usr/local/share:/usr/share");
    dirs << sys.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return dirs;
}

// The .desktop file for an id: "a-b.desktop" may live as applications/a/b.desktop.
QString desktopFilePath(const QString &desktopId)
{
    for (const QString &dir : dataDirs()) {
        const QString apps = dir + QLatin1String("/applications/");
        QString candidate = apps + desktopId;
        if (QFileInfo(candidate).isFile())
            return candidate;
        QString nested = desktopId;
        while (nested.contains(QLatin1Char('-'))) {
            nested.replace(nested.indexOf(QLatin1Char('-')), 1, QLatin1Char('/'));
            if (QFileInfo(apps + nested).isFile())
                return apps + nested;
        }
    }
    return QString();
}

// First word of an Exec line, with the quoting rules of the desktop entry format.
QString firstExecWord(const QString &exec)
{
    QString word;
    bool quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c.isSpace()) {
            if (!word.isEmpty())
                break;
        } else {
            word += c;
        }
    }
    return word;
}

} // namespace

QString defaultApplicationFor(const QString &mimeType)
{
    if (mimeType.isEmpty())
        return QString();
    const QString id = runForOutput(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    return id.section(QLatin1Char('\n'), 0, 0).trimmed();
}

QHash<QString, QString> desktopEntryKeys(const QString &path)
{
    QHash<QString, QString> keys;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QTextStream in(&f);
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inEntry && eq > 0)
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

QString programOfDesktopFile(const QString &desktopId)
{
    const QString path = desktopFilePath(desktopId);
    if (path.isEmpty())
        return QString();
    const QString word = firstExecWord(desktopEntryKeys(path).value(QStringLiteral("Exec")));
    if (word.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(word))
        return word;
    const QString found = QStandardPaths::findExecutable(word);
    return found.isEmpty() ? word : found;
}


QList<DesktopApplication> applicationsFor(const QString &mimeType)
{
    QList<DesktopApplication> found;
    if (mimeType.isEmpty())
        return found;
    QSet<QString> seen;
    for (const QString &dir : dataDirs()) {
        const QString apps = dir + QLatin1String("/applications/");
        QDirIterator it(apps, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString id = path.mid(apps.size()).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            seen.insert(id);
            const QHash<QString, QString> entry = desktopEntryKeys(path);
            if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true")
                || entry.value(QStringLiteral("NoDisplay")) == QLatin1String("true"))
                continue;
            if (!entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(mimeType))
                continue;
            const QString program = programOfDesktopFile(id);
            if (program.isEmpty())
                continue;
            found.append({id, entry.value(QStringLiteral("Name"), id), program});
        }
    }
    const QString defaultId = defaultApplicationFor(mimeType);
    std::stable_sort(found.begin(), found.end(), [&](const DesktopApplication &a, const DesktopApplication &b) {
        const bool aDefault = a.DesktopId == defaultId, bDefault = b.DesktopId == defaultId;
        if (aDefault != bDefault)
            return aDefault;
        return a.Name.localeAwareCompare(b.Name) < 0;
    });
    return found;
}

QString associatedProgram(const QString &fileName)
{
    if (fileName.isEmpty())
        return QString();
    const QString desktopId = defaultApplicationFor(mimeTypeOf(fileName));
    return desktopId.isEmpty() ? QString() : programOfDesktopFile(desktopId);
}

namespace {

// XDG user folder from user-dirs.dirs (XDG_TEMPLATES_DIR="$HOME/Vorlagen").
QString userDir(const char *key)
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QLatin1String("/.config");
    QFile f(config + QLatin1String("/user-dirs.dirs"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString prefix = QLatin1String(key) + QLatin1Char('=');
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.startsWith(prefix))
            continue;
        QString value = line.mid(prefix.size());
        if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')) && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        value.replace(QLatin1String("$HOME"), QDir::homePath());
        return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
    }
    return QString();
}

} // namespace

QString knownFolder(KnownFolder which)
{
    const auto std = [](QStandardPaths::StandardLocation l) {
        const QString p = QStandardPaths::writableLocation(l);
        return p.isEmpty() ? QString() : QDir::cleanPath(p);
    };
    switch (which) {
    case KnownFolder::Desktop: return std(QStandardPaths::DesktopLocation);
    case KnownFolder::Documents: return std(QStandardPaths::DocumentsLocation);
    case KnownFolder::Templates: {
        const QString t = userDir("XDG_TEMPLATES_DIR");
        return t.isEmpty() ? QDir::homePath() + QLatin1String("/Templates") : t;
    }
    case KnownFolder::Applications: return std(QStandardPaths::ApplicationsLocation);
    case KnownFolder::Pictures: return std(QStandardPaths::PicturesLocation);
    case KnownFolder::Music: return std(QStandardPaths::MusicLocation);
    case KnownFolder::Videos: return std(QStandardPaths::MoviesLocation);
    case KnownFolder::Downloads: return std(QStandardPaths::DownloadLocation);
    case KnownFolder::Home: return QDir::homePath();
    case KnownFolder::Config: return std(QStandardPaths::GenericConfigLocation);
    case KnownFolder::Data: return std(QStandardPaths::GenericDataLocation);
    case KnownFolder::Cache: return std(QStandardPaths::GenericCacheLocation);
    case KnownFolder::Autostart: return std(QStandardPaths::GenericConfigLocation) + QLatin1String("/autostart");
    }
    return QString();
}

QString defaultPrinter()
{
    // lpoptions -d prints the user's options of the default destination; the
    // name itself comes from lpstat -d ("...: <name>").
    const QString out = runForOutput(QStringLiteral("lpstat"), {QStringLiteral("-d")}, 3000);
    const int colon = out.lastIndexOf(QLatin1Char(':'));
    if (colon < 0 || out.startsWith(QLatin1String("no system default"), Qt::CaseInsensitive))
        return QString();
    return out.mid(colon + 1).trimmed();
}

bool setDefaultPrinter(const QString &name)
{
    if (name.isEmpty())
        return false;
    bool ok = false;
    runForOutput(QStringLiteral("lpoptions"), {QStringLiteral("-d"), name}, 5000, &ok);
    return ok;
}

bool playSoundFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    for (const char *player : {"paplay", "pw-play", "aplay"}) {
        if (QStandardPaths::findExecutable(QLatin1String(player)).isEmpty())
            continue;
        bool ok = false;
        runForOutput(QLatin1String(player), {fileName}, 60000, &ok);
        if (ok)
            return true;
    }
    return false;
}

} // namespace shell

namespace shell {

namespace {

// The theme a desktop chose (GNOME keeps it in its settings), else the
// standard one; asked once.
QString userSoundTheme()
{
    static const QString theme = [] {
        QString t;
        if (!QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
            t = runForOutput(QStringLiteral("gsettings"),
                             {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.sound"), QStringLiteral("theme-name")},
                             1000);
        t.remove(QLatin1Char('\''));
        return t.isEmpty() ? QStringLiteral("freedesktop") : t;
    }();
    return theme;
}

QStringList soundDirs()
{
    QStringList dirs;
    for (const QString &d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dirs << d + QStringLiteral("/sounds");
    return dirs;
}

// The themes to look in: the theme, what it inherits (index.theme), last "freedesktop".
QStringList themeChain(const QString &theme, const QStringList &dirs)
{
    QStringList chain;
    QStringList todo{theme};
    while (!todo.isEmpty() && chain.size() < 16) {
        const QString t = todo.takeFirst().trimmed();
        if (t.isEmpty() || t.contains(QLatin1Char('/')) || chain.contains(t))
            continue;
        chain << t;
        for (const QString &d : dirs) {
            QFile index(d + QLatin1Char('/') + t + QStringLiteral("/index.theme"));
            if (!index.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            QTextStream in(&index);
            while (!in.atEnd()) {
                const QString line = in.readLine().trimmed();
                if (line.startsWith(QLatin1String("Inherits="))) {
                    todo << line.mid(9).split(QLatin1Char(','));
                    break;
                }
            }
            break;
        }
    }
    if (!chain.contains(QLatin1String("freedesktop")))
        chain << QStringLiteral("freedesktop");
    return chain;
}

ThemeSoundHandler &soundHandler()
{
    static ThemeSoundHandler h;
    return h;
}

} // namespace

QString themeSoundFile(const QString &name, const QString &theme)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return QString();
    const QStringList dirs = soundDirs();
    const QStringList chain = themeChain(theme.isEmpty() ? QStringLiteral("freedesktop") : theme, dirs);
    for (QString n = name; !n.isEmpty();) {
        for (const QString &t : chain)
            for (const QString &d : dirs)
                for (const char *ending : {".oga", ".ogg", ".wav"}) {
                    const QString f = d + QLatin1Char('/') + t + QStringLiteral("/stereo/") + n + QLatin1String(ending);
                    if (QFileInfo(f).isFile())
                        return f;
                }
        const qsizetype dash = n.lastIndexOf(QLatin1Char('-'));
        n = dash > 0 ? n.left(dash) : QString();
    }
    return QString();
}

ThemeSoundHandler setThemeSoundHandler(ThemeSoundHandler handler)
{
    ThemeSoundHandler old = std::move(soundHandler());
    soundHandler() = std::move(handler);
    return old;
}

void playThemeSound(const QString &name)
{
    if (soundHandler()) {
        soundHandler()(name);
        return;
    }
    // The file of each name is looked up once; a sound still playing is not cut off.
    static QHash<QString, QString> files;
    static QPointer<QProcess> player;   // goes with the application
    if (player && player->state() != QProcess::NotRunning)
        return;
    const auto known = files.constFind(name);
    const QString file = known != files.cend() ? *known : files[name] = themeSoundFile(name, userSoundTheme());
    if (file.isEmpty())
        return;
    for (const char *program : {"paplay", "pw-play", "aplay"}) {
        const QString exe = QStandardPaths::findExecutable(QLatin1String(program));
        if (exe.isEmpty())
            continue;
        if (!player) {
            player = new QProcess(QCoreApplication::instance());
            player->setStandardOutputFile(QProcess::nullDevice());
            player->setStandardErrorFile(QProcess::nullDevice());
        }
        player->start(exe, {file}, QIODevice::NotOpen);
        return;
    }
}

} // namespace shell
