#include "foundation/base/globals.h"
#include "foundation/base/config.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"

#include <QFile>

QString ProductName = QStringLiteral("Quarvo");
QString ProductEdition = QStringLiteral("Pro");
QString ProductTitle = QStringLiteral("Quarvo Pro");
QString RegistryRoot = QStringLiteral("SOFTWARE\\Helmark\\Quarvo Pro\\");
QString RegistrySettingsKey = QStringLiteral("SOFTWARE\\Helmark\\Quarvo Pro\\Settings");
QString ComponentSettingsKey = QStringLiteral("SOFTWARE\\Helmark\\Quarvo Pro\\Component Settings\\");
QString ProgramPath;
QString TempPath;
QString ProgramDocPath;
QString ComputerName;
QString CurrentUserName;
QString VersionString;
bool IsWinNT = true;
bool IsAdmin = false;
bool TestMode = false;
bool DeveloperMode = false;
bool FirstRun = false;
QChar QuoteChar = QLatin1Char('\'');
int DialogOptions = 0x80004;
const QString SqlFromDocument = QStringLiteral("FROM DOCUMENT");
const QStringList BrowserWindowTitles = {QStringLiteral("- Microsoft Internet Explorer"), QStringLiteral("Netscape"),
                                         QStringLiteral("Mozilla"), QStringLiteral("Opera - [")};
bool InternalTextModified = false;
quint8 DBEditMode = 0;
TMyInfoRec MyInfoRec;

QString CommonFilesPath()
{
    if (DirectoryExists(CurrCfg.CommonFilesPath))
        return IncludeTrailingPathDelimiter(CurrCfg.CommonFilesPath);
    if (DirectoryExists(DefaultCfg.CommonFilesPath))
        return IncludeTrailingPathDelimiter(DefaultCfg.CommonFilesPath);
    return CurrCfg.ApplDbPath;
}

QString CommonArchivePath()
{
    return CommonFilesPath() + QStringLiteral("archive/");
}

QString CommonMacroPath()
{
    return CommonFilesPath() + QStringLiteral("macro/");
}

QString GetDocDbPath()
{
    return CurrCfg.DocDbPath;
}

QString GetApplDbPath()
{
    return CurrCfg.ApplDbPath;
}

QString LogPrefix()
{
    return QLatin1Char('[') + DateTimeToStr(Now()) + QLatin1Char(' ') + CurrentUserName + QStringLiteral(" an ")
         + ComputerName + QLatin1Char(']');
}

void WriteErrorLog(const QString &message)
{
    const QString folder = CommonFilesPath();
    if (!DirectoryExists(folder))
        return;
    QFile f(folder + QStringLiteral("Error.log"));
    const QByteArray line = (LogPrefix() + QStringLiteral(": ") + message + QLatin1Char('\n')).toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(line) != line.size() || !f.flush())
        throw EInOutError(QStringLiteral("Fehler beim Schreiben in \"%1\": %2").arg(f.fileName(), f.errorString()));
    f.close();
}

void writeErrorLogQuietly(const QString &message) noexcept
{
    try {
        WriteErrorLog(message);
    } catch (...) {
    }
}
