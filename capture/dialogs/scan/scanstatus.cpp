#include "capture/dialogs/scan/scanstatus.h"

QString ScanStatusText(int status)
{
    static const char *const texts[] = {
        "Erfolg",                        // 0 GOOD
        "Vorgang nicht unterstützt",     // 1 UNSUPPORTED
        "Vorgang abgebrochen",           // 2 CANCELLED
        "Das Gerät ist belegt",          // 3 DEVICE_BUSY
        "Ungültiger Wert",               // 4 INVAL
        "Keine weiteren Daten",          // 5 EOF
        "Dokumenteneinzug blockiert",    // 6 JAMMED
        "Dokumenteneinzug leer",         // 7 NO_DOCS
        "Die Abdeckung des Scanners ist offen",   // 8 COVER_OPEN
        "Fehler bei der Ein-/Ausgabe",   // 9 IO_ERROR
        "Nicht genügend Speicher",       // 10 NO_MEM
        "Zugriff verweigert",            // 11 ACCESS_DENIED
    };
    if (status >= 0 && status < int(std::size(texts)))
        return QString::fromUtf8(texts[status]);
    return QStringLiteral("Unbekannter Scanner-Status %1").arg(status);
}
