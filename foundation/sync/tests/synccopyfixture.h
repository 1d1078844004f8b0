#pragma once
// A synchronous copy for the tests of the synchronisation run: the open
// document database is the data module's of DocRecordTest (on every driver);
// the copy is an embedded database in a folder of its own, as a laptop has
// it. makeSyncCopy stands in for the real copy of a search: the same tables,
// the rows of DokSQL with SYNCDOCID = DOCID, every existing file below the
// copy's "doc" folder under its absolute name, and the access file with the
// copy's origin (WriteSyncSourceToAccessFile).
#include "foundation/dmodul/tests/docrecfixture.h"
#include "tests/qstringprinter.h"
#include <QVariant>

inline void PrintTo(const QVariant &v, std::ostream *os) { *os << (v.isNull() ? std::string("NULL") : '"' + v.toString().toStdString() + '"'); }
#include <QDateTime>
#include <QTemporaryDir>
#include <memory>

class SyncRunTest : public DocRecordTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Tables with SYNCDOCID and the access file "<copy>/Laptop.qvp".
    void makeSyncCopy();
    QString copyFolder() const { return (CopyRoot.isEmpty() ? m_copy.path() : CopyRoot) + u'/' + CopyName + u'/'; }
    // Where the copies lie (a small disk); empty: a temporary folder of the test.
    QString CopyRoot;
    // The copy's folder below the test's temporary folder: a test that needs
    // several copies names each.
    QString CopyName = QStringLiteral("Laptop");
    QString accessFile() const { return copyFolder() + QStringLiteral("Laptop.qvp"); }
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

    QTemporaryDir m_copy;
    std::unique_ptr<TSession> m_copySession;
};
