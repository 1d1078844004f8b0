#pragma once
// A document database with the data module open on it (the data module's
// own fixture), for the title blocks, the route information and its import.
#include "foundation/dmodul/tests/docrecfixture.h"
#include <QByteArray>
#include <QString>

class CadRouteTest : public DocRecordTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes into folder() + name (folders made); returns the path.
    QString writeFile(const QString &name, const QByteArray &bytes);
    QByteArray readFile(const QString &path);
    // Adds a document type for the extension.
    void addType(const QString &name, const QString &extension);
    // A posted document with the file name; its DOCID.
    int postDocument(const QString &name, const QString &fileName, const QString &applName = QStringLiteral("Brief"));
    // Rows of DOCUMENT with the file name.
    int documentsWithFile(const QString &fileName);

    QString tempFolder() const { return folder() + QStringLiteral("tmp/"); }
    QString savedTempPath;
    // DOCUMENT gets TRAAUSDWGID, TraAusUpdate and TRAAUSDOCLIST (set before SetUp).
    bool routeColumns = false;
};
