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

// What the record editor shows and what its OK does; set by whoever shows it.
enum TDBEditMode : quint8
{
    dmEdit = 1,             // the current document (DokSQL in edit state)
    dmNew = 2,              // a new document (DokSQL appended)
    dmScan = 3,             // a scanned picture becomes a new document
    dmFileImport = 4,       // a file found by folder watching
    dmDropImport = 5,       // a dropped or pasted file
    dmFieldDefaults = 6,    // the defaults of new documents (TEMPDOC row)
    dmReplaceValues = 9,    // replacement values for the current search
    dmExtendedSearch = 10,  // the conditions of the extended search
    dmTakeoverValues = 11,  // the values of documents the file search takes over
    dmLayout = 90,          // the layout designer works on the form
};
extern quint8 DBEditMode;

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
// WriteErrorLog for paths that are already reporting something else: a log
// that cannot be written is dropped.
void writeErrorLogQuietly(const QString &message) noexcept;

// ---- Small helpers used by many parts --------------------------------------------

// Writes message to the error log, then shows it in an error box followed by a
// line break and the administrator's error text ([Admin] ErrorMessage); with a
// help context the box has a Help button too.
void ShowErrorMessage(const QString &message, int helpContext = 0);
// The extension is ".qvp" in any case: an access file.
bool IsQvpFile(const QString &fileName);
// The access file names a database called name ("DocDB" or "ApplDB"): key name
// in [Link] or [Database], or a section [name].
bool AccessFileNamesDatabase(const QString &accessFile, const QString &name);
// text as an SQL string literal in QuoteChar, inner QuoteChars doubled.
QString QuoteSqlValue(const QString &text);
// An existing file, or an existing folder holding tableName + ".db" (in any case).
bool IsDatabaseLocation(const QString &path, const QString &tableName);
// For tests: how many times IsDatabaseLocation read a folder's names (a
// table's file in neither capitals nor small letters nor as named).
quint64 DatabaseFolderListings();
// The folder of an existing file, else path with a trailing "/".
QString DatabaseFolderOf(const QString &path);
// Scales a picture size into a box keeping its aspect ratio; the side that
// overshoots more (by difference) decides; halves round to even; a zero size
// gives 0 x 0.
void FitSizeIntoBox(int boxWidth, int boxHeight, int width, int height, bool stretch, int &newWidth,
                    int &newHeight);

// ---- Database engine information ----------------------------------------------------

// The engine of the open databases and its version ("SQLite 3.40.1",
// "Firebird 3.0.11").
QString GetBdeVersionText();
// Three lines per user connected to the open databases of the default session.
void ListBdeUsers(QStringList &list);
QString DefaultDriverName();   // "STANDARD"
// Clears list and adds the type names of the installed drivers, the embedded
// driver's "PARADOX" first.
void ListBdeDrivers(QStringList &list);

// ---- Program start ----------------------------------------------------------------

// Fills the program-wide values that the start sets: product texts, registry
// keys, program, temporary and document folders, computer and user name,
// version and switches.
void SetProgramStartValues(const QString &programFile, const QString &version);
