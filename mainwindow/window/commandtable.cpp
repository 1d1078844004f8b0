#include "mainwindow/window/commandtable.h"

#include <QKeySequence>
#include <utility>

QKeyCombination CommandKey(const char *shortCut)
{
    const QLatin1StringView text(shortCut);
    QLatin1StringView rest = text;
    Qt::KeyboardModifiers modifiers;
    for (bool more = true; more;) {
        more = false;
        for (const auto &[name, modifier] : {std::pair{QLatin1StringView("Ctrl+"), Qt::ControlModifier},
                                             std::pair{QLatin1StringView("Shift+"), Qt::ShiftModifier},
                                             std::pair{QLatin1StringView("Alt+"), Qt::AltModifier}})
            if (rest.startsWith(name) && rest.size() > name.size()) {
                modifiers |= modifier;
                rest = rest.sliced(name.size());
                more = true;
            }
    }
    int key = 0;
    const char first = rest.isEmpty() ? 0 : rest.front().toLatin1();
    if (rest.size() == 1 && ((first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9'))) {
        key = first;   // Qt's codes of letters and digits are their ASCII codes
    } else if (rest == QLatin1StringView("Del")) {
        key = Qt::Key_Delete;
    } else if (rest.size() >= 2 && rest.size() <= 3 && first == 'F') {
        bool ok = false;
        const int n = QString(rest.sliced(1)).toInt(&ok);
        if (ok && n >= 1 && n <= 24 && rest.at(1) != QLatin1Char('0'))
            key = Qt::Key_F1 + n - 1;
    }
    if (!key)
        return QKeySequence(QString(text))[0];
    return QKeyCombination(modifiers, Qt::Key(key));
}

QString NotYetAvailableHint(const QString &hint)
{
    return hint + QStringLiteral(" (noch nicht verfügbar)");
}

// Every command of the main window, by category in the order of the action
// list: name, category, caption, shortcut, help context, short and long hint,
// what enables it, and whether it is checked at start.
const std::vector<TCommandDef> &MainCommandTable()
{
    static const std::vector<TCommandDef> table{
        {"ActFileDBNew", "MenuFile", "&Neu...", "", 12000, "Neue Datenbank erstellen", "Neue Datenbank erstellen", erAlways, false},
        {"ActFileDbOpen", "MenuFile", "Datenbank Ö&ffnen...", "", 514, "Datenbank öffnen", "Datenbank öffnen", erAlways, false},
        {"ActFileDbClose", "MenuFile", "&Schließen", "", 500, "Dokumentdatenbank schließen", "Dokumentdatenbank schließen", erDocDBConnected, false},
        {"ActFileDbInfo", "MenuFile", "&Information", "", 500, "Information", "Informationen zur geöffneten Datenbank", erAlways, false},
        {"ActFileDbImport", "MenuFile", "&Importieren...", "", 5001, "Importieren", "Datensätze aus anderen Datenbanken importieren", erDocQueryActive, false},
        {"ActFileDbExport", "MenuFile", "&Exportieren...", "", 120, "Exportieren...", "Dokumentdatenbank exportieren", erDocQueryActive, false},
        {"ActFileDbExportHtml", "MenuFile", "Übersicht &drucken", "", 515, "Übersicht drucken", "Dokumenttabelle mit Browser drucken", erDocQueryActive, false},
        {"ActFileDbSearchFiles", "MenuFile", "&Durchsuchen...", "", 1001, "Durchsuchen", "Bestehende Dokumente übernehmen", erDocQueryActive, false},
        {"ActFileDbCheckFiles", "MenuFile", "Verknüpfungen &prüfen", "", 500, "Datensätze prüfen", "Datensätze ohne zugehörige Dokumente aufspüren", erDocQueryActive, false},
        {"ActFileDbRepair", "MenuFile", "&Datenbankpflege...", "", 5500, "Datenbanken prüfen und komprimieren", "Datenbanken prüfen und komprimieren", erDocQueryActive, false},
        {"ActFileDbCreateIni", "MenuFile", "INI-Datei erzeugen", "", 0, "Erzeugt eine INI-Datei mit Einstellungen für die geöffnete Dokumentdatenbank", "Erzeugt eine INI-Datei mit Einstellungen für die geöffnete Dokumentdatenbank", erDocQueryActive, false},
        {"ActFileExecute", "MenuFile", "&Ausführen...", "", 503, "Ausführen", "Anwendungsprogramm starten", erAlways, false},
        {"ActFileExit", "MenuFile", "&Beenden         Alt+F4", "", 509, "Beenden", "Quarvo beenden", erAlways, false},
        {"ActFileDbProperties", "MenuFile", "Eigenschaf&ten...", "", 500, "Datenbank-Eigenschaften bearbeiten", "Datenbank-Eigenschaften bearbeiten", erFileDbProperties, false},
        {"ActFileDBFields", "MenuFile", "&Felder definieren...", "", 8000, "Datenbankfelder definieren", "Datenbankfelder definieren", erDocQueryActive, false},
        {"ActFileDbChangeFilePath", "MenuFile", "Dateipfade &ändern...", "", 5400, "Ändert die Verzeichnisse der Dokumentdateien", "Ändert die Verzeichnisse der Dokumentdateien", erDocQueryActive, false},
        {"ActFileDbMatch", "MenuFile", "S&ynchronisieren...", "", 5600, "Datenbank abgleichen", "Datenbank abgleichen", erDocQueryActive, false},
        {"ActFileDbFtiUpdateDocFiles", "MenuFile", "Volltextindex aktualisieren...", "", 0, "Volltextindex der Dokumentdateien bei Bedarf aktualisieren", "Volltextindex der Dokumentdateien bei Bedarf aktualisieren", erFtiUpdateDocFiles, false},
        {"ActDocNewDefault", "MenuDoc", "&Neues Dokument...", "Ctrl+N", 1001, "Neues Dokument", "Neues Dokument mit Standardvorbelegung erstellen", erDocQueryBrowseMode, false},
        {"ActDocNewEmpty", "MenuDoc", "&Leerer Datensatz...", "", 1001, "Neues Dokument mit leerem Datensatz", "Neues Dokument mit leerem Datensatz", erDocQueryBrowseMode, false},
        {"ActDocNewCopy", "MenuDoc", "&Kopie erstellen...", "Ctrl+K", 1001, "Dokument&kopie", "Verwendet das aktuelle Dokument", erDocDbSelected, false},
        {"ActDocNewCaptureURL", "MenuDoc", "Web-Browser", "", 1021, "Internetadresse vom Browser übernehmen", "Internetadresse vom Browser übernehmen", erDocQueryBrowseMode, false},
        {"ActDocNewScan", "MenuDoc", "Scannen", "", 1022, "Dokument einscannen", "Dokument einscannen", erDocQueryBrowseMode, false},
        {"ActDocNewScanSelect", "MenuDoc", "Quelle wählen...", "", 0, "Scanner-Quelle wählen", "Scanner-Quelle wählen", erAlways, false},
        {"ActDocExplorer", "MenuDoc", "&Drag&&Drop", "", 1001, "Drag&Drop", "Dateien aus dem Explorer in den Quarvo kopieren", erAlways, false},
        {"ActDocOpen", "MenuDoc", "Ö&ffnen", "Ctrl+O", 511, "Dokument öffnen", "Das markierte Dokument öffnen", erDocDbSelected, false},
        {"ActDocOpenWith", "MenuDoc", "Öffnen &mit...", "Ctrl+M", 1805, "Öffnen mit", "Dokument mit anderer Anwendung öffnen", erDocType, false},
        {"ActDocSendTo", "MenuDoc", "&Senden an andere...", "", 1520, "Senden an", "Dokumentdatei kopieren", erDocType, false},
        {"ActDocSendToEMail", "MenuDoc", "Senden an EMail-Empfänger", "", 1520, "Senden an EMail-Empfänger", "Dokumentdatei per EMail senden", erDocType, false},
        {"ActDocSendToEMailNewDoc", "MenuDoc", "Mit neue EMail senden", "", 1520, "Mit neue EMail senden", "Dokumentdatei per EMail senden und neue EMail übernehmen", erAlways, false},
        {"ActDocSendToDisk", "MenuDoc", "Senden an Diskette (&A)", "", 1520, "Dokumentdatei auf Diskette kopieren", "Dokumentdatei auf Diskette kopieren", erDocType, false},
        {"ActDocEditDB", "MenuDoc", "E&igenschaften...", "Ctrl+D", 1000, "Eigenschaften", "Datensatz bearbeiten", erDocDbSelectedOne, false},
        {"ActDocPreview", "MenuDoc", "&Vorschau", "Ctrl+R", 510, "Vorschau", "Dokument in die Vorschau laden", erDocType, false},
        {"ActDocPrint", "MenuDoc", "&Drucken...", "Ctrl+P", 513, "Drucken", "Markiertes Dokument drucken", erDocPrint, false},
        {"ActDocDelete", "MenuDoc", "&Löschen", "Ctrl+Del", 304, "Dokument löschen", "Löscht den markierten Dokumentdatensatz", erDocDelete, false},
        {"ActDocDefaultEntries", "MenuDoc", "&Feldstandardwerte...", "", 1002, "Feldstandardwerte", "Vorbelegung für neue Dokument-Datensätze", erDocQueryActive, false},
        {"ActDocApiShowPropDlg", "MenuDoc", "Datei-Eigenschaften", "", 0, "Datei-Eigenschaften", "Zeigt den Windows-Eigenschaftendialog der Datei", erDocDbSelected, false},
        {"ActDocVersNew", "DocVersion", "Version &archivieren...", "", 2200, "Archiviert den aktuellen Versionsstand des Dokumentes", "Archiviert den aktuellen Versionsstand des Dokumentes", erDocType, false},
        {"ActDocVersPreview", "DocVersion", "&Vorschau", "", 510, "Vorschau", "Vorschau", erVersions, false},
        {"ActDocVersDelete", "DocVersion", "&Löschen", "", 304, "Dokumentversion löschen", "Dokumentversion löschen", erVersions, false},
        {"ActDocVersEditDB", "DocVersion", "E&igenschaften...", "", 2210, "Eigenschaften", "Datensatz bearbeiten", erVersions, false},
        {"ActDocVersOpen", "DocVersion", "Ö&ffnen", "", 2211, "Dokumentversion öffnen", "Dokumentversion öffnen", erVersions, false},
        {"ActAutoCadNewDrawing", "MenuAutoCAD", "Neue &Zeichnung...", "", 3001, "Neue Zeichnung erstellen", "Neue Zeichnung erstellen", erDocQueryActive, false},
        {"ActAutoCadNewBlock", "MenuAutoCAD", "Neues &Bauteil...", "", 3001, "Neues Bauteil erstellen", "Neues Bauteil erstellen", erDocQueryActive, false},
        {"ActAutoCadExecuteCadPrg", "MenuAutoCAD", "Auto&CAD", "", 3005, "AutoCAD starten", "AutoCAD starten", erMenuOpening, false},
        {"ActAutoCadExecuteAssist", "MenuAutoCAD", "AutoCAD &einrichten...", "", 3006, "Startet den Assistenten für die AutoCAD-Konfiguration", "Startet den Assistenten für die AutoCAD-Konfiguration", erAlways, false},
        {"ActMegaCadExport", "MenuMegaCAD", "Exportieren...", "", 3004, "DXF/DWG-Datei erstellen", "DXF/DWG-Datei erstellen", erMenuOpening, false},
        {"ActMegaCadImport", "MenuMegaCAD", "Importieren", "", 3003, "DXF,DWG-Datei einlesen", "DXF,DWG-Datei einlesen", erDocQueryActive, false},
        {"ActMegaCadExecuteCadPrg", "MenuMegaCAD", "MegaCAD", "", 3005, "MegaCAD starten", "MegaCAD starten", erAlways, false},
        {"ActMegaCadExecutePlotPrg", "MenuMegaCAD", "Plotprogramm", "", 3005, "Plotprogramm starten", "Plotprogramm starten", erAlways, false},
        {"ActMegaCadExecuteConverter", "MenuMegaCAD", "Konvertierer", "", 3005, "DXF/DWG Konvertierungsprogramm starten", "DXF/DWG Konvertierungsprogramm starten", erAlways, false},
        {"ActMegaCadSelectVersion", "MenuMegaCAD", "Version wählen...", "", 0, "MegaCAD-Version wählen", "MegaCAD-Version wählen", erAlways, false},
        {"ActMegaCadNewDrawing", "MenuMegaCAD", "Neue &Zeichnung...", "", 3001, "Neue Zeichnung erstellen", "Neue Zeichnung erstellen", erDocQueryActive, false},
        {"ActMegaCadNewMacro", "MenuMegaCAD", "Neues &Makro...", "", 3002, "Neues Makro erstellen", "Neues Makro erstellen", erDocQueryActive, false},
        {"ActMegaCadExecuteAssist", "MenuMegaCAD", "MegaCAD &einrichten...", "", 3006, "Startet den Assistenten für die MegaCAD-Konfiguration", "Startet den Assistenten für die MegaCAD-Konfiguration", erAlways, false},
        {"ActMegaCadOpenMenu", "MenuMegaCAD", "", "", 0, "", "", erAlways, false},
        {"ActEditCut", "Bearbeiten", "&Ausschneiden", "Ctrl+X", 303, "Ausschneiden", "Verschiebt den markierten Text in die Zwischenablage", erOwnHandler, false},
        {"ActEditCopy", "Bearbeiten", "&Kopieren", "Ctrl+C", 302, "Kopieren", "Kopiert den markierten Text in die Zwischenablage", erOwnHandler, false},
        {"ActEditPaste", "Bearbeiten", "&Einfügen", "Ctrl+V", 301, "Einfügen", "Fügt den Inhalt der Zwischenablage ein", erOwnHandler, false},
        {"ActEditDelete", "Bearbeiten", "&Löschen", "", 304, "Löschen", "Löscht den markierten Text bzw. die Datensätze", erOwnHandler, false},
        {"ActEditSelectAll", "Bearbeiten", "Alles &markieren", "", 305, "Alles markieren", "Markiert den gesamten Text", erOwnHandler, false},
        {"ActEditReplaceValues", "Bearbeiten", "Erse&tzen...", "", 320, "Felder der aktuellen Suche ersetzen", "Felder der aktuellen Suche ersetzen", erEditingAllowed, false},
        {"ActSearchExecute", "MenuSearch", "&Suchen", "Ctrl+S", 1500, "Suchen", "Suche nach Dokumenten ausführen", erSearchExecute, false},
        {"ActSearchLock", "MenuSearch", "&Permanent", "", 1921, "Permanent", "Schaltfläche Suche permanent gedrückt", erDocDBConnected, false},
        {"ActSearchCurrent", "MenuSearch", "Aktue&lle Suche", "Ctrl+E", 523, "Aktuelle Suche", "Auf die aktuelle Suche umschalten", erDocDBConnected, false},
        {"ActSearchAll", "MenuSearch", "&Alle suchen", "Ctrl+A", 522, "Alle suchen", "Auf die Suche nach allen Dokumenten umschalten", erDocDBConnected, false},
        {"ActSearchClearEdits", "MenuSearch", "Suchbegriffe löschen", "", 526, "Suchbegriffe löschen", "Löscht den Text aller Suchfelder, ohne eine neue Abfrage zu starten", erAlways, false},
        {"ActSearchReset", "MenuSearch", "&Zurücksetzen", "", 524, "Zurücksetzen", "Suchbegriffe löschen und alle Dokumente zeigen", erDocDBConnected, false},
        {"ActSearchOthers", "MenuSearch", "Er&weitert...", "", 1030, "Erweiterte Suche...", "Nach beliebigen Dokumentbeschreibungen suchen", erDocDBConnected, false},
        {"ActSearchDefineSQL", "MenuSearch", "S&QL-Abfrage...", "", 525, "SQL-Abfrage", "Erweiterte Suche nach SQL-Standard", erDocDBConnected, false},
        {"ActSearchSQLExecute", "MenuSearch", "&Abfrage ausführen...", "", 1032, "Abfrage ausführen", "Gespeicherte SQL-Abfrage ausführen", erDocDBConnected, false},
        {"ActSearchSQLSetMenu", "MenuSearch", "&Menü belegen...", "", 1032, "Menü belegen", "Diese Menü mit häufigen Abfragen belegen", erAlways, false},
        {"ActSearchLastSearch", "MenuSearch", "Le&tzte Suche", "", 0, "Zeigt das Ergebnis der letzten Suche", "Zeigt das Ergebnis der letzten Suche", erDocQueryActive, false},
        {"ActSearchFulltextIndex", "MenuSearch", "Volltext&index...", "Ctrl+I", 0, "Suche im Volltextindex", "Suche im Volltextindex", erDocDBConnected, false},
        {"ActViewGridNormal", "MenuView", "&Tabelle", "", 601, "Tabelle", "Ansicht als Tabelle", erDocQueryActive, false},
        {"ActViewGridCtrl", "MenuView", "&Grafische Tabelle", "", 602, "Grafische Tabelle", "Ansicht als Tabelle mit Grafik", erDocQueryActive, true},
        {"ActViewGridFree", "MenuView", "&Großanzeige", "", 603, "Großanzeige", "Ansicht in Großanzeige", erDocQueryActive, false},
        {"ActViewGridEditing", "MenuView", "Tabelle &editieren", "", 604, "Tabelle editieren", "Daten direkt in der Tabelle bearbeiten", erEditingAllowed, false},
        {"ActViewShowGroupPanel", "MenuView", "&Gruppieren", "", 610, "Gruppieren", "Dokumente per Drag&&Drop gruppieren", erDocQueryActive, false},
        {"ActViewEndGrouping", "MenuView", "Gruppierung &zurücksetzen", "", 613, "Gruppierung zurücksetzen", "Gruppierung zurücksetzen", erDocQueryActive, false},
        {"ActViewFullCollapse", "MenuView", "Knoten &schließen", "", 612, "Knoten schließen", "Alle Baumknoten schließen", erDocQueryActive, false},
        {"ActViewFullExpand", "MenuView", "&Knoten öffnen", "", 611, "Knoten öffnen", "Alle Baumknoten öffnen", erDocQueryActive, false},
        {"ActViewGridColCustomiz", "MenuView", "Spalten &hinzufügen...", "", 605, "Spalten hinzufügen...", "Spalten in der Dokumenttabelle hinzufügen oder entfernen", erDocQueryActive, false},
        {"ActViewToDo", "MenuView", "Aufgaben", "", 0, "Aufgaben", "Öffnet die Listen der Aufgaben (Tätigkeiten)", erDocQueryActive, false},
        {"ActViewShowProjectNav", "MenuView", "Projekt&navigator", "", 1511, "Projektnavigator ein-, ausblenden", "Projektnavigator ein-, ausblenden", erDocQueryActive, false},
        {"ActViewShowDBSelect", "MenuView", "&Datenbankauswahl", "", 0, "Datenbank-Auswahlliste ein-, ausblenden", "Datenbank-Auswahlliste ein-, ausblenden", erDocQueryActive, false},
        {"ActOptionsChoiceLists", "MenuOptions", "Auswahl&listen...", "", 531, "Auswahllisten", "Projekte, Gruppen und Statuseigenschaften definieren", erAlways, false},
        {"ActOptionsApplication", "MenuOptions", "Dokument&typ...", "", 205, "Dokumenttyp", "Programme registrieren", erAlways, false},
        {"ActOptionsAssist", "MenuOptions", "A&ssistent...", "", 1976, "Assistent", "Einrichtungs-Assistenten starten", erAlways, false},
        {"ActOptionsExBarReset", "MenuOptions", "Menüs zurücksetzen", "", 538, "Menüs zurücksetzen", "Läd die Standard-Einstellungen für die Menüs", erDocQueryActive, false},
        {"ActOptionsExBarCustomizing", "MenuOptions", "Menüs anpassen...", "", 537, "Menüs anpassen...", "Menüs anpassen...", erAlways, false},
        {"ActOptionsExBarColorBtn", "MenuOptions", "Farbige Symbole", "", 1925, "Die Symbole der Schaltflächen und Menüs ist farbig oder dezent darstellen", "Die Symbole der Schaltflächen und Menüs ist farbig oder dezent darstellen", erAlways, true},
        {"ActOptionsLayout_SearchFields", "MenuOptions", "Primäre Suchfelder", "", 536, "Primäre Suchfelder", "Layout der primären Suchfelder bearbeiten", erDocQueryActive, false},
        {"ActOptionsLayout_DocGridFree", "MenuOptions", "Tabelle Großanzeige", "", 536, "Tabelle Großanzeige", "Layout der Tabellen- Großanzeige bearbeiten", erDocQueryActive, false},
        {"ActOptionsLayout_DBEditDefault", "MenuOptions", "Eigenschaften - Hauptfenster", "", 536, "Eigenschaften - Hauptfenster", "Layout des Eigenschaften-Fensters bearbeiten", erDocQueryActive, false},
        {"ActOptionsLayout_DBEditDrawing", "MenuOptions", "Eigenschaften - Zeichnung", "", 536, "Eigenschaften - Zeichnung", "Layout der Seite Zeichnung im Fenster Datensatzeigenschaften bearbeiten", erDocQueryActive, false},
        {"ActOptionsLayout_DBEditEditing", "MenuOptions", "Eigenschaften - Bearbeitung", "", 536, "Eigenschaften - Bearbeitung", "Layout der Seite Bearbeitung im Fenster Datensatzeigenschaften bearbeiten", erDocQueryActive, false},
        {"ActOptionsLayout_DBEditOther", "MenuOptions", "Eigenschaften - Weitere", "", 536, "Eigenschaften - Weitere", "Layout der Seite Weitere im Fenster Datensatzeigenschaften bearbeiten", erDocQueryActive, false},
        {"ActOptionsUpdateLayoutFile", "MenuOptions", "Layout aktualisieren...", "", 536, "Layoutdatei neu erstellen", "Layoutdatei neu erstellen", erDocQueryActive, false},
        {"ActOptionsLoadLayout", "MenuOptions", "Layout laden...", "", 535, "Layout laden...", "Layout laden...", erDocQueryActive, false},
        {"ActAdminLogin", "Administrator", "&Administrator...", "", 21, "Administrator", "Administrator-Anmeldung", erAlways, false},
        {"ActAdminPreferences", "Administrator", "Ad&min Einstellungen...", "", 532, "Admin Einstellungen", "Globale Programmeinstellungen, Optionen", erAlways, false},
        {"ActAdminQvAPI", "Administrator", "A&PI-Befehl", "", 20200, "QV API- Befehl eingeben", "QV API- Befehl eingeben", erAlways, false},
        {"ActAdminShowErrorLog", "Administrator", "Lo&gdatei öffnen", "", 1983, "Fehler-Logdatei öffnen", "Fehler-Logdatei öffnen", erMenuOpening, false},
        {"ActAdminTestMode", "Administrator", "System-Testmodus", "", 0, "Programm-Testmodus aktivieren", "Programm-Testmodus aktivieren", erAlways, false},
        {"ActAdminInfoFTI", "Administrator", "Info Volltextindex", "", 0, "Zeigt die Wörter im Volltextindex des aktuellen Dokumentes", "Zeigt die Wörter im Volltextindex des aktuellen Dokumentes", erDocDbSelected, false},
        {"ActAdminOpenIni", "Administrator", "INI-Datei öffnen", "", 0, "Öffnet die Datei admin.ini", "Öffnet die Datei admin.ini", erAlways, false},
        {"ActAdminReloadIni", "Administrator", "INI erneut einlesen", "", 0, "admini.ini erneut einlesen", "admini.ini erneut einlesen", erAlways, false},
        {"ActAdminCorvane", "Administrator", "Corvane", "", 0, "Information Corvane", "Information Corvane", erOwnHandler, false},
        {"ActHelpContents", "Hilfe", "&Hilfethemen", "", 540, "Inhalt", "Hilfe zum Quarvo", erAlways, false},
        {"ActHelpContextHelp", "Hilfe", "&Direkthilfe", "Shift+F1", 106, "Direkthilfe", "Direkthilfe", erAlways, false},
        {"ActHelpToSearch", "Hilfe", "&Suchfunktionen", "", 540, "Suchfunktionen", "Einführung: Quarvo Suchfunktionen", erAlways, false},
        {"ActHelpAdmin", "Hilfe", "Administrator-&Hilfe", "", 540, "Administratorhilfe", "Administratorhilfe", erAlways, false},
        {"ActHelpAbout", "Hilfe", "In&fo", "", 545, "Info", "Info über Quarvo", erAlways, false},
        {"ActHelpWebHome", "Hilfe", "Homepage", "", 0, "", "", erAlways, false},
        {"ActHelpWebOrder", "Hilfe", "Online-&Shop", "", 5320, "Internet: Preisliste und Bestellformular", "Internet: Preisliste und Bestellformular", erAlways, false},
        {"ActHelpWebUpdate", "Hilfe", "Software-&Update", "", 5302, "Internet: Aktuelle Version laden (Servicepack)", "Internet: Aktuelle Version laden (Servicepack)", erAlways, false},
        {"ActHelpWebSupportMail", "Hilfe", "Su&pportanfrage", "", 5301, "Internet: Support- Anfrage per EMail senden", "Internet: Support- Anfrage per EMail senden", erAlways, false},
        {"ActHelpWebSupportSeiten", "Hilfe", "Supp&ortseiten", "", 5303, "Internet: Supportseiten im Browser öffnen", "Internet: Supportseiten im Browser öffnen", erAlways, false},
    };
    return table;
}
