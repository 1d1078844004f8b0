#pragma once
// User-defined columns of DOCUMENT: adding, changing and dropping them.
//
// On STANDARD every change is one transaction of the engine (a rebuild of
// the table, platform/db/restructure.cpp). A server changes a column through
// the temporary column QVTMPFIELD in six steps, each committed on its own
// (Firebird cannot change a text column into a number, nor see a column added
// in a transaction before its commit). So that a failure or a killed program
// never leaves the values only in QVTMPFIELD, the change is written to the
// table QVFIELDCHANGE first, with the step it has reached; the next opening of
// the database (FinishPendingFieldChange) undoes a change that had not yet
// dropped the old column and finishes one that had.
#include "platform/db/database.h"
#include "platform/db/fieldtypes.h"
#include <QString>
#include <functional>

// The name of the temporary column; no user column may have it.
inline constexpr const char *kTempFieldName = "QVTMPFIELD";
// The table that holds a server's field change while it runs.
inline constexpr const char *kFieldChangeTable = "QVFIELDCHANGE";

QString AddFieldSql(const QString &name, const QString &typeText);
// cutTo > 0: the text is cut to that many characters (a smaller text column).
QString CopyFieldSql(const QString &source, const QString &destination, int cutTo = 0);
// The column is put in double quotes when it is a reserved word
// (IsSqlReservedWord), never qualified by the table.
QString DropFieldSql(const QString &name);

// What a field change shows while it runs; every member may be empty.
struct TFieldChangeObserver
{
    // Before each step (1 to 6, then 7 for the end): the window's caption
    // and its top line.
    std::function<void(int step, const QString &caption, const QString &line)> Step;
    // In test mode: each statement before it runs.
    std::function<void(const QString &sql)> ShowSql;
};

// Adds a column to DOCUMENT (exclusive use, raises the engine's error).
void AddDocumentField(TDatabase &db, const QString &name, TFieldType type, int size);
// Drops a column of DOCUMENT (exclusive use).
void DropDocumentField(TDatabase &db, const QString &name);
// Changes name, type and size of a column of DOCUMENT (newName empty: kept).
// Raises the error of the step that failed; the table is then as before
// (or, on a server, finished when the old column was already gone).
void ChangeDocumentField(TDatabase &db, const QString &oldName, const QString &newName, TFieldType type, int size,
                         const TFieldChangeObserver &observer = {});
// The six steps on a server, with the type text of the new column.
bool ChangeFieldBySql(TDatabase &db, const QString &oldName, const QString &newName, const QString &typeText,
                      const TFieldChangeObserver &observer = {});

// Adds the attachment mark MAILATTACHICO (CHAR(1)) of mail documents to
// DOCUMENT when it is missing, with its description "Anlage" (option field,
// main page, visible, not in the search menu) in document.fld and the
// module's list; the document query is closed meanwhile and opened again with
// its text. Raises the engine's error (the query then opened again too).
class TDModul;
bool AddMailAttachIconField(TDModul &dm);

// A change a failed or killed program left in QVFIELDCHANGE is undone or
// finished; true when there was none or it was settled. False (and left for
// a later opening) while another program is connected or a step fails again;
// the reason goes to *why.
bool FinishPendingFieldChange(TDatabase &db, QString *why = nullptr);
