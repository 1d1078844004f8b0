#include "docrecfixture.h"

#include "capture/fulltext/ftiwrite.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/sidetables.h"
#include "platform/runtime/paths.h"

#include <QFile>

void DocRecordTest::SetUp()
{
    DbTest::SetUp();
    AdminCfg = TAdminCfgRec();
    CurrCfg = TCurrConfigRec();
    CurrCfg.CommonFilesPath = common.path() + u'/';
    AdminCfg.DefaultFilePath = docFolder();
    AdminCfg.DefaultDocNumber = QStringLiteral("NR-{Doc:DocID}");
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:DocID}");
    CurrentUserName = QStringLiteral("Anna");
    IsAdmin = false;
    InternalTextModified = false;
    QuoteChar = u'\'';
}

void DocRecordTest::TearDown()
{
    dm.reset();
    DbTest::TearDown();
}

void DocRecordTest::createTables()
{
    QStringList lines;
    BuildDocumentTableSql(lines, db(), QStringLiteral("DOCUMENT"));
    db().execute(lines, {}, false);
    CreateToDoTable(db());
    CreateDocVersTable(db());
    CreateDocPrtclTable(db());
    CreateDocBlobsTable(db());
    CreateFtiTables(db());
    ASSERT_TRUE(CreateApplicationTables(db(), folder()));
    db().execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT) VALUES ('Brief', 'D', 'txt')"));
    db().execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT) VALUES ('Notiz', 'O', 'rtf')"));
}

void DocRecordTest::openModule()
{
    dm = std::make_unique<TestDModul>(db());
    TDModul &m = **dm;
    m.DatabaseAppl.DriverName = db().DriverName;
    m.DatabaseAppl.Params = db().Params;
    m.DatabaseDoc.Open();
    m.SetCachedUpdatesByDriver(m.DatabaseDoc);
    m.OpenApplDB();
    m.DokSQL.Open();
}

int DocRecordTest::postNew(const QString &name, const QString &applName, const QString &number)
{
    TQuery &q = (*dm)->DokSQL;
    q.Append();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(name);
    if (TField *f = q.FindField(QStringLiteral("APPLNAME")); f && !applName.isEmpty())
        f->setAsString(applName);
    if (!number.isEmpty())
        q.FieldByName(QStringLiteral("NUMBER"))->setAsString(number);
    q.Post();
    return (*dm)->NewDocId;
}

int DocRecordTest::countRows(const QString &table, int docId)
{
    return column(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DOCID = %2").arg(table).arg(docId)).first().toInt();
}

QString DocRecordTest::documentValue(int docId, const QString &columnName)
{
    const QVariantList v = column(QStringLiteral("SELECT %1 FROM DOCUMENT WHERE DOCID = %2").arg(columnName).arg(docId));
    return v.isEmpty() ? QStringLiteral("<keine Zeile>") : v.first().toString().trimmed();
}

QString DocRecordTest::errorLog() const
{
    QFile f(CurrCfg.CommonFilesPath + QStringLiteral("Error.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
