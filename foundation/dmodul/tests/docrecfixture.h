#pragma once
// A document database for the tests of document records: DOCUMENT as the
// program creates it, the side tables that hold rows per document (TODO,
// DOCVERS, DOCPRTCL, DOCBLOBS), the full-text tables, the document-type tables
// with two types, and a data module whose DokSQL is open on it, with the
// cached updates of the driver (the module's own placeholder objects see its
// datasets). Settings and program-wide values are reset.
#include "dmodultest.h"
#include "platform/dialogs/dialogtesting.h"
#include <QTemporaryDir>

class DocRecordTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the tables; extraDocumentColumns are added to DOCUMENT after its own.
    void createTables();
    // The module, its databases opened, DokSQL and ApplTable open.
    void openModule();
    // Appends and posts a document; returns its DOCID.
    int postNew(const QString &name, const QString &applName = QStringLiteral("Brief"),
                const QString &number = QString());
    // Rows of a table for one document.
    int countRows(const QString &table, int docId);
    QString documentValue(int docId, const QString &column);
    QString errorLog() const;

    QString docFolder() const { return folder() + QStringLiteral("docs/"); }

    std::unique_ptr<TestDModul> dm;
    ErrorRecorder errors;
    QTemporaryDir common;
};
