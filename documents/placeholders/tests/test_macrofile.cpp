// The macro preprocessor, IF conditions, macro files and API commands.
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macrofile.h"
#include "documents/placeholders/macrohost.h"
#include "foundation/base/config.h"
#include "platform/dialogs/dialogtesting.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MacroFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CurrCfg.CommonFilesPath = m_dir.path() + u'/';
        MacroStopped = false;
        AlreadyRunning = false;
        MacroPrivateVars.reset();
    }
    void TearDown() override
    {
        MacroPrivateVars.reset();
    }
    QString write(const QString &name, const QString &text)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
    static QStringList prepared(const QString &text)
    {
        QStringList lines = text.split(u'\n');
        PrepareMacroLines(lines);
        return lines;
    }

    QTemporaryDir m_dir;
};

TEST_F(MacroFileTest, Conditions)
{
    const QString missing = m_dir.filePath(QStringLiteral("nicht.da"));
    const QString present = write(QStringLiteral("da.txt"), QStringLiteral("x"));
    struct Case { QString condition; bool holds; };
    const Case cases[] = {
        {"not FileExists," + missing, true}, {"FileExists," + missing, false}, {"FILEEXISTS," + present, true},
        {"not abc=abc", false}, {"ABC=abc", true}, {"a =a", false},   // blanks count
        {"Angebot.doc like *.doc", true}, {"Angebot.txt LIKE *.doc", false}, {"B12 like [a-c]?2", true},
        {"true", true}, {"False", false}, {"not true", false}, {"AlreadyRunning", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TestMacroCondition(c.condition), c.holds) << c.condition.toStdString();
    AlreadyRunning = true;
    EXPECT_TRUE(TestMacroCondition(QStringLiteral("alreadyrunning")));
    EXPECT_FALSE(TestMacroCondition(QStringLiteral("not AlreadyRunning")));
    try {
        TestMacroCondition(QStringLiteral("irgendwas"));
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Makro: unbekannte Bedingung irgendwas in IF-Anweisung"));
    }
    {
        DialogAnswerer dialogs({mrOk, mrCancel});
        EXPECT_TRUE(TestMacroCondition(QStringLiteral("MessageDlg,Weiter?")));
        EXPECT_FALSE(TestMacroCondition(QStringLiteral("MessageDlg,Weiter?")));
        ASSERT_EQ(dialogs.requests().size(), 2);
        EXPECT_EQ(dialogs.requests().at(0).text, QStringLiteral("Weiter?"));
    }
}

TEST_F(MacroFileTest, PreprocessingBlocks)
{
    struct Case { QString text; QStringList lines; };
    const Case cases[] = {
        {"# Kommentar\n\n   \n  # eingerückt\nzeile", {"   ", "zeile"}},
        {"{IF:true}a{IF:false}b{ENDIF}c{ENDIF}", {"a"}},
        {"vor{IF:not abc=abc}x{ENDIF}nach", {"vornach"}},
        {"{if:Angebot.doc like *.doc}\n[open]\n{endif}\n[close]", {"", "[open]", "", "[close]"}},
        {"{if:false}\n[open]\n{EndIf}[close]", {"[close]"}},
        {"a{DoBeforeExecute}{SetPrivVar:A=1}{End}b\n{GetPrivVar:A}", {"ab", "{GetPrivVar:A}"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(prepared(c.text), c.lines) << c.text.toStdString();
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{GetPrivVar:A}")), QStringLiteral("1")) << "the set-up block ran";

    struct Bad { QString text, message; };
    const Bad bad[] = {
        {"{IF:irgendwas}x{ENDIF}", "Makro: unbekannte Bedingung irgendwas in IF-Anweisung"},
        {"{IF:true}x", "Makro: {ENDIF} fehlt zu {IF:true}"},
        {"{DoBeforeExecute}x", "Makro: {End} fehlt zu {DoBeforeExecute}"},
    };
    for (const Bad &b : bad) {
        try {
            prepared(b.text);
            ADD_FAILURE() << "no error for " << b.text.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), b.message);
        }
    }
}

TEST_F(MacroFileTest, IncludesNestAndSelfIncludeStops)
{
    write(QStringLiteral("inner.mac"), QStringLiteral("# innen\ni1\n"));
    write(QStringLiteral("outer.mac"), QStringLiteral("o1\n{IncludeMacroFile:") + m_dir.filePath(QStringLiteral("inner.mac")) + QStringLiteral("}\no2\n"));
    EXPECT_EQ(prepared(QStringLiteral("a\n{IncludeMacroFile:") + m_dir.filePath(QStringLiteral("outer.mac")) + QStringLiteral("}\nb")),
              (QStringList{"a", "o1", "i1", "o2", "b"}));

    const QString self = m_dir.filePath(QStringLiteral("self.mac"));
    write(QStringLiteral("self.mac"), QStringLiteral("{IncludeMacroFile:") + self + QStringLiteral("}\n"));
    EXPECT_THROW(prepared(QStringLiteral("{IncludeMacroFile:") + self + u'}'), Exception);
    EXPECT_THROW(prepared(QStringLiteral("{IncludeMacroFile:") + m_dir.filePath(QStringLiteral("fehlt.mac")) + u'}'), EInOutError);
}

TEST_F(MacroFileTest, RunningMacroFiles)
{
    struct Window : TMacroApiHost
    {
        QString CurrentDocFileName() override { return QStringLiteral("/tmp/dok.txt"); }
    } window;
    const TMacroApiHostScope installed(window);
    const QString currentDocFile = QStringLiteral("/tmp/dok.txt");
    const QString sample = write(QStringLiteral("m.mac"), QStringLiteral("# Kommentar\n\n{SetPrivVar:A=1}\nx{GetPrivVar:A}y\n{CurrDocFileName} # Name\n"));
    QStringList monitor;
    const MacroMonitorSink previous = SetMacroMonitor([&](const QString &l) { monitor << l; });
    EXPECT_EQ(ExecuteMacroFile(sample), QStringLiteral("x1y")) << "a line with a # is skipped";
    SetMacroMonitor(previous);
    EXPECT_EQ(CurrDocFileName, currentDocFile);
    EXPECT_TRUE(monitor.contains(QStringLiteral("ExecuteMacroFile: ") + sample + QStringLiteral("...")));

    // {Exit} ends its line and every later one.
    const QString exiting = write(QStringLiteral("exit.mac"), QStringLiteral("a\nb{Exit}c\nd\n"));
    EXPECT_EQ(ExecuteMacroFile(exiting), QStringLiteral("a"));
    EXPECT_TRUE(MacroStopped);

    // A macro file that calls itself ends with a message, not a crash.
    const QString loop = m_dir.filePath(QStringLiteral("loop.mac"));
    write(QStringLiteral("loop.mac"), QStringLiteral("x{ExecuteMacroFile:") + loop + QStringLiteral("}\n"));
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    EXPECT_EQ(ExecuteMacroFile(loop), QString());
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests().at(0).text.contains(QStringLiteral("zu tief verschachtelte Makrodateien")));

    EXPECT_THROW(ExecuteMacroFile(m_dir.filePath(QStringLiteral("fehlt.mac"))), EInOutError);
}

// Each API command reaches its part of the window's host; without a window
// (or where the window does not carry it out) a command says so.
TEST_F(MacroFileTest, ApiCommandsGoToTheWindowsHost)
{
    struct Window : TMacroApiHost
    {
        QStringList calls;
        bool UpdateItemList(const QString &field) override { return note("items " + field); }
        bool SetNetDir(const QString &folder) override { return note("net " + folder); }
        bool SetPrivateDir(const QString &folder) override { return note("private " + folder); }
        bool TraAusImportFiles(const QString &folder) override { return note("traaus " + folder); }
        bool ListMainMenuEntries() override { return note(QStringLiteral("menu")); }
        bool HasMainActions() const override { return true; }
        bool ExecuteMainAction(const QString &name) override { return note("action " + name); }
        bool note(const QString &call)
        {
            calls << call;
            return true;
        }
    } window;
    {
        const TMacroApiHostScope installed(window);
        DialogAnswerer dialogs;
        ExpandMacroString(QStringLiteral("{QvAPI:updateitemlist:PROJECT}{QvAPI:SetDbCtrlDir,/srv/netz}{QvAPI:SetDbTempDir,/tmp/p}"
                                         "{QvAPI:TraAusImportFiles,/srv/plots}{QvAPI:ListMainMenuEntries}{QvAPI:ActDocOpen}"));
        EXPECT_EQ(window.calls, (QStringList{"items PROJECT", "net /srv/netz", "private /tmp/p", "traaus /srv/plots", "menu",
                                             "action ActDocOpen"}));
        EXPECT_TRUE(ExecuteMainAction(QStringLiteral("ActDocPrint")));
        EXPECT_TRUE(dialogs.requests().isEmpty());
        // The host's part it does not carry out.
        DialogAnswerer refused({mrOk});
        ExpandMacroString(QStringLiteral("{QvAPI:CreateDemoDocs}"));
        ASSERT_EQ(refused.requests().size(), 1);
        EXPECT_TRUE(refused.requests().at(0).text.startsWith(QStringLiteral("Der API-Befehl CreateDemoDocs ist hier nicht verfügbar")));
    }

    // The window gone: nothing reaches its host.
    window.calls.clear();
    DialogAnswerer dialogs({mrOk, mrOk, mrOk});
    ExpandMacroString(QStringLiteral("{QvAPI:SetDbCtrlDir,/srv/netz}{QvAPI:ActDocOpen}"));
    EXPECT_FALSE(ExecuteMainAction(QStringLiteral("ActDocPrint")));
    EXPECT_TRUE(window.calls.isEmpty());
    ASSERT_EQ(dialogs.requests().size(), 3);
    EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(QStringLiteral("Der API-Befehl SetDbCtrlDir ist hier nicht verfügbar")));
    EXPECT_TRUE(dialogs.requests().at(1).text.startsWith(QStringLiteral("Der API-Befehl ActDocOpen ist hier nicht verfügbar")));
    EXPECT_TRUE(dialogs.requests().at(2).text.startsWith(QStringLiteral("Der API-Befehl ActDocPrint ist hier nicht verfügbar")));
}

TEST(MatchesMask, Table)
{
    struct Case { const char *text, *mask; bool match; };
    const Case cases[] = {
        {"Plan.DWG", "*.dwg", true}, {"plan.dwg.bak", "*.dwg", false}, {"a1", "a?", true}, {"a", "a?", false},
        {"x.y", "x.y", true}, {"xay", "x.y", false}, {"c", "[a-c]", true}, {"d", "[!a-c]", true}, {"", "*", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesMask(QString::fromUtf8(c.text), QString::fromUtf8(c.mask)), c.match) << c.text << " " << c.mask;
}

} // namespace
