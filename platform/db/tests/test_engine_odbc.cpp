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
