#include "capture/tools/drawinglist.h"

const QList<TDrawingListColumn> &DrawingListColumns()
{
    // FileName holds "(PFAD)" before its 40 characters; every field holds its
    // whole column.
    static const QList<TDrawingListColumn> columns{
        {"FileName", 1, 40, 46},           {"Number", 100, 150, 51},        {"Name", 151, 200, 100},
        {"Project", 201, 250, 100},        {"Name2", 251, 300, 100},        {"Name3", 301, 350, 100},
        {"ZCHNGINDEX", 401, 450, 50},      {"ZCHNGBLATT", 451, 475, 25},    {"UserName", 476, 500, 25},
        {"CreateDate", 501, 510, 0},       {"ZCHNGWRKST", 526, 550, 50},    {"ZCHNGENTSTANDEN", 551, 575, 50},
        {"ZCHNGERSATZFUER", 576, 600, 50}, {"ZCHNGERSDURCH", 601, 625, 50}, {"ZCHNGFORMAT", 626, 675, 50},
    };
    return columns;
}

QString TDrawingListReader::NextRecord(int shift)
{
    qsizetype count = qsizetype(RecordLength) + shift;
    if (count <= 0)
        count = RecordLength;
    const qsizetype end = std::min(m_text.size(), m_pos + count);
    QString record;
    record.reserve(end - m_pos);
    for (qsizetype i = m_pos; i < end; ++i) {
        const QChar c = m_text.at(i);
        if (c != u'\r' && c != u'\n')
            record += c;
    }
    m_pos = end;
    for (;;) {
        const qsizetype marker = record.indexOf(QLatin1String("MOC"));
        if (marker < 1 || marker > 9)
            break;
        record.remove(0, 1);
    }
    return record;
}

QStringList DrawingListFieldValues(const QString &record)
{
    QStringList lines;
    for (const TDrawingListColumn &c : DrawingListColumns()) {
        QString value = record.mid(c.first - 1, c.last - c.first + 1);
        qsizetype n = value.size();
        while (n > 0 && value.at(n - 1).isSpace())
            --n;
        value.truncate(n);
        if (qstrcmp(c.field, "FileName") == 0)
            value.prepend(QStringLiteral("(PFAD)"));
        lines << QLatin1String(c.field) + u'=' + value;
    }
    return lines;
}
