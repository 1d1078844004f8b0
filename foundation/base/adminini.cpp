#include "foundation/base/adminini.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"

namespace {

// Replaces every "key=value" line of a list by its value.
void keepValues(TStringList &list)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list[i].contains(QLatin1Char('=')))
            list.SetString(i, list.ValueFromIndex(i));
}

QString cut(const QString &s, int length)
{
    return s.left(length);
}

} // namespace

bool ReadAdminIni(const QString &fileName)
{
    const bool exists = FileExists(fileName);
    if (!exists && !FirstRun)
        WriteErrorLog(QStringLiteral("admin.ini nicht vorhanden, starte mit Standardwerten"));
    CurrCfg.AdminINI = fileName;

    // Read once into memory; a missing file reads as empty, nothing is written back.
    const TMemIniFile ini(exists ? fileName : QString());
    TAdminCfgRec &a = AdminCfg;
    TFtiCfgRec &f = FtiCfg;
    auto str = [&](const char *section, const char *key, const QString &def) {
        return ini.ReadString(QLatin1String(section), QLatin1String(key), def);
    };
    auto boolean = [&](const char *section, const char *key, bool def) {
        return ini.ReadBool(QLatin1String(section), QLatin1String(key), def);
    };
    auto integer = [&](const char *section, const char *key, int def) {
        return ini.ReadInteger(QLatin1String(section), QLatin1String(key), def);
    };

    a.FirstClient = boolean("Install", "FirstClient", true) && FirstRun;

    a.ScanDoctype = str("Document", "ScanDoctype", QString());
    a.DefaultFilePath = str("Document", "DefaultFilePath", QString());
    a.DefaultFileName = str("Document", "DefaultFileName", QStringLiteral("{Doc:Name,Validate}"));
    a.DocVersFileName = str("Document", "DocVersFileName",
                            QStringLiteral("{Doc:FileName,FilePath}{Doc:FileName,Name}_Vers{DocVers:DocVers}."
                                           "{Doc:FileName,FileExt}"));
    a.AllowEditFilename = boolean("Document", "AllowEditFilename", true);
    a.DefaultForExistingFile = !a.AllowEditFilename && boolean("Document", "DefaultForExistingFile", false);
    a.DocTypeIgnoreDFEF = str("Document", "DocTypeIgnoreDFEF", QString());
    a.ConfirmExistingFile = boolean("Document", "ConfirmExistingFile", false);
    a.CreateDocNumber = boolean("Document", "CreateDocNumber", true);
    a.AllowEditDocNumber = boolean("Document", "AllowEditDocNumber", true);
    a.MenuCreateDocNumber = str("Document", "MenuCreateDocNumber", QString());
    a.DefaultDocNumber = str("Document", "DefaultDocNumber", QStringLiteral("{Doc:DocID}"));
    a.PrevCreateOle = boolean("Document", "PrevCreateOle", false);
    // The built-in browser titles, then the one admin.ini adds (each read
    // starts anew, so that reading the file again adds nothing twice).
    a.BrowserTitleList.Assign(BrowserWindowTitles);
    if (ini.ValueExists(QStringLiteral("Document"), QStringLiteral("BrowserWindowTitle")))
        a.BrowserTitleList.Add(str("Document", "BrowserWindowTitle", QString()));
    a.BrowserEditClass = str("Document", "BrowserEditClass", QStringLiteral("Edit"));

    a.Watch = boolean("DirWatch", "Watch", false);
    a.PathPersonal = boolean("DirWatch", "PathPersonal", true);
    a.Path = str("DirWatch", "Path", QString());
    if (!a.Path.isEmpty())                    // an empty folder stays empty, never the root
        a.Path = IncludeTrailingPathDelimiter(a.Path);
    a.WatchSubTrees = boolean("DirWatch", "WatchSubTrees", IsWinNT);

    a.DirWatchDirList.SetSorted(false);
    a.DirWatchDirList.Assign(ini.ReadSectionValues(QStringLiteral("DirWatchDirList")));
    keepValues(a.DirWatchDirList);
    a.DirWatchDirList.SetSorted(true);

    if (exists) {
        a.DirWatchFilter.Assign(ini.ReadSectionValues(QStringLiteral("DirWatchFilter")));
        keepValues(a.DirWatchFilter);
    } else {
        a.DirWatchFilter.AddStrings({QStringLiteral("~*"), QStringLiteral("backup*"), QStringLiteral("*_copy*"),
                                     QStringLiteral("*_vers*")});
    }

    a.DirWatchCorvane = boolean("DirWatch", "Corvane", false);
    a.OnlyOwnerFiles = boolean("DirWatch", "OnlyOwnerFiles", false);
    a.AcceptorMachines = str("DirWatch", "AcceptorMachines", QString());
    a.FileOperation = integer("DirWatch", "FileOperation", 2);
    a.IgnoreExt = str("DirWatch", "IgnoreExt", QString()).toLower();
    a.AllowCancel = boolean("DirWatch", "AllowCancel", true);
    a.ExecMacroExt = str("DirWatch", "ExecMacroExt", QString()).toLower();
    a.TimerInterval = integer("DirWatch", "TimerInterval", 2000);
    a.WorkTime = ini.ReadFloat(QStringLiteral("DirWatch"), QStringLiteral("WorkTime"), -1.0);

    a.SoundFile = str("Import", "SoundFile", QString());
    a.ShowPropDlg = boolean("Import", "ShowPropDlg", true);
    if (exists) {
        a.ImportDefaultFields.Assign(ini.ReadSectionValues(QStringLiteral("ImportDefaultFields")));
    } else {
        const QString wav = CommonFilesPath() + QStringLiteral("dirwatch.wav");
        if (FileExists(wav))
            a.SoundFile = wav;
        a.ImportDefaultFields.AddStrings({QStringLiteral("Name={Source:Name}"),
                                          QStringLiteral("Project={Source:DirPart,-1,-1}"),
                                          QStringLiteral("State=Normal")});
    }

    a.DefaultDbDriver = str("DataBase", "DefaultDbDriver", QString());
    a.Protocol = boolean("DataBase", "Protocol", false);
    a.ShowDocCount = boolean("DataBase", "ShowDocCount", true);
    a.NoUppercase = boolean("DataBase", "NoUppercase", false);
    a.LoadAllRecords = boolean("DataBase", "LoadAllRecords", true);
    a.PrivateDir = str("DataBase", "PrivateDir", QString());
    a.BNF_WorkAround = boolean("DataBase", "BNF_WorkAround", false);
    if (ini.ValueExists(QStringLiteral("DataBase"), QStringLiteral("QuoteChar"))) {
        const QString q = str("DataBase", "QuoteChar", QString(QuoteChar));
        if (q.isEmpty())
            WriteErrorLog(QStringLiteral("Fehlerhafte Angabe für \"[Database]: QuoteChar\" in admin.ini"));
        else
            QuoteChar = q.at(0);
    }

    a.DropDownCount = integer("View", "DropDownCount", 8);

    a.ShowIcon = boolean("Optimize", "ShowIcon", true);
    a.EnableAct = boolean("Optimize", "EnableAct", true);
    a.PrjPreselect = boolean("Optimize", "PrjPreselect", false);
    a.AllowAllProjects = boolean("Optimize", "AllowAllProjects", true);
    a.DocUpdateEditDate = boolean("Optimize", "DocUpdateEditDate", true);

    a.OnlyWinUser = boolean("Secure", "OnlyWinUser", true);
    a.HideDBTools = boolean("Secure", "HideDBTools", false);
    a.HideLayoutCustomize = boolean("Secure", "HideLayoutCustomize", false);
    a.HideDocDefaults = boolean("Secure", "HideDocDefaults", false);
    a.HideSQL = boolean("Secure", "HideSQL", false);
    a.HideItemList = boolean("Secure", "HideItemList", false);
    a.HideDoctype = boolean("Secure", "HideDoctype", false);
    a.HideOptions = boolean("Secure", "HideOptions", false);
    a.HideDocDelete = boolean("Secure", "HideDocDelete", false);
    a.AllowEditAll = !boolean("Secure", "DisallowEditAll", false);
    a.AllowDeleteAll = !boolean("Secure", "DisallowDeleteAll", false);
    a.AllowDeleteFile = !boolean("Secure", "DisallowDeleteFile", false);
    a.AdminPass = cut(str("Secure", "AdminPass", QString()), TAdminCfgRec::AdminPassMaxLength);

    a.ErrorMessage = cut(str("Admin", "ErrorMessage", QString()), TAdminCfgRec::ErrorMessageMaxLength);

    a.FieldFrom = str("eMail", "FieldFrom", QString());
    a.FieldTo = str("eMail", "FieldTo", QString());
    a.FieldSubject = str("eMail", "FieldSubject", QStringLiteral("Name"));
    a.FieldBody = str("eMail", "FieldBody", QString());
    a.FieldClient = str("eMail", "FieldClient", QString());
    a.FieldMailer = str("eMail", "FieldMailer", QString());
    a.SaveFormat = quint8(integer("eMail", "SaveFormat", 1));
    a.SaveFormatEx = str("eMail", "SaveFormatEx", QString());
    a.MailClient = str("eMail", "MailClient", QStringLiteral("MAPI"));
    a.WaitAfterSent = integer("eMail", "WaitAfterSent", 0);
    a.SmtpServer = str("eMail", "SmtpServer", QString()).trimmed();
    a.SmtpPort = integer("eMail", "SmtpPort", 25);
    a.SmtpEncryption = str("eMail", "SmtpEncryption", QString()).trimmed();
    a.Profile = str("eMail", "Profile", QString());
    a.Password = str("eMail", "Password", QString());

    a.AllowDocking = boolean("View", "AllowDocking", false);
    a.ShowCoboxDBSelect = boolean("View", "ShowCoboxDBSelect", false);
    a.DeveloperActive = boolean("Developer", "Active", false);

    f.InstalledOn = str("Corvane", "InstalledOn", QString());
    f.ExeNameServer = str("Corvane", "ExeNameServer", QString());
    f.ExeNameClient = str("Corvane", "ExeNameClient", QString());
    f.UserName = str("Corvane", "UserName", QStringLiteral("LocalSystem"));
    f.Password = str("Corvane", "Password", QString());

    f.CreateMode = quint8(integer("FullTextIndex", "CreateMode", 1));
    f.IgnoreDigits = boolean("FullTextIndex", "IgnoreDigits", true);
    f.UseCorvane = boolean("FullTextIndex", "Corvane", false);
    f.IgnoreLength = integer("FullTextIndex", "IgnoreLength", 4);
    f.MaxFileSize = integer("FullTextIndex", "MaxFileSize", 2);
    f.OleToTxt = boolean("FullTextIndex", "OleToTxt", true);
    f.UpdateOnActivate = boolean("FullTextIndex", "UpdateOnActivate", true);
    f.SearchLike = boolean("FullTextIndex", "SearchLike", true);
    f.MaxResult = integer("FullTextIndex", "MaxResult", 1400);
    f.DeleteQvftiFile = boolean("FullTextIndex", "DeleteQvftiFile", true);
    f.ConverterTimeout = integer("FullTextIndex", "ConverterTimeout", 60);

    CurrCfg.FtiUseIndexer = f.UseCorvane;
    return true;
}
