// Reading a b-tree ahead: the pages of one SQLite b-tree page are read as the
// file format lays them out (damaged ones refused), a statement's one b-tree
// is found in its plan, and the leaves of a tree evicted from the page cache
// are announced, those of a cached one not, those of a damaged file never.
#include "platform/db/sqlitefuncs.h"
#include "platform/db/sqlitewarm.h"
#include "platform/db/tests/lockchecker.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QDir>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QScopeGuard>
#include <QFile>

namespace {

// An interior page of 512 bytes: the header at headerAt, the cells at the end.
std::vector<unsigned char> interiorPage(int headerAt, unsigned char type, const std::vector<quint32> &children,
                                        quint32 rightmost)
{
    std::vector<unsigned char> page(512, 0);
    unsigned char *h = page.data() + headerAt;
    h[0] = type;
    h[3] = static_cast<unsigned char>(children.size() >> 8);
    h[4] = static_cast<unsigned char>(children.size());
    auto put32 = [](unsigned char *p, quint32 v) {
        p[0] = static_cast<unsigned char>(v >> 24);
        p[1] = static_cast<unsigned char>(v >> 16);
        p[2] = static_cast<unsigned char>(v >> 8);
        p[3] = static_cast<unsigned char>(v);
    };
    put32(h + 8, rightmost);
    int cell = 512;
    for (size_t i = 0; i < children.size(); ++i) {
        cell -= 8;
        put32(page.data() + cell, children[i]);
        h[12 + 2 * i] = static_cast<unsigned char>(cell >> 8);
        h[13 + 2 * i] = static_cast<unsigned char>(cell);
    }
    return page;
}

TEST(SqliteWarm, ReadsTheChildPagesOfABtreePage)
{
    struct Case
    {
        const char *what;
        std::vector<unsigned char> page;
        int headerAt;
        bool ok, leaf;
        std::vector<quint32> children;
    };
    std::vector<Case> cases{
        {"interior index page", interiorPage(0, 0x02, {7, 9, 12}, 20), 0, true, false, {7, 9, 12, 20}},
        {"interior table page", interiorPage(0, 0x05, {3}, 4), 0, true, false, {3, 4}},
        {"interior page after the file header", interiorPage(100, 0x05, {5, 6}, 8), 100, true, false, {5, 6, 8}},
        {"no cells: the right-most child alone", interiorPage(0, 0x02, {}, 11), 0, true, false, {11}},
        {"leaf of an index", interiorPage(0, 0x0A, {}, 0), 0, true, true, {}},
        {"leaf of a table", interiorPage(0, 0x0D, {}, 0), 0, true, true, {}},
        {"no b-tree page", interiorPage(0, 0x07, {1}, 2), 0, false, false, {}},
    };
    // More cells than the page holds pointers for.
    Case tooMany{"cell count beyond the page", interiorPage(0, 0x05, {3}, 4), 0, false, false, {}};
    tooMany.page[3] = 0x01;
    cases.push_back(tooMany);
    // A cell pointer past the end of the page, and one into the header.
    Case outside{"cell beyond the page", interiorPage(0, 0x05, {3}, 4), 0, false, false, {}};
    outside.page[12] = 0x01;
    outside.page[13] = 0xFE;
    cases.push_back(outside);
    Case intoHeader{"cell inside the pointers", interiorPage(0, 0x05, {3}, 4), 0, false, false, {}};
    intoHeader.page[12] = 0;
    intoHeader.page[13] = 2;
    cases.push_back(intoHeader);
    for (const Case &c : cases) {
        bool leaf = true;
        std::vector<quint32> children;
        EXPECT_EQ(sqliteBtreeChildren(c.page.data(), int(c.page.size()), c.headerAt, leaf, children), c.ok) << c.what;
        if (!c.ok)
            continue;
        EXPECT_EQ(leaf, c.leaf) << c.what;
        EXPECT_EQ(children, c.children) << c.what;
    }
}

QString diskTempFolder()
{
    const QString disk = qEnvironmentVariable("QV_TEST_DISK_TMPDIR");
    return disk.isEmpty() ? QDir::tempPath() : disk;
}

class SqliteWarmFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("warm.db"));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("warm"));
        m_db.setDatabaseName(m_path);
        ASSERT_TRUE(m_db.open());
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_size = 4096")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, NAME TEXT, NOTE TEXT)")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX T_NAME ON T (NAME)")));
        // Rows and index entries inserted together: the index's pages lie
        // among the table's, as in a table filled over time.
        m_db.transaction();
        q.prepare(QStringLiteral("INSERT INTO T (K, NAME, NOTE) VALUES (?, ?, ?)"));
        for (int i = 1; i <= 20000; ++i) {
            q.bindValue(0, i);
            q.bindValue(1, QStringLiteral("N%1").arg(i * 7919 % 20000));
            q.bindValue(2, QStringLiteral("Bemerkung %1 ").repeated(3).arg(i));
            ASSERT_TRUE(q.exec());
        }
        m_db.commit();
    }

    void TearDown() override
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("warm"));
    }

    void evict()
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ::fdatasync(fd);        // written pages stay until they are on disk
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }

    int rootPageOf(const QString &name)
    {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(name));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // On a disk: the page cache this is about has no counterpart in the memory
    // file system the test run keeps its other temporary files in.
    QTemporaryDir m_dir{diskTempFolder() + QStringLiteral("/quarvo-warm-XXXXXX")};
    QString m_path;
    QSqlDatabase m_db;
};

TEST_F(SqliteWarmFile, FindsTheOneBtreeAStatementReads)
{
    sqlite3 *h = sqliteHandle(m_db);
    struct Case
    {
        const char *sql;
        QString btree;              // empty: none found
    } cases[] = {
        {"SELECT COUNT(*) FROM T", QStringLiteral("T_NAME")},       // the narrower tree
        {"SELECT K, NOTE FROM T WHERE K > 5", QStringLiteral("T")},
        {"SELECT NAME FROM T ORDER BY NAME", QStringLiteral("T_NAME")},
        {"SELECT * FROM T a JOIN T b ON a.K = b.K + 1", QString()},   // two of them
        {"INSERT INTO T (NAME) VALUES ('x')", QString()},
        {"SELECT 1", QString()},
        {"SELECT FROM nothing", QString()},
    };
    for (const Case &c : cases) {
        quint32 root = 0;
        QByteArray schema;
        const bool found = sqliteStatementBtree(h, QByteArray(c.sql), root, schema);
        EXPECT_EQ(found, !c.btree.isEmpty()) << c.sql;
        if (found && !c.btree.isEmpty()) {
            EXPECT_EQ(int(root), rootPageOf(c.btree)) << c.sql;
            EXPECT_EQ(schema, QByteArray("main")) << c.sql;
        }
    }
}

TEST_F(SqliteWarmFile, AnnouncesTheLeavesOfATreeOutOfTheCacheOnly)
{
    sqlite3 *h = sqliteHandle(m_db);
    QSqlQuery count(m_db);
    const quint32 table = quint32(rootPageOf(QStringLiteral("T")));
    const quint32 index = quint32(rootPageOf(QStringLiteral("T_NAME")));
    ASSERT_TRUE(count.exec(QStringLiteral("SELECT COUNT(*) FROM T NOT INDEXED")) && count.next());
    count.finish();
    // Each row takes about 60 bytes: the table has far more leaves than the index.
    evict();
    const int indexLeaves = sqliteWarmBtree(h, "main", index, qint64(1) << 30);
    evict();
    const int tableLeaves = sqliteWarmBtree(h, "main", table, qint64(1) << 30);
    EXPECT_GT(tableLeaves, 20000 * 60 / 4096);
    EXPECT_LT(tableLeaves, 20000 * 100 / 4096 * 2);
    EXPECT_GT(indexLeaves, 10);
    EXPECT_LT(indexLeaves, tableLeaves);
    // The file read once completely, the leaves are cached: nothing to announce.
    {
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_GT(f.readAll().size(), tableLeaves * 4096);
    }
    EXPECT_EQ(sqliteWarmBtree(h, "main", table, qint64(1) << 30), 0);
    // Larger than allowed, in memory, not a root, no such schema.
    evict();
    EXPECT_EQ(sqliteWarmBtree(h, "main", table, 64 * 4096), 0);
    EXPECT_EQ(sqliteWarmBtree(h, "main", 0, qint64(1) << 30), 0);
    EXPECT_EQ(sqliteWarmBtree(h, "nirgends", table, qint64(1) << 30), 0);
    EXPECT_EQ(sqliteWarmBtree(h, "main", 99999999, qint64(1) << 30), 0);
    EXPECT_EQ(sqliteWarmBtree(h, "temp", 1, qint64(1) << 30), 0);
}

// Reading ahead while another connection of this program writes the file:
// the write lock it holds stays for every other program. (Closing a
// descriptor of the file would drop every lock of this process on it, and
// another program would take the writer's journal for a crashed one.)
TEST_F(SqliteWarmFile, ReadingAheadKeepsTheLocksOfThisProgramsConnections)
{
    const quint32 table = quint32(rootPageOf(QStringLiteral("T")));
    evict();
    QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("warm_writer"));
    writer.setDatabaseName(m_path);
    ASSERT_TRUE(writer.open());
    const auto closeWriter = qScopeGuard([&writer] {
        writer.close();
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("warm_writer"));
    });
    QSqlQuery begin(writer);
    ASSERT_TRUE(begin.exec(QStringLiteral("BEGIN IMMEDIATE")));   // the file's reserved lock
    const TLockChecker anotherProgram(QFile::encodeName(m_path));
    ASSERT_TRUE(anotherProgram.reservedLocked());
    // The descriptor made (the leaves announced), then used again (they are
    // cached by then: nothing to announce).
    EXPECT_GT(sqliteWarmBtree(sqliteHandle(m_db), "main", table, qint64(1) << 30), 0);
    EXPECT_TRUE(anotherProgram.reservedLocked()) << "the write lock of the other connection is gone";
    sqliteWarmBtree(sqliteHandle(m_db), "main", table, qint64(1) << 30);
    EXPECT_TRUE(anotherProgram.reservedLocked()) << "the write lock of the other connection is gone";
    QSqlQuery(writer).exec(QStringLiteral("ROLLBACK"));
}

TEST_F(SqliteWarmFile, LeavesADamagedTreeAlone)
{
    const quint32 table = quint32(rootPageOf(QStringLiteral("T")));
    m_db.close();
    {
        // The root page of the table overwritten with noise.
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(qint64(table - 1) * 4096);
        f.write(QByteArray(4096, '\x5a'));
    }
    ASSERT_TRUE(m_db.open());
    evict();
    EXPECT_EQ(sqliteWarmBtree(sqliteHandle(m_db), "main", table, qint64(1) << 30), 0);
}

} // namespace
