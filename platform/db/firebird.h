#pragma once
// Direct calls into the Firebird client library for what the Qt driver cannot
// do: creating a database file (embedded: a plain file path; server:
// "host:path").
#include <QString>

// Creates the database with UTF8 as its default character set. Raises
// EDBEngineError with the server's message when it fails (for example when
// the file exists).
void createFirebirdDatabase(const QString &databaseName, const QString &user, const QString &password,
                            int pageSize = 8192);

// True when the name is a server address ("host:path" or "host/port:path")
// rather than a local file; a drive letter "C:" is no host.
bool isFirebirdServerName(const QString &databaseName);

// The engine's own check of a database (the server's online validation,
// which runs while other programs work on it): the problems it reports, empty
// when the database is sound. Raises EDBEngineError when the check cannot run.
QStringList validateFirebirdDatabase(const QString &databaseName, const QString &user, const QString &password);

// The isolation of the transactions of one connection (the Firebird handle of
// its attachment): level 0 and 1 read committed (Firebird reads no
// uncommitted changes: the last committed version of a row), 2 a snapshot
// (repeatable read). Every transaction the Qt driver starts on that
// attachment, an explicit one or one of a single statement, gets it.
void setFirebirdTransactionIsolation(unsigned attachment, int level);
