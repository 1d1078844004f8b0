// libFuzzer target: what a browser or file manager drops. The first byte
// picks the reader: a URI list (its local files, web addresses and the file
// list read from a drag), a Mozilla link in UTF-16 and the same bytes as a
// bookmark (_NETSCAPE_URL), or the string splitter.
// The readers must stay consistent with each other and never crash.
#include "capture/tools/dmutil.h"

#include <QMimeData>
#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: {
        const QStringList uris = ParseUriList(bytes);
        const QSet<QString> all(uris.begin(), uris.end());
        for (const QString &uri : uris)
            if (uri.contains(u'\n') || uri.contains(u'\r') || uri.isEmpty())
                __builtin_trap();
        for (const QString &address : WebAddressesOfUriList(bytes))
            if (!all.contains(address))
                __builtin_trap();
        LocalFilesOfUriList(bytes);
        // QMimeData keeps a uri-list as URLs: the drag's list is its own reading.
        QMimeData drag;
        drag.setData(QStringLiteral("text/uri-list"), bytes);
        const QStringList files = LocalFilesOfUriList(drag.data(QStringLiteral("text/uri-list")));
        QByteArray list;
        GetNamedFormatData(&drag, QStringLiteral("15"), list);
        if (list != files.join(QStringLiteral("\r\n")).toUtf8() || HasNamedFormat(&drag, QStringLiteral("15")) == files.isEmpty())
            __builtin_trap();
        if (!files.isEmpty()) {
            NextFormatIndex = int(files.size()) - 1;
            GetNamedFormatData(&drag, QStringLiteral("15"), list);
            if (list != files.last().toUtf8() || NextFormatIndex != -1 || NextFormatTymed != 1)
                __builtin_trap();
        }
        break;
    }
    case 1: {
        QString address, title;
        ReadMozUrl(bytes, address, title);
        if (address.contains(u'\n') || address.contains(QChar(0)) || title.contains(u'\n') || title.contains(QChar(0)))
            __builtin_trap();
        const QString shown = CleanUrlTitle(title, true);
        if (shown.size() > title.size())
            __builtin_trap();
        // The same bytes as a bookmark (_NETSCAPE_URL): the drag's address is
        // the first line alone, its title the second.
        ReadNetscapeUrl(bytes, address, title);
        if (address.contains(u'\n') || address.contains(QChar(0)) || title.contains(u'\n') || title.contains(QChar(0)))
            __builtin_trap();
        QMimeData drag;
        drag.setData(QStringLiteral("_NETSCAPE_URL"), bytes);
        QByteArray read;
        GetNamedFormatData(&drag, QStringLiteral("Netscape Bookmark"), read);
        if (read != address.toUtf8() || LinkTitleOfDrag(&drag) != title)
            __builtin_trap();
        break;
    }
    default: {
        const QString text = QString::fromUtf8(bytes);
        const QStringList pieces = SplitString(text, QStringLiteral(","));
        if (pieces.join(u',') != text || pieces.size() != text.count(u',') + 1)
            __builtin_trap();
        for (const QString &piece : SplitStringNoEmpty(text, QStringLiteral(",\\/")))
            if (piece.isEmpty() || FindFirstDelimiter(piece, QStringLiteral(",\\/")) != 0)
                __builtin_trap();
        break;
    }
    }
    return 0;
}
