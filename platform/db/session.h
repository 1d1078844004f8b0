#pragma once
// The engine session: the net and private folders, the databases opened in it
// (found by their alias, the database name), the driver list with each driver's
// default parameters, and the login prompt hook.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDatabase;

class TSession
{
public:
    TSession() = default;
    ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    static TSession &Default();

    // Folders. Setting a folder that does not exist raises EDBEngineError 10018.
    QString NetFileDir() const { return m_netFileDir; }
    void setNetFileDir(const QString &folder);
    QString PrivateDir() const { return m_privateDir; }
    void setPrivateDir(const QString &folder);

    // "STANDARD", "INTRBASE" and "ODBC" when Qt's driver for it is there.
    QStringList GetDriverNames() const;
    // Default parameters of a driver, "NAME=value" each.
    QStringList GetDriverParams(const QString &driverName) const;
    // Database names (aliases) of the databases of this session.
    QStringList GetAliasNames() const;
    TDatabase *FindDatabase(const QString &databaseName) const;
    // Closes every database of the session.
    void Close();

    // Asked when a database with LoginPrompt opens and has no OnLogin of its
    // own: fills in "USER NAME" and "PASSWORD" of the list; false cancels.
    std::function<bool(TDatabase &db, QStringList &loginParams)> OnLogin;

    // The user name the users folder lists (default: the login name).
    QString UserName() const;
    void setUserName(const QString &name) { m_userName = name; }

private:
    friend class TDatabase;
    QList<TDatabase *> m_databases;
    QString m_netFileDir;
    QString m_privateDir;
    QString m_userName;
};
