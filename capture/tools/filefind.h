#pragma once
// TFileFind: finds files below several start folders by several name patterns
// ("*.pdf;*.doc"), optionally only files whose content contains a text. The
// search walks by absolute paths and never changes the process's working
// directory; a folder reached again through a symbolic link (same device and
// inode) is not searched twice, so link loops end.
#include "capture/tools/brkapart.h"
#include "capture/tools/match.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "platform/shell/folderlist.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>

class EFileFind : public Exception
{
public:
    using Exception::Exception;
};
// A start folder cannot be entered.
class EFileFindChDir : public EFileFind
{
public:
    using EFileFind::EFileFind;
};
// The system has no file handles left.
class EFileFindOutOfResources : public EFileFind
{
public:
    using EFileFind::EFileFind;
};

// Extra kinds of entries to list besides plain files. On this system: hidden
// entries are those whose name starts with "."; ftSystem stands for special
// files (devices, pipes, sockets); ftReadOnly and ftArchive never narrow the
// listing (such files are listed anyway) and there are no volume labels.
enum TFileTypeItem { ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive, ftNormal };
using TFileType = QSet<TFileTypeItem>;

class TFileFind
{
public:
    TFileFind();

    QString FilePattern() const;              // the patterns joined with ";"
    void SetFilePattern(const QString &value);
    QString StartDir() const;                 // the folders joined with ";"
    void SetStartDir(const QString &value);
    TFileType FileType{ftNormal};
    bool Recursive = true;
    bool MatchEnabled = false;
    QString MatchString;
    bool MatchCaseSensitive = false;
    bool CancelFileFind = false;              // set from an event handler to stop a search
    int ThreadPriority = 0;                   // kept, the search runs on the caller's thread

    // The full paths found by the last search.
    TStringList Files;

    // Searches every start folder by every pattern. Pending events run at the
    // first entry and then every EventPauseMilliseconds of the walk, so a
    // cancel button can set CancelFileFind. A start folder
    // that cannot be read raises EFileFindChDir (the results so far stay).
    void Execute();
    // One pattern in folder (an absolute path) and, with Recursive, below it.
    void SearchFolder(const QString &folder, const QString &pattern);

    static constexpr int EventPauseMilliseconds = 20;

    // Without a trailing "/" unless the folder is the root "/".
    static QString NormalizeFolder(const QString &folder);
    // Whether a file name matches a name pattern ("*.*" matches every name).
    static bool MatchesNamePattern(const QString &name, const QString &pattern);

private:
    void searchFolder(const QString &folder, const QString &pattern, bool startFolder);
    bool listed(const shell::FolderEntry &entry) const;

    TStringList m_patterns;
    TStringList m_startDirs;
    TMatch m_matcher;
    QSet<shell::FolderId> m_visited;
    // Pending events (a cancel button) run every few milliseconds of the walk.
    QElapsedTimer m_sinceEvents;
};
