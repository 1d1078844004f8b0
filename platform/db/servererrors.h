#pragma once
// German texts for the failures of a database server's connection (Firebird
// server, SQL servers over ODBC), found in the driver's text.
#include <QString>

// lowText: the engine's and the driver's text in lower case. Empty when the
// error is none of these. Known: no server, wrong user or password, the
// connection refused, no such database or file, a full disk, an ODBC data
// source not set up, the connection lost.
QString serverCauseText(const QString &lowText);
// The server refused the user name or the password.
bool serverLoginRefused(const QString &lowText);
// The server ended the connection or cannot be reached through it any more.
bool serverConnectionLost(const QString &lowText);
// The German text with the engine's own text after it (its lines joined,
// without Firebird's leading "-"), for the user who must report it.
QString withEngineText(const QString &german, const QString &engineText);
