#include "capture/fulltext/fti.h"
#include "capture/fulltext/ftilists.h"
#include "foundation/base/config.h"
#include "platform/runtime/textcodec.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A common files folder of its own for each test, with the lists written as given.
class FtiListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedCommon = CurrCfg.CommonFilesPath;
        CurrCfg.CommonFilesPath = dir.path() + QLatin1Char('/');
        FreeFtiLists();
    }
    void TearDown() override
    {
        FreeFtiLists();
        CurrCfg.CommonFilesPath = savedCommon;
    }
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    void write(const QString &name, const QByteArray &bytes) const { WriteBinaryFile(path(name), bytes); }
    QString errorLog() const { return ReadTextFile(path(QStringLiteral("Error.log"))); }

    QTemporaryDir dir;
    QString savedCommon;
};

} // namespace

TEST_F(FtiListsTest, StopWordsMatchInAnyCase)
{
    write(QStringLiteral("stopword.lst"), "fuer\nUND\r\noder\n");
    TFtiWordRules r;
    SetWordChars(r, true);
    QString list;
    ExtractWords(r, QStringLiteral("Für und ODER Garten"), list);
    EXPECT_EQ(list, QStringLiteral(".garten."));
    EXPECT_TRUE(IsStopWord(QStringLiteral("Und")));
}

TEST_F(FtiListsTest, MissingStopWordFileLetsEveryWordPassAndIsLogged)
{
    EXPECT_FALSE(IsStopWord(QStringLiteral("fuer")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Volltextindex: Datei \"%1\" nicht gefunden.").arg(path(QStringLiteral("stopword.lst")))));
}

TEST_F(FtiListsTest, IndexedFileExtensions)
{
    write(QStringLiteral("ftiext.lst"), ".pdf\n.TXT\n");
    write(QStringLiteral("a.txt"), "x");
    write(QStringLiteral("b.PDF"), "x");
    write(QStringLiteral("c.doc"), "x");
    EXPECT_FALSE(IsNotIndexedFile(QStringLiteral("(internes Dokument)")));
    EXPECT_FALSE(IsNotIndexedFile(path(QStringLiteral("a.txt"))));
    EXPECT_FALSE(IsNotIndexedFile(path(QStringLiteral("b.PDF"))));
    EXPECT_TRUE(IsNotIndexedFile(path(QStringLiteral("c.doc"))));
    EXPECT_TRUE(IsNotIndexedFile(path(QStringLiteral("missing.txt"))));
}

TEST_F(FtiListsTest, MissingExtensionListIndexesNoFileAndIsLogged)
{
    write(QStringLiteral("a.txt"), "x");
    EXPECT_TRUE(IsNotIndexedFile(path(QStringLiteral("a.txt"))));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Dokumentdateien werden nicht indiziert.")));
}
