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
