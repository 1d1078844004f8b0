// libFuzzer target: the file of MIME types' icon names kept in the user's
// cache folder, as anything may have left it (a cut write, another version,
// a hand edit). The input is that file; the names of a few types are asked
// through it. Whatever the file holds, the answer must be the database's
// own for a type the file does not hold for this database, and a file that
// came through a read and a write must give back what it gave.
#include "platform/shell/mimeicons.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

bool same(const shell::MimeIconNames &a, const shell::MimeIconNames &b)
{
    return a.known == b.known && a.icon == b.icon && a.generic == b.generic;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("mime-icon-names"));
    writeFile(store, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // A type name the input may name, and two the database surely has.
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype tab = input.lastIndexOf('\t');
    const QString fromInput = QString::fromUtf8(input.mid(tab + 1, 40)).trimmed();
    for (const QString &type : {QStringLiteral("text/html"), QStringLiteral("message/rfc822"), fromInput}) {
        const shell::MimeIconNames first = shell::mimeIconNames(type, store);
        // Asked again: now from the file as the first call left it (or from
        // the database where the file could not be kept): the same answer.
        const shell::MimeIconNames again = shell::mimeIconNames(type, store);
        if (!same(first, again))
            std::abort();
        if (first.known && first.icon.isEmpty())
            std::abort();
    }
    // The two the database has: its own answer whatever the file said,
    // unless the file held this database's stamps, which the input cannot
    // know (they name this run's folders).
    const QMimeType html = QMimeDatabase().mimeTypeForName(QStringLiteral("text/html"));
    const shell::MimeIconNames names = shell::mimeIconNames(QStringLiteral("text/html"), store);
    if (html.isValid() && !same(names, shell::MimeIconNames{true, html.iconName(), html.genericIconName()}))
        std::abort();
    return 0;
}
