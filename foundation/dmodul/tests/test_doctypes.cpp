// The document-type tables: defaults and checks of new and edited types, the
// rename of a type with its cascade (one transaction, the new name checked
// first), deleting a type, key violations, and the lookups by extension,
// program file and kind.
#include "doctypesfixture.h"
#include "foundation/base/config.h"
#include "platform/db/statementlog.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/exception.h"
#include "tests/testfiles.h"

#include <QCoreApplication>
#include <QImage>

namespace {

QString typeStr(TDataSet &ds, const char *field)
{
    return ds.FieldByName(QLatin1String(field))->AsString();
}

void set(TDataSet &ds, const char *field, const QString &value)
{
    ds.FieldByName(QLatin1String(field))->setAsString(value);
}

// Posts and tells whether the post went through (a check aborts silently).
bool tryPost(TDataSet &ds)
{
    try {
        ds.Post();
        return true;
    } catch (const EAbort &) {
        return false;
    }
}

class DocTypes : public DocTypesTest
{
};
QV_DB_TEST_WITH_POSTGRES(DocTypes);

TEST_P(DocTypes, NewTypeDefaultsAndChecksBeforePost)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QString admin = u'\n' + AdminCfg.ErrorMessage;
    struct Case
    {
        const char *name, *docType, *ext, *mode, *preview, *previewExe;
        QList<int> answers;        // to the messages shown
        bool posted;
        QString message;           // the first message shown
        // stored: FILEEXT, EXECUTEMODE, DOCPREVIEW, ICONFILE, APPLEXE
        QString fileExt, executeMode, docPreview, iconFile, applExe;
    };
    const Case cases[] = {
        {"Punkte", "D", ".d.o.c", "OsDefault", "K", "", {}, true, {}, "doc", "OsDefault", "K", "", ""},
        {"Intern", "O", "", "OsDefault", "A", "", {}, true, {}, "", "S", "K", self, self},
        {"Fremd", "D", "txt", "Xyz", "K", "", {}, true, {}, "txt", "OsDefault", "K", "", ""},
        {"Makro", "D", "txt", "OsDefault", "A", "{Doc:FileName}", {}, true, {}, "txt", "OsDefault", "A", "", ""},
        {"Vorschau", "D", "txt", "OsDefault", "A", "/nicht/da/viewer", {mrOk}, false,
         "Vorschauprogramm: /nicht/da/viewer nicht vorhanden." + admin, {}, {}, {}, {}, {}},
        {"Ignoriert", "D", "txt", "OsDefault", "A", "/nicht/da/viewer", {mrIgnore}, true,
         "Vorschauprogramm: /nicht/da/viewer nicht vorhanden." + admin, "txt", "OsDefault", "A", "", ""},
        {"", "D", "txt", "OsDefault", "K", "", {mrOk}, false, "Bezeichnung muss angegeben werden." + admin, {}, {}, {}, {}, {}},
        {"OhneEndung", "D", " ", "OsDefault", "K", "", {mrOk}, false, "\"Dateiendung\" muss angegeben werden." + admin,
         {}, {}, {}, {}, {}},
        {"Post", "M", "", "OsDefault", "K", "", {}, true, {}, "", "OsDefault", "H", "", ""},
        {"Netz", "W", "", "OsDefault", "K", "", {}, true, {}, "", "OsDefault", "H", "", ""},
        {"Seltsam", "Q", "x", "OsDefault", "K", "", {mrOk}, true, "Unbekannter Dokumenttyp \"Q\"" + admin, "x",
         "OsDefault", "K", "", ""},
    };
    TTable &t = dm().ApplTable;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogAnswerer dialogs;
        for (int a : c.answers)
            dialogs.answer(a);
        t.Append();
        EXPECT_EQ(typeStr(t, "NEW_DDE"), QStringLiteral("K"));
        EXPECT_EQ(typeStr(t, "PRINT_EXECMACRO"), QStringLiteral("F"));
        EXPECT_EQ(typeStr(t, "DOCPATH"), QStringLiteral("[automatisch]"));
        EXPECT_EQ(typeStr(t, "SW_SHOW"), QStringLiteral("3"));
        EXPECT_EQ(typeStr(t, "DV"), QStringLiteral("D"));
        EXPECT_FALSE(t.FieldByName(QStringLiteral("APPLIMAGE"))->IsNull());
        set(t, "APPLNAME", QLatin1String(c.name));
        set(t, "DOCTYPE", QLatin1String(c.docType));
        set(t, "FILEEXT", QLatin1String(c.ext));
        set(t, "EXECUTEMODE", QLatin1String(c.mode));
        set(t, "DOCPREVIEW", QLatin1String(c.preview));
        set(t, "DOCPREVIEWEXE", QLatin1String(c.previewExe));
        EXPECT_EQ(tryPost(t), c.posted);
        EXPECT_EQ(dialogs.requests().size(), c.answers.size());
        if (!c.message.isEmpty() && !dialogs.texts().isEmpty()) {
            EXPECT_EQ(dialogs.texts().first(), c.message);
        }
        if (!c.posted) {
            EXPECT_EQ(t.State(), dsInsert);   // left for the user to correct
            t.Cancel();
            continue;
        }
        ASSERT_TRUE(t.Locate(QStringLiteral("APPLNAME"), Variant(QLatin1String(c.name))));
        EXPECT_EQ(typeStr(t, "FILEEXT"), c.fileExt);
        EXPECT_EQ(typeStr(t, "EXECUTEMODE"), c.executeMode);
        EXPECT_EQ(typeStr(t, "DOCPREVIEW"), c.docPreview);
        EXPECT_EQ(typeStr(t, "ICONFILE"), c.iconFile);
        EXPECT_EQ(typeStr(t, "APPLEXE"), c.applExe);
    }
    EXPECT_TRUE(dm().ApplChanged);
}

TEST_P(DocTypes, NewCommandsAndExtensionsGetTheirDefaults)
{
    addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
    reopen();
    DialogAnswerer dialogs({mrOk});
    TTable &cmd = dm().ApplCmdTable;
    cmd.Append();
    EXPECT_EQ(typeStr(cmd, "CMD_DDE"), QStringLiteral("K"));
    EXPECT_EQ(typeStr(cmd, "VISIBLE"), QStringLiteral("F"));
    EXPECT_EQ(typeStr(cmd, "CMD_WAIT"), QStringLiteral("F"));
    set(cmd, "APPLNAME", QStringLiteral("Brief"));
    EXPECT_FALSE(tryPost(cmd));
    EXPECT_EQ(dialogs.texts().value(0), "Bezeichnung des Befehls muss angegeben werden.\n" + AdminCfg.ErrorMessage);
    cmd.Cancel();

    TTable &ext = dm().FileExtTable;
    ext.Append();
    EXPECT_EQ(typeStr(ext, "CMDIMPORTACTIVE"), QStringLiteral("F"));
    EXPECT_EQ(typeStr(ext, "CMDEXPORTACTIVE"), QStringLiteral("F"));
    set(ext, "APPLNAME", QStringLiteral("Brief"));
    set(ext, "FILEEXT", QStringLiteral(".r.t.f"));
    ext.Post();
    EXPECT_EQ(applColumn(QStringLiteral("SELECT FILEEXT FROM APPLEXT")), QVariantList{QStringLiteral("rtf")});
}

// Each table names its own key in the message; the row stays to be corrected.
TEST_P(DocTypes, KeyViolationsShowTheTablesMessage)
{
    addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
    addCommand(QStringLiteral("Brief"), QStringLiteral("Drucken"));
    addExtension(QStringLiteral("Brief"), QStringLiteral("rtf"));
    applExec(QStringLiteral("INSERT INTO TEMPLATE (APPLNAME, TEMPLATENAME) VALUES ('Brief', 'Standard')"));
    reopen();
    struct Case { TTable *table; const char *key, *value, *message; };
    const Case cases[] = {
        {&dm().ApplTable, "APPLNAME", "Brief", "Die Bezeichnung des Dokumenttypen muss eindeutig sein.Geben Sie eine "
                                               "Bezeichnung ein, die noch nicht vorhanden ist."},
        {&dm().ApplCmdTable, "COMMANDNAME", "Drucken", "Die Bezeichnung des Befehles muss eindeutig sein.Geben Sie eine "
                                                       "Bezeichnung ein, die noch nicht vorhanden ist."},
        {&dm().FileExtTable, "FILEEXT", "rtf", "Der Dateityp muss eindeutig sein.Geben Sie einen Dateityp ein, der noch "
                                              "nicht vorhanden ist."},
        {&dm().TemplateTable, "TEMPLATENAME", "Standard", "Die Bezeichnung der Rubrik muss eindeutig sein.Geben Sie eine "
                                                          "Bezeichnung ein, die noch nicht vorhanden ist."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        DialogAnswerer dialogs({mrOk});
        c.table->Append();
        set(*c.table, "APPLNAME", QStringLiteral("Brief"));
        set(*c.table, c.key, QLatin1String(c.value));
        if (c.table == &dm().ApplTable)
            set(*c.table, "FILEEXT", QStringLiteral("doc"));
        EXPECT_FALSE(tryPost(*c.table));
        EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(c.message) + u'\n' + AdminCfg.ErrorMessage});
        EXPECT_EQ(c.table->State(), dsInsert);
        c.table->Cancel();
    }
}

class TypeRename : public DocTypesTest
{
protected:
    void SetUp() override
    {
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
        addType(QStringLiteral("Fax"), QStringLiteral("D"), QStringLiteral("tif"));
        addCommand(QStringLiteral("Brief"), QStringLiteral("Drucken"));
        addExtension(QStringLiteral("Brief"), QStringLiteral("rtf"));
        applExec(QStringLiteral("INSERT INTO TEMPLATE (APPLNAME, TEMPLATENAME) VALUES ('Brief', 'Standard')"));
        addDocument(1, QStringLiteral("Brief"), QStringLiteral("/d/a.doc"));
        addDocument(2, QStringLiteral("Fax"), QStringLiteral("/d/b.tif"));
        addDocument(3, QStringLiteral("Brief"), QStringLiteral("/d/c.doc"));
        reopen();
    }
    // The type's name in APPL, APPLCMD, APPLEXT, TEMPLATE and in the documents 1 and 3.
    QStringList names()
    {
        QStringList out;
        for (const char *sql : {"SELECT APPLNAME FROM APPL WHERE FILEEXT = 'doc'", "SELECT APPLNAME FROM APPLCMD",
                                "SELECT APPLNAME FROM APPLEXT", "SELECT APPLNAME FROM TEMPLATE"})
            out << applColumn(QLatin1String(sql)).value(0).toString();
        for (const QVariant &v : column(QStringLiteral("SELECT APPLNAME FROM DOCUMENT WHERE DOCID <> 2 ORDER BY DOCID")))
            out << v.toString().trimmed();
        return out;
    }
    void rename(const QString &newName)
    {
        ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Brief"))));
        dm().ApplTable.Edit();
        set(dm().ApplTable, "APPLNAME", newName);
    }
};
QV_DB_TEST_WITH_POSTGRES(TypeRename);

TEST_P(TypeRename, TheAnswerDecides)
{
    const QStringList before(6, QStringLiteral("Brief"));
    const QStringList after(6, QStringLiteral("Briefe"));
    struct Case { int answer; bool posted; QStringList stored; };
    const Case cases[] = {
        {mrNo, true, before},       // the old name is kept
        {mrCancel, false, before},  // the row stays in its edit state
        {mrYes, true, after},       // commands, extensions, templates and documents follow
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        DialogAnswerer dialogs({c.answer});
        rename(QStringLiteral("Briefe"));
        EXPECT_EQ(tryPost(dm().ApplTable), c.posted);
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral(
            "Sie haben die Bezeichnung eines bestehenden Dokumenttypen geändert. Sämtliche abhängige Dokumente und "
            "Befehle müssen jetzt angepaßt werden. Klicken Sie auf\n\r  Ja, um die Änderungen durchzuführen\n\r  Nein, "
            "um die ursprüngliche Bezeichnung \"Brief\" beizubehalten.")));
        EXPECT_EQ(dialogs.requests().first().helpContext, 1126);
        if (!c.posted)
            dm().ApplTable.Cancel();
        EXPECT_EQ(names(), c.stored);
        EXPECT_FALSE(dm().DatabaseAppl.InTransaction());
        EXPECT_FALSE(dm().DatabaseDoc.InTransaction());
    }
    // The detail tables follow the renamed type.
    EXPECT_EQ(typeStr(dm().ApplCmdTable, "COMMANDNAME"), QStringLiteral("Drucken"));
    EXPECT_EQ(typeStr(dm().ApplCmdTable, "APPLNAME"), QStringLiteral("Briefe"));
}

// The new name is checked before anything is changed: a type of that name
// (in any case) would otherwise take over this type's rows.
TEST_P(TypeRename, ANameInUseIsRefusedFirst)
{
    DialogAnswerer dialogs({mrOk});
    rename(QStringLiteral("FAX"));
    EXPECT_FALSE(tryPost(dm().ApplTable));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Die Bezeichnung des Dokumenttypen muss eindeutig sein.Geben Sie "
                                                          "eine Bezeichnung ein, die noch nicht vorhanden ist.\n")
                                           + AdminCfg.ErrorMessage});
    EXPECT_EQ(dm().ApplTable.State(), dsEdit);
    dm().ApplTable.Cancel();
    EXPECT_EQ(names(), QStringList(6, QStringLiteral("Brief")));

    // Only the letter case changes: the type itself is no clash.
    DialogAnswerer yes({mrYes});
    rename(QStringLiteral("BRIEF"));
    EXPECT_TRUE(tryPost(dm().ApplTable));
    EXPECT_EQ(names(), QStringList(6, QStringLiteral("BRIEF")));
}

// A statement of the cascade that fails (here the last one, after the
// documents) takes back the ones before it in both databases, and the row is
// not posted: nothing changes anywhere.
TEST_P(TypeRename, AFailingCascadeChangesNothing)
{
    dm().TemplateTable.Close();
    applExec(QStringLiteral("DROP TABLE TEMPLATE"));
    DialogAnswerer dialogs({mrYes});
    rename(QStringLiteral("Briefe"));
    EXPECT_THROW(dm().ApplTable.Post(), EDatabaseError);
    EXPECT_EQ(dm().ApplTable.State(), dsEdit);
    dm().ApplTable.Cancel();
    EXPECT_FALSE(dm().DatabaseAppl.InTransaction());
    EXPECT_FALSE(dm().DatabaseDoc.InTransaction());
    EXPECT_EQ(applColumn(QStringLiteral("SELECT APPLNAME FROM APPL WHERE FILEEXT = 'doc'")), QVariantList{QStringLiteral("Brief")});
    EXPECT_EQ(applColumn(QStringLiteral("SELECT APPLNAME FROM APPLCMD")), QVariantList{QStringLiteral("Brief")});
    EXPECT_EQ(applColumn(QStringLiteral("SELECT APPLNAME FROM APPLEXT")), QVariantList{QStringLiteral("Brief")});
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE APPLNAME = 'Brief'")).value(0).toInt(), 2);
}

TEST_P(TypeRename, DeletingATypeWithDocumentsAsksFirst)
{
    // The documents of the type are looked for among all documents: the
    // main window shows them first when the search has a condition.
    dm().SearchSql.Assign({QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT"), QStringLiteral("WHERE DOCID = 2")});
    dm().DokSQL.Close();
    dm().DokSQL.SQL = dm().SearchSql.toQStringList();
    dm().DokSQL.Open();
    int shown = 0;
    testHost(dm()).OnShowAllDocuments = [&] {
        ++shown;
        dm().SearchSql.Assign({QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT")});
        dm().DokSQL.Close();
        dm().DokSQL.SQL = dm().SearchSql.toQStringList();
        dm().DokSQL.Open();
    };
    for (int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        DialogAnswerer dialogs({answer});
        ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Brief"))));
        bool deleted = true;
        try {
            dm().ApplTable.Delete();
        } catch (const EAbort &) {
            deleted = false;
        }
        EXPECT_EQ(deleted, answer == mrYes);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                       "Dem Dokumenttyp Brief sind Dokumente zugeordnet. Wenn Sie den Dokumenttyp löschen, "
                                       "können diese Dokumente nicht mehr bearbeitet werden. Sind Sie sicher, dass Sie "
                                       "Brief löschen möchten?")});
        EXPECT_EQ(dialogs.beeps(), 1);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(applColumn(QStringLiteral("SELECT APPLNAME FROM APPL WHERE APPLNAME = 'Brief'")).isEmpty());
    EXPECT_TRUE(applColumn(QStringLiteral("SELECT APPLNAME FROM APPLCMD")).isEmpty());
    EXPECT_TRUE(applColumn(QStringLiteral("SELECT APPLNAME FROM APPLEXT")).isEmpty());
    EXPECT_EQ(applColumn(QStringLiteral("SELECT APPLNAME FROM TEMPLATE")).size(), 1);   // templates stay
    EXPECT_TRUE(readFile(folder() + QStringLiteral("Error.log")).contains("Dokumenttyp Brief gelöscht"));
}

TEST_P(DocTypes, CheckTypeExtension)
{
    addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
    addCommand(QStringLiteral("Brief"), QStringLiteral("Ausgabe"));
    addExtension(QStringLiteral("Brief"), QStringLiteral("rtf"));
    addExtension(QStringLiteral("Brief"), QStringLiteral("odt"), false, {}, true, QStringLiteral("ausgabe"));
    addExtension(QStringLiteral("Brief"), QStringLiteral("wri"), false, {}, true, QStringLiteral("Fehlt"));
    addExtension(QStringLiteral("Brief"), QStringLiteral("txt"), true, QStringLiteral("Fehlt"), true, QStringLiteral("Ausgabe"));
    addExtension(QStringLiteral("Brief"), QStringLiteral("htm"), true, QStringLiteral("Ausgabe"), false, {});
    reopen();
    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Brief"))));
    struct Case { const char *ext; int expected; };
    const Case cases[] = {{"", 0}, {"  ", 0}, {".DOC", 1}, {"doc", 1}, {"RTF", 2}, {".odt", 3},
                          {"wri", 4}, {"txt", 4}, {"htm", 2}, {"pdf", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(dm().CheckTypeExtension(QLatin1String(c.ext)), c.expected) << c.ext;
}

TEST_P(DocTypes, LookupsByExtension)
{
    addType(QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("doc"));
    addType(QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("txt"));
    addExtension(QStringLiteral("B"), QStringLiteral("doc"));
    addExtension(QStringLiteral("B"), QStringLiteral("rtf"));
    reopen();
    TStringList list;
    dm().ListExtensionTypes(list);
    EXPECT_EQ(list.Values(QStringLiteral(".doc")), QStringLiteral("A"));   // the main extension wins
    EXPECT_EQ(list.Values(QStringLiteral(".rtf")), QStringLiteral("B"));
    EXPECT_EQ(list.Values(QStringLiteral(".txt")), QStringLiteral("B"));

    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("A"))));
    EXPECT_EQ(dm().TypeNameByExtension(QStringLiteral(".RTF")), QStringLiteral("B"));
    EXPECT_EQ(dm().TypeNameByExtension(QStringLiteral(" doc ")), QStringLiteral("A"));
    EXPECT_EQ(dm().TypeNameByExtension(QStringLiteral("pdf")), QString());
    EXPECT_EQ(dm().TypeNameByExtension(QStringLiteral(".")), QString());
    EXPECT_EQ(typeStr(dm().ApplTable, "APPLNAME"), QStringLiteral("A"));   // ApplTable stays

    struct Case { const char *ext; bool found; const char *type; };
    const Case cases[] = {{".TXT", true, "B"}, {"rtf", true, "B"}, {"doc", true, "A"}, {"pdf", false, "A"}, {"", false, "A"}};
    for (const Case &c : cases) {
        dm().ApplTable.First();
        EXPECT_EQ(dm().FindTypeByExtension(QLatin1String(c.ext)), c.found) << c.ext;
        EXPECT_EQ(typeStr(dm().ApplTable, "APPLNAME"), QLatin1String(c.type)) << c.ext;
    }
}

// In a run the answers are remembered: the same as without, no statement
// for an extension asked before, and a type or extension added in the run
// is found.
TEST_P(DocTypes, ARunRemembersTheTypesOfExtensionsUntilTheTypesChange)
{
    addType(QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("doc"));
    addType(QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("txt"));
    addExtension(QStringLiteral("B"), QStringLiteral("doc"));
    addExtension(QStringLiteral("B"), QStringLiteral("rtf"));
    reopen();
    struct Case { const char *ext; bool found; const char *type; };
    const Case cases[] = {{".TXT", true, "B"}, {"rtf", true, "B"}, {"doc", true, "A"}, {"pdf", false, "A"}, {"", false, "A"},
                          {"RTF", true, "B"}, {".Doc", true, "A"}, {"pdf", false, "A"}};
    const auto ask = [&](const char *round) {
        for (const Case &c : cases) {
            dm().ApplTable.First();
            EXPECT_EQ(dm().FindTypeByExtension(QLatin1String(c.ext)), c.found) << round << ' ' << c.ext;
            EXPECT_EQ(typeStr(dm().ApplTable, "APPLNAME"), QLatin1String(c.type)) << round << ' ' << c.ext;
        }
    };
    {
        const TTypeLookupRun run(dm());
        ask("first");
        TStatementLog log(&dm().DatabaseAppl);
        dm().ApplTable.Last();
        log.clear();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(dm().FindTypeByExtension(QStringLiteral("txt")));
        EXPECT_FALSE(dm().FindTypeByExtension(QStringLiteral("pdf")));
        EXPECT_EQ(log.count(), 0) << log.statements().join(u'\n').toStdString();
        ask("again");

        // Added in the run: as a further extension, and as a new type.
        ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("A"))));
        ASSERT_TRUE(dm().AddFileExtension(QStringLiteral("pdf"), QString(), QStringLiteral("A")));
        dm().ApplTable.Last();
        EXPECT_TRUE(dm().FindTypeByExtension(QStringLiteral("pdf")));
        EXPECT_EQ(typeStr(dm().ApplTable, "APPLNAME"), QStringLiteral("A"));
        EXPECT_FALSE(dm().FindTypeByExtension(QStringLiteral("odt")));
        dm().ApplTable.Append();
        set(dm().ApplTable, "APPLNAME", QStringLiteral("C"));
        set(dm().ApplTable, "DOCTYPE", QStringLiteral("D"));
        set(dm().ApplTable, "FILEEXT", QStringLiteral("odt"));
        ASSERT_TRUE(tryPost(dm().ApplTable));
        dm().ApplTable.First();
        EXPECT_TRUE(dm().FindTypeByExtension(QStringLiteral("odt")));
        EXPECT_EQ(typeStr(dm().ApplTable, "APPLNAME"), QStringLiteral("C"));
    }
    // After the run nothing is remembered: a change by statement is seen.
    dm().DatabaseAppl.execute(QStringLiteral("UPDATE APPL SET FILEEXT = 'ods' WHERE APPLNAME = 'C'"));
    dm().ApplTable.Refresh();
    EXPECT_FALSE(dm().FindTypeByExtension(QStringLiteral("odt")));
}

TEST_P(DocTypes, MailTypesAndKinds)
{
    addType(QStringLiteral("Mail"), QStringLiteral("M"), QString());
    addType(QStringLiteral("Mail1"), QStringLiteral("M"), QString());
    addType(QStringLiteral("POST"), QStringLiteral("M"), QString());
    addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
    reopen();
    EXPECT_TRUE(dm().CreateMailDocumentType(QStringLiteral("Mail")));
    EXPECT_EQ(typeStr(dm().ApplTable, "APPLNAME"), QStringLiteral("Mail2"));
    EXPECT_EQ(typeStr(dm().ApplTable, "SW_SHOW"), QStringLiteral("1"));
    EXPECT_EQ(typeStr(dm().ApplTable, "DOCPREVIEW"), QStringLiteral("H"));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT FILEEXT FROM APPLEXT WHERE APPLNAME = 'Mail2' ORDER BY FILEEXT")),
              (QVariantList{QStringLiteral("eml"), QStringLiteral("htm"), QStringLiteral("msg"), QStringLiteral("txt")}));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT DLGFILTERNAME FROM APPLEXT WHERE FILEEXT = 'eml'")),
              QVariantList{QStringLiteral("Outlook Express Mail")});
    EXPECT_TRUE(dm().CreateMailDocumentType(QStringLiteral("Post")));   // exact comparison: POST is another name
    EXPECT_EQ(typeStr(dm().ApplTable, "APPLNAME"), QStringLiteral("Post"));

    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Brief"))));
    EXPECT_TRUE(dm().FindMailDocumentType());
    EXPECT_EQ(typeStr(dm().ApplTable, "DOCTYPE"), QStringLiteral("M"));

    struct Case { const char *type, *client; bool can; };
    const Case cases[] = {{"Mail", "", false}, {"Mail", "outlook.application", true}, {"Brief", "", true}, {"Fehlt", "", true}};
    for (const Case &c : cases) {
        AdminCfg.MailClient = QLatin1String(c.client);
        EXPECT_EQ(dm().CanCreateNewDocuments(QLatin1String(c.type)), c.can) << c.type << c.client;
    }
}

TEST_P(DocTypes, AddFileExtensionAndExistingProgramFiles)
{
    addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("doc"));
    reopen();
    EXPECT_FALSE(dm().AddFileExtension(QStringLiteral("."), QString(), QStringLiteral("Brief")));
    EXPECT_TRUE(dm().AddFileExtension(QStringLiteral(".rtf"), QString(), QStringLiteral("Brief")));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT DLGFILTERNAME FROM APPLEXT WHERE FILEEXT = 'rtf'")),
              QVariantList{QStringLiteral("RTF-Datei")});
    EXPECT_EQ(applColumn(QStringLiteral("SELECT CMDIMPORTACTIVE FROM APPLEXT")), QVariantList{QStringLiteral("F")});

    const QString second = folder() + QStringLiteral("prog/zwei");
    writeFile(second);
    struct Case { QString value, expected; };
    const QString none = QStringLiteral("<leer>");
    const Case cases[] = {
        {QStringLiteral("/nicht/da/eins,") + second, second},
        {QStringLiteral("\"/nicht/da/mit blank\" ") + second, QString()},   // no comma: taken as it stands
        {QStringLiteral("\"/nicht/da/mit blank\",\"") + second + u'"', second},
        {QStringLiteral("/nicht/da/eins"), QString()},
        {QStringLiteral("/a,/b"), none},
    };
    for (const Case &c : cases) {
        dm().ApplTable.Edit();
        set(dm().ApplTable, "APPLEXE", c.value);
        const QString expected = c.expected.isNull() ? c.value : c.expected == none ? QString() : c.expected;
        EXPECT_EQ(dm().GetExistingFileField(dm().ApplTable, QStringLiteral("APPLEXE")), expected) << c.value.toStdString();
        dm().ApplTable.Cancel();
    }
}

TEST_P(DocTypes, ImageTypesAndPictures)
{
    addType(QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("bmp"));
    addType(QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("doc"));
    addExtension(QStringLiteral("B"), QStringLiteral("JPG"));
    addType(QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("txt"));
    reopen();
    dm().FilterImageTypes();
    EXPECT_EQ(dm().ImageTypeFilter, QStringLiteral("APPLNAME='A' or APPLNAME='B'"));
    EXPECT_EQ(dm().ApplTable.RecordCount(), 2);
    dm().ApplTable.setFiltered(false);

    // A built-in picture, and a picture file cut to 16 x 16 after a notice.
    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("C"))));
    TField &image = *dm().ApplTable.FieldByName(QStringLiteral("APPLIMAGE"));
    dm().SetDocTypeImage(22, image);
    EXPECT_EQ(dm().ApplTable.State(), dsEdit);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(image.Value().toBytes()));
    EXPECT_EQ(stored.convertToFormat(QImage::Format_ARGB32), dm().DocImages.Image(20).convertToFormat(QImage::Format_ARGB32));
    dm().ApplTable.Post();

    const QString file = folder() + QStringLiteral("gross.bmp");
    QImage big(40, 20, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(file, "BMP"));
    testHost(dm()).OnChooseImageFile = [&] { return file; };
    DialogAnswerer dialogs({mrOk});
    dm().SetDocTypeImage(1, image);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Die gewählte Bitmap ist größer als 16x16 Punkte und wird zugeschnitten.")});
    ASSERT_TRUE(stored.loadFromData(image.Value().toBytes()));
    EXPECT_EQ(stored.size(), QSize(16, 16));
    dm().ApplTable.Post();
}

// An application database of the old format (CHANGEDIR a true boolean) is
// converted when APPL opens; the conversion reopens the table without
// converting again.
TEST_P(DocTypes, OldApplicationDatabaseIsConvertedOnOpening)
{
    dm().CloseApplDB();
    for (const char *table : {"APPLCMD", "APPLEXT", "TEMPLATE", "APPL"})
        applExec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
    applExec(QStringLiteral("CREATE TABLE APPL (APPLNAME VARCHAR(100) NOT NULL, CHANGEDIR BOOLEAN, PRIMARY KEY (APPLNAME))"));
    int conversions = 0;
    testHost(dm()).OnConvertApplDatabase = [&] {
        ++conversions;
        dm().ApplTable.Close();
        dm().ApplTable.Open();
    };
    dm().ApplTable.Open();
    EXPECT_EQ(conversions, 1);
    dm().ApplTable.Close();
    dm().ApplTable.Open();
    EXPECT_EQ(conversions, 2);   // still the old format: tried again on the next opening
}

} // namespace
