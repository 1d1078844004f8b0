#include "capture/tools/fieldmappings.h"
#include "platform/runtime/textcodec.h"

QStringList ReadFieldMappings(const QByteArray &bytes)
{
    QStringList result;
    QString text = DecodeText(bytes);
    // A byte-order mark inside the file (files joined together) is no part of a name.
    text.remove(QChar(0xFEFF));
    for (QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString destination = line.left(eq).trimmed().toString();
        const QString source = line.mid(eq + 1).trimmed().toString();
        if (destination.isEmpty() || !MappedSource(result, destination).isEmpty())
            continue;
        if (!source.isEmpty())
            result << destination + u'=' + source;
    }
    return result;
}

QString MappedSource(const QStringList &mappings, const QString &destination)
{
    for (const QString &line : mappings) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && QStringView(line).left(eq).compare(destination, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

QByteArray WriteFieldMappings(const QStringList &mappings)
{
    QByteArray bytes;
    for (const QString &line : mappings)
        bytes += line.toUtf8() + '\n';
    return bytes;
}
