#pragma once
// The counter table IDENTNO: one row per counter name (DOCID, TODOID,
// FTIWORDID, tmpDOCID, MACRO_...), the only source of new keys of the
// document database. The drawing of values is TDModul::GetNextId.
#include <QString>

class TDatabase;

// MAX(fieldName) + 1 of the table; 1 when the table is empty, the maximum is
// null or 0, or anything fails.
qint64 GetMaxId(TDatabase &database, const QString &tableName, const QString &fieldName);
qint64 GetMaxId(const QString &databaseName, const QString &tableName, const QString &fieldName);
// MAX(fieldName) of the table; 0 when the maximum is null, empty or 0. Engine
// errors are raised.
qint64 GetMaxValue(TDatabase &database, const QString &tableName, const QString &fieldName);
qint64 GetMaxValue(const QString &databaseName, const QString &tableName, const QString &fieldName);

// Creates IDENTNO and seeds DOCID and TODOID from the maxima of DOCUMENT and
// TODO. A failed CREATE is logged and ends the work; failed seeds are raised.
void CreateIdentTable(TDatabase &database);
// Sets DOCID, TODOID and FTIWORDID from the current maxima (one transaction).
void RepairIdentTable(TDatabase &database);

// One atomic step on the counter row name (found ignoring case): without
// setValue, NEXTID grows by one and the value before is handed out (a missing
// row is made with NEXTID 2 and hands out 1); with setValue, NEXTID becomes
// *setValue (the row made when missing) and *setValue is returned. Runs in a
// write transaction of its own, or inside the caller's when one is active.
// Engine errors are raised: DBIERR_LOCKED (another writer holds the counter)
// and DBIERR_KEYVIOL (another writer has just made the same new row) mean
// "try again". A busy embedded database fails at once, unless waitForLock:
// then the engine waits a moment for the other writer first (as a Firebird
// server always does).
qint32 TakeCounterValue(TDatabase &database, const QString &name, const qint32 *setValue = nullptr,
                        bool waitForLock = false);
// Reserves count values of the counter row name in one write transaction:
// the first value is the higher of NEXTID and floor, NEXTID becomes first +
// count (a missing row is made). Returns the first value. Engine errors are
// raised as by TakeCounterValue (a busy database fails at once).
qint32 TakeCounterRange(TDatabase &database, const QString &name, qint32 count, qint32 floor = 1);
// True for the engine errors of TakeCounterValue that mean "try again".
bool IsCounterBusyError(int engineErrorCode);

// The counter row of a macro counter: "MACRO_" + the name in capitals with
// blanks turned into underscores.
QString MacroCounterName(const QString &name);
