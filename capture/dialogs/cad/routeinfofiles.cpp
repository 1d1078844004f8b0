#include "capture/dialogs/cad/routeinfofiles.h"
#include "capture/fulltext/fti.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/textcodec.h"

void ParseDrawingIndexLines(const QStringList &lines, TStringList &values, QString &words)
{
    values.Clear();
    if (words.isEmpty())
        words = QStringLiteral(".");
    const QString text = QStringLiteral("TEXT=");
    const QString attrib = QStringLiteral("ATTRIB=");
    const QString value = QStringLiteral("VALUE=");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(text)) {
            ExtractWords(line.mid(text.size()), words);
        } else if (line.startsWith(attrib) && i + 1 < lines.size()) {
            const QString next = lines.at(i + 1).trimmed();
            if (!next.startsWith(value))
                continue;
            const QString tag = line.mid(attrib.size());
            const QString tagValue = next.mid(value.size());
            ExtractWords(tagValue, words);
            if (!tag.isEmpty() && !tagValue.isEmpty() && !tag.contains(u'='))
                values.SetValue(tag, tagValue);
        }
    }
}

void ReadDrawingIndexFile(const QString &fileName, TStringList &values, QString &words)
{
    QString text = DecodeText(ReadBinaryFile(fileName));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    ParseDrawingIndexLines(text.split(u'\n'), values, words);
}

QStringList ParseRouteMessageFile(const QByteArray &bytes)
{
    TMemIniFile ini(QString{});
    TStringList lines;
    lines.SetText(DecodeText(bytes));
    ini.SetStrings(lines.toQStringList());
    QStringList names;
    const QStringList entries = ini.ReadSectionValues(QStringLiteral("Files"));
    for (const QString &entry : entries) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < 0)
            continue;
        QString file = entry.mid(eq + 1).trimmed();
        file = file.mid(qMax(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\')) + 1);
        const qsizetype dot = file.lastIndexOf(u'.');
        if (dot >= 0)
            file.truncate(dot);
        if (!file.isEmpty())
            names << file;
    }
    return names;
}

QStringList ReadRouteMessageFile(const QString &fileName)
{
    return ParseRouteMessageFile(ReadBinaryFile(fileName));
}
