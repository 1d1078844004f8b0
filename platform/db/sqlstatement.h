#pragma once
// Statements and their results, the way code above the engine talks SQL.
//
//  TSqlResult: the rows of one executed statement, read forward only. Values
//   come as Variants (SQL NULL as Null); the column descriptions as field
//   definitions. A statement that writes reports the rows it touched.
//  TSqlStatement: a statement prepared once for a database's driver and run
//   many times; its ":NAME" parameters (or "?" marks) are bound by position or
//   by name. Errors raise EDBEngineError with the engine's code.
#include "platform/db/fieldtypes.h"
#include "platform/runtime/variant.h"
#include <QStringList>
#include <QVariant>
#include <memory>

class TDatabase;
class QSqlQuery;

class TSqlResult
{
public:
    TSqlResult();   // no rows
    ~TSqlResult();
    TSqlResult(TSqlResult &&) noexcept;
    TSqlResult &operator=(TSqlResult &&) noexcept;

    // Moves to the next row; false after the last one.
    bool next();
    // A column of the current row by position or by name (ignoring case);
    // Empty when there is no such column or no current row.
    Variant value(int column) const;
    Variant value(const QString &fieldName) const;
    int fieldCount() const;
    // Names and types of the columns (declared types where a column comes
    // from a table column, else from the values' kind).
    TFieldDefs fieldDefs() const;
    // Rows an INSERT, UPDATE or DELETE changed; -1 when not known.
    int rowsAffected() const;
    // Lets go of the rows before the result ends (on STANDARD a reading
    // statement holds the table file's lock until then).
    void finish();

private:
    friend class TDatabase;
    friend class TSqlStatement;
    friend class TBatchMove;
    TSqlResult(std::shared_ptr<QSqlQuery> query, const TDatabase *db, QString preparedSql);
    QSqlQuery &query() const;

    struct Data;
    std::unique_ptr<Data> d;
};

class TSqlStatement
{
public:
    // Prepares sql for the driver of db (opened when closed). checkParams:
    // ":NAME" marks a parameter; off: colons are text and only "?" marks bind.
    TSqlStatement(TDatabase &db, const QString &sql, bool checkParams = true);
    ~TSqlStatement();
    TSqlStatement(const TSqlStatement &) = delete;
    TSqlStatement &operator=(const TSqlStatement &) = delete;

    // Parameters in order of appearance; a value stays bound until replaced.
    int paramCount() const;
    void bindValue(int index, const QVariant &value);
    // All parameters of that name (ignoring case); EDatabaseError when none.
    void bindValue(const QString &name, const QVariant &value);

    // Runs the statement with the bound values. The result is valid until the
    // statement runs again or ends.
    TSqlResult execute();

private:
    struct Data;
    std::unique_ptr<Data> d;
};
