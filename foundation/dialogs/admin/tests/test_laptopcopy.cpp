// A laptop's copy of the office's database on the Firebird server, made by
// the new-database wizard on this computer's disk. With the server stopped a
// second program (a real process) starts on the copy's access file alone:
// it finds the document types and the settings the copy brought along,
// changes a document and creates one. With the server back the
// synchronisation brings both into the office's database.
#include "dbnewtest.h"
#include "serverdatabase.h"
#include "foundation/base/globals.h"
#include "foundation/dialogs/sync/dbmatch.h"
#include "foundation/dmodul/tests/dmodultest.h"
#include "platform/db/tests/testservers.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "tests/qstringprinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <iostream>

namespace {

const char *const LaptopAccessFile = "QV_LAPTOP_ACCESS_FILE";

bool officeOpens(const TDatabase &office)
{
    return serverDatabaseOpens(office.DriverName, office.Params);
}

} // namespace

// The laptop: the program's start on the copy's access file, then a document
// changed and one created as the record editor stores them.
TEST(LaptopCopyChild, WorksOnTheCopy)
{
    const QString qvp = qEnvironmentVariable(LaptopAccessFile);
    if (qvp.isEmpty())
        GTEST_SKIP() << "started by LaptopCopy.MadeFromTheServerItWorksWithoutItAndComesBack";
    CurrCfg = TCurrConfigRec();
    DefaultCfg = TDefaultCfgRec();
    AdminCfg = TAdminCfgRec();
    CurrCfg.ParamQvp = qvp;
    TSession session;
    TDModul dm(&session);
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    QStringList report;
    ASSERT_TRUE(dm.OpenStartDatabases(report)) << report.join(u'\n').toStdString();
    const QString copy = IncludeTrailingPathDelimiter(ChangeFileExt(qvp, QString()));
    // The document types and the settings came along.
    EXPECT_EQ(dbNewColumn(dm.DatabaseAppl, "SELECT APPLNAME FROM APPL"), QVariantList{"Brief"});
    EXPECT_EQ(dm.DatabaseAppl.paramValue("PATH"), copy + "appl/");
    EXPECT_EQ(AdminIniPath(), copy + "CommonFiles/admin.ini");
    EXPECT_EQ(TMemIniFile(AdminIniPath()).ReadString("Document", "DefaultFilePath", {}), copy + "Doc/");

    TQuery &documents = dm.DokSQL;
    documents.Close();
    documents.SQL = QStringList{"SELECT * FROM DOCUMENT ORDER BY DOCID"};
    documents.Open();
    ASSERT_TRUE(documents.Locate("SYNCDOCID", Variant(7)));
    documents.Edit();
    documents.FieldByName("NAME")->setAsString("Rechnung unterwegs");
    documents.Post();
    QDir().mkpath(copy + "Doc");
    QFile note(copy + "Doc/Notiz.txt");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("unterwegs notiert");
    note.close();
    documents.Append();
    documents.FieldByName("NAME")->setAsString("Notiz unterwegs");
    documents.FieldByName("APPLNAME")->setAsString("Brief");
    documents.FieldByName("FILENAME")->setAsString(copy + "Doc/Notiz.txt");
    documents.Post();
    EXPECT_EQ(dbNewColumn(dm.DatabaseDoc, "SELECT NAME FROM DOCUMENT WHERE SYNCDOCID IS NULL OR SYNCDOCID = 0"),
              QVariantList{"Notiz unterwegs"});
    EXPECT_EQ(dialogs.texts(), QStringList());
    documents.Close();
    dm.CloseApplDB();
}

TEST(LaptopCopy, MadeFromTheServerItWorksWithoutItAndComesBack)
{
    QString whyNot;
    if (!testServer(TTestServerKind::Firebird, &whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    const QByteArray savedShare = qgetenv("QUARVO_SHARE_DIR");
    qputenv("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
    const auto restore = qScopeGuard([&] {
        savedShare.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", savedShare);
        CurrCfg = TCurrConfigRec();
    });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + u'/';
    dbNewCommonFiles(root);
    QDir().mkpath(root + "server");
    const auto office = makeTestDatabase(TTestDriver::FirebirdServer, root + "server");
    const QString qvp = root + "laptop/Unterwegs.qvp";

    // The office: both databases on the server, then the wizard's copy of
    // the search onto this computer's disk.
    {
        TestDModul dm(*office);
        dbNewFillSources(*dm, root + "office/", false);
        TFormDbNew w(*dm);
        w.ListBoxType->setCurrentRow(dntSync);
        w.ListBoxTypeClick();
        QStringList seen{w.ActivePage()};
        for (int i = 0; i < 6 && w.ActivePage() != "Finish"; ++i) {
            if (w.ActivePage() == "Driver")
                w.ListBoxDriver->setCurrentItem(dbNewDriverItem(w, "PARADOX"));
            if (w.ActivePage() == "FileName")
                w.EditQvpFile->setText(qvp);
            w.BtnNextClick();
            seen << w.ActivePage();
        }
        EXPECT_EQ(seen, (QStringList{"Main", "Driver", "FileName", "SyncDBEx", "Finish"}));
        EXPECT_TRUE(w.CBSyncRunWithoutNet->isChecked());
        DialogAnswerer dialogs({mrOk});
        w.BtnFinishClick();
        EXPECT_EQ(dialogs.texts(), QStringList{"Synchrone Dokumentdatenbank " + qvp + " erstellt."});
        dm->DokSQL.Close();
        dm->CloseApplDB();
        dm->DatabaseDoc.Close();
    }
    ASSERT_TRUE(QFile::exists(qvp));

    // The server stops; the laptop works meanwhile.
    ASSERT_TRUE(restartFirebirdTestServer(30000));
    EXPECT_FALSE(officeOpens(*office)) << "the server is down";
    QProcess laptop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(LaptopAccessFile, qvp);
    env.insert("QUARVO_SHARE_DIR", qgetenv("QV_SOURCE_DIR") + "/share");
    laptop.setProcessEnvironment(env);
    laptop.setProcessChannelMode(QProcess::MergedChannels);
    laptop.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LaptopCopyChild.WorksOnTheCopy"});
    ASSERT_TRUE(laptop.waitForFinished(60000));
    const QByteArray output = laptop.readAll();
    EXPECT_EQ(laptop.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(laptop.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(officeOpens(*office)) << "the laptop's work was done while the server was down";

    // Back in the office: the synchronisation with the copy's data first.
    ASSERT_TRUE(waitUntilServerDatabaseOpens(office->DriverName, office->Params, 90000)) << "the server came back";
    TestDModul dm(*office);
    dm->DatabaseAppl.DriverName = office->DriverName;
    dm->DatabaseAppl.Params = office->Params;
    dm->OpenApplDB();
    dm->DatabaseDoc.Open();
    dm->DokSQL.SQL = QStringList{"SELECT * FROM DOCUMENT"};
    dm->DokSQL.Open();
    {
        TFormDbMatch form(*dm);
        form.EditSyncDB->setText(qvp);
        form.CoBoxData->setCurrentIndex(1);
        form.CoBoxFile->setCurrentIndex(1);
        form.CBLogFile->setChecked(true);
        DialogAnswerer dialogs;
        dialogs.setFallback(mrOk);
        form.BtnExecuteClick(false);
        EXPECT_EQ(form.FailedRecords(), QList<int>()) << dialogs.texts().join(u'\n').toStdString();
    }
    EXPECT_EQ(dbNewColumn(dm->DatabaseDoc, "SELECT NAME FROM DOCUMENT ORDER BY DOCID"),
              (QVariantList{"Brief", "Rechnung unterwegs", "Angebot", "Notiz unterwegs"}));
    EXPECT_EQ(dbNewColumn(dm->DatabaseDoc, "SELECT APPLNAME FROM DOCUMENT WHERE NAME = 'Notiz unterwegs'"),
              QVariantList{"Brief"});
    dm->DokSQL.Close();
    dm->CloseApplDB();
}
