#include "platform/widgets/fontfamilies.h"
#include "platform/runtime/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>

namespace {

// A file changed within the last second could change again without its
// stamp showing it: what was found then is not kept.
constexpr qint64 kFontSettleNanoseconds = 1000000000;

qint64 fontStampNanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct FontFamilyKey
{
    QString name;
    bool italic = false;
    bool operator==(const FontFamilyKey &) const = default;
};

size_t qHash(const FontFamilyKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.name, k.italic);
}

// The stamp of what fontconfig's answers depend on, one line each.
class FontStamp
{
public:
    QByteArray text;
    bool settled = true;

    void addEnvironment(const char *name)
    {
        text += "env\t";
        text += name;
        text += '\t';
        text += qgetenv(name);
        text += '\n';
    }

    // A file or folder, also one that is not there (yet).
    void addPath(const QByteArray &path)
    {
        if (path.isEmpty() || m_seen.contains(path))
            return;
        m_seen.insert(path);
        text += path;
        struct stat st{};
        if (::stat(path.constData(), &st) != 0) {
            text += "\t-\n";
            return;
        }
        const qint64 changed = fontStampNanoseconds(st.st_ctim);
        settled = settled && changed <= m_now - kFontSettleNanoseconds;
        char line[160];
        std::snprintf(line, sizeof line, "\t%o\t%llu\t%llu\t%lld\t%lld\t%lld\n", unsigned(st.st_mode),
                      static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                      static_cast<long long>(st.st_size), static_cast<long long>(fontStampNanoseconds(st.st_mtim)),
                      static_cast<long long>(changed));
        text += line;
    }

    // Each path of a fontconfig list; with parents, the folder each lies in
    // (a settings file added beside one read).
    void addList(FcStrList *list, bool parents)
    {
        if (!list)
            return;
        while (const FcChar8 *s = FcStrListNext(list)) {
            const QByteArray path(reinterpret_cast<const char *>(s));
            addPath(path);
            if (parents) {
                const qsizetype slash = path.lastIndexOf('/');
                if (slash > 0)
                    addPath(path.left(slash));
            }
        }
        FcStrListDone(list);
    }

    FontStamp()
    {
        struct timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        m_now = fontStampNanoseconds(now);
    }

private:
    qint64 m_now = 0;
    QSet<QByteArray> m_seen;
};

QByteArray takeFontStamp(bool *settled)
{
    FontStamp s;
    s.text = "QVFONTFAMILIES1 Qt " + QByteArray(qVersion()) + " fontconfig " + QByteArray::number(FcGetVersion()) + '\n';
    for (const char *name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG", "LC_ALL",
                             "LC_CTYPE", "LANG", "LANGUAGE", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        s.addEnvironment(name);
    s.addList(FcConfigGetConfigFiles(nullptr), true);
    s.addList(FcConfigGetConfigDirs(nullptr), true);
    // The user's own settings, which the usual system settings read when
    // they are there: one that comes changes its line.
    const QByteArray home = qgetenv("HOME");
    QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    if (configHome.isEmpty() && !home.isEmpty())
        configHome = home + "/.config";
    if (!configHome.isEmpty()) {
        s.addPath(configHome + "/fontconfig");
        s.addPath(configHome + "/fontconfig/conf.d");
        s.addPath(configHome + "/fontconfig/fonts.conf");
    }
    if (!home.isEmpty()) {
        s.addPath(home + "/.fonts.conf");
        s.addPath(home + "/.fonts.conf.d");
    }
    s.addList(FcConfigGetFontDirs(nullptr), false);
    *settled = s.settled;
    return s.text;
}

// This run's families, and the file that keeps them: the stamp, an empty
// line, then a line per name: name, italic (0/1), family, split by tabs.
struct FontFamilyStore
{
    QMutex mutex;
    QString file;          // empty: the cache folder's
    bool read = false;
    QByteArray stamp;
    bool settled = false;
    QHash<FontFamilyKey, QString> families;
    QHash<FontFamilyKey, QString> kept;   // what the file is to hold
    int searched = 0;

    QString path() const { return file.isEmpty() ? CacheFolder() + QStringLiteral("font-families") : file; }

    void readFile()
    {
        read = true;
        stamp = takeFontStamp(&settled);
        QFile f(path());
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = f.readAll();
        if (bytes.size() <= stamp.size() || !bytes.startsWith(stamp) || bytes[stamp.size()] != '\n')
            return;
        const QStringList lines = QString::fromUtf8(bytes.mid(stamp.size() + 1)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            if (parts.size() != 3 || parts[2].isEmpty())
                continue;
            const FontFamilyKey key{parts[0], parts[1] == QLatin1String("1")};
            families.insert(key, parts[2]);
            kept.insert(key, parts[2]);
        }
    }

    void writeFile()
    {
        if (!settled)
            return;
        QByteArray bytes = stamp + '\n';
        for (auto k = kept.cbegin(); k != kept.cend(); ++k)
            bytes += (k.key().name + QLatin1Char('\t') + (k.key().italic ? QLatin1Char('1') : QLatin1Char('0'))
                      + QLatin1Char('\t') + *k + QLatin1Char('\n')).toUtf8();
        // Written beside and put in place; a file that cannot be written is
        // only slower.
        const QString target = path();
        QDir().mkpath(QFileInfo(target).absolutePath());
        QSaveFile out(target);
        if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
            out.commit();
    }
};

FontFamilyStore &fontFamilyStore()
{
    static FontFamilyStore store;
    return store;
}

bool keepableFontName(const QString &name)
{
    return !name.contains(QLatin1Char('\t')) && !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r'));
}

} // namespace

QFont FontForDrawing(const QFont &font)
{
    const QString name = font.family();
    if (name.isEmpty())
        return font;
    // Qt's search for a name depends on the name and the slant alone.
    const FontFamilyKey key{name, font.italic()};
    FontFamilyStore &store = fontFamilyStore();
    QString family;
    {
        QMutexLocker lock(&store.mutex);
        if (!store.read)
            store.readFile();
        if (const auto found = store.families.constFind(key); found != store.families.cend()) {
            family = *found;
        } else {
            ++store.searched;
            family = QFontInfo(font).family();
            if (family.isEmpty())
                family = name;
            store.families.insert(key, family);
            if (keepableFontName(name) && keepableFontName(family)) {
                store.kept.insert(key, family);
                store.writeFile();
            }
        }
    }
    if (family == name)
        return font;
    QFont drawn = font;
    drawn.setFamily(family);
    return drawn;
}

void UseDrawingFamilyForApplicationFont()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const QFont font = QGuiApplication::font();
    const QFont drawn = FontForDrawing(font);
    // QGuiApplication's: QApplication::setFont would also drop the fonts the
    // platform's style gives menus, labels and other classes.
    if (drawn.family() != font.family())
        QGuiApplication::setFont(drawn);
}

void SetFontFamilyStoreForTesting(const QString &file)
{
    FontFamilyStore &store = fontFamilyStore();
    QMutexLocker lock(&store.mutex);
    store.file = file;
    store.read = false;
    store.families.clear();
    store.kept.clear();
    store.searched = 0;
}

int FontFamiliesSearchedCount()
{
    FontFamilyStore &store = fontFamilyStore();
    QMutexLocker lock(&store.mutex);
    return store.searched;
}
