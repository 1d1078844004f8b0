// Reading a table file ahead in blocks: the rows read are the file's, also
// after another connection changed the pages a block held, in either journal
// mode.
#include "platform/db/sqlitecloseguard.h"
#include "platform/db/sqlitereadahead.h"
#include "platform/db/tests/dbfixture.h"
#include "platform/runtime/scopeguard.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// The rows of the ids from .. to whose value starts with digit, stepped in
// rowid order.
int rowsStartingWith(sqlite3 *db, int from, int to, char digit)
{
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT V FROM T WHERE ID BETWEEN ? AND ?", -1, &st, nullptr), SQLITE_OK);
    const auto finalize = onScopeExit([st] { sqlite3_finalize(st); });
    sqlite3_bind_int(st, 1, from);
    sqlite3_bind_int(st, 2, to);
    int rows = 0, rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        rows += reinterpret_cast<const char *>(sqlite3_column_text(st, 0))[0] == digit ? 1 : 0;
    EXPECT_EQ(rc, SQLITE_DONE);
    return rows;
}

} // namespace

TEST(SqliteReadAhead, PagesAnotherConnectionChangedAreReadAgainInEitherJournalMode)
{
    for (const char *mode : {"DELETE", "WAL"}) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Opening a database of table files puts the program's file layer beneath every connection.
        {
            std::unique_ptr<TDatabase> db = makeTestDatabase(TTestDriver::Standard, dir.path());
            db->Open();
        }
        ASSERT_STREQ(sqlite3_vfs_find(nullptr)->zName, sqliteCloseGuardName());
        const QByteArray path = QFile::encodeName(dir.path() + QStringLiteral("/T.DB"));
        sqlite3 *writer = nullptr, *reader = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.constData(), &writer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        const auto closeWriter = onScopeExit([&writer] { sqlite3_close(writer); });
        // 20,000 rows of about 200 bytes: some 1,100 pages of 4 KiB
        const QByteArray make = QByteArray("PRAGMA journal_mode = ") + mode
                                + "; CREATE TABLE T (ID INTEGER PRIMARY KEY, V TEXT);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                  "INSERT INTO T SELECT i, printf('0%0199d', i) FROM n";
        ASSERT_EQ(sqlite3_exec(writer, make.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_open_v2(path.constData(), &reader, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        const auto closeReader = onScopeExit([&reader] { sqlite3_close(reader); });
        // a page cache far smaller than the table: each statement reads its pages
        ASSERT_EQ(sqlite3_exec(reader, "PRAGMA cache_size = 8", nullptr, nullptr, nullptr), SQLITE_OK);

        const TSqliteReadAhead ahead(reader, true);
        const qint64 blocksBefore = sqliteReadAheadBlocksRead();
        EXPECT_EQ(rowsStartingWith(reader, 1, 20000, '0'), 20000);
        EXPECT_GT(sqliteReadAheadBlocksRead(), blocksBefore + 10);   // the pages came in blocks
        // The first 20 rows lie on the page after the table's root: a
        // statement after a change reads both again, in one block. They
        // change again (in WAL mode written back into the file as well).
        for (const char digit : {'1', '2'}) {
            const QByteArray update = QByteArray("UPDATE T SET V = '") + digit
                                      + "' || substr(V, 2) WHERE ID BETWEEN 1 AND 20; PRAGMA wal_checkpoint(TRUNCATE)";
            ASSERT_EQ(sqlite3_exec(writer, update.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            EXPECT_EQ(rowsStartingWith(reader, 1, 20, digit), 20) << digit;
        }
        EXPECT_EQ(rowsStartingWith(reader, 1, 20000, '0'), 20000 - 20);
    }
}
