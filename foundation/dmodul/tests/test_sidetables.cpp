// The side tables of a document: protocol lines, versions, tasks with their
// visibility and keys, and the choice lists the data module keeps.
#include "dmodultest.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/sidetables.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/tablescripts.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString readSideLog(const QString &folder)
{
    QFile f(folder + QStringLiteral("Error.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class SideTables : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        savedCurr = CurrCfg;
        savedAdmin = AdminCfg;
        savedUser = CurrentUserName;
        CurrCfg = TCurrConfigRec();
        CurrCfg.CommonFilesPath = common.path() + u'/';
        CurrCfg.DocDbPath = common.path() + u'/';
        AdminCfg = TAdminCfgRec();
        AdminCfg.Protocol = true;
        CurrentUserName = QStringLiteral("Anna");
        IsAdmin = false;
        SetClock([] { return EncodeDateTime(2024, 3, 5, 14, 30, 0, 0); });
        dm = std::make_unique<TestDModul>(db());
        DModul = dm->module.get();
        dm->module->DatabaseDoc.Open();
        dm->module->SetCachedUpdatesByDriver(dm->module->DatabaseDoc);
    }
    void TearDown() override
    {
        DModul = nullptr;
        dm.reset();
        SetClock({});
        CurrCfg = savedCurr;
        AdminCfg = savedAdmin;
        CurrentUserName = savedUser;
        IsAdmin = false;
        DbTest::TearDown();
    }
    TDModul &m() { return *dm->module; }
    void createAll()
    {
        QStringList documentSql;
        BuildDocumentTableSql(documentSql, m().DatabaseDoc, QStringLiteral("DOCUMENT"));
        m().DatabaseDoc.execute(documentSql, {}, false);
        CreateDocVersTable(m().DatabaseDoc);
        CreateDocPrtclTable(m().DatabaseDoc);
        CreateDocBlobsTable(m().DatabaseDoc);
        CreateToDoTable(m().DatabaseDoc);
        CreateIdentTable(m().DatabaseDoc);
    }
    void insertTask(int docId, int todoId, const char *user, const char *creator, const QVariant &privat)
    {
        db().execute(QStringLiteral("INSERT INTO TODO (DOCID, TODOID, TODONAME, USERNAME, CREATORNAME, PRIVAT) "
                                    "VALUES (:D, :T, :N, :U, :C, :P)"),
                     {{QStringLiteral("D"), docId},
                      {QStringLiteral("T"), todoId},
                      {QStringLiteral("N"), QStringLiteral("Aufgabe %1").arg(todoId)},
                      {QStringLiteral("U"), QString::fromUtf8(user)},
                      {QStringLiteral("C"), QString::fromUtf8(creator)},
                      {QStringLiteral("P"), privat}});
    }
    QStringList visibleTaskNames()
    {
        QStringList names;
        for (m().QueryToDo.First(); !m().QueryToDo.Eof(); m().QueryToDo.Next())
            names << m().QueryToDo.FieldByName(QStringLiteral("TODONAME"))->AsString();
        names.sort();
        return names;
    }

    QTemporaryDir common;
    std::unique_ptr<TestDModul> dm;
    TCurrConfigRec savedCurr;
    TAdminCfgRec savedAdmin;
    QString savedUser;
};
QV_DB_TEST_WITH_POSTGRES(SideTables);

TEST_P(SideTables, TablesHaveTheirColumnsAndKeys)
{
    createAll();
    struct Case { const char *table; QStringList columns; QStringList key; };
    const Case cases[] = {
        {"DOCVERS", {"DOCID", "DOCVERS", "NAME", "FILENAME", "CREATEDATE", "USERNAME"}, {}},
        {"DOCPRTCL", {"DOCID", "CREATEDATE", "USERNAME", "PROTOCOL"}, {}},
        {"DOCBLOBS", {"DOCID", "RTFTEXT"}, {"DOCID"}},
        {"TODO",
         {"DOCID", "TODOID", "ADRID", "TODONAME", "HINTDATE", "PERIOD", "TODOTYPE", "USERNAME", "CREATORNAME", "PRIVAT",
          "PRIORITY"},
         {"DOCID", "TODOID"}},
    };
    for (const Case &c : cases) {
        const QString table = QString::fromLatin1(c.table);
        ASSERT_TRUE(m().DatabaseDoc.TableExists(table)) << c.table;
        QStringList names;
        for (const TFieldDef &d : m().DatabaseDoc.fieldDefsOf(table))
            names << d.Name.toUpper();
        EXPECT_EQ(names, c.columns) << c.table;
        EXPECT_EQ(m().DatabaseDoc.primaryKeyOf(table), c.key) << c.table;
    }
    // A second run finds the table there and raises.
    EXPECT_THROW(CreateToDoTable(m().DatabaseDoc), Exception);
}

TEST_P(SideTables, ProtocolLinesAreWrittenOnlyWhenSwitchedOn)
{
    createAll();
    AdminCfg.Protocol = false;
    m().WriteProtocol(7, QStringLiteral("ausgeschaltet"));
    EXPECT_TRUE(m().QueryInsertDocPrtcl.SQL.isEmpty());   // no statement ran
    EXPECT_TRUE(column(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL")).first().toInt() == 0);

    AdminCfg.Protocol = true;
    m().WriteProtocol(7, QStringLiteral("Datei \"Brief.doc\" an Max' Adresse: gesendet"));
    m().WriteProtocol(8, QStringLiteral("Dokument erstellt"));
    m().OpenDocProtocol(7);
    ASSERT_EQ(m().QueryDocPrtcl.RecordCount(), 1);
    EXPECT_EQ(m().QueryDocPrtcl.FieldByName(QStringLiteral("PROTOCOL"))->AsString(),
              QStringLiteral("Datei Brief.doc an Max Adresse: gesendet"));
    EXPECT_EQ(m().QueryDocPrtcl.FieldByName(QStringLiteral("USERNAME"))->AsString(), QStringLiteral("Anna"));
    EXPECT_EQ(m().QueryDocPrtcl.FieldByName(QStringLiteral("CREATEDATE"))->AsDateTime(),
              EncodeDateTime(2024, 3, 5, 14, 30, 0, 0));
}

TEST_P(SideTables, FailedProtocolLineIsLoggedNeverShown)
{
    AdminCfg.Protocol = true;   // no DOCPRTCL table
    DialogAnswerer dialogs;
    ErrorRecorder errors;
    EXPECT_NO_THROW(m().WriteProtocol(12, QStringLiteral("geht nicht")));
    EXPECT_TRUE(dialogs.requests().isEmpty());
    EXPECT_TRUE(errors.entries().isEmpty());
    EXPECT_TRUE(readSideLog(CurrCfg.CommonFilesPath).contains(QStringLiteral("Protokoll zu Datensatz 12 konnte nicht erstellt werden:")));
}

TEST_P(SideTables, HighestVersionOfADocument)
{
    createAll();
    EXPECT_EQ(m().GetMaxDocVersion(5), 0);
    for (int v : {1, 3, 2})
        db().execute(QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS, NAME) VALUES (5, %1, 'v')").arg(v));
    db().execute(QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS, NAME) VALUES (6, 9, 'v')"));
    m().OpenDocVersions(5);
    EXPECT_EQ(m().QueryDocVers.RecordCount(), 3);
    EXPECT_EQ(m().GetMaxDocVersion(5), 3);
    EXPECT_FALSE(m().QueryDocVers.Active());
    EXPECT_TRUE(m().QueryDocVers.RequestLive);
    m().OpenDocVersions(5);
    EXPECT_EQ(m().QueryDocVers.RecordCount(), 3);
    EXPECT_TRUE(m().LocateDocVersion(5, 2));
    EXPECT_FALSE(m().LocateDocVersion(5, 9));
    EXPECT_TRUE(readSideLog(CurrCfg.CommonFilesPath).contains(QStringLiteral("Dokumentdatensatz 5 nicht gefunden")));
}

TEST_P(SideTables, BlobRowOfADocument)
{
    createAll();
    db().execute(QStringLiteral("INSERT INTO DOCBLOBS (DOCID, RTFTEXT) VALUES (4, '{\\rtf1 Hallo}')"));
    EXPECT_TRUE(m().OpenDocBlob(4));
    EXPECT_EQ(m().QueryBlobs.FieldByName(QStringLiteral("RTFTEXT"))->AsString(), QStringLiteral("{\\rtf1 Hallo}"));
    EXPECT_FALSE(m().OpenDocBlob(5));
}

TEST_P(SideTables, TaskVisibilityByUserCreatorAndPrivateFlag)
{
    createAll();
    insertTask(1, 1, "anna", "Bernd", QStringLiteral("T"));   // hers, private
    insertTask(1, 2, "Bernd", "ANNA", QStringLiteral("T"));   // made by her, private
    insertTask(1, 3, "Bernd", "Bernd", QStringLiteral("F"));  // not private
    insertTask(1, 4, "Bernd", "Bernd", QVariant());           // NULL counts as not private
    insertTask(1, 5, "Bernd", "Bernd", QStringLiteral("T"));  // someone else's private task
    insertTask(2, 6, "Bernd", "Carla", QStringLiteral("F"));

    m().OpenToDoQuery(true, true);
    EXPECT_EQ(visibleTaskNames(),
              (QStringList{"Aufgabe 1", "Aufgabe 2", "Aufgabe 3", "Aufgabe 4", "Aufgabe 6"}));
    m().OpenToDoQuery(true, false);
    EXPECT_EQ(visibleTaskNames(), QStringList{"Aufgabe 1"});
    IsAdmin = true;
    m().OpenToDoQuery(true, true);
    EXPECT_EQ(visibleTaskNames().size(), 6);
}

TEST_P(SideTables, CompletedTaskIsProtocolledAndDeleted)
{
    createAll();
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (5, 'Brief')"));
    db().execute(QStringLiteral("INSERT INTO TODO (DOCID, TODOID, TODONAME, TODOTYPE, USERNAME) VALUES (5, 1, 'Meier', 'Anruf', 'Anna')"));
    db().execute(QStringLiteral("INSERT INTO TODO (DOCID, TODOID, TODONAME, TODOTYPE, USERNAME) VALUES (99, 2, 'Weg', 'Brief', 'Anna')"));
    db().execute(QStringLiteral("INSERT INTO TODO (DOCID, TODOID, TODONAME, TODOTYPE, USERNAME) VALUES (5, 3, 'Offen', 'Brief', 'Bernd')"));
    m().DokSQL.Open();
    ASSERT_TRUE(m().GotoDocument(5));
    m().OpenToDoQuery(false, true);   // the current document's tasks
    EXPECT_EQ(visibleTaskNames(), (QStringList{"Meier", "Offen"}));

    m().OpenToDoQuery(true, true);
    ASSERT_TRUE(m().QueryToDo.Locate(QStringLiteral("TODOID"), Variant(1)));
    {
        DialogAnswerer dialogs({mrNo});
        EXPECT_FALSE(m().DeactivateToDo());
        EXPECT_EQ(dialogs.texts(), QStringList{"Tätigkeit \"Meier\" deaktivieren?"});
    }
    {
        DialogAnswerer dialogs({mrYes});
        EXPECT_TRUE(m().DeactivateToDo());
    }
    m().OpenDocProtocol(5);
    ASSERT_EQ(m().QueryDocPrtcl.RecordCount(), 1);
    EXPECT_EQ(m().QueryDocPrtcl.FieldByName(QStringLiteral("PROTOCOL"))->AsString(), QStringLiteral("Erledigt: Anruf Meier"));

    m().OpenToDoQuery(true, true);
    ASSERT_TRUE(m().QueryToDo.Locate(QStringLiteral("TODOID"), Variant(2)));
    {
        DialogAnswerer dialogs({mrYes, mrOk});
        EXPECT_TRUE(m().DeactivateToDo());
        ASSERT_EQ(dialogs.texts().size(), 2);
        EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Das zugeordnete Dokument mit dem Schlüssel \"99\" wurde nicht gefunden."));
    }
    QStringList left;
    for (const QVariant &v : column(QStringLiteral("SELECT TODOID FROM TODO")))
        left << v.toString();
    EXPECT_EQ(left, QStringList{"3"});
}

TEST_P(SideTables, RichTextOfADocumentFromItsRowOrItsBlobRow)
{
    db().execute(QStringLiteral("CREATE TABLE DOCUMENT (DOCID INTEGER NOT NULL, NAME CHAR(20), PRIMARY KEY (DOCID))"));
    CreateDocBlobsTable(m().DatabaseDoc);
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (1, 'mit')"));
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (2, 'ohne')"));
    db().execute(QStringLiteral("INSERT INTO DOCBLOBS (DOCID, RTFTEXT) VALUES (1, '{\\rtf1 Text}')"));
    m().DokSQL.Open();
    TField *field = m().GetRtfTextField(1);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->DataSet(), &m().QueryBlobs);
    EXPECT_EQ(field->AsString(), QStringLiteral("{\\rtf1 Text}"));
    EXPECT_EQ(m().GetRtfTextField(2), nullptr);
    EXPECT_EQ(m().GetRtfTextField(3), nullptr);

    // A changed text is stored through the blob row.
    ASSERT_TRUE(m().OpenDocBlob(1));
    m().QueryBlobs.Edit();
    m().QueryBlobs.FieldByName(QStringLiteral("RTFTEXT"))->setAsString(QStringLiteral("{\\rtf1 Neu}"));
    m().QueryBlobs.Post();
    if (m().QueryBlobs.CachedUpdates())
        m().QueryBlobs.ApplyUpdates();
    EXPECT_EQ(column(QStringLiteral("SELECT RTFTEXT FROM DOCBLOBS WHERE DOCID = 1")).first().toString(),
              QStringLiteral("{\\rtf1 Neu}"));
}

TEST_P(SideTables, TasksAreKeyedByDocumentAndTaskNumber)
{
    createAll();
    // Two tasks that share a TODOID under different documents (as after an import).
    insertTask(1, 10, "Anna", "Anna", QStringLiteral("F"));
    insertTask(2, 10, "Anna", "Anna", QStringLiteral("F"));
    m().OpenToDoQuery(true, true);
    ASSERT_TRUE(m().QueryToDo.Locate(QStringLiteral("DOCID;TODOID"), {Variant(2), Variant(10)}));
    EXPECT_TRUE(m().PostToDo(false, true, 2, QStringLiteral("Anruf"), QStringLiteral("Bernd"), QStringLiteral("Neu")));
    EXPECT_EQ(column(QStringLiteral("SELECT TODONAME FROM TODO WHERE DOCID = 1")).first().toString().trimmed(),
              QStringLiteral("Aufgabe 10"));
    EXPECT_EQ(column(QStringLiteral("SELECT TODONAME FROM TODO WHERE DOCID = 2")).first().toString().trimmed(),
              QStringLiteral("Neu"));
    EXPECT_EQ(column(QStringLiteral("SELECT PRIVAT FROM TODO WHERE DOCID = 2")).first().toString().trimmed(), QStringLiteral("T"));

    m().OpenToDoQuery(true, true);
    ASSERT_TRUE(m().QueryToDo.Locate(QStringLiteral("DOCID;TODOID"), {Variant(1), Variant(10)}));
    m().QueryToDo.Delete();
    EXPECT_EQ(column(QStringLiteral("SELECT DOCID FROM TODO")), QVariantList{2});
}

TEST_P(SideTables, NewTaskGetsTheNextNumberAndDefaults)
{
    createAll();
    insertTask(3, 41, "Anna", "Anna", QStringLiteral("F"));
    ASSERT_TRUE(m().SetNextId(QStringLiteral("TODOID"), 42));
    CurrentUserName = QStringLiteral("Carla");
    EXPECT_TRUE(m().PostToDo(true, false, 3, QStringLiteral("Rückruf"), QStringLiteral("Bernd"), QStringLiteral("Müller anrufen")));
    const QVariantList row = column(QStringLiteral("SELECT TODOID FROM TODO WHERE TODONAME = 'Müller anrufen'"));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.first().toInt(), 42);
    EXPECT_EQ(column(QStringLiteral("SELECT PERIOD FROM TODO WHERE TODOID = 42")).first().toString().trimmed(), QStringLiteral("5"));
    EXPECT_EQ(column(QStringLiteral("SELECT PRIORITY FROM TODO WHERE TODOID = 42")).first().toString().trimmed(), QStringLiteral("Mittel"));
    EXPECT_EQ(column(QStringLiteral("SELECT CREATORNAME FROM TODO WHERE TODOID = 42")).first().toString().trimmed(), QStringLiteral("Carla"));
    EXPECT_EQ(column(QStringLiteral("SELECT PRIVAT FROM TODO WHERE TODOID = 42")).first().toString().trimmed(), QStringLiteral("F"));
}

TEST_P(SideTables, ChoiceListsLoadSaveAndGrowFromTheSearch)
{
    createAll();
    const QString folder = CurrCfg.DocDbPath;
    WriteTextFile(folder + QStringLiteral("todotype.itm"), QStringLiteral("Anruf\nBrief\n"));
    m().LoadToDoItemLists();
    EXPECT_EQ(DecodeText(m().ToDoTypeList), QStringLiteral("Anruf\nBrief\n"));
    EXPECT_TRUE(m().ToDoNameList.isEmpty());   // missing file: empty list

    int id = 1;
    for (const char *p : {"Zeta", "alpha", "Beta", "ALPHA", ""})
        db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, PROJECT) VALUES (%1, '%2')").arg(id++).arg(QString::fromUtf8(p)));
    m().DokSQL.Open();
    m().FieldItemListNames.Add(QStringLiteral("Project"));
    m().FieldItemLists.push_back(QStringLiteral("Beta\nOmega\n").toUtf8());
    WriteTextFile(folder + QStringLiteral("Project.itm"), QStringLiteral("Beta\nOmega\n"));
    int applied = 0;
    QStringList editorTypes;
    testHost(m()).OnApplyRecordEditorToDoLists = [&](const QStringList &, const QStringList &, const QStringList &types,
                                           const QStringList &) { editorTypes = types; };
    testHost(m()).OnReloadToDoWindowLists = [&] { ++applied; };
    {
        DialogAnswerer dialogs({mrYes});
        m().AddFieldValuesToItemList(QStringLiteral("PROJECT"));
        EXPECT_EQ(dialogs.requests().size(), 1);
    }
    EXPECT_EQ(DecodeText(m().FieldItemLists[0]), QStringLiteral("alpha\nBeta\nOmega\nZeta\n"));
    EXPECT_EQ(ReadTextFile(folder + QStringLiteral("Project.itm")), QStringLiteral("alpha\nBeta\nOmega\nZeta\n"));
    EXPECT_EQ(ReadTextFile(folder + QStringLiteral("Project.~itm")), QStringLiteral("Beta\nOmega\n"));
    EXPECT_EQ(ReadTextFile(folder + QStringLiteral("todotype.itm")), QStringLiteral("Anruf\nBrief\n"));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(editorTypes, (QStringList{"Anruf", "Brief"}));

    DialogAnswerer dialogs({mrOk});
    m().AddFieldValuesToItemList(QStringLiteral("NAME"));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().first(), QStringLiteral("Für das Feld \"NAME\" existiert keine Auswahlliste"));
}

} // namespace
