#include "platform/shell/desktopprograms.h"
#include "platform/shell/desktop.h"

#include <QCache>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QMutex>
#include <QPainter>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>

namespace shell {

namespace {

// ".pdf" for "PDF", "pdf" or ".Pdf": the extensions are keyed in lower case with their dot.
QString extensionKey(const QString &extension)
{
    QString key = extension.toLower();
    if (!key.startsWith(u'.'))
        key.prepend(u'.');
    return key;
}

QStringList splitPath(const QString &value, const QString &fallback)
{
    const QString v = value.isEmpty() ? fallback : value;
    return v.split(u':', Qt::SkipEmptyParts);
}

QStringList xdgDataDirs()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    return QStringList{home} + splitPath(qEnvironmentVariable("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
}

QStringList xdgConfigDirs()
{
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.config");
    return QStringList{home} + splitPath(qEnvironmentVariable("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg"));
}

// The lines of a small text file; longer lines are left out, a larger or
// unreadable file gives none.
QList<QByteArray> readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > TDesktopFileTypes::kMaxFileBytes)
        return {};
    const QByteArray all = f.read(TDesktopFileTypes::kMaxFileBytes + 1);
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        if (end - start <= TDesktopFileTypes::kMaxLineBytes) {
            QByteArray line = all.mid(start, end - start);
            if (line.endsWith('\r'))
                line.chop(1);
            lines << line;
        }
        start = end + 1;
    }
    return lines;
}

// The desktop entry format's escapes in a value (\s \n \t \r \\).
QString unescapeValue(const QByteArray &raw)
{
    const QString v = QString::fromUtf8(raw).trimmed();
    if (!v.contains(u'\\'))
        return v;
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] != u'\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar c = v[++i];
        out += c == u's' ? QChar(u' ') : c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t') : c == u'r' ? QChar(u'\r') : c;
    }
    return out;
}

// "de_DE" and "de" for a German user.
QStringList localeKeys()
{
    const QString name = QLocale().name();
    QStringList keys{name};
    if (name.contains(u'_'))
        keys << name.section(u'_', 0, 0);
    return keys;
}

// The arguments of an Exec line: words split at blanks, double quotes
// holding blanks, a backslash in quotes escaping the next character.
QStringList execArguments(const QString &exec)
{
    QStringList args;
    QString word;
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size())
                word += exec[++i];
            else if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u'"') {
            quoted = inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                args << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        args << word;
    return args;
}

// One argument with its field codes replaced; an argument that held only
// a dropped code is gone (empty result and dropped set).
QString replaceFieldCodes(const QString &arg, bool &dropped)
{
    QString out;
    dropped = false;
    bool hadCode = false;
    for (qsizetype i = 0; i < arg.size(); ++i) {
        if (arg[i] != u'%' || i + 1 == arg.size()) {
            out += arg[i];
            continue;
        }
        const QChar code = arg[++i];
        hadCode = true;
        if (code == u'%')
            out += u'%';
        else if (QStringLiteral("fFuU").contains(code))
            out += QStringLiteral("%1");
        // %i %c %k and the deprecated %d %D %n %N %v %m stand for nothing here
    }
    dropped = hadCode && out.isEmpty();
    return out;
}

} // namespace

DesktopCommandLine SplitDesktopExec(const QString &exec)
{
    DesktopCommandLine line;
    const QStringList args = execArguments(exec);
    if (args.isEmpty())
        return line;
    bool dropped = false;
    line.Program = replaceFieldCodes(args.first(), dropped);
    if (!line.Program.isEmpty() && !QDir::isAbsolutePath(line.Program)) {
        const QString found = QStandardPaths::findExecutable(line.Program);
        if (!found.isEmpty())
            line.Program = found;
    }
    QStringList params;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString p = replaceFieldCodes(args[i], dropped);
        if (dropped)
            continue;
        params << (p.contains(u' ') || p.isEmpty() ? u'"' + p + u'"' : p);
    }
    line.Parameters = params.join(u' ');
    return line;
}

void TDesktopFileTypes::Load()
{
    *this = TDesktopFileTypes();
    m_dataDirs = xdgDataDirs();
    for (const QString &dir : m_dataDirs)
        readGlobs(dir + QStringLiteral("/mime/globs2"));
    m_extensions = m_typeOfExt.keys();
    for (QString &ext : m_extensions)
        ext = m_typeOfExt.value(ext).section(u'\n', 1);   // the spelling of the glob
    for (auto it = m_typeOfExt.begin(); it != m_typeOfExt.end(); ++it)
        it.value() = it.value().section(u'\n', 0, 0);
    std::sort(m_extensions.begin(), m_extensions.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    for (const QString &dir : m_dataDirs)
        readEntries(dir + QStringLiteral("/applications/"));
    QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
    for (const QString &dir : xdgConfigDirs()) {
        for (const QString &desktop : desktops.split(u':', Qt::SkipEmptyParts))
            readDefaults(dir + u'/' + desktop + QStringLiteral("-mimeapps.list"), true);
        readDefaults(dir + QStringLiteral("/mimeapps.list"), true);
    }
    for (const QString &dir : m_dataDirs)
        readDefaults(dir + QStringLiteral("/applications/mimeapps.list"), true);
    for (const QString &dir : m_dataDirs) {
        readDefaults(dir + QStringLiteral("/applications/defaults.list"), false);
        readDefaults(dir + QStringLiteral("/applications/mimeinfo.cache"), false);
    }

    const QDir templates(knownFolder(KnownFolder::Templates));
    if (!templates.path().isEmpty() && templates.exists()) {
        for (const QFileInfo &fi : templates.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
            if (fi.suffix().isEmpty())
                continue;
            const QString ext = u'.' + fi.suffix();
            const QString key = ext.toLower();
            // an exact match of the letter case goes before another spelling
            if (!m_templates.contains(key) || ext == key)
                m_templates.insert(key, fi.absoluteFilePath());
        }
    }

    for (const QString &dir : m_dataDirs) {
        readIconNames(dir + QStringLiteral("/mime/icons"), m_icons);
        readIconNames(dir + QStringLiteral("/mime/generic-icons"), m_genericIcons);
    }
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != QLatin1String("hicolor"))
        m_themes << theme;
    m_themes << QStringLiteral("hicolor");
}

void TDesktopFileTypes::readGlobs(const QString &file)
{
    // "weight:type:glob[:flags]"; a glob of the first folder that names it wins
    QHash<QString, QString> fromThisFile;
    QHash<QString, int> weights;
    for (const QByteArray &raw : readLines(file)) {
        if (raw.startsWith('#'))
            continue;
        const QList<QByteArray> parts = raw.split(':');
        if (parts.size() < 3)
            continue;
        bool ok = false;
        const int weight = parts[0].toInt(&ok);
        const QString type = QString::fromUtf8(parts[1]).trimmed();
        const QString glob = QString::fromUtf8(parts[2]);
        if (!ok || type.isEmpty() || !type.contains(u'/') || !glob.startsWith(QLatin1String("*.")) || glob.size() < 3)
            continue;
        const QString ext = glob.mid(1);
        static const QRegularExpression wildcard(QStringLiteral("[*?\\[\\]\\s]"));
        if (ext.indexOf(wildcard) >= 0)
            continue;
        const QString key = ext.toLower();
        if (m_typeOfExt.contains(key) && !fromThisFile.contains(key))
            continue;
        if (fromThisFile.contains(key) && weights.value(key) >= weight)
            continue;
        fromThisFile.insert(key, type);
        weights.insert(key, weight);
        m_typeOfExt.insert(key, type + u'\n' + ext);
    }
}

void TDesktopFileTypes::readEntries(const QString &apps)
{
    if (!QFileInfo(apps).isDir())
        return;
    QStringList paths;
    QDirIterator it(apps, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    std::sort(paths.begin(), paths.end());
    const QStringList languages = localeKeys();
    for (const QString &path : paths) {
        const QString id = path.mid(apps.size()).replace(u'/', u'-');
        if (m_entries.contains(id))
            continue;   // a folder before this one has it, or hides it
        DesktopEntry e;
        e.Id = id;
        e.FilePath = path;
        bool inEntry = false, hidden = false, application = false;
        int nameRank = 99;
        for (const QByteArray &line : readLines(path)) {
            if (line.startsWith('[')) {
                inEntry = line.trimmed() == "[Desktop Entry]";
                continue;
            }
            const qsizetype eq = line.indexOf('=');
            if (!inEntry || eq <= 0)
                continue;
            const QByteArray key = line.left(eq).trimmed();
            const QByteArray value = line.mid(eq + 1);
            if (key == "Type")
                application = value.trimmed() == "Application";
            else if (key == "Exec")
                e.Exec = unescapeValue(value);
            else if (key == "Icon")
                e.Icon = unescapeValue(value);
            else if (key == "Hidden")
                hidden = value.trimmed() == "true";
            else if (key == "NoDisplay")
                e.NoDisplay = value.trimmed() == "true";
            else if (key == "MimeType")
                e.MimeTypes = unescapeValue(value).split(u';', Qt::SkipEmptyParts);
            else if (key == "Name" && nameRank > 2) {
                e.Name = unescapeValue(value);
                nameRank = 2;
            } else if (key.startsWith("Name[") && key.endsWith(']')) {
                const QString lang = QString::fromUtf8(key.mid(5, key.size() - 6));
                const int rank = int(languages.indexOf(lang));
                if (rank >= 0 && rank < nameRank) {
                    e.Name = unescapeValue(value);
                    nameRank = rank;
                }
            }
        }
        if (hidden || !application) {
            m_entries.insert(id, DesktopEntry{id, path, {}, {}, {}, {}, true});   // hides the id further down
            continue;
        }
        if (e.Name.isEmpty())
            e.Name = QFileInfo(path).completeBaseName();
        for (const QString &type : std::as_const(e.MimeTypes))
            m_entriesOfType[type.trimmed()] << id;
        m_entries.insert(id, e);
    }
}

void TDesktopFileTypes::readDefaults(const QString &file, bool mimeappsList)
{
    // what xdg-mime reads: the default groups, in the order of the files
    enum { None, Default, Removed } group = None;
    for (const QByteArray &raw : readLines(file)) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            group = line == "[Default Applications]" || line == "[MIME Cache]" ? Default
                    : line == "[Removed Associations]" && mimeappsList       ? Removed
                                                                               : None;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (group == None || eq <= 0)
            continue;
        const QString type = QString::fromUtf8(line.left(eq)).trimmed();
        QStringList ids = QString::fromUtf8(line.mid(eq + 1)).split(u';', Qt::SkipEmptyParts);
        for (QString &id : ids)
            id = id.trimmed();
        if (group == Removed) {
            m_removed[type] << ids;
            continue;
        }
        QStringList &list = m_defaults[type];
        for (const QString &id : std::as_const(ids))
            if (!list.contains(id) && !m_removed.value(type).contains(id))
                list.append(id);
    }
}

void TDesktopFileTypes::readIconNames(const QString &file, QHash<QString, QString> &names)
{
    for (const QByteArray &line : readLines(file)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QString type = QString::fromUtf8(line.left(colon)).trimmed();
        if (!names.contains(type))
            names.insert(type, QString::fromUtf8(line.mid(colon + 1)).trimmed());
    }
}

QString TDesktopFileTypes::MimeTypeOf(const QString &extension) const
{
    return m_typeOfExt.value(extensionKey(extension));
}

QString TDesktopFileTypes::Comment(const QString &mimeType) const
{
    const auto cached = m_comments.constFind(mimeType);
    if (cached != m_comments.cend())
        return *cached;
    QString comment;
    const QStringList languages = localeKeys();
    for (const QString &dir : m_dataDirs) {
        QFile f(dir + QStringLiteral("/mime/") + mimeType + QStringLiteral(".xml"));
        if (mimeType.contains(QLatin1String("..")) || !f.open(QIODevice::ReadOnly) || f.size() > kMaxFileBytes)
            continue;
        QXmlStreamReader xml(&f);
        int rank = 99;
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
            if (!xml.isStartElement() || xml.name() != QLatin1String("comment"))
                continue;
            const QString lang = xml.attributes().value(QStringLiteral("xml:lang")).toString();
            const int r = lang.isEmpty() ? 50 : int(languages.indexOf(lang));
            const QString value = xml.readElementText().simplified();
            if (r >= 0 && r < rank && !value.isEmpty()) {
                comment = value;
                rank = r;
            }
        }
        if (!comment.isEmpty())
            break;
    }
    m_comments.insert(mimeType, comment);
    return comment;
}

QString TDesktopFileTypes::DefaultDesktopId(const QString &mimeType) const
{
    const QStringList removed = m_removed.value(mimeType);
    const auto usable = [&](const QString &id) {
        const DesktopEntry *e = Entry(id);
        return e && !e->Exec.isEmpty() && !removed.contains(id);
    };
    for (const QString &id : m_defaults.value(mimeType))
        if (usable(id))
            return id;
    for (const QString &id : m_entriesOfType.value(mimeType))
        if (usable(id))
            return id;
    return QString();
}

const DesktopEntry *TDesktopFileTypes::Entry(const QString &desktopId) const
{
    const auto it = m_entries.constFind(desktopId);
    return it == m_entries.cend() || it->Name.isEmpty() ? nullptr : &*it;
}

QString TDesktopFileTypes::TemplateFile(const QString &extension) const
{
    return m_templates.value(extensionKey(extension));
}

QString TDesktopFileTypes::MimeIconName(const QString &mimeType) const
{
    QString name = m_icons.value(mimeType);
    if (name.isEmpty())
        name = QString(mimeType).replace(u'/', u'-');
    return name;
}

QString TDesktopFileTypes::IconFile(const QString &iconName, int size) const
{
    if (iconName.isEmpty() || iconName.contains(QLatin1String("..")))
        return QString();
    if (QDir::isAbsolutePath(iconName))
        return QFileInfo(iconName).isFile() ? iconName : QString();
    const QString cacheKey = iconName + u'@' + QString::number(size);
    const auto cached = m_iconFiles.constFind(cacheKey);
    if (cached != m_iconFiles.cend())
        return *cached;
    if (!m_iconIndexBuilt)
        buildIconIndex();
    // the user's theme before "hicolor"; the size asked for, then a scalable
    // picture, then the nearest size
    QString found;
    int best = INT_MAX;
    for (const IconFileEntry &e : m_iconIndex.value(iconName)) {
        const int score = e.theme * 100000 + (e.size == size ? 0 : e.size == 0 ? 1 : 2 + qAbs(e.size - size));
        if (score < best) {
            best = score;
            found = e.path;
        }
    }
    for (qsizetype i = 0; found.isEmpty() && i < m_dataDirs.size(); ++i)
        for (const char *suffix : {".png", ".svg", ".xpm"}) {
            const QString file = m_dataDirs[i] + QStringLiteral("/pixmaps/") + iconName + QLatin1String(suffix);
            if (QFileInfo(file).isFile()) {
                found = file;
                break;
            }
        }
    m_iconFiles.insert(cacheKey, found);
    return found;
}

void TDesktopFileTypes::buildIconIndex() const
{
    m_iconIndexBuilt = true;
    static const QStringList suffixes{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("xpm")};
    for (int theme = 0; theme < m_themes.size(); ++theme) {
        for (const QString &dir : m_dataDirs) {
            const QString base = dir + QStringLiteral("/icons/") + m_themes[theme] + u'/';
            if (!QFileInfo(base).isDir())
                continue;
            QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QFileInfo fi = it.fileInfo();
                if (!suffixes.contains(fi.suffix()))
                    continue;
                // "16x16/apps/x.png", "apps/16/x.png" or "scalable/apps/x.svg"
                int size = -1;
                for (const QString &part : path.mid(base.size()).split(u'/')) {
                    bool ok = false;
                    const int n = part.section(u'x', 0, 0).section(u'@', 0, 0).toInt(&ok);
                    if (ok && n > 0) {
                        size = n;
                        break;
                    }
                    if (part == QLatin1String("scalable"))
                        size = 0;
                }
                if (size >= 0)
                    m_iconIndex[fi.completeBaseName()].append({theme, size, path});
            }
        }
    }
}

namespace {

// Pictures decoded before, by file, size asked for, and the file's size and
// time of change: a page that shows the same programs again decodes nothing,
// and a changed file is read anew. At most a few megabytes are kept.
struct IconCacheKey
{
    QString file;
    int size;
    qint64 bytes;
    qint64 changed;
    bool operator==(const IconCacheKey &o) const
    {
        return size == o.size && bytes == o.bytes && changed == o.changed && file == o.file;
    }
};

size_t qHash(const IconCacheKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.file, k.size, k.bytes, k.changed);
}

QMutex iconCacheLock;
QCache<IconCacheKey, QImage> &iconCache()
{
    static QCache<IconCacheKey, QImage> cache(8 * 1024 * 1024);
    return cache;
}

QImage decodeIcon(const QString &file, int size);

} // namespace

QImage TDesktopFileTypes::LoadIcon(const QString &file, int size)
{
    const QFileInfo fi(file);
    if (file.isEmpty() || !fi.isFile() || fi.size() > kMaxIconBytes)
        return QImage();
    const IconCacheKey key{fi.absoluteFilePath(), size, fi.size(), fi.lastModified().toMSecsSinceEpoch()};
    {
        QMutexLocker locked(&iconCacheLock);
        if (const QImage *known = iconCache().object(key))
            return *known;
    }
    const QImage image = decodeIcon(file, size);
    QMutexLocker locked(&iconCacheLock);
    iconCache().insert(key, new QImage(image), int(qMax<qint64>(1, image.sizeInBytes())));
    return image;
}

namespace {

QImage decodeIcon(const QString &file, int size)
{
    QImageReader reader(file);
    const QSize native = reader.size();
    // a picture that claims to be enormous is not decoded
    if (native.isValid() && qint64(native.width()) * native.height() > 4096LL * 4096)
        return QImage();
    if (native.isValid() && native != QSize(size, size))
        reader.setScaledSize(native.scaled(size, size, Qt::KeepAspectRatio));
    else if (!native.isValid())
        reader.setScaledSize(QSize(size, size));
    const QImage picture = reader.read();
    if (picture.isNull())
        return QImage();
    if (picture.size() == QSize(size, size))
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.drawImage(0, 0, picture);
    return image;
}

} // namespace

} // namespace shell

namespace shell {

bool ShowFileProperties(const QString &file)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    bool ok = false;
    runForOutput(QStringLiteral("dbus-send"),
                 {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--reply-timeout=3000"),
                  QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                  QStringLiteral("org.freedesktop.FileManager1.ShowItemProperties"),
                  QStringLiteral("array:string:") + QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(),
                  QStringLiteral("string:")},
                 5000, &ok);
    return ok;
}

} // namespace shell
