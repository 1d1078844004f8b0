#pragma once
// The five settings records of the program, one global each. AdminCfg and
// FtiCfg hold what all users share (read from admin.ini by ReadAdminIni),
// CurrCfg what is open now, DefaultCfg the default locations of this machine
// and Cfg the main window's registry settings. They are written only by their
// loaders, the database opener and the options dialog, and read everywhere.
#include "platform/runtime/stringlist.h"
#include <QString>
#include <QStringList>
#include <cstdint>

struct TCurrConfigRec
{
    QString Caption;            // caption of the open document database
    QString ParamQvp;           // access file named on the command line
    QString DocDbFile;          // file that opened the document database
    QString DocDbPath;          // folder of the document database, trailing "/"
    QString SyncSource;         // access file this database was copied from, "" when none
    QString ApplDbFile;         // file that opened the application database
    QString ApplDbPath;         // folder of the application database, trailing "/"
    QString CommonFilesPath;    // common files folder as configured
    QString AdminINI;           // admin.ini last read (also when it did not exist)
    quint8 FtiCreateMode = 0;   // 0 no index, 1 data fields, 2 data fields and files
    bool FtiUseIndexer = false; // indexing is handed to the index server
};

struct TDefaultCfgRec
{
    QString CommonFilesPath;
    QString DocDbFile;
    QString ApplDbFile;
};

struct TCfgRec
{
    bool OpenLastDB = false;
    QString LastOpenedQVP;
    QString LastOpenedDocDB;
    QString LastOpenedApplDB;
    qint32 ProjectIndex = 0;
    bool MenuHotColor = false;
    bool AutoCAD = false;
    bool MegaCAD = false;
};

struct TFtiCfgRec
{
    QString InstalledOn;
    QString ExeNameServer;
    QString ExeNameClient;
    QString UserName;
    QString Password;
    bool UseCorvane = false;
    quint8 CreateMode = 1;
    bool IgnoreDigits = true;
    qint32 IgnoreLength = 4;
    qint32 MaxFileSize = 2;
    bool OleToTxt = true;
    bool UpdateOnActivate = true;
    bool DeleteQvftiFile = true;
    bool SearchLike = true;
    qint32 MaxResult = 1400;
    qint32 ConverterTimeout = 60;   // seconds a text converter may run (pdftotext, antiword, ...)
};

// Every admin.ini setting, named after its key. The initial values are the
// defaults that ReadAdminIni gives for a missing key.
struct TAdminCfgRec
{
    static constexpr int AdminPassMaxLength = 20;
    static constexpr int ErrorMessageMaxLength = 150;

    TAdminCfgRec();

    bool FirstClient = true;
    QString ScanDoctype;
    bool OnlyWinUser = true;
    bool Protocol = false;
    bool ShowDocCount = true;
    bool NoUppercase = false;
    qint32 DropDownCount = 8;
    bool LoadAllRecords = true;
    bool DocUpdateEditDate = true;
    QString AdminPass;          // at most 20 characters
    QString ErrorMessage;       // at most 150 characters
    QString DefaultFileName;
    QString DefaultFilePath;
    QString DocVersFileName;
    QString DefaultDbDriver;
    QString PrivateDir;
    bool BNF_WorkAround = false;
    bool AllowEditFilename = true;
    bool DefaultForExistingFile = false;
    QString DocTypeIgnoreDFEF;
    bool ConfirmExistingFile = false;
    bool CreateDocNumber = true;
    bool AllowEditDocNumber = true;
    QString MenuCreateDocNumber;
    QString DefaultDocNumber;
    bool PrevCreateOle = false;
    TStringList BrowserTitleList;       // starts with the built-in browser window titles
    QString BrowserEditClass;
    bool Watch = false;
    bool DirWatchCorvane = false;
    bool PathPersonal = true;
    QString Path;
    bool WatchSubTrees = true;
    TStringList DirWatchDirList;        // sorted, duplicates ignored
    TStringList DirWatchFilter;
    bool OnlyOwnerFiles = false;
    QString AcceptorMachines;
    qint32 FileOperation = 2;
    bool AllowCancel = true;
    QString IgnoreExt;
    QString ExecMacroExt;
    qint32 TimerInterval = 2000;
    double WorkTime = -1.0;
    bool ShowPropDlg = true;
    TStringList ImportDefaultFields;
    QString SoundFile;
    QString FieldFrom;
    QString FieldTo;
    QString FieldSubject;
    QString FieldBody;
    QString FieldClient;
    QString FieldMailer;
    quint8 SaveFormat = 1;
    QString SaveFormatEx;
    QString MailClient;
    qint32 WaitAfterSent = 0;
    // The SMTP server mail is sent through and its login ([eMail] Profile and
    // Password, the password in clear text: admin.ini is then written
    // readable by its owner only). SmtpEncryption "None", "STARTTLS" or
    // "TLS"; empty: STARTTLS when the server offers it.
    QString SmtpServer;
    qint32 SmtpPort = 25;
    QString SmtpEncryption;
    QString Profile;
    QString Password;
    bool EnableAct = true;
    bool ShowIcon = true;
    bool PrjPreselect = false;
    bool AllowAllProjects = true;
    bool HideDBTools = false;
    bool HideLayoutCustomize = false;
    bool HideDocDefaults = false;
    bool HideSQL = false;
    bool HideItemList = false;
    bool HideDoctype = false;
    bool HideOptions = false;
    bool HideDocDelete = false;
    bool AllowEditAll = true;
    bool AllowDeleteAll = true;
    bool AllowDeleteFile = true;
    bool DeveloperActive = false;
    bool AllowDocking = false;
    bool ShowCoboxDBSelect = false;
};

extern TCurrConfigRec CurrCfg;
extern TDefaultCfgRec DefaultCfg;
extern TCfgRec Cfg;
extern TFtiCfgRec FtiCfg;
extern TAdminCfgRec AdminCfg;
