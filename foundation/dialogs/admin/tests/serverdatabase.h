#pragma once
// Whether a database on a server opens now: the laptop's copy is worked on
// while the office's server is down and synchronised once it is back
// (test_laptopcopy.cpp, app/tests/test_program.cpp).
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/runtime/exception.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

// The database of that driver and parameters ("NAME=value" lines) opens now.
inline bool serverDatabaseOpens(const QString &driverName, const QStringList &params)
{
    TSession session;
    TDatabase probe(&session);
    probe.DriverName = driverName;
    probe.Params = params;
    try {
        probe.Open();
    } catch (const Exception &) {
        return false;
    }
    probe.Close();
    return true;
}

// Waits until the database opens (its server came back), at most ms.
inline bool waitUntilServerDatabaseOpens(const QString &driverName, const QStringList &params, int ms)
{
    QDeadlineTimer back(ms);
    while (!serverDatabaseOpens(driverName, params)) {
        if (back.hasExpired())
            return false;
        QThread::msleep(500);
    }
    return true;
}
