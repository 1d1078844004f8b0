#pragma once
// The clauses of a plain one-table SELECT, which the lazy cursor rewrites into
// its key, count and page statements.
#include "platform/db/sqltokenizer.h"
#include <QList>
#include <QString>
#include <QStringList>

struct TSelectParts
{
    QString selectList;      // text between SELECT and FROM
    QString tableName;       // the one table, without quotes
    QString tableRef;        // as written (with quotes)
    QString alias;           // empty when none
    QString where;           // without the WHERE keyword; empty when none
    QStringList orderItems;  // ORDER BY expressions without ASC/DESC
    QList<bool> orderDesc;
};

// Splits "SELECT list FROM table [alias] [WHERE ...] [ORDER BY ...]". Returns
// false for anything else (joins, several tables, grouping, aggregates, DISTINCT, unions,
// limits, positional ORDER BY items, NULLS FIRST/LAST, COLLATE, ...).
bool SplitSimpleSelect(const QString &sql, TSelectParts &parts);
// The same on the statement's tokens (positions in sql, as joinSqlTokens sets them).
bool SplitSimpleSelect(const QString &sql, const QList<TSqlToken> &tokens, TSelectParts &parts);
