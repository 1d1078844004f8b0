// The synchronisation dialog (see dbmatch.h).
#include "foundation/dialogs/sync/dbmatch.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dialogs/sync/dbmatchconfirmfile.h"
#include "foundation/dialogs/sync/syncrun.h"
#include "mainwindow/common/infoform.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString SyncSection = QStringLiteral("Synchronize");
const QString SyncHyphens = QString(60, u'-');

QString quotedSync(const QString &text)
{
    return u'"' + text + u'"';
}

// An access file's folder or a folder holding a DOCUMENT table.
bool namesSyncDatabase(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QFileInfo info(text);
    if (info.isFile())
        return true;
    return info.isDir() && QFileInfo::exists(IncludeTrailingPathDelimiter(text) + QStringLiteral("DOCUMENT.DB"));
}

} // namespace

TFormDbMatch::TFormDbMatch(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormDbMatch"));
    setWindowTitle(QStringLiteral("Synchronisieren"));
    EditOpenedDB = new QLineEdit(this);
    EditOpenedDB->setObjectName(QStringLiteral("EditOpenedDB"));
    EditOpenedDB->setReadOnly(true);
    EditOpenedDB->setEnabled(false);
    EditSyncDB = new QLineEdit(this);
    EditSyncDB->setObjectName(QStringLiteral("EditSyncDB"));
    BtnSelectSyncDB = new QToolButton(this);
    BtnSelectSyncDB->setObjectName(QStringLiteral("BtnSelectSyncDB"));
    BtnSelectSyncDB->setText(QStringLiteral("..."));
    CoBoxData = new QComboBox(this);
    CoBoxData->setObjectName(QStringLiteral("CoBoxData"));
    CoBoxData->addItems({QStringLiteral("Daten der geöffneten Dokumentdatenbank"), QStringLiteral("Daten der Synchrondatenbank")});
    CoBoxFile = new QComboBox(this);
    CoBoxFile->setObjectName(QStringLiteral("CoBoxFile"));
    CoBoxFile->addItems({QStringLiteral("Einzeln fragen"), QStringLiteral("Die neuere Datei"),
                         QStringLiteral("Datei der geöffneten Dokumentdatenbank"), QStringLiteral("Datei der Synchrondatenbank")});
    const auto check = [this](const char *name, const QString &text) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    CBBackupFile = check("CBBackupFile", QStringLiteral("Sicherungskopien erstellen"));
    CBSyncTodos = check("CBSyncTodos", QStringLiteral("Tätigkeiten synchronisieren"));
    CBLogFile = check("CBLogFile", QStringLiteral("Logdatei erstellen"));
    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    BtnExecute = button("BtnExecute", QStringLiteral("S&tarten"));
    BtnCancel = button("BtnCancel", QStringLiteral("S&top"));
    BtnCancel->hide();
    BtnClose = button("BtnClose", QStringLiteral("&Schließen"));
    BtnHelp = button("BtnHelp", QStringLiteral("&Überblick"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    auto *syncRow = new QHBoxLayout;
    syncRow->addWidget(EditSyncDB);
    syncRow->addWidget(BtnSelectSyncDB);
    auto *options = new QFormLayout;
    options->addRow(QStringLiteral("Daten&priorität"), CoBoxData);
    options->addRow(QStringLiteral("Gültige &Dokumentdatei"), CoBoxFile);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    buttons->addWidget(BtnExecute);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Die aktuelle Suche der geöffneten Dokumentdatenbank:"), this));
    layout->addWidget(EditOpenedDB);
    layout->addWidget(new QLabel(QStringLiteral("synchronisieren mit:"), this));
    layout->addLayout(syncRow);
    layout->addLayout(options);
    layout->addWidget(CBBackupFile);
    layout->addWidget(CBSyncTodos);
    layout->addWidget(CBLogFile);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);
    resize(560, sizeHint().height());

    ConfirmFile = new TFormDBMatchConfirmFile(this);
    LogWindow = new TInfoForm(this);

    connect(EditSyncDB, &QLineEdit::textChanged, this, [this] { EnableButtons(); });
    connect(CoBoxData, &QComboBox::currentIndexChanged, this, [this] { EnableButtons(); });
    connect(CoBoxFile, &QComboBox::currentIndexChanged, this, [this] { EnableButtons(); });
    connect(BtnExecute, &QPushButton::clicked, this, [this] { BtnExecuteClick(true); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { CancelMatch(); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(5600); });
    connect(BtnSelectSyncDB, &QToolButton::clicked, this, [this] {
        QFileDialog dialog(this, QStringLiteral("Synchron-Datenbank wählen"),
                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                           QStringLiteral("Zugriffsdatei (*.qvp)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (ShowModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SelectSyncDB(dialog.selectedFiles().constFirst());
    });

    // The run holds the document and task queries; the current search comes back at the end.
    m_originalSql = m_dm.DokSQL.SQL;
    m_dm.DokSQL.Close();
    m_dm.QueryToDo.Close();
    m_dm.DokSQL.DisableControls();
    m_dm.QueryToDo.DisableControls();
    readSettings();
    EditOpenedDB->setText(CurrCfg.DocDbFile);
    EnableButtons();
}

TFormDbMatch::~TFormDbMatch()
{
    disconnectSyncDb();
    m_dm.DokSQL.EnableControls();
    m_dm.QueryToDo.EnableControls();
    writeSettings();
}

// ---------------------------------------------------------------------------
// Settings

void TFormDbMatch::readSettings()
{
    CoBoxData->setCurrentIndex(0);
    CoBoxFile->setCurrentIndex(1);
    CBBackupFile->setChecked(true);
    CBSyncTodos->setChecked(true);
    CBLogFile->setChecked(false);
    const QString file = AdminIniPath();
    if (!FileExists(file))
        return;
    try {
        const TMemIniFile ini(file);
        const auto index = [&ini](const QString &key, int def, int count) {
            const int v = ini.ReadInteger(SyncSection, key, def);
            return v >= 0 && v < count ? v : def;
        };
        CoBoxData->setCurrentIndex(index(QStringLiteral("DataPriority"), 0, 2));
        CoBoxFile->setCurrentIndex(index(QStringLiteral("FilePriority"), 1, 4));
        CBBackupFile->setChecked(ini.ReadBool(SyncSection, QStringLiteral("BackupFile"), true));
        CBSyncTodos->setChecked(ini.ReadBool(SyncSection, QStringLiteral("SyncTodo"), true));
        m_synchDb = ini.ReadInteger(SyncSection, QStringLiteral("SynchDB"), 0);
        CBLogFile->setChecked(ini.ReadBool(SyncSection, QStringLiteral("LogFile"), false));
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Synchronisieren: ") + e.message());
    }
}

void TFormDbMatch::writeSettings()
{
    const QString file = AdminIniPath();
    if (!FileExists(file))
        return;
    try {
        TMemIniFile ini(file);
        ini.WriteInteger(SyncSection, QStringLiteral("DataPriority"), CoBoxData->currentIndex());
        ini.WriteInteger(SyncSection, QStringLiteral("FilePriority"), CoBoxFile->currentIndex());
        ini.WriteBool(SyncSection, QStringLiteral("BackupFile"), CBBackupFile->isChecked());
        ini.WriteBool(SyncSection, QStringLiteral("SyncTodo"), CBSyncTodos->isChecked());
        ini.WriteInteger(SyncSection, QStringLiteral("SynchDB"), m_synchDb);
        ini.WriteBool(SyncSection, QStringLiteral("LogFile"), CBLogFile->isChecked());
        ini.UpdateFile();
    } catch (const Exception &e) {
        // A write-protected admin.ini keeps its settings; the run is not affected.
        writeErrorLogQuietly(QStringLiteral("Synchronisieren: Einstellungen nicht gespeichert: ") + e.message());
    }
}

// ---------------------------------------------------------------------------
// Choices

void TFormDbMatch::EnableButtons()
{
    const QString text = EditSyncDB->text();
    const bool ownFolder = !CurrCfg.DocDbPath.isEmpty()
                           && IncludeTrailingPathDelimiter(text) == IncludeTrailingPathDelimiter(CurrCfg.DocDbPath);
    BtnExecute->setEnabled(m_run == nullptr && namesSyncDatabase(text) && CoBoxData->currentIndex() >= 0
                           && CoBoxFile->currentIndex() >= 0 && !ownFolder);
}

void TFormDbMatch::SelectSyncDB(const QString &fileName)
{
    if (IsSameFile(fileName, CurrCfg.DocDbFile)) {
        MessageDlg(QStringLiteral("Die Datenbank ") + fileName + QStringLiteral(" kann nicht mit sich selbst synchronisiert werden."),
                   mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    EditSyncDB->setText(fileName);
}

void TFormDbMatch::CancelMatch()
{
    if (MessageDlg(QStringLiteral("Datenabgleich abbrechen ?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
        return;
    m_cancelled = true;
    if (m_run)
        m_run->Cancel();
}

void TFormDbMatch::setStatus(const QString &text)
{
    StatusBar->showMessage(text);
}

// ---------------------------------------------------------------------------
// The checks before a start

bool TFormDbMatch::checkOrigin(const QString &accessFile)
{
    const QString adminText = AdminCfg.ErrorMessage;
    if (!FileExists(accessFile)) {
        MessageDlg(quotedSync(accessFile) + QStringLiteral(" nicht gefunden.") + u'\n' + adminText, mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    QString source;
    try {
        source = TMemIniFile(accessFile).ReadString(QStringLiteral("SynchronizeDocDB"), QStringLiteral("Source"), QString());
    } catch (const Exception &) {
        source.clear();   // an unreadable access file names no origin
    }
    bool ours = !source.isEmpty() && IsSameFile(source, CurrCfg.DocDbFile);
    if (!ours && !source.isEmpty() && IsQvpFile(CurrCfg.DocDbFile)) {
        const QString path = m_dm.DatabaseDoc.paramValue(QStringLiteral("PATH"));
        ours = !path.isEmpty() && IsSameFile(source, IncludeTrailingPathDelimiter(path) + QStringLiteral("document.db"));
    }
    if (ours)
        return true;
    const int answer = MessageDlg(quotedSync(accessFile) + QStringLiteral(" ist keine Synchrondatenbank von ")
                                      + quotedSync(CurrCfg.DocDbFile) + u'\n' + adminText,
                                  mtError, TMsgDlgButtons{mbOK, mbIgnore, mbHelp}, 5603);
    if (answer != mrIgnore)
        return false;
    if (!IsAdmin) {
        MessageDlg(QStringLiteral("Sie benötigen Administrator-Rechte, um mit die Synchronisierung trotzdem durchzuführen.") + u'\r'
                       + adminText,
                   mtError, TMsgDlgButtons{mbOK, mbHelp}, 5603);
        return false;
    }
    if (MessageDlg(QStringLiteral("Sind Sie sicher, dass die Datenbanken synchron sind?\rEin Datenabgleich kann sonst zu "
                                  "Datenverlusten führen! Klicken Sie für weitere Informationen auf Hilfe."),
                   mtWarning, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 5603)
        != mrYes)
        return false;
    const QString warning = QStringLiteral("Warnung ignoriert: Datensynchorinisierung gestartet, obwohl die Datenbanken nicht synchron sind");
    writeErrorLogQuietly(warning);
    m_pendingWarningLines << warning;
    return true;
}

bool TFormDbMatch::checkPriorities()
{
    const int data = CoBoxData->currentIndex();
    const int file = CoBoxFile->currentIndex();
    if (!((data == 0 && file == 3) || (data == 1 && file == 2)))
        return true;
    return MessageDlg(QStringLiteral("Prüfen Sie bitte die Einstellungen \"Datenpriorität\" und \"Gültige Dokumentdatei\". "
                                     "Sind die Einstellungen kerrekt?"),
                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbHelp}, 5600)
           == mrYes;
}

bool TFormDbMatch::connectSyncDb(const QString &accessFile, int &newRecords)
{
    const QString adminText = AdminCfg.ErrorMessage;
    disconnectSyncDb();
    m_syncDb = std::make_unique<TDatabase>(&m_dm.DatabaseDoc.session());
    m_syncDb->DatabaseName = QStringLiteral("QVP_TempSyncDB");
    QString path;
    try {
        const TMemIniFile ini(accessFile);
        if (ini.SectionExists(QStringLiteral("DocDB"))) {
            path = ini.ReadString(QStringLiteral("DocDB"), QStringLiteral("Path"), QString());
            ReadDatabaseParams(*m_syncDb, ini, QStringLiteral("DocDB"));
        } else {
            path = ini.ReadString(QStringLiteral("Database"), QStringLiteral("DocDB"), QString());
            SetParadoxParams(*m_syncDb, path);
        }
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
        return false;
    }
    m_syncDocFolder = IncludeTrailingPathDelimiter(path) + QStringLiteral("doc");
    if (path.isEmpty() || !QFileInfo(m_syncDocFolder).isDir()) {
        MessageDlg(QStringLiteral("Das Verzeichnis \"") + m_syncDocFolder + QStringLiteral("\" der Synchrondatenbank ist nicht vorhanden."),
                   mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    setStatus(QStringLiteral("Verbindung zur Synchrondatenbank aufbauen..."));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const auto cursor = onScopeExit([] { QApplication::restoreOverrideCursor(); });
    try {
        m_syncDb->Open();
    } catch (const Exception &e) {
        MessageDlg(EditSyncDB->text() + u'\r' + e.message() + u'\r' + adminText, mtError, TMsgDlgButtons{mbOK, mbHelp}, 5603);
        return false;
    }
    // Keys of the copy are drawn from its tables: nobody else may write meanwhile.
    try {
        m_syncDb->acquireExclusive();
    } catch (const Exception &) {
        MessageDlg(QStringLiteral("Die Synchrondatenbank ") + quotedSync(accessFile)
                       + QStringLiteral(" wird von einem anderen Programm verwendet. Schließen Sie sie dort und "
                                        "wiederholen Sie die Synchronisierung.")
                       + u'\r' + adminText,
                   mtError, TMsgDlgButtons{mbOK, mbHelp}, 5603);
        return false;
    }
    try {
        TSqlResult r = m_syncDb->execute(QStringList{QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"),
                                                     QStringLiteral("WHERE SYNCDOCID IS NULL"), QStringLiteral("OR SYNCDOCID < 1")});
        newRecords = r.next() ? r.value(0).toInt() : 0;
    } catch (const Exception &) {
        MessageDlg(EditSyncDB->text() + u'\r' + QStringLiteral("ist keine Synchrondatenbank. Datenfeld ") + QStringLiteral("SYNCDOCID ")
                       + QStringLiteral("nicht gefunden.") + u'\r' + adminText,
                   mtError, TMsgDlgButtons{mbOK, mbHelp}, 5603);
        return false;
    }
    bool older = false;
    for (const TFieldDef &d : m_syncDb->fieldDefsOf(QStringLiteral("DOCUMENT")))
        older = older || d.Name.compare(QLatin1String("DocImage"), Qt::CaseInsensitive) == 0;
    if (older) {
        MessageDlg(EditSyncDB->text() + u'\r' + QStringLiteral("muss zuvor in das aktuelle Datenbankformat konvertiert werden. ")
                       + QStringLiteral(" Öffnen Sie die Datenbank (Menü Datei - Datenbank öffnen), ")
                       + QStringLiteral("damit sie konvertiert werden kann.") + u'\r' + adminText,
                   mtError, TMsgDlgButtons{mbOK, mbHelp}, 514);
        return false;
    }
    return true;
}

void TFormDbMatch::disconnectSyncDb()
{
    if (!m_syncDb)
        return;
    try {
        if (m_syncDb->isExclusive())
            m_syncDb->releaseExclusive();
        m_syncDb->Close();
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Synchrondatenbank: ") + e.message());
    }
    m_syncDb.reset();
}

// ---------------------------------------------------------------------------
// The log

void TFormDbMatch::startLog(const QString &accessFile)
{
    LogWindow->InfoMemo->clear();
    if (!CBLogFile->isChecked()) {
        m_logFile = QStringLiteral("(keine)");
        return;
    }
    const QString folder = CommonFilesPath() + QStringLiteral("Logs/");
    ForceDirectories(folder);
    m_logFile = folder + QStringLiteral("SyncDB.log");
    MakeUniqueFileName(m_logFile);
    LogWindow->setWindowTitle(QStringLiteral("Logdatei ") + m_logFile);
    const auto yesNo = [](bool on) { return on ? QStringLiteral("ja") : QStringLiteral("nein"); };
    QStringList header{LogPrefix() + QStringLiteral(": Datensynchronisierung"),
                       QStringLiteral("  geöffnete Datenbank: ") + CurrCfg.DocDbFile,
                       QStringLiteral("  synchrone Datenbank: ") + accessFile,
                       QStringLiteral("Optionen"),
                       QStringLiteral("  Datenpriorität: ") + CoBoxData->currentText(),
                       QStringLiteral("  Gültige Dokumentdatei: ") + CoBoxFile->currentText(),
                       QStringLiteral("  Tätigkeiten synchronisieren: ") + yesNo(CBSyncTodos->isChecked()),
                       QStringLiteral("  Sicherungskopien erstellen:  ") + yesNo(CBBackupFile->isChecked()),
                       SyncHyphens};
    for (const QString &line : header)
        LogWindow->InfoMemo->appendPlainText(line);
    saveLog();
}

void TFormDbMatch::logLine(const QString &line)
{
    if (CBLogFile->isChecked())
        LogWindow->InfoMemo->appendPlainText(line);
}

void TFormDbMatch::reportConflicts(const QStringList &conflicts)
{
    if (conflicts.isEmpty())
        return;
    // Both values stay on record, in the run's log and in the error log
    // (a run without log file keeps them there).
    const QString head = QStringLiteral("In beiden Datenbanken geänderte Datensätze (Konflikte):");
    logLine(SyncHyphens);
    logLine(head);
    for (const QString &line : conflicts)
        logLine(line);
    writeErrorLogQuietly(QStringLiteral("Datensynchronisierung: ") + head + u'\n' + conflicts.join(u'\n'));
    MessageDlg(head + u'\n' + conflicts.join(u'\n'), mtWarning, TMsgDlgButtons{mbOK}, 0);
}

void TFormDbMatch::saveLog()
{
    if (!CBLogFile->isChecked())
        return;
    try {
        LogWindow->SaveToFile(m_logFile);
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Logdatei ") + m_logFile + QStringLiteral(": ") + e.message());
    }
}

// ---------------------------------------------------------------------------
// The start

void TFormDbMatch::BtnExecuteClick(bool userStart)
{
    const QString accessFile = EditSyncDB->text();
    m_pendingWarningLines.clear();
    if (!checkOrigin(accessFile) || !checkPriorities())
        return;
    int newRecords = 0;
    if (!connectSyncDb(accessFile, newRecords)) {
        disconnectSyncDb();
        setStatus(QString());
        return;
    }
    runChecked(accessFile, newRecords, userStart);
}

void TFormDbMatch::runChecked(const QString &accessFile, int newRecords, bool userStart)
{
    TQuery &docs = m_dm.DokSQL;
    BtnExecute->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const auto finish = onScopeExit([&] {
        QApplication::restoreOverrideCursor();
        BtnCancel->hide();
        BtnExecute->show();
        m_run = nullptr;
        EnableButtons();
    });
    m_cancelled = false;
    m_failedRecords.clear();
    ConfirmFile->ClearApplyToAll();
    BtnExecute->hide();
    BtnCancel->show();

    TSyncOptions options;
    options.DataPriority = CoBoxData->currentIndex();
    options.FilePriority = CoBoxFile->currentIndex();
    options.BackupFile = CBBackupFile->isChecked();
    options.CompareEditDate = AdminCfg.DocUpdateEditDate;
    options.LastRun = TMemIniFile(accessFile).ReadDateTime(QStringLiteral("SynchronizeDocDB"), QStringLiteral("SourceDate"), 0);

    startLog(accessFile);
    for (const QString &line : std::as_const(m_pendingWarningLines))
        logLine(line);
    // The error log is kept on the common files' share: a share the user may
    // not write leaves it without these lines, not the databases unsynchronised.
    writeErrorLogQuietly(QStringLiteral("Datensynchronisierung: ") + quotedSync(CurrCfg.DocDbFile) + QStringLiteral(" mit ")
                         + quotedSync(accessFile) + QStringLiteral(", Logdatei: ") + quotedSync(m_logFile));
    try {
        docs.Close();
        docs.SQL = m_originalSql;
        docs.Open();
        const auto countTasks = [](TDatabase &db) {
            TSqlResult r = db.execute(QStringLiteral("SELECT COUNT(*) FROM TODO"));
            return r.next() ? r.value(0).toInt() : 0;
        };
        options.SyncTodos = CBSyncTodos->isChecked() && (countTasks(m_dm.DatabaseDoc) + countTasks(*m_syncDb)) > 0;
        options.SyncBlobs = !docs.FindField(QStringLiteral("RTFTEXT"));
        ProgressBar->setRange(0, docs.RecordCount() + newRecords + 7);
        ProgressBar->setValue(0);

        TSyncRun run(m_dm, *m_syncDb, accessFile, m_syncDocFolder, options);
        m_run = &run;
        run.OnLog = [this](const QString &line) { logLine(line); };
        run.OnStatus = [this](const QString &text) { setStatus(text); };
        run.OnStep = [this] { ProgressBar->setValue(ProgressBar->value() + 1); };
        run.OnIdle = [] { QCoreApplication::processEvents(); };
        run.OnAskFile = [this](const QString &opened, const QString &sync) { return ConfirmFile->Ask(opened, sync); };
        run.OnAskRecord = [](int docId, const QStringList &differences) {
            const int answer = MessageDlg(QStringLiteral("Der Datensatz %1 wurde seit der letzten Synchronisierung in beiden "
                                                         "Datenbanken geändert:\n%2\n\nSollen die Werte der geöffneten "
                                                         "Datenbank gelten (Ja) oder die der Synchrondatenbank (Nein)? "
                                                         "Abbrechen lässt beide Datensätze, wie sie sind.")
                                              .arg(docId)
                                              .arg(differences.join(u'\n')),
                                          mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel}, 0);
            return answer == mrYes ? int(sfcOpened) : answer == mrNo ? int(sfcSync) : int(sfcCancel);
        };
        if (m_cancelled)
            run.Cancel();
        run.SynchronizeDocuments();
        m_cancelled = m_cancelled || run.Cancelled();
        m_failedRecords = run.FailedRecords();
        m_run = nullptr;
        reportConflicts(run.Conflicts());

        writeErrorLogQuietly(QStringLiteral("Abschluss der Synchronisierung..."));
        if (!m_failedRecords.isEmpty()) {
            QStringList ids;
            for (int id : std::as_const(m_failedRecords))
                ids << QString::number(id);
            const QString text = QStringLiteral("Folgende Datensätze konnten nicht (vollständig) synchronisiert werden:") + u'\r'
                                 + ids.join(u',') + u'\r' + QStringLiteral("Stellen Sie sicher, dass die Datensätze nicht von anderen ")
                                 + QStringLiteral("Benutzern gesperrt sind und wiederholen Sie ggf. die Synchronisierung.");
            logLine(QStringLiteral("Folgende Datensätze konnten nicht (vollständig) synchronisiert werden:"));
            logLine(ids.join(u','));
            MessageDlg(text, mtWarning, TMsgDlgButtons{mbOK}, 0);
        }
        if (!m_cancelled) {
            logLine(SyncHyphens);
            logLine(QStringLiteral("Synchronisierung abgeschlossen"));
            WriteSyncSourceToAccessFile(accessFile, CurrCfg.DocDbFile);
        }
        ProgressBar->setValue(ProgressBar->value() + 1);
    } catch (const Exception &e) {
        m_run = nullptr;
        logLine(QStringLiteral("Fehler: ") + e.message());
        logLine(QStringLiteral("** Abbruch **"));
        writeErrorLogQuietly(QStringLiteral("Fehler: ") + e.message() + QStringLiteral(", Datensynchronisierung abgebrochen"));
        MessageDlg(QStringLiteral("Fehler: ") + e.message() + u'\r' + QStringLiteral("Funktion wird beendet.") + AdminCfg.ErrorMessage,
                   mtError, TMsgDlgButtons{mbOK}, 0);
    }

    setStatus(QStringLiteral("Daten abfragen..."));
    try {
        RepairIdentTable(*m_syncDb);
    } catch (const Exception &) {
        ShowErrorMessage(QStringLiteral("Tabelle IDENTNO konnte nicht aktualisiert werden"));
    }
    try {
        if (docs.SQL != m_originalSql || !docs.Active()) {
            docs.Close();
            docs.SQL = m_originalSql;
            docs.Open();
        }
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
    setStatus(QStringLiteral("Fertig"));
    if (m_cancelled)
        logLine(QStringLiteral("** Abbruch durch Benutzer **"));
    saveLog();
    disconnectSyncDb();
    if (userStart && CBLogFile->isChecked())
        ShowModal(*LogWindow);
}
