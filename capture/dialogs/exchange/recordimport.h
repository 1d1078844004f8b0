#pragma once
// The records of another table appended to the open document table DOCUMENT
// under document numbers reserved for them on the shared counter: the source
// copied into a temporary table with the extra number field QVTEMPDOCID, the
// range reserved in one step, the rows numbered, then appended with their
// protocol lines in one transaction, and the new documents indexed.
#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDModul;

// A folder of table files opened as a database of its own (alias: the
// start of its name in the session).
std::unique_ptr<TDatabase> OpenTableFolder(TSession &session, const QString &folder, const char *alias);

// A table file opened for reading: its folder as a database of table files,
// its name (without ".db"/".dbf") as the table. Errors of the engine (no such
// table, a file that is no table) are raised with its German message.
class TImportSource
{
public:
    TImportSource(TSession &session, const QString &fileName);
    ~TImportSource();

    QString TableName() const { return m_table; }
    TDatabase &Database() { return *m_database; }
    QStringList FieldNames();
    int RecordCount();

private:
    std::unique_ptr<TDatabase> m_database;
    QString m_table;
};

// The open document database's own DOCUMENT table (the file itself, by
// whatever name it is reached).
bool IsOpenDocumentTable(TDModul &dm, const QString &fileName);

class TRecordImport
{
public:
    explicit TRecordImport(TDModul &dm) : m_dm(dm) {}

    QString SourceFile;
    // "DESTINATION=SOURCE" lines; DOCID is always numbered by the import.
    QStringList Mappings;
    // Each step's text before it runs (the window shows it and pauses).
    std::function<void(const QString &text)> OnStep;

    // Runs every step. Engine errors are raised after the temporary table is
    // removed and the count line is logged; a reservation the user gave up
    // returns false with nothing imported.
    bool Execute();

    // Indexes the documents of the reserved range (the document query shows
    // them while it runs and is closed afterwards).
    void IndexImportedDocuments();

    qint32 First = 0;   // the first reserved number
    int Read = 0;       // rows read from the source
    int Stored = 0;     // rows appended to DOCUMENT

private:
    void step(const QString &text)
    {
        if (OnStep)
            OnStep(text);
    }
    void appendWithProtocol(TDatabase &temp, const QString &tempTable);
    TDModul &m_dm;
    int m_reserved = 0;   // rows of the temporary table, each with a number
};
