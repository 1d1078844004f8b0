// The ODBC driver against a real SQL server: PostgreSQL of the test run
// (testservers.h) through Debian's ODBC driver, a database of its own per test.
#include "dbfixture.h"
#include "testservers.h"
#include "platform/db/transaction.h"
#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDatabase>

namespace {

QAtomicInt g_databases;

class EngineOdbc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            GTEST_SKIP() << "Qt's ODBC driver is not installed";
        QString whyNot;
        if (!testServer(TTestServerKind::Postgres, &whyNot))
            GTEST_FAIL() << whyNot.toStdString();
        m_name = QStringLiteral("t%1").arg(g_databases.fetchAndAddRelaxed(1));
        const QString failure = createPostgresTestDatabase(m_name);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        m_db.DriverName = QStringLiteral("ODBC");
        m_db.DatabaseName = QStringLiteral("QVP_Odbc");
        m_db.Params = {QStringLiteral("ODBC DSN=") + postgresOdbcConnection(m_name)};
    }
    QString m_name;
    TDatabase m_db;
};

} // namespace

TEST_F(EngineOdbc, StatementsParametersAndTransactionsOnTheServer)
{
    m_db.Open();
    ASSERT_TRUE(m_db.Connected());
    m_db.execute("CREATE TABLE PEOPLE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), NOTE TEXT)");
    m_db.execute("INSERT INTO PEOPLE (ID, NAME, NOTE) VALUES (:ID, :NAME, :NOTE)",
                 {{"ID", 1}, {"NAME", QString("Jürgen")}, {"NOTE", QString(5000, u'x')}});
    {
        TTransactionScope scope(m_db);
        m_db.execute("INSERT INTO PEOPLE (ID, NAME) VALUES (2, 'Rolled back')");
    }
    {
        TTransactionScope scope(m_db);
        m_db.execute("INSERT INTO PEOPLE (ID, NAME) VALUES (3, 'Kept')");
        scope.Commit();
    }
    TSqlResult q = m_db.execute("SELECT ID, NAME, NOTE FROM PEOPLE ORDER BY ID");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "Jürgen");
    EXPECT_EQ(q.value(2).toString().size(), 5000);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    EXPECT_FALSE(q.next());
    q.finish();
    EXPECT_TRUE(QRegularExpression("^PostgreSQL \\d+\\.\\d+$").match(m_db.engineVersionText()).hasMatch())
        << m_db.engineVersionText().toStdString();
}

// A statement with parameters stays prepared for its next run: a result
// still being read keeps its rows when the same text runs again, a failed run
// leaves the next one sound, in a transaction too, and a table changed by
// another connection is read as it is now.
TEST_F(EngineOdbc, StatementsKeptPreparedGiveEachRunItsOwnRows)
{
    m_db.execute("CREATE TABLE PEOPLE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
    const QString insert = QStringLiteral("INSERT INTO PEOPLE (ID, NAME) VALUES (:ID, :NAME)");
    for (int i = 1; i <= 4; ++i)
        m_db.execute(insert, {{"ID", i}, {"NAME", QStringLiteral("Name %1").arg(i)}});
    const QString select = QStringLiteral("SELECT ID, NAME FROM PEOPLE WHERE ID >= :ID ORDER BY ID");
    TSqlResult outer = m_db.execute(select, {{"ID", 2}});
    ASSERT_TRUE(outer.next());
    EXPECT_EQ(outer.value(0).toInt(), 2);
    {
        TSqlResult inner = m_db.execute(select, {{"ID", 4}});
        ASSERT_TRUE(inner.next());
        EXPECT_EQ(inner.value(1).toString(), "Name 4");
        EXPECT_FALSE(inner.next());
    }
    ASSERT_TRUE(outer.next());
    EXPECT_EQ(outer.value(0).toInt(), 3);
    outer.finish();

    EXPECT_EQ(firstCode([&] { m_db.execute(insert, {{"ID", 1}, {"NAME", QString("twice")}}); }), DBIERR_KEYVIOL);
    m_db.execute(insert, {{"ID", 5}, {"NAME", QString("after the failure")}});
    {
        TTransactionScope scope(m_db);
        m_db.execute(insert, {{"ID", 6}, {"NAME", QString("in a transaction")}});
        scope.Commit();
    }
    {
        TTransactionScope scope(m_db);
        m_db.execute(insert, {{"ID", 7}, {"NAME", QString("rolled back")}});
    }
    TSqlResult count = m_db.execute("SELECT COUNT(*) FROM PEOPLE WHERE ID >= :ID", {{"ID", 0}});
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), 6);
    count.finish();

    const QString byId = QStringLiteral("SELECT * FROM PEOPLE WHERE ID = :ID");
    {
        TSqlResult before = m_db.execute(byId, {{"ID", 4}});
        ASSERT_TRUE(before.next());
        EXPECT_EQ(before.fieldCount(), 2);
    }
    TDatabase other;
    other.DriverName = QStringLiteral("ODBC");
    other.DatabaseName = QStringLiteral("QVP_OdbcOther");
    other.Params = m_db.Params;
    other.Open();
    other.execute("ALTER TABLE PEOPLE ADD COLUMN CITY VARCHAR(20)");
    other.execute("UPDATE PEOPLE SET CITY = 'Ulm' WHERE ID = 4");
    other.Close();
    TSqlResult changed = m_db.execute(byId, {{"ID", 4}});
    ASSERT_TRUE(changed.next());
    EXPECT_EQ(changed.value("CITY").toString(), "Ulm");
}

TEST_F(EngineOdbc, EngineErrorsCarryTheirCodesAndGermanCauses)
{
    m_db.execute("CREATE TABLE PEOPLE (ID INTEGER NOT NULL PRIMARY KEY)");
    m_db.execute("INSERT INTO PEOPLE (ID) VALUES (1)");
    EXPECT_EQ(firstCode([&] { m_db.execute("INSERT INTO PEOPLE (ID) VALUES (1)"); }), DBIERR_KEYVIOL);
    EXPECT_EQ(firstCode([&] { m_db.execute("SELECT * FROM NOSUCHTABLE"); }), DBIERR_NOSUCHTABLE);
    m_db.Close();

    struct Case
    {
        const char *what;
        QString connection;
        const char *german;
    };
    const TTestServer *server = testServer(TTestServerKind::Postgres);
    QString wrongPassword = postgresOdbcConnection(m_name);
    wrongPassword.replace("PWD=" + server->Password, "PWD=falsch");
    QString noServer = postgresOdbcConnection(m_name);
    noServer.replace(QString("PORT=%1").arg(server->Port), "PORT=1");
    const Case cases[] = {{"wrong password", wrongPassword, "Benutzername oder Kennwort ist falsch"},
                          {"no server", noServer, "nicht erreichbar"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDatabase d;
        d.DriverName = QStringLiteral("ODBC");
        d.Params = {QStringLiteral("ODBC DSN=") + c.connection};
        expectOpenFailsWith(d, c.german);
    }
}
