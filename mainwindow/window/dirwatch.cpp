#include "mainwindow/window/dirwatch.h"
#include "foundation/base/qvfileutil.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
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
    if (!f.IgnoreExt.isEmpty() && f.IgnoreExt.toLower().contains(u'.' + ext + u'.'))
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

TDirMonitor::TDirMonitor(const QString &folder, bool subTrees, QObject *parent)
    : QObject(parent), m_folder(QDir::cleanPath(folder)), m_subTrees(subTrees)
{
}

TDirMonitor::~TDirMonitor() = default;

bool TDirMonitor::Start(QString *error)
{
    if (!QFileInfo(m_folder).isDir()) {
        if (error)
            *error = QStringLiteral("Verzeichnis nicht vorhanden");
        return false;
    }
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &f) { folderChanged(f); });
    watchFolder(m_folder, false);
    if (!m_watcher->directories().contains(m_folder)) {
        if (error)
            *error = QStringLiteral("Das Verzeichnis kann nicht überwacht werden.");
        return false;
    }
    return true;
}

void TDirMonitor::watchFolder(const QString &folder, bool reportFiles)
{
    if (m_watcher->directories().contains(folder) || !m_watcher->addPath(folder))
        return;
    const QDir dir(folder);
    QSet<QString> &known = m_known[folder];
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        known.insert(name);
        if (reportFiles && OnAdded)
            OnAdded(dir.filePath(name));
    }
    if (m_subTrees)
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            watchFolder(dir.filePath(sub), reportFiles);
}

void TDirMonitor::folderChanged(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        m_known.remove(folder);
        return;
    }
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    const QSet<QString> now(names.cbegin(), names.cend());
    QSet<QString> &known = m_known[folder];
    const QSet<QString> gone = known - now;
    for (const QString &name : names)
        if (!known.contains(name)) {
            known.insert(name);
            if (OnAdded)
                OnAdded(dir.filePath(name));
        }
    for (const QString &name : gone) {
        known.remove(name);
        if (OnRemoved)
            OnRemoved(dir.filePath(name));
    }
    // A new subfolder is watched, and the files it already holds are new.
    if (m_subTrees)
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            watchFolder(dir.filePath(sub), true);
}
