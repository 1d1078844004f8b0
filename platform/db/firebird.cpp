#include "firebird.h"
#include "dberrors.h"
#include <ibase.h>

namespace {

QString statusText(const ISC_STATUS *status)
{
    QStringList parts;
    char buf[1024];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        parts << QString::fromLocal8Bit(buf);
    return parts.join(QStringLiteral(" - "));
}

QByteArray quoted(const QString &s)
{
    QString t = s;
    t.replace(u'\'', QStringLiteral("''"));
    return '\'' + t.toUtf8() + '\'';
}

} // namespace

bool isFirebirdServerName(const QString &name)
{
    if (name.startsWith(u'/'))
        return false;
    const int colon = int(name.indexOf(u':'));
    return colon > 1;   // "C:\..." (a drive letter) is no host
}

void createFirebirdDatabase(const QString &databaseName, const QString &user, const QString &password, int pageSize)
{
    QByteArray sql = "CREATE DATABASE " + quoted(databaseName);
    if (!user.isEmpty())
        sql += " USER " + quoted(user);
    if (!password.isEmpty())
        sql += " PASSWORD " + quoted(password);
    sql += " PAGE_SIZE " + QByteArray::number(pageSize) + " DEFAULT CHARACTER SET UTF8";

    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr);
    if (status[0] == 1 && status[1]) {
        const QString msg = statusText(status);
        throw EDBEngineError(QList<TDBError>{
            {DBIERR_GENERAL, QStringLiteral("Datenbank \"%1\" konnte nicht erstellt werden.").arg(databaseName)},
            {int(status[1] & 0x7fffffff), msg}});
    }
    isc_detach_database(status, &db);
}
