#include "foundation/dmodul/tests/doctypesfixture.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/sidetables.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/tablescripts.h"
#include <QDir>

void DocTypesTest::SetUp()
{
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    CurrCfg = TCurrConfigRec();
    CurrCfg.CommonFilesPath = folder();
    AdminCfg = TAdminCfgRec();
    AdminCfg.ErrorMessage = QStringLiteral("Bitte den Administrator fragen.");
    QStringList lines;
    BuildDocumentTableSql(lines, db(), QStringLiteral("DOCUMENT"));
    db().execute(lines, {}, false);

    m_module = std::make_unique<TestDModul>(db());
    // On SQLite a folder of its own; the server keeps both in one database
    // file (a second file would cost every test its creation).
    QDir().mkpath(applFolder());
    const auto like = makeTestDatabase(driver(), isStandard() ? applFolder() : folder());
    appl().DriverName = like->DriverName;
    appl().Params = like->Params;
    appl().Open();
    ASSERT_TRUE(CreateApplicationTables(appl(), applFolder()));
    dm().DatabaseDoc.Open();
    reopen();
}

void DocTypesTest::TearDown()
{
    m_module.reset();
    DbTest::TearDown();
}

void DocTypesTest::applExec(const QString &sql)
{
    appl().execute(sql);
}

QVariantList DocTypesTest::applColumn(const QString &sql)
{
    QVariantList out;
    TSqlResult q = appl().execute(sql);
    while (q.next())
        out << TDatabase::readValue(q.value(0), ftString).toQVariant();
    return out;
}

void DocTypesTest::addType(const QString &name, const QString &docType, const QString &fileExt)
{
    appl().execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, EXECUTEMODE) VALUES (:N, :D, :E, 'OsDefault')"),
                   {{QStringLiteral("N"), name}, {QStringLiteral("D"), docType}, {QStringLiteral("E"), fileExt}});
}

void DocTypesTest::addExtension(const QString &type, const QString &ext, bool importActive, const QString &importCommand,
                                bool exportActive, const QString &exportCommand)
{
    appl().execute(QStringLiteral("INSERT INTO APPLEXT (APPLNAME, FILEEXT, CMDIMPORTACTIVE, CMDIMPORT, CMDEXPORTACTIVE, "
                                  "CMDEXPORT) VALUES (:N, :E, :IA, :I, :EA, :X)"),
                   {{QStringLiteral("N"), type}, {QStringLiteral("E"), ext},
                    {QStringLiteral("IA"), importActive ? QStringLiteral("T") : QStringLiteral("F")},
                    {QStringLiteral("I"), importCommand},
                    {QStringLiteral("EA"), exportActive ? QStringLiteral("T") : QStringLiteral("F")},
                    {QStringLiteral("X"), exportCommand}});
}

void DocTypesTest::addCommand(const QString &type, const QString &command)
{
    appl().execute(QStringLiteral("INSERT INTO APPLCMD (APPLNAME, COMMANDNAME) VALUES (:N, :C)"),
                   {{QStringLiteral("N"), type}, {QStringLiteral("C"), command}});
}

void DocTypesTest::addDocument(int docId, const QString &applName, const QString &fileName, const QString &docType)
{
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, FILENAME, DOCTYPE) VALUES (:I, :M, :N, :F, :D)"),
                 {{QStringLiteral("I"), docId}, {QStringLiteral("M"), QStringLiteral("Dokument %1").arg(docId)},
                  {QStringLiteral("N"), applName}, {QStringLiteral("F"), fileName}, {QStringLiteral("D"), docType}});
}

void DocTypesTest::createSideTables()
{
    TDatabase &doc = dm().DatabaseDoc;
    CreateDocVersTable(doc);
    CreateToDoTable(doc);
    dm().CreateFtiTables(doc);
    CreateDocPrtclTable(doc);
    CreateDocBlobsTable(doc);
    CreateIdentTable(doc);
}

void DocTypesTest::reopen()
{
    dm().CloseApplDB();
    dm().OpenApplDB();
    dm().DokSQL.Close();
    dm().DokSQL.SQL = {QStringLiteral("SELECT * "), QStringLiteral("FROM DOCUMENT")};
    dm().DokSQL.Open();
}
