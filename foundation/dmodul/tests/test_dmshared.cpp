// The shared helpers of the data module: search conditions from field values,
// the WHERE clause of a statement, column classes, reserved words, record
// values copied to and from lists, menus from list files, and the file filter
// and patterns the module offers to dialogs.
#include "dmodultest.h"
#include "foundation/dmodul/dmshared.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/paths.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QTemporaryDir>

namespace {

std::unique_ptr<TField> makeField(const char *name, TFieldType type, int size = 0)
{
    return CreateField(nullptr, TFieldDef{QString::fromLatin1(name), type, size, false});
}

void writeSharedFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(DmShared, SearchConditionsFromFieldValues)
{
    QuoteChar = u'\'';
    auto name = makeField("NAME", ftString, 50);
    auto docId = makeField("DOCID", ftInteger);
    auto date = makeField("CREATEDATE", ftDate);
    auto price = makeField("PRICE", ftFloat);
    struct Case { TField *field; const char *value; const char *condition; };
    const Case cases[] = {
        {name.get(), "Br_f", "UPPER(NAME) LIKE 'BR_F'"},
        {name.get(), "Maier%", "UPPER(NAME) LIKE 'MAIER%'"},
        {name.get(), "Müller", "UPPER(NAME)='MÜLLER'"},
        {name.get(), "O'Neil", "UPPER(NAME)='O''NEIL'"},
        {docId.get(), "17", "DOCID=17"},
        {price.get(), "1,5", "PRICE=1.5"},
        {price.get(), " 5, ", "PRICE=5."},
        {price.get(), "-,25", "PRICE=-.25"},
        {price.get(), "1.000,5", "PRICE='1.000,5'"},
        // A value that is no number never reaches the statement unquoted.
        {docId.get(), "17 OR 1=1", "DOCID='17 OR 1=1'"},
        {date.get(), "31.12.2024", "CREATEDATE='31.12.2024'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqlFieldCondition(*c.field, QString::fromUtf8(c.value)), QString::fromUtf8(c.condition)) << c.value;
}

TEST(DmShared, BooleanConditionsByColumnType)
{
    QuoteChar = u'\'';
    auto flag = makeField("PRIVAT", ftString, 1);
    auto boolean = makeField("DONE", ftBoolean);
    auto number = makeField("PRIO", ftInteger);
    EXPECT_EQ(SqlBooleanCondition(*flag, true), QStringLiteral("PRIVAT = 'T'"));
    EXPECT_EQ(SqlBooleanCondition(*flag, false), QStringLiteral("PRIVAT = 'F'"));
    EXPECT_EQ(SqlBooleanCondition(*boolean, true), QStringLiteral("DONE = 'True'"));
    EXPECT_EQ(SqlBooleanCondition(*number, true), QString());
    EXPECT_EQ(WildcardsToSql(QStringLiteral("Br*f?.doc")), QStringLiteral("Br%f_.doc"));
}

TEST(DmShared, WhereClauseOfAStatement)
{
    struct Case { const char *sql; const char *where; };
    const Case cases[] = {
        {"SELECT * FROM DOCUMENT WHERE NAME = 'a' ORDER BY NAME", "WHERE NAME = 'a'"},
        {"SELECT * FROM DOCUMENT", ""},
        {"SELECT * FROM DOCUMENT\nwhere DOCID > 3\ngroup by PROJECT having COUNT(*) > 1", "where DOCID > 3"},
        {"SELECT * FROM DOCUMENT WHERE NAME = 'ORDER BY x' /* WHERE */ AND A=1", "WHERE NAME = 'ORDER BY x' /* WHERE */ AND A=1"},
        {"SELECT * FROM DOCUMENT WHERE DOCID IN (SELECT DOCID FROM TODO WHERE X=1) ORDER BY 1",
         "WHERE DOCID IN (SELECT DOCID FROM TODO WHERE X=1)"},
        {"SELECT * FROM A WHERE B=1 UNION SELECT * FROM C", "WHERE B=1"},
        {"SELECT * FROM A WHERE B=1 FOR UPDATE", "WHERE B=1"},
        {"SELECT * FROM A WHERE B=1 PLAN (A NATURAL)", "WHERE B=1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtractWhereClause(QString::fromLatin1(c.sql)), QString::fromLatin1(c.where)) << c.sql;
}

TEST(DmShared, ColumnClassesAndIdentifiers)
{
    CurrCfg.FtiCreateMode = 1;
    EXPECT_TRUE(IsDocumentBaseField(QStringLiteral("name")));
    EXPECT_TRUE(IsDocumentBaseField(QStringLiteral("SyncDocId")));
    EXPECT_FALSE(IsDocumentBaseField(QStringLiteral("FTIUPDATE")));
    CurrCfg.FtiCreateMode = 2;
    EXPECT_TRUE(IsDocumentBaseField(QStringLiteral("FtiUpdate")));
    CurrCfg.FtiCreateMode = 0;
    EXPECT_FALSE(IsDocumentBaseField(QStringLiteral("KUNDE")));

    EXPECT_TRUE(IsSystemDocumentField(QStringLiteral("editdate")));
    EXPECT_FALSE(IsSystemDocumentField(QStringLiteral("NAME")));
    for (const char *n : {"DOCID", "doctype", "CREATEDATE", "EDITDATE", "FILENAME", "RTFTEXT", "USERNAME"})
        EXPECT_FALSE(IsCopyableField(QString::fromLatin1(n))) << n;
    EXPECT_TRUE(IsCopyableField(QStringLiteral("PROJECT")));

    EXPECT_FALSE(IsValidIdentifier(QString()));
    EXPECT_FALSE(IsValidIdentifier(QStringLiteral("Größe")));
    EXPECT_FALSE(IsValidIdentifier(QStringLiteral("A B")));
    EXPECT_TRUE(IsValidIdentifier(QStringLiteral("Kunde_2")));

    EXPECT_TRUE(IsTextField(*makeField("NOTE", ftMemo)));
    EXPECT_TRUE(IsTextField(*makeField("NAME", ftString, 2)));
    EXPECT_FALSE(IsTextField(*makeField("PRIVAT", ftString, 1)));
    EXPECT_FALSE(IsTextField(*makeField("DOCID", ftInteger)));
}

TEST(DmShared, ReservedWordsFromTheShippedFiles)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("QUARVO_SHARE_DIR");
    qputenv("QUARVO_SHARE_DIR", QFile::encodeName(dir.path()));
    CurrCfg = TCurrConfigRec();
    {
        DialogAnswerer dialogs({mrOk});
        EXPECT_FALSE(IsSqlReservedWord(QStringLiteral("SELECT"), false));
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests()[0].text,
                  QStringLiteral("Datei \"sqlres.txt\" nicht gefunden. Es kann nicht geprüft werden, ob \"SELECT\" ein "
                                 "reserviertes Wort in der SQL-Syntax ist!"));
        EXPECT_EQ(dialogs.requests()[0].helpContext, 5046);
    }
    writeSharedFile(ShareFolder() + QStringLiteral("sqlres.txt"), "SELECT\r\nORDER\nVALUE\n");
    DialogAnswerer none;
    EXPECT_TRUE(IsSqlReservedWord(QStringLiteral("order"), false));
    EXPECT_FALSE(IsSqlReservedWord(QStringLiteral("KUNDE"), false));
    EXPECT_FALSE(IsSqlReservedWord(QStringLiteral("RtfText"), false));
    EXPECT_TRUE(IsSqlReservedWord(QStringLiteral("RtfText"), true));
    EXPECT_TRUE(IsSqlReservedWord(QStringLiteral("DOCIMAGE"), true));
    EXPECT_EQ(none.requests().size(), 0);
    saved.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", saved);
}

TEST(DmShared, MenuFromAListFile)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/sqlmnu.itm");
    writeSharedFile(file, "Alle Dokumente | alle.sql\r\n; Kommentar\r\n\r\n   \nOffene Aufgaben | offen.sql\nNur Titel\n");
    QMenu menu;
    menu.addAction(QStringLiteral("Bearbeiten"));
    menu.addAction(QStringLiteral("alt 1"));
    menu.addAction(QStringLiteral("alt 2"));
    QStringList clicked;
    LoadMenuFromListFile(menu, 1, file, [&](QAction &a) { clicked << a.data().toString(); }, true);
    const QList<QAction *> actions = menu.actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Bearbeiten"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Alle Dokumente"));
    EXPECT_EQ(actions[1]->statusTip(), QStringLiteral("alle.sql"));
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(actions[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_2));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Nur Titel"));
    actions[2]->trigger();
    EXPECT_EQ(clicked, QStringList{QStringLiteral("offen.sql")});
    EXPECT_THROW(LoadMenuFromListFile(menu, 1, dir.path() + QStringLiteral("/fehlt.itm"), {}, false), Exception);
}

TEST(DmShared, DriverListsAndOneIniValue)
{
    TSession session;
    QStringList drivers;
    ListDatabaseDrivers(drivers, &session);
    EXPECT_TRUE(drivers.contains(QStringLiteral("STANDARD")));
    EXPECT_TRUE(drivers.contains(QStringLiteral("INTRBASE")));
    QStringList params{QStringLiteral("alt")};
    GetDriverParams(QStringLiteral("INTRBASE"), true, params, &session);
    EXPECT_EQ(params, session.GetDriverParams(QStringLiteral("INTRBASE")) + QStringList{QStringLiteral("PASSWORD=")});
    GetDriverParams(QStringLiteral("INTRBASE"), false, params, &session);
    EXPECT_FALSE(params.contains(QStringLiteral("PASSWORD=")));

    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/admin.ini");
    writeSharedFile(file, "; Kopf\n[Admin]\nProtocol=0\n[DataBase]\nShowDocCount=1\n");
    WriteIniString(file, QStringLiteral("admin"), QStringLiteral("protocol"), QStringLiteral("1"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("; Kopf\n[Admin]\nProtocol=1\n[DataBase]\nShowDocCount=1\n"));
}

TEST(DmShared, PatternsOfAutomaticFileNames)
{
    EXPECT_EQ(TDModul::GetDocFileNamePattern(1), QStringLiteral("{Doc:Number}"));
    EXPECT_EQ(TDModul::GetDocFileNamePattern(2), QStringLiteral("{Doc:Number}_{Doc:DocID}"));
    EXPECT_EQ(TDModul::GetDocFileNamePattern(3), QStringLiteral("{Doc:Name,Validate}"));
    EXPECT_EQ(TDModul::GetDocFileNamePattern(4), QStringLiteral("{Doc:Name,Validate}"));
    EXPECT_EQ(TDModul::GetDocFileNamePattern(0), QStringLiteral("{Doc:DocID}"));
    EXPECT_EQ(TDModul::GetDocFileNamePattern(9), QStringLiteral("{Doc:DocID}"));
}

// ---- on both drivers

class DmSharedDb : public DbTest
{
};
QV_DB_TEST_WITH_POSTGRES(DmSharedDb);

TEST_P(DmSharedDb, NullOrZeroAndRecordValues)
{
    db().execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, DOCID INTEGER, NAME CHAR(20), PROJECT CHAR(20), "
                                "FILENAME CHAR(40), PRIMARY KEY (ID))"));
    db().execute(QStringLiteral("INSERT INTO T (ID, DOCID, NAME, PROJECT, FILENAME) VALUES (1, NULL, 'a', 'P1', 'f1')"));
    db().execute(QStringLiteral("INSERT INTO T (ID, DOCID, NAME, PROJECT, FILENAME) VALUES (2, 0, 'b', NULL, 'f2')"));
    db().execute(QStringLiteral("INSERT INTO T (ID, DOCID, NAME, PROJECT, FILENAME) VALUES (3, 7, 'c', 'P3', 'f3')"));
    TQuery q(&db());
    q.SQL = QStringList{QStringLiteral("SELECT * FROM T ORDER BY ID")};
    q.RequestLive = true;
    q.Open();
    const bool expected[] = {true, true, false};
    for (bool e : expected) {
        EXPECT_EQ(IsNullOrZero(*q.FieldByName(QStringLiteral("DOCID"))), e);
        q.Next();
    }

    // Copyable values of the third row onto the second: DOCID and FILENAME stay.
    TStringList values;
    q.Last();
    ReadRecordValues(q, values, false);
    EXPECT_EQ(values.Values(QStringLiteral("NAME")), QStringLiteral("c"));
    EXPECT_EQ(values.IndexOfName(QStringLiteral("DOCID")), -1);
    TStringList all;
    ReadRecordValues(q, all, true);
    EXPECT_EQ(all.Values(QStringLiteral("DOCID")), QStringLiteral("7"));
    EXPECT_EQ(all.Values(QStringLiteral("FILENAME")), QStringLiteral("f3"));

    q.Prior();
    values.SetValue(QStringLiteral("ID"), QString());   // the table's own key is not copied here
    values.SetValue(QStringLiteral("UNBEKANNT"), QStringLiteral("x"));
    values.Add(QStringLiteral("FILENAME=neu"));
    WriteRecordValues(q, values, false, false);
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_EQ(column(QStringLiteral("SELECT NAME FROM T WHERE ID = 2")).first().toString().trimmed(), QStringLiteral("c"));
    EXPECT_EQ(column(QStringLiteral("SELECT PROJECT FROM T WHERE ID = 2")).first().toString().trimmed(), QStringLiteral("P3"));
    EXPECT_EQ(column(QStringLiteral("SELECT FILENAME FROM T WHERE ID = 2")).first().toString().trimmed(), QStringLiteral("f2"));

    // A dataset that is editing already stays so: the caller posts.
    q.First();
    q.Edit();
    TStringList one;
    one.Add(QStringLiteral("NAME=z"));
    one.Add(QStringLiteral("PROJECT="));
    WriteRecordValues(q, one, true, true);
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("PROJECT"))->IsNull());
    q.Post();
    EXPECT_EQ(column(QStringLiteral("SELECT NAME FROM T WHERE ID = 1")).first().toString().trimmed(), QStringLiteral("z"));

    // Matching columns into another table, but the one skipped.
    db().execute(QStringLiteral("CREATE TABLE U (ID INTEGER NOT NULL, NAME CHAR(20), PROJECT CHAR(20), OTHER CHAR(5), PRIMARY KEY (ID))"));
    TQuery u(&db());
    u.SQL = QStringList{QStringLiteral("SELECT * FROM U")};
    u.RequestLive = true;
    u.Open();
    q.Last();
    u.Append();
    u.FieldByName(QStringLiteral("PROJECT"))->setAsString(QStringLiteral("eigenes"));
    CopyMatchingFields(q, u, QStringLiteral("project"));
    u.Post();
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM U")).value(0).toInt(), 3);
    EXPECT_EQ(column(QStringLiteral("SELECT NAME FROM U")).value(0).toString().trimmed(), QStringLiteral("c"));
    EXPECT_EQ(column(QStringLiteral("SELECT PROJECT FROM U")).value(0).toString().trimmed(), QStringLiteral("eigenes"));
}

TEST_P(DmSharedDb, FileFilterOfADocumentType)
{
    ASSERT_TRUE(CreateApplicationTables(db(), folder()));
    db().execute(QStringLiteral("INSERT INTO APPL (APPLNAME, FILEEXT) VALUES ('Brief', 'doc')"));
    db().execute(QStringLiteral("INSERT INTO APPLEXT (APPLNAME, FILEEXT, DLGFILTERNAME) VALUES ('Brief', 'rtf', 'Rich Text')"));
    db().execute(QStringLiteral("INSERT INTO APPLEXT (APPLNAME, FILEEXT, DLGFILTERNAME) VALUES ('Brief', 'odt', 'OpenDocument')"));
    TSession session;
    TDModul dm(&session);
    dm.DatabaseAppl.DriverName = db().DriverName;
    dm.DatabaseAppl.Params = db().Params;
    dm.DatabaseAppl.Open();
    EXPECT_EQ(dm.BuildTypeFileFilter(QStringLiteral("brief")),
              QStringLiteral("brief (*.doc)|*.doc|OpenDocument (*.odt)|*.odt|Rich Text (*.rtf)|*.rtf"));
    EXPECT_EQ(dm.BuildTypeFileFilter(QStringLiteral("Fax")), QStringLiteral("Alle Dateien (*.*)|*.*"));
}

// The program-file dialog offers programs and desktop entries under the
// caption "Anwendungen"; a chosen desktop entry stands for its program.
TEST(DmSharedFiles, ApplicationFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("prog"));
    const QString text = dir.filePath(QStringLiteral("notiz.txt"));
    const QString entry = dir.filePath(QStringLiteral("editor.desktop"));
    for (const QString &f : {program, text, entry})
        writeSharedFile(f, "x");
    QFile(program).setPermissions(QFile(program).permissions() | QFileDevice::ExeOwner);
    struct Case { QString path; bool offered; };
    for (const Case &c : {Case{program, true}, Case{text, false}, Case{entry, true}, Case{dir.path(), true}})
        EXPECT_EQ(IsApplicationFile(QFileInfo(c.path)), c.offered) << c.path.toStdString();

    TSession session;
    TDModul dm(&session);
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *d = qobject_cast<QFileDialog *>(r.dialog);
        EXPECT_TRUE(d);
        if (!d)
            return int(QDialog::Rejected);
        EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("Anwendungen (*)")});
        d->selectFile(program);
        return int(QDialog::Accepted);
    });
    QString chosen = program;
    EXPECT_TRUE(dm.SelectApplicationFile(chosen));
    EXPECT_EQ(chosen, program);
}

} // namespace
