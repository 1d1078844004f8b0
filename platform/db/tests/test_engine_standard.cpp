// The STANDARD driver's table files: which file a table lives in, names found
// ignoring case, opening through a table file, dropping, locale literals,
// counters drawn without waiting.
#include "dbfixture.h"
#include "newestsqlite.h"
#include "platform/db/sqlstatement.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include "platform/db/session.h"
#include "platform/db/tablefolder.h"
#include "platform/db/transaction.h"
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

QStringList dbFiles(const QString &folder)
{
    return QDir(folder).entryList({"*.db", "*.DB"}, QDir::Files, QDir::Name);
}

} // namespace

class EngineStandard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = makeTestDatabase(TTestDriver::Standard, dir.path());
        db->Open();
    }
    QString path(const QString &name) const { return dir.path() + u'/' + name; }
    // Tables of one whole-number column, each in its family's file.
    void createTables(std::initializer_list<const char *> tables)
    {
        for (const char *table : tables)
            db->execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER)").arg(QLatin1String(table)));
    }
    QTemporaryDir dir;
    std::unique_ptr<TDatabase> db;
};

TEST_F(EngineStandard, TablesGoIntoTheirFamilyFiles)
{
    struct Case { const char *table, *file; };
    const Case cases[] = {{"DOCUMENT", "DOCUMENT.DB"}, {"DocVers", "DOCUMENT.DB"}, {"DOCPRTCL", "DOCUMENT.DB"},
                          {"DOCBLOBS", "DOCUMENT.DB"}, {"TODO", "DOCUMENT.DB"},     {"IDENTNO", "DOCUMENT.DB"},
                          {"APPL", "APPL.DB"},         {"APPLCMD", "APPL.DB"},      {"APPLEXT", "APPL.DB"},
                          {"TEMPLATE", "APPL.DB"},     {"FTIWORD", "FTIWORD.DB"},   {"Export1", "EXPORT1.DB"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        db->execute(QStringLiteral("CREATE TABLE \"%1.DB\" (ID INTEGER, PRIMARY KEY (ID))").arg(c.table));
        EXPECT_EQ(QFileInfo(db->tableFilePath(c.table)).fileName(), c.file);
        EXPECT_TRUE(QFile::exists(path(c.file)));
    }
    EXPECT_EQ(dbFiles(dir.path()), (QStringList{"APPL.DB", "DOCUMENT.DB", "EXPORT1.DB", "FTIWORD.DB"}));
    EXPECT_EQ(db->GetTableNames().size(), 12);
    // Unqualified names resolve across the files, also in one statement.
    db->execute("INSERT INTO DOCVERS (ID) SELECT ID FROM FTIWORD");
    db->execute("CREATE INDEX IX_DOCVERS ON DOCVERS (ID)");
}

TEST_F(EngineStandard, FilesAreFoundIgnoringCaseAndThroughAFilePath)
{
    db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER, NAME CHAR(100), PRIMARY KEY (DOCID))");
    db->execute("INSERT INTO \"document.db\" (DOCID, NAME) VALUES (1, 'a')");
    db->Close();
    ASSERT_TRUE(QFile::rename(path("DOCUMENT.DB"), path("document.db")));
    QFile junk(path("OLDPDOX.DB"));   // a table file of another format is left alone
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a table file of ours, but long enough to have a header");
    junk.close();

    TDatabase byFile;
    byFile.Params = {"PATH=" + path("Document.DB")};
    byFile.Open();
    TSqlResult q = byFile.execute("SELECT NAME FROM DOCUMENT");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "a");
    byFile.execute("CREATE TABLE TODO (ID INTEGER)");
    EXPECT_EQ(dbFiles(dir.path()), (QStringList{"OLDPDOX.DB", "document.db"}));
}

namespace {

std::atomic<int> g_connectionsOpened{0};

int countConnection(sqlite3 *, const char **, const sqlite3_api_routines *)
{
    ++g_connectionsOpened;
    return SQLITE_OK;
}

} // namespace

TEST_F(EngineStandard, OpeningAFolderLooksAtItsFilesWithoutAConnectionForEach)
{
    createTables({"DOCUMENT", "FTIWORD", "FTIWID", "INDEXER"});
    db->execute("INSERT INTO FTIWID (ID) VALUES (7)");
    db->Close();
    QFile junk(path("OLDPDOX.DB"));   // not a table file of ours: left alone
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a table file of ours, but long enough to have a header");
    junk.close();
    QFile empty(path("EMPTY.DB"));   // an empty file is one (SQLite writes it at its first table)
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    // Every connection SQLite opens runs the automatic extensions once.
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(countConnection)), SQLITE_OK);
    const auto cancel = qScopeGuard([] { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(countConnection)); });
    g_connectionsOpened = 0;
    db->Open();
    EXPECT_EQ(g_connectionsOpened.load(), 1) << "one connection, no probe of a file through a connection of its own";
    TSqlResult q = db->execute("SELECT ID FROM FTIWID");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 7);
    EXPECT_TRUE(db->TableExists("INDEXER"));
    EXPECT_FALSE(db->TableExists("OLDPDOX"));
    db->execute("CREATE TABLE EMPTY (ID INTEGER)");
    EXPECT_TRUE(db->TableExists("EMPTY"));
    EXPECT_EQ(dbFiles(dir.path()), (QStringList{"DOCUMENT.DB", "EMPTY.DB", "FTIWID.DB", "FTIWORD.DB", "INDEXER.DB", "OLDPDOX.DB"}));
}

namespace {

// Counts the statements whose text holds the given part, on each connection
// opened while an object of this class lives.
class TStatementCounter
{
public:
    explicit TStatementCounter(const char *part)
    {
        s_part = part;
        s_count = 0;
        EXPECT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(trace)), SQLITE_OK);
    }
    ~TStatementCounter()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(trace));
        s_part = nullptr;
    }
    TStatementCounter(const TStatementCounter &) = delete;
    TStatementCounter &operator=(const TStatementCounter &) = delete;
    int count() const { return s_count.load(); }
    void reset() { s_count = 0; }

private:
    static int trace(sqlite3 *db, const char **, const sqlite3_api_routines *)
    {
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void *, void *, void *sql) {
                if (s_part && std::strstr(static_cast<const char *>(sql), s_part))
                    ++s_count;
                return 0;
            },
            nullptr);
        return SQLITE_OK;
    }
    static inline const char *s_part = nullptr;
    static inline std::atomic<int> s_count{0};
};

} // namespace

namespace {

// How often the folder watched by fd was opened for a look at its entries
// since the last call (the folder's own events, not those of its files).
int folderOpenings(int fd)
{
    int openings = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        for (char *p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(p)->len) {
            const auto *event = reinterpret_cast<inotify_event *>(p);
            if ((event->mask & IN_OPEN) && (event->mask & IN_ISDIR) && event->len == 0)
                ++openings;
        }
    return openings;
}

} // namespace

// Opening a folder of table files lists it once for the main file and the
// files attached to it (before, the main file had a look of its own, and
// the files to attach another one after a comparison of the folder with the
// files attached, which a new connection has none of); the look for
// super-journals a killed program left is the other opening of the folder.
TEST_F(EngineStandard, OpeningAFolderListsItsFilesOnce)
{
    createTables({"DOCUMENT", "FTIWORD", "INDEXER"});
    db->execute("INSERT INTO INDEXER (ID) VALUES (4)");
    db->Close();
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto closeWatch = qScopeGuard([fd] { ::close(fd); });
    ASSERT_GE(inotify_add_watch(fd, QFile::encodeName(dir.path()).constData(), IN_OPEN), 0);
    db->Open();
    EXPECT_EQ(folderOpenings(fd), 2);
    TSqlResult q = db->execute("SELECT ID FROM INDEXER");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 4);
    EXPECT_TRUE(db->TableExists("FTIWORD"));
    // A file another program adds right after the opening is found by the
    // next statement all the same.
    {
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path("EXPORT1.DB")).constData(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "CREATE TABLE EXPORT1 (ID INTEGER); INSERT INTO EXPORT1 VALUES (8)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);
    }
    TSqlResult added = db->execute("SELECT ID FROM EXPORT1");
    ASSERT_TRUE(added.next());
    EXPECT_EQ(added.value(0).toInt(), 8);
}

namespace {

// Byte 18 of an SQLite file's header: 1 in rollback-journal mode, 2 in WAL mode.
int headerWriteVersion(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = f.read(20);
    return header.size() == 20 ? header[18] : -1;
}

} // namespace

// Opening a folder keeps every table file in rollback-journal mode: a file
// in WAL mode (another program's doing), or with a write-ahead log beside it
// (which the engine follows whatever the header says), is set back; a file
// whose header and folder show it in that mode already gets no statement
// (one for each file on every opening before).
TEST_F(EngineStandard, OpeningSetsTheJournalModeOnlyWhereAFileIsNotInIt)
{
    createTables({"DOCUMENT", "FTIWORD", "INDEXER"});
    db->execute("INSERT INTO FTIWORD (ID) VALUES (3)");
    db->Close();
    const auto toWal = [this](const char *file) {
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path(QLatin1String(file))).constData(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        ASSERT_EQ(headerWriteVersion(path(QLatin1String(file))), 2);
    };
    // A log whose header no commit wrote yet (an empty one the engine takes
    // for none).
    const auto leftOverLog = [this](const char *file) {
        QFile wal(path(QLatin1String(file)) + "-wal");
        ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
        wal.write(QByteArray(4096, '\0'));
    };
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        int statements;
    };
    const Case cases[] = {
        {"all in rollback mode", [] {}, 0},
        {"an attached file in WAL mode", [&] { toWal("FTIWORD.DB"); }, 1},
        {"the main file in WAL mode", [&] { toWal("DOCUMENT.DB"); }, 1},
        {"a log left beside a file", [&] { leftOverLog("INDEXER.DB"); }, 1},
    };
    TStatementCounter journalModeSets("journal_mode=");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        journalModeSets.reset();
        db->Open();
        EXPECT_EQ(journalModeSets.count(), c.statements);
        for (const char *schema : {"main", "FTIWORD", "INDEXER"}) {
            TSqlResult mode = db->execute(QStringLiteral("PRAGMA %1.journal_mode").arg(QLatin1String(schema)));
            ASSERT_TRUE(mode.next());
            EXPECT_EQ(mode.value(0).toString(), "delete") << schema;
        }
        TSqlResult q = db->execute("SELECT ID FROM FTIWORD");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 3);
        db->Close();
        for (const char *file : {"DOCUMENT.DB", "FTIWORD.DB", "INDEXER.DB"}) {
            EXPECT_EQ(headerWriteVersion(path(QLatin1String(file))), 1) << file;
            EXPECT_FALSE(QFile::exists(path(QLatin1String(file)) + "-wal")) << file;
        }
    }
}

// The speed indexes of the document tables are looked for at each opening;
// a database without those tables (the document types' own) tells so from
// the schemas just read for its indexes, without listing its tables.
TEST_F(EngineStandard, OpeningADatabaseWithoutTheDocumentTablesListsNoTables)
{
    createTables({"APPL", "APPLCMD"});
    db->Close();
    ASSERT_EQ(dbFiles(dir.path()), QStringList{"APPL.DB"});
    const TStatementCounter tableLists("type='table'");
    db->Open();
    EXPECT_EQ(tableLists.count(), 0);
    // The document table made later gets its indexes.
    db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER, NAME CHAR(100), SYNCDOCID INTEGER)");
    const QStringList expected{"QVX_DOCUMENT_SYNCDOCID", "QVX_DOCUMENT_UPPER_NAME"};
    QStringList indexes;
    TSqlResult q = db->execute("SELECT name FROM DOCUMENT.sqlite_master WHERE type = 'index' ORDER BY name");
    while (q.next())
        indexes << q.value(0).toString();
    for (const QString &index : expected)
        EXPECT_TRUE(indexes.contains(index)) << index.toStdString() << " in " << indexes.join(u' ').toStdString();
}

TEST_F(EngineStandard, DroppingTheLastTableOfAFileRemovesTheFile)
{
    db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER)");
    db->execute("CREATE TABLE DOCVERS (DOCID INTEGER)");
    db->execute("CREATE TABLE FTIWID (DOCID INTEGER)");
    db->execute("DROP TABLE DOCVERS");
    db->execute("DROP TABLE \"FTIWID.DB\"");
    EXPECT_EQ(dbFiles(dir.path()), QStringList{"DOCUMENT.DB"});
    EXPECT_FALSE(db->TableExists("FTIWID"));
    db->execute("CREATE TABLE FTIWID (DOCID INTEGER)");   // and it can come back
    EXPECT_TRUE(db->TableExists("FTIWID"));
}

TEST_F(EngineStandard, LocaleDateLiteralsCompareWithStoredDates)
{
    db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER, CREATEDATE TIMESTAMP)");
    db->execute("INSERT INTO DOCUMENT VALUES (1, '31.12.2024 13:45')");
    db->execute("INSERT INTO DOCUMENT VALUES (2, '2025-01-02T08:00:00')");
    db->execute("INSERT INTO DOCUMENT VALUES (3, '2024-12-30T00:00:00')");
    TSqlResult q = db->execute("SELECT DOCID FROM DOCUMENT WHERE CREATEDATE >= '31.12.2024' AND CREATEDATE < '01.01.2025'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_FALSE(q.next());
    q = db->execute("SELECT COUNT(*) FROM DOCUMENT WHERE CREATEDATE > '12/31/2024 23:59:59'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    q = db->execute("SELECT DOCID FROM DOCUMENT WHERE CREATEDATE = '30.12.2024'");   // a date alone is midnight
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
}

TEST_F(EngineStandard, DateLikeNamesAreFoundAsTyped)
{
    db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER, NAME VARCHAR(80), CREATEDATE TIMESTAMP)");
    db->execute("CREATE TABLE PRTCL (DOCID INTEGER, MODIFIED DATE)");
    db->execute("INSERT INTO DOCUMENT (DOCID, NAME, CREATEDATE) VALUES (1, '31.12.2023', '31.12.2023')");
    db->execute("INSERT INTO PRTCL (DOCID, MODIFIED) VALUES (1, '1.2.2024')");
    {   // as the dataset stores a typed name: a bound value
        TSqlStatement bound(*db, QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (2, :NAME)"));
        bound.bindValue(QStringLiteral("NAME"), QStringLiteral("1.1.2024"));
        bound.execute();
    }
    TSqlResult q = db->execute("SELECT DOCID, NAME, CREATEDATE FROM DOCUMENT WHERE NAME = '31.12.2023'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("31.12.2023"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("2023-12-31T00:00:00"));
    q = db->execute("SELECT DOCID FROM DOCUMENT WHERE NAME IN ('1.1.2024')");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    q = db->execute("SELECT D.DOCID FROM DOCUMENT D, PRTCL P WHERE D.DOCID = P.DOCID AND D.NAME LIKE '31.12.2023' "
                    "AND D.CREATEDATE = '31.12.2023' AND P.MODIFIED >= '01.02.2024'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

// A table file another connection holds while it writes it cannot be read:
// the table list fails instead of leaving that file's tables out.
TEST_F(EngineStandard, TableListFailsWhileAFileCannotBeRead)
{
    db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER, PRIMARY KEY (DOCID))");
    db->execute("CREATE TABLE FTIWID (WORDID INTEGER, DOCID INTEGER)");
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tablelist_writer"));
        writer.setDatabaseName(dir.path() + QStringLiteral("/FTIWID.DB"));
        ASSERT_TRUE(writer.open());
        QSqlQuery lock(writer);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        EXPECT_EQ(firstCode([&] { db->GetTableNames(); }), DBIERR_LOCKED);
        EXPECT_EQ(firstCode([&] { db->TableExists(QStringLiteral("DOCUMENT")); }), DBIERR_LOCKED);
        // Nor is the table's place taken for unknown.
        QSqlError error;
        EXPECT_EQ(sqliteTablePlace(newestSqliteConnection(), QStringLiteral("FTIWID"), &error).schema, QString());
        EXPECT_TRUE(error.isValid());
        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
        writer.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tablelist_writer"));
    EXPECT_EQ(db->GetTableNames(), (QStringList{"DOCUMENT", "FTIWID"}));
}

// Whether a table is there, and where an unqualified name finds it: the
// schemas the engine holds answer for a table they have, without a statement
// (each dataset opened at the start of the window asked, one statement per
// table file). A table another connection adds meanwhile is found all the
// same, a view is no table, and a file another connection writes is read by
// the statements (TableListFailsWhileAFileCannotBeRead).
TEST_F(EngineStandard, TableLookUpsRunNoStatementForATableTheSchemasHold)
{
    db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER, PRIMARY KEY (DOCID))");
    db->execute("CREATE TABLE DOCVERS (ID INTEGER, PRIMARY KEY (ID))");
    db->execute("CREATE TABLE FTIWID (WORDID INTEGER, DOCID INTEGER)");
    db->execute("CREATE VIEW NEWEST AS SELECT DOCID FROM DOCUMENT");
    sqlite3 *h = newestSqliteConnection();
    ASSERT_TRUE(h);
    int statements = 0;
    sqlite3_trace_v2(
        h, SQLITE_TRACE_STMT,
        [](unsigned, void *count, void *, void *) {
            ++*static_cast<int *>(count);
            return 0;
        },
        &statements);
    const auto stopTrace = qScopeGuard([h] { sqlite3_trace_v2(h, 0, nullptr, nullptr); });
    struct Case { const char *table; bool exists; bool asked; };
    const Case cases[] = {{"DOCUMENT", true, false}, {"docvers", true, false}, {"FtiWid", true, false},
                          {"NOSUCH", false, true},   {"NEWEST", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        statements = 0;
        EXPECT_EQ(db->TableExists(QString::fromLatin1(c.table)), c.exists);
        const TSqliteTablePlace place = sqliteTablePlace(h, QString::fromLatin1(c.table));
        EXPECT_EQ(place.schema.isEmpty(), !c.exists);
        if (c.exists) {
            EXPECT_EQ(QFileInfo(QString::fromUtf8(place.file)).fileName(),
                      QFileInfo(db->tableFilePath(QString::fromLatin1(c.table))).fileName());
        }
        EXPECT_EQ(statements > 0, c.asked);
    }
    // A table another connection adds to a file of this one's.
    {
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path(QFileInfo(db->tableFilePath("DOCUMENT")).fileName())).constData(), &other),
                  SQLITE_OK);
        const auto close = qScopeGuard([other] { sqlite3_close(other); });
        ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE TODO (ID INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    EXPECT_TRUE(db->TableExists(QStringLiteral("TODO")));
    EXPECT_FALSE(sqliteTablePlace(h, QStringLiteral("TODO")).schema.isEmpty());
}

TEST_F(EngineStandard, CounterDrawFailsAtOnceWhileAnotherConnectionWrites)
{
    db->execute("CREATE TABLE IDENTNO (NAME CHAR(20), ID INTEGER)");
    db->execute("CREATE TABLE FTIWID (WORDID INTEGER, DOCID INTEGER)");
    auto other = makeTestDatabase(TTestDriver::Standard, dir.path());
    other->Open();
    other->StartTransaction(true);
    other->execute("INSERT INTO IDENTNO VALUES ('DOCID', 1)");
    db->StartTransaction(true);
    QElapsedTimer t;
    t.start();
    try {
        db->execute("UPDATE IDENTNO SET ID = ID + 1 WHERE NAME = 'DOCID'");
        FAIL() << "second writer was let in";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.firstCode(), DBIERR_LOCKED);
    }
    EXPECT_LT(t.elapsed(), 1000) << "the first write of an immediate transaction must not wait";
    db->Rollback();
    other->Commit();
    db->StartTransaction(true);
    db->execute("UPDATE IDENTNO SET ID = ID + 1 WHERE NAME = 'DOCID'");
    db->Commit();
    TSqlResult q = other->execute("SELECT ID FROM IDENTNO");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    q = db->execute("PRAGMA DOCUMENT.journal_mode");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "delete");
    q = TSqlResult();

    // A writer of another table file does not hold up the counter, and the
    // counter's writer does not hold up the other file.
    other->StartTransaction();
    other->execute("INSERT INTO FTIWID VALUES (1, 1)");
    db->StartTransaction(true);
    db->execute("UPDATE IDENTNO SET ID = ID + 1 WHERE NAME = 'DOCID'");
    other->execute("INSERT INTO FTIWID VALUES (2, 1)");
    db->Commit();
    other->Commit();
    q = other->execute("SELECT ID FROM IDENTNO");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
}

TEST_F(EngineStandard, GermanCollationSortsUmlautsWithTheirBaseLetters)
{
    db->execute("CREATE TABLE NAMES (NAME CHAR(20))");
    for (const char *n : {"Zander", "Äpfel", "Apfel", "Bär"})
        db->execute("INSERT INTO NAMES VALUES (:N)", {{"N", QString::fromUtf8(n)}});
    TSqlResult q = db->execute("SELECT NAME FROM NAMES ORDER BY NAME COLLATE GERMAN");
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    EXPECT_EQ(names, (QStringList{"Apfel", QString::fromUtf8("Äpfel"), QString::fromUtf8("Bär"), "Zander"}));
}

TEST_F(EngineStandard, TableFilesMadeDuringATransactionAppearAfterIt)
{
    db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER)");
    auto other = makeTestDatabase(TTestDriver::Standard, dir.path());
    other->Open();
    db->StartTransaction();
    db->execute("INSERT INTO DOCUMENT VALUES (1)");
    other->execute("CREATE TABLE FTIWORD (WORD CHAR(40))");
    db->execute("INSERT INTO DOCUMENT VALUES (2)");   // the new file does not disturb the transaction
    db->Commit();
    TSqlResult q = db->execute("SELECT COUNT(*) FROM FTIWORD");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

// Every commit of this connection's makes and removes a journal beside the
// table files, so the folder's time changes all the time. The table files
// another program adds, replaces (a restructure writes a new file and puts it
// in place of the old one) or removes between this connection's transactions
// are still noticed when the next transaction begins, also right after one
// of this connection's commits: inside a transaction no file can be attached.
TEST_F(EngineStandard, TableFilesOtherProgramsChangeBetweenCommitsAreFoundByTheNextTransaction)
{
    db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER)");
    const auto post = [&](int id) {
        db->StartTransaction();
        db->execute("INSERT INTO DOCUMENT VALUES (:ID)", {{"ID", id}});
        db->Commit();
    };
    // A table file written aside (as a restructure does) holding one word.
    const auto writeWordFile = [&](const QString &file, const QString &word) {
        {
            QSqlDatabase aside = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("aside_writer"));
            aside.setDatabaseName(file);
            ASSERT_TRUE(aside.open());
            QSqlQuery q(aside);
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE FTIWORD (WORD CHAR(40))")));
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO FTIWORD VALUES ('%1')").arg(word)));
            aside.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("aside_writer"));
    };
    // The words FTIWORD holds, read inside a transaction of this connection.
    const auto wordsInTransaction = [&] {
        db->StartTransaction();
        QStringList words;
        TSqlResult q = db->execute("SELECT WORD FROM FTIWORD ORDER BY WORD");
        while (q.next())
            words << q.value(0).toString().trimmed();
        q = TSqlResult();
        db->Commit();
        return words;
    };
    int id = 0;
    post(++id);
    post(++id);

    // A new table file made by another program.
    writeWordFile(path("FTIWORD.DB"), "haus");
    EXPECT_EQ(wordsInTransaction(), QStringList{"haus"});
    post(++id);

    // The file replaced by another one under its name, several times in a
    // row right after this connection's commits.
    for (const char *word : {"baum", "dach", "tor"}) {
        SCOPED_TRACE(word);
        writeWordFile(path("FTIWORD.NEW"), word);
        ASSERT_EQ(::rename(QFile::encodeName(path("FTIWORD.NEW")).constData(),
                           QFile::encodeName(path("FTIWORD.DB")).constData()), 0);
        EXPECT_EQ(wordsInTransaction(), QStringList{word});
        post(++id);
    }

    // The file removed: its table is gone for the next transaction.
    ASSERT_TRUE(QFile::remove(path("FTIWORD.DB")));
    db->StartTransaction();
    EXPECT_THROW(db->execute("SELECT WORD FROM FTIWORD"), EDBEngineError);
    db->Rollback();
    post(++id);
    TSqlResult count = db->execute("SELECT COUNT(*) FROM DOCUMENT");
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), id);
}

// Another program's commit takes a moment: the counter's first write waits for
// it instead of failing (and the caller asking the user) at once.
TEST_F(EngineStandard, CounterDrawWaitsAMomentForACommitUnderWay)
{
    db->execute("CREATE TABLE IDENTNO (NAME CHAR(20), ID INTEGER)");
    db->execute("INSERT INTO IDENTNO VALUES ('DOCID', 1)");
    std::atomic<bool> holding{false};
    std::thread writer([&] {
        TSession session;   // a connection belongs to the thread that opened it
        auto other = makeTestDatabase(TTestDriver::Standard, dir.path(), &session);
        other->Open();
        other->StartTransaction(true);
        other->execute("UPDATE IDENTNO SET ID = ID + 10 WHERE NAME = 'DOCID'");
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        other->Commit();
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    db->StartTransaction(true);
    EXPECT_NO_THROW(db->execute("UPDATE IDENTNO SET ID = ID + 1 WHERE NAME = 'DOCID'"));
    db->Commit();
    writer.join();
    TSqlResult q = db->execute("SELECT ID FROM IDENTNO");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 12);
}

// A transaction that has read a file and then writes there fails at once
// while another connection holds the file for writing (that one's commit
// waits for the read): no wait could help. One that takes the file's write
// lock at its start waits for the other writer instead. Only the files
// named are locked (the others' writers and the file's readers go on), and a
// table that does not exist is passed over.
TEST_F(EngineStandard, AWriteLockTakenAtTheStartWaitsForAnotherWriter)
{
    db->execute("CREATE TABLE IDENTNO (NAME CHAR(20), ID INTEGER)");
    db->execute("CREATE TABLE FTIWID (WORDID INTEGER, DOCID INTEGER)");
    db->execute("INSERT INTO IDENTNO VALUES ('DOCID', 1)");
    for (const bool lockFirst : {false, true}) {
        SCOPED_TRACE(lockFirst ? "locked first" : "read first");
        std::atomic<bool> holding{false};
        std::thread writer([&] {
            TSession session;   // a connection belongs to the thread that opened it
            auto other = makeTestDatabase(TTestDriver::Standard, dir.path(), &session);
            other->Open();
            other->StartTransaction();
            other->execute("UPDATE IDENTNO SET ID = ID + 10 WHERE NAME = 'DOCID'");
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other->Commit();
        });
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QElapsedTimer t;
        t.start();
        {
            std::optional<TTransactionScope> transaction;
            if (lockFirst)
                transaction.emplace(*db, QStringList{"FEHLT", "IDENTNO"});
            else
                transaction.emplace(*db);
            TSqlResult read = db->execute("SELECT ID FROM IDENTNO");
            ASSERT_TRUE(read.next());
            read.finish();
            if (!lockFirst) {
                EXPECT_EQ(firstCode([&] { db->execute("UPDATE IDENTNO SET ID = ID + 1 WHERE NAME = 'DOCID'"); }), DBIERR_LOCKED);
                EXPECT_LT(t.elapsed(), 250) << "no wait";
                transaction.reset();
                writer.join();
                continue;
            }
            EXPECT_GE(t.elapsed(), 200) << "the lock waited for the other writer";
            db->execute("UPDATE IDENTNO SET ID = ID + 1 WHERE NAME = 'DOCID'");
            auto third = makeTestDatabase(TTestDriver::Standard, dir.path());
            third->Open();
            EXPECT_NO_THROW(third->execute("INSERT INTO FTIWID VALUES (1, 1)")) << "another file";
            TSqlResult other = third->execute("SELECT ID FROM IDENTNO");
            ASSERT_TRUE(other.next());
            EXPECT_EQ(other.value(0).toInt(), 21) << "read beside the lock";
            other.finish();
            transaction->Commit();
        }
        writer.join();
    }
    TSqlResult q = db->execute("SELECT ID FROM IDENTNO");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 22);
}

// Statements kept prepared for reuse see the table files another program
// makes, drops and makes anew, as statements prepared for one use do.
TEST_F(EngineStandard, KeptStatementsFollowTableFilesOfOtherConnections)
{
    db->execute("CREATE TABLE FTIWORD (WORD CHAR(30) NOT NULL, WORDID INTEGER NOT NULL, PRIMARY KEY (WORD))");
    db->execute("INSERT INTO FTIWORD VALUES ('haus', 1)");
    const QString lookUp = QStringLiteral("SELECT WORDID FROM FTIWORD WHERE WORD = ?");
    const auto idOf = [&](const QString &word) {
        TSqlStatement &s = db->reusedStatement(lookUp, false);
        s.bindValue(0, word);
        TSqlResult r = s.execute();
        const int id = r.next() ? r.value(0).toInt() : 0;
        r.finish();
        return id;
    };
    EXPECT_EQ(idOf("haus"), 1);
    TSqlStatement *kept = &db->reusedStatement(lookUp, false);
    EXPECT_EQ(&db->reusedStatement(lookUp, false), kept) << "prepared once";

    auto other = makeTestDatabase(TTestDriver::Standard, dir.path());
    other->Open();
    // A new table file: preparing a new statement attaches it.
    other->execute("CREATE TABLE FTIWID (WORDID INTEGER NOT NULL, DOCID INTEGER NOT NULL, PRIMARY KEY (WORDID, DOCID))");
    other->execute("INSERT INTO FTIWID VALUES (1, 7)");
    TSqlStatement &pairs = db->reusedStatement("SELECT DOCID FROM FTIWID WHERE WORDID = ?", false);
    pairs.bindValue(0, 1);
    TSqlResult r = pairs.execute();
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toInt(), 7);
    r.finish();
    EXPECT_EQ(idOf("haus"), 1);

    // The word table dropped (its file goes) and made anew with other numbers.
    other->execute("DROP TABLE FTIWORD");
    other->execute("CREATE TABLE FTIWORD (WORD CHAR(30) NOT NULL, WORDID INTEGER NOT NULL, PRIMARY KEY (WORD))");
    other->execute("INSERT INTO FTIWORD VALUES ('haus', 5)");
    EXPECT_EQ(idOf("haus"), 5);
    // A structure change of this connection's own makes them anew as well.
    db->execute("DROP TABLE FTIWORD");
    db->execute("CREATE TABLE FTIWORD (WORD CHAR(30) NOT NULL, WORDID INTEGER NOT NULL, PRIMARY KEY (WORD))");
    db->execute("INSERT INTO FTIWORD VALUES ('haus', 9)");
    EXPECT_EQ(idOf("haus"), 9);
}

// A statement over json_each read-locks the main file of its connection until
// the transaction ends. A connection that writes the word and pair files with
// such statements opens the word file as its main file, so that the documents'
// file can be committed by others meanwhile; a preferred file the folder does
// not have leaves DOCUMENT.DB the main file.
TEST_F(EngineStandard, APreferredMainFileKeepsTableFunctionsOffTheDocumentFile)
{
    db->execute("CREATE TABLE DOCUMENT (DOCID INTEGER, PRIMARY KEY (DOCID))");
    db->execute("CREATE TABLE FTIWORD (WORD CHAR(40), WORDID INTEGER)");
    db->execute("CREATE TABLE FTIWID (WORDID INTEGER, DOCID INTEGER)");
    const QString insertPairs = QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) SELECT value, 1 FROM json_each('[1,2,3]')");
    struct Case
    {
        const char *preferred;
        bool documentsCommit;
    };
    for (const Case c : {Case{"", false}, Case{"FTIWORD.DB", true}, Case{"ftiword.db", true}, Case{"NOSUCH.DB", false}}) {
        SCOPED_TRACE(c.preferred);
        auto writer = makeTestDatabase(TTestDriver::Standard, dir.path());
        writer->PreferredMainFile = QString::fromLatin1(c.preferred);
        writer->Open();
        writer->StartTransaction();
        writer->execute(insertPairs);
        // Another program posts a document meanwhile.
        auto poster = makeTestDatabase(TTestDriver::Standard, dir.path());
        poster->Open();
        poster->StartTransaction(true);
        poster->execute("INSERT INTO DOCUMENT (DOCID) SELECT COALESCE(MAX(DOCID), 0) + 1 FROM DOCUMENT");
        bool committed = true;
        try {
            poster->Commit();
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.firstCode(), DBIERR_LOCKED);
            committed = false;
            poster->Rollback();
        }
        EXPECT_EQ(committed, c.documentsCommit);
        writer->Commit();
    }
    // Every writer's rows are there, whichever file was its main file.
    TSqlResult q = db->execute("SELECT COUNT(*) FROM FTIWID");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 12);
}

// The table folder stays open between looks: a look lists what the folder
// holds now, also when the folder was put aside and another one made under
// its name (the files of the new one count, not those of the open one).
TEST(TableFolder, ALookListsTheFolderUnderItsNameAsItIsNow)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + QStringLiteral("/daten/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto touch = [](const QString &file) { QFile f(file); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); };
    TTableFolder tableFolder(folder);
    const auto look = [&] {
        tableFolder.changeTime();
        QStringList names;
        EXPECT_TRUE(tableFolder.list([&](const char *name, quint64 identity) {
            EXPECT_NE(identity, 0u) << name;
            names << QString::fromUtf8(name);
            return true;
        }));
        names.sort();
        return names;
    };
    touch(folder + QStringLiteral("DOCUMENT.DB"));
    EXPECT_EQ(look(), QStringList{"DOCUMENT.DB"});
    touch(folder + QStringLiteral("FTIWORD.DB"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("docs")));   // folders are no entries
    EXPECT_EQ(look(), (QStringList{"DOCUMENT.DB", "FTIWORD.DB"}));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("FTIWORD.DB")));
    EXPECT_EQ(look(), QStringList{"DOCUMENT.DB"});

    ASSERT_TRUE(QDir().rename(folder, root.path() + QStringLiteral("/alt")));
    ASSERT_TRUE(QDir().mkpath(folder));
    touch(folder + QStringLiteral("APPL.DB"));
    EXPECT_EQ(look(), QStringList{"APPL.DB"});
}
