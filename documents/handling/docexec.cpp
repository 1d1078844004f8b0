#include "documents/handling/docexec.h"
#include "documents/handling/docmacros.h"
#include "documents/handling/doccommands.h"
#include "documents/handling/docfile.h"
#include "documents/placeholders/appexec.h"
#include "documents/placeholders/macroexpand.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/base/regtool.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/shell/desktop.h"
#include "platform/shell/process.h"
#include <QDir>
#include <QFileInfo>

bool FtiRefreshPending = false;

namespace {


QString text(const TDataSet &table, const QString &column)
{
    const TField *f = table.FindField(column);
    return f ? f->AsString() : QString();
}

QChar firstLetter(const QString &s)
{
    return s.isEmpty() ? QChar(u' ') : s.at(0).toUpper();
}

bool flag(const TDataSet &table, const QString &column)
{
    const QString t = text(table, column).trimmed().toUpper();
    return t == u"T" || t == u"TRUE" || t == u"1";
}

QString withAdminText(const QString &message)
{
    return message + u'\n' + AdminCfg.ErrorMessage;
}

void execErrorBox(const QString &message)
{
    MessageDlg(withAdminText(message), mtError, TMsgDlgButtons{mbOK}, 0);
}

void notAvailable(const QString &what)
{
    MessageDlg(withAdminText(what + QStringLiteral(" steht hier nicht zur Verfügung.")), mtInformation, TMsgDlgButtons{mbOK}, 0);
}

bool isVerb(const QString &verb, const char *name)
{
    return verb.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
}

// The protocol names a verb as the document type's dialog does.
QString verbCaption(const QString &verb)
{
    const struct { const char *verb, *caption; } captions[] = {
        {"open", "Öffnen"}, {"print", "Drucken"}, {"new", "Neu"}, {"preview", "Vorschau"}};
    for (const auto &c : captions)
        if (isVerb(verb, c.verb))
            return QString::fromUtf8(c.caption);
    return verb;
}

int showCommand(TDModul &dm)
{
    const int sw = text(dm.ApplTable, QStringLiteral("SW_SHOW")).toInt();
    return sw >= 1 && sw <= 3 ? sw : 1;
}

// How long after its start a program that ends with an error is taken as
// one that could not open the document.
constexpr int EarlyFailureMs = 5000;

QString exitWords(int exitCode)
{
    return exitCode < 0 ? QStringLiteral("durch ein Signal") : QStringLiteral("mit dem Fehlercode %1").arg(exitCode);
}

// A program (or the desktop's opener) that ends with an error right after
// its start is told of: otherwise the document would just not appear.
shell::EarlyFailureWatch watchStart(const QString &program, const QString &fileName, bool opener)
{
    const QFileInfo started(fileName);
    const bool viaDesktop = opener && !(started.isFile() && started.isExecutable());
    return {EarlyFailureMs, [program = viaDesktop || !opener ? program : fileName, fileName, viaDesktop](int exitCode) {
                QString message;
                if (viaDesktop) {
                    message = QStringLiteral("Die Datei %1 konnte nicht geöffnet werden: das Öffnen über den Desktop "
                                             "(xdg-open) endete %2, kein Programm nimmt sie an.")
                                  .arg(fileName, exitWords(exitCode));
                    const QFileInfo file(fileName);
                    if (file.isFile() && file.size() == 0)
                        message += QStringLiteral("\nDie Datei ist leer; der Desktop erkennt ihren Typ an ihrem Inhalt und "
                                                  "findet für eine leere Datei kein Programm. Geben Sie dem Dokumenttyp eine "
                                                  "Vorlage oder ein Programm.");
                } else {
                    message = QStringLiteral("Das Programm %1 hat sich gleich nach dem Start %2 beendet; die Datei %3 "
                                             "ist damit nicht geöffnet.")
                                  .arg(program, exitWords(exitCode), fileName);
                }
                execErrorBox(message);
            }};
}

// Starts program with exactly these arguments, never through a shell.
int startProgramWith(const QString &program, const QStringList &arguments)
{
    const shell::ProcessStart started = shell::startCommandLine(shell::joinCommandArguments(QStringList{program} + arguments));
    if (started.pid <= 0)
        return started.error;
    shell::releaseProcess(started.pid, watchStart(program, arguments.value(0), false));
    return 42;
}

} // namespace

QStringList &RecentDocuments()
{
    static QStringList list;
    return list;
}

void AddToRecentDocuments(TDModul &dm, int docId)
{
    const TDataSet &doc = dm.DokSQL;
    QString name = text(doc, QStringLiteral("NAME"));
    if (name.isEmpty())
        name = QFileInfo(dm.GetDocFileName()).fileName();
    const QString entry = QString::number(docId) + QStringLiteral(": ") + name;
    if (TExecutorHost *host = TExecutorHostScope::Current())
        host->EnableReopenMenu();
    QStringList &list = RecentDocuments();
    if (list.contains(entry))
        list.removeAll(entry);
    else if (list.size() >= 10)
        list.removeFirst();
    list.append(entry);
}

int ShellExecuteFile(TDModul &dm, const QString &verb, const QString &fileName, const QString &parameters, int showCmd,
                     const QString &folder)
{
    // The parameter is one argument, as the double quotes a blank once gave it said.
    return ShellExecuteFile(dm, verb, fileName, parameters.isEmpty() ? QStringList() : QStringList{parameters}, showCmd,
                            folder);
}

int ShellExecuteFile(TDModul &dm, const QString &verb, const QString &fileName, const QStringList &arguments, int showCmd,
                     const QString &folder)
{
    if (fileName.isEmpty()) {
        execErrorBox(QStringLiteral("Datei nicht gefunden: "));
        return 2;
    }
    if (flag(dm.ApplTable, QStringLiteral("CHANGEDIR"))) {
        const QString programFolder = QFileInfo(dm.GetExistingFileField(dm.ApplTable, QStringLiteral("APPLEXE"))).absolutePath();
        if (!QDir::setCurrent(programFolder))
            throw EInOutError(QStringLiteral("E/A-Fehler: Verzeichnis nicht gefunden (") + programFolder + u')');
    }
    const QString shellVerb = isVerb(verb, "new") ? QStringLiteral("open") : verb;
    Q_UNUSED(showCmd);
    QString savedDir;
    if (!folder.isEmpty()) {
        savedDir = QDir::currentPath();
        QDir::setCurrent(folder);
    }
    QString failure;
    const int code = arguments.isEmpty()
                         ? shell::shellOpen(shellVerb, fileName, &failure, watchStart(QString(), fileName, true))
                         : startProgramWith(fileName, arguments);
    if (!savedDir.isEmpty())
        QDir::setCurrent(savedDir);
    if (code > 32)
        return code;
    const bool print = isVerb(shellVerb, "print") && arguments.isEmpty();
    const bool address = shell::isAddress(fileName);
    QString message;
    switch (code) {
    case shell::ShellOpenRefused:
        message = QStringLiteral("Das Dokument ") + fileName + QStringLiteral(" konnte nicht gedruckt werden.\n")
            + (failure.contains(QStringLiteral("No default destination"), Qt::CaseInsensitive)
                   ? QStringLiteral("Es ist kein Drucker eingerichtet (kein Standarddrucker).")
                   : QStringLiteral("Das Drucksystem (CUPS) meldet: ") + failure);
        break;
    case 0: message = QStringLiteral("Zu wenig Arbeitsspeicher"); break;
    case 2: message = QStringLiteral("Die Datei ") + fileName + QStringLiteral(" (oder eine ihrer Komponenten) wurde nicht gefunden."); break;
    case 3: message = QStringLiteral("Verzeichnis nicht gefunden"); break;
    case 5: message = QStringLiteral("Zugriff verweigert"); break;
    case 11: message = QStringLiteral("Ungültige oder defekte Anwendung"); break;
    case 31: {
        const QString applExe = text(dm.ApplTable, QStringLiteral("APPLEXE"));
        if (arguments.isEmpty() && !applExe.isEmpty() && QFileInfo(applExe).isFile())
            return ShellExecuteFile(dm, verb, applExe, fileName, showCmd, folder);
        if (print && address)
            message = QStringLiteral("Die Internetadresse ") + fileName
                + QStringLiteral(" kann nicht gedruckt werden. Öffnen Sie sie und drucken Sie sie aus dem Internetbrowser.");
        else if (print)
            message = QStringLiteral("Das Dokument ") + fileName
                + QStringLiteral(" kann nicht gedruckt werden: das Druckprogramm lp (Paket cups-client) ist nicht installiert.");
        else if (address)
            message = QStringLiteral("Für die Internetadresse ") + fileName
                + QStringLiteral(" ist kein Programm (Internetbrowser) eingerichtet.");
        else
            message = QStringLiteral("Der Datei ") + fileName + QStringLiteral(" ist keine Anwendung zugeordnet");
        break;
    }
    default: message = QStringLiteral("ShellExecute, Fehlercode ") + QString::number(code); break;
    }
    ShowErrorMessage(message);
    return code;
}

bool StartDocumentFile(TDModul &dm, const QString &fileName, const QString &verb)
{
    CurrDocFileName = fileName;
    if (isVerb(verb, "preview")) {
        ShowDocumentPreview(dm, fileName);
        return true;
    }
    switch (firstLetter(text(dm.ApplTable, QStringLiteral("EXECUTEMODE"))).unicode()) {
    case u'C': {
        QString quoted;
        QuoteIfBlank(fileName, quoted);
        return ExecuteCommand(dm, quoted, verb);
    }
    case u'O':
        return ShellExecuteFile(dm, verb, fileName, QString(), showCommand(dm), QString()) > 32;
    case u'S':
        return ShellExecuteFile(dm, verb, dm.GetExistingFileField(dm.ApplTable, QStringLiteral("APPLEXE")), fileName,
                                showCommand(dm), QString())
            > 32;
    default:
        MessageDlg(withAdminText(QStringLiteral("Unbekannter Startmodus der Anwendung.")).left(188), mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
}

bool ExecuteDocument(TDModul &dm, int docId, const QString &verb)
{
    InstallDocumentMacroFunctions(&dm);
    if (docId > 0) {
        if (!dm.GotoDocument(docId)) {
            execErrorBox(QStringLiteral("Der angeforderte Datensatz ") + QString::number(docId) + QStringLiteral(" wurde nicht gefunden."));
            return false;
        }
        if (!dm.LocateDocumentType())
            return false;
        if (isVerb(verb, "open")) {
            AddToRecentDocuments(dm, docId);
            dm.UpdateEditDate();
        }
    }
    const bool isNew = isVerb(verb, "new");
    const QString docType = text(dm.ApplTable, QStringLiteral("DOCTYPE"));
    // Whether the document reached its program or viewer: only then does the
    // protocol say it was opened.
    bool opened = false;
    switch (firstLetter(docType).unicode()) {
    case u'D':
        if (!isNew || CreateDocumentFile(dm))
            opened = StartDocumentFile(dm, dm.GetDocFileName(), verb);
        break;
    case u'M': {
        if (isNew) {
            if (TExecutorHost *host = TExecutorHostScope::Current())
                host->CreateMailDocument();
            else
                notAvailable(QStringLiteral("Das Erstellen von Mails"));
            break;
        }
        const QString file = dm.GetDocFileName();
        if (IsInternalMailViewable(dm)) {
            opened = ShowMailDocument(dm, file, verb);
        } else if (file.contains(QStringLiteral("Outlook.Application:"))) {
            if (TExecutorHost *host = TExecutorHostScope::Current())
                host->OpenOutlookMail(file);
            else
                notAvailable(QStringLiteral("Outlook"));
        } else {
            opened = StartDocumentFile(dm, file, verb);
        }
        break;
    }
    case u'O':
        if (isNew)
            CreateDocumentFile(dm);
        if (TExecutorHost *host = TExecutorHostScope::Current()) {
            host->OpenInternalText(verb);
            opened = true;
        } else {
            notAvailable(QStringLiteral("Der Texteditor"));
        }
        break;
    case u'W':
        if (isNew)
            CreateDocumentFile(dm);
        opened = StartDocumentFile(dm, dm.GetDocFileName(), verb);
        break;
    default:
        ShowErrorMessage(QStringLiteral("Unbekannter Dokumenttyp ") + docType + u'.');
        break;
    }
    if (opened && docId > 0)
        dm.WriteProtocol(docId, QStringLiteral("Dokument geöffnet (") + verbCaption(verb) + u')');
    if (isNew)
        AddToRecentDocuments(dm, dm.GetCurrentDocId());
    if (dm.DokSQL.State() == dsEdit || dm.DokSQL.State() == dsInsert)
        dm.DokSQL.Post();
    FtiRefreshPending = true;
    return true;
}

void ExecuteDocumentVersion(TDModul &dm, int docId, int versionNo, const QString &verb)
{
    if (!dm.GotoDocument(docId) || !dm.LocateDocVersion(docId, versionNo) || !dm.LocateDocumentType())
        return;
    dm.WriteProtocol(docId, QStringLiteral("Dokumentversion ") + QString::number(versionNo) + QStringLiteral(" geöffnet (") + verbCaption(verb) + u')');
    const QChar type = firstLetter(text(dm.ApplTable, QStringLiteral("DOCTYPE")));
    if (type == u'D' || type == u'W')
        StartDocumentFile(dm, text(dm.QueryDocVers, QStringLiteral("FILENAME")), verb);
}

void OpenDocumentWith(TDModul &dm, const QString &documentFile, const QString &programFile)
{
    dm.UpdateEditDate();
    dm.WriteProtocol(dm.GetCurrentDocId(), QStringLiteral("Dokument mit ") + programFile + QStringLiteral(" geöffnet"));
    ShellExecuteFile(dm, QStringLiteral("open"), programFile, documentFile, 1, QString());
}

void ShowDocumentPreview(TDModul &dm, const QString &fileName)
{
    const int sw = showCommand(dm);
    switch (firstLetter(text(dm.ApplTable, QStringLiteral("DOCPREVIEW"))).unicode()) {
    case u'A': {
        const QString program = dm.GetExistingFileField(dm.ApplTable, QStringLiteral("DOCPREVIEWEXE"));
        if (!program.isEmpty() && QFileInfo(program).isFile()) {
            ShellExecuteFile(dm, QStringLiteral("open"), program, fileName, sw, QString());
            return;
        }
        const QStringList entries = text(dm.ApplTable, QStringLiteral("DOCPREVIEWEXE")).split(u',');
        for (const QString &entry : entries) {
            const QStringList parts = SplitCommandLine(entry, false);
            if (parts.size() < 2 || parts.at(1).isEmpty())
                continue;
            QString exe = parts.at(0);
            if (exe.startsWith(u'"') && exe.endsWith(u'"') && exe.size() >= 2)
                exe = exe.mid(1, exe.size() - 2);
            if (!QFileInfo(exe).isFile())
                continue;
            QStringList arguments;
            if (ExpandMacroArguments(parts.at(1), arguments))
                ShellExecuteFile(dm, QStringLiteral("open"), exe, arguments, sw, QString());
            return;
        }
        return;
    }
    case u'S': {
        QString quickView;
        GetQuickViewCommand(quickView);
        if (quickView.isEmpty())
            MessageDlg(QStringLiteral("Eine Schnellansicht gibt es auf diesem System nicht. Die Vorschau kann nicht angezeigt werden."),
                       mtError, TMsgDlgButtons{mbOK, mbHelp}, 1112);
        else
            ShellExecuteFile(dm, QStringLiteral("open"), quickView, fileName, sw, QString());
        return;
    }
    case u'G':
    case u'H':
    case u'O':
    case u'P':
        if (TExecutorHost *host = TExecutorHostScope::Current())
            host->ShowPreviewWindow();
        else
            notAvailable(QStringLiteral("Das Vorschaufenster"));
        return;
    case u'K':
        ShowMessage(QStringLiteral("Keine Vorschau möglich (s. Optionen-Dokumenttyp)."));
        return;
    default:
        MessageDlg(QStringLiteral("Keine Vorschau definiert."), mtInformation, TMsgDlgButtons{mbOK, mbHelp}, 1112);
        return;
    }
}

bool IsInternalMailViewable(TDModul &dm)
{
    if (firstLetter(text(dm.DokSQL, QStringLiteral("DOCTYPE"))) != u'M')
        return false;
    const QString file = text(dm.DokSQL, QStringLiteral("FILENAME")).toLower();
    if (file.endsWith(QStringLiteral(".txt")) || file.endsWith(QStringLiteral(".htm")) || file.endsWith(QStringLiteral(".html")))
        return true;
    // A mail kept as it came is shown by the program itself when the desktop
    // has no program for mails.
    if (!file.endsWith(QStringLiteral(".eml")))
        return false;
    QString program;
    FindAssociatedProgram(dm.GetDocFileName(), program);
    return program.isEmpty();
}

bool ShowMailDocument(TDModul &dm, const QString &fileName, const QString &verb)
{
    if (!QFileInfo::exists(fileName)) {
        ShowErrorMessage(QStringLiteral("Dokumentdatei ") + fileName + QStringLiteral(" nicht gefunden"));
        return false;
    }
    if (isVerb(verb, "preview")) {
        ShowDocumentPreview(dm, fileName);
        return true;
    }
    TExecutorHost *host = TExecutorHostScope::Current();
    if (!host) {
        notAvailable(QStringLiteral("Der Mail-Betrachter"));
        return false;
    }
    host->ShowMailViewer(fileName, verb);
    return true;
}

bool ExportDocumentFile(TDModul &dm, const QString &sourceFile, const QString &destFile)
{
    const QString ext = QFileInfo(destFile).suffix();
    switch (dm.CheckTypeExtension(ext)) {
    case 3: {
        CurrDocFileName = sourceFile;
        QString quoted;
        QuoteIfBlank(sourceFile, quoted);
        const TDataSet &row = dm.FileExtTable;
        return ExecuteCommand(dm, quoted, text(row, QStringLiteral("CMDEXPORT")));
    }
    case 4:
        return false;
    default:
        return CopyFileChecked(sourceFile, destFile, 1, true);
    }
}

QString BuildExportFilter(TDModul &dm)
{
    const QString ext = QFileInfo(text(dm.DokSQL, QStringLiteral("FILENAME"))).suffix();
    QString name;
    if (text(dm.ApplTable, QStringLiteral("FILEEXT")).compare(ext, Qt::CaseInsensitive) == 0)
        name = text(dm.ApplTable, QStringLiteral("APPLNAME"));
    TDataSet &exts = dm.FileExtTable;
    if (name.isEmpty() && exts.Active())
        for (exts.First(); !exts.Eof(); exts.Next())
            if (text(exts, QStringLiteral("FILEEXT")).compare(ext, Qt::CaseInsensitive) == 0) {
                name = text(exts, QStringLiteral("DLGFILTERNAME"));
                break;
            }
    if (name.isEmpty())
        name = ext.toUpper() + QStringLiteral("-Datei");
    QString filter = name + QStringLiteral(" (*.") + ext + QStringLiteral(")|*.") + ext;
    if (exts.Active())
        for (exts.First(); !exts.Eof(); exts.Next())
            if (flag(exts, QStringLiteral("CMDEXPORTACTIVE"))) {
                const QString e = text(exts, QStringLiteral("FILEEXT"));
                filter += u'|' + text(exts, QStringLiteral("DLGFILTERNAME")) + QStringLiteral(" (*.") + e + QStringLiteral(")|*.") + e;
            }
    return filter;
}

void RunProgram(TDModul &dm, const QString &commandLine, int windowState, const QString &startFolder)
{
    TAppExec &exec = dm.AppExec;
    exec.Clear();
    exec.ExeName = commandLine;
    exec.Wait = false;
    exec.ChangeDir = false;
    exec.StartFolder = startFolder;
    exec.WindowState = windowState == 2 ? TAppWindowState::wsMinimized
                       : windowState == 3 ? TAppWindowState::wsMaximized
                                          : TAppWindowState::wsNormal;
    try {
        exec.Execute();
    } catch (const EAppExec &e) {
        ShowMessage(e.message());
    }
}
