#pragma once
// Helpers of the dataset tests: a PEOPLE table with a known content and small
// readers of a dataset's rows.
#include "dbfixture.h"
#include "tests/qstringprinter.h"
#include "platform/db/dataset.h"
#include <QList>
#include <ostream>

// PEOPLE (ID INTEGER key, NAME CHAR(40), CITY CHAR(40), AGE INTEGER,
// BORN TIMESTAMP, NOTE memo, FLAG CHAR(1), STATUS CHAR(10) DEFAULT 'neu'),
// rows ID 1..count: NAME "Name<ID>" (two digits), CITY from a fixed list with
// some NULLs, AGE ID * 3 % 50, FLAG "T" for even IDs.
void createPeople(TDatabase &db, int count);
QString cityOf(int id);   // empty for NULL

// The ID column of every row from the current one to EOF.
QList<int> idsToEof(TDataSet &ds, const char *field = "ID");
