// What finishing the new-database wizard does (see dbnew.h): the link file,
// or the new database's tables, its copied records and last its access file.
// The access file is what makes a database reachable, so it is written only
// when everything before it has succeeded: a database left unfinished by an
// error, a full disk or a killed program has none.
#include "documents/placeholders/macroexpand.h"
#include "foundation/dialogs/admin/dbnew.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/idcounters.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/base/tablescripts.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "foundation/dialogs/sync/synccopy.h"
#include "mainwindow/common/optionen.h"
#include "mainwindow/common/warten.h"
#include "platform/db/batchmove.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/scopeguard.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The creation's steps go to the wait window of this dialog while it lives.
class TWaitSteps : public TDataModuleHostOverride
{
public:
    TWaitSteps(TDModul &dm, TWartenForm &wait) : TDataModuleHostOverride(dm), m_wait(wait) {}
    void CreationStep() override { m_wait.StepProgress(); }

private:
    TWartenForm &m_wait;
};

QStringList dbNewColumnNames(const TDatabase &db, const QString &table)
{
    QStringList names;
    for (const TFieldDef &def : db.fieldDefsOf(table))
        names << def.Name.toUpper();
    return names;
}

} // namespace

bool TFormDbNew::WriteLinkFile(const QString &fileName)
{
    // The link form holds only its own entries: an older file of the name
    // goes to the trash, not into the new one.
    if (QFileInfo::exists(fileName))
        DeleteFilesShell({fileName}, false);
    try {
        WriteAccessFileLink(fileName, CurrCfg.ApplDbFile, CurrCfg.DocDbFile);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Die Datenbank-Zugriffsdatei ") + fileName
                         + QStringLiteral(" konnte nicht geschrieben werden.\nMeldung:\n\n") + e.message());
        return false;
    }
    MessageDlg(QStringLiteral("Datenbank-Zugriffsdatei ") + fileName + QStringLiteral(" erstellt"), mtInformation, {mbOK}, 0);
    return true;
}

bool TFormDbNew::CreateNewDatabase()
{
    TWartenForm wait(this);
    wait.ProgressBar->setValue(0);
    wait.SetTopText(QStringLiteral("Verbindung mit Datenbank..."));
    wait.SetBottomText(QString());
    wait.LabelTop->show();
    wait.LabelBottom->show();
    wait.BtnCancel->setVisible(DbType == dntSync);
    wait.BtnCancel->setEnabled(false);
    wait.show();
    bool cursorSet = false;
    const auto done = onScopeExit([&] {
        if (cursorSet)
            QApplication::restoreOverrideCursor();
        wait.close();
        DatabaseNew.Close();
    });

    // The access file keeps the parameters as given; the connection expands them.
    FDatabaseSaveQVP.DriverName = DriverName;
    FDatabaseSaveQVP.Params = DbParams;
    FDatabaseSaveQVP.LoginPrompt = UserNameChoice() == 3;
    DatabaseNew.DriverName = DriverName;
    DatabaseNew.LoginPrompt = UserNameChoice() == 3 || (!CBLoginDatabaseNew->isHidden() && CBLoginDatabaseNew->isChecked());
    DatabaseNew.Params.clear();
    for (const QString &line : std::as_const(DbParams))
        DatabaseNew.Params << ExpandMacroString(line);
    if (TestMode
        && MessageDlg(QStringLiteral("Weiter? Params:\n") + DatabaseNew.Params.join(u'\n'), mtConfirmation, mbOKCancel, 0)
               != mrOk)
        return false;
    try {
        DatabaseNew.Open();
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Die Verbindung zur neuen Datenbank konnte nicht aufgebaut werden.\nMeldung:\n\n")
                         + e.message());
        return false;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorSet = true;
    wait.SetTopText(QStringLiteral("Erzeuge Tabellen..."));
    wait.repaint();
    if (DbType == dntSync)
        return createSyncDatabase(wait);
    const bool copy = !CBCopyData->isHidden() && CBCopyData->isChecked();
    const QString qvp = EditQvpFile->text();
    bool created = false;
    bool complete = true;
    if (DbType == dntDocument) {
        wait.ProgressBar->setMaximum(copy ? 33 : 12);
        wait.StepProgress();
        const TWaitSteps steps(m_dm, wait);
        created = m_dm.CreateDocumentDatabase(DatabaseNew, DbFolder);
        if (created && copy) {
            complete = copyTables({QStringLiteral("DOCUMENT"), QStringLiteral("DOCVERS"), QStringLiteral("TODO"),
                                   QStringLiteral("FTIWORD"), QStringLiteral("FTIWID"), QStringLiteral("DOCPRTCL")},
                                  m_dm.DatabaseDoc, wait);
            // The next new record gets a number above the copied ones.
            try {
                RepairIdentTable(DatabaseNew);
            } catch (const Exception &e) {
                ShowErrorMessage(QStringLiteral("Fehler beim Setzen der Zähler der neuen Datenbank:\n") + e.message());
                complete = false;
            }
        }
    } else if (DbType == dntApplication) {
        wait.ProgressBar->setMaximum(copy ? 17 : 5);
        wait.StepProgress();
        created = CreateApplicationTables(
            DatabaseNew, DbFolder, [](const QString &message) { ShowErrorMessage(message); }, [&wait] { wait.StepProgress(); });
        if (created && copy)
            complete = copyTables({QStringLiteral("APPL"), QStringLiteral("APPLCMD"), QStringLiteral("APPLEXT"),
                                   QStringLiteral("TEMPLATE")},
                                  m_dm.DatabaseAppl, wait);
    }
    if (!created)
        return false;
    if (!complete) {
        ShowErrorMessage(QStringLiteral("Die neue Datenbank ist unvollständig, die Zugriffsdatei ") + qvp
                         + QStringLiteral(" wurde nicht geschrieben."));
        return false;
    }
    // Workstations that share a server database share the common files
    // (admin.ini, the lists, Error.log) too: the access file names the folder
    // this program uses now.
    const bool onServer = DatabaseNew.onServer();
    try {
        if (DbType == dntDocument)
            m_dm.WriteAccessFile(qvp, EditDbCaption->text(), &FDatabaseSaveQVP, nullptr);
        else
            m_dm.WriteAccessFile(qvp, QString(), nullptr, &FDatabaseSaveQVP);
        if (onServer)
            WriteIniString(qvp, QStringLiteral("CommonFiles"), QStringLiteral("Path"), CommonFilesPath());
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Die Datenbank-Zugriffsdatei ") + qvp
                         + QStringLiteral(" konnte nicht geschrieben werden.\nMeldung:\n\n") + e.message());
        return false;
    }
    QApplication::restoreOverrideCursor();
    cursorSet = false;
    wait.close();
    QString message = (DbType == dntDocument ? QStringLiteral("Dokumentdatenbank ") : QStringLiteral("Anwendungsdatenbank "))
                   + qvp + QStringLiteral(" erstellt.");
    if (onServer)
        message += QStringLiteral("\n\nDie Arbeitsplätze, die diese Zugriffsdatei öffnen, teilen die gemeinsamen Dateien "
                               "(admin.ini, Stoppwortlisten, Error.log) im Ordner \"")
              + CommonFilesPath()
              + QStringLiteral("\" ([CommonFiles] Path). Jeder Arbeitsplatz muss diesen Ordner unter demselben Pfad "
                               "erreichen; sonst ändern Sie den Pfad in der Zugriffsdatei.");
    MessageDlg(message, mtInformation, {mbOK}, 0);
    return true;
}

bool TFormDbNew::copyTables(const QStringList &tables, TDatabase &source, TWartenForm &wait)
{
    wait.SetTopText(QStringLiteral("Kopiere Daten..."));
    bool complete = true;
    for (const QString &table : tables) {
        wait.SetBottomText(QStringLiteral("Tabelle: ") + table);
        QApplication::processEvents();
        TBatchMove move;
        try {
            // A table the open database lacks has no records to bring along.
            if (!source.TableExists(table))
                continue;
            const QStringList target = dbNewColumnNames(DatabaseNew, table);
            for (const QString &column : dbNewColumnNames(source, table))
                if (target.contains(column))
                    move.Mappings << column;
            move.SourceDatabase = &source;
            move.Source = table;
            move.DestinationDatabase = &DatabaseNew;
            move.Destination = table;
            move.Mode = batAppend;
            move.Execute();
        } catch (const Exception &e) {
            ShowErrorMessage(QStringLiteral("Fehler beim Kopieren der Daten aus Tabelle ") + table + QStringLiteral(":\n")
                             + e.message());
            complete = false;
            continue;
        }
        for (int i = 0; i < 3; ++i)
            wait.StepProgress();
        if (move.KeyViolCount > 0 || move.ProblemCount > 0)
            ShowErrorMessage(QStringLiteral("Datenübernahme Tabelle \"") + table + QStringLiteral("\":\n")
                             + QStringLiteral("Nicht kopierte Datensätze: ") + QString::number(move.KeyViolCount)
                             + u'\n' + QStringLiteral("gekürzte Datensätze: ") + QString::number(move.ProblemCount));
    }
    return complete;
}

bool TFormDbNew::createSyncDatabase(TWartenForm &wait)
{
    const QString qvp = EditQvpFile->text();
    const bool withoutNet = SyncExtraPage && CBSyncRunWithoutNet->isChecked();
    wait.ProgressBar->setMaximum(m_dm.DokSQL.RecordCount() + 21 + (withoutNet ? 20 : 0));
    wait.ProgressBar->setValue(1);
    WriteErrorLog(QStringLiteral("erzeuge Synchrondatenbank, Quelle: \"") + CurrCfg.DocDbFile
                  + QStringLiteral("\", Synchron: \"") + qvp + u'"');
    const TWaitSteps steps(m_dm, wait);

    TSyncCopyReport report;
    bool applCopied = false;
    TSyncCopyOptions options;
    options.Wait = &wait;
    // Written once rows, files and counters are in place; a cancel keeps the
    // rows so far and still gets its access file, without the extra copies.
    options.WriteAccessFile = [&] {
        if (withoutNet && !report.Cancelled) {
            if (!copyApplicationForSync(wait))
                return false;
            applCopied = true;
        }
        try {
            WriteSyncCopyAccessFile(qvp, [&](const QString &draft) {
                m_dm.WriteAccessFile(draft, EditDbCaption->text(), &FDatabaseSaveQVP, applCopied ? &DatabaseNew : nullptr);
                WriteSyncSourceToAccessFile(draft, CurrCfg.DocDbFile);
                if (applCopied) {
                    WriteIniString(draft, QStringLiteral("ApplDB"), QStringLiteral("Path"), DbFolder + QStringLiteral("appl/"));
                    WriteIniString(draft, QStringLiteral("CommonFiles"), QStringLiteral("Path"),
                                   DbFolder + QStringLiteral("CommonFiles/"));
                }
            });
        } catch (const Exception &e) {
            ShowErrorMessage(QStringLiteral("Die Datenbank-Zugriffsdatei ") + qvp
                             + QStringLiteral(" konnte nicht geschrieben werden.\nMeldung:\n\n") + e.message());
            return false;
        }
        return true;
    };
    const int notCopied = CreateSyncDatabase(m_dm, DatabaseNew, DbFolder, qvp, options, &report);
    if (notCopied < 0 || report.RowsFailed || !QFileInfo::exists(qvp)) {
        if (report.RowsFailed)
            ShowErrorMessage(QStringLiteral("Die neue Datenbank ist unvollständig, die Zugriffsdatei ") + qvp
                             + QStringLiteral(" wurde nicht geschrieben."));
        return false;
    }
    QApplication::restoreOverrideCursor();
    wait.close();
    if (report.Cancelled)
        return false;
    if (notCopied > 0)
        MessageDlg(QStringLiteral("Synchrone Dokumentdatenbank ") + qvp + QStringLiteral(" erstellt. ")
                       + QString::number(notCopied) + QStringLiteral(" Dokument(e) konnten nicht kopiert werden."),
                   mtWarning, {mbOK, mbHelp}, 12304);
    else
        MessageDlg(QStringLiteral("Synchrone Dokumentdatenbank ") + qvp + QStringLiteral(" erstellt."), mtInformation,
                   {mbOK}, 0);
    QApplication::setOverrideCursor(Qt::WaitCursor);   // the caller's scope takes it back
    return true;
}

bool TFormDbNew::copyApplicationForSync(TWartenForm &wait)
{
    wait.SetTopText(QStringLiteral("Kopiere Anwendungsdatenbank..."));
    wait.LabelBottom->hide();
    wait.show();
    const QString applFolder = DbFolder + QStringLiteral("appl/");
    DatabaseNew.Close();
    SetParadoxParams(DatabaseNew, applFolder);
    wait.StepProgress();
    try {
        ForceDirectories(applFolder);
        DatabaseNew.Open();
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("Die Verbindung zur neuen Anwendungsdatenbank konnte nicht aufgebaut werden.\nMeldung:\n\n")
                         + e.message());
        return false;
    }
    wait.StepProgress();
    if (!CreateApplicationTables(
            DatabaseNew, applFolder, [](const QString &message) { ShowErrorMessage(message); }, [&wait] { wait.StepProgress(); }))
        return false;
    if (!copyTables({QStringLiteral("APPL"), QStringLiteral("APPLCMD"), QStringLiteral("APPLEXT"), QStringLiteral("TEMPLATE")},
                    m_dm.DatabaseAppl, wait))
        return false;
    wait.SetTopText(QStringLiteral("Kopiere gemeinsame Dateien..."));
    const QString common = DbFolder + QStringLiteral("CommonFiles/");
    m_dm.CopyConfigFiles(common);
    const QString adminIni = common + QStringLiteral("admin.ini");
    SetReadOnlyAttr(adminIni, 0);
    if (!WriteAdminIni(adminIni))
        return false;
    WriteIniString(adminIni, QStringLiteral("Document"), QStringLiteral("DefaultFilePath"), DbFolder + QStringLiteral("Doc/"));
    wait.StepProgress();
    return true;
}
