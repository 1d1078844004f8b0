#include "platform/shell/fileops.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using namespace shell;

TEST(FileOps, CopyKeepsContentsModeAndTimeAndReportsProgress)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("a.bin"), dst = dir.filePath("b.bin");
    const QByteArray data(3 * 1024 * 1024 + 17, 'x');
    writeFile(src, data);
    ::chmod(QFile::encodeName(src), 0640);
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), QFileDevice::FileModificationTime));
    }

    qint64 last = -1, total = -1;
    int calls = 0;
    ASSERT_TRUE(copyFile(src, dst, false, [&](qint64 done, qint64 all) {
        EXPECT_GT(done, last);
        last = done;
        total = all;
        ++calls;
        return true;
    }));
    EXPECT_EQ(readFile(dst), data);
    EXPECT_EQ(last, data.size());
    EXPECT_EQ(total, data.size());
    EXPECT_GE(calls, 3);
    EXPECT_EQ(QFileInfo(dst).lastModified(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dst), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(lastFileError(), feNone);
}

TEST(FileOps, CopyRefusalsLeaveEverythingIntact)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("a.txt"), dst = dir.filePath("b.txt");
    writeFile(src, "new");
    writeFile(dst, "old");

    // Existing destination without overwrite.
    EXPECT_FALSE(copyFile(src, dst, false));
    EXPECT_EQ(lastFileError(), feFileExists);
    EXPECT_EQ(readFile(dst), "old");

    // Onto itself, even with overwrite: the file must survive.
    EXPECT_FALSE(copyFile(src, src, true));
    EXPECT_EQ(readFile(src), "new");

    // Cancelled half-way: no destination file, no temporary left behind.
    const QByteArray big(4 * 1024 * 1024, 'y');
    writeFile(src, big);
    EXPECT_FALSE(copyFile(src, dst, true, [](qint64 done, qint64) { return done < 1024 * 1024; }));
    EXPECT_EQ(lastFileError(), feCancelled);
    EXPECT_EQ(readFile(dst), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Missing source and missing target folder.
    EXPECT_FALSE(copyFile(dir.filePath("none.txt"), dst, true));
    EXPECT_EQ(lastFileError(), feFileNotFound);
    EXPECT_FALSE(copyFile(src, dir.filePath("nofolder/x.txt"), true));
    EXPECT_EQ(lastFileError(), fePathNotFound);

    // With overwrite the destination is replaced.
    EXPECT_TRUE(copyFile(src, dst, true));
    EXPECT_EQ(readFile(dst), big);
}

// Only regular files are copied: a FIFO blocked the open until a writer came
// (the watched folder's take-over stood still), a link to the zero device
// copied until the disk was full. Both are refused at once and leave nothing
// in the destination; a move onto another file system keeps its source.
TEST(FileOps, AFifoOrADeviceIsNotCopied)
{
    QTemporaryDir dir;
    QTemporaryDir disk(QStringLiteral("/var/tmp/qv-fifo-XXXXXX"));
    ASSERT_TRUE(dir.isValid() && disk.isValid());
    const QString fifo = dir.filePath("rohr.pdf"), zero = dir.filePath("null.pdf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString &source : {fifo, zero}) {
        for (const QString &target : {dir.filePath("kopie.pdf"), disk.filePath("kopie.pdf")}) {
            QElapsedTimer took;
            took.start();
            EXPECT_FALSE(copyFile(source, target, false)) << source.toStdString();
            EXPECT_EQ(lastFileError(), feAccessDenied) << source.toStdString();
            EXPECT_FALSE(copyFileUnsynced(source, target, true)) << source.toStdString();
            EXPECT_LT(took.elapsed(), 5000) << source.toStdString();
        }
        // Onto another file system a move copies: refused, the source stays.
        struct stat a, b;
        if (::stat(QFile::encodeName(dir.path()).constData(), &a) != 0 || ::stat(QFile::encodeName(disk.path()).constData(), &b) != 0
            || a.st_dev == b.st_dev)
            continue;
        EXPECT_FALSE(moveFile(source, disk.filePath("verschoben.pdf"), false)) << source.toStdString();
        EXPECT_TRUE(QFileInfo(source).exists() || QFileInfo(source).isSymLink());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"null.pdf", "rohr.pdf"}));
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}

TEST(FileOps, MoveRenamesAndRefusesToOverwrite)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.txt"), b = dir.filePath("b.txt");
    writeFile(a, "A");
    writeFile(b, "B");
    EXPECT_FALSE(moveFile(a, b, false));
    EXPECT_EQ(lastFileError(), feFileExists);
    EXPECT_EQ(readFile(a), "A");
    EXPECT_EQ(readFile(b), "B");
    EXPECT_TRUE(moveFile(a, b, true));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(readFile(b), "A");

    // Folders move whole.
    QDir(dir.path()).mkpath("f/sub");
    writeFile(dir.filePath("f/sub/x"), "X");
    EXPECT_TRUE(moveFile(dir.filePath("f"), dir.filePath("g"), false));
    EXPECT_EQ(readFile(dir.filePath("g/sub/x")), "X");
}

TEST(FileOps, CopyFolderContentsWithAndWithoutSubfolders)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("src/sub");
    writeFile(dir.filePath("src/one.txt"), "1");
    writeFile(dir.filePath("src/.hidden"), "h");
    writeFile(dir.filePath("src/sub/two.txt"), "2");

    ASSERT_TRUE(copyFolderContents(dir.filePath("src"), dir.filePath("flat/deep"), false, true));
    EXPECT_EQ(readFile(dir.filePath("flat/deep/one.txt")), "1");
    EXPECT_EQ(readFile(dir.filePath("flat/deep/.hidden")), "h");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("flat/deep/sub")));

    ASSERT_TRUE(copyFolderContents(dir.filePath("src"), dir.filePath("full"), false, false));
    EXPECT_EQ(readFile(dir.filePath("full/sub/two.txt")), "2");
    EXPECT_EQ(totalSize({dir.filePath("src")}), 3);

    EXPECT_FALSE(copyFolderContents(dir.filePath("missing"), dir.filePath("x"), false, false));
    EXPECT_EQ(lastFileError(), fePathNotFound);
}

TEST(FileOps, ErrnoMapsToClassicCodes)
{
    const struct { int err; int code; } cases[] = {
        {EACCES, feAccessDenied}, {EPERM, feAccessDenied}, {EROFS, feWriteProtected},
        {EEXIST, feFileExists}, {ENOSPC, feDiskFull}, {ENAMETOOLONG, feInvalidName},
        {ENOMEDIUM, feNoMedium}, {ENOTDIR, fePathNotFound}, {EIO, 0},
    };
    for (const auto &c : cases) {
        setLastFileError(c.err);
        EXPECT_EQ(lastFileError(), c.code) << c.err;
        EXPECT_EQ(lastFileErrno(), c.err);
    }
    QTemporaryDir dir;
    setLastFileError(ENOENT, dir.filePath("x.txt"));
    EXPECT_EQ(lastFileError(), feFileNotFound);
    setLastFileError(ENOENT, dir.filePath("nofolder/x.txt"));
    EXPECT_EQ(lastFileError(), fePathNotFound);
}

TEST(FileOps, MakePathAndSameInode)
{
    QTemporaryDir dir;
    EXPECT_TRUE(makePath(dir.filePath("a/b/c")));
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b/c")).isDir());
    writeFile(dir.filePath("file"), "");
    EXPECT_FALSE(makePath(dir.filePath("file/sub")));
    EXPECT_EQ(lastFileError(), fePathNotFound);

    ASSERT_TRUE(QFile::link(dir.filePath("file"), dir.filePath("link")));
    EXPECT_TRUE(sameInode(dir.filePath("file"), dir.filePath("link")));
    EXPECT_TRUE(sameInode(dir.filePath("a/b/../b"), dir.filePath("a/b")));
    EXPECT_FALSE(sameInode(dir.filePath("file"), dir.filePath("a")));
    EXPECT_FALSE(sameInode(dir.filePath("none"), dir.filePath("none")));
}

TEST(FileOps, ReadOnlyTakesEveryWriteBitAndWritableGivesTheOwnersBack)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("a.txt");
    writeFile(f, "x");
    const auto mode = [&] {
        struct stat st;
        return ::stat(QFile::encodeName(f), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    struct Case { int before; bool readOnly; int after; };
    const Case cases[] = {
        {0664, true, 0444},    // every write bit goes
        {0444, false, 0644},   // only the owner's comes back
        {0640, false, 0640},   // already writable: kept as it is
        {0400, true, 0400},    // already read-only: kept
        {0620, true, 0400},
    };
    for (const Case &c : cases) {
        ::chmod(QFile::encodeName(f), c.before);
        EXPECT_EQ(isFileReadOnly(f), !(c.before & 0222)) << std::oct << c.before;
        EXPECT_TRUE(setFileReadOnly(f, c.readOnly)) << std::oct << c.before;
        EXPECT_EQ(mode(), c.after) << std::oct << c.before << (c.readOnly ? " read-only" : " writable");
    }
    EXPECT_EQ(isFileReadOnly(dir.filePath("missing")), std::nullopt);
    EXPECT_FALSE(setFileReadOnly(dir.filePath("missing"), true));
}

// Run as a second program under strace: moves a file onto another file system.
TEST(FileOpsMoveChild, MovesAcrossFileSystems)
{
    const QString from = qEnvironmentVariable("QV_TEST_MOVE_FROM"), to = qEnvironmentVariable("QV_TEST_MOVE_TO");
    if (from.isEmpty())
        GTEST_SKIP() << "only as the second program of a FileOps test";
    ASSERT_TRUE(moveFile(from, to, false));
}

// A move onto another file system copies and removes the source: the copy
// must reach the disk before the source goes, or a power cut in between
// leaves neither.
TEST(FileOps, AMoveAcrossFileSystemsSyncsTheCopyBeforeRemovingTheSource)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    QTemporaryDir memory(QStringLiteral("/dev/shm/qv-move-XXXXXX")), disk(QStringLiteral("/var/tmp/qv-move-XXXXXX"));
    struct stat a, b;
    if (!memory.isValid() || !disk.isValid() || ::stat("/dev/shm", &a) != 0 || ::stat("/var/tmp", &b) != 0
        || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no two file systems";
    const QString from = memory.filePath("quelle.pdf"), to = disk.filePath("ziel.pdf"), trace = memory.filePath("trace");
    writeFile(from, QByteArray(100000, 'q'));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_TEST_MOVE_FROM"), from);
    env.insert(QStringLiteral("QV_TEST_MOVE_TO"), to);
    child.setProcessEnvironment(env);
    child.start(strace, {QStringLiteral("-f"), QStringLiteral("-e"), QStringLiteral("trace=fsync,fdatasync,unlink,unlinkat,rmdir"),
                         QStringLiteral("-o"), trace, QCoreApplication::applicationFilePath(),
                         QStringLiteral("--gtest_filter=FileOpsMoveChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(readFile(to), QByteArray(100000, 'q'));
    EXPECT_FALSE(QFileInfo::exists(from));
    const QList<QByteArray> lines = readFile(trace).split('\n');
    qsizetype firstSync = -1, sourceRemoved = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (firstSync < 0 && (lines[i].contains("fsync(") || lines[i].contains("fdatasync(")) && lines[i].contains("= 0"))
            firstSync = i;
        if (lines[i].contains(QFile::encodeName(from)) && lines[i].contains("unlink"))
            sourceRemoved = i;
    }
    ASSERT_GE(sourceRemoved, 0) << readFile(trace).toStdString();
    EXPECT_GE(firstSync, 0) << "the copy was never synced";
    EXPECT_LT(firstSync, sourceRemoved) << readFile(trace).toStdString();
}

// Run as a second program: copies slowly (a pause per step) and says when
// its copy has begun.
TEST(FileOpsCopyChild, CopiesSlowly)
{
    const QString from = qEnvironmentVariable("QV_TEST_COPY_FROM"), to = qEnvironmentVariable("QV_TEST_COPY_TO");
    if (from.isEmpty())
        GTEST_SKIP() << "only as the second program of a FileOps test";
    const QString begun = to + QStringLiteral(".begonnen");
    ASSERT_TRUE(copyFile(from, to, true, [&](qint64, qint64) {
        if (!QFileInfo::exists(begun))
            writeFile(begun, "1");
        QThread::msleep(150);
        return true;
    })) << lastFileErrno();
}

// What killed copies left goes; the copy another program is making stays
// and gets its name.
TEST(FileOps, RemovingUnfinishedCopiesSparesTheRunningCopyOfAnotherProgram)
{
    QTemporaryDir dir;
    const QString from = dir.filePath("quelle.pdf"), to = dir.filePath("ablage/ziel.pdf");
    ASSERT_TRUE(makePath(dir.filePath("ablage/unter")));
    QByteArray data(6 << 20, 'x');
    for (int i = 0; i < data.size(); i += 4096)
        data[i] = char(i / 4096);
    writeFile(from, data);
    const QString abandoned = dir.filePath("ablage/.qvcopy-Ab12Cd"), deeper = dir.filePath("ablage/unter/.qvcopy-Ef34Gh");
    writeFile(abandoned, "halb");
    writeFile(deeper, "halb");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_TEST_COPY_FROM"), from);
    env.insert(QStringLiteral("QV_TEST_COPY_TO"), to);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FileOpsCopyChild.*")});
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(to + QStringLiteral(".begonnen")) && waited.elapsed() < 30000)
        QThread::msleep(10);
    ASSERT_TRUE(QFileInfo::exists(to + QStringLiteral(".begonnen"))) << child.readAll().toStdString();
    // The folder alone: the abandoned copy beside the running one goes, the
    // one in the subfolder stays.
    EXPECT_EQ(removeUnfinishedCopies(dir.filePath("ablage"), false), 1);
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_TRUE(QFileInfo::exists(deeper));
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    EXPECT_EQ(readFile(to), data);
    EXPECT_EQ(removeUnfinishedCopies(dir.filePath("ablage")), 1);
    EXPECT_EQ(QDir(dir.filePath("ablage")).entryList({QStringLiteral(".qvcopy-*")}, QDir::Files | QDir::Hidden), QStringList());
}
