#include "capture/dialogs/cad/tests/cadroutefixtures.h"
#include "capture/fulltext/fti.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include <QDir>
#include <QFileInfo>

void CadRouteTest::SetUp()
{
    DocRecordTest::SetUp();
    savedTempPath = TempPath;
    QDir().mkpath(tempFolder());
    TempPath = tempFolder();
    SetWordChars(FtiCfg.IgnoreDigits);
    QDir().mkpath(docFolder());
    createTables();
    if (HasFatalFailure())
        return;
    if (routeColumns)
        for (const char *column : {"TRAAUSDWGID INTEGER", "TraAusUpdate TIMESTAMP", "TRAAUSDOCLIST VARCHAR(200)"})
            db().execute(QStringLiteral("ALTER TABLE DOCUMENT ADD ") + QString::fromLatin1(column));
    openModule();
}

void CadRouteTest::TearDown()
{
    TempPath = savedTempPath;
    DocRecordTest::TearDown();
}

QString CadRouteTest::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = name.startsWith(u'/') ? name : folder() + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(bytes);
    return path;
}

QByteArray CadRouteTest::readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

void CadRouteTest::addType(const QString &name, const QString &extension)
{
    db().execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT) VALUES (:N, 'D', :E)"),
                 {{QStringLiteral("N"), name}, {QStringLiteral("E"), extension}});
}

int CadRouteTest::postDocument(const QString &name, const QString &fileName, const QString &applName)
{
    TQuery &q = (*dm)->DokSQL;
    q.Append();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(name);
    q.FieldByName(QStringLiteral("APPLNAME"))->setAsString(applName);
    q.FieldByName(QStringLiteral("FILENAME"))->setAsString(fileName);
    q.Post();
    return (*dm)->NewDocId;
}

int CadRouteTest::documentsWithFile(const QString &fileName)
{
    return column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE FILENAME = '%1'").arg(fileName)).first().toInt();
}
