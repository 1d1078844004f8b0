#pragma once
// Batch move of rows from a source table (or SELECT statement) of one database
// into a destination table of the same or another database. Append adds the
// rows to an existing table; copy first (re)creates the destination with the
// source's columns and key. A move never stops on a bad row: a row that breaks
// a key counts as a key violation, a row whose values do not fit the
// destination (too long, not convertible, refused by the database) counts as a
// problem; neither row is moved.
#include "database.h"

enum TBatchMode { batAppend, batCopy };

class TBatchMove
{
public:
    TDatabase *SourceDatabase = nullptr;
    QString Source;            // a table name, or a statement starting with SELECT
    TDatabase *DestinationDatabase = nullptr;
    QString Destination;       // a table name
    TBatchMode Mode = batAppend;
    // "DEST=SOURCE" pairs or plain names; empty: columns matched by name.
    QStringList Mappings;

    // Runs the move in one transaction of the destination. Errors of the
    // source or of creating the destination raise EDBEngineError.
    void Execute();

    int MovedCount = 0;
    int KeyViolCount = 0;
    int ProblemCount = 0;
};
