// Document-type commands against the conversation peer, a real second program:
// starting it when it does not answer, leaving it when it runs, the command
// lines in both modes, step mode, time-outs and the refusals.
#include "documents/handling/doccommands.h"
#include "documents/handling/docexec.h"
#include "documents/placeholders/commandrec.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macrohost.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/shell/tests/peer/peerlauncher.h"
#include <QElapsedTimer>
#include <QInputDialog>
#include <optional>

namespace {

// The window's status bar as far as the commands write to it.
struct TStatusHost : TExecutorHost
{
    QStringList status;
    void ShowPreviewWindow() override {}
    void OpenInternalText(const QString &) override {}
    void ShowMailViewer(const QString &, const QString &) override {}
    void CreateMailDocument() override {}
    void OpenOutlookMail(const QString &) override {}
    void EnableReopenMenu() override {}
    void SetStatusText(const QString &text) override { status << text; }
};

class DocCommands : public DocTypesTest
{
protected:
    void SetUp() override
    {
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_service = uniqueServiceName(QStringLiteral("Cmd"));
        m_log = folder() + QStringLiteral("peer.log");
        addType(QStringLiteral("Text"), QStringLiteral("D"), QStringLiteral("txt"));
        applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE='CreateProcess', SW_SHOW=1, OPEN_DDE='D', OPEN_DDETOPIC='System', "
                                "OPEN_EXECMACRO='T', OPEN_DDEAPPLICATION='") + m_service + QStringLiteral("', OPEN_APPLEXE='") + QStringLiteral(QV_DDE_PEER)
                 + QStringLiteral("', OPEN_PARAM='--service ") + m_service + QStringLiteral(" --log \"") + m_log
                 + QStringLiteral("\" --listen-after-ms 1000' WHERE APPLNAME='Text'"));
        addCommand(QStringLiteral("Text"), QStringLiteral("Drucken"));
        reopen();
        ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Text"))));
        m_previousMonitor = SetMacroMonitor([this](const QString &l) { m_monitor << l; });
        m_statusBar.emplace(m_host);
        MacroStepMode = false;
    }
    void TearDown() override
    {
        SetMacroMonitor(m_previousMonitor);
        CommandHooks() = TCommandHooks();
        m_statusBar.reset();
        MacroStepMode = false;
        MacroDdeClient().CloseLink();
        DocTypesTest::TearDown();
    }
    void setLines(const QString &lines, bool synchron = false)
    {
        appl().execute(QStringLiteral("UPDATE APPL SET OPEN_DDECOMMAND=:C, OPEN_DDESYNCHRON='") + (synchron ? u'T' : u'F')
                           + QStringLiteral("' WHERE APPLNAME='Text'"),
                       {{QStringLiteral("C"), lines}});
        reopen();
        dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Text")));
    }
    int started() const
    {
        int n = 0;
        for (const QStringList &m : peerLog(m_log))
            n += m.value(0) == u"STARTED";
        return n;
    }
    // Ends the peer the command started.
    void endStartedPeer()
    {
        shell::TDdeClientConv conv;
        conv.SetLink(m_service, QStringLiteral("System"));
        if (conv.OpenLink())
            conv.ExecuteTransaction(QStringLiteral("QUIT-PEER"), 1000);
    }

    QString m_service, m_log;
    QStringList m_monitor;
    TStatusHost m_host;
    std::optional<TExecutorHostScope> m_statusBar;
    MacroMonitorSink m_previousMonitor;
};
INSTANTIATE_TEST_SUITE_P(Standard, DocCommands, ::testing::Values(TTestDriver::Standard));

TEST_P(DocCommands, StartsTheProgramAndSendsWhenTheLinkOpens)
{
    applExec(QStringLiteral("UPDATE APPL SET OPEN_PARAM=OPEN_PARAM || ' --quit-on QUIT-PEER' WHERE APPLNAME='Text'"));
    setLines(QStringLiteral("# Kommentar\n[open(\"{CurrDocFileName}\")]\n{IF:AlreadyRunning}[schon da]{ENDIF}\n[ende]"));
    CurrDocFileName = QStringLiteral("/tmp/a b.txt");
    DialogAnswerer dialogs;
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(ExecuteCommand(dm(), QStringLiteral("\"/tmp/a b.txt\""), QStringLiteral("open")));
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_FALSE(AlreadyRunning);
    EXPECT_EQ(started(), 1);
    EXPECT_EQ(peerCommands(m_log), (QStringList{QStringLiteral("[open(\"/tmp/a b.txt\")]"), QStringLiteral("[ende]")}));
    EXPECT_TRUE(m_monitor.contains(QStringLiteral("OpenLink...gescheitert, Anwendung läuft noch nicht")));
    EXPECT_GE(m_monitor.count(QStringLiteral("OpenLink...gescheitert, Anwendung noch nicht bereit")), 1);
    EXPECT_TRUE(m_monitor.contains(QStringLiteral("OpenLink...ok, Anwendung läuft")));
    EXPECT_EQ(m_monitor.first(), QString(34, u'='));
    EXPECT_EQ(m_monitor.last(), QString(34, u'='));
    EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_FALSE(MacroDdeClient().IsOpen()) << "the link is closed after the lines";
    endStartedPeer();
}

TEST_P(DocCommands, LeavesARunningProgramAndKnowsItRuns)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral(QV_DDE_PEER), m_service, m_log));
    setLines(QStringLiteral("{IF:AlreadyRunning}[schon da]{ENDIF}\n{IF:not AlreadyRunning}[neu]{ENDIF}"));
    DialogAnswerer dialogs;
    EXPECT_TRUE(ExecuteCommand(dm(), QStringLiteral("/tmp/x.txt"), QStringLiteral("OPEN")));
    EXPECT_TRUE(AlreadyRunning);
    EXPECT_EQ(started(), 1) << "nothing more was started";
    EXPECT_TRUE(m_monitor.contains(QStringLiteral("OpenLink...ok, Anwendung läuft bereits")));
    EXPECT_EQ(peerCommands(m_log), QStringList{QStringLiteral("[schon da]")});
}

TEST_P(DocCommands, StepModeCancelSkipsALine)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral(QV_DDE_PEER), m_service, m_log));
    setLines(QStringLiteral("[eins]\n[zwei]\n[drei]"));
    MacroStepMode = true;
    DialogAnswerer dialogs;
    auto edit = [](const QString &suffix) {
        return [suffix](const DialogRequest &r) {
            auto *box = qobject_cast<QInputDialog *>(r.dialog);
            if (!box)
                return int(mrCancel);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Makro-Eingabeaufforderung"));
            EXPECT_EQ(box->labelText(), QStringLiteral("Zeile"));
            box->setTextValue(box->textValue() + suffix);
            return int(QDialog::Accepted);
        };
    };
    dialogs.answerWith(edit(QString()));
    dialogs.answerWith([](const DialogRequest &) { return int(QDialog::Rejected); });
    dialogs.answerWith(edit(QStringLiteral("!")));
    EXPECT_TRUE(ExecuteCommand(dm(), QStringLiteral("/tmp/x.txt"), QStringLiteral("open")));
    EXPECT_EQ(peerCommands(m_log), (QStringList{QStringLiteral("[eins]"), QStringLiteral("[drei]!")}));
}

TEST_P(DocCommands, SynchronousLineRejectedElevenTimesTimesOut)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral(QV_DDE_PEER), m_service, m_log, {QStringLiteral("--reject"), QStringLiteral("11")}));
    setLines(QStringLiteral("[abgelehnt]\n[danach]"), true);
    QList<int> pauses;
    CommandHooks().Pause = [&](int ms) { pauses << ms; };
    DialogAnswerer dialogs;
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(ExecuteCommand(dm(), QStringLiteral("/tmp/x.txt"), QStringLiteral("open")));
    // 11 attempts of 100 ms pause, the 250 ms time-out and 1 s wait: about 11 x 1.35 s.
    const QStringList sent = peerCommands(m_log);
    EXPECT_EQ(sent.count(QStringLiteral("[abgelehnt]")), 11);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), QStringLiteral("[danach]"));
    EXPECT_EQ(pauses.count(100), 12);
    EXPECT_EQ(pauses.count(1000), 11);
    EXPECT_LT(t.elapsed(), 11 * 250 + 2000) << "the only real waits are the time-outs";
    EXPECT_EQ(m_host.status, QStringList{QStringLiteral(" * Socket-Zeitüberschreitung *")});
    EXPECT_TRUE(m_monitor.contains(QStringLiteral("DDE-Timeout für: [abgelehnt]")));
    EXPECT_TRUE(m_monitor.contains(QStringLiteral("'[abgelehnt]':  (gesendet *nicht akzeptiert*, warte 1 sec")));
    EXPECT_TRUE(m_monitor.contains(QStringLiteral("'[danach]':  (gesendet und akzeptiert)")));
    EXPECT_TRUE(dialogs.requests().isEmpty());
}

TEST_P(DocCommands, AsynchronousRejectedLineAsksAndCancelStops)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral(QV_DDE_PEER), m_service, m_log, {QStringLiteral("--reject-text"), QStringLiteral("nein")}));
    AdminCfg.ErrorMessage = QStringLiteral("Admin anrufen");
    setLines(QStringLiteral("[ja]\n[nein]\n[nie]"));
    DialogAnswerer dialogs({mrCancel});
    EXPECT_TRUE(ExecuteCommand(dm(), QStringLiteral("/tmp/x.txt"), QStringLiteral("open")));
    EXPECT_EQ(peerCommands(m_log), (QStringList{QStringLiteral("[ja]"), QStringLiteral("[nein]")}));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().at(0).text,
              QStringLiteral("2. Makro-Befehl konnte nicht übermittelt werden.\n(Befehlszeile: [nein])\nAdmin anrufen"));
    EXPECT_EQ(dialogs.requests().at(0).helpContext, 90003);
    AdminCfg.ErrorMessage.clear();
}

TEST_P(DocCommands, RefusalsAndStartErrors)
{
    {   // APPLCMD names are found in their exact case only
        DialogAnswerer dialogs({mrOk});
        EXPECT_FALSE(ExecuteCommand(dm(), QStringLiteral("/tmp/x.txt"), QStringLiteral("drucken")));
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(
            QStringLiteral("Der benutzerdefinierte Befehl drucken wurde nicht gefunden.\nÜberprüfen Sie bitte die Einstellungen im Menü Ansicht-Optionen-Dokumenttyp, Seite Erweitert.")));
    }
    {   // a missing program
        applExec(QStringLiteral("UPDATE APPL SET OPEN_APPLEXE='/opt/nirgends/prog', OPEN_CREATENEWPROC='T' WHERE APPLNAME='Text'"));
        setLines(QString());
        DialogAnswerer dialogs({mrOk});
        EXPECT_FALSE(ExecuteCommand(dm(), QStringLiteral("/tmp/x.txt"), QStringLiteral("open")));
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(QStringLiteral("Verzeichnis der Anwendung nicht vorhanden: /opt/nirgends/prog")));
    }
    {   // an unknown mode: nothing runs, and the command does not count as done
        applExec(QStringLiteral("UPDATE APPL SET OPEN_DDE='X' WHERE APPLNAME='Text'"));
        setLines(QString());
        DialogAnswerer dialogs({mrOk});
        EXPECT_FALSE(ExecuteCommand(dm(), QStringLiteral("/tmp/x.txt"), QStringLiteral("open")));
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(QStringLiteral("Unbekannte Anweisung im Feld X")));
    }
}

// A command started while another waits for its program (a timer during the
// wait) is refused instead of overwriting the running command.
TEST_P(DocCommands, SecondCommandWhileOneRunsIsRefused)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral(QV_DDE_PEER), m_service, m_log));
    setLines(QStringLiteral("[eins]\n[zwei]"), true);
    DialogAnswerer dialogs({mrOk});
    bool inner = true;
    CommandHooks().Pause = [&](int) {
        if (inner) {
            inner = false;
            EXPECT_TRUE(CommandRunning());
            EXPECT_FALSE(ExecuteCommand(dm(), QStringLiteral("/tmp/y.txt"), QStringLiteral("Drucken")));
        }
    };
    EXPECT_TRUE(ExecuteCommand(dm(), QStringLiteral("/tmp/x.txt"), QStringLiteral("open")));
    EXPECT_FALSE(CommandRunning());
    EXPECT_EQ(CommandRec.CommandName, QStringLiteral("open"));
    EXPECT_EQ(peerCommands(m_log), (QStringList{QStringLiteral("[eins]"), QStringLiteral("[zwei]")}));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().at(0).text,
              QStringLiteral("Der Befehl Drucken kann nicht ausgeführt werden, solange der Befehl open noch läuft."));
}

// A program that exits at once never answers: the busy notice appears after 40
// failed attempts and its cancel ends the wait; without a notice the wait ends
// where the count stops (250). No line is sent either way.
TEST_P(DocCommands, ProgramThatNeverAnswers)
{
    applExec(QStringLiteral("UPDATE APPL SET OPEN_APPLEXE='/bin/true', OPEN_PARAM='' WHERE APPLNAME='Text'"));
    setLines(QStringLiteral("[nie]"));
    for (const bool withNotice : {true, false}) {
        SCOPED_TRACE(withNotice);
        int pauses400 = 0;
        CommandHooks().Pause = [&](int ms) { pauses400 += ms == 400; };
        struct Window : TMacroApiHost
        {
            QStringList notices;
            bool ShowsBusyNotice() const override { return true; }
            void ShowBusyNotice(const QString &t) override { notices << t; }
            bool BusyNoticeCancelled() override { return !notices.isEmpty(); }
            void CloseBusyNotice() override { notices << QStringLiteral("zu"); }
        } window;
        std::optional<TMacroApiHostScope> installed;
        if (withNotice)
            installed.emplace(window);
        const QStringList &notices = window.notices;
        m_monitor.clear();
        DialogAnswerer dialogs;
        EXPECT_TRUE(ExecuteCommand(dm(), QStringLiteral("/tmp/x.txt"), QStringLiteral("open")));
        EXPECT_EQ(pauses400, withNotice ? 40 : 250);
        const QStringList expected = withNotice ? QStringList{QStringLiteral("Socket-Verbindung aufbauen..."), QStringLiteral("zu")} : QStringList();
        EXPECT_EQ(notices, expected);
        EXPECT_TRUE(m_monitor.contains(QStringLiteral("** Verbindung konnte nicht aufgebaut werden **")));
        EXPECT_FALSE(m_monitor.contains(QStringLiteral("beginne DDE-Kommunikation...")));
        EXPECT_TRUE(dialogs.requests().isEmpty());
    }
}

// A program that closes the link in the middle of the lines: each line left
// is reported, none waits.
TEST_P(DocCommands, LinkClosedMidwayIsReportedWithoutWaiting)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral(QV_DDE_PEER), m_service, m_log, {QStringLiteral("--close-on"), QStringLiteral("zwei")}));
    setLines(QStringLiteral("[eins]\n[zwei]\n[drei]"));
    DialogAnswerer dialogs({mrOk, mrOk});
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(ExecuteCommand(dm(), QStringLiteral("/tmp/x.txt"), QStringLiteral("open")));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(peerCommands(m_log), (QStringList{QStringLiteral("[eins]"), QStringLiteral("[zwei]")}));
    ASSERT_EQ(dialogs.requests().size(), 2);
    EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(QStringLiteral("2. Makro-Befehl konnte nicht übermittelt werden.")));
    EXPECT_TRUE(dialogs.requests().at(1).text.startsWith(QStringLiteral("3. Makro-Befehl konnte nicht übermittelt werden.")));
}

} // namespace
