#include "dbfixture.h"
#include "platform/db/firebird.h"
#include "testservers.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>

namespace {

// Every test's Firebird database starts as a copy of one empty database made
// once per test program: creating a database costs the engine about a fifth of
// a second, a copy of the closed file next to nothing. The copy is the same
// empty database, made with the same statement.
void copyEmptyFirebirdDatabase(const QString &file)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qv-emptydb-XXXXXX"));
    static const QString empty = [] {
        const QString f = dir.filePath(QStringLiteral("empty.fdb"));
        createFirebirdDatabase(f, QStringLiteral("SYSDBA"), QString());
        return f;
    }();
    if (!QFile::copy(empty, file))
        throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("cannot copy %1 to %2").arg(empty, file));
}

} // namespace

QString testDriverName(TTestDriver driver)
{
    switch (driver) {
    case TTestDriver::Standard:
        return QStringLiteral("STANDARD");
    case TTestDriver::InterBase:
    case TTestDriver::FirebirdServer:
        return QStringLiteral("INTRBASE");
    case TTestDriver::Postgres:
        return QStringLiteral("ODBC");
    }
    return {};
}

std::string testDriverLabel(TTestDriver driver)
{
    switch (driver) {
    case TTestDriver::Standard:
        return "Standard";
    case TTestDriver::InterBase:
        return "InterBase";
    case TTestDriver::FirebirdServer:
        return "FirebirdServer";
    case TTestDriver::Postgres:
        return "Postgres";
    }
    return "?";
}

std::unique_ptr<TDatabase> makeTestDatabase(TTestDriver driver, const QString &folder, TSession *session)
{
    auto db = std::make_unique<TDatabase>(session);
    db->DriverName = testDriverName(driver);
    if (driver == TTestDriver::Standard) {
        db->Params = {QStringLiteral("PATH=") + folder, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                      QStringLiteral("ENABLE BCD=FALSE")};
    } else if (driver == TTestDriver::InterBase) {
        const QString file = QFileInfo(folder + QStringLiteral("/test.fdb")).absoluteFilePath();
        if (!QFileInfo::exists(file))
            copyEmptyFirebirdDatabase(file);
        db->Params = {QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=SYSDBA")};
    } else if (driver == TTestDriver::Postgres) {
        // The folder names its database: second connections and programs a
        // test starts find the same one.
        const QString marker = folder + QStringLiteral("/postgres.database");
        QString name;
        QFile f(marker);
        if (f.open(QIODevice::ReadOnly)) {
            name = QString::fromUtf8(f.readAll()).trimmed();
        } else {
            name = QStringLiteral("qv") + QString::fromLatin1(QCryptographicHash::hash(QFileInfo(folder).absoluteFilePath().toUtf8(),
                                                                                        QCryptographicHash::Sha1)
                                                                  .toHex()
                                                                  .left(20));
            if (const QString failure = createPostgresTestDatabase(name); !failure.isEmpty())
                throw EDBEngineError(DBIERR_GENERAL, failure);
            if (!f.open(QIODevice::WriteOnly) || f.write(name.toUtf8()) <= 0)
                throw EDBEngineError(DBIERR_GENERAL, QStringLiteral("cannot write ") + marker);
        }
        db->Params = {QStringLiteral("ODBC DSN=") + postgresOdbcConnection(name)};
    } else {
        QString whyNot;
        const TTestServer *server = testServer(TTestServerKind::Firebird, &whyNot);
        if (!server)
            throw EDBEngineError(DBIERR_GENERAL, whyNot);
        const QString file = QFileInfo(folder + QStringLiteral("/test.fdb")).absoluteFilePath();
        const QString name = QStringLiteral("127.0.0.1/%1:%2").arg(server->Port).arg(file);
        if (!QFileInfo::exists(file))
            copyEmptyFirebirdDatabase(file);   // the server opens it as it opens one it made
        db->Params = {QStringLiteral("SERVER NAME=") + name, QStringLiteral("USER NAME=SYSDBA"),
                      QStringLiteral("PASSWORD=") + server->Password};
    }
    return db;
}

void DbTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    if ((driver() == TTestDriver::InterBase || driver() == TTestDriver::FirebirdServer)
        && !QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        GTEST_SKIP() << "Qt's IBASE driver is not installed";
    if (driver() == TTestDriver::Postgres && !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "Qt's ODBC driver is not installed";
    QString whyNot;
    if (driver() == TTestDriver::FirebirdServer && !testServer(TTestServerKind::Firebird, &whyNot))
        GTEST_FAIL() << whyNot.toStdString();
    if (driver() == TTestDriver::Postgres && !testServer(TTestServerKind::Postgres, &whyNot))
        GTEST_FAIL() << whyNot.toStdString();
    m_db = makeTestDatabase(driver(), m_dir.path());
    m_db->DatabaseName = QStringLiteral("QVP_Test");
    m_db->Open();
}

void DbTest::TearDown()
{
    m_db.reset();
}

std::unique_ptr<TDatabase> DbTest::secondConnection()
{
    return makeTestDatabase(driver(), m_dir.path());
}

QVariantList DbTest::column(const QString &sql)
{
    QVariantList out;
    TSqlResult q = m_db->execute(sql);
    while (q.next())
        out << q.value(0).toQVariant();
    return out;
}

void expectOpenFailsWith(TDatabase &d, const QString &german)
{
    try {
        d.Open();
        ADD_FAILURE() << "opened";
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(german)) << e.what();
    }
    EXPECT_FALSE(d.Connected());
}
