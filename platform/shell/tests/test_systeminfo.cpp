#include "platform/shell/systeminfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace shell;

namespace {
QString makeFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
    return path;
}
} // namespace

TEST(SystemInfo, UserComputerAndOwner)
{
    EXPECT_FALSE(userName().isEmpty());
    EXPECT_FALSE(computerName().isEmpty());
    EXPECT_FALSE(computerName().contains('.'));
    EXPECT_GE(processorCount(), 1);
    EXPECT_FALSE(processorModel().isEmpty());

    QTemporaryDir dir;
    const QString file = makeFile(dir, "a.txt");
    EXPECT_EQ(fileOwner(file).value_or("<none>"), userName());
    EXPECT_FALSE(fileOwner(dir.filePath("missing")).has_value());
}

TEST(SystemInfo, CreationTimeIsNearNowForANewFile)
{
    QTemporaryDir dir;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    const QString file = makeFile(dir, "a.txt");
    const auto created = fileCreationTime(file);
    ASSERT_TRUE(created.has_value());
    EXPECT_GE(*created, before);
    EXPECT_LE(*created, QDateTime::currentDateTime().addSecs(5));
    EXPECT_FALSE(fileCreationTime(dir.filePath("missing")).has_value());
}

TEST(SystemInfo, FileInUseByLocksAndReadOnly)
{
    QTemporaryDir dir;
    const QString file = makeFile(dir, "a.doc");
    const QByteArray native = QFile::encodeName(file);
    EXPECT_FALSE(isFileInUse(file));
    EXPECT_FALSE(isFileInUse(dir.filePath("missing.doc")));
    EXPECT_FALSE(isFileInUse(dir.path()));

    {   // A record lock held through another open file (what office programs use).
        const int fd = ::open(native.constData(), O_RDWR);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
        EXPECT_TRUE(isFileInUse(file));
        ::close(fd);
        EXPECT_FALSE(isFileInUse(file));
    }
    {   // A whole-file flock lock.
        const int fd = ::open(native.constData(), O_RDONLY);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        EXPECT_TRUE(isFileInUse(file));
        ::close(fd);
        EXPECT_FALSE(isFileInUse(file));
    }
    // The read-only attribute counts as in use, also for the superuser.
    ::chmod(native.constData(), 0444);
    EXPECT_TRUE(isFileInUse(file));
    ::chmod(native.constData(), 0644);
}

TEST(SystemInfo, MountsAndNetworkServers)
{
    const auto root = mountOf("/");
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->mountPoint, "/");
    const auto proc = mountOf("/proc/self/status");
    ASSERT_TRUE(proc.has_value());
    EXPECT_EQ(proc->mountPoint, "/proc");
    EXPECT_EQ(proc->fsType, "proc");

    const struct { const char *source, *fs, *server; } cases[] = {
        {"//fileserver/daten", "cifs", "fileserver"},
        {"nas:/export/docs", "nfs4", "nas"},
        {"user@host:/home/u", "fuse.sshfs", "host"},
        {"/dev/sda1", "ext4", ""},
        {"//x/y", "ext4", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(networkServerOf(MountInfo{"/mnt", c.source, c.fs}), c.server) << c.source;

    // FUSE mounts count as remote whatever serves them.
    const struct { const char *fs; bool remote; } kinds[] = {
        {"fuse", true}, {"fuseblk", true}, {"fuse.bindfs", true}, {"fuse.rclone", true}, {"nfs", true},
        {"ext4", false}, {"tmpfs", false}, {"fusectl", false}, {"overlay", false},
    };
    for (const auto &k : kinds)
        EXPECT_EQ(isNetworkFileSystem(QString::fromLatin1(k.fs)), k.remote) << k.fs;
}

TEST(SystemInfo, VersionOfAWindowsProgramFile)
{
    QTemporaryDir dir;
    // "MZ" header, filler, then the fixed version record 1.2.3.4.
    QByteArray pe("MZ");
    pe += QByteArray(100, '\0');
    const unsigned char record[] = {0xBD, 0x04, 0xEF, 0xFE, 0x00, 0x00, 0x01, 0x00,
                                    0x01, 0x00, 0x02, 0x00, 0x04, 0x00, 0x03, 0x00};
    pe += QByteArray(reinterpret_cast<const char *>(record), sizeof record);
    const QString exe = dir.filePath("prog.exe");
    QFile f(exe);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pe);
    f.close();
    const auto v = fileVersion(exe);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->major, 2);
    EXPECT_EQ(v->minor, 1);
    EXPECT_EQ(v->release, 3);
    EXPECT_EQ(v->build, 4);
    EXPECT_FALSE(fileVersion(makeFile(dir, "plain.txt")).has_value());
    EXPECT_FALSE(fileVersion(dir.filePath("missing.exe")).has_value());
}
