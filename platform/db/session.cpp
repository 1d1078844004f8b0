#include "session.h"
#include "database.h"
#include <QDir>
#include <QSqlDatabase>

TSession::~TSession()
{
    Close();
}

TSession &TSession::Default()
{
    // Never destroyed: databases held in static objects may outlive any
    // static session object at program end.
    static TSession *session = new TSession;
    return *session;
}

void TSession::setNetFileDir(const QString &folder)
{
    if (!folder.isEmpty() && !QDir(folder).exists())
        throw EDBEngineError(DBIERR_INVALIDDIR, QStringLiteral("Verzeichnis \"%1\" nicht vorhanden.").arg(folder));
    m_netFileDir = folder;
}

void TSession::setPrivateDir(const QString &folder)
{
    if (!folder.isEmpty() && !QDir(folder).exists())
        throw EDBEngineError(DBIERR_INVALIDDIR, QStringLiteral("Verzeichnis \"%1\" nicht vorhanden.").arg(folder));
    m_privateDir = folder;
}

QStringList TSession::GetDriverNames() const
{
    QStringList names{QStringLiteral("STANDARD")};
    const QStringList qt = QSqlDatabase::drivers();
    if (qt.contains(QStringLiteral("QIBASE")))
        names << QStringLiteral("INTRBASE");
    if (qt.contains(QStringLiteral("QODBC")))
        names << QStringLiteral("ODBC");
    return names;
}

QStringList TSession::GetDriverParams(const QString &driverName) const
{
    switch (TDatabase::driverKindOf(driverName)) {
    case TDriverKind::Standard:
        return {QStringLiteral("PATH="), QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")};
    case TDriverKind::InterBase:
        return {QStringLiteral("SERVER NAME="), QStringLiteral("USER NAME=SYSDBA")};
    case TDriverKind::Other:
    case TDriverKind::Postgres:
        break;
    }
    return {QStringLiteral("ODBC DSN="), QStringLiteral("USER NAME=")};
}

QStringList TSession::GetAliasNames() const
{
    QStringList names;
    for (const TDatabase *db : m_databases)
        if (!db->DatabaseName.isEmpty())
            names << db->DatabaseName;
    return names;
}

TDatabase *TSession::FindDatabase(const QString &databaseName) const
{
    for (TDatabase *db : m_databases)
        if (db->DatabaseName.compare(databaseName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void TSession::Close()
{
    for (TDatabase *db : m_databases)
        db->Close();
}

QString TSession::UserName() const
{
    if (!m_userName.isEmpty())
        return m_userName;
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QStringLiteral("user") : user;
}
