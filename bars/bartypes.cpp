#include "bars/bartypes.h"

QString uxBarResString(int id)
{
    switch (id) {
    case 39003: return QStringLiteral("Pro Maske sollte nur ein TuxBarManager vorhanden sein");
    case 39004: return QStringLiteral("TuxBarManager sollte als Eigentümer eine Maske (TCustomForm) haben");
    case 39005: return QStringLiteral("Es sind keine TuxBarManagers verfügbar");
    case 39009: return QStringLiteral("Kann rekursive Unterpunkte nicht erzeugen");
    case 39010: return QStringLiteral("Ein Kommandoname kann nicht leer sein. Bitte geben Sie einen Namen an.");
    case 39101: return QStringLiteral("Standard");
    case 39150: return QStringLiteral("&Zurücksetzen");
    case 39151: return QStringLiteral("&Löschen");
    case 39152: return QStringLiteral("&Name:");
    case 39153: return QStringLiteral("&Standard");
    case 39154: return QStringLiteral("Nur &Text (immer)");
    case 39155: return QStringLiteral("Nur Te&xt (in Menüs)");
    case 39156: return QStringLiteral("Symbo&l und Text");
    case 39157: return QStringLiteral("&Gruppierung beginnen");
    case 39158: return QStringLiteral("Sicht&bar");
    case 39159: return QStringLiteral("&Häufig verwendeter Befehl");
    case 39301: return QStringLiteral("&Schaltflächen hinzufügen oder entfernen");
    case 39303: return QStringLiteral("&Symbolleiste zurücksetzen");
    case 39300: return QStringLiteral("&Anpassen...");
    case 39302: return QStringLiteral("Mehr Schaltflächen");
    case 39304: return QStringLiteral("Öffnen (Strg-nach unten)");
    case 39400: return QStringLiteral("Black");
    case 39401: return QStringLiteral("Maroon");
    case 39402: return QStringLiteral("Green");
    case 39403: return QStringLiteral("Olive");
    case 39404: return QStringLiteral("Navy");
    case 39405: return QStringLiteral("Purple");
    case 39406: return QStringLiteral("Teal");
    case 39407: return QStringLiteral("Gray");
    case 39408: return QStringLiteral("Silver");
    case 39409: return QStringLiteral("Red");
    case 39410: return QStringLiteral("Lime");
    case 39411: return QStringLiteral("Yellow");
    case 39412: return QStringLiteral("Blue");
    case 39413: return QStringLiteral("Fuchsia");
    case 39414: return QStringLiteral("Aqua");
    case 39415: return QStringLiteral("White");
    case 39416: return QStringLiteral("(automatic)");
    case 39417: return QStringLiteral("(custom)");
    case 39450: return QStringLiteral("Today");
    case 39451: return QStringLiteral("Clear");
    case 39452: return QStringLiteral("Select the date");
    case 39453: return QStringLiteral("OK");
    case 39454: return QStringLiteral("Cancel");
    case 39455: return QStringLiteral("Select item");
    case 39458: return QStringLiteral("Select item");
    case 39460: return QStringLiteral("Select value");
    case 39461: return QStringLiteral("OK");
    case 39462: return QStringLiteral("Cancel");
    case 39502: return QStringLiteral("You already have an existing DBNavigator button with the same defined style");
    case 39511: return QStringLiteral("DB Navigator");
    case 39512: return QStringLiteral("Do you want to delete the current record?");
    case 39521: return QStringLiteral("First");
    case 39522: return QStringLiteral("Prior");
    case 39523: return QStringLiteral("Next");
    case 39524: return QStringLiteral("Last");
    case 39525: return QStringLiteral("Insert");
    case 39526: return QStringLiteral("Delete");
    case 39527: return QStringLiteral("Edit");
    case 39528: return QStringLiteral("Post");
    case 39529: return QStringLiteral("Cancel");
    case 39530: return QStringLiteral("Refresh");
    default: return QString();
    }
}
