// The check of the records and their files (see checkrecords.h).
#include "foundation/dialogs/admin/checkrecords.h"
#include "foundation/base/apitools.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/base/qvmessages.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/warten.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"

#include <QApplication>
#include <QFileInfo>

namespace {

enum class TCheckStep { Go, EndLoop, EndCheck };

QString checkFolderOf(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

// Offers the renaming of the file in field; the protocol lines are those of
// a document's file or of a version's. Cancel ends the caller's loop.
TCheckStep offerCleanName(TDModul &dm, int docId, TField &field, TCheckRecordsResult &result, bool version)
{
    const QString name = field.AsString();
    const QString valid = CleanedFileName(name);
    if (valid == name)
        return TCheckStep::Go;
    switch (AskRenameInvalidFileName(name, valid)) {
    case mrYes:
        ++result.Fixed;
        SetFieldFileName(field, valid);
        dm.WriteProtocol(docId, version ? QStringLiteral("Versions-Datei wegen ungültigen Zeichen umbenannt")
                                        : QStringLiteral("Datei wegen ungültigen Zeichen umbenannt"));
        return TCheckStep::Go;
    case mrNo:
        dm.WriteProtocol(docId, version ? QStringLiteral("Versions-Dateiname hat ungültige Zeichen")
                                        : QStringLiteral("Dateiname hat ungültige Zeichen"));
        return TCheckStep::Go;
    default:
        return TCheckStep::EndLoop;
    }
}

} // namespace

bool SetFieldFileName(TField &field, const QString &newName)
{
    const QString oldName = field.AsString();
    if (IsSameFile(oldName, newName))
        return true;
    if (!MoveFileShell(oldName, newName, false))
        return false;
    TDataSet &dataSet = *field.DataSet();
    const bool browsing = dataSet.State() == dsBrowse;
    try {
        if (browsing)
            dataSet.Edit();
        field.setAsString(newName);
        if (browsing)
            dataSet.Post();
    } catch (const Exception &e) {
        // The row keeps the old name: the file goes back to it.
        if (browsing && dataSet.State() != dsBrowse)
            dataSet.Cancel();
        else if (!browsing)
            field.setAsString(oldName);
        if (!MoveFileShell(newName, oldName, false))
            writeErrorLogQuietly(QStringLiteral("\"") + newName + QStringLiteral("\" konnte nicht nach \"") + oldName
                                 + QStringLiteral("\" zurückverschoben werden"));
        ShowErrorMessage(e.message());
        return false;
    }
    return true;
}

QString CleanedFileName(const QString &fileName)
{
    const QString folder = checkFolderOf(fileName);
    const QString name = fileName.mid(folder.size());
    QString cleaned;
    MakeValidFileName(name, false, cleaned);
    if (cleaned == name || cleaned.isEmpty())
        return fileName;
    QString result = folder + cleaned;
    MakeUniqueFileName(result);
    return result;
}

TCheckRecordsResult CheckDocumentRecords(TDModul &dm, QWidget *parent,
                                         const std::function<void(const QStringList &lines)> &runSearch)
{
    TCheckRecordsResult result;
    TQuery &docs = dm.DokSQL;
    TQuery &versions = dm.QueryDocVers;
    {
        TControlsDisabled docsQuiet(docs);
        TControlsDisabled versionsQuiet(versions);
        TWartenForm progress(parent);
        progress.setWindowTitle(QStringLiteral("Datensätze werden geprüft..."));
        progress.SetTopText(QString());
        progress.BtnCancel->hide();
        const int total = docs.RecordCount();
        progress.ProgressBar->setRange(0, total);
        progress.show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = onScopeExit([] { QApplication::restoreOverrideCursor(); });

        bool endCheck = false;
        docs.First();
        while (!docs.Eof() && !endCheck) {
            ++result.Seen;
            progress.SetTopText(QString::number(result.Seen) + QStringLiteral(" von ") + QString::number(total));
            const int docId = docs.FieldByName(QStringLiteral("DOCID"))->AsInteger();
            TField &fileField = *docs.FieldByName(QStringLiteral("FILENAME"));
            const QString typeCode = docs.FieldByName(QStringLiteral("DOCTYPE"))->AsString().left(1).toUpper();
            bool deleted = false;
            if (typeCode == QLatin1String("D") || typeCode == QLatin1String("M")) {
                const QString file = fileField.AsString();
                if (FileExists(file)) {
                    dm.OpenDocVersions(docId);
                    versions.First();
                    while (!versions.Eof()) {
                        const QString versionFile = versions.FieldByName(QStringLiteral("FILENAME"))->AsString();
                        if (FileExists(versionFile)) {
                            versions.Next();
                            continue;
                        }
                        const int answer = MessageDlg(QStringLiteral("Datei: ") + versionFile
                                                          + QStringLiteral(" nicht gefunden. Soll diese Dokumentversion")
                                                          + QStringLiteral(" aus der Datenbank gelöscht werden?"),
                                                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbHelp}, 504);
                        if (answer == mrYes) {
                            dm.WriteProtocol(docId, QStringLiteral("Dokumentversion ")
                                                        + versions.FieldByName(QStringLiteral("DOCVERS"))->AsString()
                                                        + QStringLiteral(" gelöscht. Datei war nicht (mehr) vorhanden"));
                            versions.Delete();
                            ++result.Removed;
                        } else if (answer == mrNo) {
                            result.KeptIds << docId;
                            versions.Next();
                        } else {
                            break;
                        }
                    }
                } else {
                    dm.OpenDocVersions(docId);
                    const int count = versions.RecordCount();
                    const int answer = MessageDlg(
                        QStringLiteral("Datei \"") + file + QStringLiteral("\" nicht gefunden. ") + QStringLiteral("Soll der Datensatz")
                            + (count > 0 ? QStringLiteral(" mit ") + QString::number(count) + QStringLiteral(" Dokumentversion(en)")
                                         : QString())
                            + QStringLiteral(" gelöscht werden?"),
                        mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel, mbHelp}, 504);
                    if (answer == mrYes) {
                        try {
                            docs.Delete();
                            deleted = true;
                            ++result.Removed;
                        } catch (const Exception &e) {
                            ShowErrorMessage(e.message());
                        }
                    } else if (answer == mrNo) {
                        result.KeptIds << docId;
                    } else {
                        endCheck = true;
                    }
                }
            }
            if (!deleted && !endCheck && FileExists(fileField.AsString())) {
                if (offerCleanName(dm, docId, fileField, result, false) == TCheckStep::EndLoop) {
                    endCheck = true;
                } else {
                    dm.OpenDocVersions(docId);
                    for (versions.First(); !versions.Eof(); versions.Next())
                        if (offerCleanName(dm, docId, *versions.FieldByName(QStringLiteral("FILENAME")), result, true)
                            == TCheckStep::EndLoop)
                            break;
                }
            }
            if (!deleted && !endCheck)
                docs.Next();
            progress.StepProgress();
            QCoreApplication::processEvents();
        }
        progress.close();
    }

    if (result.Removed + result.Fixed == 0) {
        ShowMessage(QString::number(result.Seen) + QStringLiteral(" Datensätze überprüft."));
    } else {
        const QString removed = QString::number(result.Removed);
        const QString fixed = QString::number(result.Fixed);
        ShowMessage(QString::number(result.Seen) + QStringLiteral(" Hauptdatensätze überprüft, \n") + removed
                    + QStringLiteral(" Haupt- oder Versions- Datensätze gelöscht\n") + fixed
                    + QStringLiteral(" Dokumentdateien umbenannt"));
        writeErrorLogQuietly(QStringLiteral("Dateiverknüpfungen geprüft: ") + QString::number(result.Seen)
                             + QStringLiteral(" Hauptdatensätze überprüft, ") + removed
                             + QStringLiteral(" Haupt- oder Versions- Datensätze gelöscht, ") + fixed
                             + QStringLiteral(" Dokumentdateien umbenannt."));
    }
    if (!result.KeptIds.isEmpty()
        && MessageDlg(QStringLiteral("Es wird jetzt eine Abfrage nach allen fehlerhaften Datensätzen erstellt, die nicht "
                                     "gelöscht wurden."),
                      mtInformation, mbOKCancel, 0)
               == mrOk
        && runSearch) {
        QStringList ids;
        for (int id : std::as_const(result.KeptIds))
            ids << QString::number(id);
        runSearch({QStringLiteral("SELECT *"), QStringLiteral("FROM DOCUMENT"),
                   QStringLiteral("WHERE DOCID in (") + ids.join(u',') + u')'});
    }
    return result;
}
