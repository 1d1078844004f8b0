#pragma once
// The users folder of a database: every program connected to the database
// holds a shared lock on the folder's control file and an exclusive lock on a
// file of its own named after the user, computer and process. Exclusive work
// turns the shared lock into an exclusive one, which fails while any other
// program holds its shared lock; while it is held no other program can
// connect. The control file's locks are locks of its open file (a read lock
// shared, a write lock exclusive, which needs the file opened for writing:
// one who may only read the folder cannot lock the others out); the users'
// own files carry flock() locks. Both vanish with a crashed program; the
// files of crashed programs are removed when the users are listed. The users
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
