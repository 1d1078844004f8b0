// The inotify folder watcher on real folders, with real second programs
// writing into them.
#include "platform/shell/folderwatcher.h"
#include "tests/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace shell;

namespace {

struct EventLog
{
    std::vector<FolderEvent> events;
    void attach(FolderWatcher &w)
    {
        w.onEvent = [this](const FolderEvent &e) { events.push_back(e); };
    }
    int count(FolderEvent::Kind kind, const QString &path = {}) const
    {
        return int(std::count_if(events.begin(), events.end(), [&](const FolderEvent &e) {
            return e.kind == kind && (path.isEmpty() || e.path == path);
        }));
    }
    QString dump() const
    {
        QStringList lines;
        for (const FolderEvent &e : events)
            lines << QString::number(e.kind) + u' ' + e.oldPath + QStringLiteral(" -> ") + e.path;
        return lines.join(u'\n');
    }
};

bool waitUntil(const std::function<bool()> &pred, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return pred();
}

// Lets events in for a while (to see that nothing more comes).
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

int runShell(const QString &script)
{
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
}

} // namespace

TEST(FolderWatcher, ReportsTheFourEventsOfFilesAsTheyHappen)
{
    QTemporaryDir dir, outside;
    writeFile(dir.filePath("alt.pdf"), "alt");
    writeFile(outside.filePath("herein.pdf"), "x");
    FolderWatcher w(dir.path(), true, 200);
    EventLog log;
    log.attach(w);
    QString error;
    ASSERT_TRUE(w.start(&error)) << qPrintable(error);

    writeFile(dir.filePath("neu.pdf"), "neu");
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Added) == 1; })) << qPrintable(log.dump());
    EXPECT_EQ(log.events.back().path, dir.filePath("neu.pdf"));

    writeFile(dir.filePath("alt.pdf"), "geändert");
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Modified) == 1; })) << qPrintable(log.dump());
    EXPECT_EQ(log.events.back().path, dir.filePath("alt.pdf"));

    ASSERT_TRUE(QFile::rename(dir.filePath("neu.pdf"), dir.filePath("umbenannt.pdf")));
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Renamed) == 1; })) << qPrintable(log.dump());
    EXPECT_EQ(log.events.back().oldPath, dir.filePath("neu.pdf"));
    EXPECT_EQ(log.events.back().path, dir.filePath("umbenannt.pdf"));

    ASSERT_TRUE(QFile::rename(dir.filePath("umbenannt.pdf"), outside.filePath("weg.pdf")));   // moved out
    ASSERT_TRUE(QFile::remove(dir.filePath("alt.pdf")));
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Removed) == 2; })) << qPrintable(log.dump());
    EXPECT_EQ(log.count(FolderEvent::Removed, dir.filePath("umbenannt.pdf")), 1);

    ASSERT_TRUE(QFile::rename(outside.filePath("herein.pdf"), dir.filePath("herein.pdf")));   // moved in
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Added) == 2; })) << qPrintable(log.dump());
    EXPECT_EQ(log.events.back().path, dir.filePath("herein.pdf"));

    // A new folder with a file written at once; hidden folders stay unwatched.
    ASSERT_TRUE(QDir(dir.path()).mkpath("unter/tief"));
    writeFile(dir.filePath("unter/tief/c.pdf"), "c");
    ASSERT_TRUE(QDir(dir.path()).mkpath(".quarvo"));
    settle(100);
    writeFile(dir.filePath(".quarvo/x.claim"), "c");
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Added, dir.filePath("unter/tief/c.pdf")) == 1; }))
        << qPrintable(log.dump());
    settle(500);
    EXPECT_EQ(log.count(FolderEvent::Added), 3) << qPrintable(log.dump());
    EXPECT_EQ(log.count(FolderEvent::Modified), 1) << "a new file's close is no change: " << qPrintable(log.dump());
}

TEST(FolderWatcher, AFileStillBeingWrittenIsReportedOnceAfterItsClose)
{
    QTemporaryDir dir;
    FolderWatcher w(dir.path(), false, 100);
    EventLog log;
    log.attach(w);
    ASSERT_TRUE(w.start(nullptr));
    // A second program keeps the file open and writes to it now and then.
    QProcess writer;
    writer.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3>'%1'; for i in 1 2 3 4; do echo teil$i >&3; sleep 0.3; done")
                                            .arg(dir.filePath("langsam.pdf"))});
    ASSERT_TRUE(writer.waitForStarted());
    settle(600);
    EXPECT_EQ(log.count(FolderEvent::Added), 0) << "taken while still open";
    ASSERT_TRUE(writer.waitForFinished());
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Added) == 1; }));
    settle(300);
    EXPECT_EQ(log.count(FolderEvent::Added), 1) << qPrintable(log.dump());
    EXPECT_EQ(readFile(dir.filePath("langsam.pdf")), QByteArray("teil1\nteil2\nteil3\nteil4\n"));
}

TEST(FolderWatcher, AfterAnOverflowEveryFileIsReportedExactlyOnceAndOpenOnesOnlyWhenClosed)
{
    const QByteArray limit = readFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events")).trimmed();
    if (limit.toInt() > 19000)
        GTEST_SKIP() << "the kernel's queue holds " << limit.constData() << " events";
    QTemporaryDir source, dir;
    constexpr int files = 10000;
    for (int i = 0; i < files; ++i)
        writeFile(source.filePath(QStringLiteral("f%1.pdf").arg(i)), QByteArray::number(i));
    FolderWatcher w(dir.path(), true, 300);
    EventLog log;
    log.attach(w);
    ASSERT_TRUE(w.start(nullptr));

    // A second program holds one file open for writing over the overflow.
    QProcess writer;
    writer.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3>'%1'; echo anfang >&3; read x; echo ende >&3")
                                            .arg(dir.filePath("offen.pdf"))});
    ASSERT_TRUE(writer.waitForStarted());
    w.holdReader(true);
    ASSERT_EQ(runShell(QStringLiteral("cp '%1'/* '%2'/").arg(source.path(), dir.path())), 0);
    w.holdReader(false);
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Added) >= files; }, 60000)) << log.count(FolderEvent::Added);
    EXPECT_GE(log.count(FolderEvent::Rescanned), 1) << "the queue did not overflow";
    settle(1000);
    std::map<QString, int> times;
    for (const FolderEvent &e : log.events)
        if (e.kind == FolderEvent::Added)
            ++times[e.path];
    EXPECT_EQ(int(times.size()), files) << "the open file was taken too early";
    for (const auto &[path, n] : times)
        ASSERT_EQ(n, 1) << qPrintable(path);
    EXPECT_EQ(times.count(dir.filePath("offen.pdf")), 0u);

    writer.write("\n");
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished());
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Added, dir.filePath("offen.pdf")) == 1; }));
    EXPECT_EQ(readFile(dir.filePath("offen.pdf")), QByteArray("anfang\nende\n"));
}

TEST(FolderWatcher, LinksToFoldersAreNotFollowed)
{
    QTemporaryDir dir, privat;
    ASSERT_TRUE(QFile::link(QStringLiteral("."), dir.filePath("l0")));
    ASSERT_TRUE(QFile::link(QStringLiteral("."), dir.filePath("l1")));
    ASSERT_TRUE(QFile::link(privat.path(), dir.filePath("privat")));
    FolderWatcher w(dir.path(), true, 100);
    EventLog log;
    log.attach(w);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(w.start(nullptr));
    EXPECT_LT(t.elapsed(), 1000) << "the loop of links was followed";
    writeFile(privat.path() + QStringLiteral("/geheim.pdf"), "geheim");
    writeFile(dir.filePath("offen.pdf"), "x");
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Added) >= 1; }));
    settle(300);
    EXPECT_EQ(log.count(FolderEvent::Added), 1) << qPrintable(log.dump());
}

TEST(FolderWatcher, AFolderThatGoesAndComesBackIsWatchedAgain)
{
    QTemporaryDir base;
    const QString folder = base.filePath("scan");
    ASSERT_TRUE(QDir().mkpath(folder));
    FolderWatcher w(folder, true, 100);
    EventLog log;
    log.attach(w);
    ASSERT_TRUE(w.start(nullptr));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Lost) == 1; })) << qPrintable(log.dump());
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Rescanned) == 1; })) << qPrintable(log.dump());
    writeFile(folder + QStringLiteral("/wieder.pdf"), "x");
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Added) == 1; })) << qPrintable(log.dump());
}

TEST(FolderWatcher, AFolderThatCannotBeWatchedGivesTheSystemsReason)
{
    EXPECT_FALSE(FolderWatcher(QStringLiteral("/nicht/vorhanden"), true, 100).start(nullptr));
    QString error;
    EXPECT_FALSE(FolderWatcher(QStringLiteral("/nicht/vorhanden"), true, 100).start(&error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));

    // A folder without access, tried as the user nobody in a child.
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing to nobody needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("zu"));
    ::chmod(QFile::encodeName(dir.filePath("zu")).constData(), 0700);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        QString why;
        const bool ok = FolderWatcher(dir.filePath("zu"), true, 100).start(&why);
        const QByteArray text = why.toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(out[1], text.constData(), size_t(text.size()));
        ::_exit(ok ? 1 : 0);
    }
    ::close(out[1]);
    char buffer[256] = {};
    [[maybe_unused]] const ssize_t n = ::read(out[0], buffer, sizeof buffer - 1);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(QString::fromUtf8(buffer), QString::fromLocal8Bit(std::strerror(EACCES)));
}

// A FUSE mount (bindfs over a backing folder) sees writes into the backing
// folder without any inotify event on the mount: only listing finds them. A
// file counts as written once it stayed the same over two listings, also
// where the kernel keeps the mount's file sizes for a second (FUSE's
// attribute cache) while they grow; a file that was there before the start
// is neither new nor changed; a name that went and came back is a new file.
TEST(FolderWatcher, AFuseMountIsListedAndAFileCountsOnceItStayedTheSameOverTwoListings)
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "/dev/fuse is not available here";
    if (QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty())
        GTEST_SKIP() << "bindfs is not installed (scripts/install-deps.sh)";
    QTemporaryDir backing, mount;
    if (runShell(QStringLiteral("bindfs '%1' '%2' 2>/dev/null").arg(backing.path(), mount.path())) != 0)
        GTEST_SKIP() << "mounting with bindfs is not allowed here";
    const auto unmount = qScopeGuard([&] {
        if (runShell(QStringLiteral("fusermount3 -u '%1' 2>/dev/null || fusermount -u '%1'").arg(mount.path())) != 0)
            runShell(QStringLiteral("umount -l '%1'").arg(mount.path()));
    });
    ASSERT_TRUE(QDir().mkpath(backing.filePath("vorher")));
    writeFile(backing.filePath("vorher/alt.pdf"), "alt");

    constexpr int interval = 200;
    FolderWatcher w(mount.path(), true, interval);
    EventLog log;
    log.attach(w);
    ASSERT_TRUE(w.start(nullptr));
    EXPECT_TRUE(w.isPolling()) << "a FUSE mount is watched as if local";

    // Another writer changes the file in every listing for two seconds, in a
    // sub-folder made after the start.
    QProcess writer;
    writer.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("mkdir -p '%1/neu' && for i in $(seq 1 40); do echo teil$i >> '%1/neu/langsam.pdf'; "
                                                       "sleep 0.05; done")
                                            .arg(backing.path())});
    ASSERT_TRUE(writer.waitForStarted());
    while (writer.state() == QProcess::Running) {
        settle(20);
        if (log.count(FolderEvent::Added) != 0) {
            ADD_FAILURE() << "taken while still changing: " << qPrintable(log.dump());
            break;
        }
        writer.waitForFinished(0);
    }
    if (writer.state() != QProcess::NotRunning) {
        ASSERT_TRUE(writer.waitForFinished(30000));
    }
    EXPECT_EQ(writer.exitCode(), 0);
    const QString slow = mount.filePath("neu/langsam.pdf");
    QElapsedTimer sinceLastWrite;
    sinceLastWrite.start();
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Added, slow) == 1; })) << qPrintable(log.dump());
    EXPECT_GE(sinceLastWrite.elapsed(), interval) << "reported before two listings saw it unchanged";
    QByteArray all;
    for (int i = 1; i <= 40; ++i)
        all += "teil" + QByteArray::number(i) + '\n';
    EXPECT_EQ(readFile(slow), all);

    // Removed through the backing folder, then made again under its name.
    ASSERT_TRUE(QFile::remove(backing.filePath("neu/langsam.pdf")));
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Removed, slow) == 1; })) << qPrintable(log.dump());
    writeFile(backing.filePath("neu/langsam.pdf"), "wieder");
    ASSERT_TRUE(waitUntil([&] { return log.count(FolderEvent::Added, slow) == 2; })) << qPrintable(log.dump());
    settle(3 * interval);
    EXPECT_EQ(log.count(FolderEvent::Added), 2) << "the file there before the start is no new file: " << qPrintable(log.dump());
    EXPECT_EQ(log.count(FolderEvent::Modified), 0) << "reported before it was whole, or unchanged: " << qPrintable(log.dump());
}

TEST(InotifyRecords, TheWalkTakesWholeRecordsOnly)
{
    // Two records, the second with a name of four bytes and no padding, then
    // a third cut off by the buffer's end.
    QByteArray buffer;
    const auto add = [&](int wd, std::uint32_t mask, const QByteArray &name, std::uint32_t len) {
        inotify_event e{};
        e.wd = wd;
        e.mask = mask;
        e.len = len;
        buffer.append(reinterpret_cast<const char *>(&e), sizeof e);
        QByteArray padded = name;
        padded.resize(len, '\0');
        buffer.append(padded);
    };
    add(1, IN_CREATE, "neu.pdf", 16);
    add(2, IN_MOVED_TO, "abcd", 4);
    add(3, IN_DELETE, "weg", 16);
    const qsizetype whole = buffer.size() - 8;
    buffer.chop(8);
    std::vector<InotifyRecord> seen;
    const std::size_t taken = walkInotifyRecords(buffer.constData(), std::size_t(buffer.size()),
                                                 [&](const InotifyRecord &r) { seen.push_back(r); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, QByteArray("neu.pdf"));
    EXPECT_EQ(seen[1].name, QByteArray("abcd"));
    EXPECT_EQ(seen[1].mask, std::uint32_t(IN_MOVED_TO));
    EXPECT_EQ(taken, std::size_t(whole - (sizeof(inotify_event) + 16 - 8)));
}
