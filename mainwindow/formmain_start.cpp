// The main window's user check at start and the files of a first start.
#include "mainwindow/formmain.h"
#include "mainwindow/loginform.h"
#include "mainwindow/optionen.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/textcodec.h"

#include <QDir>
#include <QCoreApplication>

bool TFormMain::CheckUserLogin()
{
    CurrentUserName = SystemUserName ? SystemUserName().trimmed() : QString();
    TStringList stream;
    stream.SetText(DecodeText(m_dm.UserList));
    const QStringList users = stream.toQStringList();
    if (CurrentUserName.isEmpty()) {
        if (AdminCfg.OnlyWinUser) {
            const int answer = MessageDlg(
                QStringLiteral("Ihr Windows-Benutzername ist nicht verfügbar. Der Administrator hat die Programm-Anmeldung für "
                               "Anwender ohne gültige Windows-Anmeldung gesperrt. Melden Sie sich unter Windows mit einem "
                               "Anwendernamen an und starten Sie dann den ")
                    + ProductTitle + QStringLiteral(" erneut.\n") + AdminCfg.ErrorMessage,
                mtInformation, TMsgDlgButtons{mbOK, mbIgnore, mbHelp}, 1940);
            if (answer == mrIgnore)
                CheckAdminPassword(QStringLiteral("Paßwort eingeben:"), AdminPasswordPrompt);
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
    ShowHelpContext(10);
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
