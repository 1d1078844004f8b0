#include "capture/dialogs/cad/routeimport.h"
#include "capture/dialogs/cad/cadhost.h"
#include "capture/dialogs/cad/routeinfofiles.h"
#include "capture/tools/filefind.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/warten.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"
#include <QScopedValueRollback>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace {

bool routeImportHasWindows()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The files of the start folder in the order of their full paths.
QStringList findRouteFiles(const QString &startFolder, bool &cancelled)
{
    std::unique_ptr<THinweisForm> notice;
    if (routeImportHasWindows()) {
        notice = std::make_unique<THinweisForm>();
        notice->ShowFileListNotice(startFolder);
        notice->BtnCancel->setEnabled(false);
    }
    TFileFind find;
    find.Recursive = true;
    find.SetStartDir(startFolder);
    find.SetFilePattern(QStringLiteral("*.dwg;*.dwf;*.pdf"));
    find.Execute();
    cancelled = find.CancelFileFind;
    if (notice)
        notice->HinweisLabel->setText(QStringLiteral("Sortiere Dateien..."));
    QStringList files = find.Files.toQStringList();
    std::sort(files.begin(), files.end());
    return files;
}

// The word file of a route file from its index file (an existing one is
// kept when there are no words).
void writeRouteWordFile(const QString &file)
{
    const QFileInfo info(file);
    const QString indexFile = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".idx");
    QString words = QStringLiteral(".");
    if (QFileInfo(indexFile).isFile()) {
        TStringList ignored;
        ReadDrawingIndexFile(indexFile, ignored, words);
    }
    const QString wordFile = file + QStringLiteral(".qvfti");
    if (words != u".")
        WriteBinaryFile(wordFile, words.toUtf8());
    else if (!QFileInfo::exists(wordFile))
        WriteBinaryFile(wordFile, QByteArray());
}

} // namespace

int TraAusImportFiles(TDModul &dm, const QString &startFolder)
{
    if (!QFileInfo(startFolder).isDir())
        throw Exception(QStringLiteral("TraAusImportFiles: Startverzeichnis \"%1\" nicht vorhanden").arg(startFolder));
    TCadHost *const window = TCadHostScope::Current();
    const QString dwgType = dm.TypeNameByExtension(QStringLiteral("dwg"));
    const QString dwfType = dm.TypeNameByExtension(QStringLiteral("dwf"));
    const QString pdfType = dm.TypeNameByExtension(QStringLiteral("pdf"));
    const QStringList intro{
        QStringLiteral("Import vorhandener dwg-, pdf- und dwf-Dateien für Trassenauskunft."),
        QStringLiteral("Checkliste:"),
        QStringLiteral("- Attributvorgaben: \"Importieren - Feldwerte\""),
        QStringLiteral("- Volltextindex über Dateien später aktivieren"),
        QStringLiteral("- Volltextindex: dwf+pdf in Liste zu indexierende Dateien"),
        QStringLiteral("Anwendungen:"),
        QStringLiteral("- DWG: ") + dwgType,
        QStringLiteral("- DWF: ") + dwfType,
        QStringLiteral("- PDF: ") + pdfType,
    };
    if (MessageDlg(intro.join(u'\r'), mtInformation, mbOKCancel, 0) != mrOk)
        return 0;

    // No indexing while importing; a step that fails or is cancelled gives
    // the old mode back, a finished import hands mode 2 over.
    const quint8 oldMode = CurrCfg.FtiCreateMode;
    CurrCfg.FtiCreateMode = 0;
    auto restoreMode = onScopeExit([oldMode] { CurrCfg.FtiCreateMode = oldMode; });
    AdminCfg.LoadAllRecords = false;
    if (window) {
        window->UpdateGridOptions();
        window->SetTableCaption(QStringLiteral("Tabelle"));
    }
    DBEditMode = dmNew;

    bool searchCancelled = false;
    const QStringList files = findRouteFiles(startFolder, searchCancelled);
    if (searchCancelled)
        return 0;
    const int total = int(files.size());

    std::unique_ptr<TWartenForm> progress;
    if (routeImportHasWindows()) {
        progress = std::make_unique<TWartenForm>();
        progress->ProgressBar->setRange(0, total);
        progress->LabelTop->setVisible(true);
        progress->LabelBottom->setVisible(true);
        progress->BtnCancel->setVisible(true);
    }
    // The grid leaves its data source while the rest is taken without the editor.
    bool detached = false;
    const auto attachAgain = onScopeExit([window, &detached] {
        if (detached && window)
            window->AttachGrid(true);
    });

    TQuery &doc = dm.DokSQL;
    // The editor offers OK, Verwerfen, Alle übernehmen and Abbrechen.
    const QScopedValueRollback takeOverButtons(dm.RecordEditorTakeOverButtons, true);
    int count = 0;
    bool takeAll = false;
    bool cancelled = false;
    for (int n = 0; n < total && !(progress && progress->Cancelled); ++n) {
        const QString &file = files.at(n);
        if (progress) {
            progress->SetTopText(QStringLiteral("Datei %1 von %2").arg(n + 1).arg(total));
            progress->SetBottomFileName(file);
            QCoreApplication::processEvents();
        }
        try {
            doc.Append();
            dm.ApplyImportDefaultFields(file);
            writeRouteWordFile(file);
            const QString extension = QFileInfo(file).suffix().toLower();
            const QString type = extension == u"dwg" ? dwgType : extension == u"dwf" ? dwfType : pdfType;
            doc.FieldByName(QStringLiteral("APPLNAME"))->setAsString(type);
            doc.FieldByName(QStringLiteral("FILENAME"))->setAsString(file);
            dm.InitDocumentDates(file);
            const int answer = takeAll || !dm.Host().HasRecordEditor() ? mrAll : dm.Host().ShowRecordEditor(dmNew, doc);
            if (answer == mrOk || answer == mrAll) {
                doc.Post();
                dm.WriteProtocol(doc.FieldByName(QStringLiteral("DOCID"))->AsInteger(),
                                 QStringLiteral("TraAus: Dokument durch automatische Indexierung importiert"));
                ++count;
                if (answer == mrAll && !takeAll) {
                    takeAll = true;
                    if (progress)
                        progress->show();
                    if (window) {
                        window->AttachGrid(false);
                        detached = true;
                    }
                }
            } else {
                doc.Cancel();
                if (answer != mrNo) {
                    cancelled = true;
                    break;
                }
            }
        } catch (const std::exception &e) {
            Beep();
            if (doc.State() != dsBrowse)
                doc.Cancel();
            writeErrorLogQuietly(QStringLiteral("TraAusImportExistingFiles: ") + file + u'\r' + QString(20, u' ')
                                 + QString::fromUtf8(e.what()));
        }
        if (progress)
            progress->StepProgress();
    }
    if (progress && progress->Cancelled)
        cancelled = true;
    progress.reset();
    ShowMessage(QStringLiteral("%1 Dokumente von %2 gefundenen übernommen").arg(count).arg(total));
    restoreMode.dismiss();
    CurrCfg.FtiCreateMode = 2;
    if (!cancelled && window)
        window->ShowFullTextOptions();
    return count;
}
