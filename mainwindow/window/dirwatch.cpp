#include "mainwindow/window/dirwatch.h"
#include "foundation/base/qvfileutil.h"
#include "platform/runtime/inifile.h"
#include "platform/shell/folderwatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTime>

void TDirWatchQueue::Add(const TDirWatchEntry &entry)
{
    const QMutexLocker lock(&m_mutex);
    m_entries.removeIf([&](const TDirWatchEntry &e) { return e.FileName.compare(entry.FileName, Qt::CaseInsensitive) == 0; });
    m_entries.append(entry);
}

std::optional<TDirWatchEntry> TDirWatchQueue::ExtractFirst()
{
    const QMutexLocker lock(&m_mutex);
    if (m_entries.isEmpty())
        return std::nullopt;
    return m_entries.takeFirst();
}

int TDirWatchQueue::Count() const
{
    const QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

QStringList TDirWatchQueue::Paths() const
{
    const QMutexLocker lock(&m_mutex);
    QStringList paths;
    for (const TDirWatchEntry &e : m_entries)
        paths << e.FileName;
    return paths;
}

namespace {

bool isHidden(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.fileName().startsWith(u'.');
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

bool AcceptWatchedFile(const QString &fileName, int operation, const TDirWatchFilter &f)
{
    if (!f.AcceptorMachines.isEmpty()
        && !f.AcceptorMachines.toLower().contains(u'.' + f.ComputerName.toLower() + u'.'))
        return false;
    // A file that is gone passes: its removal may still concern a document.
    const QFileInfo info(fileName);
    if (f.OnlyOwnerFiles && !info.owner().isEmpty() && info.owner().compare(f.UserName, Qt::CaseInsensitive) != 0)
        return false;
    if (isHidden(fileName) || isHidden(info.absolutePath()))
        return false;
    const QString name = info.fileName().toLower();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
    // A file without extension is written "." here, which every list of
    // ignored extensions holds.
    const QString framed = dot < 0 ? QStringLiteral(".") : u'.' + ext + u'.';
    if (!f.IgnoreExt.isEmpty() && f.IgnoreExt.toLower().contains(framed))
        return false;
    for (const QString &pattern : f.Patterns)
        if (!pattern.isEmpty() && WildcardMatch(name, pattern.toLower()))
            return false;
    if (operation == 0 && !f.CurrentDocFile.isEmpty() && IsSameFile(fileName, f.CurrentDocFile))
        return false;
    // A link is judged by its target's type.
    const QString typeExt = info.isSymLink() ? QFileInfo(info.symLinkTarget()).suffix().toLower() : ext;
    if (typeExt == QLatin1String("url"))
        return true;
    return !typeExt.isEmpty() && f.HasDocType && f.HasDocType(typeExt);
}

bool IsInWatchedFolders(const QString &fileName, int operation, const TDirWatchFilter &f)
{
    if (!AcceptWatchedFile(fileName, operation, f))
        return false;
    const QString folder = withSlash(QFileInfo(fileName).absolutePath());
    if (!f.WatchSubTrees)
        return IsSameFile(folder, withSlash(f.Path)) || folder == withSlash(QDir::cleanPath(f.Path));
    if (f.DirList.isEmpty())
        return true;
    for (const QString &entry : f.DirList)
        if (!entry.isEmpty() && folder.startsWith(entry, Qt::CaseInsensitive))
            return true;
    return false;
}

bool IsInWorkTime(double workTime, const QTime &now)
{
    if (workTime < 0)
        return true;
    const int startMinutes = int(workTime);
    const double end = workTime - startMinutes;
    const int minutes = now.hour() * 60 + now.minute();
    const double dayFraction = now.msecsSinceStartOfDay() / 86400000.0;
    return minutes > startMinutes && dayFraction < end;
}

TDirWatchEntry MakeDirWatchEntry(int operation, const QString &macroText, const QString &fileName)
{
    TDirWatchEntry e;
    e.Operation = operation;
    e.FileName = fileName;
    e.Macro = macroText.trimmed();
    if (e.Macro.isEmpty()) {
        e.MacroKind = 0;
    } else if (e.Macro.toUpper().startsWith(QLatin1String("FILE:"))) {
        e.MacroKind = 2;
        e.Macro = e.Macro.mid(5);
    } else {
        e.MacroKind = 1;
    }
    return e;
}

bool HasMacroExtension(const QString &fileName, const QString &execMacroExt)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext.isEmpty() || execMacroExt.isEmpty())
        return false;
    return execMacroExt.toLower().contains(u'.' + ext + u'.');
}

TDirWatchEntry CreateWatchEntry(const QString &fileName, const QString &eventName, int operation,
                                const QString &execMacroExt, const TCustomIniFile *dwMacros)
{
    QString macro;
    if (dwMacros && HasMacroExtension(fileName, execMacroExt))
        macro = dwMacros->ReadString(u'.' + QFileInfo(fileName).suffix().toLower(), eventName, QString());
    return MakeDirWatchEntry(operation, macro, fileName);
}

TDirMon::TDirMon(QObject *owner) : QObject(owner) {}

TDirMon::~TDirMon() = default;

bool TDirMon::Active() const { return m_watcher && m_watcher->isActive(); }

void TDirMon::SetPath(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return;
    const bool wasActive = Active();
    Stop();
    m_path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (wasActive)
        Start();
}

void TDirMon::SetActive(bool active)
{
    if (active)
        Start();
    else
        Stop();
}

void TDirMon::Start()
{
    if (Active())
        return;
    if (m_path.isEmpty())
        throw EDirMonError(QStringLiteral("Verzeichnis nicht vorhanden"));
    auto watcher = std::make_unique<shell::FolderWatcher>(m_path, WatchSubtree, Interval);
    watcher->onEvent = [this](const shell::FolderEvent &e) { dispatch(e); };
    QString error;
    if (!watcher->start(&error))
        throw EDirMonError(error);
    m_watcher = std::move(watcher);
}

void TDirMon::Stop() { m_watcher.reset(); }

QString TDirMon::relative(const QString &path) const
{
    return path.startsWith(m_path + u'/') ? path.mid(m_path.size() + 1) : path;
}

void TDirMon::dispatch(const shell::FolderEvent &e)
{
    switch (e.kind) {
    case shell::FolderEvent::Added:
        if (OnCreated)
            OnCreated(this, relative(e.path));
        break;
    case shell::FolderEvent::Removed:
        if (OnDeleted)
            OnDeleted(this, relative(e.path));
        break;
    case shell::FolderEvent::Modified:
        if (OnModified)
            OnModified(this, relative(e.path));
        break;
    case shell::FolderEvent::Renamed:
        if (OnRenamed)
            OnRenamed(this, relative(e.oldPath), relative(e.path));
        break;
    case shell::FolderEvent::Rescanned:
        if (OnRescanned)
            OnRescanned(this);
        break;
    case shell::FolderEvent::Lost:
        if (OnLost)
            OnLost(this, e.text + QStringLiteral(": ") + e.path);
        break;
    case shell::FolderEvent::BadName:
        if (OnLost)
            OnLost(this, QStringLiteral("Dateiname in ungültiger Kodierung, die Datei bleibt liegen: ") + e.path);
        break;
    }
}
