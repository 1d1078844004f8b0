// The route information: its index and message files, and whole runs
// against the conversation peer acting as AutoCAD, which copies prepared
// plots, index files and last the message file into place when it is told
// "autoplot ".
#include "capture/dialogs/cad/routeinfo.h"
#include "capture/dialogs/cad/routeinfofiles.h"
#include "capture/dialogs/cad/tests/cadroutefixtures.h"
#include "documents/handling/doccommands.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macrohost.h"
#include "capture/fulltext/fti.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "mainwindow/common/infoform.h"
#include <QPlainTextEdit>
#include "platform/shell/tests/peer/peerlauncher.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>

namespace {

TEST(RouteFiles, IndexFileLines)
{
    SetWordChars(false);
    struct Case
    {
        QStringList lines;
        QString values;   // the name=value lines joined by "|"
        QString words;
    };
    const Case cases[] = {
        // Words shorter than four characters are no words of the index; umlauts are folded.
        {{"TEXT=Trasse Nord", "ATTRIB=NUMBER", "VALUE=Mast 17", "  ATTRIB=NAME  ", "  VALUE=Kabel Süden  "},
         "NUMBER=Mast 17|NAME=Kabel Süden", ".trasse.nord.mast.kabel.sueden."},
        // Skipped lines; an attribute without its value line, also as the last line.
        {{"!TEXT=nein", ">BLOCKNAME=KOPF", "LAYER=0", "", "ATTRIB=A", "TEXT=eins", "VALUE=allein", "ATTRIB="},
         "", ".eins."},
        // Empty tags and values give words only; a tag holding "=" is no field.
        {{"ATTRIB=", "VALUE=ohne", "ATTRIB=LEER", "VALUE=", "ATTRIB=A=B", "VALUE=gleich"}, "", ".ohne.gleich."},
        // Later values of a tag replace earlier ones.
        {{"ATTRIB=NAME", "VALUE=alter", "ATTRIB=NAME", "VALUE=neuer"}, "NAME=neuer", ".alter.neuer."},
    };
    for (const Case &c : cases) {
        TStringList values;
        values.Add(QStringLiteral("VORHER=weg"));
        QString words = QStringLiteral(".");
        ParseDrawingIndexLines(c.lines, values, words);
        EXPECT_EQ(values.toQStringList().join(u'|'), c.values) << qPrintable(c.lines.join(u'|'));
        EXPECT_EQ(words.toLower(), c.words) << qPrintable(c.lines.join(u'|'));
    }
}

TEST(RouteFiles, MessageFileNamesTheSheets)
{
    struct Case
    {
        QByteArray text;
        QStringList sheets;
    };
    const Case cases[] = {
        {"[Files]\r\nA=C:\\plots\\Blatt1.dwf\r\nB=Blatt2.pdf\r\n", {"Blatt1", "Blatt2"}},
        {"[Other]\nA=x.pdf\n[Files]\nX=../../etc/passwd\nY=/tmp/a.b.pdf\nZ=\nohne Gleich\n", {"passwd", "a.b"}},
        {"A=x.pdf\n", {}},
        {"", {}},
        {"[Files]\nA=\xff\xfe.pdf\nB=Blatt\x80", {QStringLiteral("ÿþ"), QStringLiteral("Blatt€")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseRouteMessageFile(c.text), c.sheets) << c.text.toStdString();
}

class RouteRun : public CadRouteTest
{
protected:
    RouteRun() { routeColumns = true; }
    void SetUp() override
    {
        CadRouteTest::SetUp();
        if (HasFatalFailure())
            return;
        addType(QStringLiteral("Zeichnung"), QStringLiteral("dwg"));
        addType(QStringLiteral("PDF"), QStringLiteral("pdf"));
        addType(QStringLiteral("DWF"), QStringLiteral("dwf"));
        drawing = writeFile(QStringLiteral("docs/plan.dwg"), "AC1015 Zeichnung");
        drawingId = postDocument(QStringLiteral("Plan {Doc:DocID}"), drawing, QStringLiteral("Zeichnung"));
        (*dm)->DokSQL.Edit();
        (*dm)->DokSQL.FieldByName(QStringLiteral("PROJECT"))->setAsString(QStringLiteral("Trasse 4"));
        (*dm)->DokSQL.Post();
        writeFile(QStringLiteral("prepared/Blatt1.pdf"), "%PDF-1.4 eins");
        writeFile(QStringLiteral("prepared/Blatt1.dwf"), "DWF eins");
        writeFile(QStringLiteral("prepared/Blatt1.idx"),
                  "TEXT=Schacht Nord\r\nATTRIB=NUMBER\r\nVALUE={Source}\r\nATTRIB=CATEGORY\r\nVALUE=Kabel\r\n");
        writeFile(QStringLiteral("prepared/Blatt2.pdf"), "%PDF-1.4 zwei");
        writeFile(QStringLiteral("prepared/Blatt2.idx"), "TEXT=Muffe\nATTRIB=CATEGORY\nVALUE=Rohr\n");
        writeFile(QStringLiteral("prepared/plan.autoplot"), "[Files]\r\nA=C:\\plots\\Blatt1.dwf\r\nB=../Blatt2.pdf\r\n");
        AdminCfg.ImportDefaultFields.Clear();
        AdminCfg.ImportDefaultFields.Add(QStringLiteral("LASTREMARK=geplottet aus {Source}"));
        AdminCfg.ImportDefaultFields.Add(QStringLiteral("STATE=neu"));
        CommandHooks().Pause = [this](int ms) {
            pauses << ms;
            QThread::msleep(10);
        };
        TTrassenAuskunft::DefaultCadService = service = uniqueServiceName(QStringLiteral("acad"));
        peerLogFile = folder() + QStringLiteral("peer.log");
    }
    void TearDown() override
    {
        CommandHooks() = TCommandHooks();
        TTrassenAuskunft::DefaultCadService = QStringLiteral("acad");
        MacroPrivateVars.reset();
        CadRouteTest::TearDown();
    }
    // The peer as AutoCAD, copying the prepared files on "autoplot" (the
    // message file last), or doing nothing.
    void startCad(bool plots = true)
    {
        QStringList more;
        if (plots) {
            more << QStringLiteral("--copy-on") << QStringLiteral("autoplot");
            for (const char *name : {"Blatt1.pdf", "Blatt1.dwf", "Blatt1.idx", "Blatt2.pdf", "Blatt2.idx", "plan.autoplot"})
                more << QStringLiteral("--copy")
                     << folder() + QStringLiteral("prepared/") + QLatin1String(name) + u'>' + docFolder() + QLatin1String(name);
        }
        ASSERT_TRUE(cad.start(QStringLiteral(QV_DDE_PEER), service, peerLogFile, more));
    }
    void setOption(const QString &name, const QString &value)
    {
        if (!MacroPrivateVars)
            MacroPrivateVars = std::make_unique<TStringList>();
        MacroPrivateVars->SetValue(name, value);
    }
    QString value(const QString &file, const QString &columnName)
    {
        const QVariantList v = column(QStringLiteral("SELECT %1 FROM DOCUMENT WHERE FILENAME = '%2'").arg(columnName, file));
        return v.isEmpty() ? QStringLiteral("<keine Zeile>") : v.first().toString().trimmed();
    }
    QStringList todos()
    {
        QStringList out;
        for (const QVariant &v : column(QStringLiteral("SELECT TODONAME FROM TODO ORDER BY TODOID")))
            out << v.toString().trimmed();
        return out;
    }

    QString drawing, service, peerLogFile;
    int drawingId = 0;
    QList<int> pauses;
    PeerProcess cad;
};
INSTANTIATE_TEST_SUITE_P(Standard, RouteRun, ::testing::Values(TTestDriver::Standard));

TEST_P(RouteRun, PlotsBecomeDocumentsWithTheDrawingsAndIndexValues)
{
    startCad();
    TraAusModifiedDwg(**dm, drawing);
    EXPECT_EQ(peerCommands(peerLogFile),
              (QStringList{QStringLiteral("[open(\"%1\")]").arg(drawing), QStringLiteral("autoplot "), QStringLiteral("[close]")}));
    const QString pdf1 = docFolder() + QStringLiteral("Blatt1.pdf"), dwf1 = docFolder() + QStringLiteral("Blatt1.dwf"),
                  pdf2 = docFolder() + QStringLiteral("Blatt2.pdf");
    for (const QString &plot : {pdf1, dwf1, pdf2}) {
        EXPECT_EQ(documentsWithFile(plot), 1) << qPrintable(plot);
        // The drawing's values and the index file's go in as they are.
        EXPECT_EQ(value(plot, QStringLiteral("NAME")), QStringLiteral("Plan {Doc:DocID}"));
        EXPECT_EQ(value(plot, QStringLiteral("PROJECT")), QStringLiteral("Trasse 4"));
        EXPECT_EQ(value(plot, QStringLiteral("LASTREMARK")), QStringLiteral("geplottet aus ") + drawing);
        EXPECT_EQ(value(plot, QStringLiteral("STATE")), QStringLiteral("neu"));
        EXPECT_EQ(value(plot, QStringLiteral("TRAAUSDWGID")), QString::number(drawingId));
        EXPECT_NE(value(plot, QStringLiteral("TraAusUpdate")), QString());
    }
    EXPECT_EQ(value(pdf1, QStringLiteral("NUMBER")), QStringLiteral("{Source}"));
    EXPECT_EQ(value(pdf1, QStringLiteral("CATEGORY")), QStringLiteral("Kabel"));
    EXPECT_EQ(value(pdf2, QStringLiteral("CATEGORY")), QStringLiteral("Rohr"));
    EXPECT_EQ(value(pdf1, QStringLiteral("APPLNAME")), QStringLiteral("PDF"));
    EXPECT_EQ(value(dwf1, QStringLiteral("APPLNAME")), QStringLiteral("DWF"));
    EXPECT_EQ(readFile(pdf1 + QStringLiteral(".qvfti")).toLower(), QByteArray(".schacht.nord.source.kabel."));
    EXPECT_EQ(readFile(pdf2 + QStringLiteral(".qvfti")).toLower(), QByteArray(".muffe.rohr."));
    // Every document of the run lists all of them, the drawing first.
    const QString list = value(drawing, QStringLiteral("TRAAUSDOCLIST"));
    EXPECT_EQ(list, QStringLiteral("%1,%2,%3,%4").arg(drawingId).arg(value(pdf1, QStringLiteral("DOCID")),
                                                                      value(dwf1, QStringLiteral("DOCID")),
                                                                      value(pdf2, QStringLiteral("DOCID"))));
    EXPECT_EQ(value(pdf2, QStringLiteral("TRAAUSDOCLIST")), list);
    EXPECT_NE(value(drawing, QStringLiteral("TraAusUpdate")), QString());
    // The missing Blatt2.dwf is a task, not a failure.
    EXPECT_EQ(todos(), QStringList{QStringLiteral("TraAus: Dokument \"%1\" nicht gefunden!").arg(docFolder() + QStringLiteral("Blatt2.dwf"))});

    // A second run updates the same documents.
    TraAusModifiedDwg(**dm, drawing);
    for (const QString &plot : {pdf1, dwf1, pdf2})
        EXPECT_EQ(documentsWithFile(plot), 1) << qPrintable(plot);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).first().toInt(), 4);
    EXPECT_TRUE(errorLog().isEmpty()) << qPrintable(errorLog());
}

TEST_P(RouteRun, OnlyTheDefinedPlotTypesAreTakenAndALogWindowSavesItsLastRun)
{
    db().execute(QStringLiteral("DELETE FROM APPL WHERE APPLNAME = 'DWF'"));
    addType(QStringLiteral("Text"), QStringLiteral("log"));
    startCad();
    setOption(QStringLiteral("OpenLogWindow"), QStringLiteral("TRUE"));
    setOption(QStringLiteral("AddLogFile"), QStringLiteral("true"));
    TraAusModifiedDwg(**dm, drawing);
    TraAusModifiedDwg(**dm, drawing);
    EXPECT_EQ(documentsWithFile(docFolder() + QStringLiteral("Blatt1.pdf")), 1);
    EXPECT_EQ(documentsWithFile(docFolder() + QStringLiteral("Blatt1.dwf")), 0);
    const QString logFile = docFolder() + QStringLiteral("plan.log");
    EXPECT_EQ(documentsWithFile(logFile), 1);
    EXPECT_EQ(value(logFile, QStringLiteral("NAME")), QStringLiteral("Plan {Doc:DocID} Logdatei"));
    EXPECT_EQ(value(logFile, QStringLiteral("APPLNAME")), QStringLiteral("Text"));
    const QString log = QString::fromUtf8(readFile(logFile));
    EXPECT_TRUE(log.startsWith(QStringLiteral("beginne Aktualisierung/Plot für Dokument %1").arg(drawingId))) << qPrintable(log);
    EXPECT_EQ(log.count(QStringLiteral("beginne Aktualisierung")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Fertig: Aktualisierung/Plot für '%1'").arg(drawing))) << qPrintable(log);
    ASSERT_TRUE(TraAusLogForm());
    EXPECT_EQ(TraAusLogForm()->windowTitle(), QStringLiteral("Trassenauskunft"));
    EXPECT_TRUE(TraAusLogForm()->InfoMemo->toPlainText().contains(QStringLiteral("Dokumenttyp für \".dwf\" ist nicht definiert")));
    TraAusLogForm()->close();
    MacroPrivateVars.reset();
    // With the window closed no log file is written.
    QFile::remove(logFile);
    TraAusModifiedDwg(**dm, drawing);
    EXPECT_FALSE(QFile::exists(logFile));
}

TEST_P(RouteRun, FailuresEndTheRunAndAreRecorded)
{
    // The busy notice of the window, cancelled at once where a case says so.
    struct Window : TMacroApiHost
    {
        bool cancelled = false;
        bool BusyNoticeCancelled() override { return cancelled; }
    } window;
    const TMacroApiHostScope installed(window);
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        QString message;
        int pauses;
    };
    const Case cases[] = {
        {"kein AutoCAD", [] {}, QStringLiteral("Die Automatisierung von AutoCAD.Application steht hier nicht zur Verfügung."), 0},
        {"TimeOut 10", [this] { startCad(false); setOption(QStringLiteral("TimeOut"), QStringLiteral("10")); },
         QStringLiteral("TimeOut, Ausführung wurde abgebrochen"), 22},
        {"AutoCAD lehnt ab", [this] {
             ASSERT_TRUE(cad.start(QStringLiteral(QV_DDE_PEER), service, peerLogFile,
                                   {QStringLiteral("--reject-text"), QStringLiteral("autoplot")}));
         },
         QStringLiteral("AutoCAD hat den Befehl \"autoplot\" nicht ausgeführt."), 0},
        // Without a time-out the wait is the event loop's, which the busy notice's cancel ends.
        {"Warten abgebrochen", [this, &window] {
             startCad(false);
             CommandHooks().Pause = nullptr;
             window.cancelled = true;
         },
         QStringLiteral("Warten abgebrochen"), -1},
        {"AutoCAD endet", [this] {
             ASSERT_TRUE(cad.start(QStringLiteral(QV_DDE_PEER), service, peerLogFile,
                                   {QStringLiteral("--quit-on"), QStringLiteral("autoplot")}));
         },
         QStringLiteral("Die Verbindung zu AutoCAD wurde beendet, Ausführung wurde abgebrochen"), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM TODO"));
        QFile::remove(CurrCfg.CommonFilesPath + QStringLiteral("Error.log"));
        pauses.clear();
        c.prepare();
        TraAusModifiedDwg(**dm, drawing);
        const QString recorded = QStringLiteral("TraAus-Abbruch: '") + c.message + u'\'';
        EXPECT_EQ(todos(), QStringList{recorded});
        EXPECT_TRUE(errorLog().contains(recorded)) << qPrintable(errorLog());
        if (c.pauses >= 0) {
            EXPECT_EQ(pauses.size(), c.pauses);
            EXPECT_TRUE(pauses.isEmpty() || pauses.count(500) == pauses.size());
        }
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).first().toInt(), 1);
        cad.process().kill();
        cad.process().waitForFinished(2000);
        MacroPrivateVars.reset();
        window.cancelled = false;
        CommandHooks().Pause = [this](int ms) {
            pauses << ms;
            QThread::msleep(10);
        };
    }
    // A drawing that is no document and a drawing without plot types.
    db().execute(QStringLiteral("DELETE FROM TODO"));
    TraAusModifiedDwg(**dm, docFolder() + QStringLiteral("fremd.dwg"));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("TraAus-Abbruch: 'DWG-Datei \"%1\" nicht gefunden.'").arg(docFolder() + QStringLiteral("fremd.dwg"))));
    db().execute(QStringLiteral("DELETE FROM APPL WHERE APPLNAME IN ('PDF', 'DWF')"));
    TraAusModifiedDwg(**dm, drawing);
    EXPECT_TRUE(errorLog().contains(
        QStringLiteral("TraAus-Abbruch: 'Datei-Import gestoppt, Anwendungen für PDF und DWF sind nicht definiert'")));
}

// "<database folder>|<service>|<drawing>|<common folder>": a program of the kill test.
const char *const RouteJobVariable = "QV_ROUTE_PROGRAM";

// Run as a second program: killed with SIGKILL right after its first plot document is stored.
TEST(RouteProgram, Runs)
{
    const QStringList job = qEnvironmentVariable(RouteJobVariable).split(u'|');
    if (job.size() != 4)
        GTEST_SKIP() << "runs only as a program of the route information's kill test";
    AdminCfg = TAdminCfgRec();
    CurrCfg = TCurrConfigRec();
    CurrCfg.CommonFilesPath = job[3];
    AdminCfg.DefaultFilePath = QFileInfo(job[2]).absolutePath() + u'/';
    CurrentUserName = QStringLiteral("Anna");
    std::unique_ptr<TDatabase> like = makeTestDatabase(TTestDriver::Standard, job[0]);
    TestDModul dm(*like);
    dm->DatabaseAppl.DriverName = like->DriverName;
    dm->DatabaseAppl.Params = like->Params;
    dm->DatabaseDoc.Open();
    dm->SetCachedUpdatesByDriver(dm->DatabaseDoc);
    dm->OpenApplDB();
    dm->DokSQL.Open();
    const auto afterPost = dm->DokSQL.AfterPost;
    dm->DokSQL.AfterPost = [afterPost](TDataSet &ds) {
        afterPost(ds);
        if (ds.FieldByName(QStringLiteral("FILENAME"))->AsString().endsWith(QStringLiteral(".pdf")))
            std::raise(SIGKILL);
    };
    TTrassenAuskunft::DefaultCadService = job[1];
    CommandHooks().Pause = [](int) { QThread::msleep(10); };
    TraAusModifiedDwg(*dm, job[2]);
    FAIL() << "the run was not killed";
}

TEST_P(RouteRun, ARunKilledAfterItsFirstPlotLeavesNoDuplicatesForTheNext)
{
    startCad();
    (*dm)->DokSQL.Close();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(RouteJobVariable),
               QStringList{folder(), service, drawing, CurrCfg.CommonFilesPath}.join(u'|'));
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RouteProgram.Runs")});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << program.readAll().toStdString();
    const QString pdf1 = docFolder() + QStringLiteral("Blatt1.pdf");
    EXPECT_EQ(documentsWithFile(pdf1), 1);
    EXPECT_EQ(documentsWithFile(docFolder() + QStringLiteral("Blatt1.dwf")), 0);

    (*dm)->DokSQL.Open();
    TraAusModifiedDwg(**dm, drawing);
    for (const char *name : {"Blatt1.pdf", "Blatt1.dwf", "Blatt2.pdf"})
        EXPECT_EQ(documentsWithFile(docFolder() + QLatin1String(name)), 1) << name;
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).first().toInt(), 4);
}

} // namespace
