#pragma once
// The engine's handle of the SQLite connection opened last: a database keeps
// its connection to itself, and the tests' databases are closed after each
// test, so this is the connection of the database the test opened last.
#include "platform/db/sqlitefuncs.h"

#include <QSqlDatabase>
#include <QStringList>
#include <sqlite3.h>

inline sqlite3 *newestSqliteConnection()
{
    sqlite3 *out = nullptr;
    int newest = -1;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase c = QSqlDatabase::database(name, false);
        const int number = name.startsWith(QLatin1String("qvdb_")) ? name.mid(5).toInt() : -1;
        if (c.isOpen() && c.driverName() == QLatin1String("QSQLITE") && number > newest) {
            newest = number;
            out = sqliteHandle(c);
        }
    }
    return out;
}
