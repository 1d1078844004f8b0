#pragma once
// German texts for the failures of a database server's connection (Firebird
// server, SQL servers over ODBC), found in the driver's text.
#include <QString>

// lowText: the engine's and the driver's text in lower case. Empty when the
// error is none of these.
QString serverCauseText(const QString &lowText);
// The server ended the connection or cannot be reached through it any more.
bool serverConnectionLost(const QString &lowText);
