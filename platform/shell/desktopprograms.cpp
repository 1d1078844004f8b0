#include "platform/shell/desktopprograms.h"
#include "platform/shell/desktop.h"
#include "platform/shell/desktopcache.h"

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
    desktopcache::countFileRead();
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

namespace {

// The caches of what was read from the desktop's files (desktopcache.h): the
// globs of all MIME folders merged; each desktop entry and each applications
// folder; each defaults list; the templates folder; each icon-name list; each
// type's description; each icon theme's index.
using TypeFile = TDesktopFileTypes::TypeFile;

struct GlobsValue
{
    QHash<QString, QString> typeOfExt;   // lower-case ".ext" -> type
    QStringList extensions;              // as written, sorted without regard to case
};

struct ParsedEntry
{
    DesktopEntry entry;
    bool hides = false;   // hidden, or no application: the id is hidden further down
};
using FolderEntries = QList<std::shared_ptr<const ParsedEntry>>;   // in the order of their paths

struct DefaultsLine
{
    bool removed = false;   // from [Removed Associations]
    QString type;
    QStringList ids;
};

desktopcache::Cache<GlobsValue> globsCache;
desktopcache::Cache<ParsedEntry> entryCache;
desktopcache::Cache<FolderEntries> folderEntriesCache;
desktopcache::Cache<QList<DefaultsLine>> defaultsCache;
desktopcache::Cache<QHash<QString, QString>> templatesCache;
desktopcache::Cache<QHash<QString, QString>> iconNamesCache;
desktopcache::Cache<TypeFile> typeFileCache;
desktopcache::Cache<QSet<QString>> pixmapsCache;

// The names of the files of a pixmaps folder (not its sub-folders).
QSet<QString> readPixmapNames(desktopcache::Sources &sources, const QString &folder)
{
    QSet<QString> names;
    if (!sources.add(folder).dir)
        return names;
    desktopcache::countFileRead();
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        names.insert(name);
    return names;
}


// The description of a MIME type's file in the first of languages it has,
// else the one without a language; and the extensions of its simple globs.
TypeFile readTypeFile(const QString &file, const QStringList &languages)
{
    TypeFile type;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > TDesktopFileTypes::kMaxFileBytes)
        return type;
    desktopcache::countFileRead();
    QXmlStreamReader xml(&f);
    int rank = 99;
    QList<std::pair<int, QString>> globs;   // weight, extension as listed
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("glob")) {
            const QString pattern = xml.attributes().value(QStringLiteral("pattern")).toString();
            bool ok = false;
            int weight = xml.attributes().value(QStringLiteral("weight")).toInt(&ok);
            if (!ok)
                weight = 50;
            static const QRegularExpression simple(QStringLiteral("^\\*\\.[^*?\\[\\]\\s]+$"));
            if (simple.match(pattern).hasMatch())
                globs.append({weight, pattern.mid(1)});
            continue;
        }
        if (xml.name() != QLatin1String("comment"))
            continue;
        const QString lang = xml.attributes().value(QStringLiteral("xml:lang")).toString();
        const int r = lang.isEmpty() ? 50 : int(languages.indexOf(lang));
        const QString value = xml.readElementText().simplified();
        if (r >= 0 && r < rank && !value.isEmpty()) {
            type.comment = value;
            rank = r;
        }
    }
    std::stable_sort(globs.begin(), globs.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &glob : std::as_const(globs))
        type.extensions << glob.second;
    return type;
}

// The lines of a desktop file as its reader's source.
QList<QByteArray> readSourceLines(desktopcache::Sources &sources, const QString &path)
{
    if (!sources.add(path).exists)
        return {};
    return readLines(path);
}

GlobsValue readAllGlobs(desktopcache::Sources &sources, const QStringList &dataDirs)
{
    // "weight:type:glob[:flags]"; a glob of the first folder that names it wins
    GlobsValue value;
    QHash<QString, QString> typeAndGlob;   // lower-case ".ext" -> type "\n" glob as written
    for (const QString &dir : dataDirs) {
        QHash<QString, int> weights;   // of the globs from this file
        for (const QByteArray &raw : readSourceLines(sources, dir + QStringLiteral("/mime/globs2"))) {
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
            const auto thisFile = weights.constFind(key);
            if (thisFile == weights.cend() ? typeAndGlob.contains(key) : *thisFile >= weight)
                continue;
            weights.insert(key, weight);
            typeAndGlob.insert(key, type + u'\n' + ext);
        }
    }
    value.extensions.reserve(typeAndGlob.size());
    for (auto it = typeAndGlob.cbegin(); it != typeAndGlob.cend(); ++it) {
        value.extensions << it.value().section(u'\n', 1);   // the spelling of the glob
        value.typeOfExt.insert(it.key(), it.value().section(u'\n', 0, 0));
    }
    std::sort(value.extensions.begin(), value.extensions.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return value;
}

ParsedEntry readEntry(desktopcache::Sources &sources, const QString &path, const QString &id, const QStringList &languages)
{
    ParsedEntry parsed;
    DesktopEntry &e = parsed.entry;
    e.Id = id;
    e.FilePath = path;
    bool inEntry = false, hidden = false, application = false;
    int nameRank = 99;
    for (const QByteArray &line : readSourceLines(sources, path)) {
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
        else if (key == "Terminal")
            e.Terminal = value.trimmed() == "true";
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
        parsed.entry = DesktopEntry{id, path, {}, {}, {}, {}, true};
        parsed.hides = true;
    } else if (e.Name.isEmpty()) {
        e.Name = QFileInfo(path).completeBaseName();
    } else {
        e.NameGiven = true;
    }
    return parsed;
}

// The entries of an applications folder and its sub-folders; an entry file
// that did not change since it was read last is not read again.
FolderEntries readFolderEntries(desktopcache::Sources &sources, const QString &apps, const QStringList &languages)
{
    FolderEntries entries;
    if (!sources.add(apps).dir)
        return entries;
    QStringList paths;
    QDirIterator it(apps, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isDir()) {
            if (!fi.isSymLink())
                sources.add(path);   // a file added or removed there changes it
        } else if (path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) {
            paths << path;
        }
    }
    desktopcache::countFileRead();
    std::sort(paths.begin(), paths.end());
    const QString langKey = languages.join(u',');
    for (const QString &path : std::as_const(paths)) {
        const QString id = path.mid(apps.size()).replace(u'/', u'-');
        sources.add(path);
        entries << entryCache.get(path + u'|' + langKey,
                                  [&](desktopcache::Sources &own) { return readEntry(own, path, id, languages); });
    }
    return entries;
}

QList<DefaultsLine> readDefaultsLines(desktopcache::Sources &sources, const QString &file)
{
    // what xdg-mime reads: the default groups, in the order of the files
    QList<DefaultsLine> lines;
    enum { None, Default, Removed } group = None;
    for (const QByteArray &raw : readSourceLines(sources, file)) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            group = line == "[Default Applications]" || line == "[MIME Cache]" ? Default
                    : line == "[Removed Associations]"                        ? Removed
                                                                               : None;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (group == None || eq <= 0)
            continue;
        DefaultsLine d;
        d.removed = group == Removed;
        d.type = QString::fromUtf8(line.left(eq)).trimmed();
        d.ids = QString::fromUtf8(line.mid(eq + 1)).split(u';', Qt::SkipEmptyParts);
        for (QString &id : d.ids)
            id = id.trimmed();
        lines << d;
    }
    return lines;
}

QHash<QString, QString> readTemplates(desktopcache::Sources &sources, const QString &folder)
{
    QHash<QString, QString> templates;   // lower-case ".ext" -> file
    if (folder.isEmpty() || !sources.add(folder).dir)
        return templates;
    desktopcache::countFileRead();
    // the folder shows files added, removed and renamed; what a template
    // holds is read only when a document is made from it
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        if (fi.suffix().isEmpty())
            continue;
        const QString ext = u'.' + fi.suffix();
        const QString key = ext.toLower();
        // an exact match of the letter case goes before another spelling
        if (!templates.contains(key) || ext == key)
            templates.insert(key, fi.absoluteFilePath());
    }
    return templates;
}

QHash<QString, QString> readIconNameList(desktopcache::Sources &sources, const QString &file)
{
    QHash<QString, QString> names;
    for (const QByteArray &line : readSourceLines(sources, file)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QString type = QString::fromUtf8(line.left(colon)).trimmed();
        if (!names.contains(type))
            names.insert(type, QString::fromUtf8(line.mid(colon + 1)).trimmed());
    }
    return names;
}

} // namespace

void TDesktopFileTypes::Load()
{
    *this = TDesktopFileTypes();
    m_stampMemo = std::make_shared<desktopcache::StampMemo>();
    m_dataDirs = xdgDataDirs();
    const QString dirsKey = m_dataDirs.join(u':');
    {
        const auto globs = globsCache.get(dirsKey, [this](desktopcache::Sources &s) { return readAllGlobs(s, m_dataDirs); });
        m_typeOfExt = globs->typeOfExt;
        m_extensions = globs->extensions;
    }

    const QStringList languages = localeKeys();
    const QString langKey = languages.join(u',');
    for (const QString &dir : std::as_const(m_dataDirs)) {
        const QString apps = dir + QStringLiteral("/applications/");
        const auto entries = folderEntriesCache.get(
            apps + u'|' + langKey, [&](desktopcache::Sources &s) { return readFolderEntries(s, apps, languages); });
        for (const auto &parsed : *entries) {
            const DesktopEntry &e = parsed->entry;
            if (m_entries.contains(e.Id))
                continue;   // a folder before this one has it, or hides it
            m_entries.insert(e.Id, e);
            if (!parsed->hides)
                for (const QString &type : e.MimeTypes)
                    m_entriesOfType[type.trimmed()] << e.Id;
        }
    }
    QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
    for (const QString &dir : xdgConfigDirs()) {
        for (const QString &desktop : desktops.split(u':', Qt::SkipEmptyParts))
            readDefaults(dir + u'/' + desktop + QStringLiteral("-mimeapps.list"), true);
        readDefaults(dir + QStringLiteral("/mimeapps.list"), true);
    }
    for (const QString &dir : std::as_const(m_dataDirs))
        readDefaults(dir + QStringLiteral("/applications/mimeapps.list"), true);
    for (const QString &dir : std::as_const(m_dataDirs)) {
        readDefaults(dir + QStringLiteral("/applications/defaults.list"), false);
        readDefaults(dir + QStringLiteral("/applications/mimeinfo.cache"), false);
    }

    const QString templates = knownFolder(KnownFolder::Templates);
    m_templates = *templatesCache.get(templates, [&](desktopcache::Sources &s) { return readTemplates(s, templates); });

    for (const QString &dir : std::as_const(m_dataDirs)) {
        readIconNames(dir + QStringLiteral("/mime/icons"), m_icons);
        readIconNames(dir + QStringLiteral("/mime/generic-icons"), m_genericIcons);
    }
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != QLatin1String("hicolor"))
        m_themes << theme;
    m_themes << QStringLiteral("hicolor");
}

void TDesktopFileTypes::readDefaults(const QString &file, bool mimeappsList)
{
    const auto lines = defaultsCache.get(file, [&](desktopcache::Sources &s) { return readDefaultsLines(s, file); });
    for (const DefaultsLine &d : *lines) {
        if (d.removed) {
            if (mimeappsList)
                m_removed[d.type] << d.ids;
            continue;
        }
        QStringList &list = m_defaults[d.type];
        for (const QString &id : d.ids)
            if (!list.contains(id) && !m_removed.value(d.type).contains(id))
                list.append(id);
    }
}

void TDesktopFileTypes::readIconNames(const QString &file, QHash<QString, QString> &names)
{
    const auto list = iconNamesCache.get(file, [&](desktopcache::Sources &s) { return readIconNameList(s, file); });
    if (names.isEmpty()) {
        names = *list;
        return;
    }
    for (auto it = list->cbegin(); it != list->cend(); ++it)
        if (!names.contains(it.key()))
            names.insert(it.key(), it.value());
}

QString TDesktopFileTypes::MimeTypeOf(const QString &extension) const
{
    return m_typeOfExt.value(extensionKey(extension));
}

const TDesktopFileTypes::TypeFile &TDesktopFileTypes::typeFile(const QString &mimeType) const
{
    const auto cached = m_typeFiles.constFind(mimeType);
    if (cached != m_typeFiles.cend())
        return *cached;
    TypeFile type;
    const QStringList languages = localeKeys();
    const QString langKey = languages.join(u',');
    for (const QString &dir : m_dataDirs) {
        if (mimeType.contains(QLatin1String("..")))
            break;
        // update-mime-database puts each file in place by a rename: the
        // folder of the type's media shows every change
        const QString file = dir + QStringLiteral("/mime/") + mimeType + QStringLiteral(".xml");
        const QString folder = file.left(file.lastIndexOf(u'/'));
        type = *typeFileCache.get(
            file + u'|' + langKey,
            [&](desktopcache::Sources &sources) {
                return sources.add(folder).dir ? readTypeFile(file, languages) : TypeFile();
            },
            m_stampMemo.get());
        if (!type.comment.isEmpty())
            break;
    }
    return *m_typeFiles.insert(mimeType, type);
}

QString TDesktopFileTypes::Comment(const QString &mimeType) const
{
    return typeFile(mimeType).comment;
}

QStringList TDesktopFileTypes::ExtensionsOf(const QString &mimeType) const
{
    return typeFile(mimeType).extensions;
}

QString TDesktopFileTypes::DefaultDesktopId(const QString &mimeType) const
{
    const QStringList removed = m_removed.value(mimeType);
    const auto usable = [&](const QString &id) {
        const DesktopEntry *e = Entry(id);
        return e && !e->Exec.isEmpty() && !e->Terminal && !removed.contains(id);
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
    if (found.isEmpty() && !m_pixmapsListed) {
        m_pixmapsListed = true;
        for (const QString &dir : m_dataDirs) {
            const QString folder = dir + QStringLiteral("/pixmaps/");
            m_pixmapNames << *pixmapsCache.get(folder, [&](desktopcache::Sources &s) { return readPixmapNames(s, folder); });
        }
    }
    for (qsizetype i = 0; found.isEmpty() && i < m_dataDirs.size(); ++i)
        for (const char *suffix : {".png", ".svg", ".xpm"}) {
            const QString name = iconName + QLatin1String(suffix);
            const QString file = m_dataDirs[i] + QStringLiteral("/pixmaps/") + name;
            // a name with a folder is looked for in the file system itself
            if (name.contains(u'/') ? QFileInfo(file).isFile() : m_pixmapNames.value(i).contains(name)) {
                found = file;
                break;
            }
        }
    m_iconFiles.insert(cacheKey, found);
    return found;
}

namespace {

struct ThemeIcon
{
    QString name;
    int size;   // 0: scalable
    QString path;
};
desktopcache::Cache<QList<ThemeIcon>> themeFolderCache;

// The pictures of one theme folder ("<data>/icons/<theme>/") and its
// sub-folders; the folders are the sources: an icon added, removed or renamed
// changes one of them.
QList<ThemeIcon> readThemeFolder(desktopcache::Sources &sources, const QString &base)
{
    QList<ThemeIcon> icons;
    if (!sources.add(base).dir)
        return icons;
    desktopcache::countFileRead();
    static const QStringList suffixes{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("xpm")};
    QDirIterator it(base, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isDir()) {
            if (!fi.isSymLink())
                sources.add(path);
            continue;
        }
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
            icons.append({fi.completeBaseName(), size, path});
    }
    return icons;
}

} // namespace

void TDesktopFileTypes::buildIconIndex() const
{
    m_iconIndexBuilt = true;
    for (int theme = 0; theme < m_themes.size(); ++theme) {
        for (const QString &dir : m_dataDirs) {
            const QString base = dir + QStringLiteral("/icons/") + m_themes[theme] + u'/';
            const auto icons = themeFolderCache.get(base, [&](desktopcache::Sources &s) { return readThemeFolder(s, base); });
            for (const ThemeIcon &icon : *icons)
                m_iconIndex[icon.name].append({theme, icon.size, icon.path});
        }
    }
}

namespace {

// Pictures decoded before, by the file's stamp and the size asked for: a page
// that shows the same programs again decodes nothing, and a changed file is
// read anew. At most a few megabytes are kept.
struct IconCacheKey
{
    QString file;
    int size;
    desktopcache::Stamp stamp;
    bool operator==(const IconCacheKey &o) const { return size == o.size && stamp == o.stamp && file == o.file; }
};

size_t qHash(const IconCacheKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.file, k.size, k.stamp.inode, k.stamp.size, k.stamp.modified, k.stamp.changed);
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
    const desktopcache::Stamp stamp = desktopcache::stampOf(file);
    if (!stamp.regular || stamp.size > kMaxIconBytes)
        return QImage();
    const IconCacheKey key{file, size, stamp};
    // a file changed just now may change again without a new stamp
    const bool settled = desktopcache::settled(stamp);
    if (settled) {
        QMutexLocker locked(&iconCacheLock);
        if (const QImage *known = iconCache().object(key))
            return *known;
    }
    desktopcache::countFileRead();
    const QImage image = decodeIcon(file, size);
    if (settled) {
        QMutexLocker locked(&iconCacheLock);
        iconCache().insert(key, new QImage(image), int(qMax<qint64>(1, image.sizeInBytes())));
    }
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
