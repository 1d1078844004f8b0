// HTML export: the page's frame and style classes, escaped texts read back by
// Python's html.parser, font tags, group rows with their indent cells.
#include "gridtestutil.h"

#include "dbgrid/dbgridcolumns.h"
#include "dbgrid/gridexporthtml.h"
#include "platform/shell/desktop.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The texts of the TD cells of the page as a browser reads them.
QStringList cellTexts(const QString &fileName)
{
    const QString script = QStringLiteral(
        "import json, sys\n"
        "from html.parser import HTMLParser\n"
        "class P(HTMLParser):\n"
        "    def __init__(self):\n"
        "        super().__init__(convert_charrefs=True); self.cells = []; self.inside = False\n"
        "    def handle_starttag(self, tag, attrs):\n"
        "        if tag == 'td': self.cells.append(''); self.inside = True\n"
        "    def handle_endtag(self, tag):\n"
        "        if tag == 'td': self.inside = False\n"
        "    def handle_data(self, data):\n"
        "        if self.inside: self.cells[-1] += data\n"
        "p = P(); p.feed(open(sys.argv[1], encoding='ascii').read()); print(json.dumps(p.cells))\n");
    bool ok = false;
    const QString out = shell::runForOutput("python3", {"-c", script, fileName}, 10000, &ok);
    QStringList cells;
    for (const QJsonValue &v : QJsonDocument::fromJson(out.toUtf8()).array())
        cells << v.toString();
    return cells;
}

} // namespace

TEST(HTMLText, EscapesAndColours)
{
    struct Case
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"a < b & c", "a &lt; b &amp; c"},
        {"\"x\" 'y'", "&quot;x&quot; &#39;y&#39;"},
        {"Müller 10 €", "M&#252;ller 10 &#8364;"},
        {"<script>", "&lt;script&gt;"},
        {"\x01\x7f", "&#65533;&#65533;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodeHTMLText(QString::fromUtf8(c.in)), QString::fromLatin1(c.out)) << c.in;
    EXPECT_EQ(HTMLColor(clRed), "FF0000");
    EXPECT_EQ(HTMLColor(clBlue), "0000FF");
    EXPECT_EQ(HTMLColor(clNone), "000000");
}

class GridHTMLExport : public GridTest
{
};
QV_GRID_TEST_ON_STANDARD(GridHTMLExport);

TEST_P(GridHTMLExport, PageFrameStylesAndEscapedCells)
{
    createDocs(db(), 3);
    db().execute("UPDATE DOCS SET NAME = 'a < b & c' WHERE ID = 1");
    db().execute("UPDATE DOCS SET NAME = NULL WHERE ID = 2");
    db().execute(QString::fromUtf8("UPDATE DOCS SET NAME = '<b>Grüße</b>' WHERE ID = 3"));
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    TFont band = grid().BandFont();
    band.SetColor(clBlue);
    grid().SetBandFont(band);
    grid().SetShowGrid(false);
    grid().SetShowBands(true);
    QFont bold = grid().DBColumn(2)->Font();
    bold.setBold(true);
    bold.setItalic(true);
    grid().DBColumn(2)->SetFont(bold);

    const QString file = folder() + "seite.html";
    ExportGridToHTML(&grid(), file, true);
    const QString html = readFileText(file);
    EXPECT_TRUE(html.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n<HTML>\r\n<HEAD>\r\n"
                                "<TITLE>Grid1</TITLE> \r\n<STYLE>\r\n<!--\r\n.Band{font-family: "));
    EXPECT_TRUE(html.contains("pt; color: #0000FF}\r\n.Header{")) << html.left(400).toStdString();
    EXPECT_TRUE(html.contains("<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=2 BGCOLOR=#C0C0C0>\r\n"));
    EXPECT_TRUE(html.contains("<B><I>a &lt; b &amp; c</I></B></FONT></TD></TR>\r\n"));
    EXPECT_TRUE(html.endsWith("</TABLE>\r\n</TD></TR></TABLE>\r\n</BODY>\r\n</HTML>\r\n"));

    const QStringList cells = cellTexts(file);
    // The frame's cell, the band row (one band), the header row, three records of three cells.
    ASSERT_EQ(cells.size(), 1 + 1 + 3 + 9) << cells.join('|').toStdString();
    EXPECT_EQ(cells.mid(2, 3), (QStringList{"ID", "Typ", "NAME"}));
    EXPECT_EQ(cells[7], "a < b & c");
    EXPECT_EQ(cells[10], QString(QChar(0xA0))) << "an empty cell holds a non-breaking space";
    EXPECT_EQ(cells[13], QString::fromUtf8("<b>Grüße</b>"));
}

TEST_P(GridHTMLExport, GroupRowsIndentByLevel)
{
    createDocs(db(), 4, [](int id) { return id <= 2 ? QStringLiteral("A") : QStringLiteral("B"); });
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    grid().SetShowGrid(true);
    typColumn()->SetGroupIndex(0);
    grid().DBColumn(2)->SetGroupIndex(1);
    ASSERT_EQ(grid().GetGroupColumnCount(), 2);
    const QString file = folder() + "gruppen.html";
    ExportGridToHTML(&grid(), file, true);
    const QString html = readFileText(file);
    const QString indent = QStringLiteral("<TD NOWRAP BGCOLOR=#%1 WIDTH=10></TD>").arg(HTMLColor(grid().GroupNodeColor()));
    EXPECT_TRUE(html.contains("<TABLE BORDER=0 CELLSPACING=1 CELLPADDING=2 BGCOLOR=#C0C0C0>"));
    // The grouped columns leave the table: one visible column.
    EXPECT_TRUE(html.contains(QStringLiteral("<TR class=\"Group\" BGCOLOR=#%1><TD NOWRAP ALIGN=\"LEFT\" COLSPAN=3>Typ : A </TD></TR>")
                                  .arg(HTMLColor(grid().GroupNodeColor()))))
        << "first level: no indent cell, visible columns + 2";
    EXPECT_TRUE(html.contains(QStringLiteral(">%1<TD NOWRAP ALIGN=\"LEFT\" COLSPAN=2>NAME : Dok1 </TD></TR>").arg(indent)));
    EXPECT_EQ(html.count(QStringLiteral("<TR>") + indent + indent + QStringLiteral("<TD NOWRAP ALIGN=")), 4)
        << "every record row has two indent cells";
    EXPECT_TRUE(html.contains("<TD NOWRAP WIDTH=10 COLSPAN=2></TD>")) << "the header's group-wide cell";
}

TEST_P(GridHTMLExport, LinkColumnsLinkOnlyAddresses)
{
    createDocs(db(), 3);
    db().execute("UPDATE DOCS SET NAME = 'https://example.org/?a=1&b=\"2\"' WHERE ID = 1");
    db().execute("UPDATE DOCS SET NAME = 'javascript:alert(1)' WHERE ID = 2");
    db().execute("UPDATE DOCS SET NAME = 'mailto:info@example.org' WHERE ID = 3");
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    auto *link = new TuxDBGridHyperLinkColumn();
    grid().CreateColumnEx(link, nullptr);
    link->SetFieldName("NAME");

    const QString file = folder() + "links.html";
    ExportGridToHTML(&grid(), file, true);
    const QString html = readFileText(file);
    EXPECT_TRUE(html.contains("<a href=\"https://example.org/?a=1&amp;b=&quot;2&quot;\">"
                              "https://example.org/?a=1&amp;b=&quot;2&quot;</a>"))
        << html.toStdString();
    EXPECT_TRUE(html.contains("<a href=\"mailto:info@example.org\">mailto:info@example.org</a>"));
    EXPECT_FALSE(html.contains("<a href=\"javascript"));
    EXPECT_EQ(html.count("<a href="), 2);

    const QStringList cells = cellTexts(file);
    EXPECT_TRUE(cells.contains("javascript:alert(1)"));
    EXPECT_TRUE(cells.contains("https://example.org/?a=1&b=\"2\""));
}
