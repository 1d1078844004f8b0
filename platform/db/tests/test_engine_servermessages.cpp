// The common failures of a database server reach the user in German with
// the server's own words after them: no server, a wrong password, no such
// database or file, a refused connection, a lock held by another program, a
// full disk, an access file without the database's name. Opened for real on
// the test run's Firebird and PostgreSQL servers where the failure can be
// made; the rest from the texts the engines give.
#include "dbfixture.h"
#include "testservers.h"
#include "platform/db/servererrors.h"
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

namespace {

const QString EngineWords = QStringLiteral("\n(Meldung der Datenbank: ");

// The message of opening d, empty when it opened.
QString openFailure(TDatabase &d)
{
    try {
        d.Open();
    } catch (const EDBEngineError &e) {
        return e.message();
    }
    d.Close();
    return {};
}

} // namespace

TEST(EngineServerMessages, FirebirdServerFailuresAreGermanWithTheServersText)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        GTEST_SKIP() << "Qt's IBASE driver is not installed";
    QString whyNot;
    const TTestServer *server = testServer(TTestServerKind::Firebird, &whyNot);
    ASSERT_NE(server, nullptr) << whyNot.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto good = makeTestDatabase(TTestDriver::FirebirdServer, dir.path());
    const QString name = QStringLiteral("127.0.0.1/%1:%2/test.fdb").arg(server->Port).arg(dir.path());
    struct Case
    {
        const char *what;
        QString serverName;
        QString password;
        QString german;   // the start of the message
        QString engine;   // a word of the server's text after it
    };
    const Case cases[] = {
        {"wrong password", name, QStringLiteral("falsch"),
         QStringLiteral("Die Anmeldung am Datenbankserver wurde abgelehnt: Benutzername oder Kennwort ist falsch."),
         QStringLiteral("password")},
        {"no server", QStringLiteral("127.0.0.1/1:%1/test.fdb").arg(dir.path()), server->Password,
         QStringLiteral("Der Datenbankserver ist nicht erreichbar. Prüfen Sie, ob er läuft und das Netzwerk verbunden ist."),
         QStringLiteral("network request")},
        {"no such database", QStringLiteral("127.0.0.1/%1:%2/fehlt.fdb").arg(server->Port).arg(dir.path()), server->Password,
         QStringLiteral("Die Datenbank ist auf dem Server nicht vorhanden: Prüfen Sie den Datenbanknamen in der Zugriffsdatei."),
         QStringLiteral("fehlt.fdb")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDatabase d;
        d.DriverName = QStringLiteral("INTRBASE");
        d.Params = {QStringLiteral("SERVER NAME=") + c.serverName, QStringLiteral("USER NAME=SYSDBA"),
                    QStringLiteral("PASSWORD=") + c.password};
        const QString message = openFailure(d);
        EXPECT_TRUE(message.startsWith(c.german + EngineWords)) << message.toStdString();
        EXPECT_TRUE(message.contains(c.engine, Qt::CaseInsensitive)) << message.toStdString();
        EXPECT_FALSE(d.Connected());
    }

    // Parameters without the database's name (an access file without its
    // "_Params" section) say what is missing, not that a folder "" is.
    for (const char *driver : {"INTRBASE", "ODBC"}) {
        SCOPED_TRACE(driver);
        TDatabase d;
        d.DriverName = QString::fromLatin1(driver);
        const QString message = openFailure(d);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Für die Datenbank ist kein Datenbankname angegeben"))) << message.toStdString();
        EXPECT_TRUE(message.contains(driver == QByteArray("ODBC") ? QStringLiteral("\"ODBC DSN=\"") : QStringLiteral("\"SERVER NAME=\"")))
            << message.toStdString();
    }

    // A row another program holds: the server's lock conflict, in German.
    good->Open();
    good->execute("CREATE TABLE PEOPLE (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    good->execute("INSERT INTO PEOPLE (ID, NAME) VALUES (1, 'a')");
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", {"-user", "SYSDBA", "-password", server->Password, name});
    ASSERT_TRUE(isql.waitForStarted(10000));
    isql.write("UPDATE PEOPLE SET NAME = 'isql' WHERE ID = 1;\nSELECT 'held' FROM RDB$DATABASE;\nSHELL sleep 1;\nCOMMIT;\nQUIT;\n");
    QByteArray seen;
    for (int i = 0; i < 100 && !seen.contains("held"); ++i) {
        isql.waitForReadyRead(100);
        seen += isql.readAll();
    }
    ASSERT_TRUE(seen.contains("held")) << seen.toStdString();
    try {
        good->execute("UPDATE PEOPLE SET NAME = 'wir' WHERE ID = 1");
        ADD_FAILURE() << "no conflict";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.firstCode(), DBIERR_LOCKED);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Datensatz oder Tabelle ist von einem anderen Benutzer gesperrt.")
                                           + EngineWords))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("update conflicts"))) << e.message().toStdString();
    }
    isql.waitForFinished(10000);
}

TEST(EngineServerMessages, OdbcServerFailuresAreGermanWithTheServersText)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "Qt's ODBC driver is not installed";
    QString whyNot;
    ASSERT_NE(testServer(TTestServerKind::Postgres, &whyNot), nullptr) << whyNot.toStdString();
    struct Case
    {
        const char *what;
        QString dsn;
        QString german;
        QString engine;
    };
    const Case cases[] = {
        {"no such database", postgresOdbcConnection(QStringLiteral("gibtesnicht")),
         QStringLiteral("Die Datenbank ist auf dem Server nicht vorhanden: Prüfen Sie den Datenbanknamen in der Zugriffsdatei."),
         QStringLiteral("gibtesnicht")},
        {"no data source", QStringLiteral("KeineSolcheQuelle"),
         QStringLiteral("Die ODBC-Datenquelle oder ihr Treiber ist nicht eingerichtet (odbc.ini, odbcinst.ini)."),
         QStringLiteral("not found")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDatabase d;
        d.DriverName = QStringLiteral("ODBC");
        d.Params = {QStringLiteral("ODBC DSN=") + c.dsn};
        const QString message = openFailure(d);
        EXPECT_TRUE(message.startsWith(c.german + EngineWords)) << message.toStdString();
        EXPECT_TRUE(message.contains(c.engine, Qt::CaseInsensitive)) << message.toStdString();
    }
}

// The failures a test cannot make on demand, from the texts the servers give.
TEST(EngineServerMessages, TextsOfTheServers)
{
    struct Case
    {
        const char *engine;
        const char *german;
    };
    const Case cases[] = {
        {"I/O error during \"write\" operation for file \"/srv/a.fdb\"\n-Error while trying to write to file\n-No space left on device",
         "Der Datenträger des Datenbankservers ist voll: Die Änderung konnte nicht gespeichert werden."},
        {"could not extend file \"base/16384/16385\": No space left on device",
         "Der Datenträger des Datenbankservers ist voll: Die Änderung konnte nicht gespeichert werden."},
        {"connection rejected by remote interface", "Der Datenbankserver hat die Verbindung abgelehnt."},
        {"Access to database \"/srv/a.fdb\" is denied by server administrator", "Der Datenbankserver hat die Verbindung abgelehnt."},
        {"I/O error during \"open\" operation for file \"/srv/a.fdb\"\n-Error while trying to open file\n-Permission denied",
         "Der Datenbankserver darf die Datenbankdatei nicht öffnen: Zugriff verweigert."},
        {"could not connect to server: Connection refused",
         "Der Datenbankserver ist nicht erreichbar. Prüfen Sie, ob er läuft und das Netzwerk verbunden ist."},
        {"external file could not be opened\n-No such file or directory",
         "Eine Datei der Datenbank ist auf dem Server nicht vorhanden."},
    };
    for (const Case &c : cases) {
        const QString engine = QString::fromUtf8(c.engine);
        EXPECT_EQ(serverCauseText(engine.toLower()), QString::fromUtf8(c.german)) << c.engine;
    }
    EXPECT_EQ(withEngineText(QStringLiteral("Deutsch."), QStringLiteral("lock conflict on no wait transaction\n-deadlock\n")),
              QStringLiteral("Deutsch.\n(Meldung der Datenbank: lock conflict on no wait transaction; deadlock)"));
    EXPECT_EQ(withEngineText(QStringLiteral("Deutsch."), QStringLiteral(" \n")), QStringLiteral("Deutsch."));
}
