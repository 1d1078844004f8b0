#include "treelist/editors/reginiwrapper.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Stores
{
    QTemporaryDir dir;
    std::unique_ptr<TMemIniFile> ini;
    std::unique_ptr<TRegistry> reg;
    Stores()
    {
        SetRegistryFolder(dir.path());
        ini = std::make_unique<TMemIniFile>(dir.filePath(QStringLiteral("layout.ini")));
        reg = std::make_unique<TRegistry>();
        reg->OpenKey(QStringLiteral("\\Software\\Quarvo\\Layouts"), true);
    }
    ~Stores() { SetRegistryFolder(QString()); }
};

} // namespace

TEST(RegIniWrapper, IntegersAndBooleansRoundTripInBothStores)
{
    Stores s;
    for (int kind = 0; kind < 2; ++kind) {
        TuxRegIniWrapper w;
        if (kind == 0)
            w.SetIniFile(s.ini.get());
        else
            w.SetRegistry(s.reg.get());
        EXPECT_EQ(w.ReadInteger(QStringLiteral("Grid"), QStringLiteral("Width"), 77), 77) << kind;
        EXPECT_TRUE(w.ReadBool(QStringLiteral("Grid"), QStringLiteral("Visible"), true)) << kind;
        w.WriteInteger(QStringLiteral("Grid"), QStringLiteral("Width"), -120);
        w.WriteBool(QStringLiteral("Grid"), QStringLiteral("Visible"), false);
        EXPECT_EQ(w.ReadInteger(QStringLiteral("Grid"), QStringLiteral("Width"), 0), -120) << kind;
        EXPECT_FALSE(w.ReadBool(QStringLiteral("Grid"), QStringLiteral("Visible"), true)) << kind;
        QStringList sections{QStringLiteral("stale")};
        w.ReadSections(sections);
        EXPECT_EQ(sections, QStringList{QStringLiteral("Grid")}) << kind;
        w.EraseSection(QStringLiteral("Grid"));
        EXPECT_EQ(w.ReadInteger(QStringLiteral("Grid"), QStringLiteral("Width"), 5), 5) << kind;
    }
    // The registry keeps its current key, and reads integer values written natively too.
    EXPECT_EQ(s.reg->CurrentPath(), QStringLiteral("Software\\Quarvo\\Layouts"));
    s.reg->OpenKey(QStringLiteral("Band"), true);
    s.reg->WriteInteger(QStringLiteral("Index"), 3);
    s.reg->OpenKey(QStringLiteral("\\Software\\Quarvo\\Layouts"), false);
    TuxRegIniWrapper w(s.reg.get());
    EXPECT_EQ(w.ReadInteger(QStringLiteral("Band"), QStringLiteral("Index"), 0), 3);
    // A number written as text is read with its blanks, a text that is no
    // number gives the default; a value of another kind is an error.
    s.reg->OpenKey(QStringLiteral("Band"), false);
    s.reg->WriteString(QStringLiteral("Text"), QStringLiteral(" 12 "));
    s.reg->WriteString(QStringLiteral("Word"), QStringLiteral("zwölf"));
    s.reg->WriteBinaryData(QStringLiteral("Bytes"), QByteArray("\x01\x02", 2));
    s.reg->OpenKey(QStringLiteral("\\Software\\Quarvo\\Layouts"), false);
    EXPECT_EQ(w.ReadInteger(QStringLiteral("Band"), QStringLiteral("Text"), 0), 12);
    EXPECT_EQ(w.ReadInteger(QStringLiteral("Band"), QStringLiteral("Word"), 7), 7);
    EXPECT_THROW(w.ReadInteger(QStringLiteral("Band"), QStringLiteral("Bytes"), 0), ERegistryException);
    EXPECT_EQ(s.reg->CurrentPath(), QStringLiteral("Software\\Quarvo\\Layouts"));
}

TEST(RegIniWrapper, BinaryDataOnlyInTheRegistry)
{
    Stores s;
    TuxRegIniWrapper ini(s.ini.get());
    char buf[4] = {'x', 'x', 'x', 'x'};
    ini.WriteBinaryData(QStringLiteral("Bin"), QStringLiteral("Data"), 3, "abc");
    EXPECT_EQ(ini.ReadBinaryData(QStringLiteral("Bin"), QStringLiteral("Data"), 4, buf), 0);
    EXPECT_EQ(QByteArray(buf, 4), QByteArray("xxxx"));
    EXPECT_TRUE(s.ini->ReadSections().isEmpty());

    TuxRegIniWrapper reg(s.reg.get());
    reg.WriteBinaryData(QStringLiteral("Bin"), QStringLiteral("Data"), 5, "12345");
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Bin"), QStringLiteral("Data"), 0, nullptr), 5);
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Bin"), QStringLiteral("Data"), 3, buf), 3);
    EXPECT_EQ(QByteArray(buf, 4), QByteArray("123x"));
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Missing"), QStringLiteral("Data"), 4, buf), 0);
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Bin"), QStringLiteral("Other"), 4, buf), 0);
    EXPECT_EQ(s.reg->CurrentPath(), QStringLiteral("Software\\Quarvo\\Layouts"));
    // A wrong value type fails, and the current key is still put back.
    reg.WriteInteger(QStringLiteral("Bin"), QStringLiteral("Text"), 1);
    EXPECT_THROW(reg.ReadBinaryData(QStringLiteral("Bin"), QStringLiteral("Text"), 4, buf), ERegistryException);
    EXPECT_EQ(s.reg->CurrentPath(), QStringLiteral("Software\\Quarvo\\Layouts"));
}

TEST(RegIniWrapper, EraseSectionsWithPrefixIsCaseSensitiveAndIniOnly)
{
    Stores s;
    for (const char *name : {"Grid", "Grid.Band0", "Grid2", "GRID.Other", "Tree"})
        s.ini->WriteInteger(QString::fromLatin1(name), QStringLiteral("X"), 1);
    TuxRegIniWrapper w(s.ini.get());
    w.EraseSectionsWithPrefix(QStringLiteral("Grid"));
    EXPECT_EQ(s.ini->ReadSections(), (QStringList{QStringLiteral("GRID.Other"), QStringLiteral("Tree")}));

    TuxRegIniWrapper reg(s.reg.get());
    reg.WriteInteger(QStringLiteral("Grid1"), QStringLiteral("X"), 1);
    reg.EraseSectionsWithPrefix(QStringLiteral("Grid"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Grid1"), QStringLiteral("X"), 0), 1);
}

TEST(RegIniWrapper, KeptKeyValuesAreLookedUpOnceAKeyAndReadAsBefore)
{
    Stores s;
    const QStringList names{QStringLiteral("Visible"), QStringLiteral("Width"), QStringLiteral("Sorted"),
                            QStringLiteral("SortedOrder"), QStringLiteral("Index")};
    s.reg->OpenKey(QStringLiteral("Columns\\Name"), true);
    s.reg->WriteString(QStringLiteral("Visible"), QStringLiteral("1"));
    s.reg->WriteString(QStringLiteral("Width"), QStringLiteral(" 140 "));
    s.reg->WriteInteger(QStringLiteral("Sorted"), 2);
    s.reg->WriteString(QStringLiteral("SortedOrder"), QStringLiteral("keine Zahl"));
    s.reg->WriteBinaryData(QStringLiteral("Bytes"), QByteArray("\x01", 1));
    s.reg->OpenKey(QStringLiteral("\\Software\\Quarvo\\Layouts"), false);
    const QList<int> expected{1, 140, 2, -1, -1};
    for (const bool kept : {false, true}) {
        TuxRegIniWrapper w(s.reg.get());
        if (kept)
            w.KeepKeyValues();
        const quint64 before = RegistryValueLookups();
        QList<int> read;
        for (const QString &name : names)
            read << w.ReadInteger(QStringLiteral("Columns\\Name"), name, -1);
        EXPECT_EQ(read, expected) << kept;
        EXPECT_EQ(RegistryValueLookups() - before, kept ? 1u : quint64(names.size())) << kept;
        EXPECT_EQ(w.ReadInteger(QStringLiteral("Columns\\Missing"), QStringLiteral("Width"), 9), 9) << kept;
        EXPECT_THROW(w.ReadInteger(QStringLiteral("Columns\\Name"), QStringLiteral("Bytes"), 0), ERegistryException) << kept;
        EXPECT_EQ(s.reg->CurrentPath(), QStringLiteral("Software\\Quarvo\\Layouts")) << kept;
    }
    // What the wrapper writes is read back, kept or not.
    TuxRegIniWrapper w(s.reg.get());
    w.KeepKeyValues();
    EXPECT_EQ(w.ReadInteger(QStringLiteral("Columns\\Name"), QStringLiteral("Width"), 0), 140);
    w.WriteInteger(QStringLiteral("Columns\\Name"), QStringLiteral("Width"), 60);
    EXPECT_EQ(w.ReadInteger(QStringLiteral("Columns\\Name"), QStringLiteral("Width"), 0), 60);
    w.EraseSection(QStringLiteral("Columns\\Name"));
    EXPECT_EQ(w.ReadInteger(QStringLiteral("Columns\\Name"), QStringLiteral("Width"), 0), 0);
}
