#pragma once
// A data module over a document database with DOCUMENT (the test database of
// DbTest) and an application database with APPL, APPLCMD, APPLEXT and
// TEMPLATE in a folder of its own, both of the test's driver, both open.
#include "foundation/dmodul/tests/dmodultest.h"
#include <QVariantList>

class DocTypesTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    TDModul &dm() { return **m_module; }
    TDatabase &appl() { return dm().DatabaseAppl; }
    // Statements on the application database; the first column of every row.
    void applExec(const QString &sql);
    QVariantList applColumn(const QString &sql);
    // A document type (the other columns stay empty) and a further extension.
    void addType(const QString &name, const QString &docType, const QString &fileExt);
    void addExtension(const QString &type, const QString &ext, bool importActive = false,
                      const QString &importCommand = {}, bool exportActive = false, const QString &exportCommand = {});
    void addCommand(const QString &type, const QString &command);
    void addDocument(int docId, const QString &applName, const QString &fileName, const QString &docType = QStringLiteral("D"));
    // The tables a post of a document touches besides DOCUMENT (counters,
    // protocol, versions, tasks, blobs, full-text index).
    void createSideTables();
    // Reopens the four tables and the document query on the rows as stored.
    void reopen();
    QString applFolder() const { return folder() + QStringLiteral("appl/"); }

private:
    std::unique_ptr<TestDModul> m_module;
};
