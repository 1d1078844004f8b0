// The two files of a record import someone else wrote: drawing lists read
// record by record, and field-mapping files.
#include "capture/tools/drawinglist.h"
#include "capture/tools/fieldmappings.h"
#include "tests/qstringprinter.h"

#include <gtest/gtest.h>

namespace {

QString drawingRecord(const QString &file, const QString &number)
{
    return (file.leftJustified(99, u' ') + number).leftJustified(TDrawingListReader::RecordLength, u' ');
}

QString valueOf(const QStringList &lines, const char *field)
{
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String(field) + u'='))
            return line.section(u'=', 1);
    return QStringLiteral("<missing>");
}

} // namespace

// What each read gives: the records' file names and numbers, for shifted
// records, line breaks and shifts a user typed.
TEST(DrawingList, RecordsAreAlignedToTheirMarker)
{
    const QString a = drawingRecord(QStringLiteral("MOC-A.dwg"), QStringLiteral("1")),
                  b = drawingRecord(QStringLiteral("MOC-B.dwg"), QStringLiteral("2"));
    struct Case
    {
        const char *name;
        QString text;
        QList<int> shifts;       // per read, 0 beyond the list
        QStringList expected;    // "file|number" per record
    };
    const QStringList both{QStringLiteral("(PFAD)MOC-A.dwg|1"), QStringLiteral("(PFAD)MOC-B.dwg|2")};
    const QList<Case> cases{
        {"plain", a + b, {}, both},
        {"line breaks inside count as read", a.left(300) + QStringLiteral("\r\n") + a.mid(300, 722) + b, {}, both},
        {"three characters before the marker", QStringLiteral("xyz") + a + b, {},
         {QStringLiteral("(PFAD)MOC-A.dwg|1"), QStringLiteral("(PFAD)MOC-B.dwg|2"), QStringLiteral("(PFAD)|")}},
        {"a shift typed after an error", QStringLiteral("xyz") + a + b, {3}, both},
        {"a shift of -1024 counts as 0", a + b, {-1024, -5000}, both},
        {"a marker farther in is left", QString(11, u'.') + a, {}, {QStringLiteral("(PFAD)...........MOC-A.dwg|           1"), QStringLiteral("(PFAD)|")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDrawingListReader reader(c.text);
        QStringList got;
        for (int i = 0; !reader.AtEnd() && i < 10; ++i) {
            const QStringList lines = DrawingListFieldValues(reader.NextRecord(c.shifts.value(i)));
            got << valueOf(lines, "FileName") + u'|' + valueOf(lines, "Number");
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(DrawingList, ColumnsAreCutAndTrimmedAtTheRight)
{
    QString record(TDrawingListReader::RecordLength, u' ');
    const auto put = [&record](int first, const QString &value) { record.replace(first - 1, value.size(), value); };
    put(1, QStringLiteral("MOC Plan 1.dwg"));
    put(151, QStringLiteral("  Grundriss EG"));
    put(451, QStringLiteral("Blatt 2 von 3 mit Anhang!"));   // 25 characters
    put(476, QStringLiteral("meier"));
    put(501, QStringLiteral("31.12.2024"));
    put(626, QString(50, u'F'));
    const QStringList lines = DrawingListFieldValues(record);
    EXPECT_EQ(lines.size(), DrawingListColumns().size());
    EXPECT_EQ(valueOf(lines, "FileName"), QStringLiteral("(PFAD)MOC Plan 1.dwg"));
    EXPECT_EQ(valueOf(lines, "Name"), QStringLiteral("  Grundriss EG")) << "only the right side is cut";
    EXPECT_EQ(valueOf(lines, "ZCHNGBLATT"), QStringLiteral("Blatt 2 von 3 mit Anhang!"));
    EXPECT_EQ(valueOf(lines, "UserName"), QStringLiteral("meier"));
    EXPECT_EQ(valueOf(lines, "CreateDate"), QStringLiteral("31.12.2024"));
    EXPECT_EQ(valueOf(lines, "ZCHNGFORMAT"), QString(50, u'F'));
    for (const TDrawingListColumn &c : DrawingListColumns()) {
        if (c.size > 0) {
            EXPECT_GE(c.size, c.last - c.first + 1 + (qstrcmp(c.field, "FileName") == 0 ? 6 : 0)) << c.field << ": a full column fits";
        }
    }
    EXPECT_EQ(DrawingListFieldValues(QString()).size(), DrawingListColumns().size()) << "a short record gives empty values";
}

TEST(FieldMappings, LinesOfAMappingFile)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList expected;
    };
    const QList<Case> cases{
        {"plain", "NAME=TITEL\nPROJECT=PROJEKT\n", {QStringLiteral("NAME=TITEL"), QStringLiteral("PROJECT=PROJEKT")}},
        {"blanks and carriage returns", " NAME = TITEL \r\nPROJECT=PROJEKT\r\n", {QStringLiteral("NAME=TITEL"), QStringLiteral("PROJECT=PROJEKT")}},
        {"garbage lines left out", "no line\n=TITEL\nNAME=\n\n\xff\xfe\nSTATE=Zustand", {QStringLiteral("STATE=Zustand")}},
        {"the first line of a destination holds", "NAME=TITEL\nname=ANDERS\n", {QStringLiteral("NAME=TITEL")}},
        {"Windows-1252", "NAME=Bezeichnung\xe4\n", {QStringLiteral("NAME=Bezeichnung\u00e4")}},
        {"a source with =", "NAME=A=B\n", {QStringLiteral("NAME=A=B")}},
        {"a byte-order mark inside (two files joined)", "NAME?TITEL-\n\xef\xbb\xbfJECT = Projekt\n",
         {QStringLiteral("JECT=Projekt")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = ReadFieldMappings(c.bytes);
        EXPECT_EQ(lines, c.expected);
        EXPECT_EQ(ReadFieldMappings(WriteFieldMappings(lines)), lines) << "written and read again";
    }
    const QStringList lines{QStringLiteral("NAME=TITEL")};
    EXPECT_EQ(MappedSource(lines, QStringLiteral("name")), QStringLiteral("TITEL"));
    EXPECT_EQ(MappedSource(lines, QStringLiteral("PROJECT")), QString());
}
