// A connection closed in one thread must not drop the lock a connection of
// another thread has just taken on the same table file: the locks belong to
// the process, and closing any descriptor of the file drops all of them.
#include "platform/db/sqlitecloseguard.h"
#include "platform/db/tests/dbfixture.h"
#include "platform/db/tests/lockchecker.h"
#include "platform/runtime/scopeguard.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace {

sqlite3_syscall_ptr g_close = nullptr;

// The moment between SQLite's look whether the file is locked and the close
// lasts a few instructions; a preempted thread makes it long. Here it always is.
int slowClose(int fd)
{
    ::usleep(1000);
    return reinterpret_cast<int (*)(int)>(g_close)(fd);
}

TEST(SqliteCloseGuard, AConnectionClosedInOneThreadLeavesTheLockAnotherThreadJustTook)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opening a database of table files puts the guard beneath every connection.
    {
        std::unique_ptr<TDatabase> db = makeTestDatabase(TTestDriver::Standard, dir.path());
        db->Open();
    }
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    ASSERT_STREQ(vfs->zName, sqliteCloseGuardName());

    g_close = vfs->xGetSystemCall(vfs, "close");
    ASSERT_NE(g_close, nullptr);
    ASSERT_EQ(vfs->xSetSystemCall(vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(slowClose)), SQLITE_OK);
    const auto restore = onScopeExit([vfs] { vfs->xSetSystemCall(vfs, "close", nullptr); });

    const QByteArray path = QFile::encodeName(dir.path() + QStringLiteral("/T.DB"));
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.constData(), &writer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    const auto closeWriter = onScopeExit([&writer] { sqlite3_close(writer); });
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA synchronous = OFF; CREATE TABLE T (K INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);

    const TLockChecker anotherProgram(path);   // started before the thread below
    // One thread opens and closes connections to the file without pause (as
    // the look whether a file is a table file does), this one writes.
    std::atomic<bool> stop{false};
    std::thread prober([&] {
        while (!stop) {
            sqlite3 *probe = nullptr;
            sqlite3_open_v2(path.constData(), &probe, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_close(probe);
            ::usleep(100);   // a moment for the writer between two probes
        }
    });
    const auto joinProber = onScopeExit([&] {
        stop = true;
        prober.join();
    });
    int lost = 0, written = 0;
    for (int i = 0; i < 200; ++i) {
        if (sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            continue;
        ++written;
        if (!anotherProgram.reservedLocked())
            ++lost;
        sqlite3_exec(writer, "INSERT INTO T VALUES (1); COMMIT", nullptr, nullptr, nullptr);
        ::usleep(500);   // without a lock for a moment, as between two posts
    }
    EXPECT_GT(written, 150);
    EXPECT_EQ(lost, 0) << "write transactions whose lock another program did not see";
}

} // namespace
