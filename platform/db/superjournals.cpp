#include "platform/db/superjournals.h"
#include "platform/runtime/folderlisting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>

namespace {

// The end of a journal that names its super-journal: the name, its length
// and checksum (4 bytes each, big-endian), and the journal's magic.
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr qint64 kLongestName = 4096;

QString namedSuperJournal(const QString &journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = f.size();
    if (size < 16 || !f.seek(size - 16))
        return {};
    const QByteArray tail = f.read(16);
    if (tail.size() != 16 || std::memcmp(tail.constData() + 8, kJournalMagic, 8) != 0)
        return {};
    const quint32 length = qFromBigEndian<quint32>(tail.constData());
    const quint32 checksum = qFromBigEndian<quint32>(tail.constData() + 4);
    if (length == 0 || length > kLongestName || length > size - 16 || !f.seek(size - 16 - length))
        return {};
    const QByteArray name = f.read(length);
    if (name.size() != qsizetype(length))
        return {};
    quint32 sum = checksum;
    for (const char c : name)
        sum -= quint32(int(static_cast<signed char>(c)));
    if (sum != 0)
        return {};
    return QFileInfo(QFile::decodeName(name)).fileName();
}

} // namespace

QStringList superJournalsIn(const QString &folder)
{
    return FileNamesWith(folder, QDir::Files | QDir::System | QDir::Hidden, u"-mj", false);
}

QStringList superJournalsNamed(const QString &folder)
{
    QStringList named;
    const QDir dir(folder);
    for (const QString &journal : dir.entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden))
        if (const QString name = namedSuperJournal(dir.filePath(journal)); !name.isEmpty())
            named << name;
    return named;
}

int removeUnnamedSuperJournals(const QString &folder)
{
    const QStringList lying = superJournalsIn(folder);
    if (lying.isEmpty())
        return 0;
    const QStringList named = superJournalsNamed(folder);
    int removed = 0;
    for (const QString &name : lying)
        if (!named.contains(name) && QFile::remove(QDir(folder).filePath(name)))
            ++removed;
    return removed;
}
