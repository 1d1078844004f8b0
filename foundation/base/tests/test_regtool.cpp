#include "foundation/base/regtool.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"
#include "platform/widgets/graphics.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The registry hives and the XDG folders of each test live in a temporary folder.
class RegToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetRegistryFolder(root() + QStringLiteral("registry"));
        saved = {qgetenv("XDG_DATA_HOME"), qgetenv("XDG_CONFIG_HOME")};
        qputenv("XDG_DATA_HOME", (root() + QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (root() + QStringLiteral("config")).toUtf8());
    }
    void TearDown() override
    {
        SetRegistryFolder(QString());
        qputenv("XDG_DATA_HOME", saved.first);
        qputenv("XDG_CONFIG_HOME", saved.second);
    }
    QString root() const { return dir.path() + QLatin1Char('/'); }

    QTemporaryDir dir;
    std::pair<QByteArray, QByteArray> saved;
};

} // namespace

TEST_F(RegToolTest, DefaultTextsOfKeys)
{
    QString value = QStringLiteral("unverändert");
    EXPECT_FALSE(ReadRegistryDefault(HKEY_CURRENT_USER, QStringLiteral("Software\\Fehlt"), value));
    EXPECT_EQ(value, QStringLiteral("unverändert"));
    ASSERT_TRUE(WriteRegistryDefault(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Quarvo\\A\\B"), QStringLiteral("Wert")));
    ASSERT_TRUE(ReadRegistryDefault(HKEY_CURRENT_USER, QStringLiteral("Software\\Quarvo\\A\\B"), value));
    EXPECT_EQ(value, QStringLiteral("Wert"));
    EXPECT_TRUE(DeleteRegistryKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Quarvo\\A")));
    EXPECT_FALSE(ReadRegistryDefault(HKEY_CURRENT_USER, QStringLiteral("Software\\Quarvo\\A\\B"), value));
}

TEST_F(RegToolTest, AccessFileTypeQuotesAProgramPathWithBlanks)
{
    ASSERT_TRUE(RegisterAccessFileType(QStringLiteral("/opt/Quarvo Pro/quarvo"), QStringLiteral("Quarvo Pro")));
    const QString entry = ReadTextFile(root() + QStringLiteral("data/applications/quarvopro.desktop"));
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"/opt/Quarvo Pro/quarvo\" %f\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=application/x-quarvopro;")));
    const QString package = ReadTextFile(root() + QStringLiteral("data/mime/packages/application-x-quarvopro.xml"));
    EXPECT_TRUE(package.contains(QStringLiteral("<glob pattern=\"*.qvp\"/>")));
    TMemIniFile apps(root() + QStringLiteral("config/mimeapps.list"));
    EXPECT_EQ(apps.ReadString(QStringLiteral("Default Applications"), QStringLiteral("application/x-quarvopro"), QString()),
              QStringLiteral("quarvopro.desktop"));

    ASSERT_TRUE(RegisterAccessFileType(QStringLiteral("/usr/bin/quarvo"), QStringLiteral("Quarvo Pro")));
    EXPECT_TRUE(ReadTextFile(root() + QStringLiteral("data/applications/quarvopro.desktop"))
                    .contains(QStringLiteral("Exec=/usr/bin/quarvo %f\n")));
    // A literal percent sign is doubled, so it is not taken for a field code.
    ASSERT_TRUE(RegisterAccessFileType(QStringLiteral("/opt/100%/quarvo"), QStringLiteral("Quarvo Pro")));
    EXPECT_TRUE(ReadTextFile(root() + QStringLiteral("data/applications/quarvopro.desktop"))
                    .contains(QStringLiteral("Exec=/opt/100%%/quarvo %f\n")));
}

TEST_F(RegToolTest, MegaCadTypeKeepsAKnownNameAndWritesItsCommand)
{
    const QString package = root() + QStringLiteral("data/mime/packages/application-x-megacad-prt.xml");
    const QString entry = root() + QStringLiteral("data/applications/megacad-prt.desktop");
    ASSERT_TRUE(RegisterMegaCadFileType(QStringLiteral("MegaCAD-Teil"), QStringLiteral("/opt/megacad/mc")));
    EXPECT_TRUE(ReadTextFile(package).contains(QStringLiteral("<comment>MegaCAD-Teil</comment>")));
    EXPECT_TRUE(ReadTextFile(package).contains(QStringLiteral("<glob pattern=\"*.prt\"/>")));

    // Registered again with another name and command: the name the type
    // already has stays, the new command is written.
    ASSERT_TRUE(RegisterMegaCadFileType(QStringLiteral("Neuer Name"), QStringLiteral("/opt/megacad2/mc -n")));
    EXPECT_TRUE(ReadTextFile(package).contains(QStringLiteral("<comment>MegaCAD-Teil</comment>"))) << ReadTextFile(package).toStdString();
    EXPECT_TRUE(ReadTextFile(entry).contains(QStringLiteral("Exec=/opt/megacad2/mc -n %f\n"))) << ReadTextFile(entry).toStdString();
    TMemIniFile apps(root() + QStringLiteral("config/mimeapps.list"));
    EXPECT_EQ(apps.ReadString(QStringLiteral("Default Applications"), QStringLiteral("application/x-megacad-prt"), QString()),
              QStringLiteral("megacad-prt.desktop"));
}

TEST_F(RegToolTest, AutoStart)
{
    EXPECT_FALSE(IsAutoStartSet());
    EXPECT_FALSE(SetAutoStart(false, QStringLiteral("/usr/bin/quarvo"))); // nothing registered: nothing changes
    ASSERT_TRUE(SetAutoStart(true, QStringLiteral("/usr/bin/quarvo")));
    EXPECT_TRUE(IsAutoStartSet());
    EXPECT_TRUE(SetAutoStart(false, QString()));
    EXPECT_FALSE(IsAutoStartSet());
}

TEST_F(RegToolTest, ShellNewEntryIsATemplateFile)
{
    const QString templates = root() + QStringLiteral("Vorlagen/");
    ForceDirectories(templates);
    ForceDirectories(root() + QStringLiteral("config"));
    WriteTextFile(root() + QStringLiteral("config/user-dirs.dirs"),
                  QStringLiteral("XDG_TEMPLATES_DIR=\"%1\"\n").arg(templates));
    WriteTextFile(templates + QStringLiteral("Brief.odt"), QStringLiteral("x"));
    QString kind = QStringLiteral("x"), value = QStringLiteral("y");
    EXPECT_FALSE(GetShellNewEntry(QStringLiteral(".docx"), kind, value));
    EXPECT_TRUE(kind.isEmpty());
    EXPECT_TRUE(value.isEmpty());
    ASSERT_TRUE(GetShellNewEntry(QStringLiteral(".odt"), kind, value));
    EXPECT_EQ(kind, QStringLiteral("FileName"));
    EXPECT_EQ(value, templates + QStringLiteral("Brief.odt"));
    QString command = QStringLiteral("alt");
    GetQuickViewCommand(command);
    EXPECT_TRUE(command.isEmpty());
}

TEST_F(RegToolTest, FontsAsSixtyFourByteValues)
{
    TFont font;
    font.SetName(QStringLiteral("Courier New"));
    font.SetSize(10);
    font.SetStyle(fsBold | fsItalic);
    font.SetColor(0x0000FF);
    SaveFontToRegistry(QStringLiteral("Software\\Quarvo\\Mail"), QStringLiteral("MemoFont"), font);
    TFont loaded;
    LoadFontFromRegistry(QStringLiteral("Software\\Quarvo\\Mail"), QStringLiteral("MemoFont"), loaded);
    EXPECT_EQ(loaded.Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(loaded.Size(), 10);
    EXPECT_EQ(loaded.Style(), TFontStyles(fsBold | fsItalic));
    EXPECT_EQ(loaded.Color(), 0x0000FF);

    // Values of another length leave the font as it was.
    for (int size : {0, 63, 65}) {
        TRegistry reg(KEY_WRITE);
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quarvo\\Mail"), true));
        reg.WriteBinaryData(QStringLiteral("Short"), QByteArray(size, 'x'));
        TFont f;
        const TFont before = f;
        LoadFontFromRegistry(QStringLiteral("Software\\Quarvo\\Mail"), QStringLiteral("Short"), f);
        EXPECT_TRUE(f == before) << size;
    }
}
