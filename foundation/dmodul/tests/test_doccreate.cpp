// Creating a document database: the tables in their order, the document
// table from the open database, an administrator's script or the built-in
// script, the description files of the new folder, a failing table, the
// private scratch table TEMPDOC and the export of the field descriptions.
#include "dmodultest.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/sidetables.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/tablescripts.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QTemporaryDir>

namespace {

class DocCreate : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        savedCurr = CurrCfg;
        savedProgram = ProgramPath;
        savedShare = qgetenv("QUARVO_SHARE_DIR");
        CurrCfg = TCurrConfigRec();
        CurrCfg.CommonFilesPath = dir.path() + QStringLiteral("/common/");
        ForceDirectories(CurrCfg.CommonFilesPath);
        ProgramPath = dir.path() + QStringLiteral("/program/");
        ForceDirectories(ProgramPath);
        qputenv("QUARVO_SHARE_DIR", QFile::encodeName(dir.path() + QStringLiteral("/share")));
        ForceDirectories(ShareFolder());
        TestMode = false;
        dm = std::make_unique<TestDModul>(db());
    }
    void TearDown() override
    {
        dm.reset();
        TestMode = false;
        CurrCfg = savedCurr;
        ProgramPath = savedProgram;
        savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", savedShare);
        DbTest::TearDown();
    }
    TDModul &m() { return *dm->module; }
    QString newFolder() const { return dir.path() + QStringLiteral("/neu/"); }
    // The module's document database holds DOCUMENT and is open on it.
    void openSourceDatabase(const QStringList &extraColumns = {})
    {
        QStringList sql;
        BuildDocumentTableSql(sql, db(), QStringLiteral("DOCUMENT"));
        for (const QString &c : extraColumns)
            sql.insert(sql.size() - 2, QStringLiteral("  ") + c + u',');
        db().execute(sql, {}, false);
        CurrCfg.DocDbPath = folder();
        m().DokSQL.Open();
    }
    QStringList columnsOf(TDatabase &database, const QString &table)
    {
        QStringList names;
        for (const TFieldDef &d : database.fieldDefsOf(table))
            names << d.Name.toUpper();
        return names;
    }

    QTemporaryDir dir;
    std::unique_ptr<TestDModul> dm;
    TCurrConfigRec savedCurr;
    QString savedProgram;
    QByteArray savedShare;
};
QV_DB_TEST_WITH_POSTGRES(DocCreate);

TEST_P(DocCreate, EmptyFolderGetsEveryTableInItsOrder)
{
    ForceDirectories(newFolder());
    auto target = makeTestDatabase(driver(), newFolder());
    target->Open();
    QStringList seen;
    QList<QStringList> newPerStep;
    testHost(m()).OnCreationStep = [&] {
        QStringList now = target->GetTableNames();
        QStringList fresh;
        for (const QString &t : now)
            if (!seen.contains(t))
                fresh << t;
        seen = now;
        newPerStep << fresh;
    };
    DialogAnswerer dialogs;
    ASSERT_TRUE(m().CreateDocumentDatabase(*target, newFolder()));
    EXPECT_TRUE(dialogs.requests().isEmpty()) << qPrintable(dialogs.texts().join(u'\n'));
    const QList<QStringList> expected{{"DOCUMENT"}, {"DOCVERS"}, {"TODO"}, {"FTIWID", "FTIWORD", "INDEXER"}, {}, {},
                                      {"DOCPRTCL"}, {"DOCBLOBS"}, {"IDENTNO"}, {}, {}, {}, {}};
    EXPECT_EQ(newPerStep, expected);
    // The built-in script; counters seeded; field descriptions from the new table.
    EXPECT_EQ(columnsOf(*target, QStringLiteral("DOCUMENT")).size(), 19);
    TSqlResult q = target->execute(QStringLiteral("SELECT IDNAME, NEXTID FROM IDENTNO ORDER BY IDNAME"));
    QStringList counters;
    while (q.next())
        counters << q.value(0).toString().trimmed() + u'=' + q.value(1).toString();
    EXPECT_EQ(counters, (QStringList{"DOCID=1", "TODOID=1"}));
    TQvDBFields fields;
    ASSERT_TRUE(fields.LoadFromFile(newFolder() + QStringLiteral("document.fld")));
    EXPECT_EQ(fields.Count(), 19);
    EXPECT_TRUE(fields.GetDBField(QStringLiteral("PROJECT")));
    EXPECT_FALSE(FileExists(newFolder() + QStringLiteral("document.lay")));
}

TEST_P(DocCreate, TestModeCancelOverAnExistingDocumentTableSeedsFromIt)
{
    db().execute(QStringLiteral("CREATE TABLE DOCUMENT (DOCID INTEGER NOT NULL, NAME CHAR(20), PRIMARY KEY (DOCID))"));
    for (int id : {3, 41, 17})
        db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (%1, 'x')").arg(id));
    TestMode = true;
    DialogAnswerer dialogs({mrCancel});
    ASSERT_TRUE(m().CreateDocumentDatabase(db(), folder()));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Dokumenttabelle erzeugen:\nCREATE TABLE ")));
    EXPECT_EQ(columnsOf(db(), QStringLiteral("DOCUMENT")), (QStringList{"DOCID", "NAME"}));
    for (const char *t : {"DOCVERS", "TODO", "FTIWORD", "FTIWID", "INDEXER", "DOCPRTCL", "DOCBLOBS", "IDENTNO"})
        EXPECT_TRUE(db().TableExists(QString::fromLatin1(t))) << t;
    EXPECT_EQ(column(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'DOCID'")).first().toInt(), 42);
    EXPECT_EQ(column(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'TODOID'")).first().toInt(), 1);
}

TEST_P(DocCreate, FailingTableStopsWithItsNameAndCopiesNothing)
{
    WriteTextFile(ShareFolder() + QStringLiteral("sqlres.txt"), QStringLiteral("SELECT\n"));
    openSourceDatabase();
    WriteTextFile(folder() + QStringLiteral("DOCUMENT.ini"), QStringLiteral("[FieldCaptions]\n"));
    ForceDirectories(newFolder());
    auto target = makeTestDatabase(driver(), newFolder());
    target->execute(QStringLiteral("CREATE TABLE DOCPRTCL (DOCID INTEGER)"));
    DialogAnswerer dialogs({mrOk});
    EXPECT_FALSE(m().CreateDocumentDatabase(*target, newFolder()));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Fehler beim Erstellen der Tabelle: DOCPRTCL\nMeldung:\n\n")))
        << qPrintable(dialogs.texts().first());
    for (const char *t : {"DOCUMENT", "DOCVERS", "TODO", "FTIWORD", "FTIWID", "INDEXER"})
        EXPECT_TRUE(target->TableExists(QString::fromLatin1(t))) << t;
    EXPECT_FALSE(target->TableExists(QStringLiteral("DOCBLOBS")));
    EXPECT_FALSE(FileExists(newFolder() + QStringLiteral("DOCUMENT.ini")));
}

TEST_P(DocCreate, OpenDatabaseGivesItsColumnsAndDescriptionFiles)
{
    WriteTextFile(ShareFolder() + QStringLiteral("sqlres.txt"), QStringLiteral("SELECT\nDATE\nORDER\n"));
    openSourceDatabase({QStringLiteral("KUNDE CHAR(40)"), QStringLiteral("\"DATE\" CHAR(10)")});
    const struct { const char *source, *target; } files[] = {
        {"DOCUMENT.lay", "document.lay"}, {"document.fld", "document.fld"},
        {"DOCUMENT.ini", "DOCUMENT.ini"}, {"document.fvl", "document.fvl"}};
    for (const auto &f : files)
        WriteTextFile(folder() + QLatin1String(f.source), QStringLiteral("Inhalt von ") + QLatin1String(f.source));
    // A file of the new folder is overwritten.
    ForceDirectories(newFolder());
    WriteTextFile(newFolder() + QStringLiteral("DOCUMENT.ini"), QStringLiteral("alt"));
    auto target = makeTestDatabase(driver(), newFolder());
    DialogAnswerer dialogs;
    ASSERT_TRUE(m().CreateDocumentDatabase(*target, newFolder()));
    EXPECT_TRUE(dialogs.requests().isEmpty()) << qPrintable(dialogs.texts().join(u'\n'));
    QStringList expected = columnsOf(db(), QStringLiteral("DOCUMENT"));
    EXPECT_EQ(columnsOf(*target, QStringLiteral("DOCUMENT")), expected);
    EXPECT_TRUE(expected.contains(QStringLiteral("KUNDE")));
    EXPECT_TRUE(expected.contains(QStringLiteral("DATE")));
    EXPECT_EQ(target->primaryKeyOf(QStringLiteral("DOCUMENT")), QStringList{"DOCID"});
    for (const auto &f : files)
        EXPECT_EQ(ReadTextFile(newFolder() + QLatin1String(f.target)), QStringLiteral("Inhalt von ") + QLatin1String(f.source))
            << f.target;
}

TEST_P(DocCreate, ScriptOfTheCommonFilesFolderReplacesTheBuiltInOne)
{
    WriteTextFile(CurrCfg.CommonFilesPath + QStringLiteral("newdocumenttable.sql"),
                  QStringLiteral("CREATE TABLE DOCUMENT (DOCID INTEGER NOT NULL, AKTE CHAR(12), PRIMARY KEY (DOCID))"));
    DialogAnswerer dialogs({mrOk});
    m().CreateDocumentTable(db(), QStringLiteral("DOCUMENT"));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().first(), QStringLiteral("SQL-Skript für die neue Dokumentdatenbank wird aus \"")
                                           + CurrCfg.CommonFilesPath + QStringLiteral("newdocumenttable.sql\" geladen!"));
    EXPECT_EQ(columnsOf(db(), QStringLiteral("DOCUMENT")), (QStringList{"DOCID", "AKTE"}));
}

TEST(DocCreateNames, ReservedWordsAreQuoted)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("QUARVO_SHARE_DIR");
    qputenv("QUARVO_SHARE_DIR", QFile::encodeName(dir.path()));
    WriteTextFile(ShareFolder() + QStringLiteral("sqlres.txt"), QStringLiteral("SELECT\r\nDate\n"));
    struct Case { const char *driver, *name, *expected; };
    const Case cases[] = {
        {"STANDARD", "date", "\"date\""}, {"INTRBASE", "DATE", "\"DATE\""}, {"MSSQL", "Select", "\"Select\""},
        {"STANDARD", "KUNDE", "KUNDE"},  {"INTRBASE", "RTFTEXT", "RTFTEXT"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqlColumnName(QString::fromLatin1(c.driver), QString::fromLatin1(c.name)), QString::fromLatin1(c.expected));
    saved.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", saved);
}

TEST_P(DocCreate, TempDocHasTheDocumentColumnsAndItsOwnNumbers)
{
    openSourceDatabase({QStringLiteral("KUNDE CHAR(40)")});
    CreateToDoTable(m().DatabaseDoc);
    CreateIdentTable(m().DatabaseDoc);
    TSession &session = m().Session();
    const QString priv = dir.path() + QStringLiteral("/privat/");
    ForceDirectories(priv);
    session.setPrivateDir(priv);
    m().TableTmp.Open();
    EXPECT_TRUE(FileExists(priv + QStringLiteral("TEMPDOC.DB")) || FileExists(priv + QStringLiteral("tempdoc.db")));
    EXPECT_EQ(m().TableTmp.FieldNames(), m().DokSQL.FieldNames());
    for (int i = 0; i < 2; ++i) {
        m().TableTmp.Append();
        m().TableTmp.FieldByName(QStringLiteral("KUNDE"))->setAsString(QStringLiteral("Meier"));
        m().TableTmp.Post();
    }
    m().TableTmp.First();
    EXPECT_EQ(m().TableTmp.FieldByName(QStringLiteral("DOCID"))->AsInteger(), 1);
    m().TableTmp.Next();
    EXPECT_EQ(m().TableTmp.FieldByName(QStringLiteral("DOCID"))->AsInteger(), 2);
    EXPECT_TRUE(ReadTextFile(CurrCfg.CommonFilesPath + QStringLiteral("Error.log")).contains(priv + QStringLiteral("TEMPDOC erzeugt")));
    m().TableTmp.Close();
}

// A counter that cannot be drawn (here a counter table without NEXTID) never
// gives a scratch row the number -1: the post is abandoned after the message.
TEST_P(DocCreate, TempDocRowWithoutANumberIsNotPosted)
{
    openSourceDatabase({QStringLiteral("KUNDE CHAR(40)")});
    m().DatabaseDoc.execute(QStringLiteral("CREATE TABLE IDENTNO (IDNAME CHAR(50) NOT NULL, OTHER INTEGER, PRIMARY KEY (IDNAME))"));
    const QString priv = dir.path() + QStringLiteral("/privat/");
    ForceDirectories(priv);
    m().Session().setPrivateDir(priv);
    m().TableTmp.Open();
    DialogAnswerer dialogs({mrOk});
    m().TableTmp.Append();
    m().TableTmp.FieldByName(QStringLiteral("KUNDE"))->setAsString(QStringLiteral("Meier"));
    EXPECT_THROW(m().TableTmp.Post(), EAbort);
    m().TableTmp.Cancel();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Fehler beim Speichern von tmpDOCID in Tabelle IDENTNO")));
    m().TableTmp.Close();
    m().TableTmp.Open();
    EXPECT_TRUE(m().TableTmp.IsEmpty());
    m().TableTmp.Close();
}

TEST_P(DocCreate, TempDocThatCannotBeMadeIsReported)
{
    openSourceDatabase();
    // Another program instance already made TEMPDOC in the same private folder.
    const QString priv = dir.path() + QStringLiteral("/geteilt/");
    ForceDirectories(priv);
    m().Session().setPrivateDir(priv);
    m().CreateTempDocTable();
    DialogAnswerer dialogs({mrOk});
    m().CreateTempDocTable();
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Tabelle TEMPDOC konnte in \"") + priv
                                                   + QStringLiteral("\" nicht erzeugt werden.\nStellen Sie sicher")))
        << qPrintable(dialogs.texts().first());
    EXPECT_EQ(dialogs.requests().first().helpContext, 1984);
}

TEST_P(DocCreate, ExportedFieldDescriptionsAskBeforeOverwriting)
{
    openSourceDatabase({QStringLiteral("KUNDE CHAR(40)")});
    {
        DialogAnswerer dialogs;
        m().ExportFieldDescriptions();
        EXPECT_TRUE(dialogs.requests().isEmpty());
    }
    TMemIniFile ini(folder() + QStringLiteral("DOCUMENT.ini"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("FieldCaptions")).size(), 20);
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("FieldCaptions"), QStringLiteral("KUNDE")));
    TQvDBFields fields;
    ASSERT_TRUE(fields.LoadFromFile(folder() + QStringLiteral("document.fld")));
    EXPECT_EQ(fields.Count(), 20);

    WriteTextFile(folder() + QStringLiteral("document.fld"), QStringLiteral("[NAME]\n"));
    DialogAnswerer dialogs({mrYes, mrNo});
    m().ExportFieldDescriptions();
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Die INI-Datei \"") + folder()
                                              + QStringLiteral("DOCUMENT.ini\" ist bereits vorhanden.\nSoll sie überschrieben werden?")));
    EXPECT_TRUE(dialogs.texts()[1].startsWith(QStringLiteral("Die Feldbeschreibungsdatei \"")));
    EXPECT_EQ(ReadTextFile(folder() + QStringLiteral("document.fld")), QStringLiteral("[NAME]\n"));
}

} // namespace

namespace {

class DemoDocuments : public DocCreate
{
protected:
    void prepare()
    {
        ASSERT_TRUE(m().CreateDocumentDatabase(db(), folder()));
        ASSERT_TRUE(CreateApplicationTables(db(), folder()));
        for (const char *row : {"'PDF-Dokument', 'D', 'pdf'", "'Web', 'W', 'url'"})
            db().execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, DV) VALUES (%1, 'D')").arg(QLatin1String(row)));
        m().DatabaseAppl.DriverName = db().DriverName;
        m().DatabaseAppl.Params = db().Params;
        m().OpenApplDB();
        CurrCfg.DocDbPath = folder();
        m().DokSQL.Open();
        if (!m().DokSQL.BeforePost)   // numbering of new rows where the module has none yet
            m().DokSQL.BeforePost = [this](TDataSet &ds) {
                if (ds.FieldByName(QStringLiteral("DOCID"))->IsNull())
                    ds.FieldByName(QStringLiteral("DOCID"))->setAsInteger(m().GetNextId(QStringLiteral("DOCID")));
            };
        const QString samples = dir.path() + QStringLiteral("/share/doc/");
        ForceDirectories(samples);
        for (const char *f : {"handbuch.pdf", "qvht_scan.pdf", "qvht_dnd.pdf", "preise.pdf", "handbuch.doc"})
            WriteTextFile(samples + QLatin1String(f), QStringLiteral("%PDF klein"));
    }
    QStringList numbers()
    {
        QStringList out;
        for (const QVariant &v : column(QStringLiteral("SELECT NUMBER FROM DOCUMENT")))
            out << v.toString().trimmed();
        out.sort();
        return out;
    }
};
QV_DB_TEST_WITH_POSTGRES(DemoDocuments);

TEST_P(DemoDocuments, SamplesAreAddedOnceAndKeepDocumentsThatAreThere)
{
    prepare();
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NUMBER, NAME) VALUES (900, 'qvht_Alt', 'alt')"));
    ASSERT_TRUE(m().SetNextId(QStringLiteral("DOCID"), 1));
    {
        DialogAnswerer dialogs;
        m().AddDemoDocuments();
        EXPECT_TRUE(dialogs.requests().isEmpty()) << qPrintable(dialogs.texts().join(u'\n'));
    }
    // No type takes "doc"; the web type is found by its kind; QVHT is there by prefix.
    const QStringList expected{"HowToDownload", "QVSUPPORT", "SEARCH", "TESTLOG", "WEBQV", "handbuch",
                               "preise", "qvht_Alt", "qvht_dnd", "qvht_scan"};
    EXPECT_EQ(numbers(), expected);
    TSqlResult q = db().execute(QStringLiteral("SELECT NAME, PROJECT, CATEGORY, STATE, LASTREMARK, APPLNAME, FILENAME, NOTE "
                                              "FROM DOCUMENT WHERE NUMBER = 'qvht_dnd'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().trimmed(), QStringLiteral("Anleitung: Drag & Drop"));
    EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("Quarvo\\Handbuch"));
    EXPECT_EQ(q.value(2).toString().trimmed(), QStringLiteral("Demodaten"));
    EXPECT_EQ(q.value(3).toString().trimmed(), QStringLiteral("Normal"));
    EXPECT_EQ(q.value(4).toString().trimmed(), ProductTitle + QStringLiteral(" Demodaten"));
    EXPECT_EQ(q.value(5).toString().trimmed(), QStringLiteral("PDF-Dokument"));
    EXPECT_EQ(q.value(6).toString().trimmed(), dir.path() + QStringLiteral("/share/doc/qvht_dnd.pdf"));
    EXPECT_TRUE(q.value(7).toString().startsWith(QStringLiteral("Einfache Qualität für Download-Version. Dieses Dokument "
                                                                "in hoher Qualität finden Sie unter: \nhttps://")));
    EXPECT_TRUE(column(QStringLiteral("SELECT NOTE FROM DOCUMENT WHERE NUMBER = 'preise'")).first().toString().isEmpty());
    EXPECT_EQ(column(QStringLiteral("SELECT PROJECT FROM DOCUMENT WHERE NUMBER = 'SEARCH'")).first().toString().trimmed(),
              QStringLiteral("Beispiele\\Im Internet"));

    const int count = numbers().size();
    {
        DialogAnswerer dialogs;
        m().AddDemoDocuments();
        EXPECT_TRUE(dialogs.requests().isEmpty());
    }
    EXPECT_EQ(numbers().size(), count);
}

} // namespace
