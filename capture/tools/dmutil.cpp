#include "capture/tools/dmutil.h"
#include "platform/runtime/textcodec.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/shell/clipboardfiles.h"
#include "platform/shell/httpfetch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QMimeData>
#include <QMutex>
#include <QSaveFile>
#include <QUrl>
#include <QtEndian>

#include <functional>

qint32 NextFormatTymed = 1;
qint32 NextFormatIndex = -1;

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
const QString kMozUrl = QStringLiteral("text/x-moz-url");
const QString kMozUrlDesc = QStringLiteral("text/x-moz-url-desc");
const QString kNetscapeUrl = QStringLiteral("_NETSCAPE_URL");

// Sets the next request's medium and index back, on every way out.
struct TFormatRequestReset
{
    ~TFormatRequestReset()
    {
        NextFormatTymed = 1;
        NextFormatIndex = -1;
    }
};

bool isUrlFormat(const QString &name)
{
    return name == QLatin1String("UniformResourceLocator");
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp");
}

// The first address a drag offers as a link: a Mozilla URL, else the first web
// address of its uri-list.
QString dragAddress(const QMimeData *data)
{
    if (data->hasFormat(kMozUrl)) {
        QString address, title;
        ReadMozUrl(data->data(kMozUrl), address, title);
        if (!address.isEmpty())
            return address;
    }
    if (data->hasFormat(kUriList)) {
        const QStringList addresses = WebAddressesOfUriList(data->data(kUriList));
        if (!addresses.isEmpty())
            return addresses.first();
    }
    return QString();
}

QStringList dragFiles(const QMimeData *data)
{
    return data->hasFormat(kUriList) ? LocalFilesOfUriList(data->data(kUriList)) : QStringList();
}

} // namespace

int FormatIdFromName(const QString &name)
{
    if (name.isEmpty())
        return 0;
    bool isNumber = false;
    const int number = name.toInt(&isNumber);
    if (isNumber && number >= 1 && number <= 16 && name == QString::number(number))
        return number;
    static QMutex lock;
    static QHash<QString, int> registered;
    const QMutexLocker locker(&lock);
    auto it = registered.constFind(name.toLower());
    if (it != registered.constEnd())
        return *it;
    const int id = 0xC000 + int(registered.size());
    registered.insert(name.toLower(), id);
    return id;
}

QString MimeTypeOfFormat(const QString &name)
{
    switch (FormatIdFromName(name)) {
    case 0:
        return QString();
    case 1:
    case 7:    // OEM text
    case 13:   // Unicode text
        return QStringLiteral("text/plain");
    case 15:
        return kUriList;
    default:
        break;
    }
    if (FormatIdFromName(name) <= 16)
        return QString();
    if (isUrlFormat(name))
        return kMozUrl;
    if (name == QLatin1String("Netscape Bookmark"))
        return kNetscapeUrl;
    if (name == QLatin1String("HTML Format"))
        return QStringLiteral("text/html");
    if (name == QLatin1String("Rich Text Format"))
        return QStringLiteral("text/rtf");
    return name;
}

bool HasNamedFormat(const QMimeData *data, const QString &name)
{
    const TFormatRequestReset reset;
    if (!data || FormatIdFromName(name) == 0)
        return false;
    const int id = FormatIdFromName(name);
    if (id == 15) {
        const QStringList files = dragFiles(data);
        return NextFormatIndex < 0 ? !files.isEmpty() : NextFormatIndex < files.size();
    }
    if (isUrlFormat(name))
        return !dragAddress(data).isEmpty();
    const QString mime = MimeTypeOfFormat(name);
    if (mime == QLatin1String("text/plain"))
        return data->hasText();
    return !mime.isEmpty() && data->hasFormat(mime);
}

void GetNamedFormatData(const QMimeData *data, const QString &name, QByteArray &out)
{
    const TFormatRequestReset reset;
    out.clear();
    if (!data || FormatIdFromName(name) == 0)
        return;
    const int id = FormatIdFromName(name);
    if (id == 15) {
        const QStringList files = dragFiles(data);
        if (NextFormatIndex < 0)
            out = files.join(QStringLiteral("\r\n")).toUtf8();
        else if (NextFormatIndex < files.size())
            out = files.at(NextFormatIndex).toUtf8();
        return;
    }
    if (isUrlFormat(name)) {
        out = dragAddress(data).toUtf8();
        return;
    }
    const QString mime = MimeTypeOfFormat(name);
    if (mime == kNetscapeUrl) {
        // The bookmark's title follows the address on a line of its own.
        QString address, title;
        ReadNetscapeUrl(data->data(kNetscapeUrl), address, title);
        out = address.toUtf8();
    } else if (mime == QLatin1String("text/plain"))
        out = data->text().toUtf8();
    else if (!mime.isEmpty())
        out = data->data(mime);
}

qint32 LongFromBytes(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return 0;
    return qFromLittleEndian<qint32>(bytes.constData());
}

QStringList ParseUriList(const QByteArray &list)
{
    QStringList uris;
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            uris << QString::fromUtf8(line);
    }
    return uris;
}

QStringList LocalFilesOfUriList(const QByteArray &list)
{
    return shell::filesOfUriList(list);
}

QStringList WebAddressesOfUriList(const QByteArray &list)
{
    QStringList addresses;
    for (const QString &uri : ParseUriList(list))
        if (isWebAddress(QUrl(uri)))
            addresses << uri;
    return addresses;
}

void ReadMozUrl(const QByteArray &data, QString &address, QString &title)
{
    QByteArray bytes = data;
    if (bytes.size() % 2)
        bytes.chop(1);
    QString text;
    if (bytes.startsWith("\xfe\xff")) {
        bytes.remove(0, 2);
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text += QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    } else {
        if (bytes.startsWith("\xff\xfe"))
            bytes.remove(0, 2);
        text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    }
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    const qsizetype nl = text.indexOf(u'\n');
    address = (nl < 0 ? text : text.left(nl)).trimmed();
    title = nl < 0 ? QString() : text.mid(nl + 1).section(u'\n', 0, 0).trimmed();
}

void ReadNetscapeUrl(const QByteArray &data, QString &address, QString &title)
{
    QString text = QString::fromUtf8(data);
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    const QStringList lines = text.split(u'\n');
    address = lines.value(0).trimmed();
    title = lines.value(1).trimmed();
}

QString LinkTitleOfDrag(const QMimeData *data)
{
    if (!data)
        return QString();
    QString address, title;
    if (data->hasFormat(kMozUrl)) {
        ReadMozUrl(data->data(kMozUrl), address, title);
        if (!title.isEmpty())
            return title;
    }
    if (data->hasFormat(kNetscapeUrl)) {
        ReadNetscapeUrl(data->data(kNetscapeUrl), address, title);
        if (!title.isEmpty())
            return title;
    }
    if (data->hasFormat(kMozUrlDesc)) {
        // The title alone, in the coding of text/x-moz-url.
        ReadMozUrl(data->data(kMozUrlDesc), title, address);
        return title;
    }
    return QString();
}

QString CleanUrlTitle(const QString &title, bool netscapeBookmark)
{
    QString result = title;
    qsizetype at = result.toUpper().indexOf(QLatin1String(".URL"));
    if (at >= 0)
        result.remove(at, 4);
    if (netscapeBookmark) {
        at = result.toUpper().indexOf(QLatin1String("SHORTCUT TO "));
        if (at >= 0)
            result.remove(at, 12);
    }
    return result;
}

void GetTempFolder(QString &folder)
{
    folder = TempFolder();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    QDir().mkpath(folder);
}

void MakeTempFileName(const QString &prefix, QString &name)
{
    QString folder;
    GetTempFolder(folder);
    static quint32 counter = 0;
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        const quint32 unique = (quint32(QDateTime::currentMSecsSinceEpoch()) + ++counter) & 0xFFFF;
        const QString candidate =
            folder + prefix.left(3) + QString::number(unique, 16).toUpper() + QStringLiteral(".tmp");
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            name = candidate;
            return;
        }
    }
    throw EInOutError(QStringLiteral("Im Ordner \"") + folder + QStringLiteral("\" kann keine temporäre Datei angelegt werden."));
}

namespace {

void saveBytesReplacing(const QString &fileName, const std::function<bool(QSaveFile &)> &write)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit())
        throw EInOutError(QStringLiteral("Die Datei \"") + fileName + QStringLiteral("\" kann nicht geschrieben werden: ")
                          + file.errorString());
    SyncFolderOf(fileName);   // the file synced itself before its rename
}

} // namespace

void SaveStreamToFile(QIODevice &stream, const QString &fileName, QString &outName)
{
    if (!stream.isSequential())
        stream.seek(0);
    saveBytesReplacing(fileName, [&stream](QSaveFile &file) {
        constexpr qint64 blockSize = 30000;
        QByteArray block(blockSize, Qt::Uninitialized);
        qint64 n = 0;
        do {
            n = stream.read(block.data(), blockSize);
            if (n > 0 && file.write(block.constData(), n) != n)
                return false;
        } while (n == blockSize);
        return n >= 0;
    });
    outName = fileName;
}

void SaveStorageToFile(const QByteArray &storage, const QString &fileName, QString &outName)
{
    static const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (!storage.startsWith(signature))
        throw EInOutError(QStringLiteral("Die Datei \"") + fileName
                          + QStringLiteral("\" kann nicht geschrieben werden: die Daten sind keine Verbunddatei."));
    saveBytesReplacing(fileName, [&storage](QSaveFile &file) { return file.write(storage) == storage.size(); });
    outName = fileName;
}

void NetscapeFetchUrl(const QString &url, QIODevice *stream, QString &contentType, const TUrlFetchLimits &limits)
{
    contentType.clear();
    if (!stream)
        return;
    shell::HttpFetchLimits httpLimits;
    httpLimits.timeoutMs = limits.TimeoutMs;
    httpLimits.maxBytes = limits.MaxBytes;
    const shell::HttpFetchResult fetched = shell::httpFetch(url, httpLimits);
    if (!fetched.ok())
        throw Exception(fetched.message);
    if (stream->write(fetched.content) != fetched.content.size())
        throw EInOutError(QStringLiteral("Der Inhalt der Adresse \"%1\" kann nicht gespeichert werden: %2").arg(url, stream->errorString()));
    contentType = fetched.contentType;
}

int FindFirstDelimiter(const QString &text, const QString &delimiters)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (delimiters.contains(text.at(i)))
            return int(i + 1);
    return 0;
}

QStringList SplitString(const QString &text, const QString &delimiters)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (delimiters.contains(text.at(i))) {
            pieces << text.mid(start, i - start);
            start = i + 1;
        }
    pieces << text.mid(start);
    return pieces;
}

QStringList SplitStringNoEmpty(const QString &text, const QString &delimiters)
{
    QStringList pieces = SplitString(text, delimiters);
    pieces.removeAll(QString());
    return pieces;
}
