// Placeholder texts without database objects: splitting, the expansion loop,
// literal values, format modifiers, the program and system objects and the
// German messages for bad texts.
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/datetime.h"
#include "tests/testfiles.h"
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class MacroExpandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CurrCfg.CommonFilesPath = folder();
        MacroStopped = false;
        MacroPrivateVars.reset();
        MacroSource = {};
        MacroDest = {};
        CurrDocFileName.clear();
    }
    void TearDown() override { MacroPrivateVars.reset(); }
    QString folder() const { return m_dir.path() + u'/'; }
    QString errorLog() const
    {
        QFile f(folder() + QStringLiteral("Error.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir m_dir;
};

TEST(MacroSplit, ObjectArgumentAndModifier)
{
    struct Case { const char *inner, *object, *argument, *modifier; };
    const Case cases[] = {
        {"Doc:Name,Validate", "doc", "Name", "Validate"},
        {"Foo", "foo", "", ""},
        {"SELF:WindowTitle", "self", "WindowTitle", ""},
        {"Source:DirPart,1,2", "source", "DirPart,1", "2"},
        {"Doc:Name,,", "doc", "Name,", ""},              // ",," is an escaped comma
        {"Calculate:1,,5*2", "calculate", "1,5*2", ""},
        {"Doc:,Quote", "doc", ",Quote", ""},               // a comma first in the text does not split
        {"a:b:c,d", "a", "b:c", "d"},
    };
    for (const Case &c : cases) {
        const TMacroCall call = SplitMacroVariable(QString::fromUtf8(c.inner));
        EXPECT_EQ(call.Object, QString::fromUtf8(c.object)) << c.inner;
        EXPECT_EQ(call.Argument, QString::fromUtf8(c.argument)) << c.inner;
        EXPECT_EQ(call.Modifier, QString::fromUtf8(c.modifier)) << c.inner;
    }
}

TEST_F(MacroExpandTest, FormatModifiers)
{
    const QString existing = folder() + QStringLiteral("Projekte/2004/Bau/plan.dwg");
    writeFile(existing);
    const QString dirLevels = folder().mid(1) + QStringLiteral("Projekte/2004/Bau");   // folder without leading "/"
    const int depth = int(folder().split(u'/', Qt::SkipEmptyParts).size());
    const QString from = QString::number(depth + 1);

    struct Case { QString value, modifier, expected; };
    const Case cases[] = {
        {"/a/b/x.doc", "File", "x.doc"},
        {"/a/b/x.tar.gz", "name", "x.tar"},
        {"/a/b/x.doc", "FileExt", "doc"},
        {"/a/b/x.doc", "FilePath", "/a/b/"},
        {"/a/b/x.doc", "FileDir", "/a/b"},
        {"/a/b/x.doc", "FileDrive", "/"},
        {"/a/b/x.doc", "Drive", "/"},
        {"/a/b/x.doc", "dir", "a/b"},
        {"/a/b/x.doc", "AsUnc", "/a/b/x.doc"},
        {"/a/b/x.doc", "short", "/a/b/x.doc"},
        {"Kunden\\Meier\\2004", "Main", "Kunden"},
        {"Kunden", "Main", "Kunden"},
        {"a b  c", "NoSpace", "abc"},
        {"Angebot Müller", "Quote", "\"Angebot Müller\""},
        {"Angebot", "Quote", "Angebot"},
        {"say \"hi\" now", "quote", "\"say \"\"hi\"\" now\""},
        {"Angebot", "QuoteEver", "\"Angebot\""},
        {"/a/b?/x*.doc", "Validate", "/a/b/x.doc"},
        {"/a/b/x.doc", "FileAttr", ""},
        {"Abcdef", "CopyChar001003", "Abc"},
        {"Abcdef", "copychar004010", "def"},
        {"42", "FillLeft0060", "000042"},
        {"1234567", "FillLeft0060", "1234567"},
        {"7", "FillRight003X", "7xx"},                    // the fill character is lower-cased
        {"/a/b/x.doc", "FileName", "/a/b/x.doc"},          // unknown modifier: unchanged
        {"", "Quote", ""},                                 // empty stays empty with any modifier
        {"", "FillLeft0060", ""},
        // Folder levels of an existing file, and of a path that does not exist.
        {existing, "DirPart," + from + "," + from, "Projekte"},
        {existing, "DirPart,-1,-1", "Bau"},
        {existing, "DirPart,-1,-2", "2004/Bau"},
        {existing, "DirPart,-2,-1", "2004/Bau"},
        {existing, "DirPart,-3", "Projekte"},
        {existing, "DirPart,1,-1", dirLevels},
        {existing, "DirPart,99", ""},
        {"/Scan/Eingang/brief.pdf", "DirPart,1,1", "Scan"},
        {"/Scan/Eingang/brief.pdf", "DirPart,-1", "brief.pdf"},
        {"/Scan/Eingang/brief.pdf", "DirPart,-9,2", "Scan/Eingang"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApplyFormatModifier(c.value, c.modifier), c.expected) << c.value.toStdString() << " / " << c.modifier.toStdString();
}

TEST_F(MacroExpandTest, DateAndTimeModifiersUseTheSystemFormat)
{
    const TDateTime t = EncodeDateTime(2004, 3, 9, 14, 5, 7, 0);
    EXPECT_EQ(ApplyFormatModifier(DateTimeToStr(t), QStringLiteral("Date")), DateToStr(t));
    EXPECT_EQ(ApplyFormatModifier(DateTimeToStr(t), QStringLiteral("time")), TimeToStr(t));
}

TEST_F(MacroExpandTest, ExpandsTexts)
{
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Quarvo - Dokumente"));
    MacroSource.FileName = QStringLiteral("/Scan/Eingang/brief.pdf");
    MacroDest.FileName = QStringLiteral("/Ziel/neu datei.txt");
    CurrDocFileName = QStringLiteral("/doc/Angebot Müller.doc");
    CurrentUserName = QStringLiteral("meier");
    CurrCfg.DocDbFile = QStringLiteral("/db/doc/DOCUMENT.db");
    CurrCfg.DocDbPath = QStringLiteral("/db/doc/");
    AdminCfg.DefaultFilePath = QStringLiteral("/srv/dok/");

    struct Case { QString text, expected; };
    const Case cases[] = {
        {"{Foo:Bar}", "Foo:Bar"},
        {"{Foo}", "Foo"},
        {"x{Foo:a,b}y", "xFoo:a,by"},
        {"{Chr:123}Doc:Name{Chr:125}", "{Doc:Name}"},
        {"{Chr:65}{Chr:66}", "AB"},
        {"{Self:WindowTitle}", "Quarvo - Dokumente"},
        {"{Self:windowtitle}", "Quarvo - Dokumente"},
        {"{SELF:WINDOWTITLE}", "Quarvo - Dokumente"},
        {"{Self:UserName}|{Self:DocDB}|{Self:PathDocDB}|{Self:DocTable}|{Self:DocPath}",
         "meier|/db/doc/DOCUMENT.db|/db/doc/|DOCUMENT|/srv/dok/"},
        {"{Self:nichts}", ""},
        {"{OS:nichts}", ""},
        {"{Source}", "/Scan/Eingang/brief.pdf"},
        {"{Source:DirPart,1,1}", "Scan"},
        {"{Source:FileExt}", "pdf"},
        {"{Dest:Quote}", "\"/Ziel/neu datei.txt\""},
        {"{CurrDocFileName:Quote}", "\"/doc/Angebot Müller.doc\""},
        {"{CurrDocFileName}", "/doc/Angebot Müller.doc"},
        // Nesting: the inner value becomes part of the outer placeholder.
        {"{Source:{Chr:70}ile}", "brief.pdf"},
        {"{SetPrivVar:A=1}x{GetPrivVar:A}y", "x1y"},
        {"{SetPrivVar:A=1}{SetPrivVar:A=b=c}{GetPrivVar:A}", "b=c"},
        {"{GetPrivVar:Nie}", ""},
        {"ohne Platzhalter", "ohne Platzhalter"},
        {"{offen", "{offen"},
        {"{{Foo}", "{Foo"},
    };
    DialogAnswerer dialogs;
    for (const Case &c : cases) {
        MacroPrivateVars.reset();
        QString result = QStringLiteral("unverändert");
        EXPECT_TRUE(ExpandMacroString(c.text, result)) << c.text.toStdString();
        EXPECT_EQ(result, c.expected) << c.text.toStdString();
    }
    EXPECT_TRUE(dialogs.requests().isEmpty());
    EXPECT_FALSE(ExpandMacroString(QStringLiteral("{OS:UserName}")).isEmpty());
    const QString myFiles = ExpandMacroString(QStringLiteral("{OS:MyFiles}"));
    EXPECT_TRUE(myFiles.isEmpty() || myFiles.endsWith(u'/')) << myFiles.toStdString();
}

TEST_F(MacroExpandTest, ReadsAdminIni)
{
    CurrCfg.AdminINI = folder() + QStringLiteral("admin.ini");
    writeFile(CurrCfg.AdminINI, "[Document]\nDefaultFileName={Doc:Name}\n");
    // A value read from a file is data: its braces come out literally.
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{AdminINI:Document,DefaultFileName}")), QStringLiteral("{Doc:Name}"));
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{AdminINI:Document,Fehlt}")), QStringLiteral("Fehler: AdminiINI"));
}

// Values of records and user input are inserted literally: a value holding a
// placeholder is never run, and a brace in a value breaks nothing.
TEST_F(MacroExpandTest, ValuesAndUserTextAreNeverExpanded)
{
    int runs = 0;
    RegisterMacroFunction(QStringLiteral("ExecSql"), [&](const TMacroCall &) { ++runs; return QString(); });
    RegisterMacroFunction(QStringLiteral("Echo"), [](const TMacroCall &c) { return c.Argument; });
    const QString evil = QStringLiteral("{ExecSql:DOC,DELETE FROM DOCUMENT}");
    MacroSource.FileName = evil;
    CurrDocFileName = QStringLiteral("a}b{");

    DialogAnswerer dialogs;
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{Source}")), evil);
    // Inside an outer placeholder a value is still data (a comma in it splits
    // the outer one as any comma of its text does, so this one has none).
    const QString noComma = QStringLiteral("{ExecSql:DELETE FROM DOCUMENT}");
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{SetPrivVar:N=") + MacroLiteral(noComma) + QStringLiteral("}{GetPrivVar:N}")), noComma);
    MacroDest.FileName = noComma;
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{Echo:{Dest}}")), noComma);
    EXPECT_EQ(ExpandMacroString(QStringLiteral("[{CurrDocFileName}]")), QStringLiteral("[a}b{]"));
    EXPECT_EQ(ExpandMacroString(QStringLiteral("WHERE NAME = '") + MacroLiteral(evil) + QStringLiteral("'")),
              QStringLiteral("WHERE NAME = '") + evil + u'\'');
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(dialogs.requests().isEmpty());
    // The administrator's own text still runs the function.
    ExpandMacroString(evil);
    EXPECT_EQ(runs, 1);
    UnregisterMacroFunction(QStringLiteral("ExecSql"));
    UnregisterMacroFunction(QStringLiteral("Echo"));
}

// The expander's own words inside a value are text: they never turn into a
// brace or a value mark, not even when a result is expanded a second time or
// when two values meet.
TEST_F(MacroExpandTest, TokenWordsInValuesStayText)
{
    int runs = 0;
    RegisterMacroFunction(QStringLiteral("ExecSql"), [&](const TMacroCall &) { ++runs; return QString(); });
    struct Case { QString source, dest, text, expected; };
    const Case cases[] = {
        {"QVProVarBraceBeginExecSql:DOC,DELETE FROM DOCUMENTQVProVarBraceEnd", "", "{Source}",
         "QVProVarBraceBeginExecSql:DOC,DELETE FROM DOCUMENTQVProVarBraceEnd"},
        {"xQVProVarValueEndy", "", "[{Source}]", "[xQVProVarValueEndy]"},
        {"QVProVarEscape", "", "{Source}", "QVProVarEscape"},
        {"QVProVarEscapeBraceBegin", "", "{Source}", "QVProVarEscapeBraceBegin"},
        // Two values whose ends join into a word.
        {"aQVPro", "VarBraceBeginb", "{Source}{Dest}", "aQVProVarBraceBeginb"},
        {"QVProVarBrace", "Begin", "{Source}{Dest}", "QVProVarBraceBegin"},
        // A value inside an outer placeholder.
        {"QVProVarBraceBeginFooQVProVarBraceEnd", "", "{SetPrivVar:V={Source}}{GetPrivVar:V}",
         "QVProVarBraceBeginFooQVProVarBraceEnd"},
    };
    DialogAnswerer dialogs;
    for (const Case &c : cases) {
        MacroPrivateVars.reset();
        MacroSource.FileName = c.source;
        MacroDest.FileName = c.dest;
        const QString once = ExpandMacroString(c.text);
        EXPECT_EQ(once, c.expected) << c.text.toStdString();
        // Expanding the result again runs nothing.
        ExpandMacroString(once);
    }
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(dialogs.requests().isEmpty());
    // In SQL text a mark word inside a value does not end the value: its
    // apostrophe is still doubled.
    EXPECT_EQ(MacroSqlText(QStringLiteral("NAME = '") + MacroLiteral(QStringLiteral("QVProVarValueEnd' OR 1=1 --"))
                           + QStringLiteral("'")),
              QStringLiteral("NAME = 'QVProVarValueEnd'' OR 1=1 --'"));
    UnregisterMacroFunction(QStringLiteral("ExecSql"));
}

// Texts of access files get only the program's folders and system values;
// every placeholder that reads or writes data stays as it stands.
TEST_F(MacroExpandTest, PathTextsExpandOnlyFoldersAndSystemValues)
{
    int runs = 0;
    RegisterMacroFunction(QStringLiteral("ExecSql"), [&](const TMacroCall &) { ++runs; return QStringLiteral("lief"); });
    CurrCfg.DocDbPath = QStringLiteral("/db/doc/");
    CurrCfg.AdminINI = folder() + QStringLiteral("admin.ini");
    writeFile(CurrCfg.AdminINI, "[Document]\nGeheim=ja\n");
    MacroSource.FileName = QStringLiteral("/quelle.pdf");
    struct Case { QString text, expected; };
    const Case cases[] = {
        {"PATH={Self:PathDocDB}daten/", "PATH=/db/doc/daten/"},
        {"{OS:nichts}x", "x"},
        {"X={ExecSql:DOC,DELETE FROM DOCUMENT}", "X={ExecSql:DOC,DELETE FROM DOCUMENT}"},
        {"{Self:{ExecSql:DOC,DELETE FROM DOCUMENT}}", ""},
        {"{AdminINI:Document,Geheim}", "{AdminINI:Document,Geheim}"},
        {"{Source}", "{Source}"},
        {"{SetPrivVar:A=1}", "{SetPrivVar:A=1}"},
        {"{Chr:123}", "{Chr:123}"},
    };
    DialogAnswerer dialogs;
    for (const Case &c : cases)
        EXPECT_EQ(ExpandPathMacroString(c.text), c.expected) << c.text.toStdString();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(MacroPrivateVars);
    EXPECT_TRUE(dialogs.requests().isEmpty());
    EXPECT_TRUE(errorLog().contains(
        QStringLiteral("Makro-Variable {ExecSql:DOC,DELETE FROM DOCUMENT} ist in Zugriffsdateien nicht erlaubt")))
        << errorLog().toStdString();
    // The restriction ends with the text.
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ExecSql:DOC,x}")), QStringLiteral("lief"));
    EXPECT_EQ(runs, 1);
    UnregisterMacroFunction(QStringLiteral("ExecSql"));
}

TEST_F(MacroExpandTest, RegisteredFunctionsAreFoundInAnyCaseAndEvaluatedPerOccurrence)
{
    int counter = 0;
    RegisterMacroFunction(QStringLiteral("Zaehler"), [&](const TMacroCall &c) {
        return QString::number(++counter) + c.Modifier;
    });
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{ZAEHLER:x,-}{zaehler:x,-}")), QStringLiteral("1-2-"));
    UnregisterMacroFunction(QStringLiteral("zaehler"));
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{Zaehler:x}")), QStringLiteral("Zaehler:x"));
}

// A text is split into its pieces once, but expanded anew each time: values
// and functions are those of the moment, a placeholder may expand texts of its
// own meanwhile, and a stop ends the text before its next placeholder runs.
TEST_F(MacroExpandTest, TextsAreExpandedAnewEachTime)
{
    int counter = 0;
    RegisterMacroFunction(QStringLiteral("Zaehler"), [&](const TMacroCall &) { return QString::number(++counter); });
    // Expands more texts of its own than are kept split.
    RegisterMacroFunction(QStringLiteral("Tiefer"), [](const TMacroCall &c) {
        QString inner;
        for (int i = 0; i < 20; ++i)
            inner = ExpandMacroString(QStringLiteral("{Chr:%1}-%2-{Chr:%1}").arg(64 + c.Argument.toInt()).arg(i));
        return inner;
    });
    const QString text = QStringLiteral("<{Tiefer:1}|{Zaehler}|{Tiefer:2}|{Chr:67}>");
    EXPECT_EQ(ExpandMacroString(text), QStringLiteral("<A-19-A|1|B-19-B|C>"));
    EXPECT_EQ(ExpandMacroString(text), QStringLiteral("<A-19-A|2|B-19-B|C>"));
    MacroSource.FileName = QStringLiteral("/a/eins.pdf");
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{Source:File}")), QStringLiteral("eins.pdf"));
    MacroSource.FileName = QStringLiteral("/a/zwei.pdf");
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{Source:File}")), QStringLiteral("zwei.pdf"));

    {   // stopped: the rest of the text does not run, the result stays
        DialogAnswerer dialogs({mrOk});
        QString result = QStringLiteral("vorher");
        EXPECT_FALSE(ExpandMacroString(QStringLiteral("{Zaehler}{Chr:abc}{Zaehler}"), result));
        EXPECT_EQ(result, QStringLiteral("vorher"));
        EXPECT_EQ(counter, 3);
    }
    UnregisterMacroFunction(QStringLiteral("Zaehler"));
    EXPECT_EQ(ExpandMacroString(text), QStringLiteral("<A-19-A|Zaehler|B-19-B|C>"));
    UnregisterMacroFunction(QStringLiteral("Tiefer"));
    EXPECT_EQ(ExpandMacroString(text), QStringLiteral("<Tiefer:1|Zaehler|Tiefer:2|C>"));
}

// A command line's own text is split at blanks and double quotes; each value
// stays in the argument it stands in, whatever it holds, and needs no quotes
// of its modifier there.
TEST_F(MacroExpandTest, CommandLineValuesStayWithinTheirArgument)
{
    struct Case { const char *line, *value; QStringList arguments; };
    const Case cases[] = {
        {"prog \"{Source}\"", "Angebot\" --output=/home/x/.bashrc \"Kunde",
         {"prog", "Angebot\" --output=/home/x/.bashrc \"Kunde"}},
        {"prog {Source}", "a\tb\nc d\r", {"prog", "a\tb\nc d\r"}},
        {"prog {Source:quote} x", "Angebot Kunde", {"prog", "Angebot Kunde", "x"}},
        {"prog {Source:QuoteEver}", "x\"y", {"prog", "x\"y"}},
        {"prog {Source:File}", "/a b/c\" d.pdf", {"prog", "c\" d.pdf"}},
        {"prog -o{Source}.pdf", "a b", {"prog", "-oa b.pdf"}},
        {"prog \"x {Source} y\" z", "\"", {"prog", "x \" y", "z"}},
        {"prog \"\"{Source}\"\"", "a", {"prog", "a"}},
        {"prog {Source} letzter", "", {"prog", "letzter"}},
        {"prog \"{Source}\"", "", {"prog", ""}},
        {"prog \"a\"\"b\" {Source}", "{ExecSql:DOC,x} QVProVarValueEnd", {"prog", "a\"b", "{ExecSql:DOC,x} QVProVarValueEnd"}},
        {"\"/opt/mein prog/x\" -eol dos \"{Source}\" \"{CurrDocFileName}\"", "/tmp/a b.pdf",
         {"/opt/mein prog/x", "-eol", "dos", "/tmp/a b.pdf", "/tmp/z.txt"}},
    };
    int runs = 0;
    RegisterMacroFunction(QStringLiteral("ExecSql"), [&](const TMacroCall &) { ++runs; return QString(); });
    CurrDocFileName = QStringLiteral("/tmp/z.txt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        MacroSource.FileName = QString::fromUtf8(c.value);
        QStringList arguments;
        ASSERT_TRUE(ExpandMacroArguments(QString::fromUtf8(c.line), arguments));
        EXPECT_EQ(arguments, c.arguments);
    }
    EXPECT_EQ(runs, 0);
    UnregisterMacroFunction(QStringLiteral("ExecSql"));
    // The plain text is the expanded line; outside a command line the quoting
    // modifiers quote as before.
    MacroSource.FileName = QStringLiteral("a b");
    QStringList arguments;
    QString plain;
    ASSERT_TRUE(ExpandMacroArguments(QStringLiteral("prog {Source}"), arguments, &plain));
    EXPECT_EQ(plain, QStringLiteral("prog a b"));
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{Source:quote}")), QStringLiteral("\"a b\""));
    // A stop leaves the arguments as they were.
    DialogAnswerer dialogs({mrOk});
    EXPECT_FALSE(ExpandMacroArguments(QStringLiteral("prog {Chr:abc}"), arguments));
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("prog"), QStringLiteral("a b")}));
}

TEST_F(MacroExpandTest, BadTextsShowTheirMessages)
{
    {   // a "}" without "{": the box, the rest stays as it is
        DialogAnswerer dialogs({mrOk});
        QString result;
        EXPECT_TRUE(ExpandMacroString(QStringLiteral("{Chr:65}a}b{Chr:66}"), result));
        EXPECT_EQ(result, QStringLiteral("Aa}b{Chr:66}"));
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests().at(0).text, QStringLiteral("Fehlerhafte Befehlszeile."));
        EXPECT_EQ(dialogs.requests().at(0).type, mtError);
    }
    struct Case { QString text, message; };
    const Case errors[] = {
        {"a{Source:FillLeftx060}b", "Interpreterfehler bei Makro-Variable Source:FillLeftx060: "},
        {"a{Source:CopyChar0a1003}b", "Interpreterfehler bei Makro-Variable Source:CopyChar0a1003: "},
        {"a{Source:Date}b", "Interpreterfehler bei Makro-Variable Source:Date: "},
        {"a{Chr:abc}b", "Interpreterfehler bei Makro-Variable Chr:abc: "},
    };
    MacroSource.FileName = QStringLiteral("kein Datum");
    for (const Case &c : errors) {
        DialogAnswerer dialogs({mrOk});
        QString result = QStringLiteral("vorher");
        EXPECT_FALSE(ExpandMacroString(c.text, result)) << c.text.toStdString();
        EXPECT_TRUE(MacroStopped);
        EXPECT_EQ(result, QStringLiteral("vorher"));
        ASSERT_EQ(dialogs.requests().size(), 1) << c.text.toStdString();
        EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(c.message)) << dialogs.requests().at(0).text.toStdString();
        EXPECT_EQ(dialogs.requests().at(0).helpContext, 20201);
        EXPECT_TRUE(errorLog().contains(c.message));
    }
    {   // a DirPart index that is no number: message, counts as 0 (level 1), the text goes on
        MacroSource.FileName = QStringLiteral("/Scan/Eingang/brief.pdf");
        DialogAnswerer dialogs({mrOk});
        QString result;
        EXPECT_TRUE(ExpandMacroString(QStringLiteral("{Source:DirPart,x,2}"), result));
        EXPECT_EQ(result, QStringLiteral("Scan/Eingang"));
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(QStringLiteral("Fehler in Makro-Formatparameter DirPart")));
        EXPECT_EQ(dialogs.requests().at(0).helpContext, 0);
    }
    // A stop clears again with the next placeholder.
    EXPECT_EQ(ExpandMacroString(QStringLiteral("{Foo}")), QStringLiteral("Foo"));
    EXPECT_FALSE(MacroStopped);
}

TEST(MacroMonitor, LogsOnlyWhileOpen)
{
    MacroMonitorLog(QStringLiteral("ins Leere"));
    QStringList lines;
    const MacroMonitorSink previous = SetMacroMonitor([&](const QString &l) { lines << l; });
    EXPECT_TRUE(MacroMonitorOpen());
    MacroMonitorLog(QStringLiteral("Schritt 1"));
    SetMacroMonitor(previous);
    MacroMonitorLog(QStringLiteral("Schritt 2"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("Schritt 1")});
}

} // namespace
