#include "platform/runtime/inifile.h"
#include "platform/runtime/registry.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Registry : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    void SetUp() override { SetRegistryFolder(dir.filePath("hives")); }   // created on first write
    void TearDown() override { SetRegistryFolder(QString()); }
};

const QString kSettings = QStringLiteral("SOFTWARE\\Helmark\\Quarvo Pro\\Settings");

TEST_F(Registry, ValuesKeepTheirTypeAcrossInstances)
{
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + kSettings, true));
        reg.WriteString("LastOpenedQVP", "/home/u/Archiv.qvp");
        reg.WriteString("Multi", "zwei\r\nZeilen \\ mit Rand ");
        reg.WriteString("", "Standardwert");
        reg.WriteInteger("ProjectIndex", -3);
        reg.WriteBool("OpenLastDB", true);
        reg.WriteFloat("Zoom", 1.25);
        reg.WriteDateTime("Stamp", EncodeDateTime(2026, 3, 5, 14, 7, 9, 0));
        reg.WriteBinaryData("Layout", QByteArray("\x00\x01\xFF=;[", 6));
        reg.WriteString("a=b; [c]%", "odd name");
        reg.CloseKey();
    }
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kSettings.toUpper()));
    EXPECT_EQ(reg.ReadString("lastopenedqvp"), QStringLiteral("/home/u/Archiv.qvp"));
    EXPECT_EQ(reg.ReadString("Multi"), QStringLiteral("zwei\r\nZeilen \\ mit Rand "));
    EXPECT_EQ(reg.ReadString(""), QStringLiteral("Standardwert"));
    EXPECT_EQ(reg.ReadInteger("ProjectIndex"), -3);
    EXPECT_TRUE(reg.ReadBool("OpenLastDB"));
    EXPECT_DOUBLE_EQ(reg.ReadFloat("Zoom"), 1.25);
    EXPECT_DOUBLE_EQ(reg.ReadDateTime("Stamp"), EncodeDateTime(2026, 3, 5, 14, 7, 9, 0));
    EXPECT_EQ(reg.ReadBinaryData("Layout"), QByteArray("\x00\x01\xFF=;[", 6));
    EXPECT_EQ(reg.ReadString("a=b; [c]%"), QStringLiteral("odd name"));
    EXPECT_EQ(reg.GetDataType("ProjectIndex"), rdInteger);
    EXPECT_EQ(reg.GetDataType("Zoom"), rdBinary);
    EXPECT_EQ(reg.GetDataSize("Layout"), 6);
    EXPECT_EQ(reg.GetDataSize("Missing"), -1);
    EXPECT_EQ(reg.GetValueNames(), QStringList({"LastOpenedQVP", "Multi", "", "ProjectIndex", "OpenLastDB", "Zoom",
                                                "Stamp", "Layout", "a=b; [c]%"}));
}

TEST_F(Registry, WrongTypesAndMissingValuesRaise)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, true));
    reg.WriteString("Text", "12");
    reg.WriteInteger("Number", 12);
    EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
    EXPECT_THROW(reg.ReadString("Number"), ERegistryException);
    EXPECT_THROW(reg.ReadFloat("Number"), ERegistryException);
    EXPECT_THROW(reg.ReadBinaryData("Text"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
    EXPECT_EQ(reg.ReadString("Missing"), QString());
    // An integer looked up once: none when missing, an error for another type.
    EXPECT_EQ(reg.FindInteger("Number"), std::optional<int>(12));
    EXPECT_EQ(reg.FindInteger("Missing"), std::nullopt);
    EXPECT_THROW(reg.FindInteger("Text"), ERegistryException);
    reg.WriteBinaryData("Short", QByteArray("ab"));
    EXPECT_THROW(reg.ReadDateTime("Short"), ERegistryException);
    reg.WriteInteger("Text", 5);                   // a write replaces the type
    EXPECT_EQ(reg.ReadInteger("Text"), 5);

    TRegistry ro;
    ASSERT_TRUE(ro.OpenKeyReadOnly(kSettings));
    EXPECT_THROW(ro.WriteString("X", "y"), ERegistryException);
    TRegistry readAccess(KEY_READ);
    EXPECT_FALSE(readAccess.OpenKey("New\\Key", true));
}

TEST_F(Registry, KeysPathsAndSubtrees)
{
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(kSettings));
    EXPECT_FALSE(reg.OpenKey(kSettings, false));
    EXPECT_FALSE(reg.KeyExists(kSettings));                 // testing never creates
    EXPECT_FALSE(QFile::exists(RegistryFileName(HKEY_CURRENT_USER)));
    ASSERT_TRUE(reg.OpenKey("Software\\Helmark", true));
    ASSERT_TRUE(reg.OpenKey("Quarvo Pro\\Component Settings\\Grid", true));   // below the open key
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Helmark\\Quarvo Pro\\Component Settings\\Grid"));
    reg.WriteInteger("Width", 100);
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\helmark\\Quarvo Pro\\Settings", true));   // from the root again
    reg.WriteString("Name", "x");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Helmark\\Quarvo Pro", false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Component Settings", "Settings"}));
    EXPECT_TRUE(reg.HasSubKeys());
    EXPECT_TRUE(reg.KeyExists("Component Settings\\GRID"));
    EXPECT_TRUE(reg.KeyExists("\\Software"));
    reg.CloseKey();
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Software"}));

    EXPECT_TRUE(reg.DeleteKey("\\Software\\Helmark\\Quarvo Pro\\Component Settings"));
    EXPECT_FALSE(reg.KeyExists("Software\\Helmark\\Quarvo Pro\\Component Settings\\Grid"));
    EXPECT_TRUE(reg.KeyExists("Software\\Helmark\\Quarvo Pro\\Settings"));
    EXPECT_FALSE(reg.DeleteKey("Software\\Nothing"));
    ASSERT_TRUE(reg.OpenKey("Software\\Helmark\\Quarvo Pro\\Settings", false));
    EXPECT_TRUE(reg.DeleteValue("Name"));
    EXPECT_FALSE(reg.ValueExists("Name"));
    EXPECT_FALSE(reg.DeleteValue("Name"));
}

TEST_F(Registry, HivesAreSeparateFiles)
{
    TRegistry user;
    ASSERT_TRUE(user.OpenKey(kSettings, true));
    user.WriteString("Where", "user");
    TRegistry machine;
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.KeyExists(kSettings));
    ASSERT_TRUE(machine.OpenKey(kSettings, true));
    machine.WriteString("Where", "machine");
    EXPECT_EQ(user.ReadString("Where"), QStringLiteral("user"));
    EXPECT_NE(RegistryFileName(HKEY_CURRENT_USER), RegistryFileName(HKEY_LOCAL_MACHINE));
    // The hive is a readable INI file with the key as section.
    TMemIniFile ini(RegistryFileName(HKEY_LOCAL_MACHINE));
    EXPECT_EQ(ini.ReadString(kSettings, "Where", ""), QStringLiteral("sz:machine"));

    SetRegistryFolder(QString());
    qputenv("QUARVO_MACHINE_CONFIG", dir.filePath("machine").toUtf8());
    EXPECT_EQ(RegistryFileName(HKEY_LOCAL_MACHINE), dir.filePath("machine") + "/registry-machine.ini");
    qunsetenv("QUARVO_MACHINE_CONFIG");
}

} // namespace

namespace {

TEST_F(Registry, RegIniFileKeepsEverythingAsStrings)
{
    {
        TRegIniFile ini("Software\\Helmark\\Quarvo Pro\\Component Settings\\TreeList");
        ini.WriteInteger("Bands\\0", "Width", 120);
        ini.WriteBool("", "Visible", true);
        ini.WriteString("Bands\\0", "Caption", "Name");
        EXPECT_EQ(ini.CurrentPath(), QStringLiteral("Software\\Helmark\\Quarvo Pro\\Component Settings\\TreeList"));
    }
    TRegistry raw;
    ASSERT_TRUE(raw.OpenKey("Software\\Helmark\\Quarvo Pro\\Component Settings\\TreeList\\Bands\\0", false));
    EXPECT_EQ(raw.GetDataType("Width"), rdString);
    EXPECT_EQ(raw.ReadString("Width"), QStringLiteral("120"));
    raw.WriteString("Broken", "12x");
    raw.WriteInteger("Dword", 7);

    TRegIniFile ini("Software\\Helmark\\Quarvo Pro\\Component Settings\\TreeList");
    EXPECT_EQ(ini.ReadInteger("Bands\\0", "Width", -1), 120);
    EXPECT_EQ(ini.ReadInteger("Bands\\0", "Broken", -1), -1);   // not a number: the default
    EXPECT_EQ(ini.ReadInteger("Bands\\0", "Dword", -1), 7);
    EXPECT_EQ(ini.ReadInteger("Bands\\9", "Width", -1), -1);
    EXPECT_TRUE(ini.ReadBool("", "Visible", false));
    EXPECT_EQ(ini.ReadString("bands\\0", "caption", "?"), QStringLiteral("Name"));
    // A number reads as its text; a missing value, or one of another type, as the default.
    raw.WriteBinaryData("Bytes", QByteArray("\x01\x02", 2));
    EXPECT_EQ(ini.ReadString("Bands\\0", "Dword", "?"), QStringLiteral("7"));
    EXPECT_EQ(ini.ReadString("Bands\\0", "Fehlt", "?"), QStringLiteral("?"));
    EXPECT_EQ(ini.ReadString("Bands\\0", "Bytes", "?"), QStringLiteral("?"));
    EXPECT_EQ(ini.ReadInteger("Bands\\0", "Bytes", -1), -1);
    ini.DeleteKey("Bands\\0", "Bytes");
    EXPECT_EQ(ini.ReadSections(), QStringList({"Bands"}));
    EXPECT_EQ(ini.ReadSectionValues("Bands\\0"),
              QStringList({"Width=120", "Caption=Name", "Broken=12x", "Dword=7"}));
    ini.DeleteKey("Bands\\0", "Broken");
    EXPECT_EQ(ini.ReadSection("Bands\\0"), QStringList({"Width", "Caption", "Dword"}));
    ini.EraseSection("Bands");
    EXPECT_FALSE(ini.KeyExists("Bands\\0"));
    EXPECT_FALSE(ini.KeyExists("Bands\\9"));                   // reading never created it
    EXPECT_EQ(ini.CurrentPath(), QStringLiteral("Software\\Helmark\\Quarvo Pro\\Component Settings\\TreeList"));
}

// A key scope leaves the key that was current before as it was: the same
// key, still read-only when it was opened so, none when none was open; also
// when the key asked for is missing or the scope ends by an exception.
TEST_F(Registry, AKeyScopePutsBackTheKeyThatWasCurrent)
{
    {
        TRegistry setup;
        ASSERT_TRUE(setup.OpenKey("Software\\Quarvo\\Layouts\\Grid", true));
        setup.WriteString("Width", "120");
    }
    struct Case { const char *current; bool readOnly; const char *scoped; bool opens; };
    for (const Case c : {Case{"Software\\Quarvo\\Layouts", false, "Grid", true},
                         Case{"Software\\Quarvo\\Layouts", true, "Grid", true},
                         Case{"Software\\Quarvo", false, "\\Software\\Quarvo\\Layouts\\Grid", true},
                         Case{"Software\\Quarvo\\Layouts", false, "Fehlt", false},
                         Case{"", false, "Software\\Quarvo\\Layouts\\Grid", true}}) {
        TRegistry reg;
        if (*c.current) {
            ASSERT_TRUE(c.readOnly ? reg.OpenKeyReadOnly(c.current) : reg.OpenKey(c.current, false));
        }
        for (const bool raise : {false, true}) {
            try {
                TRegistryKeyScope scope(reg, c.scoped, false);
                EXPECT_EQ(scope.IsOpen(), c.opens) << c.scoped;
                if (c.opens) {
                    EXPECT_EQ(reg.ReadString("Width"), QStringLiteral("120")) << c.scoped;
                }
                if (raise)
                    throw ERegistryException(QStringLiteral("Abbruch"));
            } catch (const ERegistryException &) {
            }
            EXPECT_EQ(reg.CurrentPath(), QLatin1String(c.current)) << c.scoped << " " << raise;
            if (*c.current && c.readOnly) {
                EXPECT_THROW(reg.WriteString("Neu", "x"), ERegistryException) << "read-only again";
            } else if (*c.current) {
                EXPECT_FALSE(reg.ValueExists("Width")) << "the former key again";
            }
        }
    }
}

TEST_F(Registry, ABatchWritesTheHiveOnceAtItsEnd)
{
    const QString file = RegistryFileName(HKEY_CURRENT_USER);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Batch"), true));
        reg.WriteInteger("Vorher", 1);
    }
    {
        TRegistryBatch outer;
        {
            TRegistryBatch inner;
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Batch\\Bar0"), true));
            reg.WriteInteger("Row", 4);
            EXPECT_EQ(reg.ReadInteger("Row"), 4);   // readable inside the batch
        }
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("Row"));   // not in the file yet
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Row"));
    EXPECT_TRUE(text.contains("Vorher"));
    // Writing goes through again after the batch.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Batch"), false));
    reg.WriteInteger("Nachher", 2);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Nachher"));
}

// The keys below a key are worked out from the file's sections once and
// kept while they stay: every change, ours or another program's, shows.
TEST_F(Registry, KeyNamesFollowTheFileAsItChanges)
{
    TRegistry reg;
    const auto children = [] {
        TRegistry reader(KEY_READ);
        return reader.OpenKeyReadOnly(QStringLiteral("\\Layout")) ? reader.GetKeyNames() : QStringList();
    };
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Layout\\Bar0"), true));
    reg.WriteInteger("Row", 0);
    EXPECT_EQ(children(), QStringList({"Bar0"}));
    ASSERT_TRUE(reg.CreateKey(QStringLiteral("\\Layout\\Bar1")));
    EXPECT_EQ(children(), QStringList({"Bar0", "Bar1"}));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Layout\\Bar2")));

    // Another program writes a deeper key alone: its parent is there too.
    QProcess other;
    other.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '\\n[Layout\\\\Bar2\\\\Links]\\nWert=sz:7\\n' >> \"$1\""),
                                           QStringLiteral("sh"), RegistryFileName(HKEY_CURRENT_USER)});
    ASSERT_TRUE(other.waitForFinished(10000));
    ASSERT_EQ(other.exitCode(), 0);
    EXPECT_EQ(children(), QStringList({"Bar0", "Bar1", "Bar2"}));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Layout\\bar2")));

    ASSERT_TRUE(reg.DeleteKey(QStringLiteral("\\Layout\\Bar0")));
    EXPECT_EQ(children(), QStringList({"Bar1", "Bar2"}));
    {
        TRegistryBatch batch;   // changes held for the file still show
        ASSERT_TRUE(reg.CreateKey(QStringLiteral("\\Layout\\Bar3\\Links")));
        EXPECT_EQ(children(), QStringList({"Bar1", "Bar2", "Bar3"}));
        EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Layout\\Bar3")));
        ASSERT_TRUE(reg.DeleteKey(QStringLiteral("\\Layout\\Bar1")));
        EXPECT_EQ(children(), QStringList({"Bar2", "Bar3"}));
    }
    EXPECT_EQ(children(), QStringList({"Bar2", "Bar3"}));
}

TEST_F(Registry, ABatchStartsFromTheHiveAsAnotherProgramLeftIt)
{
    const QString file = RegistryFileName(HKEY_CURRENT_USER);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Batch"), true));
        reg.WriteInteger("Vorher", 1);
    }
    // Another program adds a key of its own to the file.
    QProcess other;
    other.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '\\n[Software\\\\Andere]\\nWert=sz:7\\n' >> \"$1\""),
                                           QStringLiteral("sh"), file});
    ASSERT_TRUE(other.waitForFinished(10000));
    ASSERT_EQ(other.exitCode(), 0);
    {
        TRegistryBatch batch;
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Andere"), false)) << "the batch reads the file as it is";
        EXPECT_EQ(reg.ReadString("Wert"), QStringLiteral("7"));
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Batch"), false));
        reg.WriteInteger("Row", 4);
    }
    // The batch's write at its end keeps the other program's key.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Row"));
    EXPECT_TRUE(text.contains("Wert=sz:7")) << text.constData();
}

} // namespace

// Key paths are taken however they are spelt, and value names keep the
// characters the INI format would swallow: most come as they are written,
// the others are cleaned or escaped.
TEST_F(Registry, KeySpellingsAndValueNamesWithTheFormatsCharacters)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Helmark\\Grid", true));
    for (const char *spelling : {"Software\\Helmark\\Grid", "\\Software\\Helmark\\Grid", "\\Software\\\\Helmark\\Grid\\",
                                 " Software \\ Helmark\\Grid ", "\\\\Software\\Helmark\\\\Grid\\\\"}) {
        TRegistry other;
        ASSERT_TRUE(other.OpenKey(QString::fromLatin1(spelling), false)) << spelling;
        EXPECT_EQ(other.CurrentPath(), QStringLiteral("Software\\Helmark\\Grid")) << spelling;
    }
    const QStringList names{"Width", "a=b", "100%", " lead", "trail ", ";comment", "[section", "@at", "line\nbreak", "mid;[@ "};
    for (const QString &name : names)
        reg.WriteString(name, QStringLiteral("value of ") + name);
    TRegistry reread;
    ASSERT_TRUE(reread.OpenKey("Software\\Helmark\\Grid", false));
    for (const QString &name : names)
        EXPECT_EQ(reread.ReadString(name), QStringLiteral("value of ") + name) << qPrintable(name);
    QStringList stored = reread.GetValueNames();
    stored.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(stored, expected);
}

// Binary values read as they were stored, also ones a hand changed: digits
// in capitals, an odd count, characters that are no hex digits (skipped),
// none at all; each alike through a key's values read at once.
TEST_F(Registry, BinaryValuesWrittenByHandReadAsStored)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Layout\\Bytes", true));
        reg.WriteBinaryData("Written", QByteArray("\x00\x7F\x80\xFF", 4));
    }
    QFile hive(RegistryFileName(HKEY_CURRENT_USER));
    ASSERT_TRUE(hive.open(QIODevice::Append));
    hive.write("Upper=hex:0A1BFF\nOdd=hex:abc\nGaps=hex:01 02-03zz\nEmpty=hex:\nUmlaut=hex:0\xC3\xA4" "12\n");
    hive.close();
    struct Case { const char *name; QByteArray bytes; };
    const Case cases[] = {
        {"Written", QByteArray("\x00\x7F\x80\xFF", 4)},
        {"Upper", QByteArray("\x0A\x1B\xFF", 3)},
        {"Odd", QByteArray::fromHex("abc")},
        {"Gaps", QByteArray::fromHex("01 02-03zz")},
        {"Empty", QByteArray()},
        {"Umlaut", QByteArray::fromHex("0?12")},
    };
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKeyReadOnly("Layout\\Bytes"));
    const TRegistryKeyValues once(reg);
    for (const Case &c : cases) {
        EXPECT_EQ(reg.ReadBinaryData(c.name).toHex(), c.bytes.toHex()) << c.name;
        EXPECT_EQ(once.ReadBinaryData(c.name).toHex(), c.bytes.toHex()) << c.name;
    }
}

// The keys directly below a key, whatever the letter case of either: a key
// that only begins like the asked one ("Bar1" and "Bar10"), one named only by
// deeper keys, umlauts in another case, each child once in its first spelling.
TEST_F(Registry, KeyNamesBelowAKeyLetterCaseAside)
{
    {
        TRegistry reg;
        for (const char *path : {"Layout\\Bar1\\Links\\Link0", "Layout\\Bar1\\Links\\LINK1", "Layout\\bar1\\Größe",
                                 "Layout\\Bar10\\Links\\Link0", "Layout\\Bar1", "LAYOUT\\BAR1\\GRÖSSE\\Tief",
                                 "Layout\\Bar1\\größe\\Tiefer", "Lay\\Bar1\\Links", "Layout\\Bar1x"}) {
            ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + QString::fromUtf8(path), true));
            reg.WriteInteger("Wert", 1);
        }
    }
    struct Case
    {
        const char *key;
        QStringList children;
    };
    const Case cases[] = {
        {"Layout", {"Bar1", "Bar10", "Bar1x"}},
        {"layout\\BAR1", {"Links", "Größe", "GRÖSSE"}},
        {"Layout\\Bar1\\Links", {"Link0", "LINK1"}},
        {"LAYOUT\\BAR1\\GRÖSSE", {"Tief"}},
        {"Layout\\Bar1\\GRÖßE", {"Tiefer"}},
        {"Layout\\Bar10\\Links\\Link0", {}},
        {"Lay", {"Bar1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        TRegistry reg(KEY_READ);
        ASSERT_TRUE(reg.OpenKeyReadOnly(QString::fromUtf8(c.key)));
        EXPECT_EQ(reg.GetKeyNames(), c.children);
    }
}

// A key's values read at once answer every read as the registry does alone:
// the same text, numbers and bytes, the same results for missing values and
// the same errors, whatever the letter case of the name, with the format's
// characters in it, for a key of a few values and one of many, from a file a
// program wrote and one damaged by hand (a key written twice: its first line).
TEST_F(Registry, AKeysValuesReadAtOnceReadAsEachAlone)
{
    QStringList names{"Text", "Expand", "Multi", "Number", "Flag", "Bytes", "Zoom", "NotANumber", "Twice",
                      "", "a=b", "100%", " lead", "trail ", ";comment", "[section", "@at", "Missing"};
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Layout\\Few", true));
        reg.WriteString("Text", "12");
        reg.WriteExpandString("Expand", "$HOME/x");
        reg.WriteString("Multi", "zwei\r\nZeilen \\ mit Rand ");
        reg.WriteInteger("Number", -3);
        reg.WriteBool("Flag", true);
        reg.WriteBinaryData("Bytes", QByteArray("\x00\x01\xFF=;[", 6));
        reg.WriteFloat("Zoom", 1.25);
        for (const char *odd : {"", "a=b", "100%", " lead", "trail ", ";comment", "[section", "@at"})
            reg.WriteInteger(QString::fromLatin1(odd), int(qstrlen(odd)));
        ASSERT_TRUE(reg.OpenKey("\\Layout\\Many", true));
        for (int i = 0; i < 40; ++i) {
            reg.WriteInteger(QStringLiteral("Value%1").arg(i), i);
            names << QStringLiteral("value%1").arg(i);
        }
        reg.WriteString("Text", "viele");
    }
    {
        // Damaged by hand: a number that is none, a value of no known type,
        // a name written twice, a line without "=".
        QFile hive(RegistryFileName(HKEY_CURRENT_USER));
        ASSERT_TRUE(hive.open(QIODevice::Append));
        hive.write("\n[Layout\\Damaged]\nNotANumber=dword:zwölf\nText=text ohne Typ\nTwice=dword:1\n"
                   "TWICE=dword:2\nkein Wert\nNumber=dword:7\n");
    }
    const auto outcome = [](const auto &read) -> QString {
        try {
            return QStringLiteral("= ") + read();
        } catch (const ERegistryException &e) {
            return QStringLiteral("! ") + e.message();
        }
    };
    for (const char *key : {"Layout\\Few", "LAYOUT\\many", "Layout\\Damaged", "Layout\\Missing"}) {
        SCOPED_TRACE(key);
        TRegistry reg(KEY_READ);
        const bool opened = reg.OpenKeyReadOnly(QString::fromLatin1(key));
        const TRegistryKeyValues once(reg);
        // The same values read as a key below the open one, without opening it.
        TRegistry parent(KEY_READ);
        ASSERT_TRUE(parent.OpenKeyReadOnly(QStringLiteral("layout")));
        const TRegistryKeyValues below(parent, QString::fromLatin1(key).section(QLatin1Char('\\'), 1));
        EXPECT_EQ(below.KeyExists(), opened);
        for (const QString &name : names + QStringList{"TEXT", "number", "BYTES"}) {
            SCOPED_TRACE(qPrintable(name));
            EXPECT_EQ(below.ValueExists(name), once.ValueExists(name));
            EXPECT_EQ(outcome([&] { return below.ReadString(name); }), outcome([&] { return once.ReadString(name); }));
            EXPECT_EQ(outcome([&] { return QString::fromLatin1(below.ReadBinaryData(name).toHex()); }),
                      outcome([&] { return QString::fromLatin1(once.ReadBinaryData(name).toHex()); }));
            EXPECT_EQ(once.ValueExists(name), reg.ValueExists(name));
            EXPECT_EQ(outcome([&] { return once.ReadString(name); }), outcome([&] { return reg.ReadString(name); }));
            EXPECT_EQ(outcome([&] { return QString::number(once.ReadInteger(name)); }),
                      outcome([&] { return QString::number(reg.ReadInteger(name)); }));
            EXPECT_EQ(outcome([&] { return QString::number(once.FindInteger(name).value_or(-999)); }),
                      outcome([&] { return QString::number(reg.FindInteger(name).value_or(-999)); }));
            EXPECT_EQ(outcome([&] { return QString::number(once.ReadBool(name)); }),
                      outcome([&] { return QString::number(reg.ReadBool(name)); }));
            EXPECT_EQ(outcome([&] { return QString::fromLatin1(once.ReadBinaryData(name).toHex()); }),
                      outcome([&] { return QString::fromLatin1(reg.ReadBinaryData(name).toHex()); }));
        }
    }
    // One look-up for all of a key's values.
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKeyReadOnly("Layout\\Many"));
    const quint64 before = RegistryValueLookups();
    const TRegistryKeyValues once(reg);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(once.ReadInteger(QStringLiteral("Value%1").arg(i)), i);
    EXPECT_EQ(RegistryValueLookups() - before, 1u);
}
