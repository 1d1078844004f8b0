#include "foundation/base/adminini.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/textcodec.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every field of both records as "Name=value", in record order.
QStringList describe()
{
    const TAdminCfgRec &a = AdminCfg;
    const TFtiCfgRec &f = FtiCfg;
    QStringList out;
    auto add = [&](const char *name, const QString &v) { out << QLatin1String(name) + QLatin1Char('=') + v; };
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    auto n = [](double v) { return QString::number(v); };
    auto l = [](const TStringList &s) { return s.toQStringList().join(QLatin1Char('|')); };
    add("FirstClient", b(a.FirstClient)); add("ScanDoctype", a.ScanDoctype); add("OnlyWinUser", b(a.OnlyWinUser));
    add("Protocol", b(a.Protocol)); add("ShowDocCount", b(a.ShowDocCount)); add("NoUppercase", b(a.NoUppercase));
    add("DropDownCount", n(a.DropDownCount)); add("LoadAllRecords", b(a.LoadAllRecords));
    add("DocUpdateEditDate", b(a.DocUpdateEditDate)); add("AdminPass", a.AdminPass);
    add("ErrorMessage", a.ErrorMessage); add("DefaultFileName", a.DefaultFileName);
    add("DefaultFilePath", a.DefaultFilePath); add("DocVersFileName", a.DocVersFileName);
    add("DefaultDbDriver", a.DefaultDbDriver); add("PrivateDir", a.PrivateDir);
    add("BNF_WorkAround", b(a.BNF_WorkAround)); add("AllowEditFilename", b(a.AllowEditFilename));
    add("DefaultForExistingFile", b(a.DefaultForExistingFile)); add("DocTypeIgnoreDFEF", a.DocTypeIgnoreDFEF);
    add("ConfirmExistingFile", b(a.ConfirmExistingFile)); add("CreateDocNumber", b(a.CreateDocNumber));
    add("AllowEditDocNumber", b(a.AllowEditDocNumber)); add("MenuCreateDocNumber", a.MenuCreateDocNumber);
    add("DefaultDocNumber", a.DefaultDocNumber); add("PrevCreateOle", b(a.PrevCreateOle));
    add("BrowserTitleList", l(a.BrowserTitleList)); add("BrowserEditClass", a.BrowserEditClass);
    add("Watch", b(a.Watch)); add("DirWatchCorvane", b(a.DirWatchCorvane)); add("PathPersonal", b(a.PathPersonal));
    add("Path", a.Path); add("WatchSubTrees", b(a.WatchSubTrees)); add("DirWatchDirList", l(a.DirWatchDirList));
    add("DirWatchFilter", l(a.DirWatchFilter)); add("OnlyOwnerFiles", b(a.OnlyOwnerFiles));
    add("AcceptorMachines", a.AcceptorMachines); add("FileOperation", n(a.FileOperation));
    add("AllowCancel", b(a.AllowCancel)); add("IgnoreExt", a.IgnoreExt); add("ExecMacroExt", a.ExecMacroExt);
    add("TimerInterval", n(a.TimerInterval)); add("WorkTime", n(a.WorkTime)); add("ShowPropDlg", b(a.ShowPropDlg));
    add("ImportDefaultFields", l(a.ImportDefaultFields)); add("SoundFile", a.SoundFile);
    add("FieldFrom", a.FieldFrom); add("FieldTo", a.FieldTo); add("FieldSubject", a.FieldSubject);
    add("FieldBody", a.FieldBody); add("FieldClient", a.FieldClient); add("FieldMailer", a.FieldMailer);
    add("SaveFormat", n(a.SaveFormat)); add("SaveFormatEx", a.SaveFormatEx); add("MailClient", a.MailClient);
    add("WaitAfterSent", n(a.WaitAfterSent)); add("SmtpServer", a.SmtpServer); add("SmtpPort", n(a.SmtpPort));
    add("SmtpEncryption", a.SmtpEncryption); add("Profile", a.Profile); add("Password", a.Password);
    add("EnableAct", b(a.EnableAct)); add("ShowIcon", b(a.ShowIcon));
    add("PrjPreselect", b(a.PrjPreselect)); add("AllowAllProjects", b(a.AllowAllProjects));
    add("HideDBTools", b(a.HideDBTools)); add("HideLayoutCustomize", b(a.HideLayoutCustomize));
    add("HideDocDefaults", b(a.HideDocDefaults)); add("HideSQL", b(a.HideSQL)); add("HideItemList", b(a.HideItemList));
    add("HideDoctype", b(a.HideDoctype)); add("HideOptions", b(a.HideOptions)); add("HideDocDelete", b(a.HideDocDelete));
    add("AllowEditAll", b(a.AllowEditAll)); add("AllowDeleteAll", b(a.AllowDeleteAll));
    add("AllowDeleteFile", b(a.AllowDeleteFile)); add("DeveloperActive", b(a.DeveloperActive));
    add("AllowDocking", b(a.AllowDocking)); add("ShowCoboxDBSelect", b(a.ShowCoboxDBSelect));
    add("Fti.InstalledOn", f.InstalledOn); add("Fti.ExeNameServer", f.ExeNameServer);
    add("Fti.ExeNameClient", f.ExeNameClient); add("Fti.UserName", f.UserName); add("Fti.Password", f.Password);
    add("Fti.UseCorvane", b(f.UseCorvane)); add("Fti.CreateMode", n(f.CreateMode));
    add("Fti.IgnoreDigits", b(f.IgnoreDigits)); add("Fti.IgnoreLength", n(f.IgnoreLength));
    add("Fti.MaxFileSize", n(f.MaxFileSize)); add("Fti.OleToTxt", b(f.OleToTxt));
    add("Fti.UpdateOnActivate", b(f.UpdateOnActivate)); add("Fti.DeleteQvftiFile", b(f.DeleteQvftiFile));
    add("Fti.SearchLike", b(f.SearchLike)); add("Fti.MaxResult", n(f.MaxResult));
    add("CurrCfg.FtiUseIndexer", b(CurrCfg.FtiUseIndexer));
    return out;
}

// The description of a read of a missing file on a workstation that is not new.
const QStringList kDefaults = {
    "FirstClient=false", "ScanDoctype=", "OnlyWinUser=true", "Protocol=false", "ShowDocCount=true",
    "NoUppercase=false", "DropDownCount=8", "LoadAllRecords=true", "DocUpdateEditDate=true", "AdminPass=",
    "ErrorMessage=", "DefaultFileName={Doc:Name,Validate}", "DefaultFilePath=",
    "DocVersFileName={Doc:FileName,FilePath}{Doc:FileName,Name}_Vers{DocVers:DocVers}.{Doc:FileName,FileExt}",
    "DefaultDbDriver=", "PrivateDir=", "BNF_WorkAround=false", "AllowEditFilename=true",
    "DefaultForExistingFile=false", "DocTypeIgnoreDFEF=", "ConfirmExistingFile=false", "CreateDocNumber=true",
    "AllowEditDocNumber=true", "MenuCreateDocNumber=", "DefaultDocNumber={Doc:DocID}", "PrevCreateOle=false",
    "BrowserTitleList=- Microsoft Internet Explorer|Netscape|Mozilla|Opera - [", "BrowserEditClass=Edit",
    "Watch=false", "DirWatchCorvane=false", "PathPersonal=true", "Path=", "WatchSubTrees=true", "DirWatchDirList=",
    "DirWatchFilter=~*|backup*|*_copy*|*_vers*", "OnlyOwnerFiles=false", "AcceptorMachines=", "FileOperation=2",
    "AllowCancel=true", "IgnoreExt=", "ExecMacroExt=", "TimerInterval=2000", "WorkTime=-1", "ShowPropDlg=true",
    "ImportDefaultFields=Name={Source:Name}|Project={Source:DirPart,-1,-1}|State=Normal", "SoundFile=",
    "FieldFrom=", "FieldTo=", "FieldSubject=Name", "FieldBody=", "FieldClient=", "FieldMailer=", "SaveFormat=1",
    "SaveFormatEx=", "MailClient=MAPI", "WaitAfterSent=0", "SmtpServer=", "SmtpPort=25", "SmtpEncryption=", "Profile=",
    "Password=", "EnableAct=true", "ShowIcon=true", "PrjPreselect=false",
    "AllowAllProjects=true", "HideDBTools=false", "HideLayoutCustomize=false", "HideDocDefaults=false",
    "HideSQL=false", "HideItemList=false", "HideDoctype=false", "HideOptions=false", "HideDocDelete=false",
    "AllowEditAll=true", "AllowDeleteAll=true", "AllowDeleteFile=true", "DeveloperActive=false",
    "AllowDocking=false", "ShowCoboxDBSelect=false", "Fti.InstalledOn=", "Fti.ExeNameServer=",
    "Fti.ExeNameClient=", "Fti.UserName=LocalSystem", "Fti.Password=", "Fti.UseCorvane=false", "Fti.CreateMode=1",
    "Fti.IgnoreDigits=true", "Fti.IgnoreLength=4", "Fti.MaxFileSize=2", "Fti.OleToTxt=true",
    "Fti.UpdateOnActivate=true", "Fti.DeleteQvftiFile=true", "Fti.SearchLike=true", "Fti.MaxResult=1400",
    "CurrCfg.FtiUseIndexer=false"};

// Lines of `actual` that differ from `expected`, as "expected -> actual", one per line.
std::string differences(const QStringList &expected, const QStringList &actual)
{
    QStringList out;
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i)
        if (expected.value(i) != actual.value(i))
            out << expected.value(i) + QStringLiteral(" -> ") + actual.value(i);
    return out.join(QLatin1Char('\n')).toStdString();
}

QStringList with(QStringList list, const QStringList &changes)
{
    for (const QString &c : changes) {
        const QString name = c.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        for (QString &l : list)
            if (l.startsWith(name))
                l = c;
    }
    return list;
}

class AdminIni : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString iniPath;
    QChar savedQuote;
    bool savedFirstRun = false;

    void SetUp() override
    {
        AdminCfg = TAdminCfgRec();
        AdminCfg.BrowserTitleList.AddStrings(BrowserWindowTitles);
        FtiCfg = TFtiCfgRec();
        CurrCfg = TCurrConfigRec();
        CurrCfg.CommonFilesPath = dir.path() + QLatin1Char('/');
        iniPath = dir.filePath("admin.ini");
        savedQuote = QuoteChar;
        savedFirstRun = FirstRun;
        FirstRun = false;
        IsWinNT = true;
    }
    void TearDown() override
    {
        QuoteChar = savedQuote;
        FirstRun = savedFirstRun;
    }
    void writeIni(const QByteArray &bytes) const
    {
        QFile f(iniPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    int logLines(const QString &text) const
    {
        QFile f(dir.filePath("Error.log"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return int(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')).filter(text).size());
    }
};

TEST_F(AdminIni, MissingFileGivesEveryDefaultAndOneLogLine)
{
    SetClock([] { return EncodeDateTime(2026, 12, 12, 9, 5, 0, 0); });
    CurrentUserName = QStringLiteral("mueller");
    ComputerName = QStringLiteral("pc7");
    EXPECT_TRUE(ReadAdminIni(iniPath));
    SetClock({});
    EXPECT_EQ(differences(kDefaults, describe()), "");
    EXPECT_EQ(CurrCfg.AdminINI, iniPath);
    EXPECT_EQ(ReadTextFile(dir.filePath("Error.log")),
              QStringLiteral("[12.12.2026 09:05:00 mueller an pc7]: admin.ini nicht vorhanden, starte mit Standardwerten\n"));

    // Read twice, the appended defaults are there twice.
    ReadAdminIni(iniPath);
    EXPECT_EQ(AdminCfg.DirWatchFilter.toQStringList(),
              QStringList({"~*", "backup*", "*_copy*", "*_vers*", "~*", "backup*", "*_copy*", "*_vers*"}));
    EXPECT_EQ(AdminCfg.ImportDefaultFields.Count(), 6);
    EXPECT_EQ(logLines("admin.ini nicht vorhanden"), 2);
}

TEST_F(AdminIni, FirstRunNeitherLogsNorClearsFirstClient)
{
    FirstRun = true;
    IsWinNT = false;
    QFile(dir.filePath("dirwatch.wav")).open(QIODevice::WriteOnly);
    ReadAdminIni(iniPath);
    EXPECT_EQ(logLines("admin.ini"), 0);
    EXPECT_EQ(differences(with(kDefaults, {"FirstClient=true", "WatchSubTrees=false",
                                           "SoundFile=" + dir.filePath("dirwatch.wav")}),
                          describe()),
              "");
}

TEST_F(AdminIni, EveryKeyIsReadIntoItsField)
{
    FirstRun = true;
    writeIni("[Install]\nFirstClient=0\n"
             "[Document]\nScanDoctype=Scan\nDefaultFilePath=/srv/doc\nDefaultFileName={Doc:DocID}\n"
             "DocVersFileName=v{DocVers:DocVers}\nAllowEditFilename=0\nDefaultForExistingFile=1\n"
             "DocTypeIgnoreDFEF=Mail\nConfirmExistingFile=1\nCreateDocNumber=0\nAllowEditDocNumber=0\n"
             "MenuCreateDocNumber=nummern.itm\nDefaultDocNumber=N{Doc:DocID}\nPrevCreateOle=1\n"
             "BrowserWindowTitle=Firefox\nBrowserEditClass=Address\n"
             "[DirWatch]\nWatch=1\nPathPersonal=0\nPath=/srv/scan\nWatchSubTrees=0\nCorvane=1\nOnlyOwnerFiles=1\n"
             "AcceptorMachines=pc1 pc2\nFileOperation=3\nIgnoreExt=.TMP;.BAK\nAllowCancel=0\nExecMacroExt=.PDF\n"
             "TimerInterval=500\nWorkTime=480,75\n"
             "[DirWatchDirList]\nb=/srv/b\na=/srv/a\n"
             "[DirWatchFilter]\n1=*.tmp\n"
             "[Import]\nSoundFile=/x.wav\nShowPropDlg=0\n"
             "[ImportDefaultFields]\nState=Neu\n"
             "[DataBase]\nDefaultDbDriver=INTRBASE\nProtocol=1\nShowDocCount=0\nNoUppercase=1\nLoadAllRecords=0\n"
             "PrivateDir=/tmp/p\nBNF_WorkAround=1\nQuoteChar=\"\n"
             "[View]\nDropDownCount=20\nAllowDocking=1\nShowCoboxDBSelect=1\n"
             "[Optimize]\nShowIcon=0\nEnableAct=0\nPrjPreselect=1\nAllowAllProjects=0\nDocUpdateEditDate=0\n"
             "[Secure]\nOnlyWinUser=0\nHideDBTools=1\nHideLayoutCustomize=1\nHideDocDefaults=1\nHideSQL=1\n"
             "HideItemList=1\nHideDoctype=1\nHideOptions=1\nHideDocDelete=1\nDisallowEditAll=1\n"
             "DisallowDeleteAll=1\nDisallowDeleteFile=1\nAdminPass=geheim\n"
             "[Admin]\nErrorMessage=Bitte Herrn Maier anrufen\n"
             "[eMail]\nFieldFrom=F1\nFieldTo=F2\nFieldSubject=F3\nFieldBody=F4\nFieldClient=F5\nFieldMailer=F6\n"
             "SaveFormat=2\nSaveFormatEx=.eml\nMailClient=SMTP\nWaitAfterSent=100\nSmtpServer= mail.example.com \n"
             "SmtpPort=587\nSmtpEncryption=STARTTLS\nProfile=archiv\nPassword= geheim \n"
             "[Developer]\nActive=1\n"
             "[Corvane]\nInstalledOn=srv\nExeNameServer=s.exe\nExeNameClient=c.exe\nUserName=svc\nPassword=pw\n"
             "[FullTextIndex]\nCreateMode=2\nIgnoreDigits=0\nCorvane=1\nIgnoreLength=3\nMaxFileSize=10\n"
             "OleToTxt=0\nUpdateOnActivate=0\nSearchLike=0\nMaxResult=99\nDeleteQvftiFile=0\n");
    ReadAdminIni(iniPath);
    const QStringList expected = {
        "FirstClient=false", "ScanDoctype=Scan", "OnlyWinUser=false", "Protocol=true", "ShowDocCount=false",
        "NoUppercase=true", "DropDownCount=20", "LoadAllRecords=false", "DocUpdateEditDate=false",
        "AdminPass=geheim", "ErrorMessage=Bitte Herrn Maier anrufen", "DefaultFileName={Doc:DocID}",
        "DefaultFilePath=/srv/doc", "DocVersFileName=v{DocVers:DocVers}", "DefaultDbDriver=INTRBASE",
        "PrivateDir=/tmp/p", "BNF_WorkAround=true", "AllowEditFilename=false", "DefaultForExistingFile=true",
        "DocTypeIgnoreDFEF=Mail", "ConfirmExistingFile=true", "CreateDocNumber=false", "AllowEditDocNumber=false",
        "MenuCreateDocNumber=nummern.itm", "DefaultDocNumber=N{Doc:DocID}", "PrevCreateOle=true",
        "BrowserTitleList=- Microsoft Internet Explorer|Netscape|Mozilla|Opera - [|Firefox",
        "BrowserEditClass=Address", "Watch=true", "DirWatchCorvane=true", "PathPersonal=false", "Path=/srv/scan/",
        "WatchSubTrees=false", "DirWatchDirList=/srv/a|/srv/b", "DirWatchFilter=*.tmp", "OnlyOwnerFiles=true",
        "AcceptorMachines=pc1 pc2", "FileOperation=3", "AllowCancel=false", "IgnoreExt=.tmp;.bak",
        "ExecMacroExt=.pdf", "TimerInterval=500", "WorkTime=480.75", "ShowPropDlg=false",
        "ImportDefaultFields=State=Neu", "SoundFile=/x.wav", "FieldFrom=F1", "FieldTo=F2", "FieldSubject=F3",
        "FieldBody=F4", "FieldClient=F5", "FieldMailer=F6", "SaveFormat=2", "SaveFormatEx=.eml", "MailClient=SMTP",
        "WaitAfterSent=100", "SmtpServer=mail.example.com", "SmtpPort=587", "SmtpEncryption=STARTTLS",
        "Profile=archiv", "Password=geheim", "EnableAct=false", "ShowIcon=false", "PrjPreselect=true", "AllowAllProjects=false",
        "HideDBTools=true", "HideLayoutCustomize=true", "HideDocDefaults=true", "HideSQL=true", "HideItemList=true",
        "HideDoctype=true", "HideOptions=true", "HideDocDelete=true", "AllowEditAll=false", "AllowDeleteAll=false",
        "AllowDeleteFile=false", "DeveloperActive=true", "AllowDocking=true", "ShowCoboxDBSelect=true",
        "Fti.InstalledOn=srv", "Fti.ExeNameServer=s.exe", "Fti.ExeNameClient=c.exe", "Fti.UserName=svc",
        "Fti.Password=pw", "Fti.UseCorvane=true", "Fti.CreateMode=2", "Fti.IgnoreDigits=false",
        "Fti.IgnoreLength=3", "Fti.MaxFileSize=10", "Fti.OleToTxt=false", "Fti.UpdateOnActivate=false",
        "Fti.DeleteQvftiFile=false", "Fti.SearchLike=false", "Fti.MaxResult=99", "CurrCfg.FtiUseIndexer=true"};
    EXPECT_EQ(differences(expected, describe()), "");
    EXPECT_EQ(QuoteChar, QLatin1Char('"'));
}

// The defaults of a file that exists: the lists of the file replace the built-in ones.
const QStringList kExistingDefaults = with(kDefaults, {"DirWatchFilter=", "ImportDefaultFields="});

TEST_F(AdminIni, SingleKeysChangeOnlyTheirField)
{
    struct Case { const char *ini; QStringList changed; };
    const Case cases[] = {
        {"[Secure]\nDisallowEditAll=1\n", {"AllowEditAll=false"}},
        {"[document]\nALLOWEDITFILENAME=1\nDefaultForExistingFile=1\n", {}},
        {"[Document]\nAllowEditFilename=0\nDefaultForExistingFile=1\n",
         {"AllowEditFilename=false", "DefaultForExistingFile=true"}},
        {"[DirWatchDirList]\nb=D:\\Scan\na=C:\\In\n", {"DirWatchDirList=C:\\In|D:\\Scan"}},
        {"[Secure]\nAdminPass=ABCDEFGHIJKLMNOPQRSTUVWXY\n", {"AdminPass=ABCDEFGHIJKLMNOPQRST"}},
        {"[DataBase]\nShowDocCount=ja\nProtocol=-1\n", {"Protocol=true"}},     // not a number: the default
        {"[DirWatch]\nPath=\n", {}},                                            // no folder is not the root
        {"[DirWatch]\nPath=/srv/scan/\nWorkTime=x\n", {"Path=/srv/scan/"}},
    };
    for (const Case &c : cases) {
        SetUp();
        writeIni(c.ini);
        ReadAdminIni(iniPath);
        EXPECT_EQ(differences(with(kExistingDefaults, c.changed), describe()), "") << c.ini;
    }
    EXPECT_EQ(logLines("admin.ini"), 0);
}

// The program's settings start without browser titles; every read gives the
// built-in ones, then the one admin.ini names, once however often it is read.
TEST_F(AdminIni, BrowserTitlesAreTheBuiltInOnesAndTheFilesOneOnEveryRead)
{
    AdminCfg = TAdminCfgRec();
    writeIni("[Document]\nBrowserWindowTitle=Firefox\n");
    const QStringList expected = {"- Microsoft Internet Explorer", "Netscape", "Mozilla", "Opera - [", "Firefox"};
    ReadAdminIni(iniPath);
    EXPECT_EQ(AdminCfg.BrowserTitleList.toQStringList(), expected);
    ReadAdminIni(iniPath);
    EXPECT_EQ(AdminCfg.BrowserTitleList.toQStringList(), expected);
    writeIni("[Document]\nAllowEditFilename=0\n");
    ReadAdminIni(iniPath);
    EXPECT_EQ(AdminCfg.BrowserTitleList.toQStringList(), expected.mid(0, 4));
}

TEST_F(AdminIni, QuoteCharOnlyWhenPresentAndNotEmpty)
{
    writeIni("[DataBase]\nQuoteChar=\n");
    ReadAdminIni(iniPath);
    EXPECT_EQ(QuoteChar, QLatin1Char('\''));
    EXPECT_EQ(logLines("Fehlerhafte Angabe für \"[Database]: QuoteChar\" in admin.ini"), 1);
    QuoteChar = QLatin1Char('"');
    writeIni("[DataBase]\nProtocol=1\n");
    ReadAdminIni(iniPath);
    EXPECT_EQ(QuoteChar, QLatin1Char('"'));                        // a missing key leaves it alone
    writeIni("[DataBase]\nQuoteChar=`x\n");
    ReadAdminIni(iniPath);
    EXPECT_EQ(QuoteChar, QLatin1Char('`'));
}

TEST_F(AdminIni, GarbageBinaryAndHugeValuesGiveTheDefaults)
{
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += char((i * 37) % 256);
    bytes += "\n[[Secure]\n=\n[Secure\n\xFF\xFE=\x01\n[DataBase]\nProtocol=";
    bytes += QByteArray(2'000'000, '9');
    bytes += "\n[Admin]\nErrorMessage=";
    bytes += QByteArray(300'000, 'x');
    bytes += "\n[View]\nDropDownCount=99999999999999999999\n[FullTextIndex]\nMaxResult=0x\n";
    writeIni(bytes);
    ReadAdminIni(iniPath);
    EXPECT_EQ(differences(with(kExistingDefaults, {"ErrorMessage=" + QString(150, QLatin1Char('x'))}), describe()),
              "");
}

TEST_F(AdminIni, UnreadableFileRaises)
{
    writeIni("[Secure]\nDisallowEditAll=1\n");
    QFile::setPermissions(iniPath, QFileDevice::Permissions());
    if (QFile(iniPath).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_THROW(ReadAdminIni(iniPath), EInOutError);
}

} // namespace
