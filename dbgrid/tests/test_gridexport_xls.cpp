// Spreadsheet export: the records of the file, cells read back by xlrd, the
// footer formula's bytes, and the limits of the format (Windows-1252 texts,
// RK integers, label length, row count) with the target left alone.
#include "gridtestutil.h"

#include "dbgrid/gridexportxls.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"

#include <QFile>
#include <QMap>
#include <QtEndian>

namespace {

QByteArray readXlsExport(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Record
{
    quint16 id;
    QByteArray data;
};

QList<Record> records(const QByteArray &bytes)
{
    QList<Record> out;
    for (qsizetype pos = 0; pos + 4 <= bytes.size();) {
        const quint16 id = qFromLittleEndian<quint16>(bytes.constData() + pos);
        const quint16 len = qFromLittleEndian<quint16>(bytes.constData() + pos + 2);
        out << Record{id, bytes.mid(pos + 4, len)};
        pos += 4 + len;
    }
    return out;
}

// The cells of the first sheet as xlrd reads them, row by row.
QList<QStringList> sheetCells(const QString &fileName)
{
    const QString script = QStringLiteral(
        "import json, sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "print(json.dumps([[str(c.value) for c in s.row(r)] for r in range(s.nrows)]))\n");
    // The packaged reader lives beside the system's interpreter.
    return pythonRows("/usr/bin/python3", script, fileName, 20000);
}

} // namespace

class GridXlsExport : public GridTest
{
protected:
    // ID second, so that the footer sums a number column.
    void openDocs()
    {
        openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
        grid().DBColumn(0)->SetIndex(1);
        grid().SetShowBands(true);
        grid().SetShowHeader(true);
        grid().SetShowSummaryFooter(true);
    }
};
QV_GRID_TEST_ON_STANDARD(GridXlsExport);

TEST_P(GridXlsExport, WorksheetReadsBackWithAFooterFormula)
{
    createDocs(db(), 3);
    db().execute(QString::fromUtf8("UPDATE DOCS SET NAME = 'Müller' WHERE ID = 2"));
    db().execute("UPDATE DOCS SET ID = 600000000 WHERE ID = 3");
    openDocs();
    TuxDBTreeListColumn *id = grid().ColumnByFieldName("ID");
    id->SetSummaryFooterType(cstSum);   // no footer field: its own
    id->SetAlignment(taRightJustify);
    const QString file = folder() + "tabelle.xls";
    ExportGridToXLS(&grid(), file, true);

    const QList<Record> recs = records(readXlsExport(file));
    ASSERT_GE(recs.size(), 3);
    EXPECT_EQ(recs[0].id, 0x0409);
    EXPECT_EQ(recs[1].id, 0x0042) << "the code page follows BOF";
    EXPECT_EQ(recs[1].data.toHex(), "e404");
    EXPECT_EQ(recs.last().id, 0x000A);
    QByteArray formula;
    int rk = 0, numbers = 0;
    for (const Record &r : recs) {
        if (r.id == 0x0406)
            formula = r.data;
        if (r.id == 0x027E) {
            ++rk;
            EXPECT_EQ(qFromLittleEndian<quint32>(r.data.constData() + 6) % 4, 2u);
        }
        if (r.id == 0x0203)
            ++numbers;
    }
    EXPECT_EQ(rk, 2) << "IDs 1 and 2 fit an RK record";
    EXPECT_EQ(numbers, 1) << "600000000 is beyond the 30 bits of RK";
    ASSERT_EQ(formula.size(), 6 + 8 + 4 + 11);
    EXPECT_EQ(formula.left(6).toHex(), "050001001800") << "row 5, column 1, XF 24";
    EXPECT_EQ(formula.right(11).toHex(' '), "25 02 c0 04 c0 01 01 19 10 00 00");

    // The right-aligned ID column's XF (29 + 1) has alignment byte 0x23.
    QList<QByteArray> xfs;
    for (const Record &r : recs)
        if (r.id == 0x0443)
            xfs << r.data;
    ASSERT_EQ(xfs.size(), 29 + 3);
    EXPECT_EQ(quint8(xfs[30][4]), 0x23);
    EXPECT_EQ(quint8(xfs[29][4]), 0x21);
    EXPECT_EQ(quint8(xfs[30][0]), 11) << "the column's own font";

    const QList<QStringList> cells = sheetCells(file);
    ASSERT_EQ(cells.size(), 6) << "band, header, three records, footer";
    EXPECT_EQ(cells[1], (QStringList{"Typ", "ID", "NAME"}));
    EXPECT_EQ(cells[2], (QStringList{"T1", "1.0", "Dok1"}));
    EXPECT_EQ(cells[3], (QStringList{"T2", "2.0", QString::fromUtf8("Müller")}));
    EXPECT_EQ(cells[4], (QStringList{"T0", "600000000.0", "Dok3"}));
}

TEST_P(GridXlsExport, GroupTextsStandInTheIndentColumns)
{
    createDocs(db(), 3);
    openDocs();
    typColumn()->SetGroupIndex(0);
    const QString file = folder() + "gruppen.xls";
    ExportGridToXLS(&grid(), file, true);
    const QList<QStringList> cells = sheetCells(file);
    ASSERT_EQ(cells.size(), 2 + 3 + 3);
    EXPECT_EQ(cells[2], (QStringList{"Typ : T0 ", "", ""}));
    EXPECT_EQ(cells[3], (QStringList{"", "3.0", "Dok3"}));
}

TEST_P(GridXlsExport, LimitsOfTheFormat)
{
    createDocs(db(), 3);
    db().execute(QString::fromUtf8("UPDATE DOCS SET NAME = 'Preis 10 €' WHERE ID = 1"));
    openDocs();
    const QString file = folder() + "alt.xls";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    // € is in Windows-1252.
    ExportGridToXLS(&grid(), file, true);
    EXPECT_TRUE(readXlsExport(file).contains("Preis 10 \x80"));

    // Long texts are cut to 255 characters.
    db().execute(QStringLiteral("UPDATE DOCS SET NAME = '%1' WHERE ID = 2").arg(QString(40, 'x')));
    db().execute(QStringLiteral("UPDATE DOCS SET NOTE = '%1' WHERE ID = 2").arg(QString(300, 'n')));
    query().Close();
    query().Open();
    grid().CreateColumn<TuxDBGridColumn>()->SetFieldName("NOTE");
    ExportGridToXLS(&grid(), file, true);
    int longest = 0;
    for (const Record &r : records(readXlsExport(file)))
        if (r.id == 0x0204)
            longest = std::max(longest, int(qFromLittleEndian<quint16>(r.data.constData() + 6)));
    EXPECT_EQ(longest, 255);
}

TEST_P(GridXlsExport, CharactersOutsideWindows1252BecomeQuestionMarks)
{
    // Each name as stored, and the label the sheet gets.
    struct Case
    {
        QString name;
        QByteArray label;
    } const cases[] = {
        {QString::fromUtf8("Łódź"), "?\xF3" "d?"},
        {QString::fromUtf8("Жук"), "???"},
        {QString::fromUtf8("a\u200Db"), "a?b"},
        {QString::fromUtf8("Kuh 🐮!"), "Kuh ?!"},   // two UTF-16 units, one character
        {QString::fromUtf8("Preis 10 € für Müller"), "Preis 10 \x80 f\xFCr M\xFCller"},
    };
    const int count = int(std::size(cases));
    createDocs(db(), count);
    for (int i = 0; i < count; ++i)
        db().execute("UPDATE DOCS SET NAME = :NAME WHERE ID = :ID", {{"NAME", cases[i].name}, {"ID", i + 1}});
    openDocs();
    grid().SetShowSummaryFooter(false);
    const QString file = folder() + "zeichen.xls";
    EXPECT_EQ(ExportGridToXLS(&grid(), file, true), 4) << "cells with a character written as ?";
    QMap<int, QByteArray> names;   // row -> label of the NAME column
    for (const Record &r : records(readXlsExport(file)))
        if (r.id == 0x0204 && qFromLittleEndian<quint16>(r.data.constData() + 2) == 2)
            names[qFromLittleEndian<quint16>(r.data.constData())] = r.data.mid(8);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(names.value(i + 2), cases[i].label) << "case " << i;

    // The grid's command says it once, with the number of cells.
    DialogAnswerer dialogs({mrOk});
    grid().SaveToXLS(file, true);
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests().at(0).text.startsWith("4 Zellen")) << dialogs.requests().at(0).text.toStdString();
    db().execute("UPDATE DOCS SET NAME = 'ohne' WHERE ID < 5");
    query().Close();
    query().Open();
    grid().SaveToXLS(file, true);
    EXPECT_EQ(dialogs.requests().size(), 1) << "nothing changed, nothing said";
}

TEST_P(GridXlsExport, MoreRowsThanTheFormatHoldsAreRefused)
{
    createDocs(db(), TuxDBGridExportExcel::MaxRows - 1);
    openGrid(10);
    ASSERT_TRUE(grid().IsBufferMode());
    grid().SetShowBands(true);
    grid().SetShowHeader(true);
    const QString file = folder() + "gross.xls";
    try {
        ExportGridToXLS(&grid(), file, true);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.message().contains("16384")) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(file));
    grid().SetShowBands(false);
    ExportGridToXLS(&grid(), file, true);   // 16384 rows fit
    EXPECT_TRUE(QFile::exists(file));
}

// The cell records of one row: column -> (record id, XF index).
QMap<int, QPair<int, int>> rowCells(const QList<Record> &recs, int row)
{
    QMap<int, QPair<int, int>> out;
    for (const Record &r : recs)
        if ((r.id == 0x0201 || r.id == 0x0203 || r.id == 0x0204 || r.id == 0x027E || r.id == 0x0406)
            && qFromLittleEndian<quint16>(r.data.constData()) == row)
            out[qFromLittleEndian<quint16>(r.data.constData() + 2)] = {r.id, qFromLittleEndian<quint16>(r.data.constData() + 4)};
    return out;
}

TEST_P(GridXlsExport, IntegersAreRKValuesOfTheirOwn)
{
    createDocs(db(), 3);
    db().execute("UPDATE DOCS SET ID = 7 WHERE ID = 1");
    db().execute("UPDATE DOCS SET ID = -3 WHERE ID = 2");
    db().execute("UPDATE DOCS SET ID = 536870911 WHERE ID = 3");
    openDocs();
    const QString file = folder() + "zahlen.xls";
    ExportGridToXLS(&grid(), file, true);
    QMap<int, quint32> rk;   // row -> RK value of the ID column
    for (const Record &r : records(readXlsExport(file)))
        if (r.id == 0x027E && qFromLittleEndian<quint16>(r.data.constData() + 2) == 1)
            rk[qFromLittleEndian<quint16>(r.data.constData())] = qFromLittleEndian<quint32>(r.data.constData() + 6);
    // Ordered by ID: -3, 7, 536870911 in rows 2 to 4.
    EXPECT_EQ(rk.value(2), 0xFFFFFFF6u) << "-3 * 4 + 2";
    EXPECT_EQ(rk.value(3), 30u) << "7 * 4 + 2";
    EXPECT_EQ(rk.value(4), 2147483646u) << "the largest RK integer";
    const QList<QStringList> cells = sheetCells(file);
    ASSERT_GE(cells.size(), 5);
    EXPECT_EQ(cells[2][1], "-3.0");
    EXPECT_EQ(cells[3][1], "7.0");
    EXPECT_EQ(cells[4][1], "536870911.0");
}

TEST_P(GridXlsExport, FooterCellsWithoutASourceColumnAreBlank)
{
    createDocs(db(), 3);
    openDocs();
    struct Case
    {
        const char *footerField;
        TuxSummaryType kind;
        int formulaColumn;   // the column the formula sums, -1 for a blank
    } cases[] = {
        {"", cstSum, 1},              // the column's own field
        {"GIBTESNICHT", cstSum, -1},  // no exported column has it
        {"GIBTESNICHT", cstCount, 1}, // a count counts its own column
        {"name", cstMax, 2},          // found ignoring case
        {"NOTE", cstMin, -1},         // a field of the dataset, but not exported
    };
    TuxDBTreeListColumn *id = grid().ColumnByFieldName("ID");
    const QString file = folder() + "fuss.xls";
    for (const Case &c : cases) {
        id->SummaryFooterField = QString::fromLatin1(c.footerField);
        id->SetSummaryFooterType(c.kind);
        ExportGridToXLS(&grid(), file, true);
        const QList<Record> recs = records(readXlsExport(file));
        const QMap<int, QPair<int, int>> footer = rowCells(recs, 5);
        ASSERT_TRUE(footer.contains(1)) << c.footerField;
        if (c.formulaColumn < 0) {
            EXPECT_EQ(footer[1], qMakePair(0x0201, 25)) << c.footerField << " " << c.kind;
            continue;
        }
        EXPECT_EQ(footer[1], qMakePair(0x0406, 24)) << c.footerField << " " << c.kind;
        for (const Record &r : recs) {
            if (r.id == 0x0406) {
                EXPECT_EQ(quint8(r.data[6 + 8 + 4 + 5]), c.formulaColumn) << c.footerField << " " << c.kind;
            }
        }
    }
    EXPECT_EQ(rowCells(records(readXlsExport(file)), 5).value(0), qMakePair(0x0201, 25)) << "TYP has no footer summary";
}

TEST_P(GridXlsExport, ColumnWidthsStopAtTheLargestTheRecordHolds)
{
    createDocs(db(), 3);
    openDocs();
    grid().ColumnByFieldName("NAME")->SetWidth(2000);
    grid().ColumnByFieldName("TYP")->SetWidth(50);
    const QString file = folder() + "breit.xls";
    ExportGridToXLS(&grid(), file, true);
    QMap<int, int> widths;   // column -> width
    for (const Record &r : records(readXlsExport(file)))
        if (r.id == 0x007D)
            widths[qFromLittleEndian<quint16>(r.data.constData())] = qFromLittleEndian<quint16>(r.data.constData() + 4);
    ASSERT_EQ(grid().ColumnByFieldName("NAME")->Width(), 2000);
    EXPECT_EQ(widths.value(0), grid().ColumnByFieldName("TYP")->Width() * 36);
    EXPECT_EQ(widths.value(2), 65535) << "2000 * 36 does not fit 16 bits";
}

TEST(XlsNumbers, CellRecordsByFieldType)
{
    const struct
    {
        TFieldType type;
        TXlsCellRecord record;
    } cases[] = {{ftSmallint, xcrInteger}, {ftInteger, xcrInteger}, {ftWord, xcrInteger},  {ftAutoInc, xcrInteger},
                 {ftLargeint, xcrInteger}, {ftFloat, xcrNumber},   {ftCurrency, xcrNumber}, {ftBCD, xcrNumber},
                 {ftBytes, xcrLabel},      {ftVarBytes, xcrLabel}, {ftString, xcrLabel},    {ftMemo, xcrLabel},
                 {ftBoolean, xcrLabel},    {ftDate, xcrLabel},     {ftBlob, xcrLabel}};
    for (const auto &c : cases)
        EXPECT_EQ(XlsCellRecordFor(c.type), c.record) << c.type;
}

TEST(XlsNumbers, RKHoldsThirtyBits)
{
    struct Case
    {
        qint64 value;
        bool fits;
    } cases[] = {{0, true}, {7, true}, {-1, true}, {536870911, true}, {536870912, false},
                 {-536870912, true}, {-536870913, false}, {600000000, false}};
    for (const Case &c : cases)
        EXPECT_EQ(FitsRK(c.value), c.fits) << c.value;
}
