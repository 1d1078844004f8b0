// Document records through DokSQL on both drivers: what a new record gets on
// its post, a counter that cannot be drawn, the repair of a counter that fell
// behind, the delete of a record with its side rows in one transaction, the
// rights, files that follow their automatic name, and the update statements
// of the SQL drivers; older tables handed to the conversion; row changes
// reported to the main window.
#include "docrecfixture.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/sidetables.h"
#include "platform/db/dberrors.h"
#include "platform/db/statementlog.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/stringlist.h"
#include "documents/placeholders/templates.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <QFile>

namespace {

class DocRecords : public DocRecordTest
{
};
QV_DB_TEST_WITH_POSTGRES(DocRecords);

TEST_P(DocRecords, NewRecordsGetKeyUserTypeNumberAndFileName)
{
    createTables();
    openModule();
    DialogAnswerer dialogs;
    struct Case
    {
        const char *applName;
        const char *typedNumber;
        bool allowEditNumber;
        bool noUppercase;
        const char *number;      // %1: the record's DOCID
        const char *typeCode;
        bool internal;
    };
    const Case cases[] = {
        {"Brief", "", true, false, "NR-%1", "D", false},
        {"Brief", "x-7", true, false, "x-7", "D", false},
        {"Brief", "x-7", false, false, "NR-%1", "D", false},
        {"Brief", "x-8", true, true, "X-8", "D", false},
        {"Notiz", "", true, false, "NR-%1", "O", true},
    };
    int expectedId = 0;
    for (const Case &c : cases) {
        AdminCfg.AllowEditDocNumber = c.allowEditNumber;
        AdminCfg.NoUppercase = c.noUppercase;
        const int id = postNew(QStringLiteral("Dok"), QString::fromLatin1(c.applName), QString::fromLatin1(c.typedNumber));
        SCOPED_TRACE(c.applName + std::string(" ") + c.typedNumber);
        EXPECT_EQ(id, ++expectedId);
        EXPECT_EQ(documentValue(id, QStringLiteral("NUMBER")), QString::fromLatin1(c.number).arg(id));
        EXPECT_EQ(documentValue(id, QStringLiteral("USERNAME")), QStringLiteral("Anna"));
        EXPECT_EQ(documentValue(id, QStringLiteral("DOCTYPE")), QString::fromLatin1(c.typeCode));
        const QString file = documentValue(id, QStringLiteral("FILENAME"));
        if (c.internal) {
            EXPECT_EQ(file, QStringLiteral("(internes Dokument)"));
        } else {
            EXPECT_EQ(file.toStdString(), (docFolder() + QString::number(id) + QStringLiteral(".txt")).toStdString());
            EXPECT_TRUE(FileExists(file));   // taken exclusively for this document
        }
    }
    EXPECT_EQ(dialogs.requests().size(), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'DOCID'")).first().toInt(), expectedId + 1);
}

TEST_P(DocRecords, ACounterThatCannotBeDrawnAbortsThePost)
{
    createTables();
    // A counter table the counter cannot be written to.
    db().execute(QStringLiteral("CREATE TABLE IDENTNO (IDNAME CHAR(50) NOT NULL, NEXTVAL INTEGER, PRIMARY KEY (IDNAME))"));
    openModule();
    DialogAnswerer dialogs({mrOk});
    TQuery &q = (*dm)->DokSQL;
    q.Append();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Angebot"));
    EXPECT_THROW(q.Post(), EAbort);
    // The row stays in insert state with what the user typed; nothing is stored.
    EXPECT_EQ(q.State(), dsInsert);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Angebot"));
    EXPECT_TRUE(q.FieldByName(QStringLiteral("DOCID"))->IsNull());
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).first().toInt(), 0);
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests()[0].text.startsWith(QStringLiteral("Fehler beim Speichern von DOCID in Tabelle IDENTNO")));
    q.Cancel();
}

TEST_P(DocRecords, ARecordThatCannotBeWrittenStaysInInsertState)
{
    createTables();
    openModule();
    postNew(QStringLiteral("Angebot"));
    db().execute(QStringLiteral("CREATE UNIQUE INDEX DOCNAME ON DOCUMENT (NAME)"));
    TQuery &q = (*dm)->DokSQL;
    q.Append();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Angebot"));
    q.FieldByName(QStringLiteral("NOTE"))->setAsString(QStringLiteral("getippt"));
    EXPECT_THROW(q.Post(), EDatabaseError);
    // What was typed is still there to be corrected.
    ASSERT_EQ(q.State(), dsInsert);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("getippt"));
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Angebot 2"));
    q.Post();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).first().toInt(), 2);
    EXPECT_EQ(column(QStringLiteral("SELECT NOTE FROM DOCUMENT WHERE NAME = 'Angebot 2'")).value(0).toString(),
              QStringLiteral("getippt"));
}

TEST_P(DocRecords, AFileNameLongerThanItsColumnIsRefusedNotCut)
{
    createTables();
    openModule();
    TQuery &q = (*dm)->DokSQL;
    for (const QString &name : {QStringLiteral("FILENAME"), QStringLiteral("TEMPLATE")}) {
        SCOPED_TRACE(name.toStdString());
        TField *field = q.FieldByName(name);
        ASSERT_EQ(field->Size(), 254);
        // 254 characters fit, however many bytes they take.
        const QString fits = docFolder() + QString(254 - docFolder().size() - 4, QChar(0x00FC)) + QStringLiteral(".txt");
        const QString longer = QString(fits).insert(docFolder().size(), u'x');
        q.Append();
        q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Lang"));
        field->setAsString(QStringLiteral("/vorher.txt"));
        try {
            field->setAsString(longer);
            ADD_FAILURE() << "a longer name was taken";
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("länger als die 254 Zeichen"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(longer)) << e.message().toStdString();
        }
        EXPECT_EQ(field->AsString(), QStringLiteral("/vorher.txt"));   // the value before stays
        field->setAsString(fits);
        q.Post();
        EXPECT_EQ(documentValue(q.FieldByName(QStringLiteral("DOCID"))->AsInteger(), name), fits);
    }
    // Other text fields are still cut to their size, as they always were.
    TField *note = q.FieldByName(QStringLiteral("NAME"));
    q.Append();
    note->setAsString(QString(note->Size() + 5, u'n'));
    EXPECT_EQ(note->AsString(), QString(note->Size(), u'n'));
    q.Cancel();
}

// Not only the document list: every dataset that writes a file name (a
// version, the synchronisation's and the imports' own queries) refuses one
// longer than its column instead of storing another file's name.
TEST_P(DocRecords, AFileNameLongerThanItsColumnIsRefusedInEveryDataSet)
{
    createTables();
    openModule();
    const QString longer = docFolder() + QString(300, u'a') + QStringLiteral(".txt");
    for (const char *table : {"DOCUMENT", "DOCVERS"}) {
        SCOPED_TRACE(table);
        // Through ODBC a table without a key is not editable by a query.
        if (GetParam() == TTestDriver::Postgres && qstrcmp(table, "DOCVERS") == 0)
            continue;
        TQuery q(&db());
        q.SQL = QStringList{QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))};
        q.RequestLive = true;
        q.Open();
        q.Append();
        q.FieldByName(QStringLiteral("DOCID"))->setAsInteger(77);
        TField *file = q.FieldByName(QStringLiteral("FILENAME"));
        file->setAsString(QStringLiteral("/vorher.txt"));
        EXPECT_THROW(file->setAsString(longer), EConvertError);
        EXPECT_EQ(file->AsString(), QStringLiteral("/vorher.txt"));
        q.Post();
        q.Close();
        EXPECT_EQ(column(QStringLiteral("SELECT FILENAME FROM %1 WHERE DOCID = 77").arg(QLatin1String(table))).value(0).toString().trimmed(),
                  QStringLiteral("/vorher.txt"));
    }
}

TEST_P(DocRecords, ARecordGivenItsKeyBeforeThePostGetsTheRulesOfANewRecordUnderThatKey)
{
    // A key drawn before the post (noted elsewhere first) is the one stored,
    // with user, type, number and file name as for an empty key; a post that
    // fails keeps it for the next post.
    createTables();
    openModule();
    DialogAnswerer dialogs;
    postNew(QStringLiteral("Angebot"));
    db().execute(QStringLiteral("CREATE UNIQUE INDEX DOCNAME ON DOCUMENT (NAME)"));
    const qint32 key = (*dm)->ReserveDocIdRange(1);
    ASSERT_EQ(key, 2);
    (*dm)->SetKeyOfNewRecord(key);
    TQuery &q = (*dm)->DokSQL;
    q.Append();
    q.FieldByName(QStringLiteral("DOCID"))->setAsInteger(key);
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Angebot"));
    q.FieldByName(QStringLiteral("APPLNAME"))->setAsString(QStringLiteral("Brief"));
    q.FieldByName(QStringLiteral("USERNAME"))->setAsString(QStringLiteral("Fremd"));
    EXPECT_THROW(q.Post(), EDatabaseError);
    ASSERT_EQ(q.State(), dsInsert);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DOCID"))->AsInteger(), key);
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Angebot 2"));
    q.Post();
    EXPECT_EQ((*dm)->NewDocId, key);
    EXPECT_EQ(documentValue(key, QStringLiteral("NAME")), QStringLiteral("Angebot 2"));
    EXPECT_EQ(documentValue(key, QStringLiteral("USERNAME")), QStringLiteral("Anna"));
    EXPECT_EQ(documentValue(key, QStringLiteral("DOCTYPE")), QStringLiteral("D"));
    EXPECT_EQ(documentValue(key, QStringLiteral("NUMBER")), QStringLiteral("NR-%1").arg(key));
    EXPECT_EQ(documentValue(key, QStringLiteral("FILENAME")), docFolder() + QString::number(key) + QStringLiteral(".txt"));
    // Used once: the next record with that key in its field is an edit's key again,
    // and a new record draws the next key.
    EXPECT_EQ(postNew(QStringLiteral("Angebot 3")), key + 1);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).first().toInt(), 3);
    EXPECT_EQ(dialogs.requests().size(), 0);
}

TEST_P(DocRecords, DeleteRemovesTheSideRowsAndWritesOneLogLine)
{
    createTables();
    openModule();
    const int keep = postNew(QStringLiteral("bleibt"));
    const int gone = postNew(QStringLiteral("geht"));
    for (int id : {keep, gone}) {
        db().execute(QStringLiteral("INSERT INTO TODO (TODOID, DOCID, TODONAME) VALUES (%1, %1, 'a')").arg(id));
        db().execute(QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS, FILENAME) VALUES (%1, 1, 'v1')").arg(id));
        db().execute(QStringLiteral("INSERT INTO DOCPRTCL (DOCID, PROTOCOL) VALUES (%1, 'erstellt')").arg(id));
        db().execute(QStringLiteral("INSERT INTO DOCBLOBS (DOCID) VALUES (%1)").arg(id));
        db().execute(QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) VALUES (1, %1)").arg(id));
        db().execute(QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) VALUES (2, %1)").arg(id));
    }
    const QString logBefore = errorLog();
    TQuery &q = (*dm)->DokSQL;
    ASSERT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(gone)));
    q.Delete();
    EXPECT_EQ(documentValue(gone, QStringLiteral("NAME")), QStringLiteral("<keine Zeile>"));
    for (const char *table : {"TODO", "DOCVERS", "DOCPRTCL", "DOCBLOBS", "FTIWID"}) {
        EXPECT_EQ(countRows(QString::fromLatin1(table), gone), 0) << table;
        EXPECT_GT(countRows(QString::fromLatin1(table), keep), 0) << table;
    }
    const QString added = errorLog().mid(logBefore.size());
    EXPECT_EQ(added.count(QStringLiteral("Dokument %1 gelöscht").arg(gone)), 1);
    EXPECT_EQ(added.count(u'\n'), 1);
    EXPECT_FALSE(db().InTransaction());
}

TEST_P(DocRecords, AFailedDeleteLosesNothing)
{
    createTables();
    // A blob table whose rows cannot be deleted by document: the last side
    // table fails after the others were emptied.
    db().execute(QStringLiteral("DROP TABLE DOCBLOBS"));
    db().execute(QStringLiteral("CREATE TABLE DOCBLOBS (BLOBNO INTEGER NOT NULL, PRIMARY KEY (BLOBNO))"));
    openModule();
    const int id = postNew(QStringLiteral("Vertrag"));
    db().execute(QStringLiteral("INSERT INTO TODO (TODOID, DOCID, TODONAME) VALUES (1, %1, 'a')").arg(id));
    db().execute(QStringLiteral("INSERT INTO DOCPRTCL (DOCID, PROTOCOL) VALUES (%1, 'erstellt')").arg(id));
    db().execute(QStringLiteral("INSERT INTO FTIWID (WORDID, DOCID) VALUES (1, %1)").arg(id));
    TQuery &q = (*dm)->DokSQL;
    ASSERT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(id)));
    EXPECT_THROW(q.Delete(), EDatabaseError);
    EXPECT_EQ(documentValue(id, QStringLiteral("NAME")), QStringLiteral("Vertrag"));
    EXPECT_EQ(countRows(QStringLiteral("TODO"), id), 1);
    EXPECT_EQ(countRows(QStringLiteral("DOCPRTCL"), id), 1);
    EXPECT_EQ(countRows(QStringLiteral("FTIWID"), id), 1);
    EXPECT_FALSE((*dm)->DatabaseDoc.InTransaction());
    EXPECT_FALSE(errorLog().contains(QStringLiteral("Dokument %1 gelöscht").arg(id)));

    // The record itself cannot be deleted (another user removed it meanwhile):
    // its side rows come back.
    db().execute(QStringLiteral("DROP TABLE DOCBLOBS"));
    const int second = postNew(QStringLiteral("Rechnung"));
    db().execute(QStringLiteral("INSERT INTO TODO (TODOID, DOCID, TODONAME) VALUES (2, %1, 'a')").arg(second));
    ASSERT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(second)));
    db().execute(QStringLiteral("DELETE FROM DOCUMENT WHERE DOCID = %1").arg(second));
    EXPECT_THROW(q.Delete(), EDatabaseError);
    EXPECT_EQ(countRows(QStringLiteral("TODO"), second), 1);
    EXPECT_FALSE((*dm)->DatabaseDoc.InTransaction());
}

// Another program adds a document and deletes one while this program's
// document query holds its rows: the number of rows is as it was, and the new
// document is found all the same (a server tells changes by that number).
TEST_P(DocRecords, ADocumentAddedWhileAnotherWasDeletedIsFound)
{
    createTables();
    openModule();
    QList<int> ids;
    for (int i = 0; i < 5; ++i)
        ids << postNew(QStringLiteral("Angebot %1").arg(i));
    TQuery &q = (*dm)->DokSQL;
    q.Refresh();
    q.Last();   // every identity read
    auto other = secondConnection();
    other->Open();
    other->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME) VALUES (1000, 'Fremd', 'Brief')"));
    other->execute(QStringLiteral("DELETE FROM DOCUMENT WHERE DOCID = %1").arg(ids[2]));
    other->Close();
    ASSERT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(1000)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Fremd"));
    EXPECT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(ids[4])));
    EXPECT_FALSE(q.Locate(QStringLiteral("DOCID"), Variant(ids[2])));
}

// Another program reading DOCUMENT.DB for longer than the lock wait: the
// delete is written, its commit refused and rolled back; the document stays,
// and the document query shows it again instead of losing it.
TEST_P(DocRecords, ADeleteWhoseCommitIsRefusedKeepsTheRowInTheQuery)
{
    if (!isStandard())
        GTEST_SKIP() << "a reader holding the table file is the embedded engine's";
    createTables();
    openModule();
    const int first = postNew(QStringLiteral("Vertrag"));
    const int second = postNew(QStringLiteral("Rechnung"));
    TQuery &q = (*dm)->DokSQL;
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2((folder() + QStringLiteral("DOCUMENT.DB")).toUtf8().constData(), &reader,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> closeReader(reader, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM DOCUMENT;", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(first)));
    EXPECT_THROW(q.Delete(), EDatabaseError);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    EXPECT_EQ(documentValue(first, QStringLiteral("NAME")), QStringLiteral("Vertrag"));
    EXPECT_FALSE((*dm)->DatabaseDoc.InTransaction());
    EXPECT_EQ(q.FieldByName(QStringLiteral("DOCID"))->AsInteger(), first);
    EXPECT_EQ(q.RecordCount(), 2);
    ASSERT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(second)));
    ASSERT_TRUE(q.Locate(QStringLiteral("DOCID"), Variant(first)));
    // Once the reader is gone the delete goes through.
    q.Delete();
    EXPECT_FALSE(q.Locate(QStringLiteral("DOCID"), Variant(first)));
    EXPECT_EQ(q.RecordCount(), 1);
}

TEST_P(DocRecords, RightsToEditAndDelete)
{
    createTables();
    openModule();
    CurrentUserName = QStringLiteral("Bert");
    postNew(QStringLiteral("von Bert"));
    struct Case
    {
        const char *user;
        bool admin, allowEditAll, allowDeleteAll, hideDelete, allowDeleteFile;
        bool canEdit, canDelete, canDeleteFile;
    };
    const Case cases[] = {
        {"Anna", false, true, true, false, true, true, true, true},
        {"Anna", false, false, false, false, false, false, false, false},
        {"bert", false, false, false, false, false, true, true, false},   // own document, any case
        {"Bert", false, true, true, true, true, true, false, true},       // deleting hidden
        {"Anna", true, false, false, true, false, true, true, true},      // the administrator may
    };
    TDModul &m = **dm;
    for (const Case &c : cases) {
        CurrentUserName = QString::fromLatin1(c.user);
        IsAdmin = c.admin;
        AdminCfg.AllowEditAll = c.allowEditAll;
        AdminCfg.AllowDeleteAll = c.allowDeleteAll;
        AdminCfg.HideDocDelete = c.hideDelete;
        AdminCfg.AllowDeleteFile = c.allowDeleteFile;
        SCOPED_TRACE(std::string(c.user) + (c.admin ? " admin" : ""));
        EXPECT_EQ(m.CanEditDocument(), c.canEdit);
        EXPECT_EQ(m.CanDeleteDocument(), c.canDelete);
        EXPECT_EQ(m.CanDeleteDocumentFile(), c.canDeleteFile);
    }
}

TEST_P(DocRecords, ForbiddenDeletesAreRefusedBeforeAnythingIsDeleted)
{
    createTables();
    openModule();
    CurrentUserName = QStringLiteral("Bert");
    const int id = postNew(QStringLiteral("von Bert"));
    db().execute(QStringLiteral("INSERT INTO TODO (TODOID, DOCID, TODONAME) VALUES (1, %1, 'a')").arg(id));
    TQuery &q = (*dm)->DokSQL;
    AdminCfg.AllowDeleteAll = false;

    CurrentUserName = QStringLiteral("Anna");
    {
        DialogAnswerer dialogs({mrOk});
        EXPECT_THROW(q.Delete(), EAbort);
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_TRUE(dialogs.requests()[0].text.startsWith(
            QStringLiteral("'von Bert' wurde nicht gelöscht, Sie dürfen nur Ihre eigenen Dokumente löschen.")));
    }
    AdminCfg.HideDocDelete = true;
    {
        DialogAnswerer dialogs({mrOk});
        EXPECT_THROW(q.Delete(), EAbort);
        ASSERT_EQ(dialogs.requests().size(), 1);
        EXPECT_EQ(dialogs.requests()[0].text, QStringLiteral("Die Funktion Datensatz-Löschen wurde vom Administrator gesperrt"));
    }
    EXPECT_EQ(countRows(QStringLiteral("TODO"), id), 1);
    EXPECT_EQ(documentValue(id, QStringLiteral("NAME")), QStringLiteral("von Bert"));

    // With deleting hidden, an administrator still deletes.
    IsAdmin = true;
    DialogAnswerer none;
    q.Delete();
    EXPECT_EQ(documentValue(id, QStringLiteral("NAME")), QStringLiteral("<keine Zeile>"));
    EXPECT_EQ(countRows(QStringLiteral("TODO"), id), 0);
    EXPECT_EQ(none.requests().size(), 0);
}

TEST_P(DocRecords, ACounterThatFellBehindIsRepaired)
{
    createTables();
    openModule();
    postNew(QStringLiteral("eins"));
    // Rows copied in by other means: the counter is behind the table.
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (2, 'kopiert')"));
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (3, 'kopiert')"));
    DialogAnswerer dialogs({mrOk});
    const int id = postNew(QStringLiteral("neu"));
    EXPECT_EQ(id, 4);
    EXPECT_EQ(documentValue(4, QStringLiteral("NAME")), QStringLiteral("neu"));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests()[0].text.startsWith(QStringLiteral("Bei Speichern des neuen Datensatzes ist ein Indexfehler aufgetreten.")));
    EXPECT_FALSE((*dm)->DokSQL.UpdatesPending());
    EXPECT_EQ(postNew(QStringLiteral("danach")), 5);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).first().toInt(), 5);
}

// A new record's post sends as many statements into a table of thousands of
// documents as into a small one: no look-up of the drawn key, no keys of the
// table read again (on a server each statement is a round trip), also when
// another program stored a document just before.
TEST_P(DocRecords, APostSendsAsManyStatementsIntoALargeTableAsIntoASmallOne)
{
    if (isStandard())
        GTEST_SKIP() << "the embedded engine reads the keys of its own files, no round trip to a server";
    createTables();
    openModule();
    TDatabase &doc = (*dm)->DatabaseDoc;
    const auto postLogged = [&](const QString &name) {
        TStatementLog log(&doc);
        const int id = postNew(name);
        EXPECT_EQ((*dm)->DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger(), id);
        EXPECT_EQ((*dm)->DokSQL.FieldByName(QStringLiteral("NAME"))->AsString(), name);
        for (const QString &sql : log.statements()) {
            EXPECT_FALSE(sql.contains(QStringLiteral("COUNT(*) FROM DOCUMENT WHERE DOCID"))) << sql.toStdString();
            EXPECT_FALSE(sql.contains(QStringLiteral("QV_K0 FROM DOCUMENT")) && sql.contains(QStringLiteral("ORDER BY")))
                << sql.toStdString();
        }
        return log.count();
    };
    postNew(QStringLiteral("erste"));
    const int small = postLogged(QStringLiteral("klein"));
    // Documents of another program: more than the dataset reads keys at once.
    db().StartTransaction();
    for (int id = 3; id <= 2600; ++id)
        db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (:ID, 'fremd')"), {{QStringLiteral("ID"), id}});
    db().execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = 2601 WHERE IDNAME = 'DOCID'"));
    db().Commit();
    (*dm)->DokSQL.Refresh();
    postNew(QStringLiteral("gross"));
    EXPECT_EQ(postLogged(QStringLiteral("noch eins")), small);
    db().execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = NEXTID + 1 WHERE IDNAME = 'DOCID'"));
    db().execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (2603, 'fremd')"));
    EXPECT_EQ(postLogged(QStringLiteral("nach dem anderen")), small);
    EXPECT_EQ((*dm)->DokSQL.RecNo(), 2604);
    (*dm)->DokSQL.Prior();
    EXPECT_EQ((*dm)->DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger(), 2603);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).first().toInt(), 2604);
}

TEST_P(DocRecords, APostFailingForAnotherReasonKeepsItsKey)
{
    if (!isStandard())
        GTEST_SKIP() << "the failing insert is made by an SQLite trigger";
    createTables();
    openModule();
    postNew(QStringLiteral("eins"));
    (*dm)->DatabaseDoc.execute(QStringLiteral("CREATE TRIGGER QV_TEST_REFUSE BEFORE INSERT ON DOCUMENT WHEN NEW.NAME = 'scheitert' "
                                "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"),
                 {}, false);
    // Between the draw of the key and the insert another program stores a
    // higher key: the insert then fails for a reason of its own.
    TQuery &q = (*dm)->DokSQL;
    const auto modulBeforePost = q.BeforePost;
    int drawn = 0;
    q.BeforePost = [&](TDataSet &ds) {
        modulBeforePost(ds);
        drawn = ds.FieldByName(QStringLiteral("DOCID"))->AsInteger();
        (*dm)->DatabaseDoc.execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME) VALUES (:ID, 'anderes')"),
                                   {{QStringLiteral("ID"), drawn + 10}});
    };
    DialogAnswerer dialogs({mrOk, mrOk, mrOk});
    EXPECT_ANY_THROW(postNew(QStringLiteral("scheitert")));
    q.BeforePost = modulBeforePost;
    EXPECT_EQ(drawn, 2);
    for (const auto &request : dialogs.requests())
        EXPECT_FALSE(request.text.startsWith(QStringLiteral("Bei Speichern des neuen Datensatzes ist ein Indexfehler")))
            << request.text.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME = 'scheitert'")).first().toInt(), 0);
}

TEST_P(DocRecords, FilesFollowTheirAutomaticName)
{
    createTables();
    openModule();
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name}");
    const int id = postNew(QStringLiteral("Alt"));
    const QString oldFile = documentValue(id, QStringLiteral("FILENAME"));
    ASSERT_EQ(oldFile, docFolder() + QStringLiteral("Alt.txt"));
    ASSERT_TRUE(FileExists(oldFile));
    AdminCfg.DefaultForExistingFile = true;
    AdminCfg.Protocol = true;
    TQuery &q = (*dm)->DokSQL;

    // A type listed as ignored keeps its file.
    AdminCfg.DocTypeIgnoreDFEF = QStringLiteral("Fax,Brief");
    q.Edit();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Neu"));
    q.Post();
    EXPECT_EQ(documentValue(id, QStringLiteral("FILENAME")), oldFile);
    EXPECT_TRUE(FileExists(oldFile));

    AdminCfg.DocTypeIgnoreDFEF.clear();
    q.Edit();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Neuer"));
    q.Post();
    const QString newFile = docFolder() + QStringLiteral("Neuer.txt");
    EXPECT_EQ(documentValue(id, QStringLiteral("FILENAME")), newFile);
    EXPECT_TRUE(FileExists(newFile));
    EXPECT_FALSE(FileExists(oldFile));
    EXPECT_EQ(column(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = %1").arg(id)).value(0).toString().trimmed(),
              QStringLiteral("Datei wurde wegen Attributänderung umbenannt/verschoben"));

    // A move that fails: the user keeps the old name, which the protocol says.
    // (The new folder cannot be made: a file stands where it would go.)
    AdminCfg.DefaultFilePath = newFile + QStringLiteral("/unter/");
    DialogAnswerer dialogs({mrOk, mrCancel});
    q.Edit();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Gesperrt"));
    q.Post();
    EXPECT_EQ(dialogs.requests().size(), 2);   // warned, retried, warned, kept
    EXPECT_EQ(documentValue(id, QStringLiteral("FILENAME")), newFile);
    EXPECT_TRUE(FileExists(newFile));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE DOCID = %1 AND PROTOCOL LIKE '%gescheitert%'").arg(id))
                  .value(0).toInt(), 1);
}

TEST_P(DocRecords, UpdateStatementsFollowTheColumns)
{
    // DOCID is not the first column of this table.
    db().execute(QStringLiteral("CREATE TABLE DOCUMENT (NAME CHAR(100), NOTE CHAR(200), DOCID INTEGER NOT NULL, PRIMARY KEY (DOCID))"));
    CreateToDoTable(db());
    ASSERT_TRUE(CreateApplicationTables(db(), folder()));
    openModule();
    TDModul &m = **dm;
    m.BuildDocUpdateSql();
    EXPECT_EQ(m.DocUpdateSQL.InsertSQL,
              (QStringList{"INSERT INTO DOCUMENT", "(DOCID, NAME, NOTE)", "VALUES", "(:DOCID, :NAME, :NOTE)"}));
    EXPECT_EQ(m.DocUpdateSQL.ModifySQL,
              (QStringList{"UPDATE DOCUMENT", "SET", "NAME = :NAME, ", "NOTE = :NOTE", "WHERE DOCID = :OLD_DOCID"}));
    EXPECT_EQ(m.DocUpdateSQL.DeleteSQL, (QStringList{"DELETE FROM DOCUMENT", "WHERE DOCID = :OLD_DOCID"}));

    // Built once; a new database empties them.
    m.DocUpdateSQL.ModifySQL.append(QStringLiteral("-- gebaut"));
    m.BuildDocUpdateSql();
    EXPECT_EQ(m.DocUpdateSQL.ModifySQL.last(), QStringLiteral("-- gebaut"));
    m.ClearDocUpdateSql();
    EXPECT_TRUE(m.DocUpdateSQL.InsertSQL.isEmpty() && m.DocUpdateSQL.ModifySQL.isEmpty() && m.DocUpdateSQL.DeleteSQL.isEmpty());

    // Posting and deleting through them (on the SQL driver through the cache).
    const int id = postNew(QStringLiteral("erst"), QString());
    EXPECT_EQ(m.DocUpdateSQL.ModifySQL.isEmpty(), isStandard());
    TQuery &q = m.DokSQL;
    q.Edit();
    q.FieldByName(QStringLiteral("NOTE"))->setAsString(QStringLiteral("Notiz"));
    q.Post();
    EXPECT_EQ(documentValue(id, QStringLiteral("NOTE")), QStringLiteral("Notiz"));
    q.Delete();
    EXPECT_EQ(documentValue(id, QStringLiteral("NAME")), QStringLiteral("<keine Zeile>"));
}

TEST_P(DocRecords, OlderTablesAreHandedToTheConversionAndRowChangesAreReported)
{
    createTables();
    db().execute(QStringLiteral("ALTER TABLE DOCUMENT ADD DOCIMAGE INTEGER"));
    openModule();
    TDModul &m = **dm;
    postNew(QStringLiteral("eins"));
    postNew(QStringLiteral("zwei"));

    // Only an embedded table of the older layout is converted; a failed
    // conversion closes the document query.
    int conversions = 0;
    testHost(m).OnConvertDocumentDatabase = [&] {
        ++conversions;
        return -1;
    };
    m.DokSQL.Close();
    m.DokSQL.Open();
    EXPECT_EQ(conversions, isStandard() ? 1 : 0);
    EXPECT_EQ(m.DokSQL.Active(), !isStandard());
    testHost(m).OnConvertDocumentDatabase = [&] {
        ++conversions;
        return 5;
    };
    m.DokSQL.Open();
    EXPECT_TRUE(m.DokSQL.Active());

    // Moving to another row tells the main window and forgets a changed
    // internal text; a change while editing does not.
    int reports = 0;
    testHost(m).OnDocRecordChanged = [&] { ++reports; };
    m.DokSQL.First();
    InternalTextModified = true;
    m.DokSQL.Next();
    EXPECT_GE(reports, 1);
    EXPECT_FALSE(InternalTextModified);
    m.DokSQL.Edit();
    InternalTextModified = true;
    reports = 0;
    m.DokSQL.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("geändert"));
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(InternalTextModified);
    m.DokSQL.Cancel();
}

// On the embedded driver a new record's key, row and protocol line are one
// transaction: nobody else can draw a key while it is open, so it must never
// stay open while the user is asked something, and a row that cannot be
// stored gives its key back.
TEST_P(DocRecords, ANewRecordIsOneTransactionThatNoQuestionHoldsOpen)
{
    if (!isStandard())
        GTEST_SKIP() << "the server keeps a transaction per draw";
    createTables();
    openModule();
    TDModul &m = **dm;
    auto other = secondConnection();
    other->Open();
    const auto otherCanDraw = [&] {
        other->StartTransaction(true);
        try {
            other->execute(QStringLiteral("UPDATE IDENTNO SET NEXTID = NEXTID WHERE IDNAME = 'DOCID'"));
        } catch (const EDBEngineError &) {
            other->Rollback();
            return false;
        }
        other->Rollback();
        return true;
    };
    const auto nextDocId = [&] {
        return column(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'DOCID'")).value(0).toInt();
    };

    // Key, row and protocol line are all there, and nothing stays held.
    AdminCfg.Protocol = true;
    DialogAnswerer none;
    ASSERT_TRUE(m.AddDocumentToTable(TStringList({QStringLiteral("APPLNAME=Brief"), QStringLiteral("NAME=Erster")})));
    const int first = m.NewDocId;
    EXPECT_FALSE(m.DatabaseDoc.InTransaction());
    EXPECT_TRUE(otherCanDraw());
    EXPECT_EQ(nextDocId(), first + 1);
    EXPECT_EQ(documentValue(first, QStringLiteral("NAME")), QStringLiteral("Erster"));
    EXPECT_EQ(countRows(QStringLiteral("DOCPRTCL"), first), 1);
    EXPECT_TRUE(none.requests().isEmpty());

    // A question after the draw (a broken number pattern) finds the key
    // committed and the counter free.
    AdminCfg.CreateDocNumber = true;
    AdminCfg.DefaultDocNumber = QStringLiteral("}A");
    bool freeWhileAsked = false;
    {
        DialogAnswerer asked;
        asked.answerWith([&](const DialogRequest &) {
            freeWhileAsked = otherCanDraw();
            return int(mrOk);
        });
        const int second = postNew(QStringLiteral("Zweiter"));
        EXPECT_EQ(asked.texts(), QStringList{QStringLiteral("Fehlerhafte Befehlszeile.")});
        EXPECT_TRUE(freeWhileAsked);
        EXPECT_EQ(second, first + 1);
        EXPECT_EQ(documentValue(second, QStringLiteral("NAME")), QStringLiteral("Zweiter"));
    }
    AdminCfg.CreateDocNumber = false;
    EXPECT_FALSE(m.DatabaseDoc.InTransaction());

    // Another program reads the table: the commit cannot be made. The row
    // goes back into insert state with what was typed, the key is not used
    // up, and the next post stores it under that very key.
    const int before = nextDocId();
    other->StartTransaction();
    TSqlResult reading = other->execute(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"));
    reading.next();
    reading.finish();
    TQuery &q = m.DokSQL;
    q.Append();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Dritter"));
    q.FieldByName(QStringLiteral("NOTE"))->setAsString(QStringLiteral("getippt"));
    EXPECT_THROW(q.Post(), EDBEngineError);
    EXPECT_FALSE(m.DatabaseDoc.InTransaction());
    other->Rollback();
    ASSERT_EQ(q.State(), dsInsert);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("getippt"));
    EXPECT_EQ(nextDocId(), before);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE NAME = 'Dritter'")).first().toInt(), 0);
    q.Post();
    EXPECT_EQ(m.NewDocId, before);
    EXPECT_EQ(documentValue(before, QStringLiteral("NOTE")), QStringLiteral("getippt"));

    // A post that fails after the draw, outside the module's events (a
    // required field is empty), leaves the draw open only until the next
    // question, or until the module closes.
    q.FieldByName(QStringLiteral("NOTE"))->Required = true;
    for (bool closeModule : {false, true}) {
        SCOPED_TRACE(closeModule ? "closed" : "asked");
        q.Append();
        q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Ohne Notiz"));
        EXPECT_THROW(q.Post(), EDatabaseError);
        q.Cancel();
        EXPECT_FALSE(otherCanDraw());
        DialogAnswerer later({mrOk});
        if (closeModule)
            dm.reset();
        ShowMessage(QStringLiteral("Weiter"));
        EXPECT_TRUE(otherCanDraw());
    }
}

} // namespace

namespace {

class DocFiles : public DocRecordTest
{
protected:
    QStringList documentFiles() const { return QDir(docFolder()).entryList(QDir::Files, QDir::Name); }
    // The note of this program, as if the program had ended without closing.
    void endNotingProgram()
    {
        const QString folder = DataFolder() + QStringLiteral("reserved/");
        const QStringList notes = QDir(folder).entryList({QStringLiteral("*.lst")}, QDir::Files);
        ASSERT_EQ(notes.size(), 1);
        const QString host = notes.first().section(u'.', 0, -3);
        ASSERT_TRUE(QFile::rename(folder + notes.first(), folder + host + QStringLiteral(".2147483000.lst")));
    }
};
QV_DB_TEST_WITH_POSTGRES(DocFiles);

// The note is written again for each post: a shorter name leaves nothing of
// a longer one behind it, and a longer one is whole.
TEST_P(DocFiles, TheNoteOfTheFileUnderWayHoldsOnlyTheLastName)
{
    createTables();
    openModule();
    const QString folder = DataFolder() + QStringLiteral("reserved/");
    for (const char *name : {"Ein recht langer Name einer Datei.txt", "kurz.txt", "etwas länger.txt", "k.txt"}) {
        SCOPED_TRACE(name);
        const QString file = docFolder() + QString::fromUtf8(name);
        (*dm)->noteReservedDocumentFile(file);
        const QStringList notes = QDir(folder).entryList({QStringLiteral("*.lst")}, QDir::Files);
        ASSERT_EQ(notes.size(), 1);
        QFile note(folder + notes.first());
        ASSERT_TRUE(note.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(note.readAll()).split(u'\n');
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[1], file);
        EXPECT_TRUE(lines[2].isEmpty());
    }
}

// A program that ends takes its note with it: the file of the last document
// it posted is no orphan for the next start when that document was deleted
// afterwards (a deleted row leaves its file where it is).
TEST_P(DocFiles, AProgramThatEndsLeavesNoNoteBehind)
{
    createTables();
    openModule();
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name}");
    const int docId = postNew(QStringLiteral("Bald gelöscht"));
    const QString folder = DataFolder() + QStringLiteral("reserved/");
    ASSERT_EQ(QDir(folder).entryList({QStringLiteral("*.lst")}, QDir::Files).size(), 1);
    db().execute(QStringLiteral("DELETE FROM DOCUMENT WHERE DOCID = %1").arg(docId));
    ASSERT_EQ(documentFiles(), QStringList{QStringLiteral("Bald gelöscht.txt")});

    dm.reset();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.lst")}, QDir::Files), QStringList());
    openModule();
    EXPECT_EQ((*dm)->ReportOrphanDocumentFiles(), 0);
    EXPECT_FALSE(errorLog().contains(QStringLiteral("Dokumentdatei ohne Dokument"))) << errorLog().toStdString();
}

// The note is kept open from post to post; it is made again where the data
// folder is now, and when it was removed meanwhile. A note in a folder left
// behind goes.
TEST_P(DocFiles, TheNoteIsWrittenWhereTheDataFolderIsNowAndMadeAgainWhenRemoved)
{
    createTables();
    openModule();
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name}");
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", savedDataHome); });
    QTemporaryDir otherHome;
    ASSERT_TRUE(otherHome.isValid());
    // The lines of the notes in the data folder of now; the folder's notes.
    const auto notes = [](const QString &dataFolder) {
        return QDir(dataFolder + QStringLiteral("reserved/")).entryList({QStringLiteral("*.lst")}, QDir::Files);
    };
    const auto noteLines = [&]() -> QStringList {
        const QStringList names = notes(DataFolder());
        if (names.size() != 1)
            return {QStringLiteral("%1 Notizen").arg(names.size())};
        QFile note(DataFolder() + QStringLiteral("reserved/") + names.first());
        return note.open(QIODevice::ReadOnly) ? QString::fromUtf8(note.readAll()).split(u'\n') : QStringList();
    };
    const QString home = DataFolder();
    const QString elsewhere = otherHome.path() + QStringLiteral("/Quarvo/");

    (*dm)->noteReservedDocumentFile(docFolder() + QStringLiteral("eins.txt"));
    const QStringList first = noteLines();
    ASSERT_EQ(first.size(), 3);
    const QString identity = first[0];
    EXPECT_FALSE(identity.isEmpty());

    struct Step
    {
        const char *what;
        std::function<void()> change;
        QString dataFolder, file;
    };
    const Step steps[] = {
        {"note removed", [&] { QFile::remove(home + QStringLiteral("reserved/") + notes(home).value(0)); }, home,
         docFolder() + QStringLiteral("zwei.txt")},
        {"notes folder removed", [&] { QDir(home + QStringLiteral("reserved")).removeRecursively(); }, home,
         docFolder() + QStringLiteral("drei.txt")},
        {"other data folder",
         [&] { qputenv("XDG_DATA_HOME", QFile::encodeName(otherHome.path())); }, elsewhere,
         docFolder() + QStringLiteral("vier.txt")},
        {"data folder as before", [&] { qputenv("XDG_DATA_HOME", savedDataHome); }, home,
         docFolder() + QStringLiteral("fünf.txt")},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        (*dm)->noteReservedDocumentFile(step.file);
        ASSERT_EQ(DataFolder(), step.dataFolder);
        EXPECT_EQ(noteLines(), (QStringList{identity, step.file, QString()}));
        EXPECT_EQ(notes(step.dataFolder == home ? elsewhere : home), QStringList());
    }

    // A post notes its file in the note of now as well.
    qputenv("XDG_DATA_HOME", QFile::encodeName(otherHome.path()));
    postNew(QStringLiteral("Angebot"));
    EXPECT_EQ(noteLines(), (QStringList{identity, docFolder() + QStringLiteral("Angebot.txt"), QString()}));
    EXPECT_EQ(notes(home), QStringList());
}

// The database line of the note is made again when the database's settings
// changed: the next start finds the file under the database of now.
TEST_P(DocFiles, TheNoteNamesTheDatabaseOfNow)
{
    createTables();
    openModule();
    (*dm)->noteReservedDocumentFile(docFolder() + QStringLiteral("vorher.txt"));
    const QStringList before = (*dm)->DatabaseDoc.Params;
    const auto restore = qScopeGuard([&] { (*dm)->DatabaseDoc.Params = before; });
    (*dm)->DatabaseDoc.Params << QStringLiteral("APPLICATION_NAME=Quarvo-Notiz");
    const QString orphan = docFolder() + QStringLiteral("Verwaist.txt");
    (*dm)->noteReservedDocumentFile(orphan);
    ASSERT_TRUE(QDir().mkpath(docFolder()));
    ASSERT_TRUE(QFile(orphan).open(QIODevice::WriteOnly));
    endNotingProgram();
    EXPECT_EQ((*dm)->ReportOrphanDocumentFiles(), 1);
    EXPECT_TRUE(errorLog().contains(orphan)) << errorLog().toStdString();
}

// The document folder becomes write-protected while a post is under way
// (a real file system mounted again read-only): the empty file made for the
// failed post cannot be removed. It stays in the note, also through the
// next post and the end of the program, and the next start reports it.
TEST_P(DocFiles, AFileAFailedPostCannotRemoveIsReportedAtTheNextStart)
{
    TSmallDisk disk(512);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    createTables();
    db().execute(QStringLiteral("CREATE UNIQUE INDEX DOCNAME ON DOCUMENT (NAME)"));
    openModule();
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name}");
    postNew(QStringLiteral("Angebot"));
    AdminCfg.DefaultFilePath = disk.path() + QStringLiteral("/docs/");
    const QString left = AdminCfg.DefaultFilePath + QStringLiteral("Angebot.txt");

    TQuery &q = (*dm)->DokSQL;
    const auto beforePost = q.BeforePost;
    q.BeforePost = [&](TDataSet &ds) {
        beforePost(ds);   // makes the file
        ASSERT_TRUE(disk.setReadOnly());
    };
    q.Append();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Angebot"));
    EXPECT_THROW(q.Post(), EDatabaseError);
    q.BeforePost = beforePost;
    q.Cancel();
    ASSERT_TRUE(FileExists(left)) << "the write-protected folder keeps the file";

    // A later post and the end of the program keep the file in the note.
    AdminCfg.DefaultFilePath = docFolder();
    postNew(QStringLiteral("Rechnung"));
    dm.reset();
    endNotingProgram();
    openModule();
    EXPECT_EQ((*dm)->ReportOrphanDocumentFiles(), 1);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Dokumentdatei ohne Dokument"))) << errorLog().toStdString();
    EXPECT_TRUE(errorLog().contains(left)) << errorLog().toStdString();
    EXPECT_FALSE(errorLog().contains(QStringLiteral("Rechnung.txt"))) << "a stored document's file is none";
}

TEST_P(DocFiles, AFailedPostRemovesTheFileMadeForItAndAKilledProgramsFileIsReported)
{
    createTables();
    openModule();
    AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name}");
    postNew(QStringLiteral("Angebot"));
    ASSERT_EQ(documentFiles(), QStringList{QStringLiteral("Angebot.txt")});

    db().execute(QStringLiteral("CREATE UNIQUE INDEX DOCNAME ON DOCUMENT (NAME)"));
    TQuery &q = (*dm)->DokSQL;
    q.Append();
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Angebot"));
    EXPECT_THROW(q.Post(), EDatabaseError);
    // The empty file made for the failed post is gone, and the row has its
    // automatic name again.
    EXPECT_EQ(documentFiles(), QStringList{QStringLiteral("Angebot.txt")});
    ASSERT_EQ(q.State(), dsInsert);
    EXPECT_TRUE(q.FieldByName(QStringLiteral("FILENAME"))->AsString().startsWith(AutoFileNameTag));
    q.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Angebot 2"));
    q.Post();
    EXPECT_EQ(documentFiles(), (QStringList{QStringLiteral("Angebot 2.txt"), QStringLiteral("Angebot.txt")})) << column("SELECT FILENAME FROM DOCUMENT").value(1).toString().toStdString();

    // A program that died after making its file: the start reports the file
    // in the error log and leaves it where it is.
    const QString orphan = docFolder() + QStringLiteral("Verwaist.txt");
    (*dm)->noteReservedDocumentFile(orphan);
    QFile(orphan).open(QIODevice::WriteOnly);
    endNotingProgram();
    EXPECT_EQ((*dm)->ReportOrphanDocumentFiles(), 1);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Dokumentdatei ohne Dokument")));
    EXPECT_TRUE(errorLog().contains(orphan));
    EXPECT_TRUE(FileExists(orphan));
    EXPECT_EQ((*dm)->ReportOrphanDocumentFiles(), 0);   // reported once

    // A program that died after its row was stored left nothing to report.
    (*dm)->noteReservedDocumentFile(docFolder() + QStringLiteral("Angebot 2.txt"));
    endNotingProgram();
    EXPECT_EQ((*dm)->ReportOrphanDocumentFiles(), 0);
}

} // namespace
