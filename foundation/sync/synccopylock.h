#pragma once
// Who is making a synchronisation copy in a folder, and what a copy that was
// killed left there.
//
// A copy holds the lock file ".synccopy.lock" in its folder (program id and
// computer, as QLockFile writes them) while it runs (one left empty by a
// program killed as it made it is taken over, see programlock.h), and keeps the mark
// ".synccopy.unfertig" there from its first table until its access file and
// the source's protocol lines are written. A mark without a running copy is what a copy that was killed or
// failed left: its tables, the files it wrote below "doc" and the application
// tables below "appl" stay behind, and the next copy into that folder removes
// them before it starts. A folder without the mark (a finished copy, or any
// other database) is never cleared.
#include <QString>
#include <memory>

class QLockFile;
class TDatabase;

class TSyncCopyFolderLock
{
public:
    // Takes the lock of folder (created when missing).
    explicit TSyncCopyFolderLock(const QString &folder);
    ~TSyncCopyFolderLock();
    TSyncCopyFolderLock(const TSyncCopyFolderLock &) = delete;
    TSyncCopyFolderLock &operator=(const TSyncCopyFolderLock &) = delete;

    // Another program that runs is copying into the folder now.
    bool Busy() const { return m_busy; }
    // The folder holds what a copy that was killed or failed left.
    bool DeadCopyFound() const { return m_deadCopy; }
    // The copy is whole (access file and protocol lines written): the mark goes.
    void Finished();
    // The program and computer of the copy that holds the lock (when Busy).
    QString Holder() const { return m_holder; }

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_busy = false;
    bool m_deadCopy = false;
    QString m_holder;
    QString m_mark;
};

// Removes what a killed or failed copy left in folder, whose tables database (connected)
// reaches: the files its rows name below folder/doc, the temporary files of
// copies that were cut off in folder, every table of database, and the tables of
// the application database below folder/appl.
void RemoveDeadSyncCopy(TDatabase &database, const QString &folder);
