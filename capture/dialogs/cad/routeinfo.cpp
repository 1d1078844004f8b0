#include "capture/dialogs/cad/routeinfo.h"
#include "capture/dialogs/cad/routeinfofiles.h"
#include "documents/handling/doccommands.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macrohost.h"
#include "documents/placeholders/macrofunctions.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/dmodul.h"
#include "foundation/dmodul/dmshared.h"
#include "mainwindow/common/infoform.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"
#include "platform/shell/conversation.h"
#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

QPointer<TInfoForm> routeLogForm;

const QString routeSeparator = QString(60, u'=');

QWidget *routeMainWindow()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return nullptr;
}

QString routeOption(const QString &name)
{
    return MacroPrivateVars ? MacroPrivateVars->Values(name) : QString();
}

QString routeFileWithExtension(const QString &fileName, const QString &extension)
{
    const QFileInfo info(fileName);
    const QString base = info.completeSuffix().isEmpty() ? fileName : fileName.left(fileName.size() - info.suffix().size() - 1);
    return base + extension;
}

QString routeFolder(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    return slash < 0 ? QString() : fileName.left(slash + 1);
}

void routePause(int milliseconds)
{
    if (CommandHooks().Pause) {
        CommandHooks().Pause(milliseconds);
        return;
    }
    try {
        MacroWait(milliseconds);
    } catch (const EAbort &) {
        throw Exception(QStringLiteral("Warten abgebrochen"));
    }
}

} // namespace

QString TTrassenAuskunft::DefaultCadService = QStringLiteral("acad");

TInfoForm *TraAusLogForm()
{
    return routeLogForm.data();
}

TTrassenAuskunft::TTrassenAuskunft(TDModul &dm) : m_dm(dm)
{
    TodoUser = routeOption(QStringLiteral("TodoUser"));
    if (TodoUser.isEmpty())
        TodoUser = CurrentUserName;
    bool ok = false;
    TimeOut = routeOption(QStringLiteral("TimeOut")).trimmed().toInt(&ok);
    if (!ok)
        TimeOut = 0;
    CadVisible = routeOption(QStringLiteral("CadVisible")).compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0;
    AddLogFile = routeOption(QStringLiteral("AddLogFile")).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    if (routeOption(QStringLiteral("OpenLogWindow")).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0
        && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (!routeLogForm)
            routeLogForm = new TInfoForm(routeMainWindow());
        if (!routeLogForm->isVisible()) {
            routeLogForm->ShowAsMacroMonitor();
            routeLogForm->setWindowTitle(QStringLiteral("Trassenauskunft"));
        }
    }
}

TTrassenAuskunft::~TTrassenAuskunft() = default;

QString TTrassenAuskunft::MessageFileName() const
{
    return routeFileWithExtension(DwgFileName, QStringLiteral(".autoplot"));
}

QString TTrassenAuskunft::LogFileName() const
{
    return routeFileWithExtension(DwgFileName, QStringLiteral(".log"));
}

void TTrassenAuskunft::Log(const QString &message, const QString &fileName)
{
    if (!routeLogForm || !routeLogForm->isVisible())
        return;
    if (fileName.isEmpty())
        routeLogForm->AddLine(message);
    else
        routeLogForm->AddLine(message.leftJustified(50, u' ') + QStringLiteral(": ") + QFileInfo(fileName).fileName());
}

QString TTrassenAuskunft::GetDocIdList() const
{
    QStringList ids;
    for (const int id : DocIds)
        ids << QString::number(id);
    return ids.join(u',');
}

void TTrassenAuskunft::CheckTimeOut(int seconds) const
{
    if (TimeOut > 0 && TimeOut < seconds)
        throw Exception(QStringLiteral("TimeOut, Ausführung wurde abgebrochen"));
}

void TTrassenAuskunft::SetDwgFileName(const QString &fileName)
{
    if (fileName == DwgFileName)
        return;
    DwgFileName = fileName;
    MacroSource.FileName = fileName;
    if (!m_dm.FindDocumentByFieldValue(QStringLiteral("FILENAME"), fileName))
        throw Exception(QStringLiteral("DWG-Datei \"%1\" nicht gefunden.").arg(fileName));
    DwgDocId = m_dm.DokSQL.FieldByName(QStringLiteral("DOCID"))->AsInteger();
    DwgValues.Clear();
    ReadRecordValues(m_dm.DokSQL, DwgValues, false);
    PdfApplName = m_dm.TypeNameByExtension(QStringLiteral("pdf"));
    if (PdfApplName.isEmpty())
        Log(QStringLiteral("Dokumenttyp für \".pdf\" ist nicht definiert"));
    DwfApplName = m_dm.TypeNameByExtension(QStringLiteral("dwf"));
    if (DwfApplName.isEmpty())
        Log(QStringLiteral("Dokumenttyp für \".dwf\" ist nicht definiert"));
    if (PdfApplName.isEmpty() && DwfApplName.isEmpty())
        throw Exception(QStringLiteral("Datei-Import gestoppt, Anwendungen für PDF und DWF sind nicht definiert"));
    if (AddLogFile) {
        LogApplName = m_dm.TypeNameByExtension(QStringLiteral("log"));
        if (LogApplName.isEmpty())
            LogApplName = m_dm.TypeNameByExtension(QStringLiteral("txt"));
        if (LogApplName.isEmpty()) {
            AddLogFile = false;
            Log(QStringLiteral("Dokumenttyp für Log-Datei (.txt) ist nicht definiert"));
        }
    }
}

void TTrassenAuskunft::setOptionalField(const QString &name, const std::function<void(TField &)> &set)
{
    if (TField *field = m_dm.DokSQL.FindField(name))
        set(*field);
}

void TTrassenAuskunft::showAllDocuments()
{
    m_dm.Host().ShowAllDocuments();
}

void TTrassenAuskunft::Execute()
{
    Log(routeSeparator);
    Log(QStringLiteral("beginne Aktualisierung/Plot für Dokument %1: '%2'").arg(DwgDocId).arg(DwgFileName));
    m_dm.WriteProtocol(DwgDocId, QStringLiteral("Trassenauskunft: beginne Aktualisierung/Plot für geänderte DWG"));
    if (DwgFileName.isEmpty())
        throw Exception(QStringLiteral("DwgFileName wurde nicht gesetzt"));
    if (QFileInfo::exists(MessageFileName()) && !QFile::remove(MessageFileName()))
        throw EInOutError(QStringLiteral("Die Datei \"%1\" kann nicht gelöscht werden.").arg(MessageFileName()));
    AddDocId(DwgDocId);
    PlotDrawing();
    if (m_dm.DokSQL.FindField(QStringLiteral("TraAusUpdate")) && m_dm.LocateDocId(DwgDocId)) {
        m_dm.DokSQL.Edit();
        m_dm.DokSQL.FieldByName(QStringLiteral("TraAusUpdate"))->setAsDateTime(Now());
        m_dm.DokSQL.Post();
    }
    ReadMessageFile();
    showAllDocuments();
    ImportPlotFiles();
    m_dm.WriteProtocol(DwgDocId, QStringLiteral("Trassenauskunft: Aktualisierung/Plot beendet.  Bearbeitete Datensätze: ")
                                     + GetDocIdList());
    Log(QStringLiteral("Fertig: Aktualisierung/Plot für '%1'").arg(DwgFileName));
    SaveLogFile();
    MarkProcessedDocuments();
}

void TTrassenAuskunft::PlotDrawing()
{
    const QString className = ComApplName.isEmpty() ? QStringLiteral("AutoCAD.Application") : ComApplName;
    shell::TDdeClientConv cad;
    cad.SetLink(CadService, CadTopic);
    if (!cad.OpenLink()) {
        QString problem;
        if (shell::conversationSocketFolder(&problem).isEmpty() && !problem.isEmpty())
            throw Exception(problem);
        Log(QStringLiteral("starte AutoCAD für COM-Automatisierung..."));
        throw Exception(QStringLiteral("Die Automatisierung von %1 steht hier nicht zur Verfügung.").arg(className));
    }
    const auto send = [&cad](const QString &command) {
        if (!cad.ExecuteMacro(command))
            throw Exception(QStringLiteral("AutoCAD hat den Befehl \"%1\" nicht ausgeführt.").arg(command.trimmed()));
    };
    Log(QStringLiteral("öffne DWG in AutoCAD..."));
    send(QStringLiteral("[open(\"%1\")]").arg(DwgFileName));
    Log(QStringLiteral("starte autoplot.lsp..."));
    send(QStringLiteral("autoplot "));
    waitForMessageFile([&cad] { return cad.IsOpen(); });
    Log(QStringLiteral("schließe DWG..."));
    send(QStringLiteral("[close]"));
    Log(QStringLiteral("geschlossen"));
}

void TTrassenAuskunft::waitForMessageFile(const std::function<bool()> &linkOpen)
{
    TMacroApiHost &host = MacroApiHost();
    bool noticeShown = false;
    const auto closeNotice = onScopeExit([&] {
        if (noticeShown)
            host.CloseBusyNotice();
    });
    int passes = 0;
    while (!QFileInfo::exists(MessageFileName())) {
        if (passes == 1) {
            Log(QStringLiteral("warte auf Datei"), MessageFileName());
            if (host.ShowsBusyNotice()) {
                host.ShowBusyNotice(QStringLiteral("Warte auf AutoCAD: ") + QFileInfo(MessageFileName()).fileName());
                noticeShown = true;
            }
        }
        // The socket learns of a closed link from its messages.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        if (!linkOpen())
            throw Exception(QStringLiteral("Die Verbindung zu AutoCAD wurde beendet, Ausführung wurde abgebrochen"));
        routePause(500);
        ++passes;
        CheckTimeOut(passes / 2);
    }
}

void TTrassenAuskunft::ReadMessageFile()
{
    Log(QStringLiteral("lese Message-Datei"), MessageFileName());
    PlotFiles = QFileInfo::exists(MessageFileName()) ? ReadRouteMessageFile(MessageFileName()) : QStringList();
}

void TTrassenAuskunft::ImportPlotFiles()
{
    if (!QFileInfo::exists(MessageFileName()))
        throw Exception(QStringLiteral("Datei-Import gestoppt, \"%1\" nicht gefunden").arg(MessageFileName()));
    showAllDocuments();
    const QString folder = routeFolder(DwgFileName);
    for (const QString &sheet : std::as_const(PlotFiles)) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        if (!PdfApplName.isEmpty())
            ImportPlotFile(folder + sheet + QStringLiteral(".pdf"), PdfApplName);
        if (!DwfApplName.isEmpty())
            ImportPlotFile(folder + sheet + QStringLiteral(".dwf"), DwfApplName);
    }
}

void TTrassenAuskunft::BuildImportValues()
{
    // Only the administrator's defaults are placeholders; the drawing's and
    // the index file's values go in as they are.
    ImportValues.Clear();
    const TStringList &defaults = AdminCfg.ImportDefaultFields;
    for (int i = 0; i < defaults.Count(); ++i) {
        const QString name = defaults.Names(i);
        if (name.isEmpty())
            continue;
        QString value = defaults.ValueFromIndex(i);
        QString expanded;
        if (ExpandMacroString(value, expanded))
            value = expanded;
        ImportValues.SetValue(name, value);
    }
    for (const TStringList *list : {&DwgValues, &IndexValues})
        for (int i = 0; i < list->Count(); ++i)
            ImportValues.SetValue(list->Names(i), list->ValueFromIndex(i));
    for (const QString &name : {QStringLiteral("FILENAME"), QStringLiteral("APPLNAME"), QStringLiteral("DOCID")})
        if (const int at = ImportValues.IndexOfName(name); at >= 0)
            ImportValues.Delete(at);
}

// Stores the document of a file of the run: the one whose FILENAME is the
// file, else a new one, with the values given (a suffix added to its name),
// the type, the drawing's key and the time of the run; its key.
int TTrassenAuskunft::storeRouteDocument(const QString &file, const QString &applName, const TStringList &values,
                                         const QString &nameSuffix, bool &found)
{
    TQuery &doc = m_dm.DokSQL;
    found = m_dm.FindDocumentByFieldValue(QStringLiteral("FILENAME"), file)
            && doc.FieldByName(QStringLiteral("FILENAME"))->AsString() == file;
    if (found)
        doc.Edit();
    else
        doc.Append();
    {
        const auto cancel = onScopeFailure([&doc] {
            if (doc.State() != dsBrowse)
                doc.Cancel();
        });
        WriteRecordValues(doc, values, false, true);
        if (!nameSuffix.isEmpty())
            doc.FieldByName(QStringLiteral("NAME"))->setAsString(doc.FieldByName(QStringLiteral("NAME"))->AsString()
                                                                  + nameSuffix);
        doc.FieldByName(QStringLiteral("FILENAME"))->setAsString(file);
        doc.FieldByName(QStringLiteral("APPLNAME"))->setAsString(applName);
        setOptionalField(QStringLiteral("TRAAUSDWGID"), [this](TField &f) { f.setAsInteger(DwgDocId); });
        if (found)
            m_dm.UpdateEditDate();
        else
            m_dm.InitDocumentDates(file);
        setOptionalField(QStringLiteral("TraAusUpdate"), [](TField &f) { f.setAsDateTime(Now()); });
        doc.Post();
    }
    return doc.FieldByName(QStringLiteral("DOCID"))->AsInteger();
}

void TTrassenAuskunft::ImportPlotFile(const QString &plotFile, const QString &applName)
{
    MacroDest.FileName = plotFile;
    Words = QStringLiteral(".");
    const QString indexFile = routeFileWithExtension(plotFile, QStringLiteral(".idx"));
    Log(QStringLiteral("lese Index-Datei"), indexFile);
    ReadDrawingIndexFile(indexFile, IndexValues, Words);
    BuildImportValues();
    const QString wordFile = plotFile + QStringLiteral(".qvfti");
    Log(QStringLiteral("erstelle Wortdatei für Volltextindex"), wordFile);
    WriteBinaryFile(wordFile, Words.toUtf8());
    if (!QFileInfo::exists(plotFile)) {
        Log(QStringLiteral("Datei nicht gefunden"), plotFile);
        m_dm.PostToDo(true, false, DwgDocId, QStringLiteral("Erledigung"), TodoUser,
                      QStringLiteral("TraAus: Dokument \"%1\" nicht gefunden!").arg(plotFile));
        return;
    }
    bool found = false;
    const int id = storeRouteDocument(plotFile, applName, ImportValues, QString(), found);
    m_dm.WriteProtocol(id, QStringLiteral("Trassenauskunft: Datei geplottet aus '%1'").arg(DwgFileName));
    AddDocId(id);
    Log(found ? QStringLiteral("Dokument %1 im Archiv aktualisiert").arg(id)
              : QStringLiteral("neues Dokument %1 im Archiv erstellt").arg(id),
        plotFile);
}

void TTrassenAuskunft::SaveLogFile()
{
    if (!routeLogForm || !routeLogForm->isVisible())
        return;
    const QStringList lines = routeLogForm->InfoMemo->toPlainText().split(u'\n');
    qsizetype start = 0;
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines.at(i).startsWith(QString(15, u'='))) {
            start = i + 1;
            break;
        }
    const QStringList section = lines.mid(start);
    WriteTextFile(LogFileName(), section.join(QStringLiteral("\n")) + u'\n');
    if (!AddLogFile)
        return;
    const QString logFile = LogFileName();
    bool found = false;
    const int id = storeRouteDocument(logFile, LogApplName, DwgValues, QStringLiteral(" Logdatei"), found);
    m_dm.WriteProtocol(id, QStringLiteral("Trassenauskunft: Logdatei für: '%1'").arg(DwgFileName));
    AddDocId(id);
}

void TTrassenAuskunft::MarkProcessedDocuments()
{
    if (!m_dm.DokSQL.FindField(QStringLiteral("TRAAUSDOCLIST")) || DocIds.isEmpty())
        return;
    const QString ids = GetDocIdList();
    m_dm.DatabaseDoc.execute(QStringLiteral("UPDATE DOCUMENT SET TRAAUSDOCLIST = :L WHERE DOCID IN (") + ids
                                 + u')',
                             {{QStringLiteral("L"), ids}});
    const int current = m_dm.GetCurrentDocId();
    m_dm.DokSQL.Close();
    m_dm.DokSQL.Open();
    m_dm.LocateDocId(current);
}

void TTrassenAuskunft::LogAbort(const QString &message)
{
    QString quoted = message;
    quoted.replace(u'\'', QStringLiteral("''"));
    const QString text = QStringLiteral("TraAus-Abbruch: '") + quoted + u'\'';
    try {
        m_dm.PostToDo(true, false, DwgDocId, QStringLiteral("Erledigung"), TodoUser, text);
    } catch (const std::exception &) {
        // the error log below still has it
    }
    writeErrorLogQuietly(text);
    Log(QStringLiteral("Abbruch: '") + quoted + u'\'');
}

void TraAusModifiedDwg(TDModul &dm, const QString &drawingFile)
{
    TTrassenAuskunft run(dm);
    try {
        run.SetDwgFileName(drawingFile);
        run.Execute();
    } catch (const Exception &e) {
        run.LogAbort(e.message());
    }
}
