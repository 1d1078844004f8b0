#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/startup.h"
#include "platform/runtime/paths.h"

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
