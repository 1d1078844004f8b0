#pragma once
// The conversion of a document database of the older layout (a folder of
// table files whose DOCUMENT still has DocImage: key column "Key" (level 3)
// or an auto-increment DOCID (level 4), BOOLEAN, DATE and TIME columns, the
// protocol memo "Protocol") into the current one, started by the data
// module when its document query opens (its host's ConvertDocumentDatabase).
//
// It never leaves a database half converted: exclusive use is held from the
// first change to the last, every change of the database is one
// transaction, and the new description and layout files are written beside
// the old ones ("<name>.qvnew") and put in place only after the commit. An
// opening that finds such files (a program killed between the commit and
// putting them in place) finishes the work when DocImage is gone and drops
// them when it is still there (foundation/dmodul/convertfiles.h).
#include <QString>
#include <QStringList>

class TDatabase;
class TDModul;
class QWidget;

// Converts the open document database; the level found (3, 4, 5), or -1
// when the user cancelled or the database could not be used exclusively.
// The closing list (messages, documents without type) goes to the error
// log and, when not empty, to "Logs/DB_Update.log" of the common files folder.
int ConvertDocumentDatabase(TDModul &dm, QWidget *parent = nullptr);

// A protocol line of the older layout ("[01.02.2000 10:15:00 Meier]: text")
// split into date and time, user and text; false for a line that holds none.
bool SplitProtocolLine(const QString &line, QString &dateTime, QString &user, QString &text);

// Exclusive use of a database for a conversion of its table, asked for again
// while others hold it (their sessions named in the message); false when the
// user gives up. Both conversions take it before their first change.
bool OpenExclusiveForConversion(TDatabase &db, const QString &table);
