#include "platform/shell/fileops.h"
#include "platform/shell/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace shell;

namespace {

// A home trash in a temporary XDG_DATA_HOME on the same file system as the files.
class TrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_oldData); }
    QString make(const QString &name, const QByteArray &data = "content")
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
    QByteArray m_oldData;
};

} // namespace

TEST_F(TrashTest, MovesFileAndWritesInfo)
{
    const QString file = make("Brief März 1.doc");
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    QString trashed;
    ASSERT_TRUE(moveToTrash(file, &trashed, when));
    EXPECT_FALSE(QFileInfo::exists(file));
    const QString trash = m_dir.filePath("data/Trash");
    EXPECT_EQ(homeTrashFolder(), trash);
    EXPECT_EQ(trashed, trash + "/files/Brief März 1.doc");
    EXPECT_EQ(read(trashed), "content");
    const QByteArray info = read(trash + "/info/Brief März 1.doc.trashinfo");
    const QByteArray expected = "[Trash Info]\nPath="
                                + QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/")
                                + "\nDeletionDate=2024-05-06T07:08:09\n";
    EXPECT_EQ(info, expected);
    EXPECT_TRUE(info.contains("Brief%20M%C3%A4rz%201.doc"));
}

TEST_F(TrashTest, SameNameTwiceGetsSecondEntry)
{
    QString first, second;
    ASSERT_TRUE(moveToTrash(make("a.txt", "1"), &first));
    ASSERT_TRUE(moveToTrash(make("a.txt", "2"), &second));
    EXPECT_NE(first, second);
    EXPECT_EQ(read(first), "1");
    EXPECT_EQ(read(second), "2");
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(second).absolutePath() + "/../info/" + QFileInfo(second).fileName()
                                  + ".trashinfo"));
}

TEST_F(TrashTest, FolderAndFailures)
{
    QDir(m_dir.path()).mkpath("folder/sub");
    make("folder/sub/x.txt");
    QString trashed;
    ASSERT_TRUE(moveToTrash(m_dir.filePath("folder"), &trashed));
    EXPECT_EQ(read(trashed + "/sub/x.txt"), "content");

    EXPECT_FALSE(moveToTrash(m_dir.filePath("missing.txt")));
    EXPECT_EQ(lastFileError(), feFileNotFound);
    // No info file is left behind for a failed move.
    EXPECT_EQ(QDir(m_dir.filePath("data/Trash/info")).entryList(QDir::Files).size(), 1);
    // The trash itself cannot be trashed.
    EXPECT_FALSE(moveToTrash(trashed));
    EXPECT_TRUE(QFileInfo::exists(trashed));
}

TEST_F(TrashTest, MountPointOfAPathInside)
{
    const QString mp = mountPointOf(m_dir.path());
    ASSERT_FALSE(mp.isEmpty());
    EXPECT_TRUE(QFileInfo(m_dir.path()).absoluteFilePath().startsWith(mp));
    EXPECT_EQ(mountPointOf("/"), "/");
}
