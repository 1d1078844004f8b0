// Statements stepped straight through SQLite store what the Qt driver stores
// for the same values, report an engine error as the driver does, and leave
// the statement reset: no lock stays behind a failed or finished run.
#include "platform/db/sqlitestep.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A file database on a connection of its own, a second one beside it.
class SqliteStep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char *name : {"step_a", "step_b"}) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(name));
            db.setDatabaseName(m_dir.path() + QStringLiteral("/step.db"));
            ASSERT_TRUE(db.open());
        }
        QSqlQuery q(a());
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (K INTEGER PRIMARY KEY, V)")));
    }
    void TearDown() override
    {
        for (const char *name : {"step_a", "step_b"}) {
            QSqlDatabase::database(QLatin1String(name), false).close();
            QSqlDatabase::removeDatabase(QLatin1String(name));
        }
    }
    static QSqlDatabase a() { return QSqlDatabase::database(QStringLiteral("step_a")); }
    static QSqlDatabase b() { return QSqlDatabase::database(QStringLiteral("step_b")); }

    // How SQLite holds the value of row k.
    static std::string stored(int k)
    {
        QSqlQuery q(a());
        q.prepare(QStringLiteral("SELECT typeof(V) || ':' || quote(V) FROM T WHERE K = ?"));
        q.addBindValue(k);
        if (!q.exec() || !q.next())
            return "(no row)";
        return q.value(0).toString().toStdString();
    }

    QTemporaryDir m_dir;
};

TEST_F(SqliteStep, BindsEveryValueAsTheDriverDoes)
{
    const QList<QVariant> values{
        QVariant(QMetaType::fromType<QString>()),   // null as the datasets bind it
        QVariant(QString()),
        QVariant(QStringLiteral("")),
        QVariant(QStringLiteral("plain ascii")),
        QVariant(QStringLiteral("Ärger ß € 漢字")),
        QVariant(QString::fromUtf16(u"\U0001F600 outside the basic plane")),
        QVariant(QStringLiteral("Zeile 1\nZeile 2\t")),
        QVariant(42),
        QVariant(qint64(9007199254740993LL)),
        QVariant(true),
        QVariant(1.5),
        QVariant(-0.0),
        QVariant(QByteArray("\x00\xff\x10", 3)),
        QVariant(QByteArray()),
        QVariant(QDateTime(QDate(2024, 1, 31), QTime(13, 45, 7, 250))),
        QVariant(QTime(13, 45)),
        QVariant(QDate(2024, 2, 29)),
    };
    QSqlQuery viaDriver(a());
    ASSERT_TRUE(viaDriver.prepare(QStringLiteral("INSERT INTO T (K, V) VALUES (?, ?)")));
    QSqlQuery direct(a());
    ASSERT_TRUE(direct.prepare(QStringLiteral("INSERT INTO T (K, V) VALUES (?, ?)")));
    sqlite3_stmt *st = sqliteStatementOf(direct);
    ASSERT_NE(st, nullptr);
    for (int i = 0; i < values.size(); ++i) {
        viaDriver.bindValue(0, i);
        viaDriver.bindValue(1, values[i]);
        ASSERT_TRUE(viaDriver.exec());
        ASSERT_EQ(sqliteBindValues(st, {1000 + i, values[i]}), 0);
        QSqlError error;
        ASSERT_EQ(sqliteStepAll(st, {}, &error), 101) << error.databaseText().toStdString();   // SQLITE_DONE
    }
    viaDriver.finish();
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored(1000 + i), stored(i)) << values[i].typeName();
    }
}

TEST_F(SqliteStep, RowsComeAsTheDriverGivesThemAndAnErrorAsItReportsIt)
{
    QSqlQuery fill(a());
    ASSERT_TRUE(fill.exec(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'a'), (2, 2), (3, NULL), (4, x'00'), (5, 2.5), "
                                         "(6, 'ä')")));
    QSqlQuery read(a());
    ASSERT_TRUE(read.prepare(QStringLiteral("SELECT V FROM T WHERE K >= ? ORDER BY K")));
    sqlite3_stmt *st = sqliteStatementOf(read);
    ASSERT_NE(st, nullptr);
    QList<QVariant> direct;
    ASSERT_EQ(sqliteBindValues(st, {1}), 0);
    ASSERT_EQ(sqliteStepAll(st, [&](sqlite3_stmt *s) { direct << sqliteColumnValue(s, 0); }), 101);
    QSqlQuery viaDriver(a());
    ASSERT_TRUE(viaDriver.exec(QStringLiteral("SELECT V FROM T WHERE K >= 1 ORDER BY K")));
    QList<QVariant> driver;
    while (viaDriver.next())
        driver << viaDriver.value(0);
    ASSERT_EQ(direct.size(), driver.size());
    for (int i = 0; i < driver.size(); ++i) {
        EXPECT_EQ(direct[i].typeId(), driver[i].typeId()) << i;
        EXPECT_EQ(direct[i].isNull(), driver[i].isNull()) << i;
        EXPECT_EQ(direct[i], driver[i]) << i;
    }

    // A key taken twice: the engine's code and message, as the driver hands them on.
    QSqlQuery insert(a());
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO T (K, V) VALUES (?, ?)")));
    sqlite3_stmt *ins = sqliteStatementOf(insert);
    ASSERT_EQ(sqliteBindValues(ins, {1, QStringLiteral("again")}), 0);
    QSqlError error;
    const int rc = sqliteStepAll(ins, {}, &error);
    EXPECT_EQ(rc & 0xff, 19);   // SQLITE_CONSTRAINT
    EXPECT_EQ(error.nativeErrorCode(), QString::number(rc));
    EXPECT_TRUE(error.databaseText().contains(QStringLiteral("UNIQUE constraint failed"))) << error.databaseText().toStdString();
    // The same statement runs again at once, with other values.
    ASSERT_EQ(sqliteBindValues(ins, {7, QStringLiteral("neu")}), 0);
    EXPECT_EQ(sqliteStepAll(ins, {}), 101);
    EXPECT_EQ(stored(7), "text:'neu'");
}

TEST_F(SqliteStep, AStatementLeftAfterItsRowsHoldsNoLock)
{
    QSqlQuery fill(a());
    ASSERT_TRUE(fill.exec(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'a'), (2, 'b'), (3, 'c')")));
    QSqlQuery read(a());
    ASSERT_TRUE(read.prepare(QStringLiteral("SELECT V FROM T ORDER BY K")));
    sqlite3_stmt *st = sqliteStatementOf(read);
    int rows = 0;
    // Stopped reading in the middle is no option: every run goes to its end
    // and is reset, so the other connection can write at once.
    ASSERT_EQ(sqliteStepAll(st, [&](sqlite3_stmt *) { ++rows; }), 101);
    EXPECT_EQ(rows, 3);
    QSqlQuery other(b());
    EXPECT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    EXPECT_TRUE(other.exec(QStringLiteral("INSERT INTO T (K, V) VALUES (9, 'z')")));
    EXPECT_TRUE(other.exec(QStringLiteral("COMMIT"))) << other.lastError().text().toStdString();
    // And a statement let go with its connection is no longer handed out.
    read.finish();
    QSqlDatabase::database(QStringLiteral("step_a"), false).close();
    EXPECT_EQ(sqliteStatementOf(read), nullptr);
}

} // namespace
