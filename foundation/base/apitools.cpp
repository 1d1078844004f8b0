#include "foundation/base/apitools.h"

#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/paths.h"
#include "platform/shell/desktop.h"
#include "platform/shell/fileops.h"
#include "platform/shell/mimeicons.h"
#include "platform/shell/systeminfo.h"
#include "platform/shell/trash.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QSet>
#include <QTemporaryFile>
#include <QWidget>

#include <memory>

namespace {

QApplication *widgetApp() { return qobject_cast<QApplication *>(QCoreApplication::instance()); }

bool askYesNo(const QString &caption, const QString &text)
{
    return ApplicationMessageBox(text, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == mrYes;
}

// The progress window of one file operation: shown only when the operation
// takes longer than half a second; its Cancel button stops the operation.
// The window is made only then: most operations end long before, and a take-
// over of many files would otherwise build and destroy one window per file.
// Once shown it is brought up to date at most every ProgressUpdateMs: a copy
// of many small files calls back once per file, and a repaint of the bar and
// a round of the pending events each time cost a third of such a copy. A
// click on Cancel waits in the queue until the next update, also when the bar
// stands still (a file of unknown size, a large one creeping on).
constexpr qint64 ProgressUpdateMs = 80;

class ProgressWindow
{
public:
    explicit ProgressWindow(const QString &title) : m_title(title) { m_clock.start(); }
    shell::ProgressFn callback()
    {
        return [this](qint64 done, qint64 total) { return step(done, total); };
    }

    bool step(qint64 done, qint64 total)
    {
        const qint64 now = m_clock.elapsed();
        if (!m_dialog) {
            if (now < 500 || !widgetApp())
                return true;
            m_dialog = std::make_unique<QProgressDialog>(m_title, QStringLiteral("Abbrechen"), 0, 1000,
                                                         QApplication::activeWindow());
            m_dialog->setWindowTitle(m_title);
            m_dialog->setWindowModality(Qt::WindowModal);
            m_dialog->setMinimumDuration(0);
            m_dialog->setAutoClose(false);
            m_dialog->setAutoReset(false);
        } else if (now - m_updated < ProgressUpdateMs) {
            return true;
        }
        m_updated = now;
        const int value = total > 0 ? int(done * 1000 / total) : 0;
        if (m_dialog->value() != value)
            m_dialog->setValue(value);   // shows the window, lets the events through
        else
            QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    }

private:
    QString m_title;
    QElapsedTimer m_clock;
    qint64 m_updated = 0;
    std::unique_ptr<QProgressDialog> m_dialog;
};

// With confirm the user decides whether an existing destination is replaced;
// without it the destination is replaced silently.
bool mayReplace(const QString &dest, bool confirm)
{
    if (!QFileInfo::exists(dest) || !confirm)
        return true;
    return askYesNo(QStringLiteral("Datei ersetzen"),
                    QStringLiteral("Die Datei \"%1\" existiert bereits.\nSoll sie ersetzt werden?").arg(dest));
}

// Failures of the shell-like operations are shown as the shell would; a
// cancelled operation says nothing.
bool reportFailure()
{
    if (shell::lastFileError() != shell::feCancelled)
        ShowFileErrorMessage();
    return false;
}

QString folderWithSlash(const QString &folder) { return IncludeTrailingPathDelimiter(folder); }

} // namespace

// ---- File errors and file operations ---------------------------------------------

QString FileErrorText(int code)
{
    switch (code) {
    case shell::feFileNotFound: return QStringLiteral("Datei nicht gefunden");
    case shell::fePathNotFound: return QStringLiteral("Verzeichnis nicht gefunden");
    case shell::feAccessDenied: return QStringLiteral("Zugriff verweigert");
    case shell::feWriteProtected: return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case shell::feFileExists: return QStringLiteral("Die Zieldatei existiert bereits");
    case shell::feDiskFull: return QStringLiteral("Der Datenträger ist voll");
    case shell::feInvalidName: return QStringLiteral("Ungültiger Dateiname");
    case shell::feNoMedium: return QStringLiteral("Es befindet sich kein Datenträger im Laufwerk");
    default: return QStringLiteral("Fehlercode: ") + QString::number(code);
    }
}

QString LastFileErrorText()
{
    const int code = shell::lastFileError();
    return code != 0 ? FileErrorText(code) : QStringLiteral("Fehlercode: ") + QString::number(shell::lastFileErrno());
}

void ShowFileErrorMessage()
{
    MessageDlg(LastFileErrorText(), mtError, {mbOK}, 0);
}


bool CopyFileChecked(const QString &source, const QString &dest, quint8 overwrite, bool showError)
{
    const bool cursor = widgetApp() != nullptr;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = shell::copyFile(source, dest, overwrite == 1);
    if (cursor)
        QApplication::restoreOverrideCursor();
    if (!ok && showError)
        ShowFileErrorMessage();
    return ok;
}

bool CopyFileShell(const QString &source, const QString &dest, bool confirm)
{
    // Same file name: a copy into the destination's folder.
    const QString target = ExtractFilePath(dest) + ExtractFileName(source);
    const QString finalDest = ExtractFileName(source).compare(ExtractFileName(dest), Qt::CaseInsensitive) == 0
                                  ? target : dest;
    if (!shell::makePath(ExtractFilePath(finalDest)))
        return reportFailure();
    if (!mayReplace(finalDest, confirm))
        return false;
    ProgressWindow progress(QStringLiteral("Dokumentdatei kopieren"));
    return shell::copyFile(source, finalDest, true, progress.callback()) || reportFailure();
}

bool MoveFileShell(const QString &source, const QString &dest, bool confirm)
{
    const QString folder = ExtractFilePath(dest);
    if (ExtractFilePath(source) != folder && !shell::makePath(folder))
        return reportFailure();
    if (!mayReplace(dest, confirm))
        return false;
    ProgressWindow progress(QStringLiteral("Dokumentdatei verschieben"));
    if (!shell::moveFile(source, dest, true, progress.callback()))
        return reportFailure();
    return QFileInfo::exists(dest);
}

bool CopyFilesToFolderShell(const QStringList &files, const QString &folder, bool syncEachFile, qsizetype *filesDone,
                            bool showError)
{
    qsizetype doneHere = 0;
    qsizetype &done = filesDone ? *filesDone : doneHere;
    done = 0;
    const auto fail = [showError] { return showError ? reportFailure() : false; };
    // A folder this copy makes holds only what it copied: no file there is
    // looked for before it is written, but for a name met twice.
    const bool fresh = !QFileInfo(folder).isDir();
    if (!shell::makePath(folder))
        return fail();
    ProgressWindow progress(QStringLiteral("Dokumentdateien kopieren"));
    const QString into = folderWithSlash(folder);
    QSet<QString> written;   // lower case: a file system that ignores case meets them as one
    // The bar: the files done and the part of the current one.
    const qint64 count = files.size();
    qint64 before = 0;
    const shell::ProgressFn stepAll = [&](qint64 done, qint64 size) {
        return progress.step(before * 1000 + (size > 0 ? done * 1000 / size : 0), count * 1000);
    };
    for (const QString &file : files) {
        const QString name = ExtractFileName(file);
        const QString target = into + name;
        if (fresh) {
            const qsizetype known = written.size();
            written.insert(name.toLower());
            if (written.size() == known && !mayReplace(target, true)) {
                ++done;
                continue;
            }
        } else if (!mayReplace(target, true)) {
            ++done;
            continue;
        }
        if (!(syncEachFile ? shell::copyFile(file, target, true, stepAll) : shell::copyFileUnsynced(file, target, true, stepAll)))
            return fail();
        ++before;
        ++done;
    }
    return true;
}

bool MoveFilesToFolderShell(const QStringList &files, const QString &folder)
{
    if (!QFileInfo(folder).isDir()) {
        shell::setLastFileError(ENOENT, folderWithSlash(folder) + QLatin1Char('x'));
        return reportFailure();
    }
    ProgressWindow progress(QStringLiteral("Dokumentdateien verschieben"));
    for (const QString &file : files) {
        const QString target = folderWithSlash(folder) + ExtractFileName(file);
        if (!mayReplace(target, true))
            continue;
        if (!shell::moveFile(file, target, true, progress.callback()))
            return reportFailure();
    }
    return true;
}

bool CopyFolderShell(const QString &source, const QString &dest, bool confirm)
{
    const QString from = folderWithSlash(source);
    const QString to = folderWithSlash(dest);
    bool overwrite = true;
    const QStringList names = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (QFileInfo(to + name).isFile() && !(confirm == false && QFileInfo(from + name).isDir())) {
            overwrite = askYesNo(QStringLiteral("Dateien ersetzen"),
                                 QStringLiteral("Der Ordner \"%1\" enthält bereits Dateien mit diesen Namen.\n"
                                                "Sollen sie ersetzt werden?").arg(dest));
            if (!overwrite)
                return false;
            break;
        }
    }
    ProgressWindow progress(QStringLiteral("Verzeichnis kopieren"));
    return shell::copyFolderContents(from, to, overwrite, !confirm, progress.callback()) || reportFailure();
}

bool DeleteFilesShell(const QStringList &files, bool confirm)
{
    if (files.isEmpty())
        return true;
    if (confirm) {
        const QString text = files.size() == 1
            ? QStringLiteral("Soll \"%1\" in den Papierkorb verschoben werden?").arg(ExtractFileName(files.first()))
            : QStringLiteral("Sollen diese %1 Dateien in den Papierkorb verschoben werden?").arg(files.size());
        if (!askYesNo(QStringLiteral("Dateien löschen"), text))
            return false;
    }
    for (const QString &file : files)
        if (!shell::moveToTrash(file))
            return reportFailure();
    return true;
}

// ---- Folders, names and system information ------------------------------------------

void BrowseForFolder(int, const QString &defaultPath, const QString &title, QString &path)
{
    path = defaultPath;
    if (!widgetApp())
        return;
    // It starts in the given folder, else in the home folder (the root of
    // the user's files), never in the program's working folder.
    QFileDialog dialog(QApplication::activeWindow(), title,
                       !defaultPath.isEmpty() && QFileInfo(defaultPath).isDir() ? defaultPath : QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().first();
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir())
        path = IncludeTrailingPathDelimiter(chosen);
}

void GetWindowsUserName(QString &name) { name = shell::userName(); }

void GetLocalComputerName(QString &name)
{
    const QString host = shell::computerName();
    if (!host.isEmpty())
        name = host;
}

bool IsWindowsNT() { return true; }

void GetUncHostName(const QString &path, QString &host)
{
    host.clear();
    if (!path.startsWith(QLatin1String("\\\\")) && !path.startsWith(QLatin1String("//")))
        return;
    const QChar sep = path.at(0);
    const qsizetype end = path.indexOf(sep, 2);
    if (end >= 0)
        host = path.mid(2, end - 2);
}

void GetFileMachineName(const QString &fileName, QString &machine)
{
    machine.clear();
    const int type = GetDriveTypeOfPath(fileName);
    if (fileName.startsWith(QLatin1String("\\\\")) || fileName.startsWith(QLatin1String("//"))) {
        GetUncHostName(fileName, machine);
        return;
    }
    switch (type) {
    case 1:
        if (fileName.contains(QLatin1String("://")))
            machine = QStringLiteral("Internet");
        break;
    case 4:
        if (const auto m = shell::mountOf(fileName))
            machine = shell::networkServerOf(*m);
        break;
    case 2: case 3: case 5: case 6:
        GetLocalComputerName(machine);
        break;
    default:
        break;
    }
}

void GetProcessorText(QString &text)
{
    const QString model = shell::processorModel();
    if (!model.isEmpty())
        text = model;
    text += QStringLiteral(", %1 Prozessor(en)").arg(shell::processorCount());
}

void GetSpecialFolderPath(int folder, QString &path)
{
    using shell::KnownFolder;
    QString found;
    switch (folder) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: found = shell::knownFolder(KnownFolder::Desktop); break;
    case CSIDL_PROGRAMS: found = shell::knownFolder(KnownFolder::Applications); break;
    case CSIDL_PERSONAL: found = shell::knownFolder(KnownFolder::Documents); break;
    case CSIDL_STARTUP: found = shell::knownFolder(KnownFolder::Autostart); break;
    case CSIDL_TEMPLATES: found = shell::knownFolder(KnownFolder::Templates); break;
    case CSIDL_APPDATA: found = shell::knownFolder(KnownFolder::Config); break;
    case CSIDL_LOCAL_APPDATA: found = shell::knownFolder(KnownFolder::Data); break;
    case CSIDL_INTERNET_CACHE: found = shell::knownFolder(KnownFolder::Cache); break;
    case CSIDL_MYPICTURES: found = shell::knownFolder(KnownFolder::Pictures); break;
    case CSIDL_MYMUSIC: found = shell::knownFolder(KnownFolder::Music); break;
    case CSIDL_MYVIDEO: found = shell::knownFolder(KnownFolder::Videos); break;
    case CSIDL_PROFILE: found = shell::knownFolder(KnownFolder::Home); break;
    default: break;
    }
    if (!found.isEmpty() && QFileInfo(found).isDir())
        path = IncludeTrailingPathDelimiter(found);
}

void GetWindowsDir(QString &folder) { folder = QStringLiteral("/etc"); }
void GetSystemDir(QString &folder) { folder = QStringLiteral("/usr/bin"); }
void GetTempDir(QString &folder) { folder = IncludeTrailingPathDelimiter(QDir::tempPath()); }

void CreateTempFile(QString &fileName)
{
    QString temp;
    GetTempDir(temp);
    QTemporaryFile f(temp + QLatin1String("~XXXXXX.tmp"));
    f.setAutoRemove(false);
    fileName = f.open() ? f.fileName() : QString();
}

// ---- File information and shell services -------------------------------------------

bool GetFileCreationDate(const QString &fileName, TDateTime &date)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    const auto created = shell::fileCreationTime(fileName);
    if (!created)
        return false;
    // Through the old directory-entry form: whole, even seconds.
    QDateTime t = created->toLocalTime();
    const QTime tm = t.time();
    t.setTime(QTime(tm.hour(), tm.minute(), tm.second() & ~1));
    date = DateTimeFromQt(t);
    return true;
}

bool GetFileOwner(const QString &fileName, QString &domain, QString &user)
{
    const auto owner = shell::fileOwner(fileName);
    if (!owner)
        return false;
    user = *owner;
    domain = shell::computerName();
    return true;
}

namespace {

// The type a file is shown by. An address is no file: it is shown as what
// its program opens, a web page or a mail (by its name "https://host/" would
// be a folder, and an address with a query a file of no type).
QString addressTypeName(const QString &address)
{
    return address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive) ? QStringLiteral("message/rfc822")
                                                                             : QStringLiteral("text/html");
}

QMimeType shownTypeOf(const QMimeDatabase &db, const QString &fileName)
{
    if (shell::isAddress(fileName))
        return db.mimeTypeForName(addressTypeName(fileName));
    return db.mimeTypeForFile(fileName, QFileInfo(fileName).isDir() ? QMimeDatabase::MatchDefault
                                                                  : QMimeDatabase::MatchExtension);
}

QIcon iconOfType(const QString &fileName)
{
    QString name, generic;
    if (!FileTypeIconNames(fileName, name, generic))
        return QIcon();
    return FileTypeIconOf(name, generic);
}

QList<QIcon> &imageList()
{
    static QList<QIcon> list;
    return list;
}

} // namespace

bool FileTypeIconNames(const QString &fileName, QString &iconName, QString &genericIconName)
{
    // An address's type is known without the database: its names are kept
    // from one run to the next.
    if (shell::isAddress(fileName)) {
        const shell::MimeIconNames names = shell::mimeIconNames(addressTypeName(fileName));
        iconName = names.icon;
        genericIconName = names.generic;
        return names.known;
    }
    QMimeDatabase db;
    const QMimeType t = shownTypeOf(db, fileName);
    if (!t.isValid())
        return false;
    iconName = t.iconName();
    genericIconName = t.genericIconName();
    return true;
}

QIcon FileTypeIconOf(const QString &iconName, const QString &genericIconName)
{
    QIcon icon = QIcon::fromTheme(iconName);
    if (icon.isNull())
        icon = QIcon::fromTheme(genericIconName);
    return icon;
}

QIcon ExtractFileIcon(const QString &fileName, int iconIndex)
{
    return iconIndex == 0 ? iconOfType(fileName) : QIcon();
}

const QList<QIcon> &SystemImageList() { return imageList(); }

bool GetSystemIconIndex(const QString &fileName, int &index)
{
    static QHash<QString, int> byType;
    QMimeDatabase db;
    const QString type = shownTypeOf(db, fileName).name();
    const auto it = byType.constFind(type);
    if (it != byType.constEnd()) {
        index = *it;
        return true;
    }
    const QIcon icon = iconOfType(fileName);
    if (icon.isNull())
        return false;
    index = int(imageList().size());
    imageList().append(icon);
    byType.insert(type, index);
    return true;
}

void FindAssociatedProgram(const QString &fileName, QString &program)
{
    program = fileName.isEmpty() ? QString() : shell::associatedProgram(fileName);
}

void GetFileTypeName(const QString &fileName, QString &typeName)
{
    typeName = shell::fileTypeDescription(fileName).left(80);
    if (!typeName.isEmpty())
        return;
    const QString ext = ExtractFileExt(ExtractFileName(fileName));
    typeName = ext.size() > 1 ? ext.mid(1) + QLatin1String("-Datei") : QStringLiteral("Datei");
}

void GetFileVersionText(const QString &fileName, bool full, QString &text)
{
    text.clear();
    const auto v = shell::fileVersion(fileName);
    if (!v)
        return;
    text = full ? QStringLiteral("%1.%2.%3.%4").arg(v->major).arg(v->minor).arg(v->release).arg(v->build)
                : QStringLiteral("%1.%2").arg(v->major).arg(v->minor);
}

bool IsFileInUse(const QString &fileName) { return shell::isFileInUse(fileName); }

int GetDriveTypeOfPath(const QString &path)
{
    if (!HasDrive(path))
        return 1;
    QString existing = path;
    while (!existing.isEmpty() && !QFileInfo::exists(existing))
        existing = ExtractFileDir(ExcludeTrailingPathDelimiter(existing));
    return DriveTypeInMountTable(existing.isEmpty() ? QStringLiteral("/") : existing, shell::readMountTable());
}

int DriveTypeInMountTable(const QString &path, const QByteArray &mountTable)
{
    const auto m = shell::mountOfIn(mountTable, path);
    if (!m)
        return 0;
    const QString fs = m->fsType;
    if (shell::isNetworkFileSystem(fs))
        return 4;
    if (fs == QLatin1String("iso9660") || fs == QLatin1String("udf"))
        return 5;
    if (fs == QLatin1String("tmpfs") || fs == QLatin1String("ramfs"))
        return 6;
    if (m->source.startsWith(QLatin1String("/dev/"))) {
        // A partition's disk: /sys/class/block/<partition>/../removable.
        const QString dev = QFileInfo(m->source).canonicalFilePath().mid(5);
        QFile removable(QStringLiteral("/sys/class/block/%1/removable").arg(dev));
        if (!removable.exists())
            removable.setFileName(QStringLiteral("/sys/class/block/%1/../removable").arg(dev));
        if (removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1")
            return 2;
    }
    return 3;
}

bool ShowFilePropertiesDialog(const QString &fileName)
{
    const QFileInfo fi(fileName);
    if (!fi.exists()) {
        MessageDlg(QStringLiteral("Datei \"%1\" nicht gefunden.").arg(fileName), mtError, {mbOK}, 0);
        return false;
    }
    QString type, owner, domain;
    GetFileTypeName(fileName, type);
    GetFileOwner(fileName, domain, owner);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QString text = QStringLiteral("Name: %1\nOrt: %2\nTyp: %3\nGröße: %4 Bytes\nBesitzer: %5\n"
                                        "Geändert: %6")
                             .arg(fi.fileName(), fi.absolutePath(), type, de.toString(fi.size()), owner,
                                  de.toString(fi.lastModified(), QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    ApplicationMessageBox(text, QStringLiteral("Eigenschaften von %1").arg(fi.fileName()),
                          MB_OK | MB_ICONINFORMATION);
    return true;
}

bool ConfirmSystemModal(const QString &caption, const QString &text)
{
    return ApplicationMessageBox(text, caption, MB_OKCANCEL | MB_ICONQUESTION) == mrOk;
}

// ---- Printer, windows and input ---------------------------------------------------------

bool SetWindowsDefaultPrinter(const QString &printerName)
{
    return shell::setDefaultPrinter(printerName);
}

void SetWindowTopMost(QWidget *form, bool onTop)
{
    QWidget *w = form ? form : QApplication::activeWindow();
    if (!w)
        return;
    const bool visible = w->isVisible();
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void OpenOrActivateFile(const QString &fileName)
{
    if (const WindowHandle w = FindWindowOfExe(fileName)) {
        shell::activateWindow(w);   // restores a minimized window, else raises it
        return;
    }
    if (!shell::openWithDesktop(fileName))
        MessageDlg(fileName + QStringLiteral(" kann nicht geöffnet werden: es ist kein Programm dafür eingerichtet."), mtError,
                   TMsgDlgButtons{mbOK}, 0);
}

WindowHandle FindWindowOfExe(const QString &exeName)
{
    return shell::findWindowOfProgram(exeName);
}

bool PostKeyToWindow(WindowHandle window, const QString &exeName, int virtualKey)
{
    if (!window)
        window = FindWindowOfExe(exeName);
    if (!window)
        return false;
    return shell::sendVirtualKey(window, virtualKey, true, true);
}

bool PostKeysToWindow(WindowHandle window, const QString &exeName, const QString &text)
{
    if (!window)
        window = FindWindowOfExe(exeName);
    if (!window)
        return false;
    bool ok = true;
    for (QChar c : text)
        ok = shell::sendVirtualKey(window, c.unicode(), true, true) && ok;
    return ok;
}

void SynthesizeKeyDown(QChar c)
{
    shell::pressKeyForCharacter(c);
}

void PostMouseClick(WindowHandle window, QChar button, QPoint point)
{
    shell::sendMouseClick(window, button, point.x(), point.y());
}

void PlaySoundFile(const QString &fileName)
{
    shell::playSoundFile(fileName);
}
