// Reading a table file ahead in blocks: the rows read are the file's, also
// after another connection changed the pages a block held, in either journal
// mode; in a rollback journal a block serves the statements after the one
// that read it until another connection commits.
#include "platform/db/sqlitecloseguard.h"
#include "platform/db/sqlitereadahead.h"
#include "platform/db/tests/dbfixture.h"
#include "platform/runtime/scopeguard.h"

#include <QFile>
#include <cstring>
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

// A table T of 20,000 rows of about 200 bytes (some 1,100 pages of 4 KiB)
// behind a table of eight pages (so that the reads of the file's first page
// and of T's root do not go onward into a new block), in the journal mode
// given, with a writer and a reader connection on it; the
// reader's page cache is far smaller than the table, so each statement reads
// its pages from the file.
struct TwoConnections
{
    QTemporaryDir dir;
    sqlite3 *writer = nullptr, *reader = nullptr;
    qint64 fileBytes = 0;

    explicit TwoConnections(const char *mode)
    {
        // Opening a database of table files puts the program's file layer beneath every connection.
        {
            std::unique_ptr<TDatabase> db = makeTestDatabase(TTestDriver::Standard, dir.path());
            db->Open();
        }
        EXPECT_STREQ(sqlite3_vfs_find(nullptr)->zName, sqliteCloseGuardName());
        const QString file = dir.path() + QStringLiteral("/T.DB");
        const QByteArray path = QFile::encodeName(file);
        EXPECT_EQ(sqlite3_open_v2(path.constData(), &writer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        const QByteArray make = QByteArray("PRAGMA journal_mode = ") + mode
                                + "; CREATE TABLE A (X BLOB);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8) "
                                  "INSERT INTO A SELECT zeroblob(3500) FROM n;"
                                  "CREATE TABLE T (ID INTEGER PRIMARY KEY, V TEXT);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                  "INSERT INTO T SELECT i, printf('0%0199d', i) FROM n";
        EXPECT_EQ(sqlite3_exec(writer, make.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(writer, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_open_v2(path.constData(), &reader, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(reader, "PRAGMA cache_size = 8", nullptr, nullptr, nullptr), SQLITE_OK);
        fileBytes = QFile(file).size();
    }
    ~TwoConnections()
    {
        sqlite3_close(reader);
        sqlite3_close(writer);
    }
    // Rows from .. to of T get digit as their first character.
    void update(int from, int to, char digit) const
    {
        const QByteArray update = QByteArray("UPDATE T SET V = '") + digit + "' || substr(V, 2) WHERE ID BETWEEN "
                                  + QByteArray::number(from) + " AND " + QByteArray::number(to)
                                  + "; PRAGMA wal_checkpoint(TRUNCATE)";
        EXPECT_EQ(sqlite3_exec(writer, update.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
};

} // namespace

TEST(SqliteReadAhead, WalkOfManyStatementsReadsEachBlockOnceUntilAnotherConnectionCommits)
{
    for (const char *mode : {"DELETE", "WAL"}) {
        SCOPED_TRACE(mode);
        const TwoConnections db(mode);
        const bool rollback = std::strcmp(mode, "DELETE") == 0;
        const TSqliteReadAhead ahead(db.reader, true);
        // 40 statements of 500 rows, each under a lock of its own, as a
        // walk reads its pages: in a rollback journal every block of the
        // file is read once, the statements going on in the block of the
        // statement before.
        qint64 blocks = sqliteReadAheadBlocksRead();
        for (int from = 1; from <= 20000; from += 500)
            EXPECT_EQ(rowsStartingWith(db.reader, from, from + 499, '0'), 500) << from;
        blocks = sqliteReadAheadBlocksRead() - blocks;
        const qint64 fileBlocks = db.fileBytes / (256 * 1024) + 1;
        if (rollback) {
            EXPECT_LE(blocks, fileBlocks + 1);
        }
        EXPECT_GE(blocks, fileBlocks - 2);

        // The rows after 9,999 lie in the block the statement up to them
        // read; another connection changes some of them. The next statement
        // reads them from the file.
        EXPECT_EQ(rowsStartingWith(db.reader, 9500, 9999, '0'), 500);
        blocks = sqliteReadAheadBlocksRead();
        EXPECT_EQ(rowsStartingWith(db.reader, 10000, 10020, '0'), 21);
        if (rollback) {
            EXPECT_EQ(sqliteReadAheadBlocksRead(), blocks);   // from the block
        }
        EXPECT_EQ(rowsStartingWith(db.reader, 9500, 9999, '0'), 500);
        db.update(10000, 10020, '1');
        EXPECT_EQ(rowsStartingWith(db.reader, 10000, 10020, '1'), 21);
        EXPECT_EQ(rowsStartingWith(db.reader, 9500, 10020, '0'), 500);
    }
}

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
