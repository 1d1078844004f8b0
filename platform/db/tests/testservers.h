#pragma once
// The database servers of a test run: a Firebird server and a PostgreSQL
// server, each started once per test program at its first use by the
// supervisor program qv_dbserver (own configuration and data in a temporary
// folder, 127.0.0.1 on a free port), and stopped by it when the test program
// ends in any way, a crash or SIGKILL included. A program a test starts (a
// second program) finds the servers of its parent in the environment and
// uses them.
#include <QString>

struct TTestServer
{
    int Port = 0;
    QString Password;
    QString Version;   // as the supervisor read it at the start
    QString Folder;    // the server's files; removed when it stops
};

enum class TTestServerKind { Firebird, Postgres };

// The running server, started at the first call; nullptr when it cannot run
// here (whyNot receives the reason, for a test's skip message).
const TTestServer *testServer(TTestServerKind kind, QString *whyNot = nullptr);

// Kills the Firebird server of this test program (SIGKILL) and starts it
// again after downMilliseconds; returns at once (false when this program did
// not start the server: a second program uses its parent's).
bool restartFirebirdTestServer(int downMilliseconds);

// A fresh PostgreSQL database of the test server (name: lower case letters and
// digits); the ODBC connection text for it.
QString createPostgresTestDatabase(const QString &name);
QString postgresOdbcConnection(const QString &database);
