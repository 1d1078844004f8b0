#include "firebird.h"
#include "dberrors.h"
#include <QHash>
#include <QMutex>
#include <QVarLengthArray>
#include <QStringList>
#include <cstdarg>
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

namespace {

void addText(QByteArray &spb, char tag, const QByteArray &text, bool wide)
{
    spb += tag;
    if (wide) {
        spb += char(text.size() & 0xff);
        spb += char((text.size() >> 8) & 0xff);
    } else {
        spb += char(text.size());
    }
    spb += text;
}

[[noreturn]] void raiseService(const ISC_STATUS *status, const QString &databaseName)
{
    throw EDBEngineError(QList<TDBError>{
        {DBIERR_GENERAL, QStringLiteral("Die Datenbank \"%1\" konnte nicht geprüft werden.").arg(databaseName)},
        {int(status[1] & 0x7fffffff), statusText(status)}});
}

} // namespace

QStringList validateFirebirdDatabase(const QString &databaseName, const QString &user, const QString &password)
{
    // "host/port:path": the service manager of that server and the path there;
    // a plain path: the embedded engine's.
    QString service = QStringLiteral("service_mgr");
    QString path = databaseName;
    if (isFirebirdServerName(databaseName)) {
        const int colon = int(databaseName.indexOf(u':'));
        service = databaseName.left(colon + 1) + service;
        path = databaseName.mid(colon + 1);
    }
    QByteArray attach;
    attach += char(isc_spb_version);
    attach += char(isc_spb_current_version);
    addText(attach, isc_spb_user_name, (user.isEmpty() ? QStringLiteral("SYSDBA") : user).toUtf8(), false);
    if (!password.isEmpty())
        addText(attach, isc_spb_password, password.toUtf8(), false);

    ISC_STATUS_ARRAY status{};
    isc_svc_handle svc = 0;
    const QByteArray serviceName = service.toUtf8();
    if (isc_service_attach(status, 0, serviceName.constData(), &svc, short(attach.size()), attach.constData()))
        raiseService(status, databaseName);
    struct Detach
    {
        isc_svc_handle *h;
        ~Detach()
        {
            ISC_STATUS_ARRAY st{};
            isc_service_detach(st, h);
        }
    } detach{&svc};

    QByteArray start;
    start += char(isc_action_svc_validate);
    addText(start, isc_spb_dbname, path.toUtf8(), true);
    if (isc_service_start(status, &svc, nullptr, short(start.size()), start.constData()))
        raiseService(status, databaseName);

    // The report, line by line; a line naming errors or corruption is a problem.
    QStringList problems;
    const char request[] = {isc_info_svc_line};
    char buffer[4096];
    for (;;) {
        if (isc_service_query(status, &svc, nullptr, 0, nullptr, sizeof request, request, sizeof buffer, buffer))
            raiseService(status, databaseName);
        if (buffer[0] != isc_info_svc_line)
            break;
        const int length = int(isc_vax_integer(buffer + 1, 2));
        if (length == 0)
            break;
        const QString line = QString::fromUtf8(buffer + 3, length).trimmed();
        if (line.contains(QLatin1String("error"), Qt::CaseInsensitive) || line.contains(QLatin1String("corrupt"), Qt::CaseInsensitive))
            problems << line;
    }
    return problems;
}

// ---------------------------------------------------------------------------
// Transaction isolation. Qt's driver starts every transaction without
// parameters (the engine's default: a snapshot). This program's definition of
// isc_start_transaction stands before the client library's (the executables
// export it, see CMakeLists.txt), so the driver's calls come here: a
// transaction on an attachment with a chosen isolation gets its parameters,
// and every transaction goes on to the library through isc_start_multiple.

namespace {

struct TransactionParams
{
    QMutex lock;
    QHash<unsigned, QByteArray> byAttachment;
};

TransactionParams &transactionParams()
{
    static TransactionParams p;
    return p;
}

// The library's description of one database of a transaction.
struct StartEntry
{
    FB_API_HANDLE *database;
    int length;
    const char *params;
};

} // namespace

void setFirebirdTransactionIsolation(unsigned attachment, int level)
{
    QByteArray tpb;
    tpb += char(isc_tpb_version3);
    tpb += char(isc_tpb_write);
    tpb += char(isc_tpb_wait);
    if (level >= 2) {
        tpb += char(isc_tpb_concurrency);
    } else {
        tpb += char(isc_tpb_read_committed);
        tpb += char(isc_tpb_rec_version);
    }
    TransactionParams &p = transactionParams();
    QMutexLocker locker(&p.lock);
    p.byAttachment.insert(attachment, tpb);
}

extern "C" ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS *status, isc_tr_handle *transaction,
                                                               short count, ...)
{
    QVarLengthArray<StartEntry, 4> entries;
    QVarLengthArray<QByteArray, 4> chosen;
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) {
        StartEntry e;
        e.database = va_arg(args, FB_API_HANDLE *);
        e.length = va_arg(args, int);
        e.params = va_arg(args, const char *);
        entries.append(e);
    }
    va_end(args);
    TransactionParams &p = transactionParams();
    {
        QMutexLocker locker(&p.lock);
        for (StartEntry &e : entries) {
            if (e.length != 0 || !e.database)
                continue;
            const auto it = p.byAttachment.constFind(unsigned(*e.database));
            if (it == p.byAttachment.cend())
                continue;
            chosen.append(*it);   // kept alive until the call below
            e.params = chosen.last().constData();
            e.length = int(chosen.last().size());
        }
    }
    return isc_start_multiple(status, transaction, count, entries.data());
}
