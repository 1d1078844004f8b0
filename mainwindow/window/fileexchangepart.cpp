// TFileExchangePart (fileexchangepart.h): the file menu's commands around
// the documents of the current search (the export into a file of a format,
// the printed overview, the field-caption files and the full-text update of
// changed files), and documents carried in and out of the database (the
// record import dialog, the file search, the export command with its dialog:
// a new document database, a table, or a file of the grid).
#include "mainwindow/window/fileexchangepart.h"
#include "mainwindow/window/formmain.h"
#include "dbgrid/dbgrid.h"
#include "documents/handling/docexec.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/accessfile.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/shell/desktop.h"
#include "capture/dialogs/exchange/dbimportform.h"
#include "capture/dialogs/exchange/exportgridform.h"
#include "capture/dialogs/exchange/filesearchform.h"
#include "foundation/base/qvfileutil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextFrame>

namespace {

// The database wait cursor for the life of the object.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The overview on paper: on a white page (the grid's HTML has the grey of
// its screen), and a table wider than the paper shrunk to the paper's width
// instead of cut off at its right edge.
void printOverview(QTextDocument &document, QPrinter &printer)
{
    QTextFrameFormat page = document.rootFrame()->frameFormat();
    page.setBackground(Qt::white);
    document.rootFrame()->setFrameFormat(page);
    const qreal paperWidth = printer.width(), paperHeight = printer.height();
    if (paperWidth <= 0 || paperHeight <= 0) {
        document.print(&printer);
        return;
    }
    // The document's pixels are the screen's; printed, its page is scaled
    // to the paper, so only the proportions matter.
    const qreal width = paperWidth * 96.0 / qMax(1, printer.logicalDpiX());
    document.setPageSize(QSizeF(width, width * paperHeight / paperWidth));
    const qreal needed = qMax(document.idealWidth(), document.documentLayout()->documentSize().width());
    if (needed > width)
        document.setPageSize(QSizeF(needed, needed * paperHeight / paperWidth));
    document.print(&printer);
}

} // namespace

TFileExchangePart::TFileExchangePart(TFormMain &window) : m_window(window), m_dm(window.DM()) {}

TFileExchangePart::~TFileExchangePart() = default;

QString TFileExchangePart::ExportGridFile(int format, const QString &fileName, bool exportAll, bool openFile)
{
    static const char *const extensions[] = {"", "", ".htm", ".xml", ".xls", ".txt", ".txt"};
    if (format < 2 || format > 6 || !m_window.DokDBGrid())
        return QString();
    QString file = fileName;
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1String(extensions[format]);
    {
        WaitCursor wait;
        switch (format) {
        case 2: m_window.DokDBGrid()->SaveToHTML(file, exportAll); break;
        case 3: m_window.DokDBGrid()->SaveToXML(file, exportAll); break;
        case 4: m_window.DokDBGrid()->SaveToXLS(file, exportAll); break;
        case 5: m_window.DokDBGrid()->SaveToText(file, exportAll, QStringLiteral("\t"), QString(), QString()); break;
        default: m_window.DokDBGrid()->SaveToText(file, exportAll, QStringLiteral(","), QString(), QString()); break;
        }
    }
    if (openFile)
        ShellExecuteFile(m_dm, QStringLiteral("open"), file, QString(), 5, QString());
    return file;
}

void TFileExchangePart::ActFileDbExportHtmlExecute()
{
    if (!m_window.DokDBGrid() || !m_dm.DokSQL.Active())
        return;
    // A file of this run only, gone when the overview is printed.
    QTemporaryFile html(TempPath + QStringLiteral("~qvpexp-XXXXXX.html"));
    if (!html.open()) {
        MessageDlg(QStringLiteral("Die Übersicht konnte nicht angelegt werden: ") + html.errorString(), mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    html.close();
    {
        WaitCursor wait;
        m_window.DokDBGrid()->SaveToHTML(html.fileName(), true);
    }
    QFile read(html.fileName());
    if (!read.open(QIODevice::ReadOnly)) {
        MessageDlg(QStringLiteral("Die Übersicht konnte nicht gelesen werden: ") + read.errorString(), mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    QTextDocument document;
    document.setHtml(QString::fromUtf8(read.readAll()));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Übersicht"));
    QPrintDialog dialog(&printer, &m_window);
    dialog.setWindowTitle(QStringLiteral("Übersicht drucken"));
    if (ShowModal(dialog) != QDialog::Accepted)
        return;
    WaitCursor wait;
    printOverview(document, printer);
}

void TFileExchangePart::ActFileDbCreateIniExecute()
{
    if (MessageDlg(QStringLiteral("Die Möglichkeit, Datenfelder durch Einträge in der document.ini umzubenennen, ist nur noch "
                                  "aus Kompatibilitätsgründen vorhanden. Verwenden Sie ab der Version 4 bitte im Menü Datei den "
                                  "Eintrag Datenbank-\"Felder definieren\".\rMöchten Sie trotzdem die document.ini bearbeiten?"),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return;
    {
        WaitCursor wait;
        try {
            m_dm.ExportFieldDescriptions();
        } catch (const Exception &e) {
            ShowErrorMessage(e.message(), 0);
        }
    }
    const QString folder = IncludeTrailingPathDelimiter(CurrCfg.DocDbPath);
    ShellExecuteFile(m_dm, QStringLiteral("open"), folder + QStringLiteral("DOCUMENT.ini"), QString(), 1, QString());
    // The description file in the desktop's text editor.
    const QString editor = shell::programOfDesktopFile(shell::defaultApplicationFor(QStringLiteral("text/plain")));
    if (!editor.isEmpty())
        ShellExecuteFile(m_dm, QStringLiteral("open"), editor, QStringList{folder + QStringLiteral("document.fld")}, 1, QString());
    else
        ShellExecuteFile(m_dm, QStringLiteral("open"), folder + QStringLiteral("document.fld"), QString(), 1, QString());
}

void TFileExchangePart::ActFileDbFtiUpdateDocFilesExecute()
{
    if (CurrCfg.FtiCreateMode != 2)
        return;
    if (MessageDlg(QStringLiteral("Aktualisierung des Volltextindex für alle Dokumentdateien, die seit der letzten Indexierung "
                                  "bearbeitet wurden."),
                   mtInformation, TMsgDlgButtons{mbOK, mbCancel}, 0)
        != mrOk)
        return;
    WaitCursor wait;
    m_window.Search().ShowAllDocuments();
    m_dm.UpdateFtiOfAllFiles();
}

void TFileExchangePart::ActFileDbImportExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    {
        TFormDBImport dialog(m_dm, &m_window);
        ShowModal(dialog);
    }
    m_window.Status().SetTableTitle(QStringLiteral("Tabelle"));
    m_window.Status().UpdateDocumentCount();
}

void TFileExchangePart::ActFileDbSearchFilesExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    m_window.Search().ShowAllDocuments();
    {
        TDateiSuchenForm dialog(m_dm, &m_window);
        ShowModal(dialog);
    }
    m_window.Status().UpdateDocumentCount();
    m_dm.ApplyToDoListsToForms();
}

void TFileExchangePart::ActFileDbExportExecute()
{
    if (!PostOrCancelQuery(m_dm.DokSQL, 1))
        return;
    TFormExportGrid dialog(&m_window);
    if (m_window.DokDBGrid()->GetSelectedCount() == 0) {
        dialog.SetExportRange(1);
        dialog.SetExportRangeEnabled(false);
    }
    const int result = ShowModal(dialog);
    m_window.repaint();
    if (result != QDialog::Accepted)
        return;
    const bool exportAll = dialog.ExportRange() == 1;
    const QString fileName = dialog.FileName().trimmed();
    try {
        switch (dialog.Format()) {
        case TFormExportGrid::efQuarvoDatabase: {
            bool done = false;
            {
                const WaitCursor wait;
                done = m_dm.ExportDocumentsToTable(fileName, QString());
            }
            if (!done)
                return;
            // The layout and the field descriptions go with the database.
            QString folder = QFileInfo(fileName).isFile() ? QFileInfo(fileName).absolutePath() : fileName;
            if (!folder.endsWith(u'/'))
                folder += u'/';
            const QString layout = m_dm.DocumentLayoutPath(false);
            if (!layout.isEmpty() && FileExists(layout))
                CopyFileChecked(layout, folder + QStringLiteral("document.lay"), 1, true);
            const QString fields = m_dm.FieldDescriptionFilePath();
            if (!fields.isEmpty() && FileExists(fields))
                CopyFileChecked(fields, folder + QStringLiteral("document.fld"), 1, true);
            break;
        }
        case TFormExportGrid::efTable: {
            const QFileInfo target(fileName);
            bool done = false;
            {
                const WaitCursor wait;
                done = m_dm.ExportDocumentsToTable(target.absolutePath(), target.fileName());
            }
            if (done && dialog.OpenFile())
                ShellExecuteFile(m_dm, QStringLiteral("open"), fileName, QString(), 5, QString());
            break;
        }
        default:
            ExportGridFile(dialog.Format(), fileName, exportAll, dialog.OpenFile());
            break;
        }
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
}
