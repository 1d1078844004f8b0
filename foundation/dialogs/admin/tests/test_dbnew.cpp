// The new-database wizard: its pages and paths, the names and parameters it
// builds, and what finishing creates: a document database with the records
// of the open one (read back by the engine's own tools), an application
// database, a link file; a server database created by the wizard itself;
// failures and a cancel that leave no access file; a program killed at the
// commit points of the creation and a full disk.
#include "foundation/dialogs/admin/dbnew.h"
#include "dbnewtest.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/tests/dmodultest.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/db/tests/testservers.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "tests/qstringprinter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QScopeGuard>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const char *const DbNewChildFolder = "QV_DBNEW_CHILD_FOLDER";

// Type 0 on Paradox tables to Finish, the access file named by the caption.
void dbNewToFinishOnTables(TFormDbNew &w, const QString &caption)
{
    w.ListBoxType->setCurrentRow(dntDocument);
    w.BtnNextClick();
    w.ListBoxDriver->setCurrentItem(dbNewDriverItem(w, "PARADOX"));
    w.BtnNextClick();
    w.EditDbCaption->setText(caption);
    w.BtnNextClick();
}

void dbNewScreenshot(QWidget &window, const QString &name)
{
    window.show();
    QApplication::processEvents();
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    window.grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace

TEST(DbNewStatement, QuotesNameUserAndPasswordForSql)
{
    struct Case
    {
        int user, password;
        QStringList expected;
    } cases[] = {
        {0, 1, {"CREATE DATABASE '/db/neu.fdb'"}},
        {1, 1, {"CREATE DATABASE '/db/neu.fdb'"}},   // each user's own account: no USER line
        {2, 0, {"CREATE DATABASE '/db/neu.fdb'", "USER 'O''Brien'"}},
        {2, 1, {"CREATE DATABASE '/db/neu.fdb'", "USER 'O''Brien' PASSWORD 'ge''heim\"1'"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user * 10 + c.password);
        EXPECT_EQ(NewDatabaseStatement("/db/neu.fdb", c.user, "O'Brien", c.password, "ge'heim\"1"), c.expected);
    }
    EXPECT_EQ(NewDatabaseStatement("/db/it's.fdb", 0, {}, 0, {}).constFirst(), "CREATE DATABASE '/db/it''s.fdb'");
}

class DbNew : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().Close();
        // A question nobody expected is answered, not waited for.
        m_unasked = std::make_unique<DialogAnswerer>();
        m_savedShare = qgetenv("QUARVO_SHARE_DIR");
        qputenv("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
        dbNewCommonFiles(folder());
        m_dm = std::make_unique<TestDModul>(db());
        dbNewFillSources(dm(), folder(), isStandard());
    }
    void TearDown() override
    {
        if (m_dm) {
            dm().DokSQL.Close();
            dm().CloseApplDB();
            m_dm.reset();
        }
        if (m_unasked) {
            EXPECT_EQ(m_unasked->texts(), QStringList());
        }
        m_unasked.reset();
        m_savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", m_savedShare);
        CurrCfg = TCurrConfigRec();
        TestMode = false;
        DbTest::TearDown();
    }
    TDModul &dm() { return **m_dm; }
    std::unique_ptr<TFormDbNew> wizard() { return std::make_unique<TFormDbNew>(dm()); }
    QString archive() const { return folder() + "common/archive/"; }

private:
    std::unique_ptr<TestDModul> m_dm;
    std::unique_ptr<DialogAnswerer> m_unasked;
    QByteArray m_savedShare;
};

QV_DB_TEST_ON_ALL_DRIVERS(DbNew);

TEST_P(DbNew, TypesGiveTheirHintAndNextOnlyWhereTheJobCanRun)
{
    auto w = wizard();
    EXPECT_EQ(w->windowTitle(), "Neue Datenbank");
    struct Case
    {
        int type;
        bool open, next;
        const char *hintStart;
    } cases[] = {
        {0, true, true, "Erstellt eine neue Dokumentdatenbank (Archiv) mit den Einstellungen der geöffneten"},
        {0, false, true, "Erstellt neue Dokumentdatenbank (Archiv) mit Standard-Datenfeldern."},
        {1, true, true, "Erstellt eine neue Anwendungsdatenbank."},
        {2, true, true, "Erstellt eine synchrone Datenbank mit den Dokumenten der aktuellen Suche."},
        {2, false, false, "Eine Synchrondatenbank kann nicht erstellt werden, solange kein Archiv geöffnen ist."},
        {3, true, true, "Erstellt eine Verknüpfung (*.qvp)"},
        {3, false, false, "Eine Verknüpfung kann nicht erstellt werden, solange kein Archiv geöffnen ist."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type * 10 + c.open);
        w->DocDbOpen = c.open;
        w->ListBoxType->setCurrentRow(c.type);
        w->ListBoxTypeClick();
        EXPECT_EQ(w->BtnNext->isEnabled(), c.next);
        EXPECT_TRUE(w->LabelHint->text().startsWith(QString::fromUtf8(c.hintStart))) << w->LabelHint->text().toStdString();
    }
    // An empty search gives nothing to copy.
    w->DocDbOpen = true;
    dm().DokSQL.Close();
    dm().DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT WHERE DOCID < 0"};
    dm().DokSQL.Open();
    w->ListBoxType->setCurrentRow(dntSync);
    w->ListBoxTypeClick();
    EXPECT_FALSE(w->BtnNext->isEnabled());
    EXPECT_EQ(w->LabelHint->text(), "Eine Synchrondatenbank kann jetzt nicht erstellt werden, weil die aktuelle Suche "
                                    "des geöffneten Archivs leer ist.");
    // Closed meanwhile: Next says so and stays.
    dm().DokSQL.Close();
    DialogAnswerer dialogs({mrOk});
    w->BtnNextClick();
    EXPECT_EQ(w->ActivePage(), "Main");
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().constFirst().startsWith("Eine Synchrondatenbank kann nicht erstellt werden, weil die "
                                                        "Dokumentdatenbank geschlossen ist.\nÖffnen Sie bitte zuerst"));
}

TEST_P(DbNew, PathsFollowTypeDriverAndParameterChoice)
{
    auto w = wizard();
    // The open database's driver is preselected.
    EXPECT_EQ(w->ListBoxDriver->currentItem()->text(), isStandard() ? "PARADOX" : "INTRBASE");
    EXPECT_EQ(w->ListBoxDriver->item(0)->text(), "PARADOX");
    int walks = 0;
    const auto walk = [&](int type, const QString &driver, bool editParams) {
        w = wizard();
        const QString caption = QString("Neu%1").arg(++walks);
        QStringList seen{w->ActivePage()};
        w->ListBoxType->setCurrentRow(type);
        for (int i = 0; i < 10 && w->ActivePage() != "Finish"; ++i) {
            if (w->ActivePage() == "Driver")
                w->ListBoxDriver->setCurrentItem(dbNewDriverItem(*w, driver));
            if (w->ActivePage() == "FileName") {
                w->EditDbCaption->setText(caption);
                w->CoBoxServer->setCurrentText("127.0.0.1/1");
                w->EditDatabaseName->setText(folder() + "neu.fdb");
                w->CBEditParams->setChecked(editParams);
            }
            w->BtnNextClick();
            seen << w->ActivePage();
        }
        return seen;
    };
    EXPECT_EQ(walk(0, "PARADOX", false), (QStringList{"Main", "Driver", "FileName", "Finish"}));
    EXPECT_EQ(walk(1, "PARADOX", true), (QStringList{"Main", "Driver", "FileName", "Params", "Finish"}));
    EXPECT_EQ(walk(3, {}, false), (QStringList{"Main", "FileName", "Finish"}));
    if (!dbNewDriverItem(*w, "INTRBASE"))
        return;
    // A server that cannot be reached: the instructions page stays in the
    // path, the parameters come before finishing.
    EXPECT_EQ(walk(0, "INTRBASE", true),
              (QStringList{"Main", "Driver", "UserName", "FileName", "InfoCreateRDBMS", "Params", "Finish"}));
    EXPECT_EQ(w->LabelError->text().isEmpty(), isStandard());   // tried only where the open database has the driver
    // Back to the file name and on again: each page once, and the folder
    // the wizard made itself is not asked about.
    w->BtnPrevClick();
    EXPECT_EQ(w->ActivePage(), "Params");
    w->BtnPrevClick();
    w->BtnPrevClick();
    EXPECT_EQ(w->ActivePage(), "FileName");
    EXPECT_TRUE(w->BtnNext->isEnabled());
    w->BtnNextClick();
    EXPECT_EQ(w->ActivePage(), "InfoCreateRDBMS");
    EXPECT_EQ(w->PagesAhead, (QStringList{"Params", "Finish"}));
    EXPECT_EQ(w->PagesBehind, (QStringList{"FileName", "UserName", "Driver", "Main"}));
    // The finish page offers the login only for server databases.
    w->BtnNextClick();
    w->BtnNextClick();
    EXPECT_EQ(w->ActivePage(), "Finish");
    EXPECT_FALSE(w->CBLoginDatabaseNew->isHidden());
    EXPECT_FALSE(w->BtnNext->isEnabled());
    EXPECT_TRUE(w->BtnPrev->isEnabled());
}

TEST_P(DbNew, AllDriversAreShownOnlyAfterTheWarningIsConfirmed)
{
    auto w = wizard();
    const int shortList = w->ListBoxDriver->count();
    DialogAnswerer dialogs({mrNo, mrYes});
    w->MPopupDriverList_AllDriver->setChecked(true);
    EXPECT_FALSE(w->MPopupDriverList_AllDriver->isChecked());
    EXPECT_EQ(w->ListBoxDriver->count(), shortList);
    w->MPopupDriverList_AllDriver->setChecked(true);
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[1].startsWith("Wählen Sie nur einen anderen Datenbanktreiber"));
    QStringList engine;
    ListBdeDrivers(engine);
    EXPECT_EQ(w->ListBoxDriver->count(), engine.size());
    w->MPopupDriverList_AllDriver->setChecked(false);
    EXPECT_EQ(w->ListBoxDriver->count(), shortList);
    // Each driver sets the user and password choices and its hint.
    struct Case
    {
        const char *driver;
        int user, password;
        const char *hintStart;
    } cases[] = {{"PARADOX", 0, 0, "Paradox-Tabellen:\n"},
                 {"INTRBASE", 2, 1, "Datenbank auf INTERBASE SQL-Server:\n"},
                 {"ODBC", 2, 1, "RDBMS oder ODBC-Datenbank:\n"}};
    w->MPopupDriverList_AllDriver->setChecked(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.driver);
        if (!dbNewDriverItem(*w, c.driver))
            continue;
        w->ListBoxDriver->setCurrentItem(dbNewDriverItem(*w, c.driver));
        EXPECT_EQ(w->UserNameChoice(), c.user);
        EXPECT_EQ(w->PasswordChoice(), c.password);
        EXPECT_EQ(w->EditConstUserName->isEnabled(), c.user == 2);
        EXPECT_TRUE(w->LabelDriverHint->text().startsWith(c.hintStart));
    }
}

TEST_P(DbNew, FileNameFollowsTheCaptionAndGuardsNext)
{
    auto w = wizard();
    w->ListBoxType->setCurrentRow(dntDocument);
    w->BtnNextClick();
    w->ListBoxDriver->setCurrentItem(dbNewDriverItem(*w, "PARADOX"));
    dbNewScreenshot(*w, "dbnew_driver");
    w->BtnNextClick();
    ASSERT_EQ(w->ActivePage(), "FileName");
    dbNewScreenshot(*w, "dbnew_filename");
    w->EditDbCaption->setText("Archiv 2.0/alt");
    EXPECT_EQ(w->EditQvpFile->text(), archive() + "Archiv 20alt.qvp");
    EXPECT_TRUE(w->BtnNext->isEnabled());
    struct Case
    {
        const char *file;
        bool next;
    } cases[] = {{"/tmp/neu.qvp", true}, {"/tmp/neu.QVP", true}, {"/tmp/neu.txt", false}, {"/tmp/neu", false},
                 {"/tmp/ne|u.qvp", false}, {"/tmp/ne*u.qvp", false}, {"", false}, {"   ", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        w->EditQvpFile->setText(c.file);
        EXPECT_EQ(w->BtnNext->isEnabled(), c.next);
    }
    // Once the user typed a name, the caption no longer replaces it.
    w->EditQvpFile->setText("/tmp/eigen.qvp");
    w->EditQvpFile->setModified(true);
    w->EditDbCaption->setText("Anders");
    EXPECT_EQ(w->EditQvpFile->text(), "/tmp/eigen.qvp");

    // An existing access file keeps the wizard on the page; an existing
    // folder is used only when confirmed.
    QFile(folder() + "da.qvp").open(QIODevice::WriteOnly);
    w->EditQvpFile->setText(folder() + "da.qvp");
    {
        DialogAnswerer dialogs;
        w->BtnNextClick();
        EXPECT_EQ(w->ActivePage(), "FileName");
        EXPECT_EQ(dialogs.texts(), QStringList{"Die Datei " + folder() + "da.qvp"
                                               + " ist bereits vorhanden. Geben Sie bitte einen anderen Dateinamen an."});
    }
    QDir().mkpath(folder() + "ordner");
    w->EditQvpFile->setText(folder() + "ordner.qvp");
    DialogAnswerer dialogs({mrNo, mrYes});
    w->BtnNextClick();
    EXPECT_EQ(w->ActivePage(), "FileName");
    w->BtnNextClick();
    EXPECT_EQ(w->ActivePage(), "Finish");
    EXPECT_EQ(dialogs.texts()[0], "Das Archiv-Verzeichnis " + folder() + "ordner/"
                                      + " ist bereits vorhanden. Möchten Sie das Verzeichnis verwenden?");
    EXPECT_EQ(w->DbFolder, folder() + "ordner/");
    EXPECT_EQ(w->DbParams, (QStringList{"PATH=" + folder() + "ordner/", "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"}));
}

TEST_P(DbNew, ServerParametersCarryUserPasswordAndLocation)
{
    auto w = wizard();
    if (!dbNewDriverItem(*w, "INTRBASE"))
        GTEST_SKIP() << "no Firebird driver";
    struct Case
    {
        int user, password;
        const char *userName, *passwordText;
    } cases[] = {{0, 0, "", ""}, {1, 1, "{Self:UserName}", "geheim"}, {2, 1, "ADMIN", "geheim"}, {2, 0, "ADMIN", ""},
                 {3, 0, "", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user * 10 + c.password);
        w = wizard();
        w->ListBoxType->setCurrentRow(dntDocument);
        w->BtnNextClick();
        w->ListBoxDriver->setCurrentItem(dbNewDriverItem(*w, "INTRBASE"));
        w->BtnNextClick();
        w->SetUserNameChoice(c.user);
        w->SetPasswordChoice(c.password);
        w->EditConstUserName->setText("ADMIN");
        w->EditConstPassword->setText("geheim");
        EXPECT_EQ(w->LoginOnOpen, c.user == 3);
        w->BtnNextClick();
        w->EditDbCaption->setText(QString("Server%1").arg(c.user * 10 + c.password));
        w->CoBoxServer->setCurrentText("");
        w->EditDatabaseName->setText("/daten/server.fdb");
        EXPECT_FALSE(w->BtnNext->isEnabled());   // a server is needed
        w->CoBoxServer->setCurrentText("127.0.0.1/1");   // no server answers there
        w->EditDatabaseName->setText("/daten/ser*ver.fdb");
        EXPECT_FALSE(w->BtnNext->isEnabled());
        w->EditDatabaseName->setText("/daten/server.fdb");
        ASSERT_TRUE(w->BtnNext->isEnabled());
        w->CBEditParams->setChecked(true);
        w->BtnNextClick();
        ASSERT_EQ(w->ActivePage(), "InfoCreateRDBMS");
        w->BtnNextClick();
        ASSERT_EQ(w->ActivePage(), "Params");
        EXPECT_EQ(w->DbParams, (QStringList{"SERVER NAME=127.0.0.1/1:/daten/server.fdb", QString("USER NAME=") + c.userName,
                                            QString("PASSWORD=") + c.passwordText}));
        EXPECT_EQ(w->MemoParams->toPlainText(), w->DbParams.join(u'\n'));
    }
    dbNewScreenshot(*w, "dbnew_params");
    // An edited memo becomes the parameters; "Rückgängig" asks and brings them back.
    w->MemoParams->selectAll();   // typed over, as by the user
    w->MemoParams->insertPlainText("SERVER NAME=anders:/x.fdb\nUSER NAME=A");
    EXPECT_TRUE(w->BtnParamsUndo->isEnabled());
    {
        DialogAnswerer dialogs({mrYes});
        w->BtnParamsUndoClick();
        EXPECT_EQ(dialogs.texts(), QStringList{"Änderungen verwerfen?"});
    }
    EXPECT_TRUE(w->MemoParams->toPlainText().startsWith("SERVER NAME=127.0.0.1/1:"));
    w->MemoParams->selectAll();   // typed over, as by the user
    w->MemoParams->insertPlainText("SERVER NAME=anders:/x.fdb\nUSER NAME=A");
    w->BtnNextClick();
    EXPECT_EQ(w->DbParams, (QStringList{"SERVER NAME=anders:/x.fdb", "USER NAME=A"}));
}

TEST_P(DbNew, DocumentDatabaseWithCopiedRecordsLeavesTheNextNumberAboveThem)
{
    auto w = wizard();
    QString qvp;
    QString newDb;
    const TTestServer *server = isFirebirdServer() ? testServer(TTestServerKind::Firebird) : nullptr;
    if (server) {
        // On the server the wizard creates the database itself and skips the instructions.
        w->ListBoxType->setCurrentRow(dntDocument);
        w->BtnNextClick();
        w->ListBoxDriver->setCurrentItem(dbNewDriverItem(*w, "INTRBASE"));
        w->BtnNextClick();
        dbNewScreenshot(*w, "dbnew_username");
        w->EditConstUserName->setText("SYSDBA");
        w->EditConstPassword->setText(server->Password);
        w->BtnNextClick();
        w->EditDbCaption->setText("Server-Archiv");
        w->CoBoxServer->setCurrentText(QString("127.0.0.1/%1").arg(server->Port));
        newDb = folder() + "neu.fdb";
        w->EditDatabaseName->setText(newDb);
        w->BtnNextClick();
        EXPECT_EQ(w->ActivePage(), "Finish") << w->LabelError->toolTip().toStdString();
        EXPECT_EQ(w->PagesBehind.constFirst(), "InfoCreateRDBMS");
        qvp = archive() + "Server-Archiv.qvp";
    } else {
        dbNewToFinishOnTables(*w, "Archiv 2.0/alt");
        qvp = archive() + "Archiv 20alt.qvp";
        newDb = archive() + "Archiv 20alt/DOCUMENT.DB";
    }
    ASSERT_EQ(w->ActivePage(), "Finish");
    EXPECT_FALSE(w->CBCopyData->isHidden());
    dbNewScreenshot(*w, "dbnew_finish");
    w->CBCopyData->setChecked(true);
    {
        DialogAnswerer dialogs({mrOk});
        w->BtnFinishClick();
        // A server's workstations share the common folder: the message says which.
        const QString shared = "\n\nDie Arbeitsplätze, die diese Zugriffsdatei öffnen, teilen die gemeinsamen Dateien "
                               "(admin.ini, Stoppwortlisten, Error.log) im Ordner \"" + CurrCfg.CommonFilesPath
                               + "\" ([CommonFiles] Path). Jeder Arbeitsplatz muss diesen Ordner unter demselben Pfad "
                                 "erreichen; sonst ändern Sie den Pfad in der Zugriffsdatei.";
        EXPECT_EQ(dialogs.texts(), QStringList{"Dokumentdatenbank " + qvp + " erstellt." + (server ? shared : QString())});
    }
    // The access file names the common folder of a server's database.
    EXPECT_EQ(TMemIniFile(qvp).ReadString("CommonFiles", "Path", {}), server ? CurrCfg.CommonFilesPath : QString());
    // Ready for the next job.
    EXPECT_FALSE(w->BtnFinish->isEnabled());
    EXPECT_FALSE(w->BtnClose->isHidden());
    EXPECT_TRUE(w->BtnCancel->isHidden());
    EXPECT_TRUE(w->EditQvpFile->text().isEmpty());
    w->BtnPrevClick();
    EXPECT_EQ(w->ActivePage(), "Main");

    // The access file opens the new database: the records, the user column,
    // the side tables, and the next number above the highest copied one.
    TMemIniFile ini(qvp);
    EXPECT_EQ(ini.ReadString("DocDB", "Caption", {}), server ? "Server-Archiv" : "Archiv 2.0/alt");
    TDatabase created;
    ReadDatabaseParams(created, ini, "DocDB");
    created.Open();
    EXPECT_EQ(dbNewColumn(created, "SELECT KUNDE FROM DOCUMENT ORDER BY DOCID"), (QVariantList{"Meier", "Schulze", "Wirth"}));
    EXPECT_EQ(dbNewColumn(created, "SELECT USERNAME FROM DOCPRTCL"), QVariantList{"Meier"});
    EXPECT_EQ(dbNewColumn(created, "SELECT TODONAME FROM TODO"), QVariantList{"Prüfen"});
    EXPECT_EQ(TakeCounterValue(created, "DOCID"), 501);
    EXPECT_EQ(created.checkIntegrity(), QStringList());
    created.Close();
    // The source is as it was.
    EXPECT_EQ(dbNewColumn(dm().DatabaseDoc, "SELECT COUNT(*) FROM DOCUMENT"), QVariantList{"3"});

    // Read back by the engine's own tool.
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    if (server) {
        if (QStandardPaths::findExecutable("isql-fb").isEmpty())
            return;
        tool.start("isql-fb", {"-q", "-user", "SYSDBA", "-password", server->Password,
                               QString("127.0.0.1/%1:%2").arg(server->Port).arg(newDb)});
        tool.write("SELECT 'N=' || COUNT(*) FROM DOCUMENT WHERE DOCID <= 500;\nSELECT 'NEXT=' || NEXTID FROM IDENTNO WHERE IDNAME = 'DOCID';\n");
        tool.closeWriteChannel();
    } else {
        if (QStandardPaths::findExecutable("sqlite3").isEmpty())
            return;
        tool.start("sqlite3", {newDb, "SELECT 'N=' || COUNT(*) FROM DOCUMENT WHERE DOCID <= 500; "
                                      "SELECT 'NEXT=' || NEXTID FROM IDENTNO WHERE IDNAME = 'DOCID';"});
    }
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString out = QString::fromUtf8(tool.readAll());
    EXPECT_TRUE(out.contains("N=3")) << out.toStdString();
    EXPECT_TRUE(out.contains("NEXT=502")) << out.toStdString();   // 501 handed out above
}

TEST_P(DbNew, SynchronousDatabaseCopiesTheSearchAndNamesItsSource)
{
    const QString files = folder() + "files/";
    QDir().mkpath(files);
    QFile brief(files + "Brief.doc");
    ASSERT_TRUE(brief.open(QIODevice::WriteOnly));
    brief.write("Briefinhalt");
    brief.close();
    dm().DatabaseDoc.execute("UPDATE DOCUMENT SET FILENAME = :F WHERE DOCID = 1", {{"F", files + "Brief.doc"}});
    dm().DatabaseDoc.execute("UPDATE DOCUMENT SET FILENAME = '/nirgends/weg.doc' WHERE DOCID = 7");
    dm().DokSQL.Close();
    dm().DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT WHERE DOCID < 100"};
    dm().DokSQL.Open();

    auto w = wizard();
    QStringList seen{w->ActivePage()};
    w->ListBoxType->setCurrentRow(dntSync);
    w->ListBoxTypeClick();
    ASSERT_TRUE(w->BtnNext->isEnabled());
    for (int i = 0; i < 6 && w->ActivePage() != "Finish"; ++i) {
        if (w->ActivePage() == "Driver")
            w->ListBoxDriver->setCurrentItem(dbNewDriverItem(*w, "PARADOX"));
        if (w->ActivePage() == "FileName")
            w->EditQvpFile->setText(folder() + "laptop/Unterwegs.qvp");
        w->BtnNextClick();
        seen << w->ActivePage();
    }
    // Both databases on this computer: no page for the shared files. A copy
    // of a server's database gets it, ticked: away from the office the
    // laptop has no server to ask for its document types and settings.
    if (isFirebirdServer()) {
        EXPECT_EQ(seen, (QStringList{"Main", "Driver", "FileName", "SyncDBEx", "Finish"}));
        EXPECT_TRUE(w->CBSyncRunWithoutNet->isChecked());
    } else {
        EXPECT_EQ(seen, (QStringList{"Main", "Driver", "FileName", "Finish"}));
    }
    EXPECT_TRUE(w->CBCopyData->isHidden());
    const QString qvp = folder() + "laptop/Unterwegs.qvp";
    {
        DialogAnswerer dialogs({mrOk});
        w->BtnFinishClick();
        EXPECT_EQ(dialogs.texts(), QStringList{"Synchrone Dokumentdatenbank " + qvp
                                               + " erstellt. 1 Dokument(e) konnten nicht kopiert werden."});
    }
    EXPECT_FALSE(w->BtnFinish->isEnabled());

    TMemIniFile ini(qvp);
    EXPECT_EQ(ini.ReadString("SynchronizeDocDB", "Source", {}), CurrCfg.DocDbFile);
    EXPECT_FALSE(ini.ReadString("SynchronizeDocDB", "SourceDate", {}).isEmpty());
    TDatabase copy;
    ReadDatabaseParams(copy, ini, "DocDB");
    copy.Open();
    EXPECT_EQ(dbNewColumn(copy, "SELECT SYNCDOCID FROM DOCUMENT ORDER BY DOCID"), (QVariantList{"1", "7"}));
    EXPECT_EQ(dbNewColumn(copy, "SELECT KUNDE FROM DOCUMENT ORDER BY DOCID"), (QVariantList{"Meier", "Schulze"}));
    EXPECT_EQ(dbNewColumn(copy, "SELECT FILENAME FROM DOCUMENT ORDER BY DOCID"),
              (QVariantList{folder() + "laptop/Unterwegs/doc" + files + "Brief.doc", "/nirgends/weg.doc"}));
    EXPECT_EQ(dbNewColumn(copy, "SELECT TODONAME FROM TODO"), QVariantList{"Prüfen"});
    EXPECT_EQ(TakeCounterValue(copy, "DOCID"), 8);
    copy.Close();
    QFile copied(folder() + "laptop/Unterwegs/doc" + files + "Brief.doc");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "Briefinhalt");
    // The source: unchanged but for the lines saying where its documents went.
    EXPECT_EQ(dbNewColumn(dm().DatabaseDoc, "SELECT COUNT(*) FROM DOCUMENT"), QVariantList{"3"});
    // The copy of a server's database brings its document types and the
    // shared files along.
    const QString base = folder() + "laptop/Unterwegs/";
    EXPECT_EQ(ini.ReadString("ApplDB", "Path", {}), isFirebirdServer() ? base + "appl/" : QString());
    EXPECT_EQ(ini.ReadString("CommonFiles", "Path", {}), isFirebirdServer() ? base + "CommonFiles/" : QString());
    if (isFirebirdServer()) {
        TDatabase appl;
        ReadDatabaseParams(appl, ini, "ApplDB");
        EXPECT_EQ(appl.DriverName, "STANDARD");
        appl.Open();
        EXPECT_EQ(dbNewColumn(appl, "SELECT APPLNAME FROM APPL"), QVariantList{"Brief"});
        appl.Close();
        EXPECT_TRUE(QFileInfo::exists(base + "CommonFiles/admin.ini"));
    }
}

TEST_P(DbNew, ACopyOfANetworkDatabaseTakesTheApplicationDatabaseAndSharedFilesAlong)
{
    const auto savedDriveType = TFormDbNew::DriveTypeOfPath;
    const auto restoreDriveType = qScopeGuard([&] { TFormDbNew::DriveTypeOfPath = savedDriveType; });
    // The open database lies on a network share, the copy on this computer.
    TFormDbNew::DriveTypeOfPath = [](const QString &path) { return path == CurrCfg.DocDbFile ? 4 : 3; };
    QFile ini(CurrCfg.CommonFilesPath + "admin.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Document]\nDefaultFilePath=/netz/doc/\n");
    ini.close();

    auto w = wizard();
    w->ListBoxType->setCurrentRow(dntSync);
    w->ListBoxTypeClick();
    w->BtnNextClick();
    w->ListBoxDriver->setCurrentItem(dbNewDriverItem(*w, "PARADOX"));
    w->BtnNextClick();
    w->EditDbCaption->setText("Notebook");
    w->EditQvpFile->setText(folder() + "Notebook.qvp");
    w->BtnNextClick();
    ASSERT_EQ(w->ActivePage(), "SyncDBEx");
    EXPECT_TRUE(w->CBSyncRunWithoutNet->isChecked());
    dbNewScreenshot(*w, "dbnew_syncdbex");
    // Back to the file name and on again: the page once.
    w->BtnPrevClick();
    EXPECT_EQ(w->ActivePage(), "FileName");
    w->BtnNextClick();
    EXPECT_EQ(w->ActivePage(), "SyncDBEx");
    EXPECT_EQ(w->PagesAhead, QStringList{"Finish"});
    w->BtnNextClick();
    ASSERT_EQ(w->ActivePage(), "Finish");
    const QString qvp = w->EditQvpFile->text();
    const QString base = ChangeFileExt(qvp, QString()) + u'/';
    {
        DialogAnswerer dialogs({mrOk});
        w->BtnFinishClick();
        EXPECT_EQ(dialogs.texts(), QStringList{"Synchrone Dokumentdatenbank " + qvp + " erstellt."});
    }
    TMemIniFile access(qvp);
    EXPECT_EQ(access.ReadString("ApplDB", "Path", {}), base + "appl/");
    EXPECT_EQ(access.ReadString("CommonFiles", "Path", {}), base + "CommonFiles/");
    EXPECT_EQ(access.ReadString("SynchronizeDocDB", "Source", {}), CurrCfg.DocDbFile);
    TDatabase appl;
    ReadDatabaseParams(appl, access, "ApplDB");
    appl.Open();
    EXPECT_EQ(dbNewColumn(appl, "SELECT APPLNAME FROM APPL"), QVariantList{"Brief"});
    appl.Close();
    TMemIniFile admin(base + "CommonFiles/admin.ini");
    EXPECT_EQ(admin.ReadString("Document", "DefaultFilePath", {}), base + "Doc/");
}

TEST_P(DbNew, ApplicationDatabaseAndLinkFile)
{
    auto w = wizard();
    w->ListBoxType->setCurrentRow(dntApplication);
    w->BtnNextClick();
    w->ListBoxDriver->setCurrentItem(dbNewDriverItem(*w, "PARADOX"));
    w->BtnNextClick();
    EXPECT_TRUE(w->EditDbCaption->isHidden());
    EXPECT_EQ(w->EditQvpFile->text(), folder() + "common/appl/");
    EXPECT_FALSE(w->BtnNext->isEnabled());
    w->EditQvpFile->setText(folder() + "common/appl/Neu.qvp");
    w->BtnNextClick();
    w->CBCopyData->setChecked(true);
    {
        DialogAnswerer dialogs({mrOk});
        w->BtnFinishClick();
        EXPECT_EQ(dialogs.texts(), QStringList{"Anwendungsdatenbank " + folder() + "common/appl/Neu.qvp erstellt."});
    }
    TMemIniFile ini(folder() + "common/appl/Neu.qvp");
    EXPECT_TRUE(ini.ReadString("DocDB", "DriverName", {}).isEmpty());
    TDatabase created;
    ReadDatabaseParams(created, ini, "ApplDB");
    created.Open();
    EXPECT_EQ(dbNewColumn(created, "SELECT APPLNAME FROM APPL"), QVariantList{"Brief"});
    EXPECT_TRUE(created.TableExists("TEMPLATE"));
    created.Close();

    // The link file by a double click on its type: the chosen name is confirmed.
    w->BtnPrevClick();
    ASSERT_EQ(w->ActivePage(), "Main");
    dbNewScreenshot(*w, "dbnew_main");
    const QString link = folder() + "schnell.qvp";
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *save = dynamic_cast<QFileDialog *>(r.dialog);
        if (!save)
            return int(QDialog::Rejected);
        EXPECT_EQ(save->windowTitle(), "Datenbank-Zugriffsdatei");
        save->selectFile(link);
        return int(QDialog::Accepted);
    });
    dialogs.answer(mrOk);
    w->ListBoxType->setCurrentRow(dntLink);
    emit w->ListBoxType->itemDoubleClicked(w->ListBoxType->item(dntLink));
    EXPECT_EQ(dialogs.texts().last(), "Datenbank-Zugriffsdatei " + link + " erstellt");
    TMemIniFile linked(link);
    EXPECT_EQ(linked.ReadString("Link", "DocDB", {}), folder() + "doc.qvp");
    EXPECT_EQ(linked.ReadString("Link", "ApplDB", {}), folder() + "appl.qvp");
}

TEST_P(DbNew, FailedConnectionOrCancelInTestModeLeaveNoAccessFile)
{
    auto w = wizard();
    if (isFirebirdServer()) {
        // A wrong password: the server refuses the creation, the instructions
        // say what to do, and finishing cannot connect.
        const TTestServer *server = testServer(TTestServerKind::Firebird);
        ASSERT_NE(server, nullptr);
        w->ListBoxType->setCurrentRow(dntDocument);
        w->BtnNextClick();
        w->ListBoxDriver->setCurrentItem(dbNewDriverItem(*w, "INTRBASE"));
        w->BtnNextClick();
        w->EditConstUserName->setText("SYSDBA");
        w->EditConstPassword->setText("falsch");
        w->BtnNextClick();
        w->EditDbCaption->setText("Verweigert");
        w->CoBoxServer->setCurrentText(QString("127.0.0.1/%1").arg(server->Port));
        w->EditDatabaseName->setText(folder() + "verweigert.fdb");
        w->BtnNextClick();
        ASSERT_EQ(w->ActivePage(), "InfoCreateRDBMS");
        EXPECT_EQ(w->LabelError->text(), "Die Datenbank konnte nicht automatisch erzeugt werden.");
        EXPECT_FALSE(w->LabelError->toolTip().isEmpty());
        EXPECT_TRUE(w->LabelInfoCreateRDBMS->text().contains("Legen Sie ein Konto für den Benutzernamen \"SYSDBA\" an."));
        dbNewScreenshot(*w, "dbnew_infocreaterdbms");
        w->BtnNextClick();
        DialogAnswerer dialogs;
        w->BtnFinishClick();
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].startsWith("Die Verbindung zur neuen Datenbank konnte nicht aufgebaut werden.\nMeldung:\n\n"));
        EXPECT_FALSE(QFile::exists(archive() + "Verweigert.qvp"));
        EXPECT_EQ(w->ActivePage(), "Finish");
        EXPECT_TRUE(w->BtnFinish->isEnabled());
        return;
    }
    dbNewToFinishOnTables(*w, "Abgebrochen");
    TestMode = true;
    DialogAnswerer dialogs({mrCancel});
    w->BtnFinishClick();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Weiter? Params:\nPATH=" + archive() + "Abgebrochen/")) << dialogs.texts()[0].toStdString();
    EXPECT_FALSE(QFile::exists(archive() + "Abgebrochen.qvp"));
    EXPECT_TRUE(QDir(archive() + "Abgebrochen").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(w->BtnFinish->isEnabled());
}

// ---------------------------------------------------------------------------
// Killed and full disk (table files)

// The child: creates "Neu" with copied records from the source in its
// parent's folder, and is killed where the environment says.
TEST(DbNewChild, Creates)
{
    const QString root = qEnvironmentVariable(DbNewChildFolder);
    if (root.isEmpty())
        GTEST_SKIP() << "runs as the child of DbNewKilled.LeavesNoAccessFileUntilTheDatabaseIsComplete";
    dbNewCommonFiles(root);
    TSession session;
    TDModul dm(&session);
    SetParadoxParams(dm.DatabaseDoc, root);
    SetParadoxParams(dm.DatabaseAppl, root + "appl/");
    dm.DatabaseDoc.Open();
    dm.OpenApplDB();
    dm.DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT"};
    dm.DokSQL.Open();
    TFormDbNew w(dm);
    dbNewToFinishOnTables(w, "Neu");
    w.CBCopyData->setChecked(true);
    DialogAnswerer dialogs({mrOk});
    w.BtnFinishClick();
}

TEST(DbNewKilled, LeavesNoAccessFileUntilTheDatabaseIsComplete)
{
#ifndef QV_KILLPOINT_LIB
    GTEST_SKIP() << "the kill-point library is not built";
#else
    struct Case
    {
        const char *killAt;
        bool accessFile;
    } cases[] = {{"unlink:Neu/DOCUMENT.DB-journal", false},   // the first table
                 {"unlink:Neu/FTIWID.DB-journal:2", false},   // the copied index words
                 {"rename:Neu.qvp", false},                    // all done but the access file
                 {"renamed:Neu.qvp", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.killAt);
        QTemporaryDir dir;
        const QString root = dir.path() + u'/';
        {
            dbNewCommonFiles(root);
            TSession session;
            TDModul dm(&session);
            SetParadoxParams(dm.DatabaseDoc, root);
            dbNewFillSources(dm, root, true);
            dm.DokSQL.Close();
            dm.CloseApplDB();
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(DbNewChildFolder, root);
        env.insert("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
        env.insert("QV_KILL_AT", c.killAt);
        env.insert("LD_PRELOAD", QV_KILLPOINT_LIB);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DbNewChild.Creates"});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

        const QString qvp = root + "common/archive/Neu.qvp";
        EXPECT_EQ(QFile::exists(qvp), c.accessFile);
        EXPECT_TRUE(QDir(root + "common/archive").entryList({"*.qvp"}).size() == (c.accessFile ? 1 : 0));
        if (c.accessFile) {
            TMemIniFile ini(qvp);
            TDatabase created;
            ReadDatabaseParams(created, ini, "DocDB");
            created.Open();
            EXPECT_EQ(created.checkIntegrity(), QStringList());
            EXPECT_EQ(dbNewColumn(created, "SELECT NAME FROM DOCUMENT ORDER BY DOCID"),
                      (QVariantList{"Brief", "Rechnung", "Angebot"}));
            EXPECT_EQ(TakeCounterValue(created, "DOCID"), 501);
        }
        // The source is whole.
        TDatabase source;
        SetParadoxParams(source, root);
        source.Open();
        EXPECT_EQ(source.checkIntegrity(), QStringList());
        EXPECT_EQ(dbNewColumn(source, "SELECT COUNT(*) FROM DOCUMENT"), QVariantList{"3"});
    }
    CurrCfg = TCurrConfigRec();
#endif
}

TEST(DbNewFullDisk, ReportsAndWritesNoAccessFile)
{
    TSmallDisk disk(400);
    if (!disk.ok())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const QByteArray savedShare = qgetenv("QUARVO_SHARE_DIR");
    qputenv("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
    const auto restoreShare = qScopeGuard([&] {
        savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", savedShare);
    });
    QTemporaryDir dir;
    const QString root = dir.path() + u'/';
    dbNewCommonFiles(root);
    TSession session;
    TDModul dm(&session);
    SetParadoxParams(dm.DatabaseDoc, root);
    dbNewFillSources(dm, root, true);
    // Enough text that the copy cannot fit.
    dm.DatabaseDoc.StartTransaction();
    for (int i = 0; i < 400; ++i)
        dm.DatabaseDoc.execute(QString("INSERT INTO DOCUMENT (DOCID, NAME, NOTE) VALUES (%1, 'Lang', '%2')")
                                   .arg(1000 + i)
                                   .arg(QString(3000, QChar(u'a' + i % 26))));
    dm.DatabaseDoc.Commit();

    TFormDbNew w(dm);
    w.ListBoxType->setCurrentRow(dntDocument);
    w.BtnNextClick();
    w.ListBoxDriver->setCurrentItem(dbNewDriverItem(w, "PARADOX"));
    w.BtnNextClick();
    w.EditQvpFile->setText(disk.path() + "/Voll.qvp");
    w.BtnNextClick();
    ASSERT_EQ(w.ActivePage(), "Finish");
    w.CBCopyData->setChecked(true);
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    w.BtnFinishClick();
    ASSERT_FALSE(dialogs.texts().isEmpty());
    const QString said = dialogs.texts().join('\n');
    EXPECT_FALSE(said.contains("erstellt.")) << said.toStdString();
    EXPECT_TRUE(said.contains("Fehler beim Kopieren der Daten aus Tabelle DOCUMENT:")
                || said.contains("Fehler beim Erstellen der Tabelle")) << said.toStdString();
    EXPECT_FALSE(QFile::exists(disk.path() + "/Voll.qvp"));
    EXPECT_TRUE(QDir(disk.path()).entryList({"*.qvp"}).isEmpty());
    EXPECT_EQ(w.ActivePage(), "Finish");
    EXPECT_EQ(dbNewColumn(dm.DatabaseDoc, "SELECT COUNT(*) FROM DOCUMENT"), QVariantList{"403"});
    EXPECT_EQ(dm.DatabaseDoc.checkIntegrity(), QStringList());
    dm.DokSQL.Close();
    dm.CloseApplDB();
    CurrCfg = TCurrConfigRec();
}
