#pragma once
// Functions and collations every SQLite connection of the engine gets:
// Unicode-aware UPPER and LOWER (text of any value but null, as SQLite's own),
// qv_upper, the same function as UPPER under the name the indexes on a column
// in capitals use (a program without it cannot write such a table and so
// cannot leave the index behind its rows), LIKE with the engine's case rules
// (case-sensitive, any letter, optional ESCAPE), the collation GERMAN (German
// dictionary order), and qv_fold_match(text, pattern, prefix), the comparison
// without case of QString (equal, or starting with the pattern when prefix is
// not 0) that the datasets' Locate runs on UTF-8 text without converting it.
#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;
class QSqlError;

// The name of the function the indexes on a column in capitals are built on.
inline constexpr char kUpperIndexFunction[] = "qv_upper";

// The sqlite3 handle of an open QSQLITE connection, else nullptr.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// Registers the functions on the connection; false when it is no SQLite one.
bool registerSqliteFunctions(sqlite3 *handle);

// LIKE matching as the functions do it: % any run, _ one character, escape
// character (or null) before a literal % or _.
bool sqlLikeMatch(const QString &pattern, const QString &text, QChar escape = QChar());

// A range of texts in code point order (SQLite's BINARY on UTF-8): low <=
// text < high; an empty high has no upper end.
struct TTextRange
{
    QString low;
    QString high;
};

// The first text after every text that starts with prefix, in code point
// order; empty when there is none (an empty prefix, or one of only U+10FFFF).
QString prefixUpperBound(const QString &prefix);

// Ranges in code point order that together hold every text matching the
// prefix as qv_fold_match(text, prefix, ...) compares: the texts starting
// with one spelling of the prefix's leading letters (each letter in every
// form that folds alike), as many leading letters as give at most maxRanges
// ranges. Ascending and disjoint. Empty when no range helps (an empty prefix,
// a first letter with too many forms, text that is no valid UTF-16).
QList<TTextRange> foldedPrefixRanges(const QString &prefix, int maxRanges);

// The bounds of every text matching the prefix as qv_fold_match(text,
// prefix, 1) compares, in code point order: low is its smallest spelling
// (each letter in its smallest form that folds alike), high the first text
// after every text starting with its largest spelling (empty: none). Empty
// bounds for an empty prefix or text that is no valid UTF-16.
TTextRange foldedPrefixBounds(const QString &prefix);

// Makes the table of the forms of each letter that the spellings above are
// made of: once per program, at their first use otherwise (it scans some
// thousand code points, as long as a few searches take).
void prepareFoldedSpellings();

// The smallest spelling of the prefix (each letter in a form that folds
// alike) whose texts all sort after text in code point order; empty when
// there is none. Walking a sorted column, a text that does not match the
// prefix is skipped together with every text up to that spelling.
QString nextFoldedSpelling(const QString &prefix, const QString &text);

// Whether the UTF-8 text starts with the UTF-8 prefix as qv_fold_match(text,
// prefix, 1) compares.
bool foldedStartsWith(const char *text, int bytes, const QByteArray &prefix);

// Ranges in code point order on the text in capitals (UPPER as the engine
// makes it, per letter) that together hold the capitals of every text
// matching the prefix as qv_fold_match(text, prefix, ...) compares: the
// capitals of each spelling of the prefix's leading letters (every form that
// folds alike, in capitals), as many leading letters as give at most
// maxRanges ranges. Ascending; a range may hold a later one (a letter whose
// capitals are two). Empty when no range helps (see foldedPrefixRanges).
QList<TTextRange> upperPrefixRanges(const QString &prefix, int maxRanges);

// Whether the column of the table sorts by BINARY on UTF-8 text and leads an
// index of that collation, so that a range on it is an index seek in the
// column's order. schema empty: the first database holding the table.
bool sqliteColumnSeekable(sqlite3 *handle, const QString &schema, const QString &table, const QString &column);

// Where an unqualified name of the table finds it, as the engine looks
// (temp first, then main and the attached databases in their order): the
// schema's name and the file that holds it (empty for temp and a database in
// memory). Both empty when no schema has such a table, and when a schema
// could not be read (a file another connection holds while it writes it):
// error, when given, then gets the failure.
struct TSqliteTablePlace
{
    QString schema;
    QByteArray file;
};
TSqliteTablePlace sqliteTablePlace(sqlite3 *handle, const QString &table, QSqlError *error = nullptr);

// Whether the schema (its name as SQLite knows it) holds a table (no view) of
// that name, compared without regard to case in ASCII, as the schema the
// engine holds tells (read now where it had not been), without a statement:
// 1 yes, 0 no (another program may have added it since the engine read the
// schema), -1 the engine could not tell (the schema could not be read, a
// connection writes its file now, or the name has letters beyond ASCII).
int sqliteSchemaHasTable(sqlite3 *handle, const char *schema, const char *table);

// Whether an index of the table leads with the column in capitals
// (qv_upper(column)) and holds every row with a value (no condition, or the
// column or the column in capitals IS NOT NULL), so that a range on
// qv_upper(column) with both conditions is an index seek. schema empty: the first database
// holding the table.
bool sqliteUpperIndexed(sqlite3 *handle, const QString &schema, const QString &table, const QString &column);
