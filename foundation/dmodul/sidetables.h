#pragma once
// The side tables of the document database that hang on a document's DOCID:
// versions DOCVERS, protocol DOCPRTCL, rich text DOCBLOBS and tasks TODO. Their
// creation scripts, the protocol writer and the statements that write tasks
// back to an SQL server.
#include "platform/runtime/datetime.h"
#include <QList>
#include <QString>
#include <QStringList>

class TDatabase;
class TQuery;

// A column name as written in a CREATE TABLE statement: an SQL reserved word
// (IsSqlReservedWord) in double quotes, any other name unchanged.
QString SqlColumnName(const QString &driverName, const QString &fieldName);

// Each runs the table's CREATE TABLE statement in database; errors are raised.
void CreateDocVersTable(TDatabase &database);
void CreateDocPrtclTable(TDatabase &database);
void CreateDocBlobsTable(TDatabase &database);
void CreateToDoTable(TDatabase &database);

// The text a protocol line keeps of text: without double quotes and apostrophes.
QString ProtocolLineText(const QString &text);
// Inserts one protocol line through query when [Admin] Protocol is on,
// stamped with moment (0: now). Double quotes and apostrophes are removed
// from text; a failure goes to the error log and is never shown or raised:
// the result is false then, for the caller to keep the line (*unreachable
// tells whether the server could not be reached).
bool AddProtocolEntry(int docId, const QString &text, TQuery &query, TDateTime moment = 0, bool *unreachable = nullptr);
// The same line for each of docIds, all stamped with one moment: on the
// embedded engine one prepared statement whose values but the key are bound
// once (the caller's transaction makes them one commit), elsewhere a line at
// a time through query. A failure goes to the error log once; the keys of
// the lines not written are given back.
QList<int> AddProtocolEntries(const QList<int> &docIds, const QString &text, TQuery &query, TDateTime moment = 0,
                              bool *unreachable = nullptr);

// The statements of UpdateSQLToDo: a task is identified by DOCID and TODOID.
QStringList ToDoModifySql();
QStringList ToDoInsertSql();
QStringList ToDoDeleteSql();

// The condition of the task query that shows a user his own tasks, the tasks
// he created and every task that is not private ("T" marks a private task;
// NULL and anything else count as not private).
QString ToDoVisibilityCondition(const QString &userName);
