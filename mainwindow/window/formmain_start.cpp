// The main window's user check at start and the files of a first start.
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/adminpart.h"
#include "mainwindow/window/navigatorpart.h"
#include "mainwindow/window/foldertakeover.h"
#include "mainwindow/common/loginform.h"
#include "mainwindow/common/optionen.h"
#include "dbgrid/dbgrid.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "documents/handling/docexec.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/apitools.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/textcodec.h"
#include "platform/widgets/action.h"

#include <QDir>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

bool TFormMain::CheckUserLogin()
{
    CurrentUserName = SystemUserName ? SystemUserName().trimmed() : QString();
    TStringList stream;
    stream.SetText(DecodeText(m_dm.UserList));
    const QStringList users = stream.toQStringList();
    if (CurrentUserName.isEmpty()) {
        if (AdminCfg.OnlyWinUser) {
            const int answer = MessageDlg(
                QStringLiteral("Ihr Anmeldename am System ist nicht verfügbar. Der Administrator hat die Programm-Anmeldung für "
                               "Anwender ohne gültige Windows-Anmeldung gesperrt. Melden Sie sich unter Windows mit einem "
                               "Anwendernamen an und starten Sie dann den ")
                    + ProductTitle + QStringLiteral(" erneut.\n") + AdminCfg.ErrorMessage,
                mtInformation, TMsgDlgButtons{mbOK, mbIgnore, mbHelp}, 1940);
            if (answer == mrIgnore)
                CheckAdminPassword(QStringLiteral("Passwort eingeben:"), Admin().AdminPasswordPrompt);
            if (!IsAdmin) {
                terminateProgram();
                return false;
            }
            CurrentUserName = QStringLiteral("Administrator");
            return true;
        }
        TLoginForm login(users, this);
        if (ShowModal(login) != QDialog::Accepted || login.UserName().isEmpty()) {
            terminateProgram();
            return false;
        }
        CurrentUserName = login.UserName();
    }
    // A user the list does not know yet joins it.
    bool added = false;
    const QStringList list = UserListWith(users, CurrentUserName, added);
    if (added) {
        const QString text = list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        m_dm.UserList = text.toUtf8();
        try {
            WriteTextFile(m_dm.UsersListPath(), text);
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("Benutzerliste konnte nicht gespeichert werden: ") + e.message());
        }
    }
    UpdateCaption();
    return true;
}

void TFormMain::terminateProgram()
{
    m_terminated = true;
    hide();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TFormMain::writeFirstStartFiles()
{
    // The welcome page opens once the window has painted its first screen:
    // laying out its text takes longer than the window's whole first paint.
    QTimer::singleShot(0, this, [] { ShowHelpContext(10); });
    // The default document database gets an access file in the shared archive
    // folder, so that the database list offers it.
    const QString docDb = IncludeTrailingPathDelimiter(ExtractFilePath(CurrCfg.DocDbFile));
    const QString accessFile = CommonArchivePath() + QStringLiteral("Dokumente.qvp");
    if (CurrCfg.DocDbFile.isEmpty() || !FileExists(docDb + QStringLiteral("document.db")) || FileExists(accessFile))
        return;
    try {
        QDir().mkpath(CommonArchivePath());
        m_dm.WriteAccessFile(accessFile, QStringLiteral("Dokumente"), &m_dm.DatabaseDoc, nullptr);
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Zugriffsdatei ") + accessFile + QStringLiteral(" nicht geschrieben: ") + e.message());
    }
}

bool TFormMain::applyPrivateDir()
{
    if (AdminCfg.PrivateDir.isEmpty())
        return true;
    // admin.ini is shared: only the program's folders and the system's
    // values are expanded in it.
    const QString folder = ExpandPathMacroString(AdminCfg.PrivateDir);
    if (!folder.isEmpty() && (DirectoryExists(folder) || QDir().mkpath(folder))) {
        m_dm.SetPrivateDir(folder, false);
        return true;
    }
    ShowErrorMessage(QStringLiteral("ACHTUNG: Fehlerhafte Angabe für \"[Database]: PrivatDir\" in admin.ini"), 1984);
    return false;
}

void TFormMain::ApplyOptions()
{
    DocGrid().UpdateGridOptions();
    const bool fti = CurrCfg.FtiCreateMode != 0;
    Search().ShowFullTextBox(fti);
    if (CurrCfg.FtiUseIndexer != FtiCfg.UseCorvane)
        CurrCfg.FtiUseIndexer = m_dm.UsesCorvane();
    // Changed folder settings take effect by a new start of the watching;
    // unchanged ones keep the watcher and the files it has queued.
    if (!AdminCfg.Watch || AdminCfg.DirWatchCorvane || !FolderTakeOver().DirWatchKeepsSettings())
        FolderTakeOver().StopDirWatch();
    if (AdminCfg.Watch)
        FolderTakeOver().StartDirWatch();
    FolderTakeOver().SetInterval(qMax(1, int(AdminCfg.TimerInterval)));
}

void TFormMain::UpdateFtiOnActivate()
{
    if (!FtiCfg.UpdateOnActivate || !FtiRefreshPending || !m_dm.DokSQL.Active() || DokDBGrid()->GetSelectedCount() < 1)
        return;
    const QString file = m_dm.GetDocFileName();
    const bool indexFiles = CurrCfg.FtiCreateMode == 2;
    // The program that had the file open may still be writing it.
    if (indexFiles && IsFileInUse(file))
        QThread::msleep(100);
    if (indexFiles && IsFileInUse(file))
        return;   // the next activation tries again
    FtiRefreshPending = false;
    if (!indexFiles)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    SetStatusText(QStringLiteral("Volltextindex aktualisieren, lese Datei \"") + ExtractFileName(file) + QStringLiteral("\"..."));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_dm.UpdateFtiOfCurrentFile();
}

void TFormMain::installActivationHandler()
{
    if (m_activationHandler)
        return;
    m_activationHandler = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            UpdateFtiOnActivate();
    });
}

void TFormMain::applyAdminIniToWindow()
{
    Navigator().SetNavigatorFirstNode();
    // A developer works as administrator: the login runs (silently without a password).
    if (DeveloperMode && !IsAdmin)
        Admin().ActAdminLoginExecute(false);
    ApplyAdminSecure();
    ApplyOptions();
    if (TAction *newMail = Action(QStringLiteral("ActDocSendToEMailNewDoc")))
        newMail->SetVisible(AdminCfg.MailClient.compare(QLatin1String("Outlook.Application"), Qt::CaseInsensitive) == 0);
    Navigator().PanelCmbxDBSelect()->setVisible(AdminCfg.ShowCoboxDBSelect);
    if (TAction *select = Action(QStringLiteral("ActViewShowDBSelect")))
        select->SetChecked(AdminCfg.ShowCoboxDBSelect);
}

void TFormMain::AppException(const QString &message)
{
    writeErrorLogQuietly(message);
    MessageDlg(message, mtError, TMsgDlgButtons{mbOK}, 0);
}
