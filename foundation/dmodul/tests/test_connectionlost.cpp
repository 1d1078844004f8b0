// A server connection that breaks in the middle of a post: one statement of
// the post is written, and before the next one is, the server ends the
// program's connection (as an administrator or a restarted server does). The
// post must fail with the German cause, leave nothing of the document on the
// server, put a typed record back with what was typed, and the program must
// work again with the next post.
//
// The moment is made exact: a trigger on the table of the second statement
// waits for a row another connection holds, and while the program waits there
// a third connection ends the program's connection on the server.
#include "docrecfixture.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"

#include "platform/db/tests/testservers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <thread>

namespace {

class ConnectionLost : public DocRecordTest
{
protected:
    // A trigger on table waits for the row of QVGATE that another connection
    // holds, before each INSERT (or the event given).
    void createGate(const QString &table, const QString &event = QStringLiteral("INSERT"))
    {
        db().execute(QStringLiteral("CREATE TABLE QVGATE (N INTEGER)"));
        db().execute(QStringLiteral("INSERT INTO QVGATE (N) VALUES (0)"));
        if (isPostgres()) {
            db().execute(QStringLiteral("CREATE FUNCTION qvgate() RETURNS trigger AS $$ BEGIN UPDATE qvgate SET n = n + 1; "
                                        "RETURN NEW; END $$ LANGUAGE plpgsql"),
                         {}, false);
            db().execute(QStringLiteral("CREATE TRIGGER qvgate_t BEFORE %2 ON %1 FOR EACH ROW EXECUTE FUNCTION qvgate()").arg(table, event),
                         {}, false);
        } else {
            db().execute(QStringLiteral("CREATE TRIGGER QVGATE_T FOR %1 BEFORE %2 AS BEGIN UPDATE QVGATE SET N = N + 1; END").arg(table, event),
                         {}, false);
        }
    }
    // The server's number of a connection.
    qint64 connectionId(TDatabase &d)
    {
        TSqlResult r = d.execute(isPostgres() ? QStringLiteral("SELECT pg_backend_pid()")
                                              : QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
        return r.next() ? r.value(0).toInt64() : -1;
    }
    // Ends a connection on the server, from a connection of its own.
    void endConnection(qint64 id)
    {
        auto k = makeTestDatabase(driver(), folder());
        k->Open();
        k->execute(isPostgres() ? QStringLiteral("SELECT pg_terminate_backend(:ID)")
                                : QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"),
                   {{QStringLiteral("ID"), id}});
        k->Close();
    }
    int rows(const QString &sql) { return column(sql).value(0).toInt(); }
    // Once the killed server answers again the fixture's own connection,
    // which died with it, is opened again.
    void waitForTheServer()
    {
        bool back = false;
        for (QDeadlineTimer deadline(60000); !back && !deadline.hasExpired(); QThread::msleep(200)) {
            try {
                makeTestDatabase(driver(), folder())->Open();
                back = true;
            } catch (const EDatabaseError &) {
            }
        }
        EXPECT_TRUE(back) << "the server did not come back";
        db().Close();
        db().Open();
    }

    // Runs post while the insert into gateTable waits, and ends the program's
    // connection then (or, with serverDies, kills the server, which is back
    // 2 s later); returns what the program showed or threw.
    QString postWhileTheConnectionIsCut(const QString &gateTable, const std::function<void()> &post, bool serverDies = false)
    {
        createTables();
        createGate(gateTable);
        openModule();
        AdminCfg.Protocol = true;
        CurrCfg.FtiCreateMode = 1;   // a post records its index job first
        TDModul &m = **dm;
        const qint64 programConnection = connectionId(m.DatabaseDoc);
        EXPECT_GT(programConnection, 0);

        auto gate = secondConnection();
        gate->Open();
        gate->StartTransaction();
        gate->execute(QStringLiteral("UPDATE QVGATE SET N = N + 1"));
        std::thread cutter([&] {
            QThread::msleep(800);   // the program waits in the trigger by now
            if (serverDies)
                EXPECT_TRUE(restartFirebirdTestServer(2000));
            else
                endConnection(programConnection);
        });
        DialogAnswerer dialogs;
        QString failure;
        try {
            post();
        } catch (const Exception &e) {
            failure = e.message();
        }
        cutter.join();
        if (serverDies) {
            waitForTheServer();
        } else {
            gate->Rollback();
        }
        gate->Close();
        failure += u'\n' + dialogs.texts().join(u'\n');
        // The empty file made for the new document went with the failed post.
        EXPECT_EQ(QDir(docFolder()).entryList(QDir::Files), QStringList());

        // Nothing of the document is on the server: no row, no protocol line, no index job.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), 0);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL")), 0);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM INDEXER")), 0);
        return failure;
    }
};

const QString LostMessage = QStringLiteral("Die Verbindung zum Datenbankserver ist abgebrochen");

INSTANTIATE_TEST_SUITE_P(Servers, ConnectionLost, ::testing::Values(TTestDriver::FirebirdServer, TTestDriver::Postgres),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

} // namespace

// Typed by the user: the index job is written, the row is not.
TEST_P(ConnectionLost, BeforeTheRowTheRecordKeepsWhatWasTypedAndPostsOnceTheServerIsBack)
{
    const QString shown = postWhileTheConnectionIsCut(QStringLiteral("DOCUMENT"), [&] { postNew(QStringLiteral("Angebot Gartenhaus")); });
    EXPECT_TRUE(shown.contains(LostMessage)) << shown.toStdString();
    TDModul &m = **dm;
    EXPECT_EQ(m.DokSQL.State(), dsInsert);
    EXPECT_EQ(m.DokSQL.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Angebot Gartenhaus"));

    // The server is there again: the same record posts, with its index job.
    db().execute(QStringLiteral("DROP TRIGGER %1").arg(isPostgres() ? QStringLiteral("qvgate_t ON document") : QStringLiteral("QVGATE_T")));
    m.DokSQL.Post();
    const int docId = m.NewDocId;
    EXPECT_EQ(documentValue(docId, QStringLiteral("NAME")), QStringLiteral("Angebot Gartenhaus"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")), 1);
    EXPECT_TRUE(QFileInfo::exists(documentValue(docId, QStringLiteral("FILENAME"))));
}

// An imported document: the row and its index job are written, the protocol line is not.
TEST_P(ConnectionLost, BeforeTheProtocolLineTheRowIsNotKeptAndTheNextImportWorks)
{
    const auto import = [&](const QString &name) {
        return (*dm)->AddDocumentToTable(TStringList({QStringLiteral("APPLNAME=Brief"), QStringLiteral("NAME=") + name}));
    };
    const QString shown = postWhileTheConnectionIsCut(QStringLiteral("DOCPRTCL"), [&] { import(QStringLiteral("Rechnung Garage")); });
    EXPECT_TRUE(shown.contains(LostMessage)) << shown.toStdString();

    db().execute(QStringLiteral("DROP TRIGGER %1").arg(isPostgres() ? QStringLiteral("qvgate_t ON docprtcl") : QStringLiteral("QVGATE_T")));
    ASSERT_TRUE(import(QStringLiteral("Rechnung Garage")));
    const int docId = (*dm)->NewDocId;
    EXPECT_EQ(documentValue(docId, QStringLiteral("NAME")), QStringLiteral("Rechnung Garage"));
    EXPECT_EQ(countRows(QStringLiteral("DOCPRTCL"), docId), 1);
    EXPECT_TRUE(QFileInfo::exists(documentValue(docId, QStringLiteral("FILENAME"))));
}

namespace {

// The server itself dies, not one connection: the datasets of the program
// cannot reach it while they put the failed post back.
class ServerDies : public ConnectionLost
{
};

INSTANTIATE_TEST_SUITE_P(Servers, ServerDies, ::testing::Values(TTestDriver::FirebirdServer),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

} // namespace

// Killed while an import waits between its row and its protocol line: the
// import fails, leaves no file behind, and once the server is back the next
// import is stored with its file.
TEST_P(ServerDies, DuringAnImportTheFailedPostLeavesNoFileAndTheNextImportKeepsItsFile)
{
    const auto import = [&](const QString &name) {
        return (*dm)->AddDocumentToTable(TStringList({QStringLiteral("APPLNAME=Brief"), QStringLiteral("NAME=") + name}));
    };
    const QString shown = postWhileTheConnectionIsCut(QStringLiteral("DOCPRTCL"), [&] { import(QStringLiteral("Rechnung Garage")); }, true);
    EXPECT_TRUE(shown.contains(LostMessage)) << shown.toStdString();

    db().execute(QStringLiteral("DROP TRIGGER QVGATE_T"));
    ASSERT_TRUE(import(QStringLiteral("Rechnung Garage")));
    const int docId = (*dm)->NewDocId;
    EXPECT_EQ(countRows(QStringLiteral("DOCPRTCL"), docId), 1);
    const QString file = documentValue(docId, QStringLiteral("FILENAME"));
    EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(QDir(docFolder()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
}

// Killed while a delete waits before the record's own row (its side rows are
// deleted in its transaction): the delete fails, and nothing of it waits to
// be written with the next post. The import once the server is back stores
// only itself: the document is there with its protocol line.
TEST_P(ServerDies, DuringADeleteTheFailedDeleteIsNotWrittenWithTheNextPost)
{
    createTables();
    createGate(QStringLiteral("DOCUMENT"), QStringLiteral("DELETE"));
    openModule();
    AdminCfg.Protocol = true;
    TDModul &m = **dm;
    const auto import = [&](const QString &name) {
        return m.AddDocumentToTable(TStringList({QStringLiteral("APPLNAME=Brief"), QStringLiteral("NAME=") + name}));
    };
    ASSERT_TRUE(import(QStringLiteral("Angebot Gartenhaus")));
    const int kept = m.NewDocId;
    // Rows after it: the dataset stands on one of them after the delete.
    ASSERT_TRUE(import(QStringLiteral("Vertrag Baustelle")));
    ASSERT_TRUE(import(QStringLiteral("Mahnung Lieferung")));
    ASSERT_TRUE(m.DokSQL.Locate(QStringLiteral("DOCID"), Variant(kept)));

    auto gate = secondConnection();
    gate->Open();
    gate->StartTransaction();
    gate->execute(QStringLiteral("UPDATE QVGATE SET N = N + 1"));
    std::thread killer([] {
        QThread::msleep(800);   // the delete waits in the trigger by now
        EXPECT_TRUE(restartFirebirdTestServer(2000));
    });
    DialogAnswerer dialogs;
    QString failure;
    try {
        m.DokSQL.Delete();
    } catch (const Exception &e) {
        failure = e.message();
    }
    killer.join();
    gate->Close();
    waitForTheServer();
    failure += u'\n' + dialogs.texts().join(u'\n');
    EXPECT_TRUE(failure.contains(LostMessage)) << failure.toStdString();

    db().execute(QStringLiteral("DROP TRIGGER QVGATE_T"));
    ASSERT_TRUE(import(QStringLiteral("Rechnung Garage")));
    EXPECT_EQ(countRows(QStringLiteral("DOCUMENT"), kept), 1);
    EXPECT_EQ(countRows(QStringLiteral("DOCPRTCL"), kept), 1);
    EXPECT_EQ(countRows(QStringLiteral("DOCUMENT"), m.NewDocId), 1);
}

// A protocol line written while the server is away (a document opened then)
// is kept: the user is told once, and the line reaches the table with its
// own moment once the server is back, before the next one.
TEST_P(ServerDies, AProtocolLineWrittenWhileTheServerIsAwayFollowsOnceItIsBack)
{
    createTables();
    openModule();
    AdminCfg.Protocol = true;
    TDModul &m = **dm;
    ASSERT_TRUE(m.AddDocumentToTable(TStringList({QStringLiteral("APPLNAME=Brief"), QStringLiteral("NAME=Angebot")})));
    const int docId = m.NewDocId;
    ASSERT_EQ(countRows(QStringLiteral("DOCPRTCL"), docId), 1);

    ASSERT_TRUE(restartFirebirdTestServer(8000));
    QThread::msleep(300);   // killed by now, back in eight seconds
    {
        DialogAnswerer dialogs;
        m.WriteProtocol(docId, QStringLiteral("Dokument geöffnet (open)"));
        EXPECT_EQ(m.PendingProtocolLines(), 1);
        m.WriteProtocol(docId, QStringLiteral("Dokument gedruckt"));   // told once only
        EXPECT_EQ(m.PendingProtocolLines(), 2);
        const QString told = dialogs.texts().join(u'\n');
        EXPECT_TRUE(told.contains(QStringLiteral("Die Protokollzeile \"Dokument geöffnet (open)\" zu Datensatz %1 konnte nicht "
                                                 "gespeichert werden")
                                      .arg(docId)))
            << told.toStdString();
    }
    waitForTheServer();
    m.WriteProtocol(docId, QStringLiteral("Dokument geschlossen"));
    EXPECT_EQ(m.PendingProtocolLines(), 0);
    QStringList lines;
    for (const QVariant &v : column(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = %1").arg(docId)))
        lines << v.toString().trimmed();
    EXPECT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    for (const char *line : {"Dokument geöffnet (open)", "Dokument gedruckt", "Dokument geschlossen"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << ": " << lines.join(u'|').toStdString();
}
