// Folder watching (foldertakeover.h): a program killed at any step of a
// take-over, or a second program on the same folder, neither loses a file
// nor takes one twice.
#include "mainwindow/window/foldertakeover.h"
#include "documents/handling/doccreation.h"
#include "mainwindow/window/dirwatch.h"
#include "capture/dialogs/exchange/indexerinfo.h"
#include "mainwindow/window/formmain.h"
#include "mainwindow/window/dropimportpart.h"
#include "documents/dialogs/forms/dbedit.h"
#include "documents/handling/docexec.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macrofile.h"
#include "documents/placeholders/templates.h"
#include "foundation/base/apitools.h"
#include "mainwindow/common/optionen.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/base/qvmessages.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/dataset.h"
#include "platform/db/sqlstatement.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/shell/desktop.h"
#include "platform/shell/fileclaim.h"
#include "platform/shell/fileops.h"
#include "platform/shell/regularfile.h"

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTime>
#include <QTimer>

namespace {
constexpr int editorModeFileImport = 4;

void watchLog(const QString &line)
{
    MacroMonitorLog(line);
}

// The index server's window while it is open (one at a time).
QPointer<TFormIndexerInfo> g_indexerWindow;

// Whether a document names the file. A file as it is spelled is looked up
// through the index on FILENAME; ignoring case (a renamed file's old name,
// which comes lower-cased) the whole table is read, which would make every
// take-over as slow as the table is long.
bool watchDocumentNamesFile(TDModul &dm, const QString &file, bool ignoreCase)
{
    if (file.isEmpty() || !dm.DatabaseDoc.Connected())
        return false;
    try {
        const QString sql = ignoreCase ? QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE FILENAME = :F OR LOWER(FILENAME) = :L")
                                       : QStringLiteral("SELECT COUNT(*) FROM DOCUMENT WHERE FILENAME = :F");
        // Asked for every file of a take-over: on the embedded engine the
        // statement stays prepared (a server's belongs to a transaction).
        if (dm.DatabaseDoc.driverKind() == TDriverKind::Standard) {
            TSqlStatement &count = dm.DatabaseDoc.reusedStatement(sql);
            count.bindValue(QStringLiteral("F"), file);
            if (ignoreCase)
                count.bindValue(QStringLiteral("L"), file.toLower());
            TSqlResult r = count.execute();
            const bool named = r.next() && r.value(0).toInt() > 0;
            r.finish();
            return named;
        }
        TSqlResult r = ignoreCase ? dm.DatabaseDoc.execute(sql, {{QStringLiteral("F"), file}, {QStringLiteral("L"), file.toLower()}})
                                  : dm.DatabaseDoc.execute(sql, {{QStringLiteral("F"), file}});
        return r.next() && r.value(0).toInt() > 0;
    } catch (const Exception &e) {
        writeErrorLogQuietly(QStringLiteral("Suche nach Dokument zu \"") + file + QStringLiteral("\": ") + e.message());
        return true;   // when in doubt the file stays where it is
    }
}
} // namespace

TFolderTakeOver::TFolderTakeOver(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TFolderTakeOver::~TFolderTakeOver() = default;

void TFolderTakeOver::ActAdminCorvaneExecute()
{
    if (!g_indexerWindow) {
        g_indexerWindow = new TFormIndexerInfo(m_dm, &m_window);
        g_indexerWindow->setAttribute(Qt::WA_DeleteOnClose);
        g_indexerWindow->setWindowFlag(Qt::Window);
    }
    g_indexerWindow->show();
    g_indexerWindow->raise();
    g_indexerWindow->activateWindow();
}

bool TFolderTakeOver::DirWatchRunning() const { return m_dirWatchTimer != nullptr; }

TDirWatchQueue *TFolderTakeOver::DirWatchQueue() const { return m_dirWatchQueue.get(); }

QString TFolderTakeOver::DirWatchFolder() const { return m_dirMonitor ? m_dirMonitor->Path() : QString(); }

void TFolderTakeOver::StartDirWatch()
{
    if (DirWatchRunning() || AdminCfg.DirWatchCorvane)
        return;
    // Entries a stop left in the queue are taken over by this run.
    if (!m_dirWatchQueue)
        m_dirWatchQueue = std::make_unique<TDirWatchQueue>();
    m_dirWatchTimer = new QTimer(&m_window);
    m_dirWatchTimer->setSingleShot(true);
    m_dirWatchTimer->setInterval(qMax(1, int(AdminCfg.TimerInterval)));
    QObject::connect(m_dirWatchTimer, &QTimer::timeout, &m_window, [this] { DirWatchTimerOnTimer(); });
    m_dwMacros.reset();
    const QString macroFile = ExtractFilePath(AdminIniPath()) + QStringLiteral("dwmacro.ini");
    if (FileExists(macroFile)) {
        try {
            m_dwMacros = std::make_shared<TMemIniFile>(macroFile);
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("dwmacro.ini nicht lesbar: ") + e.message());
        }
    }
    m_dm.EnsureFileNameIndex();
    const QString folder = QDir::cleanPath(ExpandPathMacroString(AdminCfg.Path));
    m_dirMonitor = std::make_unique<TDirMon>();
    m_dirMonitor->WatchSubtree = AdminCfg.WatchSubTrees;
    m_dirMonitor->Interval = qMax(50, int(AdminCfg.TimerInterval));
    const auto full = [](TDirMon *monitor, const QString &name) { return monitor->Path() + u'/' + name; };
    m_dirMonitor->OnCreated = [this, full](TDirMon *m, const QString &name) {
        const QString path = full(m, name);
        watchLog(QStringLiteral("DirMonitorNT.OnAdded ") + path);
        if (m_window.Commands().DirWatchLogging())
            writeErrorLogQuietly(QStringLiteral("faAdded: ") + path);
        queueWatchEvent(path, QStringLiteral("OnAdded"), 0);
    };
    m_dirMonitor->OnDeleted = [this, full](TDirMon *m, const QString &name) {
        const QString path = full(m, name);
        watchLog(QStringLiteral("DirMonitorNT.OnRemoved ") + path);
        if (m_window.Commands().DirWatchLogging())
            writeErrorLogQuietly(QStringLiteral("faRemoved: ") + path);
        shell::FileClaim::removeClaimOfGoneFile(path, CommonFilesPath());
        queueWatchEvent(path, QStringLiteral("OnRemoved"), 1);
    };
    m_dirMonitor->OnModified = [this, full](TDirMon *m, const QString &name) {
        const QString path = full(m, name);
        watchLog(QStringLiteral("DirMonitorNT.OnModified ") + path);
        if (m_window.Commands().DirWatchLogging())
            writeErrorLogQuietly(QStringLiteral("faModified: ") + path);
        queueWatchEvent(path, QStringLiteral("OnModified"), 2);
    };
    m_dirMonitor->OnRenamed = [this, full](TDirMon *m, const QString &from, const QString &to) {
        const QString path = full(m, to), oldPath = full(m, from);
        watchLog(QStringLiteral("DirMonitorNT.OnRenamed: von ") + from + QStringLiteral(" nach ") + to);
        if (m_window.Commands().DirWatchLogging())
            writeErrorLogQuietly(QStringLiteral("faRenamed von: ") + from + QStringLiteral(" nach: ") + path);
        queueWatchEvent(path, QStringLiteral("OnRenamed"), 3, oldPath);
    };
    m_dirMonitor->OnRescanned = [this](TDirMon *) { recoverWatchClaims(); };
    m_dirMonitor->OnLost = [](TDirMon *, const QString &text) { writeErrorLogQuietly(text); };
    try {
        if (!DirectoryExists(folder))
            throw EDirMonError(QStringLiteral("Verzeichnis nicht vorhanden"));
        m_dirMonitor->SetPath(folder);
        m_dirMonitor->SetActive(true);
    } catch (const Exception &e) {
        m_dirMonitor.reset();
        ShowErrorMessage(QStringLiteral("NT-Verzeichnisüberwachung von \"") + folder
                             + QStringLiteral("\" konnte nicht gestartet werden.\r") + e.message(),
                         4000);
        return;
    }
    // Claims a killed run left, and entries a stop kept.
    recoverWatchClaims();
    // Another program on the folder that ends (killed, or closed before it
    // took the files it announced) leaves its claims to this one, which may
    // run for days before it starts again: it looks for them now and then.
    m_claimLookTimer = new QTimer(&m_window);
    m_claimLookTimer->setInterval(ClaimLookInterval());
    QObject::connect(m_claimLookTimer, &QTimer::timeout, &m_window, [this] { queueClaimedFiles(true); });
    m_claimLookTimer->start();
}

int TFolderTakeOver::ClaimLookInterval() const
{
    // A walk through the watched tree's claim folders: once a minute at the
    // usual interval of two seconds.
    return qMax(5000, 30 * int(AdminCfg.TimerInterval));
}

void TFolderTakeOver::queueWatchEvent(const QString &path, const QString &eventName, int operation, const QString &oldPath)
{
    if (!m_dirWatchQueue)
        return;
    const bool macros = HasMacroExtension(path, AdminCfg.ExecMacroExt);
    bool wanted = false;
    if (operation == 0)
        wanted = IsInWatchedFolders(path, 0, dirWatchFilter());
    else if (operation == 3)
        // A file saved under a temporary name and then renamed arrives only
        // as a rename: it may be new.
        wanted = (macros && IsInWatchedFolders(path, 3, dirWatchFilter())) || IsInWatchedFolders(path, 0, dirWatchFilter());
    else
        wanted = macros && IsInWatchedFolders(path, operation, dirWatchFilter());
    if (!wanted) {
        watchLog(QStringLiteral("  Keine Bearbeitung"));
        return;
    }
    TDirWatchEntry entry = CreateWatchEntry(path, eventName, operation, AdminCfg.ExecMacroExt, m_dwMacros.get());
    if (operation == 3)
        entry.OldFileName = oldPath.toLower();
    m_dirWatchQueue->Add(entry);
    // A new file waits on disk, not only in this queue: when this program
    // ends before it takes the file (killed, or closed), the next start
    // finds it among the claims. A renamed file may be a document's own
    // file under its new name, and a link is taken as its target: neither
    // is announced.
    if (operation == 0 && !QFileInfo(path).isSymLink())
        shell::FileClaim::announce(path, CommonFilesPath());
    watchLog(QStringLiteral("  Zur Bearbeitung vorgemerkt"));
    if (m_dirWatchTimer)
        m_dirWatchTimer->start();   // the interval starts anew with every file
}

void TFolderTakeOver::recoverWatchClaims()
{
    if (m_dirMonitor)
        shell::FileClaim::removeLeftTemporaries(m_dirMonitor->Path(), CommonFilesPath());
    queueClaimedFiles(false);
}

void TFolderTakeOver::queueClaimedFiles(bool unfinishedOnly)
{
    if (!m_dirMonitor || !m_dirWatchQueue)
        return;
    // A claim whose program ended is finished by the take-over, which finds
    // it abandoned, and a file announced as waiting is taken; a claim of a
    // file that went goes too.
    // A file still queued keeps its entry, with the macro of its event.
    const QStringList queued = m_dirWatchQueue->Paths();
    const auto which = unfinishedOnly ? shell::FileClaim::Claims::Unfinished : shell::FileClaim::Claims::All;
    for (const QString &file : shell::FileClaim::claimedFiles(m_dirMonitor->Path(), CommonFilesPath(), which)) {
        if (!QFileInfo::exists(file))
            shell::FileClaim::removeClaimOfGoneFile(file, CommonFilesPath());
        else if (!queued.contains(file, Qt::CaseInsensitive) && IsInWatchedFolders(file, 0, dirWatchFilter()))
            m_dirWatchQueue->Add(MakeDirWatchEntry(0, QString(), file));
    }
    if (m_dirWatchQueue->Count() > 0 && m_dirWatchTimer)
        m_dirWatchTimer->start();
}

bool TFolderTakeOver::DirWatchKeepsSettings() const
{
    if (!DirWatchRunning() || !m_dirMonitor)
        return false;
    return m_dirMonitor->Path() == QDir::cleanPath(ExpandPathMacroString(AdminCfg.Path))
           && m_dirMonitor->WatchSubtree == AdminCfg.WatchSubTrees;
}

void TFolderTakeOver::StopDirWatch()
{
    if (!DirWatchRunning())
        return;
    m_dirMonitor.reset();
    delete m_dirWatchTimer;
    m_dirWatchTimer = nullptr;
    delete m_claimLookTimer;
    m_claimLookTimer = nullptr;
    // The queued entries stay for the next start: nobody else would take them.
}

TDirWatchFilter TFolderTakeOver::dirWatchFilter()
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
    f.Path = m_dirMonitor ? m_dirMonitor->Path() : AdminCfg.Path;
    if (m_dm.DokSQL.Active() && !m_dm.DokSQL.IsEmpty())
        f.CurrentDocFile = m_dm.GetDocFileName();
    // Before the databases are open (the start, a login) no type can be
    // told yet: the file is queued, and its take-over asks for its type.
    f.HasDocType = [this](const QString &ext) { return !m_dm.ApplTable.Active() || m_dm.FindTypeByExtension(ext); };
    return f;
}

bool TFolderTakeOver::canTakeOverWatchedFiles() const
{
    const bool editing = m_dm.DokSQL.State() == dsEdit || m_dm.DokSQL.State() == dsInsert;
    return m_window.isActiveWindow() && !QApplication::activeModalWidget() && !editing && m_dm.DokSQL.Active();
}

void TFolderTakeOver::DirWatchTimerOnTimer()
{
    if (!m_dirWatchTimer)
        return;
    if (!m_window.Commands().DirWatchPaused() && canTakeOverWatchedFiles() && IsInWorkTime(AdminCfg.WorkTime, QTime::currentTime())) {
        m_dirWatchTimer->stop();
        BatchDirWatchFilelist();
    } else {
        watchLog(QStringLiteral("DirWatchTimerOnTimer: BatchDirWatchFilelist z.Zt. nicht möglich"));
        m_dirWatchTimer->start();   // the user is busy: later
    }
}

bool TFolderTakeOver::AskStopBatch()
{
    QApplication::processEvents();
    return m_window.Terminated() && AskTakeOverWatchedFiles() == mrNo;
}

int TFolderTakeOver::BatchDirWatchFilelist()
{
    if (!m_dirWatchQueue || !canTakeOverWatchedFiles())
        return 0;
    int count = 0;
    m_watchBatchDocIds.clear();
    const QScopedValueRollback inBatch(m_inWatchBatch, true);
    const TTypeLookupRun types(m_dm);
    // Without the record editor the grid follows once, after the batch, not
    // with every file.
    const bool quiet = !AdminCfg.ShowPropDlg;
    if (quiet)
        m_dm.DokSQL.DisableControls();
    const auto showAgain = onScopeExit([this, quiet] {
        if (quiet)
            m_dm.DokSQL.EnableControls();
    });
    const auto showAdded = onScopeExit([this] {
        // The batch's documents join the search at once, not one OR each.
        m_dm.ShowNewDocumentsInSearch(std::exchange(m_watchBatchDocIds, {}));
    });
    while (const std::optional<TDirWatchEntry> entry = m_dirWatchQueue->ExtractFirst()) {
        watchLog(QStringLiteral("BatchDirWatchFilelist: ") + entry->Macro + QStringLiteral(", ") + entry->FileName);
        try {
            switch (entry->Operation) {
            case 0:
                if (ImportWatchedFile(entry->FileName)) {
                    ++count;
                    runWatchMacro(*entry);
                }
                break;
            case 1:
                if (entry->MacroKind != 0 && !FileExists(entry->FileName)
                    && m_dm.FindDocumentByFieldValue(QStringLiteral("FILENAME"), entry->FileName))
                    runWatchMacro(*entry);
                break;
            case 2:
                if (entry->MacroKind != 0 && FileExists(entry->FileName)
                    && m_dm.FindDocumentByFieldValue(QStringLiteral("FILENAME"), entry->FileName))
                    runWatchMacro(*entry);
                break;
            case 3:
                if (!FileExists(entry->FileName))
                    break;
                if (documentNamesFile(entry->OldFileName)) {
                    if (entry->MacroKind != 0
                        && m_dm.FindDocumentByFieldValue(QStringLiteral("FILENAME"), entry->OldFileName))
                        runWatchMacro(*entry);
                } else if (IsInWatchedFolders(entry->FileName, 0, dirWatchFilter()) && ImportWatchedFile(entry->FileName)) {
                    // The old name was never taken: the file is new to us.
                    ++count;
                }
                break;
            default:
                break;
            }
        } catch (const Exception &e) {
            // The file stays in the watched folder; the user learns why it was not taken.
            ShowErrorMessage(QStringLiteral("Die Datei \"") + entry->FileName
                             + QStringLiteral("\" konnte nicht übernommen werden.\n") + e.message());
        }
        if (AskStopBatch())
            break;
    }
    for (const QString &file : std::exchange(m_watchBusyFiles, {}))
        m_dirWatchQueue->Add(MakeDirWatchEntry(0, QString(), file));
    if (m_dirWatchQueue->Count() > 0 && m_dirWatchTimer)
        m_dirWatchTimer->start();
    if (!AdminCfg.ShowPropDlg && count > 0 && FileExists(AdminCfg.SoundFile))
        shell::playSoundFile(AdminCfg.SoundFile);
    m_window.Status().UpdateDocumentCount();
    m_window.UpdateActions();
    return count;
}

void TFolderTakeOver::runWatchMacro(const TDirWatchEntry &entry)
{
    if (entry.MacroKind == 1) {
        const TField *id = m_dm.DokSQL.Active() ? m_dm.DokSQL.FindField(QStringLiteral("DOCID")) : nullptr;
        if (id)
            ExecuteDocument(m_dm, id->AsInteger(), entry.Macro);
    } else if (entry.MacroKind == 2) {
        RunWatchMacroFile(entry.Macro);
    }
}

void TFolderTakeOver::RunWatchMacroFile(const QString &fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursorBack = onScopeExit([] { QApplication::restoreOverrideCursor(); });
    QApplication::processEvents();
    QString file = fileName;
    if (!FileExists(file))
        file = CommonMacroPath() + file;
    ExecuteMacroFile(file);
}

bool TFolderTakeOver::documentNamesFile(const QString &file)
{
    return watchDocumentNamesFile(m_dm, file, true);
}

bool TFolderTakeOver::ImportWatchedFile(const QString &watchedFile)
{
    QString file = watchedFile;
    const QFileInfo info(file);
    if (info.isSymLink()) {
        // A link that leaves the watched folder is left alone: the folder
        // would take in a file from anywhere, the private one as well.
        const QString target = info.canonicalFilePath();
        const QString root = m_dirMonitor ? m_dirMonitor->Path() : QString();
        if (!root.isEmpty() && !target.startsWith(QFileInfo(root).canonicalFilePath() + u'/')) {
            writeErrorLogQuietly(QStringLiteral("Verknüpfung aus dem überwachten Verzeichnis hinaus, nicht übernommen: ")
                                 + file + QStringLiteral(" -> ") + info.symLinkTarget());
            return false;
        }
        file = target;
    }
    // A file that is not to be taken waits no more.
    const auto notTaken = [&file] {
        shell::FileClaim::withdrawAnnouncement(file, CommonFilesPath());
        return false;
    };
    if (!FileExists(file))
        return notTaken();
    // A FIFO or a device is no document: its copy would wait for a writer or
    // never end.
    if (shell::fileKind(file) == shell::TFileKind::NotRegular) {
        writeErrorLogQuietly(QStringLiteral("Keine gewöhnliche Datei (") + shell::fileKindText(file)
                             + QStringLiteral("), nicht übernommen: ") + watchedFile);
        return notTaken();
    }
    // The program's own copies (the document store may lie inside the
    // watched tree) and files a document already names are never taken.
    if (watchDocumentNamesFile(m_dm, file, false))
        return notTaken();
    const bool isUrl = ExtractFileExt(file).compare(QLatin1String(".url"), Qt::CaseInsensitive) == 0;
    const int operation = isUrl ? 2 : AdminCfg.FileOperation;

    shell::FileClaim claim;
    QString claimError;
    switch (claim.claim(file, CommonFilesPath(), &claimError)) {
    case shell::FileClaim::State::Busy:
        // Another program is taking it: asked again later, since that
        // program may end before it is done.
        m_watchBusyFiles << file;
        return false;
    case shell::FileClaim::State::Done:   // taken before, and still the same file
        return false;
    case shell::FileClaim::State::Abandoned:
        return takeOverAbandonedClaim(claim, file, operation);
    case shell::FileClaim::State::None:
        writeErrorLogQuietly(QStringLiteral("Keine Übernahmemarke für \"") + file + QStringLiteral("\": ") + claimError);
        break;
    case shell::FileClaim::State::Claimed:
        break;
    }
    // Another program may have taken the file and let its claim go between
    // our first look and our claim: looked at again, now that it is ours.
    if (!FileExists(file) || watchDocumentNamesFile(m_dm, file, false)) {
        claim.remove();
        return false;
    }
    // A take-over that fails midway gives its claim up: the file stays for a later one.
    const auto giveUp = onScopeFailure([&claim] { claim.remove(); });

    bool typeFound = false;
    if (isUrl)
        typeFound = m_dm.ApplTable.Active()
                    && m_dm.ApplTable.Locate(QStringLiteral("DOCTYPE"), Variant(QStringLiteral("W")), loCaseInsensitive);
    else
        typeFound = m_dm.FindTypeByExtension(ExtractFileExt(file));
    if (!typeFound) {
        claim.remove();
        return false;
    }
    TStringList values = m_window.DropImport().BuildImportValues(TStringList(), file);
    QString fileName = operation == 2 ? file : QStringLiteral("[automatisch]");
    if (isUrl)
        ReadInternetShortcutUrl(file, fileName);
    values.SetValue(QStringLiteral("FILENAME"), fileName);
    if (values.Values(QStringLiteral("NAME")).isEmpty())
        values.SetValue(QStringLiteral("NAME"), ChangeFileExt(ExtractFileName(file), QString()));
    values.SetValue(QStringLiteral("APPLNAME"), m_dm.ApplTable.FieldByName(QStringLiteral("APPLNAME"))->AsString());
    const bool showEditor = AdminCfg.ShowPropDlg && m_dm.Host().HasRecordEditor();
    if (showEditor)
        prepareFileImportEditor(file);
    bool posted = false;
    {
        // The name the new document's file gets is in the claim before the file is made.
        const QScopedValueRollback hook(OnReservingDocumentFile,
                                        std::function<void(const QString &)>([&claim](const QString &target) {
                                            claim.record(QStringLiteral("reserved ") + target);
                                        }));
        posted = TakeOverDocument(m_dm, values, showEditor, editorModeFileImport);
    }
    if (!posted) {
        claim.remove();   // cancelled: the file may be taken another time
        return false;
    }
    const int docId = m_dm.NewDocId;
    claim.record(QStringLiteral("posted ") + QString::number(docId));
    m_dm.WriteProtocol(docId, QStringLiteral("Dokument aus überwachtem Verzeichnis importiert"));
    bool moved = false;
    if (operation == 0 || operation == 1)
        moved = storeWatchedFile(file, m_dm.GetDocFileName(), operation == 1, false) && operation == 1;
    if (moved)
        claim.remove();
    else
        claim.markDone();
    if (m_inWatchBatch)
        m_watchBatchDocIds.append(docId);
    else
        m_dm.ShowNewDocumentInSearch();
    return true;
}

void TFolderTakeOver::prepareFileImportEditor(const QString &file)
{
    // The user is asked about a file that arrived while working elsewhere:
    // the program comes forward first.
    if (m_window.isMinimized())
        m_window.showNormal();
    else if (!m_window.isActiveWindow()) {
        m_window.raise();
        m_window.activateWindow();
    }
    TFormDBEdit &editor = *m_window.DBEdit();
    editor.LabelFileImport->setText(QStringLiteral("Dokumentdatei \"") + ExtractFileName(file) + QStringLiteral("\" importieren"));
    editor.LabelFileImport->setToolTip(file);
}

bool TFolderTakeOver::takeOverAbandonedClaim(shell::FileClaim &claim, const QString &file, int operation)
{
    const QString target = claim.step(QStringLiteral("reserved"));
    if (!target.isEmpty() && watchDocumentNamesFile(m_dm, target, false)) {
        // The document was posted before the program ended: its file is
        // brought where it names, as the interrupted run would have.
        if (!FileExists(file)) {
            // The source went after its bytes reached the document's file
            // (the move's last step): the take-over was complete.
            claim.remove();
            return false;
        }
        writeErrorLogQuietly(QStringLiteral("Unterbrochene Übernahme von \"") + file + QStringLiteral("\" fortgesetzt"));
        // A copy to the document's file that the kill cut off goes; the
        // running copies of other programs hold theirs.
        shell::removeUnfinishedCopies(QFileInfo(target).absolutePath(), false);
        bool moved = false;
        if (operation == 0 || operation == 1) {
            m_dm.FindDocumentByFieldValue(QStringLiteral("FILENAME"), target);
            moved = storeWatchedFile(file, target, operation == 1, true) && operation == 1;
        }
        if (moved)
            claim.remove();
        else
            claim.markDone();
        return true;
    }
    // Nothing was posted: the reserved empty file goes, and the file is
    // taken anew.
    if (!target.isEmpty()) {
        const QFileInfo reserved(target);
        if (reserved.isFile() && reserved.size() == 0)
            QFile::remove(target);
    }
    claim.remove();
    return ImportWatchedFile(file);
}

bool TFolderTakeOver::storeWatchedFile(const QString &file, const QString &target, bool move, bool ownTarget)
{
    // The new document's name was reserved by an empty file: that one is
    // replaced without a question (as is what an interrupted run of ours
    // wrote there), anything else only when the user agrees.
    const QFileInfo reserved(target);
    const bool confirm = !ownTarget && !(reserved.isFile() && reserved.size() == 0);
    for (;;) {
        // A file another program holds locked is not taken from under it.
        if (!IsFileInUse(file) && (move ? MoveFileShell(file, target, confirm) : CopyFileShell(file, target, confirm)))
            return true;
        if (WarnFileCopyMoveFailed(file) != mrOk) {
            // The document keeps pointing at the file where it is; a source
            // that is gone is named by nobody (the document keeps its own).
            if (FileExists(file)) {
                m_dm.DokSQL.Edit();
                m_dm.DokSQL.FieldByName(QStringLiteral("FILENAME"))->setAsString(file);
                m_dm.DokSQL.Post();
            }
            return false;
        }
    }
}

void TFolderTakeOver::ShowDirWatchFileList()
{
    const QStringList paths = m_dirWatchQueue ? m_dirWatchQueue->Paths() : QStringList();
    ShowMessage(paths.join(u'\n'));
}

void TFolderTakeOver::SetInterval(int milliseconds)
{
    if (m_dirWatchTimer)
        m_dirWatchTimer->setInterval(milliseconds);
    if (m_claimLookTimer)
        m_claimLookTimer->setInterval(ClaimLookInterval());
}
