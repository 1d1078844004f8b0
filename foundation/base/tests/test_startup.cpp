#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "platform/runtime/paths.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The user's data and cache folders in a temporary folder.
class StartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *var : {"XDG_DATA_HOME", "XDG_CACHE_HOME"})
            m_saved.push_back({var, qgetenv(var)});
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath("cache")));
        m_curr = CurrCfg;
        m_def = DefaultCfg;
    }
    void TearDown() override
    {
        for (const auto &[var, value] : m_saved)
            value.isNull() ? qunsetenv(var) : qputenv(var, value);
        CurrCfg = m_curr;
        DefaultCfg = m_def;
    }
    QTemporaryDir m_dir;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
    TCurrConfigRec m_curr;
    TDefaultCfgRec m_def;
};

} // namespace

TEST_F(StartTest, FirstStartSetsValuesFoldersAndDefaultLocations)
{
    TStartResult r = RunStartSequence("/opt/quarvo/bin/quarvo", "1.2.3.4");
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(ProductTitle, "Quarvo Pro");
    EXPECT_EQ(ProgramPath, "/opt/quarvo/bin/");
    EXPECT_EQ(VersionString, "1.2.3.4");
    EXPECT_TRUE(TempPath.startsWith(m_dir.filePath("cache")));
    EXPECT_TRUE(QFileInfo(TempPath).isDir());
    EXPECT_FALSE(ComputerName.isEmpty());
    EXPECT_FALSE(CurrentUserName.isEmpty());

    const QString data = m_dir.filePath("data/Quarvo/");
    EXPECT_EQ(CommonFilesPath(), data + "Gemeinsam/");
    EXPECT_EQ(DefaultCfg.DocDbFile, data + "Dokumente/DOCUMENT.DB");
    EXPECT_EQ(CurrCfg.ApplDbPath, data + "Anwendung/");
    EXPECT_EQ(CurrCfg.DocDbFile, data + "Dokumente/DOCUMENT.DB");
    const QString all = r.Lines.join('\n');
    EXPECT_TRUE(all.contains("Fehlerprotokoll: " + data + "Gemeinsam/Error.log")) << qPrintable(all);

    // The error log works right after the start.
    WriteErrorLog("Test");
    EXPECT_TRUE(QFileInfo::exists(data + "Gemeinsam/Error.log"));
}

// The shipped lists of the full-text index are written as every other new
// file: with the rights the umask leaves.
TEST_F(StartTest, ShippedListsGetTheRightsTheUmaskGives)
{
    const QByteArray savedShare = qgetenv("QUARVO_SHARE_DIR");
    qputenv("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share/");
    const QString common = m_dir.filePath("data/Quarvo/Gemeinsam/");
    for (const mode_t mask : {mode_t(077), mode_t(002)}) {
        SCOPED_TRACE(mask);
        QDir(m_dir.filePath("data")).removeRecursively();
        {
            const UmaskScope scope(mask);
            RunStartSequence("/opt/quarvo/bin/quarvo", "1.2.3.4");
        }
        for (const char *name : {"stopword.lst", "ftiext.lst"}) {
            EXPECT_EQ(readFile(common + name), readFile(ShareFolder() + name)) << name;
            EXPECT_EQ(fileMode(common + name), 0666u & ~unsigned(mask)) << name << " " << std::oct << fileMode(common + name);
        }
    }
    savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", savedShare);
}

// A common folder given the lists of another: those of the folder they come
// from, else the shipped ones; a list the folder has stays.
TEST_F(StartTest, ListsOfTheFullTextIndexFollowTheCommonFolder)
{
    const QString oldFolder = m_dir.filePath("alt/");
    const QString newFolder = m_dir.filePath("neu/");
    writeFile(oldFolder + "stopword.lst", "eigene\n");
    writeFile(newFolder + "ftiext.lst", ".txt\n");
    const QStringList lines = ProvideFullTextLists(newFolder, oldFolder);
    EXPECT_EQ(lines, QStringList{"Datei bereitgestellt: " + newFolder + "stopword.lst"});
    EXPECT_EQ(readFile(newFolder + "stopword.lst"), "eigene\n");
    EXPECT_EQ(readFile(newFolder + "ftiext.lst"), ".txt\n");

    const QByteArray savedShare = qgetenv("QUARVO_SHARE_DIR");
    qputenv("QUARVO_SHARE_DIR", QFile::encodeName(m_dir.filePath("leer")));
    const QString third = m_dir.filePath("dritt/");
    QDir().mkpath(third);
    EXPECT_EQ(ProvideFullTextLists(third, oldFolder),
              (QStringList{"Datei bereitgestellt: " + third + "stopword.lst",
                           "Mitgelieferte Datei fehlt: " + ShareFolder() + "ftiext.lst"}));
    savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", savedShare);
}
