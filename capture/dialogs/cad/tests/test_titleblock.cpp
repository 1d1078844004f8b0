// Title blocks: the placeholder lines of both formats, the files as they are
// written (encoding, line breaks, the CDL frame lines) and read back by an
// independent DXF reader.
#include "capture/dialogs/cad/tests/cadroutefixtures.h"
#include "capture/dialogs/cad/titleblock.h"
#include "capture/dialogs/cad/titleblocklines.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/datetime.h"
#include <QProcess>
#include <QScopedValueRollback>
#include <QStandardPaths>

namespace {

QString fieldOf(const QString &name)
{
    if (name == u"NAME")
        return QStringLiteral("Plan0815");
    if (name == u"MEMO")
        return QStringLiteral("Zeile 1\r\nZeile 2\nZeile 3");
    return QString();
}

TEST(TitleBlockLines, CdlPlaceholderLines)
{
    struct Case
    {
        const char *line;
        const char *expected;
        bool error;
    };
    const Case cases[] = {
        {"TEXT,100,50,0,9,*DTM_NAME,2.5,0", "TEXT,100,50,0,8,Plan0815,2.5,0", false},
        {"TEXT,100,50,0,  9,*DTM_NAME,2.5,0", "TEXT,100,50,0,8,Plan0815,2.5,0", false},
        // A length that is no number: the digits before the bad character count.
        {"TEXT,100,50,0,9x,*DTM_NAME,2.5,0", "TEXT,100,50,0,8,Plan0815,2.5,0", true},
        // A memo's line breaks would split the CDL line.
        {"TEXT,1,2,3,9,*DTM_MEMO,rest", "TEXT,1,2,3,23,Zeile 1 Zeile 2 Zeile 3,rest", false},
        {"TEXT,1,2,3,10,*DTM_FEHLT,x", "TEXT,1,2,3,0,,x", false},
        // Lengths outside the line and too few fields leave the line as it is.
        {"TEXT,100,50,0,3,*DTM_NAME,2.5,0", "TEXT,100,50,0,3,*DTM_NAME,2.5,0", true},
        {"TEXT,100,50,0,99,*DTM_NAME,2.5,0", "TEXT,100,50,0,99,*DTM_NAME,2.5,0", true},
        {"TEXT,100,50,0,9,*DTM_NAME", "TEXT,100,50,0,9,*DTM_NAME", true},
        {"TEXT,100,*DTM_NAME", "TEXT,100,*DTM_NAME", true},
        {"TEXT,1,2,3,x,*DTM_NAME,0", "TEXT,1,2,3,x,*DTM_NAME,0", true},
        {"TEXT,1,2,3,9999,*DTM_NAME,0", "TEXT,1,2,3,9999,*DTM_NAME,0", true},
        // Not a placeholder line.
        {"LINE,0,0,10,10", "LINE,0,0,10,10", false},
        {"TXT,100,50,0,9,*DTM_NAME,2.5,0", "TXT,100,50,0,9,*DTM_NAME,2.5,0", false},
        {"text,100,50,0,9,*dtm_NAME,2.5,0", "text,100,50,0,9,*dtm_NAME,2.5,0", false},
    };
    for (const Case &c : cases) {
        const TCdlLine out = CdlTitleBlockLine(QString::fromUtf8(c.line), fieldOf);
        EXPECT_EQ(out.Line, QString::fromUtf8(c.expected)) << c.line;
        EXPECT_EQ(out.FormatError, c.error) << c.line;
    }
}

TEST(TitleBlockLines, TextKeepsEncodingAndLineBreaks)
{
    struct Case
    {
        QByteArray bytes;
        TTitleBlockFormat format;
        QStringList lines;
        QByteArray written;   // after the NAME line became "Ω €"
    };
    const Case cases[] = {
        {"0\r\n*DTM_NAME\r\n", TTitleBlockFormat::Dxf, {"0", "*DTM_NAME"}, "0\r\n\\U+03A9 \x80\r\n"},
        {"0\n*DTM_NAME\n", TTitleBlockFormat::Dxf, {"0", "*DTM_NAME"}, "0\n\\U+03A9 \x80\n"},
        // Mixed breaks read alike; the first one is written.
        {"0\n*DTM_NAME\r\nM\xFC", TTitleBlockFormat::Dxf, {"0", "*DTM_NAME", "Mü"}, "0\n\\U+03A9 \x80\nM\xFC\n"},
        {"$ACADVER\n1\nAC1021\n*DTM_NAME\n", TTitleBlockFormat::Dxf, {"$ACADVER", "1", "AC1021", "*DTM_NAME"},
         "$ACADVER\n1\nAC1021\n\xCE\xA9 \xE2\x82\xAC\n"},
        {"\xEF\xBB\xBF*DTM_NAME", TTitleBlockFormat::Cdl, {"*DTM_NAME"}, "\xEF\xBB\xBF\xCE\xA9 \xE2\x82\xAC\r\n"},
        {"*DTM_NAME\r\n", TTitleBlockFormat::Cdl, {"*DTM_NAME"}, "? \x80\r\n"},
        {"", TTitleBlockFormat::Dxf, {""}, "\r\n"},
    };
    for (const Case &c : cases) {
        TTitleBlockText text = ReadTitleBlockText(c.bytes, c.format);
        EXPECT_EQ(text.Lines, c.lines) << c.bytes.toStdString();
        for (QString &line : text.Lines)
            if (line == u"*DTM_NAME")
                line = QStringLiteral("Ω €");
        EXPECT_EQ(WriteTitleBlockText(text, c.format), c.written) << c.bytes.toStdString();
    }
}

class TitleBlock : public CadRouteTest
{
protected:
    // A document named Plan0815 created on 03.09.2024 10:15, never edited,
    // current in DokSQL.
    int prepareDocument(bool withCreateDate)
    {
        const int id = postDocument(QStringLiteral("Plan0815"), docFolder() + QStringLiteral("plan.dwg"));
        // The change of its creation date would give it an edit date.
        const QScopedValueRollback noEditDate(AdminCfg.DocUpdateEditDate, false);
        TQuery &q = (*dm)->DokSQL;
        q.Edit();
        if (withCreateDate)
            q.FieldByName(QStringLiteral("CREATEDATE"))->setAsDateTime(EncodeDateTime(2024, 9, 3, 10, 15, 0, 0));
        else
            q.FieldByName(QStringLiteral("CREATEDATE"))->Clear();
        q.FieldByName(QStringLiteral("EDITDATE"))->Clear();
        q.Post();
        return id;
    }
};
INSTANTIATE_TEST_SUITE_P(Standard, TitleBlock, ::testing::Values(TTestDriver::Standard));

TEST_P(TitleBlock, DxfLinesTakeTheCurrentDocumentsValues)
{
    prepareDocument(true);
    const QString tmpl = writeFile(QStringLiteral("vorlagen/kopf.dxf"),
                                   "  1\r\n*DTM_NAME\r\n  1\r\n*DTM_CreateDate\r\n  1\r\n*DTM_EditDate\r\n"
                                   "  1\r\n *DTM_NAME\r\n  1\r\n*DTM_GIBTESNICHT\r\n  0\r\nEOF\r\n");
    const QString output = DxfCreateFrame((*dm)->DokSQL, tmpl);
    EXPECT_EQ(output, tempFolder() + QStringLiteral("kopf.dxf"));
    EXPECT_EQ(readFile(output), QByteArray("  1\r\nPlan0815\r\n  1\r\n03.09.2024\r\n  1\r\n\r\n"
                                           "  1\r\n *DTM_NAME\r\n  1\r\n\r\n  0\r\nEOF\r\n"));

    // An empty creation date gives an empty line; a second run replaces the file.
    prepareDocument(false);
    writeFile(QStringLiteral("vorlagen/kopf.dxf"), "*DTM_CreateDate\n*DTM_NAME\n");
    DxfCreateFrame((*dm)->DokSQL, tmpl);
    EXPECT_EQ(readFile(output), QByteArray("\nPlan0815\n"));
}

TEST_P(TitleBlock, CdlFileGetsItsFrameLinesAndKeepsWindows1252)
{
    prepareDocument(true);
    VersionString = QStringLiteral("7.2.0.14");
    (*dm)->DokSQL.Edit();
    (*dm)->DokSQL.FieldByName(QStringLiteral("NUMBER"))->setAsString(QStringLiteral("Müller Ω"));
    (*dm)->DokSQL.Post();
    CurrCfg.CommonFilesPath = folder() + QStringLiteral("common/");
    writeFile(QStringLiteral("common/TEMPLATE/ZNGKOPF.CDL"),
              "LINE,0,0,10,10\nTEXT,100,50,0,9,*DTM_NAME,2.5,0\nTEXT,1,2,3,11,*DTM_NUMBER,1,\xE4\n");
    DialogAnswerer dialogs;
    const QString output = MegaCreateFrame((*dm)->DokSQL, QStringLiteral("TEMPLATE\\ZNGKOPF.CDL"));
    EXPECT_EQ(output, tempFolder() + QStringLiteral("ZNGKOPF.CDL"));
    EXPECT_EQ(readFile(output), QByteArray("REM     Quarvo Pro 7.2.0.14\nLINE,0,0,10,10\nTEXT,100,50,0,8,Plan0815,2.5,0\n"
                                           "TEXT,1,2,3,8,M\xFCller ?,1,\xE4\nPOS     0,0,0\n"));
    EXPECT_TRUE(dialogs.requests().isEmpty());

    // A line cut short is copied as it stands, with the format message.
    writeFile(QStringLiteral("common/TEMPLATE/ZNGKOPF.CDL"), "TEXT,100,50,0,9,*DTM_NA");
    MegaCreateFrame((*dm)->DokSQL, QStringLiteral("TEMPLATE\\ZNGKOPF.CDL"));
    EXPECT_EQ(readFile(output), QByteArray("REM     Quarvo Pro 7.2.0.14\r\nTEXT,100,50,0,9,*DTM_NA\r\nPOS     0,0,0\r\n"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Fehler im CDL-Format [ValCode>0]")});
}

TEST_P(TitleBlock, AMissingTemplateIsReportedAndNothingIsWritten)
{
    prepareDocument(true);
    AdminCfg.ErrorMessage = QStringLiteral("Bitte melden Sie sich bei der EDV.");
    DialogAnswerer dialogs({mrOk, mrOk});
    const QString missing = folder() + QStringLiteral("nirgends/kopf.dxf");
    EXPECT_EQ(DxfCreateFrame((*dm)->DokSQL, missing), tempFolder() + QStringLiteral("kopf.dxf"));
    EXPECT_EQ(MegaCreateFrame((*dm)->DokSQL, QStringLiteral("kopf.cdl")), tempFolder() + QStringLiteral("kopf.cdl"));
    ASSERT_EQ(dialogs.requests().size(), 2);
    EXPECT_EQ(dialogs.requests().at(0).text, QStringLiteral("Schriftkopf-Vorlage \"%1\" nicht gefunden!\r"
                                                            "Bitte melden Sie sich bei der EDV.").arg(missing));
    EXPECT_EQ(dialogs.requests().at(0).helpContext, 90004);
    EXPECT_FALSE(QFile::exists(tempFolder() + QStringLiteral("kopf.dxf")));
    EXPECT_FALSE(QFile::exists(tempFolder() + QStringLiteral("kopf.cdl")));
}

TEST_P(TitleBlock, AnIndependentDxfReaderSeesTheValues)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import ezdxf")}) != 0)
        GTEST_SKIP() << "python3-ezdxf is not installed";
    prepareDocument(true);
    (*dm)->DokSQL.Edit();
    (*dm)->DokSQL.FieldByName(QStringLiteral("NUMBER"))->setAsString(QStringLiteral("Straße Ω 5"));
    (*dm)->DokSQL.Post();
    const QString tmpl = folder() + QStringLiteral("kopf.dxf");
    ASSERT_EQ(QProcess::execute(python, {QStringLiteral("-c"),
                                         QStringLiteral("import ezdxf,sys\n"
                                                        "d=ezdxf.new('R2000')\n"
                                                        "m=d.modelspace()\n"
                                                        "m.add_text('*DTM_NAME')\n"
                                                        "m.add_text('*DTM_NUMBER')\n"
                                                        "m.add_text('*DTM_CreateDate')\n"
                                                        "d.saveas(sys.argv[1])\n"),
                                         tmpl}),
              0);
    const QString output = DxfCreateFrame((*dm)->DokSQL, tmpl);
    QProcess reader;
    reader.start(python, {QStringLiteral("-c"),
                          // A drawing before AutoCAD 2007 holds other characters as "\U+XXXX".
                          QStringLiteral("import ezdxf,sys\n"
                                         "from ezdxf.lldxf.encoding import decode_dxf_unicode\n"
                                         "d=ezdxf.readfile(sys.argv[1])\n"
                                         "print(d.dxfversion, d.encoding)\n"
                                         "for t in d.modelspace().query('TEXT'): print(decode_dxf_unicode(t.dxf.text))\n"),
                          output});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("AC1015 cp1252"), QStringLiteral("Plan0815"), QStringLiteral("Straße Ω 5"),
                           QStringLiteral("03.09.2024")}));
}

} // namespace
