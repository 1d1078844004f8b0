#pragma once
// Program-wide values, set once at start (mostly when the data module is
// created) and read everywhere, the folder helpers built on the settings
// records, and the error log "Error.log" in the common files folder.
#include <QChar>
#include <QString>
#include <QStringList>

extern QString ProductName;            // "Quarvo"
extern QString ProductEdition;         // "Pro"
extern QString ProductTitle;           // ProductName + " " + ProductEdition
extern QString RegistryRoot;           // always ends in a backslash
extern QString RegistrySettingsKey;    // RegistryRoot + "Settings"
extern QString ComponentSettingsKey;   // RegistryRoot + "Component Settings\"
extern QString ProgramPath;            // folder of the program file, trailing "/"
extern QString TempPath;
extern QString ProgramDocPath;
extern QString ComputerName;
extern QString CurrentUserName;        // the logged-in user
extern QString VersionString;          // "major.minor.release.build" or ""
extern bool IsWinNT;                   // a multi-user system with services (always so here)
extern bool IsAdmin;
extern bool TestMode;
extern bool DeveloperMode;
extern bool FirstRun;                  // the program runs for the first time on this machine
extern QChar QuoteChar;                // quote character of SQL string literals, the apostrophe by default
extern int DialogOptions;
extern const QString SqlFromDocument;  // "FROM DOCUMENT"
extern const QStringList BrowserWindowTitles;
extern bool InternalTextModified;

struct TMyInfoRec
{
    qint32 CountDocDBSearch = 0;
    qint32 CountPosted = 0;
    qint32 CountUpdateFTI = 0;
    qint32 CountNewDoc = 0;
    qint32 CountExcLocateDocID = 0;
};
extern TMyInfoRec MyInfoRec;

// The common files folder: CurrCfg.CommonFilesPath when that folder exists,
// else DefaultCfg.CommonFilesPath when that exists (both with a trailing "/"),
// else CurrCfg.ApplDbPath unchanged.
QString CommonFilesPath();
QString CommonArchivePath();   // CommonFilesPath() + "archive/"
QString CommonMacroPath();     // CommonFilesPath() + "macro/"
QString GetDocDbPath();
QString GetApplDbPath();

// "[" + date and time + " " + user + " an " + computer + "]"
QString LogPrefix();
// Appends LogPrefix() + ": " + message as one line to CommonFilesPath() +
// "Error.log"; nothing when that folder is missing; raises EInOutError when
// the file cannot be written.
void WriteErrorLog(const QString &message);
