#pragma once
// Running a statement the Qt SQLite driver prepared straight through SQLite:
// binding and stepping without the driver's bookkeeping (its named-binding
// lists, its row cache, a QVariant per value and again per column). The
// driver still owns the statement: closing the connection finalizes it, so a
// statement held as a prepared QSqlQuery can never outlive its connection.
//
// Values are bound as the driver binds them, and read as it reads them, so
// that a value goes the same way in and out whichever path ran the statement.
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// The pointer a driver hands out as a handle (a connection's "sqlite3*", a
// statement's "sqlite3_stmt*"); null when the handle is of another kind.
template <class T>
T *sqliteDriverHandle(const QVariant &handle, const char *typeName)
{
    if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<T *const *>(handle.constData());
}

// The engine's statement of a prepared QSqlQuery of a SQLite connection;
// null when it has none (not prepared, another driver, or finalized because
// its connection closed).
sqlite3_stmt *sqliteStatementOf(const QSqlQuery &q);

// Binds the values to the statement's parameters 1..n, as the driver would.
// Returns SQLITE_OK or the engine's error code.
int sqliteBindValues(sqlite3_stmt *st, const QList<QVariant> &values);

// Steps the bound statement to its end, handing every result row to row
// (may be empty); afterwards the statement is reset and its values unbound,
// so it holds no lock and no value between runs. Returns SQLITE_DONE, or the
// engine's error code when a step failed (rows handed on before stay; error,
// when given, gets the failure as sqliteStepError makes it).
int sqliteStepAll(sqlite3_stmt *st, const std::function<void(sqlite3_stmt *)> &row, QSqlError *error = nullptr);

// Binds the values and steps the statement to its end (sqliteBindValues,
// then sqliteStepAll): SQLITE_DONE, or the code of the bind or step that
// failed, the statement reset and unbound either way.
int sqliteRun(sqlite3_stmt *st, const QList<QVariant> &values, const std::function<void(sqlite3_stmt *)> &row,
              QSqlError *error = nullptr);

// Prepares the statement on the connection straight through SQLite, binds
// the values (sqliteBindValues), steps it to its end handing every row to row,
// and finalizes it: for the look-ups in the engine's own tables (the schema,
// pragmas), which need none of the driver's bookkeeping. SQLITE_DONE, or the
// code of the prepare, bind or step that failed (error, when given, gets the
// failure in the driver's words).
int sqliteExecRows(sqlite3 *handle, const QString &sql, const QList<QVariant> &values,
                   const std::function<void(sqlite3_stmt *)> &row, QSqlError *error = nullptr);

// The error of a failed step as the driver reports it: the engine's message
// as the database text, its code as the native code.
QSqlError sqliteStepError(sqlite3 *handle, int code);

// A column of the current row as the driver gives it (its default
// precision): integer, double, text, bytes, or a null text.
QVariant sqliteColumnValue(sqlite3_stmt *st, int column);

// Whether the bytes are all ASCII.
bool sqliteAsciiText(const char *text, int bytes);
