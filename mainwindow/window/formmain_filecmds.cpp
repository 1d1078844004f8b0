// The file menu's commands around the documents of the current search: the
// export into a file of a format, the printed overview, the field-caption
// files and the full-text update of changed files.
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

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextDocument>

namespace {

// The database wait cursor for the life of the object.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

void TFormMain::bindFileActions(const std::function<void(const char *, std::function<void()>)> &on)
{
    on("ActFileDbExportHtml", [this] { ActFileDbExportHtmlExecute(); });
    on("ActFileDbCreateIni", [this] { ActFileDbCreateIniExecute(); });
    on("ActFileDbFtiUpdateDocFiles", [this] { ActFileDbFtiUpdateDocFilesExecute(); });
}

QString TFormMain::ExportGridFile(int format, const QString &fileName, bool exportAll, bool openFile)
{
    static const char *const extensions[] = {"", "", ".htm", ".xml", ".xls", ".txt", ".txt"};
    if (format < 2 || format > 6 || !m_grid)
        return QString();
    QString file = fileName;
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1String(extensions[format]);
    {
        WaitCursor wait;
        switch (format) {
        case 2: m_grid->SaveToHTML(file, exportAll); break;
        case 3: m_grid->SaveToXML(file, exportAll); break;
        case 4: m_grid->SaveToXLS(file, exportAll); break;
        case 5: m_grid->SaveToText(file, exportAll, QStringLiteral("\t"), QString(), QString()); break;
        default: m_grid->SaveToText(file, exportAll, QStringLiteral(","), QString(), QString()); break;
        }
    }
    if (openFile)
        ShellExecuteFile(m_dm, QStringLiteral("open"), file, QString(), 5, QString());
    return file;
}

void TFormMain::ActFileDbExportHtmlExecute()
{
    if (!m_grid || !m_dm.DokSQL.Active())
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
        m_grid->SaveToHTML(html.fileName(), true);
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
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Übersicht drucken"));
    if (ShowModal(dialog) != QDialog::Accepted)
        return;
    WaitCursor wait;
    document.print(&printer);
}

void TFormMain::ActFileDbCreateIniExecute()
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

void TFormMain::ActFileDbFtiUpdateDocFilesExecute()
{
    if (CurrCfg.FtiCreateMode != 2)
        return;
    if (MessageDlg(QStringLiteral("Aktualisierung des Volltextindex für alle Dokumentdateien, die seit der letzten Indexierung "
                                  "bearbeitet wurden."),
                   mtInformation, TMsgDlgButtons{mbOK, mbCancel}, 0)
        != mrOk)
        return;
    WaitCursor wait;
    ShowAllDocuments();
    m_dm.UpdateFtiOfAllFiles();
}
