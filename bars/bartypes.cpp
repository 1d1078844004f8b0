#include "bars/bartypes.h"

QString uxBarResString(int id)
{
    switch (id) {
    case 39003: return QStringLiteral("Pro Maske sollte nur ein TuxBarManager vorhanden sein");
    case 39004: return QStringLiteral("TuxBarManager sollte als Eigentümer eine Maske (TCustomForm) haben");
    case 39005: return QStringLiteral("Es sind keine TuxBarManagers verfügbar");
    case 39009: return QStringLiteral("Kann rekursive Unterpunkte nicht erzeugen");
    case 39101: return QStringLiteral("Standard");
    case 39300: return QStringLiteral("&Anpassen...");
    case 39302: return QStringLiteral("Mehr Schaltflächen");
    case 39304: return QStringLiteral("Öffnen (Strg-nach unten)");
    default: return QString();
    }
}
