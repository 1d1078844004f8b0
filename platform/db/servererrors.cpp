#include "servererrors.h"
#include <QStringList>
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

bool serverLoginRefused(const QString &low)
{
    return containsAny(low, {"password authentication failed", "user name and password are not defined",
                             "login failed", "authentication failed"});
}

QString serverCauseText(const QString &low)
{
    if (serverLoginRefused(low))
        return QStringLiteral("Die Anmeldung am Datenbankserver wurde abgelehnt: Benutzername oder Kennwort ist falsch.");
    if (containsAny(low, {"no space left on device", "disk full", "could not extend file", "not enough space"}))
        return QStringLiteral("Der Datenträger des Datenbankservers ist voll: Die Änderung konnte nicht gespeichert werden.");
    if (containsAny(low, {"unable to complete network request", "could not connect to server", "connection refused",
                          "failed to establish a connection", "no route to host", "could not translate host name",
                          "host not found", "name or service not known"}))
        return QStringLiteral("Der Datenbankserver ist nicht erreichbar. Prüfen Sie, ob er läuft und das Netzwerk "
                              "verbunden ist.");
    if (containsAny(low, {"connection rejected by remote interface", "is denied by server administrator",
                          "no pg_hba.conf entry", "too many clients", "too many connections"}))
        return QStringLiteral("Der Datenbankserver hat die Verbindung abgelehnt.");
    if (low.contains(QLatin1String("i/o error")) && low.contains(QLatin1String("\"open\"")))
        return low.contains(QLatin1String("permission denied"))
            ? QStringLiteral("Der Datenbankserver darf die Datenbankdatei nicht öffnen: Zugriff verweigert.")
            : QStringLiteral("Die Datenbank ist auf dem Server nicht vorhanden: Prüfen Sie den Datenbanknamen in der "
                             "Zugriffsdatei.");
    if (low.contains(QLatin1String("database \"")) && low.contains(QLatin1String("does not exist")))
        return QStringLiteral("Die Datenbank ist auf dem Server nicht vorhanden: Prüfen Sie den Datenbanknamen in der "
                              "Zugriffsdatei.");
    if (containsAny(low, {"no such file or directory", "cannot open file", "could not open file"}))
        return QStringLiteral("Eine Datei der Datenbank ist auf dem Server nicht vorhanden.");
    if (containsAny(low, {"data source name not found", "can't open lib", "file not found"}))
        return QStringLiteral("Die ODBC-Datenquelle oder ihr Treiber ist nicht eingerichtet (odbc.ini, odbcinst.ini).");
    if (serverConnectionLost(low))
        return QStringLiteral("Die Verbindung zum Datenbankserver ist abgebrochen; die Änderung wurde nicht "
                              "gespeichert.");
    return {};
}

QString withEngineText(const QString &german, const QString &engineText)
{
    QStringList lines;
    for (QString line : engineText.split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'-'))
            line = line.mid(1).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    if (lines.isEmpty())
        return german;
    return german + QStringLiteral("\n(Meldung der Datenbank: ") + lines.join(QStringLiteral("; ")) + u')';
}
