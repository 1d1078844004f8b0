#include "mainwindow/window/picturestore.h"
#include "platform/runtime/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <utility>

namespace {

// The file: this text, the picture size, then per picture its file's name
// (length and UTF-8), the file's stamp and the picture's ARGB32 pixels, row
// by row. Numbers as this machine keeps them: the file is its own cache.
constexpr char storeMagic[8] = {'Q', 'V', 'P', 'I', 'C', 'S', '1', '\n'};

struct TStoredStamp
{
    quint64 Device, Inode;
    qint64 Size, Modified, Changed;
};

TStoredStamp storedStamp(const shell::desktopcache::Stamp &s)
{
    return {s.device, s.inode, s.size, s.modified, s.changed};
}

// Reads the bytes of a T at the front of rest and moves past them; false
// when rest is too short.
template <typename T> bool take(QByteArrayView &rest, T &value)
{
    if (rest.size() < qsizetype(sizeof(T)))
        return false;
    std::memcpy(&value, rest.data(), sizeof(T));
    rest = rest.sliced(sizeof(T));
    return true;
}

template <typename T> void put(QByteArray &out, const T &value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

} // namespace

TPictureStore::TPictureStore(QString storeFile, int size) : m_file(std::move(storeFile)), m_size(size) {}

TPictureStore::~TPictureStore()
{
    Save();
}

void TPictureStore::load()
{
    m_loaded = true;
    if (m_file.isEmpty())
        return;
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    QByteArrayView rest(data);
    qint32 size = 0;
    if (!rest.startsWith(QByteArrayView(storeMagic, sizeof storeMagic)))
        return;
    rest = rest.sliced(sizeof storeMagic);
    if (!take(rest, size) || size != m_size)
        return;
    const qsizetype pixels = qsizetype(m_size) * m_size * 4;
    // A file cut short keeps the pictures before the cut.
    for (;;) {
        quint32 nameLength = 0;
        TStoredStamp s{};
        if (!take(rest, nameLength) || rest.size() < qsizetype(nameLength))
            return;
        const QString name = QString::fromUtf8(rest.first(nameLength));
        rest = rest.sliced(nameLength);
        if (!take(rest, s) || rest.size() < pixels)
            return;
        QImage picture(m_size, m_size, QImage::Format_ARGB32);
        for (int y = 0; y < m_size; ++y)
            std::memcpy(picture.scanLine(y), rest.data() + qsizetype(y) * m_size * 4, size_t(m_size) * 4);
        rest = rest.sliced(pixels);
        shell::desktopcache::Stamp stamp;
        stamp.exists = stamp.regular = true;
        stamp.device = s.Device;
        stamp.inode = s.Inode;
        stamp.size = s.Size;
        stamp.modified = s.Modified;
        stamp.changed = s.Changed;
        m_entries.insert(name, TEntry{stamp, picture});
    }
}

QImage TPictureStore::Picture(const QString &file, const shell::desktopcache::Stamp &stamp)
{
    if (!m_loaded)
        load();
    const auto entry = m_entries.constFind(file);
    if (entry == m_entries.cend() || !stamp.regular || entry->Stamp != stamp)
        return QImage();
    return entry->Picture;
}

void TPictureStore::Keep(const QString &file, const shell::desktopcache::Stamp &stamp, const QImage &picture)
{
    if (m_file.isEmpty() || !stamp.regular || !shell::desktopcache::settled(stamp)
        || picture.size() != QSize(m_size, m_size) || picture.format() != QImage::Format_ARGB32)
        return;
    if (!m_loaded)
        load();
    m_entries.insert(file, TEntry{stamp, picture});
    m_changed = true;
}

void TPictureStore::Save()
{
    if (!m_changed || m_file.isEmpty())
        return;
    m_changed = false;
    QByteArray out(storeMagic, sizeof storeMagic);
    put(out, qint32(m_size));
    for (auto e = m_entries.cbegin(); e != m_entries.cend(); ++e) {
        const QByteArray name = e.key().toUtf8();
        put(out, quint32(name.size()));
        out += name;
        put(out, storedStamp(e->Stamp));
        for (int y = 0; y < m_size; ++y)
            out.append(reinterpret_cast<const char *>(e->Picture.constScanLine(y)), qsizetype(m_size) * 4);
    }
    // Written beside and put in place: a program ended meanwhile leaves the
    // store as it was. A store that cannot be written is only slower.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile file(m_file);
    if (file.open(QIODevice::WriteOnly) && file.write(out) == out.size())
        file.commit();
}

QString CommandPictureStoreFile(int size)
{
    return CacheFolder() + QStringLiteral("command-pictures-%1").arg(size);
}
