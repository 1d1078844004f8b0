// Folder watching in the main window: starting and stopping the watcher, the
// timer that takes queued files over once the folder has been quiet for an
// interval, and the import of one watched file.
#include "mainwindow/window/dirwatch.h"
#include "mainwindow/window/formmain.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/base/qvmessages.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/shell/desktop.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTime>
#include <QTimer>

namespace {
constexpr int editorModeFileImport = 4;
}

bool TFormMain::DirWatchRunning() const { return m_dirWatchQueue != nullptr; }

TDirWatchQueue *TFormMain::DirWatchQueue() const { return m_dirWatchQueue.get(); }

QString TFormMain::DirWatchFolder() const { return m_dirMonitor ? m_dirMonitor->Folder() : QString(); }

void TFormMain::StartDirWatch()
{
    if (DirWatchRunning() || AdminCfg.DirWatchCorvane)
        return;
    m_dirWatchQueue = std::make_unique<TDirWatchQueue>();
    m_dirWatchTimer = new QTimer(this);
    m_dirWatchTimer->setSingleShot(true);
    m_dirWatchTimer->setInterval(qMax(1, int(AdminCfg.TimerInterval)));
    connect(m_dirWatchTimer, &QTimer::timeout, this, [this] { DirWatchTimerOnTimer(); });
    const QString folder = ExpandPathMacroString(AdminCfg.Path);
    m_dirMonitor = std::make_unique<TDirMonitor>(folder, AdminCfg.WatchSubTrees);
    m_dirMonitor->OnAdded = [this](const QString &path) {
        if (DirWatchLogging())
            writeErrorLogQuietly(QStringLiteral("faAdded: ") + path);
        if (!m_dirWatchQueue || !IsInWatchedFolders(path, 0, dirWatchFilter()))
            return;
        m_dirWatchQueue->Add(TDirWatchEntry{0, path});
        m_dirWatchTimer->start();   // the interval starts anew with every file
    };
    m_dirMonitor->OnRemoved = [this](const QString &path) {
        if (DirWatchLogging())
            writeErrorLogQuietly(QStringLiteral("faRemoved: ") + path);
    };
    QString error;
    if (!m_dirMonitor->Start(&error)) {
        m_dirMonitor.reset();
        ShowErrorMessage(QStringLiteral("NT-Verzeichnisüberwachung von \"") + folder
                             + QStringLiteral("\" konnte nicht gestartet werden.\r") + error,
                         4000);
    }
}

bool TFormMain::DirWatchKeepsSettings() const
{
    if (!DirWatchRunning() || !m_dirMonitor)
        return false;
    return m_dirMonitor->Folder() == QDir::cleanPath(ExpandPathMacroString(AdminCfg.Path))
           && m_dirMonitor->SubTrees() == AdminCfg.WatchSubTrees;
}

void TFormMain::StopDirWatch()
{
    if (!DirWatchRunning())
        return;
    m_dirMonitor.reset();
    delete m_dirWatchTimer;
    m_dirWatchTimer = nullptr;
    m_dirWatchQueue.reset();
}

TDirWatchFilter TFormMain::dirWatchFilter()
{
    TDirWatchFilter f;
    f.AcceptorMachines = AdminCfg.AcceptorMachines;
    f.ComputerName = ComputerName;
    f.IgnoreExt = AdminCfg.IgnoreExt;
    for (int i = 0; i < AdminCfg.DirWatchFilter.Count(); ++i)
        f.Patterns << AdminCfg.DirWatchFilter[i];
    for (int i = 0; i < AdminCfg.DirWatchDirList.Count(); ++i)
        f.DirList << AdminCfg.DirWatchDirList[i];
    f.WatchSubTrees = AdminCfg.WatchSubTrees;
    f.OnlyOwnerFiles = AdminCfg.OnlyOwnerFiles;
    f.UserName = CurrentUserName;
    f.Path = m_dirMonitor ? m_dirMonitor->Folder() : AdminCfg.Path;
    if (m_dm.DokSQL.Active() && !m_dm.DokSQL.IsEmpty())
        f.CurrentDocFile = m_dm.GetDocFileName();
    f.HasDocType = [this](const QString &ext) { return m_dm.FindTypeByExtension(ext); };
    return f;
}

bool TFormMain::canTakeOverWatchedFiles() const
{
    const bool editing = m_dm.DokSQL.State() == dsEdit || m_dm.DokSQL.State() == dsInsert;
    return isActiveWindow() && !QApplication::activeModalWidget() && !editing && m_dm.DokSQL.Active();
}

void TFormMain::DirWatchTimerOnTimer()
{
    if (!m_dirWatchTimer)
        return;
    if (!DirWatchPaused() && canTakeOverWatchedFiles() && IsInWorkTime(AdminCfg.WorkTime, QTime::currentTime())) {
        m_dirWatchTimer->stop();
        BatchDirWatchFilelist();
    } else {
        m_dirWatchTimer->start();   // the user is busy: later
    }
}

int TFormMain::BatchDirWatchFilelist()
{
    if (!m_dirWatchQueue || !canTakeOverWatchedFiles())
        return 0;
    int count = 0;
    while (const std::optional<TDirWatchEntry> entry = m_dirWatchQueue->ExtractFirst()) {
        try {
            if (entry->Operation == 0 && ImportWatchedFile(entry->FileName))
                ++count;
        } catch (const Exception &e) {
            // The file stays in the watched folder; the user learns why it was not taken.
            ShowErrorMessage(QStringLiteral("Die Datei \"") + entry->FileName
                             + QStringLiteral("\" konnte nicht übernommen werden.\n") + e.message());
        }
    }
    if (!AdminCfg.ShowPropDlg && count > 0 && FileExists(AdminCfg.SoundFile))
        shell::playSoundFile(AdminCfg.SoundFile);
    UpdateDocumentCount();
    UpdateActions();
    return count;
}

bool TFormMain::ImportWatchedFile(const QString &watchedFile)
{
    QString file = watchedFile;
    const QFileInfo info(file);
    if (info.isSymLink())
        file = info.symLinkTarget();
    if (!FileExists(file))
        return false;
    const bool isUrl = ExtractFileExt(file).compare(QLatin1String(".url"), Qt::CaseInsensitive) == 0;
    bool typeFound = false;
    if (isUrl)
        typeFound = m_dm.ApplTable.Active()
                    && m_dm.ApplTable.Locate(QStringLiteral("DOCTYPE"), Variant(QStringLiteral("W")), loCaseInsensitive);
    else
        typeFound = m_dm.FindTypeByExtension(ExtractFileExt(file));
    if (!typeFound)
        return false;
    TStringList values = BuildImportValues(TStringList(), file);
    const int operation = isUrl ? 2 : AdminCfg.FileOperation;
    QString fileName = operation == 2 ? file : QStringLiteral("[automatisch]");
    if (isUrl)
        ReadInternetShortcutUrl(file, fileName);
    values.SetValue(QStringLiteral("FILENAME"), fileName);
    if (values.Values(QStringLiteral("NAME")).isEmpty())
        values.SetValue(QStringLiteral("NAME"), ChangeFileExt(ExtractFileName(file), QString()));
    values.SetValue(QStringLiteral("APPLNAME"), m_dm.ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString());
    const bool showEditor = AdminCfg.ShowPropDlg && bool(m_dm.ShowRecordEditor);
    if (!m_dm.AddDocumentToTable(values, showEditor, editorModeFileImport))
        return false;
    const int docId = m_dm.NewDocId;
    m_dm.WriteProtocol(docId, QStringLiteral("Dokument aus überwachtem Verzeichnis importiert"));
    if (operation == 0 || operation == 1)
        storeWatchedFile(file, operation == 1);
    m_dm.ShowNewDocumentInSearch();
    return true;
}

void TFormMain::storeWatchedFile(const QString &file, bool move)
{
    const QString target = m_dm.GetDocFileName();
    // The new document's name was reserved by an empty file: that one is
    // replaced without a question, anything else only when the user agrees.
    const QFileInfo reserved(target);
    const bool confirm = !(reserved.isFile() && reserved.size() == 0);
    for (;;) {
        if (move ? MoveFileShell(file, target, confirm) : CopyFileShell(file, target, confirm))
            return;
        if (WarnFileCopyMoveFailed(file) != mrOk) {
            // The document keeps pointing at the file where it is.
            m_dm.DokSQL.Edit();
            m_dm.DokSQL.FieldByName(QStringLiteral("FILENAME"))->setAsString(file);
            m_dm.DokSQL.Post();
            return;
        }
    }
}

void TFormMain::ShowDirWatchFileList()
{
    const QStringList paths = m_dirWatchQueue ? m_dirWatchQueue->Paths() : QStringList();
    ShowMessage(paths.join(u'\n'));
}
