#pragma once
// What the full-text index of a database answers, and how its tables are
// cleared for a rebuild: functions over the document database, which the data
// module's methods of the same names call with its database.
#include <QString>

class TDatabase;

// The condition on DOCID that finds the documents holding the words of text:
// mode "AND" every word, otherwise any of them (FtiCfg.SearchLike: a search
// word stands for every word that begins so). "DOCID=0" when nothing matches;
// else the lowest FtiCfg.MaxResult + 1 document ids, each once. The words are
// bound as values, never written into a statement.
QString BuildFullTextCondition(TDatabase &database, const QString &text, const QString &mode);

// "<pairs> Einträge für <words> Wörter"; "(keine Statistik möglich)" when the
// tables cannot be read.
QString GetFtiStatistics(TDatabase &database);

// "<jobs> Dokumente in Warteschleife" and a line break; when there are jobs,
// "Das älteste Dokument (DocID=<id>) wurde am <date> eingefügt." for the
// first job row; "(keine Statistik möglich)" when the table cannot be read.
QString GetIndexerStatistics(TDatabase &database);

// The words the index holds for one document, as the text the user is shown;
// empty while the update thread runs.
QString GetDocumentWordList(TDatabase &database, int docId);

// Removes one index table for a rebuild: dropped, or emptied when it cannot be
// dropped; nothing when it does not exist. Queries on it must be closed first.
void DropFtiTable(TDatabase &database, const QString &tableName);
