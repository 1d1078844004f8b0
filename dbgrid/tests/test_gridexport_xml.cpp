// XML export: references, date texts, stylesheet names, and documents of an
// empty, a flat and a two-level grid that xmllint validates against their
// own DTD and that xsltproc renders through the written stylesheet.
#include "gridtestutil.h"

#include "dbgrid/gridexportxml.h"
#include "platform/runtime/datetime.h"
#include "platform/shell/desktop.h"

#include <QFileInfo>

namespace {

// xmllint's verdict: empty when the document is valid.
QString validate(const QString &fileName)
{
    bool ok = false;
    const QString out = shell::runForOutput("sh", {"-c", "xmllint --noout --valid \"$1\" 2>&1 && echo VALID", "sh", fileName},
                                            10000, &ok);
    return out == "VALID" ? QString() : out;
}

QString render(const QString &fileName)
{
    bool ok = false;
    return shell::runForOutput("xsltproc", {fileName}, 10000, &ok);
}

} // namespace

TEST(XMLText, ReferencesByCodePoint)
{
    struct Case
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"Grüße (2)", "Gr&#252;&#223;e &#40;2&#41;"},
        {"Öl & Wasser", "&#214;l &#38; Wasser"},
        {"10 €", "10 &#8364;"},
        {"a<b>\"c\"'#=?", "a&#60;b&#62;&#34;c&#34;&#39;&#35;&#61;&#63;"},
        {"*+,-./09:;!_", "*+,-./09:;!_"},
        {"Zeile\r\nTab\t", "Zeile&#13;&#10;Tab&#9;"},
        {"\x01\x1f", "&#65533;&#65533;"},
        {"𝄞", "&#119070;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodeXMLText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(EncodeXMLText(QString(QChar(0xD800))), "&#65533;") << "a lone surrogate";
    EXPECT_EQ(EncodeXMLText(QString(QChar(0xFFFE))), "&#65533;");
}

TEST(XMLText, DatesAndStylesheetNames)
{
    EXPECT_EQ(FormatXMLDateTime(EncodeDateTime(2001, 1, 2, 14, 30, 0, 0)), "2001-01-02T14:30:00");
    EXPECT_EQ(FormatXMLDateTime(EncodeTime(14, 30, 0, 0)), "14:30:00");
    EXPECT_EQ(FormatXMLDateTime(EncodeDate(2001, 1, 2)), "2001-01-02");
    EXPECT_EQ(FormatXMLDateTime(-700000), "");

    EXPECT_EQ(XMLStylesheetName("/tmp/Bericht 2024.xml"), "Bericht_2024.xsl");
    EXPECT_EQ(XMLStylesheetName("Report 1.xml"), "Report_1.xsl");
    EXPECT_EQ(XMLStylesheetName("/a/Grüße-v1.2.xml"), "Gr__e-v1.2.xsl");
    EXPECT_EQ(XMLStylesheetName("/a/ohne"), "ohne.xsl");
}

class GridXMLExport : public GridTest
{
protected:
    QString exportTo(const QString &name)
    {
        const QString file = folder() + name;
        ExportGridToXML(&grid(), file, true);
        return file;
    }
};
QV_GRID_TEST_ON_STANDARD(GridXMLExport);

TEST_P(GridXMLExport, EmptyGridIsValid)
{
    createDocs(db(), 0);
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    const QString file = exportTo("leer.xml");
    const QString xml = readFileText(file);
    EXPECT_TRUE(xml.startsWith("<?xml version = \"1.0\" ?>\r\n<?xml-stylesheet type=\"text/xsl\" href=\"leer.xsl\"?>\r\n"));
    EXPECT_TRUE(xml.contains("  <!ELEMENT GRID (BANDS, COLUMNS, ROWS*)>\r\n"));
    EXPECT_TRUE(xml.contains("  <ROWS>\r\n  </ROWS>\r\n</GRID>\r\n"));
    EXPECT_EQ(validate(file), "");
}

TEST_P(GridXMLExport, FlatGridIsValidAndRendersEveryCell)
{
    createDocs(db(), 3);
    db().execute(QString::fromUtf8("UPDATE DOCS SET NAME = 'Grüße (2) <&> 10 €' WHERE ID = 2"));
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    grid().DBColumn(0)->SetName("");          // exported as Column0
    grid().DBColumn(2)->SetName("Name mit Blank");   // no XML name: Column2
    grid().DBColumn(1)->SetCaption(QString::fromUtf8("Typ & Art"));
    const QString file = exportTo("Bericht 2024.xml");
    EXPECT_TRUE(QFileInfo::exists(folder() + "Bericht_2024.xsl"));
    const QString xml = readFileText(file);
    EXPECT_TRUE(xml.contains("href=\"Bericht_2024.xsl\"?>"));
    EXPECT_TRUE(xml.contains("  <!ATTLIST ROW Column0 CDATA #IMPLIED>\r\n  <!ATTLIST ROW Grid1Column2 CDATA #IMPLIED>\r\n"
                             "  <!ATTLIST ROW Column2 CDATA #IMPLIED>\r\n]>\r\n"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("    <COLUMN Name=\"Grid1Column2\" Caption=\"Typ &#38; Art\" Index=\"1\" BandIndex=\"0\" "
                             "RowIndex=\"0\" ColIndex=\"1\" Width=\""));
    EXPECT_TRUE(xml.contains("    <ROW Column0=\"2\" Grid1Column2=\"T2\" Column2=\"Gr&#252;&#223;e &#40;2&#41; "
                             "&#60;&#38;&#62; 10 &#8364;\"></ROW>\r\n"))
        << xml.toStdString();
    EXPECT_EQ(validate(file), "");

    const QString html = render(file);
    for (const char *cell : {"Dok1", "T2", "Dok3", "Typ &amp; Art"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(cell))) << cell << "\n" << html.toStdString();
    EXPECT_TRUE(html.contains(QString::fromUtf8("Grüße (2) &lt;&amp;&gt; 10 €"))
                || html.contains("Gr&uuml;&szlig;e (2) &lt;&amp;&gt; 10 &euro;"))
        << html.toStdString();
}

TEST_P(GridXMLExport, TwoLevelGroupsAreValidAndRendered)
{
    createDocs(db(), 6, [](int id) { return id <= 3 ? QStringLiteral("A") : QStringLiteral("B"); });
    db().execute("UPDATE DOCS SET NAME = 'X' WHERE ID IN (1, 2, 4)");
    openGrid(15, [](TuxDBGrid &g) { g.SetOptions(g.Options().with(egoLoadAllRecords)); });
    typColumn()->SetGroupIndex(0);
    grid().DBColumn(2)->SetGroupIndex(1);
    ASSERT_EQ(grid().GetGroupColumnCount(), 2);
    const QString file = exportTo("gruppen.xml");
    const QString xml = readFileText(file);
    EXPECT_TRUE(xml.contains("  <!ELEMENT GRID (BANDS, COLUMNS, GROUP*)>"));
    // Grouped columns leave the rows; a group carries its row's text.
    EXPECT_TRUE(xml.contains("  <!ATTLIST ROW Grid1Column1 CDATA #IMPLIED>\r\n]>"));
    EXPECT_TRUE(xml.contains("  <GROUP GroupText=\"Typ : A \">\r\n    <GROUP GroupText=\"NAME : Dok3 \">\r\n"
                             "      <ROW Grid1Column1=\"3\"></ROW>\r\n"
                             "    </GROUP>\r\n    <GROUP GroupText=\"NAME : X \">\r\n"
                             "      <ROW Grid1Column1=\"1\"></ROW>\r\n      <ROW Grid1Column1=\"2\"></ROW>\r\n"
                             "    </GROUP>\r\n  </GROUP>\r\n  <GROUP GroupText=\"Typ : B \">\r\n"))
        << xml.toStdString();
    EXPECT_TRUE(xml.endsWith("    </GROUP>\r\n  </GROUP>\r\n</GRID>\r\n")) << xml.toStdString();
    EXPECT_EQ(validate(file), "");

    const QString html = render(file);
    for (int id = 1; id <= 6; ++id)
        EXPECT_TRUE(html.contains(QStringLiteral(">%1<").arg(id))) << id << html.toStdString();
    EXPECT_EQ(html.count("NAME : X "), 2);
    for (const char *name : {"Typ : A ", "Typ : B ", "NAME : Dok3 ", "NAME : Dok5 ", "NAME : Dok6 "})
        EXPECT_TRUE(html.contains(name)) << name;
    EXPECT_EQ(html.count("<TABLE"), 2 + 5 + 5) << "a table per group of each level, a record table per inner group";
}
