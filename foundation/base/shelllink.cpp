// Reading link files: symbolic links, freedesktop .desktop entries and Windows
// shell links (.lnk, the documented binary format).
#include "foundation/base/qvfileutil.h"

#include "platform/runtime/paths.h"
#include "platform/shell/desktop.h"
#include "platform/runtime/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

namespace {

void fillFindData(TShellLinkRec &rec)
{
    const QFileInfo target(rec.Path);
    rec.FindData.Exists = target.exists();
    rec.FindData.IsDirectory = target.isDir();
    rec.FindData.Size = target.isFile() ? target.size() : 0;
    rec.FindData.LastWriteTime = target.exists() ? DateTimeFromQt(target.lastModified()) : 0;
}

// Little-endian reader over the bytes of a .lnk file; reads past the end give 0.
class Reader
{
public:
    explicit Reader(const QByteArray &b) : m_b(b) {}
    quint32 u32(qsizetype at) const
    {
        if (at < 0 || at + 4 > m_b.size())
            return 0;
        const auto *p = reinterpret_cast<const uchar *>(m_b.constData() + at);
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    quint16 u16(qsizetype at) const
    {
        if (at < 0 || at + 2 > m_b.size())
            return 0;
        const auto *p = reinterpret_cast<const uchar *>(m_b.constData() + at);
        return quint16(p[0] | p[1] << 8);
    }
    QString ansiz(qsizetype at) const   // zero-terminated Windows-1252 text
    {
        if (at < 0 || at >= m_b.size())
            return QString();
        const qsizetype end = m_b.indexOf('\0', at);
        return DecodeWindows1252(m_b.mid(at, (end < 0 ? m_b.size() : end) - at));
    }
    qsizetype size() const { return m_b.size(); }
    const QByteArray &bytes() const { return m_b; }

private:
    const QByteArray &m_b;
};

bool readWindowsLink(const QByteArray &data, TShellLinkRec &rec)
{
    const Reader r(data);
    if (data.size() < 76 || r.u32(0) != 0x4C || r.u32(4) != 0x00021401)
        return false;
    const quint32 flags = r.u32(20);
    rec.FindData.Size = r.u32(52);
    rec.FindData.IsDirectory = r.u32(24) & 0x10;
    const quint64 writeTime = quint64(r.u32(44)) | quint64(r.u32(48)) << 32;   // 100 ns since 1601
    if (writeTime) {
        const qint64 msecs = qint64(writeTime / 10000) - 11644473600000LL;
        rec.FindData.LastWriteTime = DateTimeFromQt(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toLocalTime());
    }
    rec.IconIndex = int(r.u32(56));
    rec.ShowCmd = int(r.u32(60));
    rec.HotKey = r.u16(64);
    qsizetype pos = 76;
    if (flags & 0x01)                       // target id list
        pos += 2 + r.u16(pos);
    if (flags & 0x02) {                     // link info
        const qsizetype info = pos;
        const quint32 infoSize = r.u32(info);
        const quint32 infoFlags = r.u32(info + 8);
        const QString suffix = r.ansiz(info + r.u32(info + 24));
        if (infoFlags & 0x02) {             // network share: preferred
            const qsizetype net = info + r.u32(info + 20);
            rec.Path = r.ansiz(net + r.u32(net + 8));
            if (!suffix.isEmpty())
                rec.Path += QLatin1Char('\\') + suffix;
        } else if (infoFlags & 0x01) {
            rec.Path = r.ansiz(info + r.u32(info + 16)) + suffix;
        }
        pos += infoSize;
    }
    const bool unicode = flags & 0x80;
    const auto readString = [&]() {
        const quint16 count = r.u16(pos);
        pos += 2;
        QString s;
        if (unicode) {
            const qsizetype bytes = qMin<qsizetype>(qsizetype(count) * 2, r.size() - pos);
            s = QString::fromUtf16(reinterpret_cast<const char16_t *>(data.constData() + pos), bytes / 2);
            pos += qsizetype(count) * 2;
        } else {
            s = DecodeWindows1252(data.mid(pos, count));
            pos += count;
        }
        return s.left(260);
    };
    if (flags & 0x04)
        rec.Description = readString();
    QString relative;
    if (flags & 0x08)
        relative = readString();
    if (flags & 0x10)
        rec.WorkingDirectory = readString();
    if (flags & 0x20)
        rec.Arguments = readString();
    if (flags & 0x40)
        rec.IconLocation = readString();
    if (rec.Path.isEmpty())
        rec.Path = relative;
    rec.FindData.Exists = !rec.Path.isEmpty();
    return true;
}

bool readDesktopEntry(const QString &fileName, TShellLinkRec &rec)
{
    const QHash<QString, QString> keys = shell::desktopEntryKeys(fileName);
    const QString type = keys.value(QStringLiteral("Type")), url = keys.value(QStringLiteral("URL")),
                  exec = keys.value(QStringLiteral("Exec"));
    rec.WorkingDirectory = keys.value(QStringLiteral("Path"), rec.WorkingDirectory);
    rec.Description = keys.value(QStringLiteral("Comment"), rec.Description);
    rec.IconLocation = keys.value(QStringLiteral("Icon"), rec.IconLocation);
    if (type == QLatin1String("Link")) {
        rec.Path = url.startsWith(QLatin1String("file://")) ? QUrl(url).toLocalFile() : url;
    } else if (type == QLatin1String("Application") && !exec.isEmpty()) {
        const QStringList parts = SplitCommandLine(exec, false);
        rec.Path = parts.value(0);
        if (rec.Path.startsWith(QLatin1Char('"')))
            rec.Path = rec.Path.mid(1, rec.Path.size() - 2);
        rec.Arguments = parts.value(1);
    } else {
        return false;
    }
    rec.Path = rec.Path.left(260);
    fillFindData(rec);
    return true;
}

} // namespace

bool ReadShellLink(TShellLinkRec &rec)
{
    const QString link = rec.LinkFileName;
    rec = TShellLinkRec();
    rec.LinkFileName = link;
    const QFileInfo fi(link);
    if (fi.isSymLink()) {
        rec.Path = fi.symLinkTarget().left(260);
        fillFindData(rec);
        return true;
    }
    if (!fi.isFile())
        return false;
    if (ExtractFileExt(link).compare(QLatin1String(".desktop"), Qt::CaseInsensitive) == 0)
        return readDesktopEntry(link, rec);
    QFile f(link);
    if (!f.open(QIODevice::ReadOnly) || f.size() > (1 << 20))
        return false;
    return readWindowsLink(f.readAll(), rec);
}
