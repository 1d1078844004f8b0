// The synchronisation dialog: the checks before a start (origin, priorities,
// connection, the copy in use by another program), its settings in admin.ini,
// and the log with its header and one file per run.
#include "synccopyfixture.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dialogs/sync/dbmatch.h"
#include "platform/db/session.h"
#include "platform/dialogs/msgdlgtypes.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <iostream>

namespace {

class DbMatch : public SyncRunTest
{
protected:
    void prepare()
    {
        createTables();
        openModule();
        postWithFile("Alpha", QString());
    }
    // Starts a run as a user would; true when it ran (its line in Error.log).
    bool start(TFormDbMatch &form)
    {
        const int before = errorLog().count("Datensynchronisierung: ");
        form.BtnExecuteClick(false);
        return errorLog().count("Datensynchronisierung: ") > before;
    }
    QString logsFolder() const { return CurrCfg.CommonFilesPath + "Logs/"; }
};
INSTANTIATE_TEST_SUITE_P(Drivers, DbMatch, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

TEST_P(DbMatch, ChecksBeforeTheStartEndItWithTheirMessageAndChangeNothing)
{
    prepare();
    const QString foreign = " ist keine Synchrondatenbank von \"" + CurrCfg.DocDbFile + "\"";
    const auto foreignSource = [this] { WriteSyncSourceToAccessFile(accessFile(), "/anderswo/document.db"); };
    const auto none = [] {};
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        bool admin;
        int data, file;
        std::vector<int> answers;
        QStringList expected;   // the questions asked: their texts contain these, in order
        bool runs;
    };
    const std::vector<Case> cases = {
        {"fremd-ok", foreignSource, false, 0, 1, {mrOk}, {foreign}, false},
        {"fremd-ohne-rechte", foreignSource, false, 0, 1, {mrIgnore, mrOk},
         {foreign, "Sie benötigen Administrator-Rechte, um mit die Synchronisierung trotzdem durchzuführen."}, false},
        {"fremd-admin-nein", foreignSource, true, 0, 1, {mrIgnore, mrNo}, {foreign, "Sind Sie sicher, dass die Datenbanken synchron sind?"}, false},
        {"fremd-admin-ja", foreignSource, true, 0, 1, {mrIgnore, mrYes}, {foreign, "Sind Sie sicher, dass die Datenbanken synchron sind?"}, true},
        {"prioritaet-nein", none, false, 0, 3, {mrNo}, {"Prüfen Sie bitte die Einstellungen \"Datenpriorität\" und \"Gültige Dokumentdatei\". Sind die Einstellungen kerrekt?"}, false},
        {"prioritaet-ja", none, false, 1, 2, {mrYes}, {"Sind die Einstellungen kerrekt?"}, true},
        {"ohne-zugriffsdatei", [this] { QFile::remove(accessFile()); }, false, 0, 1, {mrOk}, {"\" nicht gefunden.\n"}, false},
        {"ohne-syncdocid",
         [this] { openCopy()->DropField("DOCUMENT", "SYNCDOCID"); }, false, 0, 1, {mrOk},
         {"\rist keine Synchrondatenbank. Datenfeld SYNCDOCID nicht gefunden.\r"}, false},
        {"altes-format",
         [this] { openCopy()->AddField("DOCUMENT", TFieldDef{"DocImage", ftBlob, 0, false}); }, false, 0, 1, {mrOk},
         {"muss zuvor in das aktuelle Datenbankformat konvertiert werden."}, false},
        {"ohne-dokumentordner", [this] { QDir(copyDocFolder()).removeRecursively(); }, false, 0, 1, {mrOk},
         {"der Synchrondatenbank ist nicht vorhanden."}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CopyName = QString::fromLatin1(c.name);
        makeSyncCopy();
        c.arrange();
        IsAdmin = c.admin;
        const QVariantList before = copyColumn("SELECT COUNT(*) FROM DOCUMENT");
        DialogAnswerer dialogs;
        for (int a : c.answers)
            dialogs.answer(a);
        {
            TFormDbMatch form(**dm);
            form.EditSyncDB->setText(accessFile());
            form.CoBoxData->setCurrentIndex(c.data);
            form.CoBoxFile->setCurrentIndex(c.file);
            EXPECT_EQ(start(form), c.runs);
        }
        // The main window opens the search again after the dialog.
        if (!(*dm)->DokSQL.Active())
            (*dm)->DokSQL.Open();
        ASSERT_EQ(dialogs.texts().size(), c.expected.size()) << dialogs.texts().join(" | ").toStdString();
        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(dialogs.texts().at(i).contains(c.expected.at(i))) << dialogs.texts().at(i).toStdString();
        if (!c.runs) {
            EXPECT_EQ(copyColumn("SELECT COUNT(*) FROM DOCUMENT"), before);
        }
    }
    // The administrator's warning stands in the error log.
    EXPECT_EQ(errorLog().count("Warnung ignoriert: Datensynchorinisierung gestartet, obwohl die Datenbanken nicht synchron sind"), 1);
}

TEST_P(DbMatch, TheLogHasItsHeaderAndEachRunAFileOfItsOwn)
{
    prepare();
    makeSyncCopy();
    DialogAnswerer dialogs;
    TFormDbMatch form(**dm);
    form.EditSyncDB->setText(accessFile());
    form.CoBoxData->setCurrentIndex(1);
    form.CoBoxFile->setCurrentIndex(0);
    form.CBSyncTodos->setChecked(false);
    form.CBBackupFile->setChecked(true);
    form.CBLogFile->setChecked(true);
    ASSERT_TRUE(start(form));
    ASSERT_TRUE(start(form));
    EXPECT_EQ(form.LogFileName(), logsFolder() + "SyncDB1.log");
    const QStringList lines = QString::fromUtf8(readFile(logsFolder() + "SyncDB.log")).split(u'\n');
    ASSERT_GE(lines.size(), 11);
    EXPECT_TRUE(lines[0].endsWith(": Datensynchronisierung")) << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1, 8), (QStringList{"  geöffnete Datenbank: " + CurrCfg.DocDbFile, "  synchrone Datenbank: " + accessFile(),
                                            "Optionen", "  Datenpriorität: Daten der Synchrondatenbank",
                                            "  Gültige Dokumentdatei: Einzeln fragen", "  Tätigkeiten synchronisieren: nein",
                                            "  Sicherungskopien erstellen:  ja", QString(60, u'-')}));
    EXPECT_TRUE(lines.contains("Synchronisierung abgeschlossen"));
    EXPECT_TRUE(QFileInfo::exists(logsFolder() + "SyncDB1.log"));
    EXPECT_TRUE(errorLog().contains("mit \"" + accessFile() + "\", Logdatei: \"" + logsFolder() + "SyncDB.log\""));

    form.CBLogFile->setChecked(false);
    ASSERT_TRUE(start(form));
    EXPECT_TRUE(errorLog().contains(", Logdatei: \"(keine)\""));
    EXPECT_FALSE(QFileInfo::exists(logsFolder() + "SyncDB2.log"));
    // The copy's origin and date are written after a whole run.
    EXPECT_EQ(TMemIniFile(accessFile()).ReadString("SynchronizeDocDB", "Source", ""), CurrCfg.DocDbFile);
    EXPECT_EQ(dialogs.texts(), QStringList());
}

TEST_P(DbMatch, SettingsComeFromAdminIniAndGoBackThere)
{
    prepare();
    const QString ini = folder() + "admin.ini";
    {
        TMemIniFile f(ini);
        f.WriteInteger("Synchronize", "DataPriority", 1);
        f.WriteInteger("Synchronize", "FilePriority", 3);
        f.WriteBool("Synchronize", "BackupFile", false);
        f.WriteInteger("Synchronize", "SynchDB", 7);
        f.WriteBool("Synchronize", "LogFile", true);
        f.UpdateFile();
    }
    ASSERT_EQ(AdminIniPath(), ini);
    {
        TFormDbMatch form(**dm);
        EXPECT_EQ(form.CoBoxData->currentIndex(), 1);
        EXPECT_EQ(form.CoBoxFile->currentIndex(), 3);
        EXPECT_FALSE(form.CBBackupFile->isChecked());
        EXPECT_TRUE(form.CBSyncTodos->isChecked());
        EXPECT_TRUE(form.CBLogFile->isChecked());
        form.CoBoxFile->setCurrentIndex(0);
        form.CBSyncTodos->setChecked(false);
    }
    const TMemIniFile f(ini);
    EXPECT_EQ(f.ReadInteger("Synchronize", "DataPriority", -1), 1);
    EXPECT_EQ(f.ReadInteger("Synchronize", "FilePriority", -1), 0);
    EXPECT_FALSE(f.ReadBool("Synchronize", "SyncTodo", true));
    EXPECT_EQ(f.ReadInteger("Synchronize", "SynchDB", -1), 7);
    // Out-of-range values in a damaged file give the defaults.
    {
        TMemIniFile g(ini);
        g.WriteString("Synchronize", "DataPriority", "9");
        g.WriteString("Synchronize", "FilePriority", "abc");
        g.UpdateFile();
    }
    TFormDbMatch form(**dm);
    EXPECT_EQ(form.CoBoxData->currentIndex(), 0);
    EXPECT_EQ(form.CoBoxFile->currentIndex(), 1);
}

TEST_P(DbMatch, TheOpenDatabaseItselfIsRefusedAsCopy)
{
    prepare();
    DialogAnswerer dialogs({mrOk});
    TFormDbMatch form(**dm);
    form.EditSyncDB->setText("vorher.qvp");
    form.SelectSyncDB(CurrCfg.DocDbFile);
    EXPECT_EQ(dialogs.texts(), QStringList{"Die Datenbank " + CurrCfg.DocDbFile + " kann nicht mit sich selbst synchronisiert werden."});
    EXPECT_EQ(form.EditSyncDB->text(), "vorher.qvp");
}

// The second program of the next test: holds the copy open until its input closes.
TEST(SyncCopyHolder, StaysConnected)
{
    const QString folder = qEnvironmentVariable("QV_SYNC_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "started by SecondProgramHoldingTheCopyIsRefused";
    TDatabase d;
    SetParadoxParams(d, folder);
    d.Open();
    std::cout << "connected" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

TEST_P(DbMatch, ASecondProgramHoldingTheCopyIsRefusedAndNothingChanges)
{
    prepare();
    makeSyncCopy();
    {
        auto laptop = openCopy();
        laptop->execute("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME) VALUES (100, 'Neu', 'Brief')");
    }
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_SYNC_CHILD_FOLDER", copyFolder());
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SyncCopyHolder.StaysConnected"});
    ASSERT_TRUE(other.waitForStarted(10000));
    QByteArray seen;
    while (!seen.contains("connected") && other.waitForReadyRead(20000))
        seen += other.readAllStandardOutput();
    ASSERT_TRUE(seen.contains("connected")) << seen.toStdString();

    DialogAnswerer dialogs({mrOk});
    TFormDbMatch form(**dm);
    form.EditSyncDB->setText(accessFile());
    EXPECT_FALSE(start(form));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Die Synchrondatenbank \"" + accessFile() + "\" wird von einem anderen Programm verwendet."))
        << dialogs.texts()[0].toStdString();
    EXPECT_EQ(column("SELECT COUNT(*) FROM DOCUMENT").value(0).toInt(), 1);
    EXPECT_EQ(copyColumn("SELECT SYNCDOCID FROM DOCUMENT WHERE DOCID = 100"), QVariantList{QVariant()});
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(20000));

    // Once it has ended the run goes ahead.
    DialogAnswerer none;
    EXPECT_TRUE(start(form));
    EXPECT_EQ(column("SELECT COUNT(*) FROM DOCUMENT").value(0).toInt(), 2);
    EXPECT_EQ(none.texts(), QStringList());
}

} // namespace
