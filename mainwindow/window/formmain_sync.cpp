// "S&ynchronisieren..." of the database menu and the synchronisation that a
// "SYNCHRONIZE=<access file>" argument starts (foundation/dialogs/sync/).
#include "mainwindow/window/formmain.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dialogs/sync/dbmatch.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/shell/process.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QThread>
#include <QLineEdit>
#include <memory>

void TFormMain::bindSyncActions(const std::function<void(const char *, std::function<void()>)> &on)
{
    on("ActFileDbMatch", [this] { ActFileDbMatchExecute(); });
    if (!SynchronizeFromCommandLine)
        SynchronizeFromCommandLine = [this](const QString &accessFile) { synchronizeFromCommandLine(accessFile); };
}

void TFormMain::ActFileDbMatchExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    {
        auto dialog = std::make_unique<TFormDbMatch>(m_dm, this);
        ShowModal(*dialog);
    }
    repaint();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const auto cursor = onScopeExit([] { QApplication::restoreOverrideCursor(); });
    m_dm.DokSQL.Close();
    m_dm.DokSQL.Open();
    m_tableTitle = QStringLiteral("Tabelle");
    UpdateDocumentCount();
}

void TFormMain::synchronizeFromCommandLine(const QString &accessFile)
{
    WriteErrorLog(QStringLiteral("Starte automatische Datensynchronisierung (Parameterstart)"));
    m_dm.DokSQL.Close();
    m_dm.DokSQL.SQL = QStringList{QStringLiteral("SELECT * FROM DOCUMENT")};
    m_dm.DokSQL.Open();
    QString logFile;
    bool logged = false;
    {
        auto dialog = std::make_unique<TFormDbMatch>(m_dm, this);
        dialog->show();
        dialog->setWindowTitle(QStringLiteral("Synchronisierung wurde automatisch gestartet..."));
        dialog->EditSyncDB->setText(accessFile);
        dialog->BtnExecuteClick(false);
        dialog->close();
        logged = dialog->CBLogFile->isChecked();
        logFile = dialog->LogFileName();
    }
    // The log is shown by the desktop's program for text files.
    if (logged && FileExists(logFile))
        shell::shellOpen(QStringLiteral("open"), logFile);
    // Nobody is there to answer the close handling's note that the full-text
    // update of documents taken over still runs: the program ends once it is
    // done (at most ten minutes later, then the note comes).
    QElapsedTimer waited;
    waited.start();
    while (m_dm.IsFtiThreadRunning() && waited.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    close();
}
