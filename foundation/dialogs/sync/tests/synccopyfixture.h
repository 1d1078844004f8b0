#pragma once
// A synchronous copy for the tests of the synchronisation run: the open
// document database is the data module's of DocRecordTest (on every driver);
// the copy is an embedded database in a folder of its own, as a laptop has
// it, made by the real copy of the current search (CreateSyncDatabase) with
// its access file, as the new-database wizard makes it.
#include "foundation/dmodul/tests/docrecfixture.h"
#include "tests/qstringprinter.h"
#include <QVariant>

inline void PrintTo(const QVariant &v, std::ostream *os) { *os << (v.isNull() ? std::string("NULL") : '"' + v.toString().toStdString() + '"'); }
#include <QDateTime>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// The lines of a run's log that say something was changed or copied.
inline QStringList syncChangeLines(const QString &log)
{
    QStringList lines;
    for (const QString &line : log.split(u'\n'))
        if (line.contains(QStringLiteral("kopiert")) || line.contains(QStringLiteral("aktualisiert")))
            lines << line;
    return lines;
}

class SyncRunTest : public DocRecordTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The copy of DokSQL's search with its access file.
    void makeSyncCopy();
    QString copyFolder() const { return (CopyRoot.isEmpty() ? m_copy.path() : CopyRoot) + u'/' + CopyName + u'/'; }
    // Where the copies lie (a small disk); empty: a temporary folder of the test.
    QString CopyRoot;
    // The copy's folder below the test's temporary folder: a test that needs
    // several copies names each.
    QString CopyName = QStringLiteral("Laptop");
    // Beside the copy's folder, named as it, as the new-database wizard puts it.
    QString accessFile() const { return copyFolder().chopped(1) + QStringLiteral(".qvp"); }
    QString copyDocFolder() const { return copyFolder() + QStringLiteral("doc"); }
    // A connection of its own to the copy (as another program would have), open.
    std::unique_ptr<TDatabase> openCopy();
    // The first column of every row of a statement on the copy.
    QVariantList copyColumn(const QString &sql);

    // A file of the open side with a text and a modification time.
    QString writeFile(const QString &fileName, const QByteArray &content, const QDateTime &modified = {});
    static QByteArray readFile(const QString &fileName);
    // Appends a document of type "Brief" naming fileName (stored as it is).
    int postWithFile(const QString &name, const QString &fileName);
    void addTask(TDatabase &db, int docId, int todoId, const QString &creator, const QString &name, const QString &user = {});

    // The second program of the kill tests (test_syncrunkilled.cpp): one run
    // over all records with the copy's data and the newer file winning,
    // killed at the kill point killAt (tests/killpoint.c) or killAfter
    // milliseconds after its run started (-1: neither); true when it was killed.
    bool runSyncChild(const QString &killAt, int killAfter, QByteArray &output);
    // This test program started again on one test with env; killed (SIGKILL)
    // killAfter milliseconds after it wrote the line "Start" (-1: not
    // killed); true when it was killed. output: what it wrote.
    static bool runChildProgram(const QString &test, const QProcessEnvironment &env, int killAfter, QByteArray &output);
    // The milliseconds a second program wrote as "Dauer: <n> ms" (-1: none).
    static int childDuration(const QByteArray &output);
    // What both sides hold, by names (keys drawn by a killed run may be gone),
    // with the files of both document folders and the engine's checks.
    QStringList bothSides();

    QTemporaryDir m_copy;
    std::unique_ptr<TSession> m_copySession;
    QByteArray m_savedShare;
};
