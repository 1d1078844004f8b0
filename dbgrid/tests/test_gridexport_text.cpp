// Text export and the export skeleton: enclosures, quoting read back by
// Python's csv reader, group lines, node and dataset walks, selected rows,
// and targets that stay untouched when the export fails.
#include "gridtestutil.h"

#include "dbgrid/gridexport.h"
#include "platform/db/dataset.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray readTextExport(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The rows of a ";"-separated file as Python's csv module reads them.
QList<QStringList> csvRows(const QString &fileName)
{
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=';', quotechar='\"'))))\n");
    return pythonRows("python3", script, fileName, 10000);
}

class FailingExport : public TuxDBGridExportText
{
public:
    using TuxDBGridExportText::TuxDBGridExportText;
    int ends = 0;

protected:
    void WriteNode(TuxTreeListNode *node) override
    {
        if (m_rowCounter == 2)
            throw EInOutError("Abbruch beim dritten Datensatz");
        TuxDBGridExportText::WriteNode(node);
    }
    void EndExport() override { ++ends; }
};

} // namespace

class GridTextExport : public GridTest
{
protected:
    QString target(const QString &name) { return folder() + name; }
    void setNames()
    {
        db().execute(QString::fromUtf8("UPDATE DOCS SET NAME = 'Sagte \"Hallo\"' WHERE ID = 1"));
        db().execute("UPDATE DOCS SET NAME = 'a;b' WHERE ID = 2");
        db().execute(QString::fromUtf8("UPDATE DOCS SET NAME = 'Müller' || CHAR(13) || CHAR(10) || 'Straße' WHERE ID = 3"));
    }
};
QV_GRID_TEST_ON_STANDARD(GridTextExport);

TEST_P(GridTextExport, EnclosedCellsSurviveACsvReader)
{
    createDocs(db(), 4);
    setNames();
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    grid().DBColumn(2)->SetCaption("Name; lang");
    const QString file = target("docs.csv");
    ExportGridToText(&grid(), file, false, ";", "\"", "\"");

    const QByteArray bytes = readTextExport(file);
    EXPECT_TRUE(bytes.startsWith("ID;Typ;\"Name; lang\"\r\n\r\n\"1\";\"T1\";\"Sagte \"\"Hallo\"\"\"\r\n"))
        << bytes.left(80).toStdString();
    EXPECT_TRUE(bytes.endsWith("\"4\";\"T1\";\"Dok4\"\r\n"));

    const QList<QStringList> rows = csvRows(file);
    ASSERT_EQ(rows.size(), 6) << "header, empty line, four records";
    EXPECT_EQ(rows[0], (QStringList{"ID", "Typ", "Name; lang"}));
    EXPECT_TRUE(rows[1].isEmpty());
    EXPECT_EQ(rows[2], (QStringList{"1", "T1", "Sagte \"Hallo\""}));
    EXPECT_EQ(rows[3], (QStringList{"2", "T2", "a;b"}));
    EXPECT_EQ(rows[4], (QStringList{"3", "T0", QString::fromUtf8("Müller\r\nStraße")}));
}

TEST_P(GridTextExport, PlainCellsAreQuotedOnlyWhenTheyMustBe)
{
    createDocs(db(), 3);
    setNames();
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    grid().DBColumn(1)->SetDisableCaption(true);
    const QString file = target("plain.txt");
    ExportGridToText(&grid(), file, false, ";", "", "");
    EXPECT_EQ(readTextExport(file), QString::fromUtf8("ID;;NAME\r\n\r\n"
                                               "1;T1;\"Sagte \"\"Hallo\"\"\"\r\n"
                                               "2;T2;\"a;b\"\r\n"
                                               "3;T0;\"Müller\r\nStraße\"\r\n")
                                 .toUtf8());
    // Other enclosures go around the quoted text.
    ExportGridToText(&grid(), file, false, "\t", "<", ">");
    EXPECT_TRUE(readTextExport(file).contains("<2>\t<T2>\t<a;b>\r\n"));
    EXPECT_TRUE(readTextExport(file).contains("<1>\t<T1>\t<\"Sagte \"\"Hallo\"\"\">\r\n"));
}

TEST_P(GridTextExport, TextCellsAreNeverTakenForFormulas)
{
    // Each name as stored, and as the cell is written: a text a spreadsheet
    // program would run as a formula gets an apostrophe in front.
    struct Case
    {
        QString name, cell;
    } const cases[] = {
        {"=HYPERLINK(\"http://x.example\")", "\"'=HYPERLINK(\"\"http://x.example\"\")\""},
        {"+49 30 1234", "'+49 30 1234"},
        {"-Rabatt", "'-Rabatt"},
        {"@SUMME(A1)", "'@SUMME(A1)"},
        {"\t=1+1", "'\t=1+1"},
        {"\r\t-2", "\"'\r\t-2\""},
        {"Kosten - Nutzen", "Kosten - Nutzen"},
        {"a=b", "a=b"},
        {" =1", " =1"},
        {"", ""},
    };
    const int count = int(std::size(cases));
    createDocs(db(), count);
    for (int i = 0; i < count; ++i)
        db().execute("UPDATE DOCS SET NAME = :NAME WHERE ID = :ID", {{"NAME", cases[i].name}, {"ID", i + 1}});
    // A negative number of a numeric column stays a number.
    db().execute("UPDATE DOCS SET ID = -7 WHERE ID = 1");
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    grid().DBColumn(1)->SetCaption("=Typ");
    const QString file = target("formeln.txt");
    ExportGridToText(&grid(), file, true, ";", "", "");
    const QString text = QString::fromUtf8(readTextExport(file));
    EXPECT_TRUE(text.startsWith("ID;'=Typ;NAME\r\n\r\n")) << text.left(40).toStdString();
    for (int i = 0; i < count; ++i) {
        const QString line = QStringLiteral("%1;T%2;").arg(i == 0 ? -7 : i + 1).arg((i + 1) % 3) + cases[i].cell + "\r\n";
        EXPECT_TRUE(text.contains(line)) << "case " << i << ": " << line.toStdString() << "\nin\n" << text.toStdString();
    }
}

TEST_P(GridTextExport, GroupsAndSelectedNodes)
{
    createDocs(db(), 6);
    openGrid(15, [](TuxDBGrid &g) {
        g.SetOptions(g.Options().with(egoLoadAllRecords).with(egoMultiSelect).with(egoExtMultiSelect));
    });
    typColumn()->SetGroupIndex(0);
    ASSERT_EQ(grid().GetCount(), 3);
    const QString file = target("groups.txt");
    ExportGridToText(&grid(), file, false, ";", "", "");
    // A group line holds the group row's text as the grid shows it.
    // The grouped column leaves the rows.
    EXPECT_EQ(readTextExport(file), "ID;NAME\r\n\r\n"
                             "Typ : T0 \r\n3;Dok3\r\n6;Dok6\r\n"
                             "Typ : T1 \r\n1;Dok1\r\n4;Dok4\r\n"
                             "Typ : T2 \r\n2;Dok2\r\n5;Dok5\r\n")
        << "nothing selected: every record";

    // One record inside a collapsed group: its group comes first, once.
    grid().GetItem(1)->GetItem(1)->SetSelected(true);
    grid().GetItem(1)->Collapse(true);
    ASSERT_EQ(grid().GetSelectedCount(), 1);
    ExportGridToText(&grid(), file, false, ";", "", "");
    EXPECT_EQ(readTextExport(file), "ID;NAME\r\n\r\nTyp : T1 \r\n4;Dok4\r\n");
    ExportGridToText(&grid(), file, true, ";", "", "");
    EXPECT_TRUE(readTextExport(file).endsWith("5;Dok5\r\n")) << "save all";
}

TEST_P(GridTextExport, BufferModeWalksTheDatasetAndPutsItBack)
{
    createDocs(db(), 40);
    openGrid(10);
    ASSERT_TRUE(grid().IsBufferMode());
    ASSERT_TRUE(query().Locate("ID", Variant(17)));
    const QString file = target("walk.txt");
    ExportGridToText(&grid(), file, true, ";", "", "");
    const QList<QByteArray> lines = readTextExport(file).split('\n');
    ASSERT_EQ(lines.size(), 43) << "header, empty line, 40 records, nothing after the last CR LF";
    EXPECT_EQ(lines[2], "1;T1;Dok1\r");
    EXPECT_EQ(lines[41], "40;T1;Dok40\r");
    EXPECT_EQ(currentId(), 17);
}

TEST_P(GridTextExport, FailedExportsLeaveTheTargetAlone)
{
    createDocs(db(), 5);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    const QString file = target("old.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alter Inhalt");
    }
    FailingExport failing(&grid(), file, true, ";", "", "");
    EXPECT_THROW(failing.Export(), EInOutError);
    EXPECT_EQ(failing.ends, 1) << "the epilogue still runs";
    EXPECT_EQ(readTextExport(file), "alter Inhalt");
    EXPECT_EQ(QDir(folder()).entryList({"old*"}, QDir::Files | QDir::Hidden), QStringList{"old.txt"})
        << "no temporary file is left";

    struct Case
    {
        QString target;
    } cases[] = {{folder() + "fehlt/x.txt"}, {folder()}};
    for (const Case &c : cases) {
        try {
            ExportGridToText(&grid(), c.target, true, ";", "", "");
            ADD_FAILURE() << "no error for " << c.target.toStdString();
        } catch (const EInOutError &e) {
            EXPECT_TRUE(e.message().contains(c.target)) << e.message().toStdString();
        }
    }

    // Without a data source the file is still made, empty.
    TuxDBGrid unbound;
    ExportGridToText(&unbound, target("leer.txt"), true, ";", "", "");
    EXPECT_EQ(readTextExport(target("leer.txt")), "");
}

TEST(GridExportNames, UnnamedColumnsTakeTheirIndex)
{
    TuxDBGrid grid;
    grid.CreateColumn<TuxDBGridColumn>();
    grid.CreateColumn<TuxDBGridColumn>();
    auto *third = grid.CreateColumn<TuxDBGridColumn>();
    grid.CreateColumn<TuxDBGridColumn>()->SetName("Betrag");
    third->SetName("");
    EXPECT_EQ(TuxDBGridExport::GetColumnExportName(third), "Column2");
    EXPECT_EQ(TuxDBGridExport::GetColumnExportName(grid.GetColumn(3)), "Betrag");
}
