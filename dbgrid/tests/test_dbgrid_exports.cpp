// The grid's export commands: each format's writer through the grid, the
// text export the main window uses, and an unwritable target.
#include "gridtestutil.h"

#include "platform/runtime/exception.h"

#include <QFile>

namespace {

QByteArray readAll(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class GridExports : public GridTest
{
};
QV_GRID_TEST_ON_STANDARD(GridExports);

TEST_P(GridExports, EachFormatThroughTheGrid)
{
    createDocs(db(), 3);
    openGrid(15, [](TuxDBGrid &g) {
        g.SetOptions(g.Options().with(egoLoadAllRecords));
    });
    // The main window's text export: a tab, no enclosures.
    grid().SaveToText(folder() + "docs.txt", true, "\t", "", "");
    EXPECT_EQ(readAll(folder() + "docs.txt"), "ID\tTyp\tNAME\r\n\r\n1\tT1\tDok1\r\n2\tT2\tDok2\r\n3\tT0\tDok3\r\n");
    grid().SaveToText(folder() + "docs.csv", true, ",", "\"", "\"");
    EXPECT_TRUE(readAll(folder() + "docs.csv").endsWith("\"3\",\"T0\",\"Dok3\"\r\n"));

    grid().SaveToHTML(folder() + "docs.html", true);
    EXPECT_TRUE(readAll(folder() + "docs.html").contains("Dok3"));
    grid().SaveToXML(folder() + "docs.xml", true);
    EXPECT_TRUE(readAll(folder() + "docs.xml").startsWith("<?xml"));
    EXPECT_TRUE(readAll(folder() + "docs.xml").contains("Dok2"));
    EXPECT_TRUE(QFile::exists(folder() + "docs.xsl"));
    grid().SaveToXLS(folder() + "docs.xls", true);
    EXPECT_TRUE(readAll(folder() + "docs.xls").startsWith(QByteArray("\x09\x04", 2))) << "a BIFF4 BOF record";

    // A target in a folder that is not there: an error, and nothing written.
    const QString missing = folder() + "fehlt/docs.txt";
    EXPECT_THROW(grid().SaveToText(missing, true, "\t", "", ""), EInOutError);
    EXPECT_THROW(grid().SaveToXML(folder() + "fehlt/docs.xml", true), EInOutError);
    EXPECT_FALSE(QFile::exists(missing));
}
