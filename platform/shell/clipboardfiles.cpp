#include "platform/shell/clipboardfiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace shell {

namespace {

const char uriListType[] = "text/uri-list";
const char copiedFilesType[] = "x-special/gnome-copied-files";

// RFC 3986's unreserved characters and the path separator stay as they are.
constexpr bool keepsByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~' || c == '/';
}

void appendFileUri(QByteArray &out, const QString &path)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = path.toUtf8();
    out.append("file://", 7);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (keepsByte(c)) {
            out.append(ch);
        } else {
            const char escaped[3] = {'%', hex[c >> 4], hex[c & 15]};
            out.append(escaped, 3);
        }
    }
}

// The lists as they were made: Qt's own QMimeData would parse a URI list
// into URLs when it is set and write it again when a reader asks, which for
// a hundred thousand files takes longer than making it.
class TFileListMimeData : public QMimeData
{
public:
    void add(const QString &type, QByteArray bytes)
    {
        m_types << type;
        m_bytes << std::move(bytes);
    }
    QStringList formats() const override { return m_types; }
    bool hasFormat(const QString &type) const override { return m_types.contains(type); }

protected:
    QVariant retrieveData(const QString &type, QMetaType) const override
    {
        const qsizetype i = m_types.indexOf(type);
        return i < 0 ? QVariant() : QVariant(m_bytes.at(i));
    }

private:
    QStringList m_types;
    QList<QByteArray> m_bytes;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of one "file:" URI; false when the line is none.
bool pathOfFileUri(QByteArrayView line, QString &path)
{
    if (line.size() < 5 || !line.first(5).toByteArray().toLower().startsWith("file:"))
        return false;
    QByteArrayView rest = line.sliced(5);
    if (rest.startsWith("//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0)
            return false;
        const QByteArray host = rest.first(slash).toByteArray().toLower();
        if (!host.isEmpty() && host != "localhost")
            return false;   // a file on another machine
        rest = rest.sliced(slash);
    }
    if (!rest.startsWith('/'))
        return false;
    QByteArray bytes;
    bytes.reserve(rest.size());
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '%') {
            if (i + 2 >= rest.size())
                return false;
            const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            bytes.append(char(hi * 16 + lo));
            i += 2;
        } else if (c == '?' || c == '#') {
            break;   // a query or fragment is no part of a file's path
        } else {
            bytes.append(c);
        }
    }
    if (bytes.contains('\0'))
        return false;
    path = QString::fromUtf8(bytes);
    if (path.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD"))
        return false;   // not UTF-8
    return true;
}

} // namespace

QByteArray uriListOfFiles(const QStringList &paths)
{
    qsizetype size = 0;
    for (const QString &p : paths)
        size += p.size() + 16;
    QByteArray out;
    out.reserve(size);
    for (const QString &p : paths) {
        if (!p.startsWith(QLatin1Char('/')))
            continue;
        appendFileUri(out, p);
        out.append("\r\n", 2);
    }
    return out;
}

QStringList filesOfUriList(const QByteArray &list, int *skipped)
{
    QStringList files;
    int bad = 0;
    qsizetype start = 0;
    while (start < list.size()) {
        qsizetype end = list.indexOf('\n', start);
        if (end < 0)
            end = list.size();
        QByteArrayView line(list.constData() + start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QString path;
        if (pathOfFileUri(line, path))
            files << path;
        else
            ++bad;
    }
    if (skipped)
        *skipped = bad;
    return files;
}

QMimeData *mimeDataOfFiles(const QStringList &paths)
{
    auto *data = new TFileListMimeData;
    const QByteArray uris = uriListOfFiles(paths);
    QByteArray copied("copy\n");
    copied.reserve(uris.size() + 5);
    for (qsizetype start = 0; start < uris.size();) {
        const qsizetype end = uris.indexOf("\r\n", start);
        copied.append(uris.constData() + start, end - start);
        start = end + 2;
        if (start < uris.size())
            copied.append('\n');
    }
    QStringList absolute;
    absolute.reserve(paths.size());
    for (const QString &p : paths)
        if (p.startsWith(QLatin1Char('/')))
            absolute << p;
    data->add(QLatin1String(uriListType), uris);
    data->add(QLatin1String(copiedFilesType), copied);
    data->add(QStringLiteral("text/plain"), absolute.join(QLatin1Char('\n')).toUtf8());
    return data;
}

bool putFilesOnClipboard(const QStringList &paths)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    bool any = false;
    for (const QString &p : paths)
        any = any || p.startsWith(QLatin1Char('/'));
    if (!any)
        return false;
    QGuiApplication::clipboard()->setMimeData(mimeDataOfFiles(paths));
    return true;
}

bool clipboardHasFiles()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QLatin1String(uriListType));
}

QStringList clipboardFiles(int *skipped)
{
    if (skipped)
        *skipped = 0;
    if (!clipboardHasFiles())
        return QStringList();
    return filesOfUriList(QGuiApplication::clipboard()->mimeData()->data(QLatin1String(uriListType)), skipped);
}

bool clipboardHasText()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace shell
