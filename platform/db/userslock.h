#pragma once
// The users folder of a database: every program connected to the database
// holds an exclusive lock on a file of its own named after the user, computer
// and process, and then a shared lock on the folder's control file. Exclusive
// work turns the shared lock into an exclusive one; while it is held no other
// program can connect. Where that fails, a read lock is held: when no other
// program has a file of its own, it is not a program of the database's users
// (anyone who can read the control file can lock it for reading), and the
// exclusive work holds the mark file "exclusive.lck" locked for writing
// instead, which every connecting program looks at after taking its shared
// lock. Otherwise the message names the other programs with their process
// numbers. The control file's and the mark's locks are locks of their open
// file (a read lock shared, a write lock exclusive, which needs the file
// opened for writing: one who may only read the folder cannot lock the others
// out); the users' own files carry flock() locks. All vanish with a crashed
// program; the files of crashed programs are removed when the users are
// listed, a mark without its lock when exclusive work begins. The users
// folder and the control file are made as shared as the database folder is
// (its group's and everybody's write right, its group). Databases of one
// program share one entry per folder, so they never lock each other out.
#include <QString>
#include <QStringList>

class TUsersLock
{
public:
    // Connects: raises EDBEngineError DBIERR_LOCKED while another program works
    // exclusively, DBIERR_NETFILEVERSION when the folder cannot be used.
    TUsersLock(const QString &usersFolder, const QString &userName);
    ~TUsersLock();
    TUsersLock(const TUsersLock &) = delete;
    TUsersLock &operator=(const TUsersLock &) = delete;

    void acquireExclusive();   // raises DBIERR_LOCKED when others are connected
    void releaseExclusive();
    bool isExclusive() const { return m_exclusive; }
    QStringList users() const;
    QString folder() const { return m_folder; }

private:
    QString m_folder;
    bool m_exclusive = false;
};
