#pragma once
// A data module over a document database with DOCUMENT, IDENTNO and the
// full-text tables, the full-text settings at their defaults (mode 1, words of
// four letters and more, no digits) and a common files folder of its own, so
// the error log and the stop-word and extension lists can be read and written.
#include "dmodultest.h"
#include "tests/qstringprinter.h"
#include <QStringList>
#include <optional>
#include <ostream>

class FtiDModulTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TDModul &dm() { return **m_dm; }
    // Adds a document row by SQL; values are "COLUMN=value" pairs.
    void addDocument(int docId, const QStringList &values);
    // (Re)opens DokSQL on all documents, ordered by DOCID.
    void openDocuments();
    // "word:docid" of every pair, sorted; without the words of the test's
    // folder, which every file name in it brings along.
    QStringList pairs();
    QString errorLog() const;
    void writeFile(const QString &name, const QByteArray &bytes);
    // Runs events until the update thread has ended; false after 30 s.
    bool waitForThreadEnd();
    // Keeps producers from starting an update thread, so the queued work can be
    // looked at; takeQueue lets them start one again.
    void holdQueue();
    // The queued work as "op:docid:word", taken out of the queue.
    QStringList takeQueue();

private:
    std::optional<TestDModul> m_dm;
    QString m_savedCommon;
};
