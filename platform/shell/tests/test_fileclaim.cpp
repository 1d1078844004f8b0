// Claims on watched files, with a real second program that holds one and is
// killed.
#include "platform/shell/fileclaim.h"
#include "tests/testfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <thread>

using namespace shell;

namespace {
constexpr char claimChildVariable[] = "QV_TEST_CLAIM_FILE";
}

// Run as a second program: claims the file, records a step and waits to be killed.
TEST(FileClaimChild, HoldsAClaim)
{
    const QString file = qEnvironmentVariable(claimChildVariable);
    if (file.isEmpty())
        GTEST_SKIP() << "only as the second program of FileClaim tests";
    FileClaim claim;
    ASSERT_EQ(claim.claim(file, QString()), FileClaim::State::Claimed);
    ASSERT_TRUE(claim.record(QStringLiteral("reserved /store/1.pdf")));
    std::fputs("bereit\n", stdout);
    std::fflush(stdout);
    QThread::sleep(60);
}

TEST(FileClaim, AClaimIsOnlyOnceAndGoesToTheNextProgramWhenItsHolderIsKilled)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("scan.pdf");
    writeFile(file, "inhalt");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(claimChildVariable), file);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FileClaimChild.*")});
    QByteArray said;
    while (!said.contains("bereit") && child.waitForReadyRead(20000))
        said += child.readAll();
    ASSERT_TRUE(said.contains("bereit")) << said.toStdString();

    FileClaim mine;
    EXPECT_EQ(mine.claim(file, QString()), FileClaim::State::Busy);
    child.kill();   // SIGKILL: the program gets no chance to clean up
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(mine.claim(file, QString()), FileClaim::State::Abandoned);
    EXPECT_EQ(mine.steps(), (QStringList{"claimed", "reserved /store/1.pdf"}));
    EXPECT_EQ(mine.step(QStringLiteral("reserved")), QStringLiteral("/store/1.pdf"));
    EXPECT_EQ(FileClaim::claimedFiles(dir.path(), QString()), QStringList{file});

    // While we hold it, a claim of another object (another open) is refused.
    FileClaim second;
    EXPECT_EQ(second.claim(file, QString()), FileClaim::State::Busy);
    mine.remove();
    EXPECT_EQ(second.claim(file, QString()), FileClaim::State::Claimed);
    EXPECT_EQ(second.steps(), QStringList{"claimed"});
}

TEST(FileClaim, ADoneClaimKeepsTheSameFileButNotANewOneUnderItsName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("bleibt.pdf");
    writeFile(file, "eins");
    {
        FileClaim claim;
        ASSERT_EQ(claim.claim(file, QString()), FileClaim::State::Claimed);
        ASSERT_TRUE(claim.markDone());
    }
    FileClaim again;
    EXPECT_EQ(again.claim(file, QString()), FileClaim::State::Done);
    // The file is written anew: it is another file now.
    QThread::msleep(5);
    writeFile(file, "zwei, länger");
    EXPECT_EQ(again.claim(file, QString()), FileClaim::State::Claimed);
    EXPECT_EQ(again.steps(), QStringList{"claimed"});
    again.release();
    // Gone: its claim goes with it.
    ASSERT_TRUE(QFile::remove(file));
    FileClaim::removeClaimOfGoneFile(file, QString());
    EXPECT_FALSE(QFileInfo::exists(FileClaim::claimPathFor(file, QString(), true)));
}

TEST(FileClaim, AFolderWithoutRoomForClaimsUsesTheFallbackFolder)
{
    QTemporaryDir dir, common;
    const QString file = dir.filePath("nurlesen/a.pdf");
    writeFile(file, "a");
    // No claim folder can be made beside the file (even for root): a file has its name.
    writeFile(dir.filePath("nurlesen/.quarvo"), "kein Verzeichnis");
    FileClaim none;
    QString error;
    EXPECT_EQ(none.claim(file, QString(), &error), FileClaim::State::None);
    EXPECT_FALSE(error.isEmpty());
    FileClaim claim;
    ASSERT_EQ(claim.claim(file, common.path()), FileClaim::State::Claimed);
    EXPECT_TRUE(claim.claimPath().startsWith(common.path() + QStringLiteral("/.quarvo/")));
    EXPECT_EQ(FileClaim::claimedFiles(dir.filePath("nurlesen"), common.path()), QStringList{file});
    FileClaim other;
    EXPECT_EQ(other.claim(file, common.path()), FileClaim::State::Busy);
}

// Two programs (here: two threads, each with its own open claims) take the
// same file over and over. A claim its holder finished and removed is never
// seen as one left behind by an ended program: a program that opened the
// claim just before it was removed, and got its lock just after, would
// otherwise "finish" a take-over that was already complete (and move a file
// that is gone). A claim removed for a gone file takes no one else's claim.
TEST(FileClaim, AClaimRemovedByItsHolderIsNotTakenForAnAbandonedOne)
{
    QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/qv-claim-XXXXXX")
                                                                           : QString());
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("scan.pdf");
    writeFile(file, "inhalt");
    std::atomic<bool> stop{false};
    std::atomic<int> claimed{0}, abandoned{0}, done{0};
    const auto work = [&] {
        while (!stop) {
            FileClaim claim;
            switch (claim.claim(file, QString())) {
            case FileClaim::State::Claimed:
                ++claimed;
                claim.record(QStringLiteral("posted 1"));
                claim.remove();
                break;
            case FileClaim::State::Abandoned:
                ++abandoned;
                claim.remove();
                break;
            case FileClaim::State::Done:
                ++done;
                break;
            default:
                break;
            }
        }
    };
    std::thread a(work), b(work);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && claimed < 20000)
        QThread::msleep(10);
    stop = true;
    a.join();
    b.join();
    EXPECT_GT(claimed, 100);
    EXPECT_EQ(abandoned, 0) << "of " << claimed << " claims taken";
    EXPECT_EQ(done, 0);
}

// A file announced as waiting: listed among the claims for the next program,
// begun by the first program that claims it (nothing was done yet, so it is
// no abandoned take-over), taken back only while nobody holds it, and never
// in place of a claim that is there.
TEST(FileClaim, AnAnnouncedFileWaitsForTheNextProgramThatClaimsIt)
{
    QTemporaryDir dir, common;
    const QString file = dir.filePath("neu.pdf");
    writeFile(file, "inhalt");
    const QString path = FileClaim::claimPathFor(file, common.path(), true);
    FileClaim::announce(file, common.path());
    EXPECT_EQ(readFile(path), "file " + file.toUtf8() + "\nqueued\n");
    EXPECT_EQ(FileClaim::claimedFiles(dir.path(), common.path()), QStringList{file});
    // A second announcement changes nothing.
    FileClaim::announce(file, common.path());
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"neu.pdf.claim"});

    FileClaim mine;
    ASSERT_EQ(mine.claim(file, common.path()), FileClaim::State::Claimed);
    EXPECT_EQ(mine.steps(), QStringList{"queued"});
    ASSERT_TRUE(mine.record(QStringLiteral("reserved /store/2.pdf")));
    // Held: another program waits, and neither an announcement nor its
    // withdrawal touches it.
    FileClaim other;
    EXPECT_EQ(other.claim(file, common.path()), FileClaim::State::Busy);
    FileClaim::announce(file, common.path());
    FileClaim::withdrawAnnouncement(file, common.path());
    EXPECT_EQ(mine.steps(), (QStringList{"queued", "reserved /store/2.pdf"}));
    // Its program ended midway: the next one finds the take-over begun.
    mine.release();
    FileClaim::withdrawAnnouncement(file, common.path());
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(other.claim(file, common.path()), FileClaim::State::Abandoned);
    EXPECT_EQ(other.step(QStringLiteral("reserved")), QStringLiteral("/store/2.pdf"));
    ASSERT_TRUE(other.markDone());
    // Done: no longer among the unfinished claims a running program looks for.
    EXPECT_EQ(FileClaim::claimedFiles(dir.path(), common.path()), QStringList{file});
    EXPECT_EQ(FileClaim::claimedFiles(dir.path(), common.path(), FileClaim::Claims::Unfinished), QStringList());
    // Taken and still the same file: an announcement does not make it wait again.
    FileClaim::announce(file, common.path());
    EXPECT_EQ(other.claim(file, common.path()), FileClaim::State::Done);

    // A file that is not to be taken: its announcement goes.
    const QString second = dir.filePath("zweite.pdf");
    writeFile(second, "zwei");
    FileClaim::announce(second, common.path());
    ASSERT_TRUE(QFileInfo::exists(FileClaim::claimPathFor(second, common.path(), true)));
    FileClaim::withdrawAnnouncement(second, common.path());
    EXPECT_FALSE(QFileInfo::exists(FileClaim::claimPathFor(second, common.path(), true)));

    // No room beside the file: announced in the fallback folder.
    const QString third = dir.filePath("nurlesen/c.pdf");
    writeFile(third, "c");
    writeFile(dir.filePath("nurlesen/.quarvo"), "kein Verzeichnis");
    FileClaim::announce(third, common.path());
    EXPECT_TRUE(QFileInfo::exists(FileClaim::claimPathFor(third, common.path(), false)));
    FileClaim fromFallback;
    EXPECT_EQ(fromFallback.claim(third, common.path()), FileClaim::State::Claimed);
}

// A program killed while it made a claim or an announcement leaves its
// temporary file: the next look removes such files once they are too old to
// be in the making, and nothing else.
TEST(FileClaim, TemporaryFilesOfKilledProgramsGoOnceOld)
{
    QTemporaryDir dir, common;
    const struct { QString path; bool old; bool stays; } cases[] = {
        {dir.filePath(".quarvo/.new-abc123"), true, false},
        {dir.filePath("unter/.quarvo/.queued-def456"), true, false},
        {common.filePath(".quarvo/.new-ghi789"), true, false},
        {dir.filePath(".quarvo/.new-jkl012"), false, true},   // being made now
        {dir.filePath(".quarvo/scan.pdf.claim"), true, true},
        {dir.filePath(".new-mno345"), true, true},            // not in a folder of claims
    };
    for (const auto &c : cases) {
        QDir().mkpath(QFileInfo(c.path).absolutePath());
        writeFile(c.path, "file /x\nclaimed\n");
        if (c.old) {
            QFile f(c.path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
        }
    }
    // One whose maker still holds it (a sync that hangs) stays, however old.
    const QString held = dir.filePath(".quarvo/.new-pqr678");
    writeFile(held, "file /x\nclaimed\n");
    QFile holder(held);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    ASSERT_TRUE(holder.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(holder.handle(), F_OFD_SETLK, &lock), 0);
    FileClaim::removeLeftTemporaries(dir.path(), common.path());
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo::exists(c.path), c.stays) << qPrintable(c.path);
    EXPECT_TRUE(QFileInfo::exists(held));
}
