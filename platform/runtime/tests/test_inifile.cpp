#include "platform/runtime/inifile.h"
#include "platform/runtime/textcodec.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFile : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("test.ini")) const { return dir.filePath(name); }
    void write(const QByteArray &bytes, const QString &name = QStringLiteral("test.ini")) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &name = QStringLiteral("test.ini")) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

const QByteArray kIniSample =
    "; Einstellungen\n"
    "[Document]\n"
    "DefaultFileName = {Doc:Name,Validate} \n"
    "AllowEditFilename=0\n"
    "Bad line without equals\n"
    "\n"
    "[DirWatchDirList]\n"
    "b=D:\\Scan\n"
    "a=C:\\In\n"
    "\n"
    "[Component Settings\\Grid\\Main]\n"
    "Width=120\n"
    "[document]\n"
    "Later=ignored\n";

TEST_F(IniFile, ReadsCaseInsensitivelyInFileOrder)
{
    write(kIniSample);
    TMemIniFile ini(path());
    EXPECT_EQ(ini.ReadString("DOCUMENT", "defaultfilename", "x"), QStringLiteral("{Doc:Name,Validate}"));
    EXPECT_EQ(ini.ReadInteger("document", "AllowEditFilename", 5), 0);
    EXPECT_FALSE(ini.ReadBool("Document", "AllowEditFilename", true));
    EXPECT_EQ(ini.ReadString("Document", "Later", "def"), QStringLiteral("def"));   // the first section counts
    EXPECT_EQ(ini.ReadInteger("component settings\\grid\\main", "width", 0), 120);
    EXPECT_EQ(ini.ReadSections(), QStringList({"Document", "DirWatchDirList", "Component Settings\\Grid\\Main"}));
    EXPECT_EQ(ini.ReadSection("dirwatchdirlist"), QStringList({"b", "a"}));
    EXPECT_EQ(ini.ReadSectionValues("Document"),
              QStringList({"DefaultFileName = {Doc:Name,Validate}", "AllowEditFilename=0", "Bad line without equals"}));
    EXPECT_TRUE(ini.SectionExists("DIRWATCHDIRLIST"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    EXPECT_TRUE(ini.ValueExists("Document", "ALLOWEDITFILENAME"));
    EXPECT_FALSE(ini.ValueExists("Document", "Bad line without equals"));
    // Found or not in one look-up; an empty value is found, a missing one leaves the text alone.
    ini.WriteString("Document", "Empty", QString());
    struct Case { const char *section, *key; bool found; const char *text; };
    for (const Case c : {Case{"document", "DEFAULTFILENAME", true, "{Doc:Name,Validate}"},
                         Case{"Document", "Empty", true, ""},
                         Case{"Document", "Later", false, "unverändert"},
                         Case{"Document", "Bad line without equals", false, "unverändert"},
                         Case{"Missing", "Width", false, "unverändert"}}) {
        QString text = QStringLiteral("unverändert");
        EXPECT_EQ(ini.FindString(c.section, c.key, text), c.found) << c.key;
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.key;
    }
}

TEST_F(IniFile, TypedReadsFallBackToTheDefault)
{
    write("[S]\nInt=12abc\nHex=$10\nBool=7\nBoolText=true\nFloat=1,5\nFloatDot=1.5\n"
          "Date=05.03.2026\nStamp=05.03.2026 14:07:09\nEmpty=\n");
    TMemIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger("S", "Int", -1), -1);
    EXPECT_EQ(ini.ReadInteger("S", "Hex", -1), 16);
    EXPECT_TRUE(ini.ReadBool("S", "Bool", false));          // any integer but 0
    EXPECT_FALSE(ini.ReadBool("S", "BoolText", false));     // not an integer: the default
    EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Float", 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "FloatDot", 9), 9);
    EXPECT_DOUBLE_EQ(ini.ReadDate("S", "Date", 0), EncodeDate(2026, 3, 5));
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("S", "Stamp", 0), EncodeDateTime(2026, 3, 5, 14, 7, 9, 0));
    EXPECT_EQ(ini.ReadString("S", "Empty", "def"), QString());   // present but empty is not missing
    EXPECT_EQ(ini.ReadInteger("S", "Empty", 3), 3);
}

TEST_F(IniFile, WritesInPlaceKeepingEverythingElse)
{
    write("; Kopf\r\n[A]\r\nx=1\r\n; Notiz\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    TIniFile ini(path());
    ini.WriteString("a", "X", "neu");            // existing key keeps its spelling and place
    ini.WriteInteger("A", "w", 4);               // new key after the last key of the section
    ini.WriteBool("C\\D", "On", true);           // new section at the end
    EXPECT_EQ(read(), QByteArray("; Kopf\r\n[A]\r\nx=neu\r\n; Notiz\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\n"
                                 "\r\n[C\\D]\r\nOn=1\r\n"));
    ini.DeleteKey("A", "Y");
    ini.EraseSection("b");
    EXPECT_EQ(read(), QByteArray("; Kopf\r\n[A]\r\nx=neu\r\n; Notiz\r\nw=4\r\n\r\n[C\\D]\r\nOn=1\r\n"));
    EXPECT_FALSE(ini.SectionExists("B"));
}

TEST_F(IniFile, MemIniFileWritesOnlyOnUpdate)
{
    TMemIniFile ini(path());
    ini.WriteString("S", "K", QString::fromUtf8("Müller\nzweite Zeile"));
    EXPECT_FALSE(QFile::exists(path()));
    ini.UpdateFile();
    EXPECT_EQ(read(), QByteArray("[S]\nK=M\xC3\xBCller zweite Zeile\n"));   // UTF-8, one line
    TMemIniFile again(path());
    EXPECT_EQ(again.ReadString("S", "K", ""), QString::fromUtf8("Müller zweite Zeile"));
}

TEST_F(IniFile, TwoWritersSeeEachOther)
{
    TIniFile a(path());
    TIniFile b(path());
    a.WriteString("S", "One", "1");
    b.WriteString("S", "Two", "2");               // b rereads the file first and keeps One
    EXPECT_EQ(a.ReadString("S", "Two", ""), QStringLiteral("2"));
    EXPECT_EQ(b.ReadSection("S"), QStringList({"One", "Two"}));
    for (int i = 0; i < 20; ++i) {            // same size, same millisecond: still seen
        a.WriteInteger("S", "N", i % 10);
        b.WriteInteger("S", "N", (i + 1) % 10);
        ASSERT_EQ(a.ReadInteger("S", "N", -1), (i + 1) % 10);
    }
}

TEST_F(IniFile, Windows1252FilesAreDecoded)
{
    write("[Name]\nWert=M\xFCller \x80 \x93zitiert\x94\n");
    TMemIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Name", "Wert", ""), QString::fromUtf8("Müller € “zitiert”"));
}

TEST_F(IniFile, GarbageBinaryAndHugeValuesDoNotBreakReading)
{
    static const char head[] = "\x00\x01\xFF\xFE[[[\n=\n]]\n[Secure]\nAdminPass=";
    static const char tail[] = "\n\x00garbage\x00=\x01\n[\n[Admin\nOnly=1\nKey==x\n";
    QByteArray bytes(head, sizeof head - 1);
    bytes += QByteArray(1'000'000, 'A');
    bytes += QByteArray(tail, sizeof tail - 1);
    write(bytes);
    TMemIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Secure", "AdminPass", "").size(), 1'000'000);
    EXPECT_EQ(ini.ReadInteger("Admin", "Only", 0), 1);               // "[Admin" without "]" still opens a section
    EXPECT_EQ(ini.ReadString("Admin", "Key", ""), QStringLiteral("=x"));
    EXPECT_EQ(ini.ReadInteger("Nothing", "x", 9), 9);
}

// The lines of a file end where it has line ends, wherever they fall among
// the characters looked at together: several LFs close by, one right before
// and after each eighth character, lines of many characters, umlauts and
// characters of two units before them (which make a character's place in
// the text another than its byte's), a last line without its LF. Every
// key is read back as written, in UTF-8 with and without a BOM and in
// Windows-1252.
TEST_F(IniFile, LinesEndWhereTheFileEndsThem)
{
    QStringList lines{"[S]", "a=1", "b=22", "", "", "c=333", "[T]"};
    QStringList keys{"a", "b", "c"}, values{"1", "22", "333"};
    for (int length = 0; length < 40; ++length) {
        const QString key = QStringLiteral("k%1").arg(length);
        QString value(length, QLatin1Char('x'));
        if (length % 3 == 1)
            value.replace(0, qMin(2, value.size()), QString::fromUtf8("ä"));
        if (length % 5 == 2)
            value += QString::fromUtf8("𐐀");
        lines << key + QLatin1Char('=') + value;
        keys << key;
        values << value;
    }
    const QString text = lines.join(QLatin1Char('\n'));
    const QString twoUnits = QString::fromUtf8("𐐀");
    // Windows-1252 has no character of two units: left out there.
    const QByteArray cp1252 = QString(text).remove(twoUnits).toLatin1();
    for (const QByteArray &bytes : {text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8(), cp1252}) {
        write(bytes);
        TMemIniFile ini(path());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString section = i < 3 ? QStringLiteral("S") : QStringLiteral("T");
            const QString expected = bytes == cp1252 ? QString(values[i]).remove(twoUnits) : values[i];
            EXPECT_EQ(ini.ReadString(section, keys[i], QStringLiteral("fehlt")), expected) << qPrintable(keys[i]);
        }
        EXPECT_EQ(ini.ReadSection("S"), QStringList({"a", "b", "c"}));
        EXPECT_EQ(ini.GetStrings().size(), lines.size());
    }
}

// A section's name is what stands between its "[" and the first "]" (or
// the line's end), blanks around it left out.
TEST_F(IniFile, SectionLinesNameTheirSections)
{
    write("  [ Spaced Name ] danach\nk=1\n[Offen  \nk=2\n[a]b]\nk=3\n[]\nk=4\n\t[\tTab\t]\nk=5\n");
    TMemIniFile ini(path());
    const QStringList names{"Spaced Name", "Offen", "a", "", "Tab"};
    EXPECT_EQ(ini.ReadSections(), names);
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(ini.ReadInteger(names[i], "k", 0), i + 1) << qPrintable(names[i]);
}

// A section's keys taken at once are what reading each would give, in
// file order, a key written twice (in any letter case) once with its first
// value; comments, blank and damaged lines left out; in a section of a few
// keys and of many, and before and after its keys were looked up singly.
TEST_F(IniFile, ASectionsKeysAtOnceAsEachAlone)
{
    QByteArray many = "[Many]\n";
    for (int i = 0; i < 40; ++i)
        many += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\n";
    many += "KEY3=doppelt\n";
    write("[Few]\n; Kommentar\nName = Wert mit Rand \n\nkein Wert\nNAME=doppelt\n=leer benannt\nZahl=12\n"
          "Wert = [kein Abschnitt]\nLeer=\nname=dreifach\n[Empty]\n\n" + many);
    for (const bool singleFirst : {false, true}) {
        TMemIniFile ini(path());
        for (const char *section : {"Few", "MANY", "Empty"}) {
            SCOPED_TRACE(section);
            if (singleFirst)
                ini.ValueExists(section, "Zahl");
            QStringList names, texts;
            EXPECT_TRUE(ini.ForEachKey(section, [&](QStringView name, QStringView value) {
                names << name.toString();
                texts << value.toString();
            }));
            EXPECT_EQ(names, ini.ReadSection(section));
            for (qsizetype i = 0; i < names.size(); ++i)
                EXPECT_EQ(texts[i], ini.ReadString(section, names[i], QStringLiteral("fehlt"))) << qPrintable(names[i]);
        }
        QStringList few;
        ini.ForEachKey("few", [&](QStringView name, QStringView value) { few << name.toString() + QLatin1Char('=') + value.toString(); });
        EXPECT_EQ(few, QStringList({"Name=Wert mit Rand", "=leer benannt", "Zahl=12", "Wert=[kein Abschnitt]", "Leer="}));
        EXPECT_FALSE(ini.ForEachKey("Missing", [](QStringView, QStringView) { ADD_FAILURE(); }));
    }
}

TEST_F(IniFile, UnreadableAndUnwritableFilesRaise)
{
    EXPECT_THROW(TMemIniFile(dir.path()).UpdateFile(), EIniFileException);   // a folder is no file
    TIniFile missingFolder(dir.filePath("no/such/folder/x.ini"));
    EXPECT_EQ(missingFolder.ReadString("S", "K", "d"), QStringLiteral("d"));
    EXPECT_THROW(missingFolder.WriteString("S", "K", "v"), EIniFileException);
    write("[S]\nK=1\n");
    QFile::setPermissions(path(), QFileDevice::Permissions());
    if (QFile(path()).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_THROW(TMemIniFile{path()}, EInOutError);
}

} // namespace

// The names of sections and keys match as Qt compares them without regard
// to case, and names that match hash alike: letters of any script, the
// characters beside the ASCII letters, long names that differ only at one
// end, characters outside the basic plane.
TEST(CaselessKey, MatchesAsQtComparesLetterCaseAside)
{
    const char *const pairs[][2] = {
        {"Bar0", "BAR0"},          {"Bar0", "Bar1"},           {"Bar1", "Bar10"},
        {"@", "`"},                {"[", "{"},                 {"]", "}"},
        {"^", "~"},                {"Größe", "GRÖSSE"},        {"Größe", "GRÖßE"},
        {"Ärger", "ärger"},        {"Ärger", "Arger"},         {"Δelta", "δELTA"},
        {"", ""},                  {"a", ""},                  {"𐐀x", "𐐨X"},
        {"𐐀x", "𐐀y"},
        {"SOFTWARE\\Helmark\\Quarvo Pro\\Component Settings\\FormMain.MainMenu\\Bar0\\ItemLink12",
         "software\\helmark\\quarvo pro\\component settings\\formmain.mainmenu\\bar0\\itemlink12"},
        {"SOFTWARE\\Helmark\\Quarvo Pro\\Component Settings\\FormMain.MainMenu\\Bar0\\ItemLink12",
         "SOFTWARE\\Helmark\\Quarvo Pro\\Component Settings\\FormMain.MainMenu\\Bar0\\ItemLink13"},
        {"XOFTWARE\\Helmark\\Quarvo Pro\\Component Settings\\FormMain.MainMenu\\Bar0\\ItemLink12",
         "SOFTWARE\\Helmark\\Quarvo Pro\\Component Settings\\FormMain.MainMenu\\Bar0\\ItemLink12"},
    };
    for (const auto &pair : pairs) {
        const QString a = QString::fromUtf8(pair[0]), b = QString::fromUtf8(pair[1]);
        const bool same = a.compare(b, Qt::CaseInsensitive) == 0;
        EXPECT_EQ(TCaselessKey{a} == TCaselessKey{b}, same) << pair[0] << " / " << pair[1];
        EXPECT_EQ(TCaselessKey{b} == TCaselessKey{a}, same) << pair[1] << " / " << pair[0];
        if (same) {
            EXPECT_EQ(qHash(TCaselessKey{a}, 7), qHash(TCaselessKey{b}, 7)) << pair[0];
        }
    }
}
