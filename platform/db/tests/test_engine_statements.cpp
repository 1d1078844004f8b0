// Prepared statements, their results and transaction scopes on both drivers.
#include "dbfixture.h"
#include "platform/db/query.h"
#include "platform/db/sqlitefuncs.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/sqltokenizer.h"
#include "platform/db/transaction.h"
#include <QSqlDatabase>
#include <sqlite3.h>

class EngineStatements : public DbTest
{
protected:
    void createCodes()
    {
        db().execute("CREATE TABLE CODES (ID INTEGER NOT NULL, NAME VARCHAR(40), NOTE BLOB SUB_TYPE TEXT, PRIMARY KEY (ID))");
    }
    // Three codes whose names sort otherwise than their ids: b, a, c.
    void createThreeCodes()
    {
        createCodes();
        db().execute("INSERT INTO CODES (ID, NAME) VALUES (1, 'b'), (2, 'a'), (3, 'c')");
    }
};
QV_DB_TEST_ON_ALL_DRIVERS(EngineStatements);

TEST_P(EngineStatements, PreparedOnceRunsManyTimesBoundByNameOrPosition)
{
    createCodes();
    TSqlStatement insert(db(), "INSERT INTO CODES (ID, NAME, NOTE) VALUES (:ID, :NAME, :NOTE)");
    ASSERT_EQ(insert.paramCount(), 3);
    insert.bindValue("id", 1);   // names ignore case
    insert.bindValue("NAME", QString::fromUtf8("Größe"));
    insert.bindValue(2, QString::fromUtf8("Länge über 1 m"));
    EXPECT_EQ(insert.execute().rowsAffected(), 1);
    insert.bindValue(0, 2);   // the other values stay bound
    insert.execute();
    insert.bindValue(0, 3);
    insert.bindValue("NAME", QVariant());
    insert.execute();

    TSqlStatement select(db(), "SELECT ID, NAME, NOTE FROM CODES WHERE ID >= ? ORDER BY ID", false);
    select.bindValue(0, 2);
    TSqlResult rows = select.execute();
    const TFieldDefs defs = rows.fieldDefs();
    ASSERT_EQ(rows.fieldCount(), 3);
    ASSERT_EQ(defs.size(), 3);
    EXPECT_EQ(defs[1].Name.toUpper(), "NAME");
    EXPECT_TRUE(defs[2].DataType == ftMemo || defs[2].DataType == ftString) << "a text blob is text: " << defs[2].DataType;
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0), Variant(2));
    EXPECT_EQ(rows.value("name").toString(), QString::fromUtf8("Größe"));
    EXPECT_EQ(rows.value(2), Variant(QString::fromUtf8("Länge über 1 m"))) << "memo text, not bytes";
    ASSERT_TRUE(rows.next());
    EXPECT_TRUE(rows.value(1).isNull());
    EXPECT_TRUE(rows.value(7).isEmpty()) << "no such column";
    EXPECT_TRUE(rows.value("NOSUCH").isEmpty());
    EXPECT_FALSE(rows.next());
    EXPECT_TRUE(rows.value(0).isEmpty()) << "no current row";
}

TEST_P(EngineStatements, ErrorsRaiseTheEngineCodeAndLeaveTheStatementUsable)
{
    createCodes();
    EXPECT_EQ(firstCode([&] { TSqlStatement s(db(), "SELECT * FROM NOSUCHTABLE"); }), DBIERR_NOSUCHTABLE);
    TSqlStatement insert(db(), "INSERT INTO CODES (ID) VALUES (:ID)");
    EXPECT_THROW(insert.bindValue("OTHER", 1), EDatabaseError);
    EXPECT_THROW(insert.bindValue(1, 1), EDatabaseError);
    insert.bindValue("ID", 1);
    insert.execute();
    EXPECT_EQ(firstCode([&] { insert.execute(); }), DBIERR_KEYVIOL);
    insert.bindValue("ID", 2);
    insert.execute();
    EXPECT_EQ(column("SELECT ID FROM CODES ORDER BY ID"), (QVariantList{1, 2}));
}

TEST_P(EngineStatements, AFetchRefusedAfterTheFirstRowsRaisesInsteadOfEndingTheRows)
{
    createCodes();
    for (int id = 1; id <= 4; ++id)
        db().execute(QStringLiteral("INSERT INTO CODES (ID, NAME) VALUES (%1, 'n')").arg(id));
    // The third row fails only when it is fetched: an integer overflow on
    // SQLite, a division by zero on Firebird.
    const QString sql = isStandard()
        ? QStringLiteral("SELECT ID, CASE WHEN ID = 3 THEN abs(-9223372036854775807 - 1) ELSE ID END FROM CODES ORDER BY ID")
        : QStringLiteral("SELECT ID, 10 / (ID - 3) FROM CODES ORDER BY ID");
    TSqlResult rows = db().execute(sql);
    ASSERT_TRUE(rows.next());
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 2);
    EXPECT_THROW(rows.next(), EDBEngineError) << "a refused fetch must not look like the end of the rows";
}

TEST_P(EngineStatements, ExecuteGivesAResultWithRowsAndCounts)
{
    createCodes();
    db().execute("INSERT INTO CODES (ID, NAME) VALUES (1, 'a')");
    db().execute("INSERT INTO CODES (ID, NAME) VALUES (2, 'b')");
    EXPECT_EQ(db().execute("UPDATE CODES SET NAME = 'c'").rowsAffected(), 2);
    EXPECT_EQ(db().execute("DELETE FROM CODES WHERE ID = 7").rowsAffected(), 0);
    TSqlResult count = db().execute("SELECT COUNT(*) AS N FROM CODES");
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value("n").toInt(), 2);
    TSqlResult none;
    EXPECT_FALSE(none.next());
    EXPECT_EQ(none.fieldCount(), 0);
}

TEST_P(EngineStatements, APreparedStatementWorksInTheTransactionOpenWhenItRuns)
{
    createCodes();
    // Prepared outside any transaction, run inside one: it goes with it.
    TSqlStatement insert(db(), "INSERT INTO CODES (ID) VALUES (?)", false);
    TSqlStatement count(db(), "SELECT COUNT(*) FROM CODES", false);
    const auto rows = [&count] {
        TSqlResult r = count.execute();
        const int n = r.next() ? r.value(0).toInt() : -1;
        r.finish();
        return n;
    };
    db().StartTransaction();
    insert.bindValue(0, 1);
    insert.execute().finish();
    insert.bindValue(0, 2);
    insert.execute().finish();
    EXPECT_EQ(rows(), 2);   // the transaction sees both of its rows
    db().Rollback();
    EXPECT_EQ(rows(), 0);
    // Run in one transaction, then in the next: the next one's own.
    db().StartTransaction();
    insert.bindValue(0, 3);
    insert.execute().finish();
    db().Commit();
    db().StartTransaction();
    insert.bindValue(0, 4);
    insert.execute().finish();
    EXPECT_EQ(rows(), 2);
    db().Rollback();
    EXPECT_EQ(column("SELECT ID FROM CODES"), QVariantList({3}));
    // And outside any transaction again: kept at once.
    insert.bindValue(0, 5);
    insert.execute().finish();
    EXPECT_EQ(rows(), 2);
}

TEST_P(EngineStatements, TransactionScopeOwnsOrJoins)
{
    createCodes();
    // Owned and committed: kept.
    {
        TTransactionScope t(db());
        EXPECT_TRUE(t.ownsTransaction());
        db().execute("INSERT INTO CODES (ID) VALUES (1)");
        t.Commit();
    }
    EXPECT_FALSE(db().InTransaction());
    // Left by an error: rolled back, and the first error is the one that comes out.
    try {
        TTransactionScope t(db());
        db().execute("INSERT INTO CODES (ID) VALUES (2)");
        db().execute("INSERT INTO CODES (ID) VALUES (1)");
        t.Commit();
        ADD_FAILURE() << "a duplicate key must raise";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.firstCode(), DBIERR_KEYVIOL);
    }
    EXPECT_FALSE(db().InTransaction());
    // Joined: neither its commit nor its end touches the caller's transaction.
    db().StartTransaction();
    {
        TTransactionScope t(db());
        EXPECT_FALSE(t.ownsTransaction());
        db().execute("INSERT INTO CODES (ID) VALUES (3)");
        t.Commit();
    }
    {
        TTransactionScope t(db());
        db().execute("INSERT INTO CODES (ID) VALUES (4)");
    }
    EXPECT_TRUE(db().InTransaction());
    db().Rollback();
    EXPECT_EQ(column("SELECT ID FROM CODES ORDER BY ID"), (QVariantList{1}));
}

TEST(SqlQuoteName, QuotesAlwaysOrOnlyWhenNeeded)
{
    struct Case { const char *name; TQuoteName when; const char *quoted; };
    const Case cases[] = {
        {"NAME", TQuoteName::Always, "\"NAME\""},
        {"NAME", TQuoteName::WhenNeeded, "NAME"},
        {"_a$1", TQuoteName::WhenNeeded, "_a$1"},
        {"1ST", TQuoteName::WhenNeeded, "\"1ST\""},
        {"MY FIELD", TQuoteName::WhenNeeded, "\"MY FIELD\""},
        {"A\"B", TQuoteName::Always, "\"A\"\"B\""},
        {"Größe", TQuoteName::WhenNeeded, "\"Größe\""},
        {"$A", TQuoteName::WhenNeeded, "\"$A\""},
        {"A-B", TQuoteName::WhenNeeded, "\"A-B\""},
        {"", TQuoteName::WhenNeeded, "\"\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sqlQuoteName(QString::fromUtf8(c.name), c.when), QString::fromUtf8(c.quoted)) << c.name;
}

namespace {

// Counts the SELECT statements SQLite compiles on a connection while it lives
// (its authorizer is asked once for each when it is prepared).
class SelectCompileCount
{
public:
    explicit SelectCompileCount(sqlite3 *handle) : m_handle(handle)
    {
        sqlite3_set_authorizer(m_handle, &SelectCompileCount::authorize, this);
    }
    ~SelectCompileCount() { sqlite3_set_authorizer(m_handle, nullptr, nullptr); }
    int count = 0;

private:
    static int authorize(void *self, int action, const char *, const char *, const char *, const char *)
    {
        if (action == SQLITE_SELECT)
            ++static_cast<SelectCompileCount *>(self)->count;
        return SQLITE_OK;
    }
    sqlite3 *m_handle;
};

// The engine's handle of the open connection (the last one listed).
sqlite3 *openSqliteHandle()
{
    sqlite3 *handle = nullptr;
    for (const QString &name : QSqlDatabase::connectionNames())
        if (QSqlDatabase c = QSqlDatabase::database(name, false); c.isOpen())
            handle = sqliteHandle(c);
    return handle;
}

} // namespace

// The declared types of a result's columns come from the statement that
// ran: it is not compiled a second time for them (nor is a dataset's).
TEST_P(EngineStatements, ColumnTypesComeFromTheStatementThatRan)
{
    if (!isStandard())
        GTEST_SKIP() << "the declared types of the embedded engine's statements";
    createCodes();
    // The test's database is the only open connection.
    sqlite3 *handle = openSqliteHandle();
    ASSERT_NE(handle, nullptr);
    TSqlStatement select(db(), "SELECT ID, NAME, NOTE, ID * 2 AS TWICE FROM CODES", false);
    TSqlResult rows = select.execute();
    SelectCompileCount compiled(handle);
    const TFieldDefs defs = rows.fieldDefs();
    EXPECT_EQ(compiled.count, 0);
    ASSERT_EQ(defs.size(), 4);
    EXPECT_EQ(defs[0].DataType, ftInteger);
    EXPECT_EQ(defs[1].DataType, ftString);
    EXPECT_EQ(defs[1].Size, 40);
    EXPECT_EQ(defs[3].Name, "TWICE");
}

// A dataset opened over a table learns its columns from the engine's statement
// of its probe, without the driver's record of each column: the same names,
// types and sizes the driver's record gives, for every kind of declared type
// (known ones, unknown ones the driver reads by its own rules, none) and for
// names in quotes.
TEST_P(EngineStatements, ADatasetsColumnsAreThoseTheDriverDescribes)
{
    if (!isStandard())
        GTEST_SKIP() << "the embedded engine's statements";
    db().execute("CREATE TABLE KINDS (ID INTEGER NOT NULL, I INT, S VARCHAR(40), C CHAR(10), N NUMERIC(15,2), "
                 "D DOUBLE, F FLOAT, R REAL, B BLOB, BO BOOLEAN, BL BOOL, DA DATE, TI TIME, TS TIMESTAMP, "
                 "M BLOB SUB_TYPE TEXT, SM SMALLINT, BI BIGINT, W WEIRDTYPE, NT, NU NUMBER, "
                 "\"Mit Leerzeichen\" VARCHAR(5), \"A\"\"B\" INTEGER, PRIMARY KEY (ID))");
    db().execute("INSERT INTO KINDS (ID, NT) VALUES (1, 'x')");
    TSqlResult probe = db().execute("SELECT KINDS.*, KINDS.rowid AS QV_K0 FROM KINDS WHERE 1 = 0", {}, false);
    TFieldDefs expected = probe.fieldDefs();
    probe.finish();
    ASSERT_EQ(expected.size(), 23);
    expected.removeLast();   // the identity
    TQuery q(&db());
    q.SQL = QStringList{QStringLiteral("SELECT * FROM KINDS")};
    q.Open();
    const TFieldDefs got = q.FieldDefs();
    ASSERT_EQ(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].Name.toStdString());
        EXPECT_EQ(got[i].Name, expected[i].Name);
        EXPECT_EQ(got[i].DataType, expected[i].DataType);
        EXPECT_EQ(got[i].Size, expected[i].Size);
        EXPECT_EQ(got[i].Required, expected[i].Required);
    }
    EXPECT_EQ(q.FieldByName(QStringLiteral("NT"))->AsString(), QStringLiteral("x"));
}

// A dataset opened over a table compiles its statements once each: the
// statement of its keys, whose names are checked at the opening, is not
// compiled for the check where the plan of the same statement is looked at
// for its order (each sorted table the window opens at its start, each search
// of a sorted document list), nor is the select list of its rows compiled
// apart for the probe of its columns and for its first rows; a name it does
// not know still fails the lazy opening, and the dataset reads the whole
// result instead.
TEST_P(EngineStatements, ADatasetsKeyStatementIsCompiledOnceAtTheOpening)
{
    if (!isStandard())
        GTEST_SKIP() << "the statements the embedded engine compiles";
    createThreeCodes();
    sqlite3 *handle = openSqliteHandle();
    ASSERT_NE(handle, nullptr);
    struct Case { const char *sql; int compiled; const char *first; };
    // Compiled: the probe of the columns, which is the statement that reads
    // the rows of a range of rowids and stays to read the first rows, the
    // plan of the key statement (sorted only) and the first keys (unsorted:
    // the key statement's check of its names, then the first keys); a sort
    // that reads the whole file first bounds its first chunk by a sample of
    // the rowids (one statement of three SELECTs).
    const Case cases[] = {{"SELECT * FROM CODES ORDER BY NAME", 6, "a"},
                          {"SELECT * FROM CODES WHERE ID > 1 ORDER BY NAME DESC", 3, "c"},
                          {"SELECT * FROM CODES", 3, "b"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        TQuery q(&db());
        q.SQL = QStringList{QString::fromLatin1(c.sql)};
        SelectCompileCount compiled(handle);
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QString::fromLatin1(c.first));
        EXPECT_EQ(compiled.count, c.compiled);
    }
    // An unknown name in the order: read whole, as the engine refuses the key statement.
    TQuery q(&db());
    q.SQL = QStringList{QStringLiteral("SELECT ID, NAME AS N FROM CODES ORDER BY N")};
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("N"))->AsString(), QStringLiteral("a"));
}

// A query opened again (a search run anew on the document list) reads its
// rows with the statements its cursor before compiled for the same select
// list of the same table; another select list compiles its own.
TEST_P(EngineStatements, AQueryOpenedAgainKeepsTheStatementsOfItsRows)
{
    if (!isStandard())
        GTEST_SKIP() << "the statements the embedded engine compiles";
    createThreeCodes();
    sqlite3 *handle = openSqliteHandle();
    ASSERT_NE(handle, nullptr);
    // Counted from the start: setting the count's authorizer has the engine
    // compile every statement prepared before again.
    SelectCompileCount compiled(handle);
    TQuery q(&db());
    q.SQL = QStringList{QStringLiteral("SELECT * FROM CODES WHERE ID > 1")};
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("a"));
    struct Case { const char *sql; int compiled; const char *first; int count; };
    // Compiled: the key statement's check of its names and the first keys;
    // a select list of its own: its probe (and its rows) as well.
    const Case cases[] = {{"SELECT * FROM CODES WHERE ID < 3", 2, "b", 2},
                          {"SELECT * FROM CODES", 2, "b", 3},
                          {"SELECT ID, NAME FROM CODES WHERE ID = 3", 3, "c", 1},
                          {"SELECT * FROM CODES WHERE ID <> 1", 3, "a", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        q.Close();
        q.SQL = QStringList{QString::fromLatin1(c.sql)};
        const int before = compiled.count;
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QString::fromLatin1(c.first));
        EXPECT_EQ(compiled.count - before, c.compiled);
        EXPECT_EQ(q.RecordCount(), c.count);
    }
    // Run again on the open query, too; a row changed meanwhile is read as it is now.
    db().execute("UPDATE CODES SET NAME = 'd' WHERE ID = 2");
    q.SQL = QStringList{QStringLiteral("SELECT * FROM CODES WHERE ID >= 2")};
    const int before = compiled.count;
    q.Rerun();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("d"));
    EXPECT_EQ(compiled.count - before, 2);
}
