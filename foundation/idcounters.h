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

// The counter row of a macro counter: "MACRO_" + the name in capitals with
// blanks turned into underscores.
QString MacroCounterName(const QString &name);
