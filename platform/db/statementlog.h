#pragma once
// The statements the database layer sends to its engines, for code that
// counts round trips (a test, a benchmark): while a TStatementLog lives it
// notes every statement of the watched database, as sent: the datasets' reads
// and writes, execute(), prepared statements, and the begin, commit and
// rollback of transactions (not the engine's own look-ups of table files and
// columns). QV_TRACE_STATEMENTS=1 prints them all with the address of their
// database.
#include <QString>
#include <QStringList>

class TDatabase;

class TStatementLog
{
public:
    // database: the one watched; nullptr: every database of the process (an
    // update thread's connection too).
    explicit TStatementLog(const TDatabase *database = nullptr);
    ~TStatementLog();
    TStatementLog(const TStatementLog &) = delete;
    TStatementLog &operator=(const TStatementLog &) = delete;

    QStringList statements() const;
    int count() const;
    void clear();

private:
    friend void NoteStatement(const TDatabase *database, const QString &sql);
    const TDatabase *m_database;
    QStringList m_statements;
};

// Called by the database layer for each statement it sends.
void NoteStatement(const TDatabase *database, const QString &sql);

// How many statements the layer has prepared on its engines on the calling
// thread since it started: a statement kept prepared and run again counts
// once. Tests count what a series of writes prepares.
qint64 PreparedStatementCount();
// Called by the database layer for each statement it prepares.
void NotePrepared();
