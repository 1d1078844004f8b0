// The placeholder functions below the data module.
#include "documents/placeholders/macrofunctions.h"
#include "documents/placeholders/appexec.h"
#include "documents/placeholders/commandrec.h"
#include "documents/placeholders/evaluator.h"
#include "documents/placeholders/macrofile.h"
#include "documents/placeholders/macrohost.h"
#include "foundation/base/apitools.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/paths.h"
#include "platform/shell/desktop.h"
#include "platform/shell/lockedfile.h"
#include "platform/shell/process.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMainWindow>
#include <QThread>

TCommandRec CommandRec;
QString MacroOpenDlgFileName;
QString MacroSaveDlgFileName;

shell::WindowId GetTargetWindow()
{
    if (CommandRec.TargetWindow == 0)
        CommandRec.TargetWindow = FindWindowOfExe(CommandRec.ApplExe);
    return CommandRec.TargetWindow;
}

namespace {

// ---- helpers ------------------------------------------------------------------------

QString withModifier(const TMacroCall &call, const QString &value)
{
    return call.Modifier.isEmpty() ? value : ApplyFormatModifier(value, call.Modifier);
}

QString validFileName(const QString &text)
{
    QString name;
    MakeValidFileName(text, false, name);
    return name;
}

QWidget *mainWindow()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return QApplication::activeWindow();
}

// "Text|*.txt;*.asc|Alle|*.*" as a Qt filter.
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    if (parts.size() < 2)
        return filter;
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts.at(i) + QStringLiteral(" (") + QString(parts.at(i + 1)).replace(u';', u' ') + u')';
    return out.join(QStringLiteral(";;"));
}

QString fileDialog(const QString &title, const QString &filter, bool save)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        Abort();
    QFileDialog dialog(mainWindow(), title);
    dialog.setNameFilter(qtFilter(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        Abort();   // cancelled: the macro stops without a message
    return dialog.selectedFiles().first();
}

QString numberText(double value)
{
    if (value == double(qint64(value)))
        return QString::number(qint64(value));
    return FloatToStr(value);
}

double numberOrZero(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    return StrToFloatDef(t, 0);
}

QString adminIniPath()
{
    return MacroApiHost().AdminIniPath();
}

// ---- files, folders and counters -------------------------------------------------------

QString createDir(const TMacroCall &call)
{
    const QString folder = call.Argument;
    if (!ForceDirectories(folder))
        throw EInOutError(QStringLiteral("Verzeichnis ") + folder + QStringLiteral(" konnte nicht angelegt werden."));
    MacroMonitorLog(QStringLiteral("Verzeichnis ") + folder + QStringLiteral(" angelegt"));
    return call.Modifier == u"0" ? QString() : folder;
}

QString changeDir(const TMacroCall &call)
{
    const QString folder = call.Argument;
    if (call.Modifier.compare(QStringLiteral("create"), Qt::CaseInsensitive) == 0 && !QFileInfo(folder).isDir())
        ForceDirectories(folder);
    const bool ok = QDir::setCurrent(folder);
    MacroMonitorLog(QStringLiteral("Verzeichnis ") + folder + QStringLiteral(" gewechselt"));
    if (!ok)
        Abort();
    return QString();
}

QString copyFile(const TMacroCall &call)
{
    const QString source = call.Argument;
    const QString target = call.Modifier;
    if (!QFile::exists(source) || QFile::exists(target) || !QFile::copy(source, target))
        throw EInOutError(QStringLiteral("Datei konnte nicht kopiert werden."));
    MacroMonitorLog(QStringLiteral("Datei kopiert: ") + source + QStringLiteral(" nach: ") + target);
    return QString();
}

QString deleteFile(const TMacroCall &call)
{
    const QString file = call.Argument;
    if (!QFileInfo::exists(file))
        return QString();
    const bool confirm = call.Modifier.compare(QStringLiteral("noconfirm"), Qt::CaseInsensitive) != 0;
    if (DeleteFilesShell(QStringList{file}, confirm))
        MacroMonitorLog(QStringLiteral("Datei ") + file + QStringLiteral(" gelöscht"));
    return QString();
}

QString backupFileName(const TMacroCall &call)
{
    const QFileInfo info(call.Argument);
    const QString suffix = info.suffix();
    QString name = call.Argument.left(call.Argument.size() - (suffix.isEmpty() ? 0 : suffix.size() + 1)) + QStringLiteral("_Copy")
                   + (suffix.isEmpty() ? QString() : u'.' + suffix);
    MakeUniqueFileName(name);
    return name;
}

QString readShortcutUrl(const TMacroCall &call)
{
    QString url;
    ReadInternetShortcutUrl(call.Argument, url);
    return url;
}

QString readLnFile(const TMacroCall &call)
{
    return ReadLnFileCounter(validFileName(call.Argument), call.Modifier, call.HasModifier && !call.Modifier.isEmpty());
}

QString writeLnFile(const TMacroCall &call)
{
    const QString fileName = validFileName(call.Argument);
    ForceDirectories(ExtractFilePath(fileName));
    const shell::TLockedFile file(fileName, shell::TLockedFile::Exclusive, true);
    file.append((call.Modifier + u'\n').toUtf8());
    return QString();
}

QString readAdminIni(const TMacroCall &call)
{
    if (!call.HasModifier || call.Modifier.isEmpty())
        throw Exception(QStringLiteral("ReadAdminIni: die Änderung fehlt (z.B. {ReadAdminIni:Schlüssel,+1})."));
    const QString path = adminIniPath();
    const QString section = QStringLiteral("Macro_ReadAdminIni");
    const QString &key = call.Argument;
    const QString &change = call.Modifier;
    // admin.ini is rewritten as a whole, so the lock is held on a file beside it.
    const shell::TLockedFile lock(path + QStringLiteral(".lck"), shell::TLockedFile::Exclusive, true);
    TIniFile ini(path);
    QString value;
    if (change.startsWith(u'+') || change.startsWith(u'-')) {
        value = ini.ValueExists(section, key) ? ini.ReadString(section, key, QString()) : change;
        if (value.startsWith(u'+'))
            value.remove(0, 1);
        const double stored = StrToFloat(value.trimmed());
        QString delta = change;
        if (delta.startsWith(u'+'))
            delta.remove(0, 1);
        ini.WriteString(section, key, numberText(stored + StrToFloat(delta.trimmed())));
    } else {
        value = ini.ReadString(section, key, QString());
        ini.WriteString(section, key, change);
    }
    ini.UpdateFile();
    return value;
}

QString includeMacroFile(const TMacroCall &call)
{
    return call.Argument;
}

QString executeMacroFile(const TMacroCall &call)
{
    return ExecuteMacroFile(call.Argument);
}

// ---- dialogs ----------------------------------------------------------------------------

QString execOpenDlg(const TMacroCall &call)
{
    MacroOpenDlgFileName = fileDialog(QStringLiteral("Datei importieren"), call.Argument, false);
    return withModifier(call, MacroOpenDlgFileName);
}

QString execSaveDlg(const TMacroCall &call)
{
    MacroSaveDlgFileName = fileDialog(QStringLiteral("Dokument senden an"), call.Argument, true);
    return withModifier(call, MacroSaveDlgFileName);
}

QString lastFile(const QString &fileName, const QString &modifier)
{
    return modifier.isEmpty() ? fileName : ApplyFormatModifier(fileName, modifier);
}

QString execDirDlg(const TMacroCall &call)
{
    QString folder;
    BrowseForFolder(CSIDL_DESKTOP, QString(), call.Argument, folder);
    if (folder.isEmpty())
        Abort();
    return IncludeTrailingPathDelimiter(folder);
}

QString execInputQuery(const TMacroCall &call)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        Abort();
    QInputDialog dialog(mainWindow());
    dialog.setWindowTitle(QStringLiteral("Eingabe"));
    dialog.setLabelText(call.Argument);
    if (ShowModal(dialog) != QDialog::Accepted)
        Abort();
    return dialog.textValue();
}

QString execPrintDlg(const TMacroCall &)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        Abort();
    QStringList printers;
    const QString list = shell::runForOutput(QStringLiteral("lpstat"), {QStringLiteral("-a")});
    for (const QString &line : list.split(u'\n', Qt::SkipEmptyParts))
        printers << line.section(u' ', 0, 0);
    QInputDialog dialog(mainWindow());
    dialog.setWindowTitle(QStringLiteral("Drucker"));
    dialog.setLabelText(QStringLiteral("Drucker:"));
    dialog.setComboBoxItems(printers);
    dialog.setTextValue(shell::defaultPrinter());
    if (ShowModal(dialog) != QDialog::Accepted)
        Abort();
    if (!dialog.textValue().isEmpty())
        SetWindowsDefaultPrinter(dialog.textValue());
    return QString();
}

QString messageDlg(const TMacroCall &call)
{
    if (!ConfirmSystemModal(ProductTitle, call.Argument))
        Abort();
    return QString();
}

// ---- calculation ------------------------------------------------------------------------

QString calculate(const TMacroCall &call)
{
    QString expression = call.Argument;
    expression.replace(u':', u'/');
    const double value = EvaluateExpression(expression);
    if (!GetEvaluationError().isEmpty())
        return QString();
    QString text = FloatToStr(value);
    text.replace(u',', u'.');
    return withModifier(call, text);
}

// ---- waiting and flow -------------------------------------------------------------------

QString waitFunction(const TMacroCall &call)
{
    MacroWait(StrToInt(call.Argument.trimmed()));
    return QString();
}

QString waitForFile(const TMacroCall &call)
{
    const QString file = call.Argument;
    const int limit = call.HasModifier ? StrToInt(call.Modifier.trimmed()) : 0;
    struct NoticeScope
    {
        explicit NoticeScope(const QString &text)
        {
            MacroApiHost().ShowBusyNotice(text);
        }
        ~NoticeScope()
        {
            MacroApiHost().CloseBusyNotice();
        }
    } notice(QStringLiteral("Warte auf Datei ") + file + QStringLiteral("..."));
    for (int check = 1;; ++check) {
        if (QFileInfo::exists(file)) {
            MacroWait(1000);
            return QString();
        }
        if (limit > 0 && check >= limit)
            throw Exception(QStringLiteral("TimeOut: ") + call.Inner);
        MacroWait(1000);
    }
}

QString processMessages(const TMacroCall &)
{
    QCoreApplication::processEvents();
    return QString();
}

QString exitFunction(const TMacroCall &)
{
    MacroMonitorLog(QStringLiteral("Exit: Makro wid beendet"));
    Abort();
}

// ---- programs and windows ----------------------------------------------------------------

QString programArgument(const QString &argument)
{
    return QFileInfo(argument).isFile() ? argument : CommandRec.ApplExe;
}

QString showApplication(const TMacroCall &call)
{
    if (call.Argument.compare(QStringLiteral("self"), Qt::CaseInsensitive) == 0) {
        if (QWidget *w = mainWindow()) {
            w->showNormal();
            w->raise();
            w->activateWindow();
        }
    } else {
        OpenOrActivateFile(programArgument(call.Argument));
    }
    return QString();
}

QString setStayOnTop(const TMacroCall &call)
{
    if (call.Argument.compare(QStringLiteral("self"), Qt::CaseInsensitive) == 0)
        SetWindowTopMost(mainWindow(), call.Modifier.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0);
    return QString();
}

QString minimizeApplication(const TMacroCall &call)
{
    if (call.Argument.compare(QStringLiteral("self"), Qt::CaseInsensitive) == 0) {
        if (QWidget *w = mainWindow())
            w->showMinimized();
        return QString();
    }
    return QStringLiteral("*MinimizeApplication*") + call.Argument;
}

QString shellExecute(const TMacroCall &call)
{
    shell::shellOpen(QStringLiteral("open"), programArgument(call.Argument));
    return QString();
}

QString setActiveApplication(const TMacroCall &call)
{
    const QString a = call.Argument.toLower();
    if (a == u"default")
        CommandRec.TargetWindow = FindWindowOfExe(CommandRec.ApplExe);
    else if (a == u"self")
        CommandRec.TargetWindow = mainWindow() ? shell::WindowId(mainWindow()->winId()) : 0;
    else if (a == u"getforegroundwindow" || a == u"getdesktopwindow" || a == u"getparent" || a == u"gettopwindow")
        throw Exception(QStringLiteral("SetActiveApplication: ") + call.Argument
                        + QStringLiteral(" wird auf diesem System nicht unterstützt."));
    else
        throw Exception(QStringLiteral("SetActiveApplication: unbekanntes Fenster ") + call.Argument);
    return QString();
}

QString winApi(const TMacroCall &call)
{
    const QString a = call.Argument.toLower();
    const shell::WindowId window = GetTargetWindow();
    if (a == u"setforegroundwindow" || a == u"bringwindowtotop" || a == u"openicon")
        shell::activateWindow(window);
    else if (a == u"showwindow")
        shell::activateWindow(window);   // the show codes all end in a visible window here
    else if (a == u"playsound")
        PlaySoundFile(call.Modifier);
    return QString();
}

QString sendKey(const TMacroCall &call)
{
    PostKeyToWindow(GetTargetWindow(), CommandRec.ApplExe, StrToInt(call.Argument.trimmed()));
    return QString();
}

QString sendKeyStr(const TMacroCall &call)
{
    PostKeysToWindow(GetTargetWindow(), CommandRec.ApplExe, call.Argument);
    return QString();
}

QString createKey(const TMacroCall &call)
{
    SynthesizeKeyDown(QChar(StrToInt(call.Argument.trimmed())));
    return QString();
}

QString sendMouseClick(const TMacroCall &call)
{
    const QChar button = call.Argument.isEmpty() ? QChar(u'L') : call.Argument.at(0).toUpper();
    QPoint point(-1, -1);
    if (call.HasModifier) {
        const QStringList xy = call.Modifier.toLower().split(u'x');
        if (xy.size() == 2)
            point = QPoint(StrToInt(xy.at(0).trimmed()), StrToInt(xy.at(1).trimmed()));
    }
    PostMouseClick(GetTargetWindow(), button, point);
    return QString();
}

// ---- DDE, COM and commands -----------------------------------------------------------------

QString ddeOpenLink(const TMacroCall &call)
{
    const QString service = call.Argument.isEmpty() ? CommandRec.DdeApplication : call.Argument;
    QString topic = call.Modifier.isEmpty() ? CommandRec.DdeTopic : call.Modifier;
    if (topic.isEmpty())
        topic = QStringLiteral("System");
    MacroDdeClient().SetLink(service, topic);
    MacroDdeClient().OpenLink();
    return QString();
}

QString ddeCloseLink(const TMacroCall &)
{
    MacroDdeClient().CloseLink();
    return QString();
}

QString setComApplName(const TMacroCall &call)
{
    ComApplName = call.Argument;
    return QString();
}

QString qvApi(const TMacroCall &call)
{
    ExecuteApiCommand(call.Argument, call.Modifier);
    return QString();
}

QString notAvailable(const TMacroCall &call)
{
    throw Exception(QStringLiteral("Die Funktion ") + call.Object + QStringLiteral(" steht in diesem Programm nicht zur Verfügung."));
}

} // namespace

void MacroWait(int milliseconds)
{
    TMacroApiHost &host = MacroApiHost();
    QDeadlineTimer deadline(qMax(0, milliseconds));
    do {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (host.BusyNoticeCancelled()) {
            MacroMonitorLog(QStringLiteral("Warten abgebrochen"));
            Abort();
        }
        const qint64 left = deadline.remainingTime();
        if (left > 0)
            QThread::msleep(quint64(qMin<qint64>(left, 50)));
    } while (!deadline.hasExpired());
}

QString ReadLnFileCounter(const QString &fileName, const QString &change, bool hasChange)
{
    const bool existed = QFileInfo::exists(fileName);
    if (!existed)
        ForceDirectories(ExtractFilePath(fileName));
    const shell::TLockedFile file(fileName, hasChange ? shell::TLockedFile::Exclusive : shell::TLockedFile::Shared, hasChange || !existed);
    QString content = QString::fromUtf8(file.readAll());
    // Another program may have created it meanwhile: what the file holds under the lock counts.
    QString value;
    if (!content.isEmpty() || existed) {
        value = content.section(u'\n', 0, 0);
        if (value.endsWith(u'\r'))
            value.chop(1);
    } else if (hasChange) {
        value = numberText(numberOrZero(change));
    }
    if (hasChange) {
        const QString next = change.startsWith(u'+') || change.startsWith(u'-')
                                 ? numberText(numberOrZero(value) + numberOrZero(change))
                                 : change;
        file.replaceContent((next + u'\n').toUtf8());
    }
    return value;
}

void AddPlaceholderFunctions(QHash<QString, MacroFunction> &table)
{
    const std::pair<const char *, MacroFunction> functions[] = {
        {"execopendlg", execOpenDlg},
        {"opendlg", [](const TMacroCall &c) { return lastFile(MacroOpenDlgFileName, c.Argument); }},
        {"execsavedlg", execSaveDlg},
        {"savedlg", [](const TMacroCall &c) { return lastFile(MacroSaveDlgFileName, c.Argument); }},
        {"execdirdlg", execDirDlg},
        {"execinputquery", execInputQuery},
        {"execprintdlg", execPrintDlg},
        {"messagedlg", messageDlg},
        {"createdir", createDir},
        {"changedir", changeDir},
        {"copyfile", copyFile},
        {"deletefile", deleteFile},
        {"getbackupfilename", backupFileName},
        {"readshortcuturl", readShortcutUrl},
        {"readlnfile", readLnFile},
        {"writelnfile", writeLnFile},
        {"readadminini", readAdminIni},
        {"includemacrofile", includeMacroFile},
        {"executemacrofile", executeMacroFile},
        {"calculate", calculate},
        {"stringreplace", [](const TMacroCall &) { return QString(); }},
        {"wait", waitFunction},
        {"waitforfile", waitForFile},
        {"processmessages", processMessages},
        {"exit", exitFunction},
        {"showapplication", showApplication},
        {"setstayontop", setStayOnTop},
        {"minimizeapplication", minimizeApplication},
        {"shellexecute", shellExecute},
        {"setactiveapplication", setActiveApplication},
        {"winapi", winApi},
        {"sendkey", sendKey},
        {"sendkeystr", sendKeyStr},
        {"createkey", createKey},
        {"sendmouseclick", sendMouseClick},
        {"ddeopenlink", ddeOpenLink},
        {"ddecloselink", ddeCloseLink},
        {"setcomapplname", setComApplName},
        {"qvapi", qvApi},
        // The CAD library replaces these with its own once the window binds it to the data module.
        {"dxfcreateframe", notAvailable},
        {"megacreateframe", notAvailable},
        {"acadgetattributes", notAvailable},
        {"acadarchiveupdateattributes", notAvailable},
        {"traausmodifieddwg", notAvailable},
    };
    for (const auto &[name, function] : functions)
        table.insert(QString::fromLatin1(name), function);
}
