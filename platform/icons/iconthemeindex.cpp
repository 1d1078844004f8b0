#include "platform/icons/iconthemeindex.h"
#include "platform/shell/desktopcache.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

namespace {

// One theme folder's icon-theme.cache, mapped: a header (major and minor
// version, the offsets of the hash table and of the folder list), the hash
// table (bucket count, then per bucket the offset of its first icon) and per
// icon the offsets of the next icon in its chain, of its name and of its
// image list; every number big-endian. The cache counts as valid, as for Qt,
// when neither the theme folder nor a folder it lists is newer than it. The
// times are compared as the file system gives them: one system call per
// folder, no conversion to local time (which looks at the time zone file
// again for every time).
class TIconCacheFile
{
public:
    // folderModified: the theme folder's time of modification.
    TIconCacheFile(const QString &folder, qint64 folderModified)
        : m_folder(folder), m_file(folder + QStringLiteral("/icon-theme.cache"))
    {
        const shell::desktopcache::Stamp cache = shell::desktopcache::stampOf(m_file.fileName());
        if (!cache.exists || cache.modified < folderModified)
            return;
        if (!m_file.open(QIODevice::ReadOnly))
            return;
        m_size = quint64(m_file.size());
        m_data = m_size >= 12 ? m_file.map(0, qint64(m_size)) : nullptr;
        if (!m_data || read16(0) != 1)
            return;
        m_valid = true;
        const quint32 list = read32(8), folders = read32(list);
        const QString prefix = folder + QLatin1Char('/');
        for (quint32 i = 0; m_valid && i < folders; ++i) {
            const char *sub = string(read32(list + 4 + 4 * i));
            if (!sub || cache.modified < shell::desktopcache::stampOf(prefix + QString::fromUtf8(sub)).modified)
                m_valid = false;
        }
    }

    bool valid() const { return m_valid; }
    const QString &folder() const { return m_folder; }

    bool contains(const QByteArray &name) const { return iconRecord(name) != 0xffffffff; }

    // The subfolders the cache lists the name in, in its order: each entry
    // of the name's image list names a folder of the folder list by number.
    QStringList subFolders(const QByteArray &name) const
    {
        const quint32 icon = iconRecord(name);
        if (icon == 0xffffffff)
            return {};
        const quint32 images = read32(icon + 8), count = read32(images), list = read32(8), folders = read32(list);
        QStringList found;
        for (quint32 i = 0; m_valid && i < count && i < m_size / 8; ++i) {
            const quint16 index = read16(images + 4 + 8 * quint64(i));
            if (index >= folders)
                continue;
            if (const char *sub = string(read32(list + 4 + 4 * quint64(index))))
                found << QString::fromUtf8(sub);
        }
        return m_valid ? found : QStringList();
    }

private:
    // The offset of the name's record, 0xffffffff for none.
    quint32 iconRecord(const QByteArray &name) const
    {
        const quint32 table = read32(4), buckets = read32(table);
        if (!m_valid || buckets == 0)
            return 0xffffffff;
        quint32 icon = read32(table + 4 + 4 * (hash(name) % buckets));
        // A chain longer than the file has icons is a broken file.
        for (quint64 steps = 0; m_valid && icon != 0xffffffff && steps < m_size / 12; ++steps) {
            const char *iconName = string(read32(icon + 4));
            if (iconName && name == iconName)
                return icon;
            icon = read32(icon);
        }
        return 0xffffffff;
    }

    // The hash of the cache's table (the signed characters' h * 31 + c).
    static quint32 hash(const QByteArray &name)
    {
        const auto *p = reinterpret_cast<const signed char *>(name.constData());
        quint32 h = quint32(*p);
        if (h)
            for (++p; *p; ++p)
                h = (h << 5) - h + quint32(*p);
        return h;
    }

    quint16 read16(quint64 at) const
    {
        if (at + 2 > m_size) {
            m_valid = false;
            return 0;
        }
        return quint16(m_data[at] << 8 | m_data[at + 1]);
    }
    quint32 read32(quint64 at) const
    {
        if (at + 4 > m_size) {
            m_valid = false;
            return 0xffffffff;
        }
        return quint32(m_data[at]) << 24 | quint32(m_data[at + 1]) << 16 | quint32(m_data[at + 2]) << 8 | m_data[at + 3];
    }
    // A text ending within the file, else none.
    const char *string(quint64 at) const
    {
        if (at >= m_size || !std::memchr(m_data + at, 0, m_size - at)) {
            m_valid = false;
            return nullptr;
        }
        return reinterpret_cast<const char *>(m_data + at);
    }

    QString m_folder;
    QFile m_file;
    const uchar *m_data = nullptr;
    quint64 m_size = 0;
    mutable bool m_valid = false;
};

// The themes a theme inherits: "Inherits=" of its index's [Icon Theme] group.
QStringList inheritedThemes(const QString &indexFile)
{
    QFile index(indexFile);
    if (!index.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inGroup = false;
    while (!index.atEnd()) {
        const QByteArray line = index.readLine().trimmed();
        if (line.startsWith('[')) {
            if (inGroup)
                break;
            inGroup = line == "[Icon Theme]";
        } else if (inGroup && line.startsWith("Inherits=")) {
            QStringList parents;
            for (const QByteArray &parent : line.mid(9).split(','))
                if (!parent.trimmed().isEmpty())
                    parents << QString::fromUtf8(parent.trimmed());
            return parents;
        }
    }
    return {};
}

} // namespace

struct TThemeIconIndex::TTheme
{
    bool Exists = false;           // a folder with an index
    bool AllCached = true;         // every folder of the theme has a valid cache
    QString IndexFile;             // the first folder's index.theme, the one Qt reads
    std::vector<std::unique_ptr<TIconCacheFile>> Caches;
    QStringList Parents;
};

TThemeIconIndex::TThemeIconIndex(QStringList searchPaths) : m_searchPaths(std::move(searchPaths)) {}

TThemeIconIndex::~TThemeIconIndex() = default;

const TThemeIconIndex::TTheme &TThemeIconIndex::themeNamed(const QString &name)
{
    std::unique_ptr<TTheme> &theme = m_themes[name];
    if (theme)
        return *theme;
    theme = std::make_unique<TTheme>();
    for (const QString &path : std::as_const(m_searchPaths)) {
        const QString folder = path + QLatin1Char('/') + name;
        const QString index = folder + QStringLiteral("/index.theme");
        if (path.startsWith(QLatin1Char(':'))) {
            // A theme among the program's resources has no cache: Qt's lookup decides.
            if (QFileInfo(folder).isDir()) {
                theme->AllCached = false;
                if (!theme->Exists && QFileInfo::exists(index)) {
                    theme->Exists = true;
                    theme->IndexFile = index;
                    theme->Parents = inheritedThemes(index);
                }
            }
            continue;
        }
        const shell::desktopcache::Stamp stamp = shell::desktopcache::stampOf(folder);
        if (!stamp.dir)
            continue;
        if (!theme->Exists && shell::desktopcache::stampOf(index).exists) {
            theme->Exists = true;
            theme->IndexFile = index;
            theme->Parents = inheritedThemes(index);
        }
        auto cache = std::make_unique<TIconCacheFile>(folder, stamp.modified);
        if (cache->valid())
            theme->Caches.push_back(std::move(cache));
        else
            theme->AllCached = false;
    }
    return *theme;
}

TThemeIconPresence TThemeIconIndex::presenceIn(const QString &themeName, const QByteArray &name, QStringList &visited)
{
    visited << themeName;
    const TTheme &theme = themeNamed(themeName);
    if (!theme.Exists)
        return TThemeIconPresence::Absent;
    for (const auto &cache : theme.Caches)
        if (cache->contains(name))
            return TThemeIconPresence::Found;
    bool unknown = !theme.AllCached;
    for (const QString &parent : theme.Parents) {
        if (parent == QLatin1String("hicolor") || visited.contains(parent))
            continue;
        switch (presenceIn(parent, name, visited)) {
        case TThemeIconPresence::Found:
            return TThemeIconPresence::Found;
        case TThemeIconPresence::Unknown:
            unknown = true;
            break;
        case TThemeIconPresence::Absent:
            break;
        }
    }
    return unknown ? TThemeIconPresence::Unknown : TThemeIconPresence::Absent;
}

TThemeIconMatch TThemeIconIndex::Match(const QString &theme, const QString &name)
{
    // The name, then its shorter forms: "a-b-c", "a-b", "a". Where a theme
    // cannot tell, Qt's own lookup decides on the whole name.
    QByteArray form = name.toUtf8();
    for (;;) {
        QStringList visited;
        switch (presenceIn(theme, form, visited)) {
        case TThemeIconPresence::Found:
            return {TThemeIconPresence::Found, QString::fromUtf8(form)};
        case TThemeIconPresence::Unknown:
            return {TThemeIconPresence::Unknown, name};
        case TThemeIconPresence::Absent:
            break;
        }
        if (!form.contains('-'))
            return {TThemeIconPresence::Absent, QString()};
        form.truncate(form.lastIndexOf('-'));
    }
}

TThemeIconPlaces TThemeIconIndex::Places(const QString &themeName, const QString &name)
{
    const TTheme &theme = themeNamed(themeName);
    const QByteArray form = name.toUtf8();
    bool found = false;
    for (const auto &cache : theme.Caches)
        found = found || cache->contains(form);
    if (!theme.Exists || !theme.AllCached || !found)
        return {};
    TThemeIconPlaces places;
    places.Name = name;
    places.IndexFile = theme.IndexFile;
    for (const auto &cache : theme.Caches)
        places.Folders.append({cache->folder(), cache->subFolders(form)});
    return places;
}
