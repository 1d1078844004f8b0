#pragma once
// Small operations of the data module that many places share: SQL conditions
// built from field values, the WHERE clause of a statement, the classes of the
// DOCUMENT columns, copying field values between records and lists, the check
// of names against the SQL reserved words, the engine's driver lists, menus
// built from list files and a one-value write into an ini file.
// The dialogs the data module offers (document folder, program file, file
// filters of a document type, file-name patterns) are members of TDModul.
#include "platform/db/fieldtypes.h"
#include <QString>
#include <QStringList>
#include <functional>

class TField;
class TDataSet;
class TSession;
class QDate;
class QFileInfo;
class TStringList;
class QMenu;
class QAction;

// ---- Files

// A file the program-file dialog offers: a folder, an executable file or a
// desktop entry (*.desktop).
bool IsApplicationFile(const QFileInfo &info);

// ---- SQL

// A condition on the field's column for a search value: numbers unquoted
// ("DOCID=17", a decimal comma written as a point: "PRICE=1.5"), strings compared in capitals ("UPPER(NAME)='MAIER'"), LIKE when
// the value holds "_" or "%". A value of a numeric column that is no number is
// quoted like a text, so it can never change the statement.
QString SqlFieldCondition(const TField &field, const QString &value);
// "NAME = 'T'" / "'F'" for CHAR(1) columns, "= 'True'" / "'False'" for boolean
// columns; any other column type is logged and gives an empty condition (no
// condition at all for that field).
QString SqlBooleanCondition(const TField &field, bool state);
QString SqlBooleanCondition(const QString &name, TFieldType type, bool state);
// The rows whose date or timestamp column falls on day, on every engine:
// "(<column> >= 'yyyy-MM-dd' AND <column> < '<next day>')": a timestamp of
// any time of the day is found, and a date column (stored as midnight) too.
QString SqlDayCondition(const QString &column, const QDate &day);
// "*" becomes "%", "?" becomes "_".
QString WildcardsToSql(const QString &pattern);
// The WHERE clause of the statement ("WHERE ..."), up to the next clause
// (GROUP BY, HAVING, UNION, PLAN, ORDER BY, FOR UPDATE, or a further SELECT,
// FROM or WHERE of the statement itself: keywords of sub-selects in
// parentheses do not end it), trimmed; empty when the statement has none.
QString ExtractWhereClause(const QString &sql);

// ---- Columns and records (names compared ignoring case)

bool IsDocumentBaseField(const QString &name);   // built-in column of DOCUMENT
bool IsSystemDocumentField(const QString &name); // set by the program, not by users
bool IsCopyableField(const QString &name);       // copied between records
// Memo, formatted memo, or a string column longer than one character.
bool IsTextField(const TField &field);
// The field is null, its text is empty or its integer value is 0; an error
// while reading counts as true.
bool IsNullOrZero(const TField &field);
// Not empty and only A-Z, a-z, 0-9 and "_".
bool IsValidIdentifier(const QString &name);
// The word is a line of the program folder's "sqlres.txt" (withExtra adds
// RTFTEXT and DOCIMAGE). A missing file is reported and gives false.
bool IsSqlReservedWord(const QString &word, bool withExtra);

// values[name] := text of every non-null column of the current record (all
// columns, or only the copyable ones).
void ReadRecordValues(TDataSet &query, TStringList &values, bool allFields);
// Sets the columns named in the name=value lines (all columns, or only the
// copyable ones; empty values only with includeEmpty). A browsing dataset is
// put into edit state and then posted; one already editing stays so.
void WriteRecordValues(TDataSet &query, const TStringList &values, bool allFields, bool includeEmpty);

// Every column of source that target has too (but skipField and
// auto-increment columns) is assigned to target's column of the same name.
void CopyMatchingFields(TDataSet &source, TDataSet &target, const QString &skipField);

// ---- Engine

// The session's driver names: "STANDARD" and the installed SQL drivers.
void ListDatabaseDrivers(QStringList &strings, TSession *session = nullptr);
// The session's default parameters of the driver, with "PASSWORD=" added when
// withPassword.
void GetDriverParams(const QString &driverName, bool withPassword, QStringList &strings, TSession *session = nullptr);

// ---- Files and lists

// Writes one value into an ini file at once.
void WriteIniString(const QString &fileName, const QString &section, const QString &key, const QString &value);

// One entry of a list file: "caption | value".
struct TListFileEntry
{
    QString Caption;
    QString Value;
};
// The entries of a list file; empty lines and lines beginning with ";" are
// skipped. Raises EInOutError when the file cannot be read.
QList<TListFileEntry> ReadListFile(const QString &fileName, bool trimLines);
// Removes the menu's actions after the first keepCount and adds one per entry
// of the list file: caption, the value as status tip and data; with shortcuts
// the first nine get Ctrl+1 to Ctrl+9. Every action calls onClick with itself.
// Raises EInOutError when the file cannot be read.
void LoadMenuFromListFile(QMenu &menu, int keepCount, const QString &fileName,
                          const std::function<void(QAction &)> &onClick, bool shortcuts);
