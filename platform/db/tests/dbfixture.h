#pragma once
// Shared test fixture of the database layer: every test gets a fresh database
// of its own in a temporary folder, once per driver:
//   STANDARD  - SQLite table files in the folder,
//   INTRBASE  - an embedded Firebird database file "test.fdb" in the folder,
//   INTRBASE through the test run's Firebird server (testservers.h): the
//               same file, named "127.0.0.1/<port>:<folder>/test.fdb",
//   ODBC      - a database of its own on the test run's PostgreSQL server,
//               reached through the ODBC driver (only the suites instantiated
//               with QV_DB_TEST_WITH_POSTGRES).
// A test that cannot run on a driver skips itself naming the reason
// (skipOn...), and the README of platform/db lists it.
// Use TEST_P(YourSuite, ...) with `class YourSuite : public DbTest {};` and
// QV_DB_TEST_ON_ALL_DRIVERS(YourSuite) once per suite.
#include "platform/db/database.h"
#include "platform/db/dberrors.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

enum class TTestDriver { Standard, InterBase, FirebirdServer, Postgres };

// "STANDARD", "INTRBASE" or "ODBC".
QString testDriverName(TTestDriver driver);

// A closed database object configured for a database of that driver in folder
// (for InterBase the file folder/test.fdb, an empty database copied there
// when missing; on the server with the server's SYSDBA password; on PostgreSQL a database named
// after the folder, created when missing).
std::unique_ptr<TDatabase> makeTestDatabase(TTestDriver driver, const QString &folder, TSession *session = nullptr);

// The first engine error code that f raises, 0 when it raises none.
inline int firstCode(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDBEngineError &e) {
        return e.firstCode();
    }
    return 0;
}

// Opening d fails with an engine error whose text contains german, and d
// stays closed.
void expectOpenFailsWith(TDatabase &d, const QString &german);

class DbTest : public ::testing::TestWithParam<TTestDriver>
{
protected:
    void SetUp() override;
    void TearDown() override;

    TDatabase &db() { return *m_db; }
    TTestDriver driver() const { return GetParam(); }
    bool isStandard() const { return GetParam() == TTestDriver::Standard; }
    bool isFirebirdServer() const { return GetParam() == TTestDriver::FirebirdServer; }
    bool isPostgres() const { return GetParam() == TTestDriver::Postgres; }
    QString folder() const { return m_dir.path() + u'/'; }
    // Another connection to the same database (closed).
    std::unique_ptr<TDatabase> secondConnection();
    // Runs a statement and returns the first column of every row.
    QVariantList column(const QString &sql);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDatabase> m_db;
};

// The name of a driver row in test names ("Standard", "InterBase", "FirebirdServer", "Postgres").
std::string testDriverLabel(TTestDriver driver);

#define QV_DB_TEST_ON_ALL_DRIVERS(Suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(Drivers, Suite,                                                                    \
                             ::testing::Values(TTestDriver::Standard, TTestDriver::InterBase,                  \
                                               TTestDriver::FirebirdServer),                                    \
                             [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); })

// The suites that also run on PostgreSQL over ODBC: the three rows above and
// a fourth.
#define QV_DB_TEST_WITH_POSTGRES(Suite)                                                                         \
    INSTANTIATE_TEST_SUITE_P(Drivers, Suite,                                                                    \
                             ::testing::Values(TTestDriver::Standard, TTestDriver::InterBase,                  \
                                               TTestDriver::FirebirdServer, TTestDriver::Postgres),             \
                             [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); })

// Skips a test on PostgreSQL naming the reason (what the engine does not do).
#define QV_SKIP_ON_POSTGRES(reason)                                                                             \
    do {                                                                                                        \
        if (GetParam() == TTestDriver::Postgres)                                                                \
            GTEST_SKIP() << "PostgreSQL: " << (reason);                                                         \
    } while (false)
