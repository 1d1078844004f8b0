#include "platform/shell/mimeicons.h"
#include "platform/shell/desktopcache.h"
#include "platform/runtime/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace shell {

namespace {

using desktopcache::Stamp;

// The file: a first line naming the format and Qt's version (whose built-in
// database stands in where the machine has none), a line per file or folder
// the database is read from with its stamp, an empty line, then a line per
// type: name, known (0/1), icon name, generic icon name, split by tabs.
const QString storeHeader = QStringLiteral("QVMIMEICONS1 ") + QLatin1String(qVersion());

QString stampLine(const QString &path, const Stamp &s)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
        .arg(path)
        .arg(int(s.exists) + 2 * int(s.dir) + 4 * int(s.regular))
        .arg(s.device)
        .arg(s.inode)
        .arg(s.size)
        .arg(s.modified)
        .arg(s.changed);
}

// The files and folders Qt's MIME database is read from, each with its
// stamp, as Qt finds them; empty where a folder of the database has no
// mime.cache: its XML files are read one by one and not followed here.
QStringList databaseSources(bool *settled)
{
    *settled = true;
    QStringList lines;
    const QStringList folders =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"), QStandardPaths::LocateDirectory);
    for (const QString &folder : folders) {
        for (const char *name : {"", "/mime.cache", "/types", "/packages", "/packages/freedesktop.org.xml"}) {
            const QString path = folder + QLatin1String(name);
            const Stamp stamp = desktopcache::stampOf(path);
            if (QLatin1String(name) == QLatin1String("/mime.cache") && !stamp.regular)
                return {};
            *settled = *settled && desktopcache::settled(stamp);
            lines << stampLine(path, stamp);
        }
    }
    return lines;
}

struct TStore
{
    QStringList sources;                  // as the file has them
    QHash<QString, MimeIconNames> types;
};

TStore readStore(const QString &file)
{
    TStore store;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return store;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.front() != storeHeader)
        return store;
    qsizetype i = 1;
    for (; i < lines.size() && !lines[i].isEmpty(); ++i)
        store.sources << lines[i];
    for (++i; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        if (parts.size() != 4)
            continue;
        store.types.insert(parts[0], MimeIconNames{parts[1] == QLatin1String("1"), parts[2], parts[3]});
    }
    return store;
}

void writeStore(const QString &file, const TStore &store)
{
    QString text = storeHeader + QLatin1Char('\n');
    for (const QString &line : store.sources)
        text += line + QLatin1Char('\n');
    text += QLatin1Char('\n');
    for (auto t = store.types.cbegin(); t != store.types.cend(); ++t)
        text += t.key() + QLatin1Char('\t') + (t->known ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char('\t') + t->icon
                + QLatin1Char('\t') + t->generic + QLatin1Char('\n');
    // Written beside and put in place; a file that cannot be written is
    // only slower.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    const QByteArray bytes = text.toUtf8();
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
        out.commit();
}

MimeIconNames fromDatabase(const QString &typeName)
{
    const QMimeType t = QMimeDatabase().mimeTypeForName(typeName);
    if (!t.isValid())
        return {};
    return MimeIconNames{true, t.iconName(), t.genericIconName()};
}

} // namespace

MimeIconNames mimeIconNames(const QString &typeName, const QString &storeFile)
{
    if (typeName.contains(QLatin1Char('\t')) || typeName.contains(QLatin1Char('\n')))
        return fromDatabase(typeName);
    const QString file = storeFile.isEmpty() ? CacheFolder() + QStringLiteral("mime-icon-names") : storeFile;
    bool settled = false;
    const QStringList sources = databaseSources(&settled);
    if (sources.isEmpty())
        return fromDatabase(typeName);
    TStore store = readStore(file);
    if (store.sources == sources) {
        const auto kept = store.types.constFind(typeName);
        if (kept != store.types.cend())
            return *kept;
    } else {
        store = TStore{sources, {}};
    }
    const MimeIconNames names = fromDatabase(typeName);
    // A database changed within the last second could change again without
    // its stamps showing it: its answer is not kept.
    if (settled) {
        store.types.insert(typeName, names);
        writeStore(file, store);
    }
    return names;
}

} // namespace shell
