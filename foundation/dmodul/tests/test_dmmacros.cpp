// The placeholder expander on the data module's datasets: fields of the
// current document and type, the blob row of the current document, macro
// counters, the dataset functions, and the automatic file name built from them.
#include "ftidmtest.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/templates.h"
#include "foundation/base/config.h"
#include "foundation/base/tablescripts.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"

namespace {

class DModulMacros : public FtiDModulTest
{
protected:
    void SetUp() override
    {
        FtiDModulTest::SetUp();
        QStringList lines;
        BuildApplTableSql(lines, db());
        db().execute(lines);
        BuildTemplateTableSql(lines, db());
        db().execute(lines);
        BuildApplCmdTableSql(lines, db());
        db().execute(lines);
        BuildApplExtTableSql(lines, db());
        db().execute(lines);
        db().execute(QStringLiteral("CREATE TABLE DOCBLOBS (DOCID INTEGER NOT NULL, BLOBNAME VARCHAR(40), PRIMARY KEY (DOCID))"));
        db().execute(QStringLiteral("INSERT INTO APPL (APPLNAME, FILEEXT, DOCTYPE) VALUES ('Brief', 'odt', 'D')"));
        db().execute(QStringLiteral("INSERT INTO DOCBLOBS (DOCID, BLOBNAME) VALUES (42, 'Anlage')"));
        addDocument(42, {"NAME=Angebot Müller", "APPLNAME=Brief", "STATE=neu"});
        addDocument(43, {"NAME={ExecSql:DOC,DELETE FROM DOCUMENT}", "APPLNAME=Brief"});
        dm().DatabaseAppl.DriverName = dm().DatabaseDoc.DriverName;
        dm().DatabaseAppl.Params = dm().DatabaseDoc.Params;
        dm().OpenApplDB();
        openDocuments();
    }
    QString expand(const QString &text)
    {
        QString result = QStringLiteral("(gestoppt)");
        ExpandMacroString(text, result);
        return result;
    }
};
QV_DB_TEST_WITH_POSTGRES(DModulMacros);

TEST_P(DModulMacros, DataObjectsReadTheModulesCurrentRows)
{
    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Brief"))));
    DialogAnswerer dialogs;
    struct Case { const char *text; const char *expected; };
    const Case cases[] = {
        {"{Doc:Name}", "Angebot Müller"},
        {"{Doc:DocID,FillLeft0060}", "000042"},
        {"{Appl:FileExt}", "odt"},
        {"{DocBlobs:BlobName}", "Anlage"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(expand(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;

    // The blob row follows the current document.
    dm().DokSQL.Next();
    EXPECT_EQ(expand(QStringLiteral("{DocBlobs:BlobName}")), QString());
    // A document's own value is data, never a placeholder.
    EXPECT_EQ(expand(QStringLiteral("{Doc:Name}")), QStringLiteral("{ExecSql:DOC,DELETE FROM DOCUMENT}"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).first().toInt(), 2);
    EXPECT_TRUE(dialogs.requests().isEmpty());
}

TEST_P(DModulMacros, TheNewestLiveModuleServesTheExpander)
{
    auto second = std::make_unique<TestDModul>(db());
    EXPECT_EQ(MacroDataSet(QStringLiteral("doc")), &(*second)->DokSQL);
    auto third = std::make_unique<TestDModul>(db());
    second.reset();   // not the newest: the newest stays
    EXPECT_EQ(MacroDataSet(QStringLiteral("doc")), &(*third)->DokSQL);
    third.reset();
    EXPECT_EQ(MacroDataSet(QStringLiteral("doc")), &dm().DokSQL);
    EXPECT_EQ(expand(QStringLiteral("{Doc:Name}")), QStringLiteral("Angebot Müller"));
}

TEST_P(DModulMacros, MacroCountersDrawOneNumberPerPlaceholder)
{
    EXPECT_EQ(expand(QStringLiteral("{ReadIdentNo:Auftrag Nr}/{ReadIdentNo:Auftrag Nr,FillLeft0030}")), QStringLiteral("1/002"));
    EXPECT_EQ(column(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'MACRO_AUFTRAG_NR'")).first().toInt(), 3);
}

TEST_P(DModulMacros, DatasetFunctions)
{
    const QStringList docSql = dm().DokSQL.SQL;

    // A statement runs, and the document query comes back with its own SQL.
    EXPECT_EQ(expand(QStringLiteral("{ExecSql:DOC,UPDATE DOCUMENT SET STATE='fertig' WHERE DOCID=42}")), QString());
    EXPECT_EQ(dm().DokSQL.SQL, docSql);
    EXPECT_TRUE(dm().DokSQL.Active());
    EXPECT_EQ(dm().SearchSql.toQStringList(), docSql);
    EXPECT_EQ(column(QStringLiteral("SELECT STATE FROM DOCUMENT WHERE DOCID = 42")).first().toString().trimmed(),
              QStringLiteral("fertig"));

    // A search replaces the query's statement.
    EXPECT_EQ(expand(QStringLiteral("{DbSearch:Doc,NAME=angebot*}")), QString());
    EXPECT_EQ(dm().DokSQL.SQL, QStringList({"SELECT * FROM DOCUMENT", "WHERE UPPER(NAME) LIKE 'ANGEBOT%'"}));
    EXPECT_EQ(dm().DokSQL.RecordCount(), 1);
    EXPECT_EQ(dm().SearchSql.toQStringList(), docSql);

    // Locate, set a field, check a field.
    EXPECT_EQ(expand(QStringLiteral("{DbLocate:DOC,NAME=angebot müller}{DbSetField:DOC,STATE=geprüft}")), QString());
    EXPECT_EQ(column(QStringLiteral("SELECT STATE FROM DOCUMENT WHERE DOCID = 42")).first().toString().trimmed(),
              QStringLiteral("geprüft"));
    {
        DialogAnswerer dialogs;
        EXPECT_EQ(expand(QStringLiteral("{DbCheckFieldValue:DOC,NAME=ang%}ok")), QStringLiteral("ok"));
        EXPECT_TRUE(dialogs.requests().isEmpty());
    }

    struct Failure { const char *text; const char *message; };
    const Failure failures[] = {
        {"{DbCheckFieldValue:DOC,NAME=Rechnung%}", "nicht den Vorgaben entspricht"},
        {"{ExecSql:NOSUCH,DELETE FROM DOCUMENT}", "Unbekannte Tabelle \"NOSUCH\""},
        {"{ExecSql:APPL,DELETE FROM APPL}", "Datenmenge APPL ist nicht im Navigationsmodus"},
        {"{DbSearch:APPL,APPLNAME=Word*}", "Datenmenge APPL ist nicht im Navigationsmodus"},
    };
    for (const Failure &f : failures) {
        DialogAnswerer dialogs;
        EXPECT_EQ(expand(QString::fromUtf8(f.text)), QStringLiteral("(gestoppt)")) << f.text;
        ASSERT_EQ(dialogs.requests().size(), 1) << f.text;
        const QString text = dialogs.requests().first().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Interpreterfehler bei Makro-Variable "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(f.message))) << text.toStdString();
    }
    // A query being edited is not touched.
    dm().DokSQL.Edit();
    {
        DialogAnswerer dialogs;
        EXPECT_EQ(expand(QStringLiteral("{ExecSql:DOC,DELETE FROM DOCUMENT}")), QStringLiteral("(gestoppt)"));
        EXPECT_EQ(dialogs.requests().size(), 1);
    }
    dm().DokSQL.Cancel();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).first().toInt(), 2);
}

// An access file opened while a database is open: its parameters get the
// program's values, but a statement placeholder in them is never run.
TEST_P(DModulMacros, AccessFilesRunNoStatements)
{
    QStringList lines = {QStringLiteral("[CommonFiles]"), QStringLiteral("Path=") + folder(), QStringLiteral("[ApplDB]"), QStringLiteral("DriverName=") + dm().DatabaseDoc.DriverName,
                         QStringLiteral("[ApplDB_Params]")};
    for (const QString &param : dm().DatabaseDoc.Params)
        lines << param;
    lines << QStringLiteral("TABELLE={Self:DocTable}") << QStringLiteral("X={ExecSql:DOC,DELETE FROM DOCUMENT}");
    writeFile(QStringLiteral("boese.qvp"), lines.join(u'\n').toUtf8() + '\n');
    DialogAnswerer dialogs;
    try {
        dm().OpenDatabaseFile(folder() + QStringLiteral("boese.qvp"));
    } catch (const Exception &) {
        // the engine may refuse the extra parameters; what counts is below
    }
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).first().toInt(), 2);
    EXPECT_TRUE(dm().DatabaseAppl.Params.contains(QStringLiteral("TABELLE=DOCUMENT")))
        << dm().DatabaseAppl.Params.join(u'|').toStdString();
    EXPECT_TRUE(dm().DatabaseAppl.Params.contains(QStringLiteral("X={ExecSql:DOC,DELETE FROM DOCUMENT}")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("in Zugriffsdateien nicht erlaubt"))) << errorLog().toStdString();
}

TEST_P(DModulMacros, TheAutomaticFileNameComesFromTheModulesRows)
{
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name,Validate}");
    AdminCfg.DefaultFilePath = folder() + QStringLiteral("dok/");
    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Brief"))));
    EXPECT_EQ(GetAutoFileName(), folder() + QStringLiteral("dok/Angebot Müller.odt"));
    AdminCfg = TAdminCfgRec();
}

} // namespace
