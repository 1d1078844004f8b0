#pragma once
// The search for the beginning of a text in capitals, UPPER(col) LIKE 'ABC%',
// made fit for an index on the column in capitals. SQLite never reads a LIKE
// on an expression as a range, so where the column has an index on
// qv_upper(col) (the engine's UPPER under the name of its indexes,
// sqlitefuncs.h) the term gets the range of the texts that start with the
// pattern's fixed beginning:
//   (UPPER(col) LIKE 'ABC%' AND qv_upper(col) >= 'ABC' AND qv_upper(col) < 'ABD')
// Every value the LIKE matches lies in the range, and a null stays a null, so
// the statement finds what it found before; the range only lets SQLite seek.
#include "platform/db/sqltokenizer.h"
#include <QString>
#include <functional>

// The text every match of a LIKE pattern starts with: the pattern's
// characters before its first % or _ that no escape character stands before,
// the escape characters removed.
QString likeFixedPrefix(const QString &pattern, QChar escape = QChar());

// Whether the column (name as written in the statement) has an index on its
// value in capitals.
using TUpperIndexLookup = std::function<bool(const QString &column)>;

// sql with the range added to every "UPPER(col) LIKE 'pattern' [ESCAPE 'c']"
// of a column the lookup names, whose pattern has a fixed beginning and that
// stands as a condition of its own (between AND, OR, NOT, WHERE, brackets and
// the like; an operand of a stronger operator or of BETWEEN stays as it is).
// NOT LIKE, parameters and qualified columns stay as written.
QString addUpperLikeRanges(const QString &sql, bool checkParams, const TUpperIndexLookup &upperIndexed);
// The same on a statement's tokens, whose texts it widens (joinSqlTokens
// makes the statement); false when it added no range.
bool addUpperLikeRanges(QList<TSqlToken> &tokens, const TUpperIndexLookup &upperIndexed);
