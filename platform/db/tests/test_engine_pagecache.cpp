// The page cache of a connection takes memory for the pages it reads, not a
// block for twenty pages ahead: a program start opens a dozen caches (the
// attached files, the temporary tables of statements) and each such block
// was written through at once, new memory the start waited for.
#include "platform/db/sqlitememory.h"
#include "platform/db/tests/dbfixture.h"
#include "platform/runtime/scopeguard.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// The most memory SQLite held at once while the statement ran to its end on
// a new connection to the file, beyond what it held before.
sqlite3_int64 peakMemoryOfFirstStatement(const QByteArray &path, const char *sql)
{
    sqlite3_int64 before = 0, highwater = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &before, &highwater, 1);
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto close = onScopeExit([&db] { sqlite3_close(db); });
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++rows;
    EXPECT_GT(rows, 0) << sql;
    sqlite3_int64 now = 0, peak = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &peak, 0);
    sqlite3_finalize(st);
    return peak - before;
}

TEST(SqlitePageCache, AConnectionTakesMemoryForThePagesItReadsOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opening a database of table files sets up SQLite for the program.
    {
        std::unique_ptr<TDatabase> db = makeTestDatabase(TTestDriver::Standard, dir.path());
        db->Open();
    }
    ASSERT_TRUE(sqlitePagesOnDemand());

    // A table of a few hundred pages (4 KB each).
    const QByteArray path = QFile::encodeName(dir.path() + QStringLiteral("/PAGES.DB"));
    {
        sqlite3 *w = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.constData(), &w, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        const auto close = onScopeExit([&w] { sqlite3_close(w); });
        ASSERT_EQ(sqlite3_exec(w,
                               "PRAGMA page_size = 4096; PRAGMA synchronous = OFF;"
                               "CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT);"
                               "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 3000)"
                               " INSERT INTO T SELECT I, printf('%0400d', I % 7) FROM N",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }

    // One row through the rowid reads the schema page, the root and a leaf
    // (about 30 KB with the connection); a DISTINCT over a few rows puts its
    // seven values in a temporary table with a cache of its own (about 60 KB).
    // With twenty pages made ahead per cache they took 110 and 200 KB.
    struct Case
    {
        const char *sql;
        sqlite3_int64 most;
    };
    for (const Case &c : {Case{"SELECT V FROM T WHERE K = 1", 64 * 1024},
                          Case{"SELECT DISTINCT V FROM T WHERE K <= 20", 128 * 1024}}) {
        EXPECT_LT(peakMemoryOfFirstStatement(path, c.sql), c.most) << c.sql;
    }
}

} // namespace
