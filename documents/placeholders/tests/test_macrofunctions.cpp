// The placeholder functions below the data module: counters (also drawn by two
// programs at once), files, the calculation, waits, the SQL text of values and
// the conversation functions against the peer program.
#include "documents/placeholders/appexec.h"
#include "documents/placeholders/commandrec.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macrofile.h"
#include "documents/placeholders/macrohost.h"
#include "documents/placeholders/macrofunctions.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/inifile.h"
#include "platform/shell/tests/peer/peerlauncher.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class MacroFunctionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CurrCfg.CommonFilesPath = folder();
        MacroStopped = false;
        MacroPrivateVars.reset();
        CommandRec = TCommandRec();
    }
    QString folder() const { return m_dir.path() + u'/'; }
    static QString read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<fehlt>");
    }

    QTemporaryDir m_dir;
};

TEST_F(MacroFunctionTest, CounterFile)
{
    const QString file = folder() + QStringLiteral("neu/zaehler.txt");
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ReadLnFile:") + file + QStringLiteral(",+1}")), QStringLiteral("1"));
    EXPECT_EQ(read(file).trimmed(), QStringLiteral("2")) << "a missing file and its folder are created";
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ReadLnFile:") + file + u'}'), QStringLiteral("2"));
    EXPECT_EQ(read(file).trimmed(), QStringLiteral("2")) << "without a change the file stays";
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ReadLnFile:") + file + QStringLiteral(",-5}")), QStringLiteral("2"));
    EXPECT_EQ(read(file).trimmed(), QStringLiteral("-3"));
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ReadLnFile:") + file + QStringLiteral(",A-17}")), QStringLiteral("-3"));
    EXPECT_EQ(read(file).trimmed(), QStringLiteral("A-17")) << "a change without sign is the new content";
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ReadLnFile:") + file + QStringLiteral(",+1}")), QStringLiteral("A-17"));
    EXPECT_EQ(read(file).trimmed(), QStringLiteral("1")) << "a content that is no number counts as 0";

    const QString empty = folder() + QStringLiteral("leer.txt");
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ReadLnFile:") + empty + u'}'), QString());
    EXPECT_TRUE(QFile::exists(empty));
}

TEST_F(MacroFunctionTest, TwoProgramsDrawDistinctNumbers)
{
    const QString counter = folder() + QStringLiteral("nr.txt");
    constexpr int perProcess = 500;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            QFile out(folder() + QStringLiteral("drawn%1.txt").arg(c));
            if (!out.open(QIODevice::WriteOnly))
                _exit(1);
            for (int i = 0; i < perProcess; ++i)
                out.write((ReadLnFileCounter(counter, QStringLiteral("+1"), true) + u'\n').toUtf8());
            out.close();
            _exit(0);
        }
        children[c] = pid;
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    QSet<QString> numbers;
    for (int c = 0; c < 2; ++c)
        for (const QString &n : read(folder() + QStringLiteral("drawn%1.txt").arg(c)).split(u'\n', Qt::SkipEmptyParts))
            numbers.insert(n);
    EXPECT_EQ(numbers.size(), 2 * perProcess);
    EXPECT_TRUE(numbers.contains(QStringLiteral("1")) && numbers.contains(QStringLiteral("1000")));
    EXPECT_EQ(read(counter).trimmed(), QStringLiteral("1001"));
}

TEST_F(MacroFunctionTest, AdminIniCounterAndLines)
{
    // admin.ini of the open databases, which the window names.
    struct Window : TMacroApiHost
    {
        QString ini;
        QString AdminIniPath() override { return ini; }
    } window;
    window.ini = folder() + QStringLiteral("datenbanken-admin.ini");
    const TMacroApiHostScope installed(window);
    const QString &ini = window.ini;
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ReadAdminIni:Rechnung,+1}")), QStringLiteral("1"));
    EXPECT_EQ(TIniFile(ini).ReadString(QStringLiteral("Macro_ReadAdminIni"), QStringLiteral("Rechnung"), QString()), QStringLiteral("2"));
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ReadAdminIni:Rechnung,+10}")), QStringLiteral("2"));
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ReadAdminIni:Rechnung,R-1}")), QStringLiteral("12"));
    {
        DialogAnswerer dialogs({mrOk, mrOk});
        QString result;
        EXPECT_FALSE(ExpandMacroString(QStringLiteral("{ReadAdminIni:Rechnung,+1}"), result)) << "R-1 is no number";
        EXPECT_FALSE(ExpandMacroString(QStringLiteral("{ReadAdminIni:Rechnung}"), result)) << "the change is required";
        EXPECT_EQ(dialogs.requests().size(), 2);
    }
    EXPECT_EQ(TIniFile(ini).ReadString(QStringLiteral("Macro_ReadAdminIni"), QStringLiteral("Rechnung"), QString()), QStringLiteral("R-1"));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("admin.ini")));

    const QString log = folder() + QStringLiteral("log/m.txt");
    ExpandMacroString(QStringLiteral("{WriteLnFile:") + log + QStringLiteral(",erste}{WriteLnFile:") + log + QStringLiteral(",zweite}"));
    EXPECT_EQ(read(log), QStringLiteral("erste\nzweite\n"));
}

TEST_F(MacroFunctionTest, FilesAndCalculation)
{
    const QString plan = folder() + QStringLiteral("plan.dwg");
    QFile(plan).open(QIODevice::WriteOnly);
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{GetBackupFileName:") + plan + u'}'), folder() + QStringLiteral("plan_Copy.dwg"));
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{CopyFile:") + plan + u',' + folder() + QStringLiteral("plan_Copy.dwg}")), QString());
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{GetBackupFileName:") + plan + u'}'), folder() + QStringLiteral("plan_Copy1.dwg"));
    {
        DialogAnswerer dialogs({mrOk});
        QString result;
        EXPECT_FALSE(ExpandMacroString(QStringLiteral("{CopyFile:") + plan + u',' + folder() + QStringLiteral("plan_Copy.dwg}"), result))
            << "no overwriting";
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.requests().at(0).text.contains(QStringLiteral(": Datei konnte nicht kopiert werden.")));
    }
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{CreateDir:") + folder() + QStringLiteral("a/b,0}")), QString());
    EXPECT_TRUE(QFileInfo(folder() + QStringLiteral("a/b")).isDir());

    struct Case { const char *text, *value; };
    const Case cases[] = {
        {"{Calculate:10-2-3}", "5"}, {"{Calculate:6:4}", "1.5"}, {"{Calculate:1/0}", ""}, {"{Calculate:foo(1)}", ""},
        {"{Calculate:2*(3+4)}", "14"}, {"{StringReplace:a,b}", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExpandMacroString(QString::fromUtf8(c.text)), QString::fromUtf8(c.value)) << c.text;
}

TEST_F(MacroFunctionTest, WaitForFileTimesOutOrIsCancelled)
{
    const QString file = folder() + QStringLiteral("x.txt");
    {
        DialogAnswerer dialogs({mrOk});
        QElapsedTimer t;
        t.start();
        QString result;
        EXPECT_FALSE(ExpandMacroString(QStringLiteral("{WaitForFile:") + file + QStringLiteral(",3}"), result));
        EXPECT_GE(t.elapsed(), 1900);
        EXPECT_LT(t.elapsed(), 2900);
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().at(0).text.section(u'\n', 0, 0),
                  QStringLiteral("Interpreterfehler bei Makro-Variable WaitForFile:") + file + QStringLiteral(",3: TimeOut: WaitForFile:") + file
                      + QStringLiteral(",3"));
    }
    {   // The busy notice's cancel ends a wait without a limit, silently.
        QElapsedTimer t;
        t.start();
        struct Window : TMacroApiHost
        {
            QElapsedTimer &t;
            QStringList notices;
            explicit Window(QElapsedTimer &t) : t(t) {}
            bool ShowsBusyNotice() const override { return true; }
            void ShowBusyNotice(const QString &text) override { notices << text; }
            void CloseBusyNotice() override { notices << QStringLiteral("zu"); }
            bool BusyNoticeCancelled() override { return t.elapsed() > 300; }
        } window(t);
        const TMacroApiHostScope installed(window);
        const QStringList &notices = window.notices;
        DialogAnswerer dialogs;
        QString result;
        EXPECT_FALSE(ExpandMacroString(QStringLiteral("{WaitForFile:") + file + u'}', result));
        EXPECT_LT(t.elapsed(), 1500);
        EXPECT_TRUE(MacroStopped);
        EXPECT_TRUE(dialogs.requests().isEmpty());
        EXPECT_EQ(notices, (QStringList{QStringLiteral("Warte auf Datei ") + file + QStringLiteral("..."), QStringLiteral("zu")}));
    }
}

// An administrator's quotes stay; the quotes of a value inside them are doubled.
TEST_F(MacroFunctionTest, ValuesInSqlTextsHaveTheirQuotesDoubled)
{
    QString seen;
    RegisterMacroFunction(QStringLiteral("SqlProbe"), [&](const TMacroCall &call) {
        seen = MacroSqlText(call.RawModifier);
        return QString();
    });
    MacroSource.FileName = QStringLiteral("x' OR 'a'='a");
    ExpandMacroString(QStringLiteral("{SqlProbe:DOC,UPDATE DOCUMENT SET NOTE='x' WHERE NAME='{Source}'}"));
    EXPECT_EQ(seen, QStringLiteral("UPDATE DOCUMENT SET NOTE='x' WHERE NAME='x'' OR ''a''=''a'"));
    ExpandMacroString(QStringLiteral("{SqlProbe:DOC,SELECT * FROM DOCUMENT WHERE NAME='") + MacroLiteral(QStringLiteral("O'Neil {x}")) + QStringLiteral("'}"));
    EXPECT_EQ(seen, QStringLiteral("SELECT * FROM DOCUMENT WHERE NAME='O''Neil {x}'"));
    UnregisterMacroFunction(QStringLiteral("SqlProbe"));
    // Outside the SQL functions a value comes out as it is.
    EXPECT_EQ(ExpandMacroString(QStringLiteral("'{Source}'")), QStringLiteral("'x' OR 'a'='a'"));
}

TEST_F(MacroFunctionTest, ConversationFunctions)
{
    const QString service = uniqueServiceName(QStringLiteral("Fn"));
    const QString log = folder() + QStringLiteral("peer.log");
    PeerProcess peer;
    ASSERT_TRUE(peer.start(QStringLiteral(QV_DDE_PEER), service, log, {QStringLiteral("--topic"), QStringLiteral("System")}));
    CommandRec.DdeApplication = service;
    ExpandMacroString(QStringLiteral("{DdeOpenLink}"));   // the command's service, topic "System"
    ASSERT_TRUE(MacroDdeClient().IsOpen());
    EXPECT_TRUE(MacroDdeClient().ExecuteWithTimeout(QStringLiteral("[eins]")));
    ExpandMacroString(QStringLiteral("{DdeCloseLink}"));
    EXPECT_FALSE(MacroDdeClient().IsOpen());
    ExpandMacroString(QStringLiteral("{DdeOpenLink:") + service + QStringLiteral(",Andere}"));
    EXPECT_FALSE(MacroDdeClient().IsOpen()) << "a topic the program does not offer";
    EXPECT_EQ(peerCommands(log), QStringList{QStringLiteral("[eins]")});

    EXPECT_EQ(ExpandMacroString(QStringLiteral("{MinimizeApplication:/opt/bin/pdftotext}")), QStringLiteral("*MinimizeApplication*/opt/bin/pdftotext"));
    ExpandMacroString(QStringLiteral("{SetComApplName:Word.Application}"));
    EXPECT_EQ(ComApplName, QStringLiteral("Word.Application"));
}

TEST_F(MacroFunctionTest, DialogsGiveTheirChoiceAndCancelStops)
{
    const QString chosen = folder() + QStringLiteral("brief.txt");
    QFile(chosen).open(QIODevice::WriteOnly);
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *d = qobject_cast<QFileDialog *>(r.dialog);
        EXPECT_TRUE(d);
        if (!d)
            return int(QDialog::Rejected);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Datei importieren"));
        EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("Text (*.txt)")});
        d->selectFile(chosen);
        return int(QDialog::Accepted);
    });
    dialogs.answerWith([](const DialogRequest &r) {
        auto *box = qobject_cast<QInputDialog *>(r.dialog);
        EXPECT_TRUE(box);
        if (!box)
            return int(QDialog::Rejected);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Eingabe"));
        EXPECT_EQ(box->labelText(), QStringLiteral("Kunde?"));
        box->setTextValue(QStringLiteral("Meier"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ExecOpenDlg:Text|*.txt}|{OpenDlg}|{ExecInputQuery:Kunde?}")),
              chosen + u'|' + chosen + QStringLiteral("|Meier"));

    struct Case { const char *text; };
    for (const Case &c : {Case{"a{ExecInputQuery:Kunde?}b"}, Case{"a{MessageDlg:Weiter?}b"}, Case{"a{ExecSaveDlg:*.txt}b"}}) {
        DialogAnswerer cancel;   // every question is cancelled
        QString result = QStringLiteral("vorher");
        EXPECT_FALSE(ExpandMacroString(QString::fromUtf8(c.text), result)) << c.text;
        EXPECT_TRUE(MacroStopped);
        EXPECT_EQ(cancel.requests().size(), 1) << c.text << ": no error message after a cancel";
    }
}

} // namespace
