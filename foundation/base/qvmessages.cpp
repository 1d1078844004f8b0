#include "foundation/base/qvmessages.h"
#include "platform/dialogs/msgdlg.h"

int AskTakeOverWatchedFiles()
{
    return MessageDlg(QStringLiteral("Im überwachten Verzeichnis sind neue Dateien vorhanden. "
                                     "Möchten Sie die Dateien jetzt übernehmen?"),
                      mtWarning, {mbYes, mbNo, mbCancel, mbHelp}, 4002);
}

int ShowIndexUpdateRunning()
{
    return MessageDlg(QStringLiteral("Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund."),
                      mtInformation, {mbOK, mbHelp}, 4509);
}

int AskAssignDocType(const QString &documentName, const QString &docTypeName)
{
    return MessageDlg(QStringLiteral("Möchten Sie dem Dokument \"") + documentName
                          + QStringLiteral("\" wirklich den Dokumenttyp \"") + docTypeName
                          + QStringLiteral("\" zuordnen?"),
                      mtConfirmation, {mbYes, mbNo}, 0);
}

int AskRetryKeyValue(const QString &keyName, const QString &reason)
{
    return MessageDlg(QStringLiteral("Der Schlüsselwert für \"") + keyName
                          + QStringLiteral("\" konnte nicht ermittelt werden:") + QLatin1Char('\r') + reason,
                      mtError, {mbCancel, mbRetry, mbHelp}, 90006);
}

int WarnFileCopyMoveFailed(const QString &fileName)
{
    return MessageDlg(QLatin1Char('"') + fileName + QLatin1Char('"')
                          + QStringLiteral(" konnte nicht kopiert/verschoben werden. "
                                           "Schließen Sie bitte die Datei, wenn sie noch geöffnet ist."),
                      mtWarning, {mbOK, mbCancel}, 0);
}

int AskRenameInvalidFileName(const QString &fileName, const QString &validFileName)
{
    return MessageDlg(QStringLiteral("Der Dateiname: \"") + fileName
                          + QStringLiteral("\" enthält ungültige Zeichen. Soll die Datei in \"") + validFileName
                          + QStringLiteral("\" umbenannt werden?"),
                      mtWarning, {mbYes, mbNo, mbCancel}, 0);
}
