#include "mainwindow/common/optionen.h"
#include "mainwindow/common/adminpass.h"
#include "mainwindow/common/loginform.h"
#include "mainwindow/common/passwort.h"
#include "foundation/base/adminini.h"
#include "foundation/base/apitools.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvfileutil.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/registry.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

bool UserSettingsFound = false;

namespace {

// Reading stops at the first value that is missing or of another type.
struct TValueReader
{
    TRegistry &reg;
    bool ok = true;
    void integer(const char *name, int &value)
    {
        if (!ok)
            return;
        const QString n = QLatin1String(name);
        if (reg.GetDataType(n) != rdInteger) {
            ok = false;
            return;
        }
        value = reg.ReadInteger(n);
    }
    void boolean(const char *name, bool &value)
    {
        int v = value ? 1 : 0;
        integer(name, v);
        if (ok)
            value = v != 0;
    }
};

QString readStringOrEmpty(const TRegistry &reg, const char *name)
{
    const QString n = QLatin1String(name);
    const TRegDataType type = reg.GetDataType(n);
    return type == rdString || type == rdExpandString ? reg.ReadString(n) : QString();
}

// A folder value completed with the database file it holds.
QString completedDatabase(const QString &value, const char *fileName)
{
    if (value.isEmpty() || FileExists(value))
        return value;
    QString folder = value;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    const QString completed = folder + QLatin1String(fileName);
    return FileExists(completed) ? completed : value;
}

bool askPassword(const TPasswordPrompt &ask, const QString &prompt, QString &entry)
{
    if (ask)
        return ask(prompt, entry);
    TPasswortDlg dlg;
    if (!prompt.isEmpty())
        dlg.HinweisLabel->setText(prompt);
    if (ShowModal(dlg) != QDialog::Accepted)
        return false;
    entry = dlg.PasswortEdit->text();
    return true;
}

// The task list's place (height 0 when a value is missing) and stay-on-top (on
// when missing); false when a place value is missing.
bool readToDoFormValues(TRegistry &reg, TUserSettings &s)
{
    TValueReader r{reg};
    s.ToDoFormBounds.setHeight(0);
    int left = 0, top = 0, width = 0, height = 0;
    r.integer("FormToDo.Left", left);
    r.integer("FormToDo.Top", top);
    r.integer("FormToDo.Width", width);
    r.integer("FormToDo.Height", height);
    if (r.ok)
        s.ToDoFormBounds = QRect(left, top, width, height);
    TValueReader onTop{reg};
    onTop.boolean("FormTodoOnTop", s.ToDoFormOnTop);
    if (!onTop.ok)
        s.ToDoFormOnTop = true;
    return r.ok;
}

void writeToDoFormValues(TRegistry &reg, const TUserSettings &s)
{
    if (!s.ToDoFormExists)
        return;
    if (s.ToDoFormStateNormal) {
        reg.WriteInteger(QStringLiteral("FormToDo.Left"), s.ToDoFormBounds.left());
        reg.WriteInteger(QStringLiteral("FormToDo.Top"), s.ToDoFormBounds.top());
        reg.WriteInteger(QStringLiteral("FormToDo.Width"), s.ToDoFormBounds.width());
        reg.WriteInteger(QStringLiteral("FormToDo.Height"), s.ToDoFormBounds.height());
    }
    reg.WriteBool(QStringLiteral("FormTodoOnTop"), s.ToDoFormOnTop);
}

// Writes into the current user's Settings key (made when missing) in one
// batch; false when it cannot be opened or a write fails.
bool writeUserSettingsKey(const std::function<void(TRegistry &)> &write)
{
    try {
        TRegistryBatch batch(HKEY_CURRENT_USER);
        TRegistry reg(KEY_ALL_ACCESS);
        reg.SetRootKey(HKEY_CURRENT_USER);
        if (!reg.OpenKey(RegistrySettingsKey, true))
            return false;
        write(reg);
        return true;
    } catch (const Exception &) {
        return false;
    }
}

} // namespace

bool ReadUserSettings(TUserSettings &s)
{
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    UserSettingsFound = reg.OpenKeyReadOnly(RegistrySettingsKey);
    if (!UserSettingsFound) {
        s.LockSearch = true;
        s.GridStyle = 2;
        s.MenuHotColor = true;
        Cfg.MenuHotColor = true;
        return false;
    }
    TValueReader r{reg};
    r.boolean("MenuHotColor", s.MenuHotColor);
    if (r.ok)
        Cfg.MenuHotColor = s.MenuHotColor;
    r.integer("FormLeft", s.FormLeft);
    r.integer("FormTop", s.FormTop);
    r.integer("FormWidth", s.FormWidth);
    r.integer("FormHeight", s.FormHeight);
    {
        // Kept apart: settings written before the value existed lack it.
        TValueReader maximized{reg};
        maximized.boolean("FormMaximized", s.FormMaximized);
    }
    r.integer("PanelSearchHeight", s.PanelSearchHeight);
    if (r.ok && s.PanelSearchHeight == 0)
        s.PanelSearchHeight = 1;
    r.boolean("PanelProjectNavVisible", s.PanelProjectNavVisible);
    r.integer("PanelProjectNavWidth", s.PanelProjectNavWidth);
    r.boolean("LockSearch", s.LockSearch);
    int style = s.GridStyle;
    r.integer("GridStyle", style);
    if (r.ok)
        s.GridStyle = style == 1 || style == 3 ? style : 2;
    if (r.ok)
        r.ok = readToDoFormValues(reg, s);
    // The databases opened last are read even after a bad value above.
    Cfg.LastOpenedDocDB = readStringOrEmpty(reg, "LastOpenedDocDB");
    Cfg.LastOpenedApplDB = readStringOrEmpty(reg, "LastOpenedApplDB");
    Cfg.LastOpenedQVP = readStringOrEmpty(reg, "LastOpenedQVP");
    return r.ok;
}

bool ReadMachineSettings()
{
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(RegistrySettingsKey)) {
        // Neither a setup nor an earlier start has written any settings: this
        // is the program's first start here, as a setup would have marked it.
        // A user's own settings without the machine's are never thrown away.
        FirstRun = !UserSettingsFound && !reg.KeyExists(RegistrySettingsKey);
        return false;
    }
    Cfg.AutoCAD = false;
    Cfg.MegaCAD = false;
    DefaultCfg.DocDbFile = completedDatabase(readStringOrEmpty(reg, "DocDataBase"), "document.db");
    DefaultCfg.ApplDbFile = completedDatabase(readStringOrEmpty(reg, "ApplDataBase"), "appl.db");
    DefaultCfg.CommonFilesPath = readStringOrEmpty(reg, "CommonFilesPath");
    if (DefaultCfg.CommonFilesPath.isEmpty())
        DefaultCfg.CommonFilesPath = DefaultCfg.ApplDbFile;
    TValueReader openLast{reg};
    bool openLastDb = true;
    openLast.boolean("OpenLastDB", openLastDb);
    Cfg.OpenLastDB = openLast.ok ? openLastDb : true;
    if (readStringOrEmpty(reg, "Initialize").toLower() == QLatin1String("firstrun")) {
        FirstRun = true;
        return true;
    }
    FirstRun = false;
    TValueReader cad{reg};
    cad.boolean("MegaCAD", Cfg.MegaCAD);
    cad.boolean("AutoCAD", Cfg.AutoCAD);
    return cad.ok;
}

bool WriteUserSettings(const TUserSettings &s)
{
    return writeUserSettingsKey([&s](TRegistry &reg) {
        reg.WriteBool(QStringLiteral("MenuHotColor"), Cfg.MenuHotColor);
        if (s.FormStateNormal) {
            reg.WriteInteger(QStringLiteral("FormLeft"), s.FormLeft);
            reg.WriteInteger(QStringLiteral("FormTop"), s.FormTop);
            reg.WriteInteger(QStringLiteral("FormWidth"), s.FormWidth);
            reg.WriteInteger(QStringLiteral("FormHeight"), s.FormHeight);
        }
        reg.WriteBool(QStringLiteral("FormMaximized"), s.FormMaximized);
        reg.WriteInteger(QStringLiteral("PanelSearchHeight"), s.PanelSearchHeight);
        reg.WriteBool(QStringLiteral("PanelProjectNavVisible"), s.PanelProjectNavVisible);
        reg.WriteInteger(QStringLiteral("PanelProjectNavWidth"), s.PanelProjectNavWidth);
        reg.WriteBool(QStringLiteral("LockSearch"), s.LockSearch);
        if (s.GridStyle >= 1 && s.GridStyle <= 3)
            reg.WriteInteger(QStringLiteral("GridStyle"), s.GridStyle);
        writeToDoFormValues(reg, s);
        reg.WriteString(QStringLiteral("LastOpenedDocDB"), CurrCfg.DocDbFile);
        reg.WriteString(QStringLiteral("LastOpenedApplDB"), CurrCfg.ApplDbFile);
        reg.WriteString(QStringLiteral("LastOpenedQVP"), Cfg.LastOpenedQVP);
    });
}

void ReadToDoFormSettings(TUserSettings &s)
{
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(RegistrySettingsKey)) {
        s.ToDoFormBounds.setHeight(0);
        s.ToDoFormOnTop = true;
        return;
    }
    readToDoFormValues(reg, s);
}

bool WriteToDoFormSettings(const TUserSettings &s)
{
    return writeUserSettingsKey([&s](TRegistry &reg) { writeToDoFormValues(reg, s); });
}

bool WriteMachineSettings()
{
    try {
        TRegistryBatch batch(HKEY_LOCAL_MACHINE);
        TRegistry reg(KEY_ALL_ACCESS);
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistrySettingsKey, true))
            return false;
        reg.WriteString(QStringLiteral("DocDataBase"), DefaultCfg.DocDbFile);
        reg.WriteString(QStringLiteral("ApplDataBase"), DefaultCfg.ApplDbFile);
        reg.WriteString(QStringLiteral("CommonFilesPath"), DefaultCfg.CommonFilesPath);
        reg.WriteBool(QStringLiteral("OpenLastDB"), Cfg.OpenLastDB);
        reg.WriteString(QStringLiteral("Initialize"), QString());
        reg.WriteBool(QStringLiteral("MegaCAD"), Cfg.MegaCAD);
        reg.WriteBool(QStringLiteral("AutoCAD"), Cfg.AutoCAD);
        return true;
    } catch (const Exception &) {
        return false;
    }
}

bool LoadSettings(TUserSettings &settings, const std::function<void()> &applyCommandLine)
{
    ReadUserSettings(settings);
    ReadMachineSettings();
    CurrCfg.DocDbFile = Cfg.OpenLastDB && IsDatabaseLocation(Cfg.LastOpenedDocDB, QStringLiteral("DOCUMENT"))
                            ? Cfg.LastOpenedDocDB
                            : DefaultCfg.DocDbFile;
    CurrCfg.ApplDbFile = Cfg.OpenLastDB && !Cfg.LastOpenedApplDB.isEmpty() && FileExists(Cfg.LastOpenedApplDB)
                             ? Cfg.LastOpenedApplDB
                             : DefaultCfg.ApplDbFile;
    CurrCfg.CommonFilesPath = DefaultCfg.CommonFilesPath;
    if (applyCommandLine)
        applyCommandLine();
    ApplyAdminIni(AdminIniPath());
    return true;
}

void SaveSettings(const TUserSettings &settings)
{
    WriteUserSettings(settings);
    WriteMachineSettings();
}

QString ProjectNavFirstEntry()
{
    return !AdminCfg.PrjPreselect || AdminCfg.AllowAllProjects ? QStringLiteral("[alle Projekte]")
                                                                : QStringLiteral("[ohne Projekt]");
}

bool ApplyAdminIni(const QString &fileName, const std::function<void()> &applyToWindow)
{
    const bool result = ReadAdminIni(fileName);
    // The password is taken from the file as it stands: a hash is longer
    // than the 20 characters the reader keeps.
    {
        const TMemIniFile ini(FileExists(fileName) ? fileName : QString());
        SetStoredAdminPassword(ini.ReadString(QStringLiteral("Secure"), QStringLiteral("AdminPass"), QString()));
    }
    QString myDocuments;
    GetSpecialFolderPath(CSIDL_PERSONAL, myDocuments);
    // Without a documents folder (a fresh home) the home folder takes its
    // place: an empty one would make "Dokumente/" follow the working folder.
    if (myDocuments.isEmpty())
        GetSpecialFolderPath(CSIDL_PROFILE, myDocuments);
    if (AdminCfg.DefaultFilePath.isEmpty())
        AdminCfg.DefaultFilePath = IncludeTrailingPathDelimiter(myDocuments + QStringLiteral("Dokumente"));
    if (AdminCfg.PathPersonal)
        AdminCfg.Path = myDocuments;
    AdminCfg.Path = IncludeTrailingPathDelimiter(AdminCfg.Path);
    DeveloperMode = AdminCfg.DeveloperActive;
    if (DModul)
        DModul->SetWordChars(FtiCfg.IgnoreDigits);
    if (!AdminCfg.PrjPreselect)
        AdminCfg.AllowAllProjects = true;
    if (applyToWindow)
        applyToWindow();
    return result;
}

namespace {

// Whether a write touches a key (a whole list section: key empty).
using TAdminIniKeyFilter = std::function<bool(const char *section, const char *key)>;

bool writeAdminIni(const QString &fileName, const TAdminIniKeyFilter &wanted)
{
    TMemIniFile ini(fileName);
    const TAdminCfgRec &a = AdminCfg;
    const TFtiCfgRec &f = FtiCfg;
    auto s = [&](const char *section, const char *key, const QString &value) {
        if (wanted(section, key))
            ini.WriteString(QLatin1String(section), QLatin1String(key), value);
    };
    auto b = [&](const char *section, const char *key, bool value) {
        if (wanted(section, key))
            ini.WriteBool(QLatin1String(section), QLatin1String(key), value);
    };
    auto i = [&](const char *section, const char *key, int value) {
        if (wanted(section, key))
            ini.WriteInteger(QLatin1String(section), QLatin1String(key), value);
    };
    // Every write marks the file as made: a further workstation that finds
    // it starts with its settings.
    ini.WriteBool(QStringLiteral("Install"), QStringLiteral("FirstClient"), false);
    ini.WriteString(QStringLiteral("Install"), QStringLiteral("Version"), VersionString);
    s("Document", "ScanDoctype", a.ScanDoctype);
    s("Document", "DefaultFilePath", a.DefaultFilePath);
    s("Document", "DefaultFileName", a.DefaultFileName);
    b("Document", "AllowEditFilename", a.AllowEditFilename);
    b("Document", "ConfirmExistingFile", a.ConfirmExistingFile);
    b("Document", "CreateDocNumber", a.CreateDocNumber);
    s("Document", "DefaultDocNumber", a.DefaultDocNumber);
    b("Document", "AllowEditDocNumber", a.AllowEditDocNumber);
    // Read only while file names cannot be edited: otherwise the value in
    // memory is a forced "off" and the administrator's stored choice stays.
    if (!a.AllowEditFilename)
        b("Document", "DefaultForExistingFile", a.DefaultForExistingFile);
    b("DirWatch", "Watch", a.Watch);
    b("DirWatch", "PathPersonal", a.PathPersonal);
    s("DirWatch", "Path", a.Path);
    b("DirWatch", "WatchSubTrees", a.WatchSubTrees);
    if (wanted("DirWatchDirList", ""))
        WriteIniSectionList(ini, QStringLiteral("DirWatchDirList"), a.DirWatchDirList.toQStringList());
    if (wanted("DirWatchFilter", ""))
        WriteIniSectionList(ini, QStringLiteral("DirWatchFilter"), a.DirWatchFilter.toQStringList());
    b("DirWatch", "OnlyOwnerFiles", a.OnlyOwnerFiles);
    i("DirWatch", "FileOperation", a.FileOperation);
    b("Import", "ShowPropDlg", a.ShowPropDlg);
    s("Import", "SoundFile", a.SoundFile);
    if (wanted("ImportDefaultFields", "")) {
        ini.EraseSection(QStringLiteral("ImportDefaultFields"));
        for (int n = 0; n < a.ImportDefaultFields.Count(); ++n)
            if (!a.ImportDefaultFields.Names(n).isEmpty())
                ini.WriteString(QStringLiteral("ImportDefaultFields"), a.ImportDefaultFields.Names(n),
                                a.ImportDefaultFields.ValueFromIndex(n));
    }
    s("DataBase", "DefaultDbDriver", a.DefaultDbDriver);
    b("DataBase", "Protocol", a.Protocol);
    b("DataBase", "ShowDocCount", a.ShowDocCount);
    b("DataBase", "NoUppercase", a.NoUppercase);
    b("DataBase", "LoadAllRecords", a.LoadAllRecords);
    b("Optimize", "ShowIcon", a.ShowIcon);
    b("Optimize", "EnableAct", a.EnableAct);
    b("Optimize", "PrjPreselect", a.PrjPreselect);
    b("Optimize", "AllowAllProjects", a.AllowAllProjects);
    b("Secure", "OnlyWinUser", a.OnlyWinUser);
    b("Secure", "HideDBTools", a.HideDBTools);
    b("Secure", "HideLayoutCustomize", a.HideLayoutCustomize);
    b("Secure", "HideDocDefaults", a.HideDocDefaults);
    b("Secure", "HideSQL", a.HideSQL);
    b("Secure", "HideItemList", a.HideItemList);
    b("Secure", "HideDoctype", a.HideDoctype);
    b("Secure", "HideOptions", a.HideOptions);
    b("Secure", "HideDocDelete", a.HideDocDelete);
    // The password as a salted hash; no password, no key.
    if (wanted("Secure", "AdminPass")) {
        const QString password = AdminPasswordForWrite();
        if (password.isEmpty())
            ini.DeleteKey(QStringLiteral("Secure"), QStringLiteral("AdminPass"));
        else
            s("Secure", "AdminPass", password);
    }
    s("Admin", "ErrorMessage", a.ErrorMessage);
    s("eMail", "FieldFrom", a.FieldFrom);
    s("eMail", "FieldTo", a.FieldTo);
    s("eMail", "FieldSubject", a.FieldSubject);
    s("eMail", "FieldMailer", a.FieldMailer);
    s("eMail", "FieldClient", a.FieldClient);
    i("eMail", "SaveFormat", a.SaveFormat);
    s("eMail", "SaveFormatEx", a.SaveFormatEx);
    s("eMail", "MailClient", a.MailClient);
    s("eMail", "SmtpServer", a.SmtpServer);
    i("eMail", "SmtpPort", a.SmtpPort);
    if (a.SmtpEncryption.isEmpty() && wanted("eMail", "SmtpEncryption"))
        ini.DeleteKey(QStringLiteral("eMail"), QStringLiteral("SmtpEncryption"));
    else
        s("eMail", "SmtpEncryption", a.SmtpEncryption);
    s("eMail", "Profile", a.Profile);
    s("eMail", "Password", a.Password);
    s("Corvane", "InstalledOn", f.InstalledOn);
    s("Corvane", "ExeNameServer", f.ExeNameServer);
    s("Corvane", "ExeNameClient", f.ExeNameClient);
    s("Corvane", "UserName", f.UserName);
    s("Corvane", "Password", f.Password);
    b("FullTextIndex", "Corvane", f.UseCorvane);
    i("FullTextIndex", "CreateMode", f.CreateMode);
    b("FullTextIndex", "IgnoreDigits", f.IgnoreDigits);
    i("FullTextIndex", "IgnoreLength", f.IgnoreLength);
    i("FullTextIndex", "MaxFileSize", f.MaxFileSize);
    // The index server's and the mail server's passwords stand in clear
    // text: for the owner's eyes only, as an access file with a database
    // password. The administrator's salted hash does not keep the office's
    // other accounts from reading the shared file.
    ini.SetOwnerOnly(!f.Password.isEmpty() || !a.Password.isEmpty());
    ini.UpdateFile();
    return true;
}

} // namespace

bool WriteAdminIni(const QString &fileName)
{
    return writeAdminIni(fileName, [](const char *, const char *) { return true; });
}

bool WriteAdminIniKeys(const QString &fileName, const QSet<QString> &keys)
{
    return writeAdminIni(fileName, [&keys](const char *section, const char *key) {
        return keys.contains(QLatin1String(section) + u'/' + QLatin1String(key));
    });
}

bool CheckAdminPassword(const QString &prompt, const TPasswordPrompt &ask, bool *testMode)
{
    if (testMode)
        *testMode = false;
    if (!AdminPasswordSet()) {
        IsAdmin = true;
        return true;
    }
    QString entry;
    if (!askPassword(ask, prompt, entry))
        return false;
    if (CheckAdminPasswordText(entry)) {
        IsAdmin = true;
        MessageDlg(QStringLiteral("Guten Tag Administrator"), mtInformation, TMsgDlgButtons{mbOK}, 0);
        return true;
    }
    if (IsPasswordWithTestModeSuffix(entry)) {
        IsAdmin = true;
        if (testMode)
            *testMode = true;
        return true;
    }
    IsAdmin = false;
    ShowErrorMessage(QStringLiteral("Zugriff auf die Administrator-Ebene verweigert!"), 0);
    return false;
}

bool IsPasswordWithTestModeSuffix(const QString &entry)
{
    // The password followed by the suffix, the whole cut to 29 characters:
    // the password is what stands before the last tab.
    const qsizetype tab = entry.lastIndexOf(u'\t');
    if (tab < 0)
        return false;
    const QString password = entry.left(tab);
    if ((password + TestModeSuffix).left(TPasswortDlg::MaxEntryLength).compare(entry, Qt::CaseInsensitive) != 0)
        return false;
    return CheckAdminPasswordText(password);
}

void ChangeAdminPassword(const TPasswordPrompt &ask)
{
    if (!IsAdmin) {
        if (AdminPasswordSet()) {
            CheckAdminPassword(QStringLiteral("Altes Passwort eingeben:"), ask);
        } else {
            IsAdmin = true;
            MessageDlg(QStringLiteral("Administrator-Zugriff aktiviert."), mtInformation,
                       TMsgDlgButtons{mbOK, mbHelp}, 21);
        }
        if (!IsAdmin)
            return;
    }
    QString first, second;
    if (!askPassword(ask, QStringLiteral("Neues Passwort eingeben:"), first))
        return;
    if (!askPassword(ask, QStringLiteral("Neues Passwort wiederholen:"), second))
        return;
    if (first.compare(second, Qt::CaseInsensitive) != 0) {
        MessageDlg(QStringLiteral("Passwortwiederholung ist ungültig."), mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    AdminCfg.AdminPass = first.toUpper().left(TAdminCfgRec::AdminPassMaxLength);
    AdminPassHash.clear();
    MessageDlg(QStringLiteral("Das neue Passwort wurde gespeichert."), mtInformation, TMsgDlgButtons{mbOK}, 0);
}
