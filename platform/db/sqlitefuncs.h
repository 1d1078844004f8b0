#pragma once
// Functions and collations every SQLite connection of the engine gets:
// Unicode-aware UPPER and LOWER, LIKE with the engine's case rules (case-
// sensitive, any letter, optional ESCAPE), and the collation GERMAN (German
// dictionary order), and qv_fold_match(text, pattern, prefix), the comparison
// without case of QString (equal, or starting with the pattern when prefix is
// not 0) that the datasets' Locate runs on UTF-8 text without converting it.
#include <QSqlDatabase>

struct sqlite3;

// The sqlite3 handle of an open QSQLITE connection, else nullptr.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// Registers the functions on the connection; false when it is no SQLite one.
bool registerSqliteFunctions(sqlite3 *handle);

// LIKE matching as the functions do it: % any run, _ one character, escape
// character (or null) before a literal % or _.
bool sqlLikeMatch(const QString &pattern, const QString &text, QChar escape = QChar());
