#include "servererrors.h"
#include <initializer_list>

namespace {

bool containsAny(const QString &text, std::initializer_list<const char *> parts)
{
    for (const char *p : parts)
        if (text.contains(QLatin1String(p)))
            return true;
    return false;
}

} // namespace

bool serverConnectionLost(const QString &low)
{
    return containsAny(low, {"connection lost", "connection shutdown", "server closed the connection unexpectedly",
                             "error writing data to the connection", "error reading data from the connection",
                             "terminating connection", "no connection to the server", "could not send data to server"});
}

QString serverCauseText(const QString &low)
{
    if (containsAny(low, {"password authentication failed", "user name and password are not defined",
                          "login failed", "authentication failed"}))
        return QStringLiteral("Die Anmeldung am Datenbankserver wurde abgelehnt: Benutzername oder Kennwort ist falsch.");
    if (containsAny(low, {"unable to complete network request", "could not connect to server", "connection refused",
                          "failed to establish a connection", "no route to host"}))
        return QStringLiteral("Der Datenbankserver ist nicht erreichbar. Prüfen Sie, ob er läuft und das Netzwerk "
                              "verbunden ist.");
    if (serverConnectionLost(low))
        return QStringLiteral("Die Verbindung zum Datenbankserver ist abgebrochen; die Änderung wurde nicht "
                              "gespeichert.");
    return {};
}
