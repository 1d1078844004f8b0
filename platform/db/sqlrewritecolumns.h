#pragma once
// The date rewrite of the STANDARD driver, told which columns hold dates: a
// locale date literal becomes ISO text only where it does not meet a column
// of another type, so a document named "31.12.2023" is found as typed.
#include "platform/db/sqltokenizer.h"
#include <QString>
#include <functional>

// What the rewriter knows of a column: a date, time or timestamp column,
// another column, or nothing (no such column, or no column at all: empty name).
enum class TColumnKind { Unknown, DateTime, Other };
using TColumnKindLookup = std::function<TColumnKind(const QString &column)>;

// rewriteStandardSql (sqlrewrite.h), except that a date literal compared with
// a column (=, <>, <, LIKE, BETWEEN, IN, SET col =) or stored into one by an
// INSERT with a column list stays text when columnKind names that column
// Other. Literals elsewhere become ISO text as before.
QString rewriteStandardSql(const QString &sql, bool checkParams, const TColumnKindLookup &columnKind);
// The same on a statement's tokens, whose texts it changes.
void rewriteStandardSql(QList<TSqlToken> &tokens, const TColumnKindLookup &columnKind);
