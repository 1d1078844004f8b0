// The CAD document types the set-ups write: the rows of both variants of
// AutoCAD and of both MegaCAD versions, a second run over the same rows, the
// boxes left unticked, the command lines as the programs get them, and the
// rows read back by sqlite3 as a second program.
#include "capture/dialogs/cad/cadtypes.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "platform/runtime/exception.h"
#include "tests/qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class CadTypes : public DocTypesTest
{
protected:
    TAcadTypeValues acad(int release)
    {
        TAcadTypeValues v;
        v.DrawingName = QStringLiteral("AutoCAD-Zeichnung");
        v.BlockName = QStringLiteral("AutoCAD-Zeichnungsbauteil");
        v.Program = QStringLiteral("/opt/acad/acad");
        v.DrawingPath = QStringLiteral("[automatisch]");
        v.BlockPath = QStringLiteral("/daten/bauteile/");
        v.Template = QStringLiteral("/daten/vorlagen/template.dwg");
        v.DdeIdentifier = QStringLiteral("AutoCAD.r15.DDE");
        v.Release = release;
        return v;
    }
    TMcadTypeValues mcad()
    {
        TMcadTypeValues v;
        v.DrawingName = QStringLiteral("MegaCAD Zeichnung");
        v.MacroName = QStringLiteral("MegaCAD Makro");
        v.Program = QStringLiteral("/opt/megacad/megacad");
        v.PlotProgram = QStringLiteral("/opt/megacad/plot/wplot32.exe");
        v.Converter = QStringLiteral("/opt/megacad/dwg/wdwg32.exe");
        v.DrawingPath = QStringLiteral("/daten/prt");
        v.MacroPath = QStringLiteral("/daten/mac/");
        v.DdeIdentifier = QStringLiteral("MegaCAD_3D");
        return v;
    }
    // A column of one row as stored (trailing blanks of CHAR columns dropped).
    QString value(const QString &table, const QString &column, const QString &where)
    {
        const QVariantList rows = applColumn(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table
                                             + QStringLiteral(" WHERE ") + where);
        EXPECT_EQ(rows.size(), 1) << qPrintable(table + u' ' + where);
        return rows.isEmpty() ? QStringLiteral("<keine Zeile>") : rows.first().toString();
    }
    QString appl(const QString &type, const QString &column)
    {
        return value(QStringLiteral("APPL"), column, QStringLiteral("APPLNAME = '%1'").arg(type)).trimmed();
    }
    QString memo(const QString &type, const QString &column) { return value(QStringLiteral("APPL"), column, QStringLiteral("APPLNAME = '%1'").arg(type)); }
    QString command(const QString &type, const QString &name, const QString &column)
    {
        return value(QStringLiteral("APPLCMD"), column, QStringLiteral("APPLNAME = '%1' AND COMMANDNAME = '%2'").arg(type, name));
    }
    QStringList names(const QString &table, const QString &column, const QString &type)
    {
        QStringList out;
        for (const QVariant &v : applColumn(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table
                                            + QStringLiteral(" WHERE APPLNAME = '%1' ORDER BY ").arg(type) + column))
            out << v.toString().trimmed();
        return out;
    }
    int rows(const QString &table) { return applColumn(QStringLiteral("SELECT COUNT(*) FROM ") + table).first().toInt(); }
    static QString text(const QStringList &lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }
};

} // namespace

TEST_P(CadTypes, AutoCadVariantsWriteTheirVerbsCommandsAndExtensions)
{
    struct Case { int release; const char *dde, *createNew, *openExec, *printDde, *printFileAsParam, *newSynchron; bool titleBlock; };
    const Case cases[] = {
        {15, "D", "F", "T", "D", "T", "T", true},   // AutoCAD 2000 and later
        {25, "D", "F", "T", "D", "T", "T", true},
        {14, "K", "T", "F", "D", "F", "F", false},  // classic
        {0, "K", "T", "F", "D", "F", "F", false},   // release not found out: classic
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.release);
        applExec(QStringLiteral("DELETE FROM APPL"));
        applExec(QStringLiteral("DELETE FROM APPLCMD"));
        applExec(QStringLiteral("DELETE FROM APPLEXT"));
        const TAcadTypeValues v = acad(c.release);
        CreateAutoCadDocumentTypes(dm(), v);
        const QString drawing = v.DrawingName, block = v.BlockName;
        EXPECT_EQ(appl(drawing, QStringLiteral("APPLINTERN")), QStringLiteral("AutoCAD.Drawing"));
        EXPECT_EQ(appl(block, QStringLiteral("APPLINTERN")), QStringLiteral("AutoCAD.Block"));
        EXPECT_EQ(appl(drawing, QStringLiteral("NEW_DDE")), QLatin1String(c.dde));
        EXPECT_EQ(appl(drawing, QStringLiteral("NEW_CREATENEWPROC")), QLatin1String(c.createNew));
        EXPECT_EQ(appl(drawing, QStringLiteral("NEW_DDESYNCHRON")), QLatin1String(c.newSynchron));
        EXPECT_EQ(appl(drawing, QStringLiteral("OPEN_EXECMACRO")), QLatin1String(c.openExec));
        EXPECT_EQ(appl(drawing, QStringLiteral("PRINT_DDE")), QLatin1String(c.printDde));
        EXPECT_EQ(appl(drawing, QStringLiteral("PRINT_FILEASPARAM")), QLatin1String(c.printFileAsParam));
        EXPECT_EQ(appl(drawing, QStringLiteral("OPEN_DDEAPPLICATION")), QStringLiteral("AutoCAD.r15.DDE"));
        EXPECT_EQ(appl(drawing, QStringLiteral("OPEN_DDETOPIC")), QStringLiteral("System"));
        EXPECT_EQ(appl(drawing, QStringLiteral("SW_SHOW")), QStringLiteral("3"));
        EXPECT_EQ(appl(drawing, QStringLiteral("SHELLNEWVALUE")), QStringLiteral("FileName"));
        EXPECT_EQ(appl(drawing, QStringLiteral("SHELLNEWDATA")), v.Template);
        EXPECT_EQ(appl(drawing, QStringLiteral("DOCPATH")), QStringLiteral("[automatisch]"));
        EXPECT_EQ(appl(block, QStringLiteral("DOCPATH")), QStringLiteral("/daten/bauteile/"));
        EXPECT_EQ(appl(drawing, QStringLiteral("DV")), QStringLiteral("D"));
        EXPECT_EQ(appl(block, QStringLiteral("DV")), QStringLiteral("V"));
        EXPECT_EQ(appl(drawing, QStringLiteral("DOCPREVIEW")), QStringLiteral("O"));
        EXPECT_EQ(appl(drawing, QStringLiteral("CHANGEDIR")), QStringLiteral("F"));
        EXPECT_TRUE(appl(drawing, QStringLiteral("NOTE")).endsWith(QStringLiteral(":AutoCAD-Einrichtungsassistent")));
        QStringList commands{QStringLiteral("ExecuteCad"), QStringLiteral("SendTo")};
        if (c.titleBlock)
            commands.insert(1, QStringLiteral("Schriftkopf aktualisieren"));
        EXPECT_EQ(names(QStringLiteral("APPLCMD"), QStringLiteral("COMMANDNAME"), drawing), commands);
        EXPECT_EQ(names(QStringLiteral("APPLCMD"), QStringLiteral("COMMANDNAME"), block), QStringList{QStringLiteral("Bauteil einfügen")});
        EXPECT_EQ(names(QStringLiteral("APPLEXT"), QStringLiteral("FILEEXT"), drawing), (QStringList{QStringLiteral("dwt"), QStringLiteral("dxf")}));
        EXPECT_EQ(command(drawing, QStringLiteral("ExecuteCad"), QStringLiteral("CMD_DDE")).trimmed(), QStringLiteral("K"));
        EXPECT_EQ(command(drawing, QStringLiteral("SendTo"), QStringLiteral("CMD_DDESYNCHRON")).trimmed(), QStringLiteral("T"));
        EXPECT_EQ(value(QStringLiteral("APPLEXT"), QStringLiteral("CMDEXPORT"), QStringLiteral("APPLNAME = '%1' AND FILEEXT = 'dxf'").arg(drawing)).trimmed(),
                  QStringLiteral("SendTo"));
    }
}

TEST_P(CadTypes, AutoCadCommandLinesKeepTheirTrailingBlanks)
{
    CurrCfg.CommonFilesPath = folder();
    QDir().mkpath(folder() + QStringLiteral("TEMPLATE"));
    QFile(folder() + QStringLiteral("TEMPLATE/ZNGKOPF.DXF")).open(QIODevice::WriteOnly);
    const QString dxf = folder() + QStringLiteral("TEMPLATE/ZNGKOPF.DXF");
    ASSERT_EQ(DxfTitleBlockTemplate(), dxf);
    CreateAutoCadDocumentTypes(dm(), acad(15));
    const QString l1 = QStringLiteral("{IF:AlreadyRunning}[open(\"{CurrDocFileName}\")]{ENDIF}");
    EXPECT_EQ(memo(QStringLiteral("AutoCAD-Zeichnung"), QStringLiteral("OPEN_DDECOMMAND")), text({l1}));
    const QString newMacro = memo(QStringLiteral("AutoCAD-Zeichnung"), QStringLiteral("NEW_DDECOMMAND"));
    EXPECT_TRUE(newMacro.startsWith(l1 + QStringLiteral("\r\n#Fragen, ob Schriftkopf eingefügt werden soll:\r\n")));
    EXPECT_TRUE(newMacro.contains(QStringLiteral("\r\n_-insert \"{DXFCreateFrame:") + dxf + QStringLiteral("}\" 0,0 0,0 1.0 1.0 0 \r\n")));
    EXPECT_TRUE(newMacro.contains(QStringLiteral("\r\n#varia _all  0,0 {Calculate:1/({Doc:ZchngMst})} \r\n")));
    EXPECT_TRUE(newMacro.endsWith(QStringLiteral("\r\n#{MinimizeApplication:Self}\r\n")));
    EXPECT_EQ(memo(QStringLiteral("AutoCAD-Zeichnungsbauteil"), QStringLiteral("PRINT_DDECOMMAND")),
              text({l1, QStringLiteral("{wait:2000}"), QStringLiteral("_PLOT "), QStringLiteral("{ShowApplication:}")}));
    EXPECT_EQ(command(QStringLiteral("AutoCAD-Zeichnungsbauteil"), QStringLiteral("Bauteil einfügen"), QStringLiteral("CMD_DDECOMMAND")),
              text({QStringLiteral("_-insert \"{Doc:FileName}\" "), QStringLiteral("{MinimizeApplication:Self}")}));
    EXPECT_EQ(command(QStringLiteral("AutoCAD-Zeichnung"), QStringLiteral("SendTo"), QStringLiteral("CMD_DDECOMMAND")),
              text({l1, QStringLiteral("_filedia 0{chr:13}"), QStringLiteral("_dxfout \"{Dest:FilePath}{Dest:Name}.dxf\"{chr:13}{chr:13}"),
                    QStringLiteral("_filedia 1{chr:13}")}));
    const QString titleBlock = command(QStringLiteral("AutoCAD-Zeichnung"), QStringLiteral("Schriftkopf aktualisieren"), QStringLiteral("CMD_DDECOMMAND"));
    EXPECT_TRUE(titleBlock.startsWith(QStringLiteral("{MessageDlg:Bearbeiten Sie das Makro, bevor Sie es erstmalig ausführen!}\r\n{exit}\r\n")));
    EXPECT_TRUE(titleBlock.contains(QStringLiteral("\r\n_-layer fr * \r\n_erase \r\n_all \r\n")));

    // The classic lines.
    CreateAutoCadDocumentTypes(dm(), acad(14));
    EXPECT_EQ(memo(QStringLiteral("AutoCAD-Zeichnungsbauteil"), QStringLiteral("NEW_DDECOMMAND")),
              text({QStringLiteral("#_fileopen \"{CurrDocFileName}\"{Chr:13}")}));
    EXPECT_EQ(memo(QStringLiteral("AutoCAD-Zeichnung"), QStringLiteral("PRINT_DDECOMMAND")),
              text({QStringLiteral("_fileopen \"{CurrDocFileName}\"{Chr:13}_PLOT "), QStringLiteral("#Integer-Datenfeld \"PlotCount\" um 1 erhöhen:"),
                    QStringLiteral("#{SetField:document,PlotCount,{Calculate:{Doc:PlotCount}+1}}")}));
    EXPECT_TRUE(memo(QStringLiteral("AutoCAD-Zeichnung"), QStringLiteral("NEW_DDECOMMAND"))
                    .contains(QStringLiteral("\r\n#varia _all  0,0 {Calculate:1/{Doc:ZchngMst}} \r\n")));
}

TEST_P(CadTypes, ASecondRunUpdatesTheSameRowsAndKeepsOneVariantsColumns)
{
    CreateAutoCadDocumentTypes(dm(), acad(15));
    const int appls = rows(QStringLiteral("APPL")), commands = rows(QStringLiteral("APPLCMD")), extensions = rows(QStringLiteral("APPLEXT"));
    const QString openLine = memo(QStringLiteral("AutoCAD-Zeichnung"), QStringLiteral("OPEN_DDECOMMAND"));
    applExec(QStringLiteral("UPDATE APPL SET TEMPLATE = 'eigene.dwg' WHERE APPLNAME = 'AutoCAD-Zeichnung'"));
    CreateAutoCadDocumentTypes(dm(), acad(0));
    EXPECT_EQ(rows(QStringLiteral("APPL")), appls);
    EXPECT_EQ(rows(QStringLiteral("APPLEXT")), extensions);
    // "Schriftkopf aktualisieren" of the first run stays; nothing doubles.
    EXPECT_EQ(rows(QStringLiteral("APPLCMD")), commands);
    EXPECT_EQ(appl(QStringLiteral("AutoCAD-Zeichnung"), QStringLiteral("NEW_DDE")), QStringLiteral("K"));
    // Written by the newer variant only: kept.
    EXPECT_EQ(memo(QStringLiteral("AutoCAD-Zeichnung"), QStringLiteral("OPEN_DDECOMMAND")), openLine);
    EXPECT_EQ(appl(QStringLiteral("AutoCAD-Zeichnung"), QStringLiteral("TEMPLATE")), QStringLiteral("eigene.dwg"));

    // MegaCAD's second run with the other version: the converter's export
    // becomes the program's own, on the same row.
    CreateMegaCadDocumentTypes(dm(), mcad(), false);
    const int before = rows(QStringLiteral("APPLCMD"));
    CreateMegaCadDocumentTypes(dm(), mcad(), true);
    EXPECT_EQ(rows(QStringLiteral("APPLCMD")), before + 1);   // "EvII_ImportDxfDwg" added
    EXPECT_EQ(command(QStringLiteral("MegaCAD Zeichnung"), QStringLiteral("SentTo"), QStringLiteral("CMD_DDE")).trimmed(), QStringLiteral("D"));
}

TEST_P(CadTypes, OnlyTheTickedTypesAreWritten)
{
    TAcadTypeValues blocks = acad(15);
    blocks.Drawing = false;
    CreateAutoCadDocumentTypes(dm(), blocks);
    EXPECT_EQ(names(QStringLiteral("APPL"), QStringLiteral("APPLNAME"), QStringLiteral("AutoCAD-Zeichnung")), QStringList());
    EXPECT_EQ(names(QStringLiteral("APPLCMD"), QStringLiteral("COMMANDNAME"), QStringLiteral("AutoCAD-Zeichnung")), QStringList());
    EXPECT_EQ(names(QStringLiteral("APPLEXT"), QStringLiteral("FILEEXT"), QStringLiteral("AutoCAD-Zeichnung")), QStringList());
    EXPECT_EQ(rows(QStringLiteral("APPL")), 1);

    // MegaCAD: the macro command belongs to the drawing box, written under
    // the macro type's name even when that type is not made.
    TMcadTypeValues drawings = mcad();
    drawings.Macro = false;
    CreateMegaCadDocumentTypes(dm(), drawings, false);
    EXPECT_EQ(names(QStringLiteral("APPL"), QStringLiteral("APPLNAME"), QStringLiteral("MegaCAD Makro")), QStringList());
    EXPECT_EQ(command(QStringLiteral("MegaCAD Makro"), QStringLiteral("Makro einfügen"), QStringLiteral("CMD_DDECOMMAND")),
              text({QStringLiteral("MacIns \"{CurrDocFileName}\"")}));
    applExec(QStringLiteral("DELETE FROM APPLCMD"));
    TMcadTypeValues macros = mcad();
    macros.Drawing = false;
    CreateMegaCadDocumentTypes(dm(), macros, false);
    EXPECT_EQ(appl(QStringLiteral("MegaCAD Makro"), QStringLiteral("APPLINTERN")), QStringLiteral("MegaCAD Mac"));
    EXPECT_EQ(rows(QStringLiteral("APPLCMD")), 0);
}

TEST_P(CadTypes, MegaCadVersionsChooseTheExportAndImportCommands)
{
    for (const bool newVersion : {false, true}) {
        SCOPED_TRACE(newVersion);
        applExec(QStringLiteral("DELETE FROM APPLCMD"));
        CreateMegaCadDocumentTypes(dm(), mcad(), newVersion);
        const QString drawing = QStringLiteral("MegaCAD Zeichnung");
        QStringList commands{QStringLiteral("ExecuteCad"), QStringLiteral("ExecuteConverter"), QStringLiteral("ExecutePlot"),
                             QStringLiteral("ImportDxfDwg"), QStringLiteral("Plotten"), QStringLiteral("SentTo")};
        if (newVersion)
            commands.prepend(QStringLiteral("EvII_ImportDxfDwg"));
        EXPECT_EQ(names(QStringLiteral("APPLCMD"), QStringLiteral("COMMANDNAME"), drawing), commands);
        if (newVersion) {
            EXPECT_EQ(command(drawing, QStringLiteral("SentTo"), QStringLiteral("CMD_DDECOMMAND")),
                      text({QStringLiteral("PrtLoad \"{CurrDocFileName}\""),
                            QStringLiteral("CallDll .\\convert\\dwgdxf.dll /SaveAs \"{SaveDlg:FileName}\""),
                            QStringLiteral("{IF:not AlreadyRunning}Exit{ENDIF}")}));
            EXPECT_EQ(command(drawing, QStringLiteral("SentTo"), QStringLiteral("CMD_APPLEXE")).trimmed(), mcad().Program);
        } else {
            EXPECT_EQ(command(drawing, QStringLiteral("SentTo"), QStringLiteral("CMD_PARAM")).trimmed(),
                      QStringLiteral("\"{Doc:FileName}\" \"{SaveDlg:FileName}\" /O"));
            EXPECT_EQ(command(drawing, QStringLiteral("SentTo"), QStringLiteral("CMD_APPLEXE")).trimmed(), mcad().Converter);
            EXPECT_EQ(command(drawing, QStringLiteral("SentTo"), QStringLiteral("CMD_WAIT")).trimmed(), QStringLiteral("T"));
        }
        EXPECT_EQ(command(drawing, QStringLiteral("Plotten"), QStringLiteral("CMD_APPLEXE")).trimmed(), mcad().PlotProgram);
        EXPECT_EQ(command(drawing, QStringLiteral("Plotten"), QStringLiteral("CMD_FILEASPARAM")).trimmed(), QStringLiteral("T"));
        EXPECT_EQ(command(drawing, QStringLiteral("ImportDxfDwg"), QStringLiteral("CMD_PARAM")).trimmed(),
                  QStringLiteral("\"{Source:FileName}\" \"{Doc:FileName}\" /I"));
    }
    const QString drawing = QStringLiteral("MegaCAD Zeichnung");
    EXPECT_EQ(memo(drawing, QStringLiteral("NEW_DDECOMMAND")),
              text({QStringLiteral("PrtLoad \"{Doc:FileName}\""), QStringLiteral("CDLRead {MegaCreateFrame:") + CdlTitleBlockTemplate() + u'}'}));
    EXPECT_EQ(memo(drawing, QStringLiteral("PRINT_DDECOMMAND")), text({QStringLiteral("PrtLoad \"{CurrDocFileName}\""), QStringLiteral("PrtPrint")}));
    EXPECT_EQ(memo(QStringLiteral("MegaCAD Makro"), QStringLiteral("PRINT_DDECOMMAND")),
              text({QStringLiteral("MacLoad \"{CurrDocFileName}\""), QStringLiteral("MacPrint")}));
    EXPECT_EQ(appl(drawing, QStringLiteral("OPEN_DDEAPPLICATION")), QStringLiteral("MegaCAD_3D"));
    EXPECT_EQ(appl(drawing, QStringLiteral("DOCPATH")), QStringLiteral("/daten/prt/"));
    EXPECT_EQ(appl(QStringLiteral("MegaCAD Makro"), QStringLiteral("DOCPATH")), QStringLiteral("/daten/mac/"));
    EXPECT_EQ(appl(drawing, QStringLiteral("CHANGEDIR")), QStringLiteral("T"));
    EXPECT_EQ(names(QStringLiteral("APPLEXT"), QStringLiteral("CMDIMPORT"), drawing), (QStringList{QStringLiteral("ImportDxfDwg"), QStringLiteral("ImportDxfDwg")}));
}

TEST(CadTypeValues, MegaCadVersionAndPreviewCommand)
{
    const struct { const char *version; bool isNew; } versions[] = {
        {"20.2.7.0", true}, {"20.0.9.0", false}, {"21.0.0.0", false}, {"20.3.0.1", false}, {"20.2.6.99", false},
        {"19.9.9.9", false}, {"", false}, {"20.2", false}, {"zwanzig.2.7", false}, {"20.x.9", false},
        {"21.5.8.0", true}, {"20.3.7", true}, {"19.5.9.0", false}, {"20.1.9.0", false},
    };
    for (const auto &v : versions)
        EXPECT_EQ(IsNewMegaCadVersion(QLatin1String(v.version)), v.isNew) << v.version;
    const struct { const char *viewer, *command; } previews[] = {
        {"/opt/mega cad/MegaView.exe", "\"'/opt/mega cad/MegaView.exe' {CurrDocFileName:Quote} /V\""},
        {" /opt/megacad/megaview ", "\"/opt/megacad/megaview {CurrDocFileName:Quote} /V\""},
        {"/usr/bin/prtview %1", "/usr/bin/prtview %1"},
        {"{Viewer}", "{Viewer}"},
    };
    for (const auto &p : previews)
        EXPECT_EQ(MegaCadPreviewCommand(QString::fromUtf8(p.viewer)), QString::fromUtf8(p.command)) << p.viewer;
}

TEST_P(CadTypes, WrittenRowsReadBackBySqlite)
{
    if (!isStandard())
        GTEST_SKIP() << "sqlite3 reads the table files of the standard database";
    CreateMegaCadDocumentTypes(dm(), mcad(), true);
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), applFolder() + QStringLiteral("APPL.DB"),
                                        QStringLiteral("SELECT hex(CMD_DDECOMMAND) FROM APPLCMD WHERE APPLNAME = 'MegaCAD Zeichnung' "
                                                       "AND COMMANDNAME = 'EvII_ImportDxfDwg'")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QByteArray stored = QByteArray::fromHex(p.readAllStandardOutput().trimmed());
    EXPECT_EQ(QString::fromUtf8(stored),
              text({QStringLiteral("PrtLoad \"{CurrDocFileName}\""), QStringLiteral("CallDll .\\convert\\dwgdxf.dll /ReadAsPrt \"{Source:FileName}\""),
                    QStringLiteral("{SetActiveApplication:Default}"), QStringLiteral("{CreateKey:13}"), QStringLiteral("PrtSave"),
                    QStringLiteral("{IF:not AlreadyRunning}Exit{ENDIF}")}));
}

TEST_P(CadTypes, ALockedTypeTableRaisesAndTheNextRunCompletes)
{
    if (!isStandard())
        GTEST_SKIP() << "a second program locks the table file of the standard database";
    // sqlite3 holds the type tables' write lock until its input ends.
    QProcess locker;
    locker.start(QStringLiteral("sqlite3"), {applFolder() + QStringLiteral("APPL.DB")});
    ASSERT_TRUE(locker.waitForStarted());
    locker.write("BEGIN EXCLUSIVE;\nSELECT 'gesperrt';\n");
    ASSERT_TRUE(locker.waitForReadyRead(10000));
    EXPECT_THROW(CreateAutoCadDocumentTypes(dm(), acad(15)), Exception);
    // Nothing was written.
    locker.write("ROLLBACK;\n.quit\n");
    locker.closeWriteChannel();
    ASSERT_TRUE(locker.waitForFinished(10000));
    EXPECT_EQ(rows(QStringLiteral("APPLCMD")), 0);
    CreateAutoCadDocumentTypes(dm(), acad(15));
    EXPECT_EQ(rows(QStringLiteral("APPLCMD")), 4);
    EXPECT_EQ(rows(QStringLiteral("APPL")), 2);
}

QV_DB_TEST_ON_ALL_DRIVERS(CadTypes);
