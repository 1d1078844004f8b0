// The data objects of placeholders. Fields of the document and document-type
// tables are read from the datasets that the installed lookup names.
#include "documents/placeholders/macroobjects.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/paths.h"
#include "platform/shell/desktop.h"
#include "platform/shell/systeminfo.h"
#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QSysInfo>

namespace {

MacroDataSetLookup &dataSetLookup()
{
    static MacroDataSetLookup lookup;
    return lookup;
}

QString objectWithModifier(const TMacroCall &call, const QString &value)
{
    return call.Modifier.isEmpty() ? value : ApplyFormatModifier(value, call.Modifier);
}

TDataSet *dataSetFor(const QString &object)
{
    TDataSet *ds = dataSetLookup() ? dataSetLookup()(object) : nullptr;
    if (!ds || !ds->Active())
        throw Exception(QStringLiteral("Die Tabelle zu \"") + object + QStringLiteral("\" ist nicht geöffnet."));
    return ds;
}

QString fieldText(TDataSet *ds, const QString &fieldName)
{
    if (ds->IsEmpty())
        return QString();
    return ds->FieldByName(fieldName)->AsString();   // raises for a field that does not exist
}

QString documentField(const TMacroCall &call)
{
    QString field = call.Argument;
    if (field.compare(QStringLiteral("key"), Qt::CaseInsensitive) == 0) {
        field = QStringLiteral("DOCID");
        WriteErrorLog(QStringLiteral("V3-Kompatibilität: Macrovariable \"Doc:Key\" durch \"Doc:DocID\" ersetzt"));
    }
    TDataSet *ds = dataSetFor(QStringLiteral("doc"));
    const TField *f = ds->FindField(field);
    if (!f) {
        WriteErrorLog(QStringLiteral("Macrovariable ") + call.Inner
                      + QStringLiteral(" verweist auf ein nicht vorhandenes Datenfeld"));
        return QStringLiteral("ungültige Datenfeld: ") + call.Inner;
    }
    return objectWithModifier(call, ds->IsEmpty() ? QString() : f->AsString());
}

// APPL and APPLCMD take "x.y" of older macros as the column x_y.
QString typeField(const TMacroCall &call, const QString &logName)
{
    QString field = call.Argument;
    const qsizetype dot = field.indexOf(u'.');
    if (dot >= 0) {
        field[dot] = u'_';
        WriteErrorLog(QStringLiteral("V3-Kompatibilität: GetVarProperty \"") + logName
                      + QStringLiteral(":x.y\" durch \"") + logName + QStringLiteral(":x_y\" ersetzt"));
    }
    return objectWithModifier(call, fieldText(dataSetFor(call.Object), field));
}

// Source, destination and the current document file take the argument (and a
// modifier split off it) as their modifier: {Source:DirPart,1,2}.
QString fileObject(const TMacroCall &call, const QString &fileName)
{
    QString modifier = call.Argument;
    if (call.HasModifier)
        modifier += u',' + call.Modifier;
    return modifier.isEmpty() ? fileName : ApplyFormatModifier(fileName, modifier);
}

QString mainWindowTitle()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (qobject_cast<QMainWindow *>(w))
            return w->windowTitle();
    return QString();
}

QString selfValue(const QString &argument)
{
    const QString a = argument.toLower();
    if (a == u"docpath")
        return AdminCfg.DefaultFilePath;
    if (a == u"commonfilespath")
        return CommonFilesPath();
    if (a == u"docdb")
        return CurrCfg.DocDbFile;
    if (a == u"pathdocdb")
        return CurrCfg.DocDbPath;
    if (a == u"appldb")
        return CurrCfg.ApplDbFile;
    if (a == u"pathappldb")
        return CurrCfg.ApplDbPath;
    if (a == u"doctable")
        return QStringLiteral("DOCUMENT");
    if (a == u"exename")
        return QCoreApplication::applicationFilePath();
    if (a == u"exepath")
        return ProgramPath;
    if (a == u"windowtitle")
        return mainWindowTitle();
    if (a == u"username")
        return CurrentUserName;
    return QString();
}

// A well-known folder with a trailing "/"; empty when the system names none.
QString shellFolder(shell::KnownFolder which)
{
    const QString folder = shell::knownFolder(which);
    return folder.isEmpty() ? QString() : IncludeTrailingPathDelimiter(folder);
}

QString osValue(const QString &argument)
{
    const QString a = argument.toLower();
    if (a == u"osdir")
        return QStringLiteral("/usr");
    if (a == u"sysdir")
        return QStringLiteral("/usr/bin");
    if (a == u"myfiles")
        return shellFolder(shell::KnownFolder::Documents);
    if (a == u"desktop")
        return shellFolder(shell::KnownFolder::Desktop);
    if (a == u"programs")
        return shellFolder(shell::KnownFolder::Applications);
    if (a == u"templates")
        return shellFolder(shell::KnownFolder::Templates);
    if (a == u"username")
        return shell::userName();
    if (a == u"computername")
        return ComputerName.isEmpty() ? QSysInfo::machineHostName() : ComputerName;
    return QString();
}

QString adminIniValue(const TMacroCall &call)
{
    const TMemIniFile ini(CurrCfg.AdminINI);
    if (!ini.ValueExists(call.Argument, call.Modifier))
        return QStringLiteral("Fehler: AdminiINI");
    return ini.ReadString(call.Argument, call.Modifier, QString());
}

QString setPrivateVariable(const QString &argument)
{
    if (!MacroPrivateVars)
        MacroPrivateVars = std::make_unique<TStringList>();
    const qsizetype eq = argument.indexOf(u'=');
    const QString name = eq < 0 ? argument : argument.left(eq);
    const QString value = eq < 0 ? QString() : argument.mid(eq + 1);
    const int index = MacroPrivateVars->IndexOfName(name);
    if (index >= 0)
        MacroPrivateVars->SetString(index, name + u'=' + value);
    else
        MacroPrivateVars->Add(name + u'=' + value);
    return QString();
}

QString character(const QString &argument)
{
    const int code = StrToInt(argument.trimmed());
    if (code < 0 || code > 0xFFFF)
        throw EConvertError(QStringLiteral("'") + argument + QStringLiteral("' ist kein gültiger Zeichencode"));
    return QString(QChar(char16_t(code)));   // braces become tokens with every value
}

} // namespace

MacroDataSetLookup SetMacroDataSetLookup(MacroDataSetLookup lookup)
{
    MacroDataSetLookup previous = std::move(dataSetLookup());
    dataSetLookup() = std::move(lookup);
    return previous;
}

TDataSet *MacroDataSet(const QString &object)
{
    return dataSetLookup() ? dataSetLookup()(object) : nullptr;
}

bool ExpandDataObject(const TMacroCall &call, QString &value)
{
    const QString &o = call.Object;
    if (o == u"doc" || o == u"document")
        value = documentField(call);
    else if (o == u"docvers" || o == u"docblobs" || o == u"todo" || o == u"fileext" || o == u"template")
        value = objectWithModifier(call, fieldText(dataSetFor(o), call.Argument));
    else if (o == u"appl")
        value = typeField(call, QStringLiteral("Appl"));
    else if (o == u"applcmd")
        value = typeField(call, QStringLiteral("ApplCmd"));
    else if (o == u"currdocfilename")
        value = fileObject(call, CurrDocFileName);
    else if (o == u"source")
        value = fileObject(call, MacroSource.FileName);
    else if (o == u"dest")
        value = fileObject(call, MacroDest.FileName);
    else if (o == u"self")
        value = objectWithModifier(call, selfValue(call.Argument));
    else if (o == u"os")
        value = objectWithModifier(call, osValue(call.Argument));
    else if (o == u"adminini")
        value = adminIniValue(call);
    else if (o == u"getprivvar")
        value = objectWithModifier(call, MacroPrivateVars ? MacroPrivateVars->Values(call.Argument) : QString());
    else if (o == u"setprivvar")
        value = setPrivateVariable(call.Argument);
    else if (o == u"chr")
        value = character(call.Argument);
    else
        return false;
    return true;
}
