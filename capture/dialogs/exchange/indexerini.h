#pragma once
// What the index server reads besides its job table: "indexer.ini" beside
// its program, and the manual jobs an administrator adds to INDEXER.
#include <QString>
#include <QStringList>
#include <QTime>

class TDModul;

// The index-server window's part of "indexer.ini": its time window and the
// databases to index.
struct TIndexerIniWindow
{
    QTime StartTime, StopTime;
    QStringList FtiDBs;
};

// Writes the program's paths, the open document database and the document
// types by extension into fileName (other entries stay). With ask the user
// confirms first. window: the index-server window's values, when it is open.
void WriteIndexerIni(TDModul &dm, const QString &fileName, bool ask, const TIndexerIniWindow *window = nullptr);
// "indexer.ini" beside the client's view of the service program.
QString IndexerIniFileName();
// A job for the index server (201: information into its log, 202: create the
// file named). The values are bound, never written into the statement.
// How long the window waits for the job table another connection holds.
constexpr int JobTablePatienceMs = 10000;

void AddIndexerJob(TDModul &dm, int docId, int operation, int errorCount, const QString &fileName, const QDateTime &postDate);
