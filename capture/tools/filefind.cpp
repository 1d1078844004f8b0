#include "capture/tools/filefind.h"
#include "platform/runtime/paths.h"

#include <QCoreApplication>

#include <cerrno>

namespace {

TStringList splitAtSemicolons(const QString &text)
{
    TBrkApart split;
    split.BreakString = QStringLiteral(";");
    split.BaseString = text;
    split.BreakApart();
    return split.StringList();
}

QString joinWithSemicolons(const TStringList &list)
{
    TBrkApart join;
    join.BreakString = QStringLiteral(";");
    join.SetStringList(list);
    join.JoinParts();
    return join.BaseString;
}

} // namespace

TFileFind::TFileFind()
{
    m_matcher.SourceIsFile = true;
}

QString TFileFind::FilePattern() const { return joinWithSemicolons(m_patterns); }
void TFileFind::SetFilePattern(const QString &value) { m_patterns = splitAtSemicolons(value); }
QString TFileFind::StartDir() const { return joinWithSemicolons(m_startDirs); }

void TFileFind::SetStartDir(const QString &value)
{
    m_startDirs.Clear();
    const TStringList folders = splitAtSemicolons(value);
    for (int i = 0; i < folders.Count(); ++i)
        m_startDirs.Add(NormalizeFolder(folders[i]));
}

QString TFileFind::NormalizeFolder(const QString &folder)
{
    QString result = folder;
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}

bool TFileFind::MatchesNamePattern(const QString &name, const QString &pattern)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    return TMatch::MatchWildcard(name, pattern, false);
}

void TFileFind::Execute()
{
    Files.Clear();
    m_sinceEvents.invalidate();
    CancelFileFind = false;
    m_matcher.CaseSensitive = MatchCaseSensitive;
    m_matcher.SetPattern(MatchString);
    for (int d = 0; d < m_startDirs.Count() && !CancelFileFind; ++d) {
        // A relative start folder counts from the working directory as it is now.
        const QString folder = NormalizeFolder(ExpandFileName(m_startDirs[d]));
        for (int p = 0; p < m_patterns.Count() && !CancelFileFind; ++p) {
            m_visited.clear();
            searchFolder(folder, m_patterns[p], true);
        }
    }
}

void TFileFind::SearchFolder(const QString &folder, const QString &pattern)
{
    m_visited.clear();
    searchFolder(NormalizeFolder(folder), pattern, false);
}

bool TFileFind::listed(const shell::FolderEntry &entry) const
{
    if (entry.hidden && !FileType.contains(ftHidden))
        return false;
    switch (entry.kind) {
    case shell::FolderEntry::Folder: return FileType.contains(ftDirectory);
    case shell::FolderEntry::Other: return FileType.contains(ftSystem);
    case shell::FolderEntry::File: return true;
    }
    return false;
}

void TFileFind::searchFolder(const QString &folder, const QString &pattern, bool startFolder)
{
    QVector<shell::FolderEntry> entries;
    QString error;
    int errorNumber = 0;
    if (!shell::listFolder(folder, entries, error, errorNumber, false)) {
        if (errorNumber == EMFILE || errorNumber == ENFILE)
            throw EFileFindOutOfResources(QStringLiteral("Trop de fichiers."));
        if (startFolder)
            throw EFileFindChDir(
                QStringLiteral("Das Verzeichnis \"%1\" kann nicht durchsucht werden: %2").arg(folder, error));
        return;   // a subfolder that cannot be read holds nothing to find
    }
    shell::FolderId id;
    if (!shell::folderId(folder, id) || m_visited.contains(id))
        return;
    m_visited.insert(id);

    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const shell::FolderEntry &entry : entries) {
        if (listed(entry) && MatchesNamePattern(entry.name, pattern)) {
            const QString path = prefix + entry.name;
            if (MatchEnabled && !MatchString.isEmpty()) {
                if (entry.kind == shell::FolderEntry::File) {
                    m_matcher.SetSourceFiles({path});   // a name may hold a ";"
                    if (m_matcher.Execute())
                        Files.Add(path);
                }
            } else {
                Files.Add(path);
            }
        }
        if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= EventPauseMilliseconds) {
            QCoreApplication::processEvents();
            m_sinceEvents.start();
            if (CancelFileFind)
                return;
        }
    }
    if (!Recursive)
        return;
    for (const shell::FolderEntry &entry : entries) {
        if (entry.kind != shell::FolderEntry::Folder || (entry.hidden && !FileType.contains(ftHidden)))
            continue;
        searchFolder(prefix + entry.name, pattern, false);
        if (CancelFileFind)
            return;
    }
}
