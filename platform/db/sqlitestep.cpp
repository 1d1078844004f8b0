#include "platform/db/sqlitestep.h"
#include "platform/db/statementlog.h"
#include "platform/runtime/scopeguard.h"

#include <QDateTime>
#include <QSqlResult>
#include <QTime>
#include <algorithm>
#include <sqlite3.h>

sqlite3_stmt *sqliteStatementOf(const QSqlQuery &q)
{
    return q.result() ? sqliteDriverHandle<sqlite3_stmt>(q.result()->handle(), "sqlite3_stmt*") : nullptr;
}

namespace {

// Null as the driver takes it: a null variant, or one holding a null text,
// byte array or time.
bool isNullForDriver(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime *>(v.constData())->isNull();
    case QMetaType::QTime: return static_cast<const QTime *>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate *>(v.constData())->isNull();
    default: return false;
    }
}

} // namespace

int sqliteBindValues(sqlite3_stmt *st, const QList<QVariant> &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        int rc;
        if (isNullForDriver(v)) {
            rc = sqlite3_bind_null(st, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
            case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
            case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
                rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
                break;
            case QMetaType::Double: case QMetaType::Float:
                rc = sqlite3_bind_double(st, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime:
            case QMetaType::QTime: {
                const QString t = v.typeId() == QMetaType::QTime ? v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"))
                                                                 : v.toDateTime().toString(Qt::ISODateWithMs);
                rc = sqlite3_bind_text16(st, i + 1, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QString: {
                // Text goes in as the UTF-8 the database stores, so SQLite
                // need not translate it while it writes the row.
                const QByteArray bytes = static_cast<const QString *>(v.constData())->toUtf8();
                rc = sqlite3_bind_text(st, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString t = v.toString();
                rc = sqlite3_bind_text16(st, i + 1, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

int sqliteStepAll(sqlite3_stmt *st, const std::function<void(sqlite3_stmt *)> &row, QSqlError *error)
{
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (row)
            row(st);
    // With the statements of sqlite3_prepare_v2 the step's code is the error
    // itself; its message is taken before the reset.
    if (rc != SQLITE_DONE && error)
        *error = sqliteStepError(sqlite3_db_handle(st), rc);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc;
}

int sqliteRun(sqlite3_stmt *st, const QList<QVariant> &values, const std::function<void(sqlite3_stmt *)> &row,
              QSqlError *error)
{
    const int bound = sqliteBindValues(st, values);
    if (bound == SQLITE_OK)
        return sqliteStepAll(st, row, error);
    if (error)
        *error = sqliteStepError(sqlite3_db_handle(st), bound);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return bound;
}

int sqliteExecRows(sqlite3 *handle, const QString &sql, const QList<QVariant> &values,
                   const std::function<void(sqlite3_stmt *)> &row, QSqlError *error)
{
    if (!handle)
        return SQLITE_MISUSE;
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    NotePrepared();
    const int prepared = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &st, nullptr);
    const auto finalize = onScopeExit([st] { sqlite3_finalize(st); });
    if (prepared != SQLITE_OK) {
        if (error)
            *error = QSqlError(QStringLiteral("Unable to execute statement"), QString::fromUtf8(sqlite3_errmsg(handle)),
                               QSqlError::StatementError, QString::number(prepared));
        return prepared;
    }
    return sqliteRun(st, values, row, error);
}

QSqlError sqliteStepError(sqlite3 *handle, int code)
{
    const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(code));
    return QSqlError(QStringLiteral("Unable to fetch row"), message, QSqlError::StatementError, QString::number(code));
}

bool sqliteAsciiText(const char *text, int bytes)
{
    return std::all_of(text, text + bytes, [](char ch) { return (static_cast<unsigned char>(ch) & 0x80) == 0; });
}

QVariant sqliteColumnValue(sqlite3_stmt *st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, c));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default: {
        // ASCII text needs no conversion through UTF-16; other text takes the
        // driver's way, so that it converts invalid UTF-8 alike.
        const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
        const int bytes = sqlite3_column_bytes(st, c);
        if (utf8 && sqliteAsciiText(utf8, bytes))
            return QString::fromLatin1(utf8, bytes);
        return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(st, c)),
                       sqlite3_column_bytes16(st, c) / int(sizeof(QChar)));
    }
    }
}
