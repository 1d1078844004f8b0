// The file finder over a small tree: patterns, hidden entries and folders,
// content match, symbolic links (loops and folders seen twice), the start
// folders' rules, cancelling from an event handler, and that the working
// directory never changes.
#include "capture/tools/filefind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FileFind : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = dir.path();
        for (const char *folder : {"sub/deep", ".hid", "leer", "andere"})
            ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(folder)));
        file("a.txt", "Die Rechnung 2024\n");
        file("B.PDF", "%PDF");
        file("sub/c.txt", "Angebot\n");
        file("sub/deep/d.txt", "die RECHNUNG\n");
        file(".versteckt.txt", "Rechnung\n");
        file(".hid/e.txt", "x\n");
        file("andere/f.txt", "Rechnung\n");
        savedCwd = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(savedCwd); }

    void file(const char *name, const QByteArray &content)
    {
        QFile f(root + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The results relative to the start folder.
    QStringList found(const TFileFind &ff) const
    {
        QStringList result;
        for (int i = 0; i < ff.Files.Count(); ++i)
            result << (ff.Files[i].startsWith(root + u'/') ? ff.Files[i].mid(root.size() + 1) : ff.Files[i]);
        return result;
    }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    QTemporaryDir dir;
    QString root;
    QString savedCwd;
};

TEST_F(FileFind, PatternsKindsAndContent)
{
    struct Case
    {
        const char *name, *patterns;
        TFileType type;
        bool recursive, matchEnabled;
        const char *match;
        bool caseSensitive;
        QStringList expected;   // sorted
    };
    const Case cases[] = {
        {"every text file", "*.txt", {ftNormal}, true, false, "", false,
         {"a.txt", "andere/f.txt", "sub/c.txt", "sub/deep/d.txt"}},
        {"names without regard to case", "*.pdf", {ftNormal}, true, false, "", false, {"B.PDF"}},
        {"not recursive", "*.txt", {ftNormal}, false, false, "", false, {"a.txt"}},
        {"hidden files and folders", "*.txt", {ftNormal, ftHidden}, true, false, "", false,
         {".hid/e.txt", ".versteckt.txt", "a.txt", "andere/f.txt", "sub/c.txt", "sub/deep/d.txt"}},
        {"folders listed with ftDirectory", "*", {ftNormal, ftDirectory}, false, false, "", false,
         {"B.PDF", "a.txt", "andere", "leer", "sub"}},
        {"*.* is every name", "*.*", {ftNormal}, false, false, "", false, {"B.PDF", "a.txt"}},
        {"content", "*.txt", {ftNormal}, true, true, "rech?ung", false,
         {"a.txt", "andere/f.txt", "sub/deep/d.txt"}},
        {"content with case", "*.txt", {ftNormal}, true, true, "Rechnung", true, {"a.txt", "andere/f.txt"}},
        {"content match without a text lists every file", "*.pdf", {ftNormal}, true, true, "", false, {"B.PDF"}},
    };
    for (const Case &c : cases) {
        TFileFind ff;
        ff.SetStartDir(root);
        ff.SetFilePattern(QString::fromLatin1(c.patterns));
        ff.FileType = c.type;
        ff.Recursive = c.recursive;
        ff.MatchEnabled = c.matchEnabled;
        ff.MatchString = QString::fromLatin1(c.match);
        ff.MatchCaseSensitive = c.caseSensitive;
        ff.Execute();
        EXPECT_EQ(sorted(found(ff)), c.expected) << c.name << ": " << found(ff).join(u' ').toStdString();
    }
    EXPECT_EQ(QDir::currentPath(), savedCwd);
}

TEST_F(FileFind, SymbolicLinksIntoSeenFoldersAreNotFollowedAgain)
{
    QTemporaryDir outside;
    {
        QFile g(outside.filePath("g.txt"));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    }
    // A loop back to the start folder, and two ways into a folder outside it.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/sub/deep/zurueck")));
    ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/sub/draussen")));
    ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/leer/auch")));
    TFileFind ff;
    ff.SetStartDir(root);
    ff.SetFilePattern(QStringLiteral("*.txt;*.txt"));   // each pattern walks the tree anew
    ff.Execute();
    QStringList found = this->found(ff);
    EXPECT_EQ(found.size(), 10) << found.join(u' ').toStdString();
    const QStringList outsideHits = found.filter(QStringLiteral("/g.txt"));
    ASSERT_EQ(outsideHits.size(), 2) << found.join(u' ').toStdString();   // once per pattern
    EXPECT_EQ(outsideHits[0], outsideHits[1]);
    found.removeAll(outsideHits[0]);
    EXPECT_EQ(sorted(found), (QStringList{"a.txt", "a.txt", "andere/f.txt", "andere/f.txt", "sub/c.txt", "sub/c.txt",
                                          "sub/deep/d.txt", "sub/deep/d.txt"}));
    EXPECT_EQ(QDir::currentPath(), savedCwd);
}

TEST_F(FileFind, OrderPerStartFolderThenPerPatternAndTheWorkingDirectoryStays)
{
    QDir::setCurrent(root + QStringLiteral("/sub"));
    TFileFind ff;
    ff.SetStartDir(QStringLiteral("deep;") + root + QStringLiteral("/andere/"));   // a relative start folder
    ff.SetFilePattern(QStringLiteral("*.txt;d*"));
    ff.Execute();
    // Full paths: the relative folder is resolved against the working directory.
    EXPECT_EQ(found(ff), (QStringList{"sub/deep/d.txt", "sub/deep/d.txt", "andere/f.txt"}));
    EXPECT_EQ(QDir::currentPath(), root + QStringLiteral("/sub"));
}

TEST_F(FileFind, StartFolderRules)
{
    const struct { const char *given, *stored; } cases[] = {
        {"/daten/;/", "/daten;/"},
        {"/daten//;;/tmp", "/daten;/tmp"},
        {"relativ/", "relativ"},
        {"//", "/"},
    };
    for (const auto &c : cases) {
        TFileFind ff;
        ff.SetStartDir(QString::fromLatin1(c.given));
        EXPECT_EQ(ff.StartDir(), QString::fromLatin1(c.stored)) << c.given;
    }

    // A missing second start folder: an error, the first folder's results stay.
    TFileFind ff;
    ff.SetStartDir(root + QStringLiteral("/andere;") + root + QStringLiteral("/fehlt"));
    ff.SetFilePattern(QStringLiteral("*.txt"));
    try {
        ff.Execute();
        ADD_FAILURE() << "no error for a missing start folder";
    } catch (const EFileFindChDir &e) {
        EXPECT_TRUE(e.message().contains(root + QStringLiteral("/fehlt"))) << e.message().toStdString();
    }
    EXPECT_EQ(found(ff), QStringList{QStringLiteral("andere/f.txt")});
}

TEST_F(FileFind, CancelFromAnEventHandlerSkipsTheSecondStartFolder)
{
    TFileFind ff;
    ff.SetStartDir(root + QStringLiteral(";") + root + QStringLiteral("/andere"));
    ff.SetFilePattern(QStringLiteral("*"));
    ff.CancelFileFind = true;   // a cancel left from before does not stop the next search
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&ff] { ff.CancelFileFind = true; }, Qt::QueuedConnection);
    ff.Execute();
    EXPECT_TRUE(ff.CancelFileFind);
    EXPECT_LE(ff.Files.Count(), 1);
    for (int i = 0; i < ff.Files.Count(); ++i)
        EXPECT_FALSE(ff.Files[i].contains(QStringLiteral("/andere/"))) << ff.Files[i].toStdString();
}

TEST_F(FileFind, ANameWithASemicolonIsMatchedByItsContent)
{
    file("sub/teil;zwei.txt", "Rechnung\n");
    TFileFind ff;
    ff.SetStartDir(root + QStringLiteral("/sub"));
    ff.SetFilePattern(QStringLiteral("teil*"));
    ff.Recursive = false;
    ff.MatchEnabled = true;
    ff.MatchString = QStringLiteral("rechnung");
    ff.Execute();
    EXPECT_EQ(found(ff), QStringList{QStringLiteral("sub/teil;zwei.txt")});
}

} // namespace
