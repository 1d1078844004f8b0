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
// them before it starts. A copy writes the mark only into a folder that holds
// no database (SyncCopyFolderHoldsDatabase), so a folder without the mark (a
// finished copy, or any other database) is never cleared, also not after a
// copy into it was refused.
//
// The source's protocol lines are the one thing a copy writes outside its
// folder: before it writes them the mark names the moment ("Protokoll ab
// 2026-12-15T19:04:05"), so that the copy after a kill between their commit
// and the mark's removal knows which of the lines are there already. The
// moment stays in the mark through later killed copies until one finishes.
#include <QDateTime>
#include <QString>
#include <memory>

class QLockFile;
class TDatabase;

class TSyncCopyFolderLock
{
public:
    // Takes the lock of folder (created when missing); the mark is not
    // written yet.
    explicit TSyncCopyFolderLock(const QString &folder);
    ~TSyncCopyFolderLock();
    TSyncCopyFolderLock(const TSyncCopyFolderLock &) = delete;
    TSyncCopyFolderLock &operator=(const TSyncCopyFolderLock &) = delete;

    // Another program that runs is copying into the folder now.
    bool Busy() const { return m_busy; }
    // The folder holds what a copy that was killed or failed left.
    bool DeadCopyFound() const { return m_deadCopy; }
    // Writes the mark (when the lock was taken): from now on the folder's
    // tables are this copy's. Only for a folder that holds no database, or
    // one whose killed copy was removed.
    void Begin();
    // The moment from which the killed copies found may have written their
    // protocol lines to the source (invalid when none got that far).
    QDateTime DeadCopyProtocolFrom() const { return m_deadProtocolFrom; }
    // Notes in the mark that the protocol lines are written from now on (or
    // from the killed copies' moment when there is one).
    void ProtocolFrom(const QDateTime &now);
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
    QDateTime m_deadProtocolFrom;
};

// Removes what a killed or failed copy left in folder, whose tables database (connected)
// reaches: the files its rows name below folder/doc, the temporary files of
// copies that were cut off in folder, every table of database, and the tables of
// the application database below folder/appl.
void RemoveDeadSyncCopy(TDatabase &database, const QString &folder);

// The folder holds tables of a database (the document tables database
// reaches, or application tables below folder/appl).
bool SyncCopyFolderHoldsDatabase(TDatabase &database, const QString &folder);
