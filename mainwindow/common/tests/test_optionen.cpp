#include "mainwindow/common/adminpass.h"
#include "mainwindow/common/optionen.h"
#include "mainwindow/common/passwort.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/registry.h"
#include "tests/testfiles.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QDir>
#include <QLabel>
#include <QFile>
#include <QScopeGuard>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetRegistryFolder(dir.path() + QStringLiteral("/registry"));
        RegistryRoot = QStringLiteral("SOFTWARE\\Helmark\\Quarvo Pro\\");
        RegistrySettingsKey = RegistryRoot + QStringLiteral("Settings");
        Cfg = TCfgRec();
        DefaultCfg = TDefaultCfgRec();
        AdminCfg = TAdminCfgRec();
        AdminPassHash.clear();
        IsAdmin = false;
        FirstRun = false;
        previous = SetDialogHandler([this](const DialogRequest &r) {
            messages << r.text;
            return int(mrOk);
        });
    }
    void TearDown() override
    {
        SetDialogHandler(previous);
        SetRegistryFolder(QString());
    }
    QString path(const char *name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir dir;
    QStringList messages;
    DialogHandler previous;
};

// A prompt that answers with the next entry (an empty optional: Cancel).
TPasswordPrompt answers(QStringList entries, QStringList *prompts = nullptr)
{
    return [entries, prompts](const QString &prompt, QString &entry) mutable {
        if (prompts)
            *prompts << prompt;
        if (entries.isEmpty())
            return false;
        entry = entries.takeFirst();
        return true;
    };
}

} // namespace

TEST(AdminPassword, ScrambleIsTheOldReversibleTransform)
{
    EXPECT_EQ(ScrambleAdminPassword(QStringLiteral("abc")), QStringLiteral("edc"));
    EXPECT_EQ(UnscrambleAdminPassword(QStringLiteral("edc")), QStringLiteral("abc"));
    const QString wrap = QString(QChar(0xFF)) + QChar(0x01);
    EXPECT_EQ(UnscrambleAdminPassword(ScrambleAdminPassword(wrap)), wrap);
}

TEST(AdminPassword, HashIsSaltedAndComparesIgnoringCase)
{
    const QString a = HashAdminPassword(QStringLiteral("Geheim"), 1000);
    const QString b = HashAdminPassword(QStringLiteral("Geheim"), 1000);
    EXPECT_TRUE(a.startsWith(QStringLiteral("$pbkdf2-sha256$1000$")));
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(QStringLiteral("GEHEIM")));
    EXPECT_TRUE(AdminPasswordMatches(a, QStringLiteral("geheim")));
    EXPECT_TRUE(AdminPasswordMatches(b, QStringLiteral("GEHEIM")));
    EXPECT_FALSE(AdminPasswordMatches(a, QStringLiteral("geheim ")));
    EXPECT_FALSE(AdminPasswordMatches(a, QString()));
    // Damaged stored values never match.
    for (const char *bad : {"$pbkdf2-sha256$", "$pbkdf2-sha256$x$AAAA$AAAA", "$pbkdf2-sha256$99999999999$AA$AA",
                            "$pbkdf2-sha256$1000$$", "$pbkdf2-sha256$1000$AAAA$AAAA"})
        EXPECT_FALSE(AdminPasswordMatches(QString::fromLatin1(bad), QStringLiteral("geheim"))) << bad;
}

// A stored hash is trusted only with an iteration count this program could
// have written: a planted admin.ini with a count far above it would make
// every password check (and the start) take seconds.
TEST(AdminPassword, OnlyTheIterationCountsOfThisProgramAreAccepted)
{
    struct Case { int iterations; bool accepted; };
    for (const Case c : {Case{AdminPasswordMinIterations, true}, Case{AdminPasswordMaxIterations, true},
                         Case{AdminPasswordMinIterations - 1, false}, Case{AdminPasswordMaxIterations + 1, false},
                         Case{3 * AdminPasswordIterations, false}}) {
        const QString stored = HashAdminPassword(QStringLiteral("Geheim"), c.iterations);
        EXPECT_EQ(AdminPasswordMatches(stored, QStringLiteral("geheim")), c.accepted) << c.iterations;
    }
    EXPECT_TRUE(HashAdminPassword(QStringLiteral("x")).startsWith(
        QStringLiteral("$pbkdf2-sha256$") + QString::number(AdminPasswordIterations) + u'$'));
    // A count of ten million is refused without being computed.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(AdminPasswordMatches(QStringLiteral("$pbkdf2-sha256$10000000$AAAAAAAAAAAAAAAAAAAAAA==$")
                                          + QString::fromLatin1(QByteArray(32, 'x').toBase64()),
                                      QStringLiteral("geheim")));
    EXPECT_LT(clock.elapsed(), 500);
}

// admin.ini follows the umask; with the index server's password in it, it is
// readable by its owner only. The administrator's salted hash keeps nobody
// from reading it: the office's accounts read the shared file.
TEST_F(SettingsStoreTest, AdminIniWithAPasswordIsTheOwnersOnly)
{
    struct Case { const char *name; mode_t umask; bool adminPassword; const char *serverPassword; unsigned mode; };
    const Case cases[] = {
        {"ohne.ini", 022, false, "", 0644},
        {"ohne-077.ini", 077, false, "", 0600},
        {"admin.ini", 022, true, "", 0644},
        {"server.ini", 002, false, "geheim", 0600},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AdminPassHash = c.adminPassword ? HashAdminPassword(QStringLiteral("GEHEIM"), 1000) : QString();
        FtiCfg.Password = QString::fromUtf8(c.serverPassword);
        const UmaskScope mask(c.umask);
        ASSERT_TRUE(WriteAdminIni(path(c.name)));
        EXPECT_EQ(fileMode(path(c.name)), c.mode) << std::oct << fileMode(path(c.name));
    }
    FtiCfg.Password.clear();
}

TEST_F(SettingsStoreTest, OldScrambledPasswordIsReadAndReplacedByAHashAtTheNextWrite)
{
    writeFile(path("admin.ini"), "[Secure]\nAdminPass=" + ScrambleAdminPassword(QStringLiteral("GEHEIM")).toLatin1()
                                    + "\n[Hand]\nMade=1\n");
    ApplyAdminIni(path("admin.ini"));
    EXPECT_TRUE(AdminPasswordSet());
    EXPECT_TRUE(CheckAdminPasswordText(QStringLiteral("geheim")));
    EXPECT_FALSE(CheckAdminPasswordText(QStringLiteral("falsch")));

    ASSERT_TRUE(WriteAdminIni(path("admin.ini")));
    const TMemIniFile ini(path("admin.ini"));
    const QString stored = ini.ReadString(QStringLiteral("Secure"), QStringLiteral("AdminPass"), QString());
    EXPECT_TRUE(IsAdminPasswordHash(stored)) << stored.toStdString();
    EXPECT_EQ(ini.ReadString(QStringLiteral("Hand"), QStringLiteral("Made"), QString()), QStringLiteral("1"));

    // Read again: the hash is kept as it is and still admits the password.
    AdminCfg = TAdminCfgRec();
    ApplyAdminIni(path("admin.ini"));
    EXPECT_TRUE(CheckAdminPasswordText(QStringLiteral("GEHEIM")));
    EXPECT_FALSE(CheckAdminPasswordText(QStringLiteral("GEHEI")));
    WriteAdminIni(path("admin.ini"));
    EXPECT_EQ(TMemIniFile(path("admin.ini")).ReadString(QStringLiteral("Secure"), QStringLiteral("AdminPass"), {}),
              stored);
}

TEST_F(SettingsStoreTest, ChangingThePassword)
{
    struct Case
    {
        const char *name;
        QStringList entries;
        bool changed;
        const char *message;
    };
    const Case cases[] = {
        {"equal ignoring case", {QStringLiteral("neu"), QStringLiteral("NEU")}, true,
         "Das neue Passwort wurde gespeichert."},
        {"different", {QStringLiteral("neu"), QStringLiteral("alt")}, false, "Passwortwiederholung ist ungültig."},
        {"cancelled second", {QStringLiteral("neu")}, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        IsAdmin = true;
        AdminCfg.AdminPass = QStringLiteral("ALT");
        AdminPassHash.clear();
        ChangeAdminPassword(answers(c.entries));
        EXPECT_EQ(CheckAdminPasswordText(QStringLiteral("neu")), c.changed);
        EXPECT_EQ(CheckAdminPasswordText(QStringLiteral("alt")), !c.changed);
        if (c.message)
            EXPECT_EQ(messages.value(0), QString::fromUtf8(c.message));
        else
            EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(SettingsStoreTest, ChangingThePasswordToEmptyRemovesIt)
{
    writeFile(path("admin.ini"), "[Secure]\nAdminPass=" + HashAdminPassword(QStringLiteral("alt"), 1000).toLatin1() + "\n");
    ApplyAdminIni(path("admin.ini"));
    QStringList prompts;
    ChangeAdminPassword(answers({QStringLiteral("alt"), QString(), QString()}, &prompts));
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("Altes Passwort eingeben:"),
                                    QStringLiteral("Neues Passwort eingeben:"),
                                    QStringLiteral("Neues Passwort wiederholen:")}));
    EXPECT_FALSE(AdminPasswordSet());
    WriteAdminIni(path("admin.ini"));
    EXPECT_FALSE(TMemIniFile(path("admin.ini")).ValueExists(QStringLiteral("Secure"), QStringLiteral("AdminPass")));

    // Later logins need none.
    IsAdmin = false;
    AdminCfg = TAdminCfgRec();
    ApplyAdminIni(path("admin.ini"));
    EXPECT_TRUE(CheckAdminPassword(QStringLiteral("Passwort:"), answers({})));
    EXPECT_TRUE(IsAdmin);
}

TEST_F(SettingsStoreTest, WrongOldPasswordChangesNothing)
{
    AdminCfg.AdminPass = QStringLiteral("ALT");
    ChangeAdminPassword(answers({QStringLiteral("falsch"), QStringLiteral("x"), QStringLiteral("x")}));
    EXPECT_FALSE(IsAdmin);
    EXPECT_TRUE(CheckAdminPasswordText(QStringLiteral("alt")));
}

TEST_F(SettingsStoreTest, WriteAdminIniKeepsHandMadeKeysAndRewritesTheImportFields)
{
    writeFile(path("admin.ini"), "[Document]\nDocVersFileName=hand\n[ImportDefaultFields]\nOLD=1\nKEEP=2\n");
    AdminCfg.ImportDefaultFields.Assign({QStringLiteral("KEEP=3"), QStringLiteral("NEW=4")});
    WriteAdminIni(path("admin.ini"));
    const TMemIniFile ini(path("admin.ini"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Document"), QStringLiteral("DocVersFileName"), {}), QStringLiteral("hand"));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("ImportDefaultFields")),
              (QStringList{QStringLiteral("KEEP=3"), QStringLiteral("NEW=4")}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Install"), QStringLiteral("FirstClient"), {}), QStringLiteral("0"));
}

TEST_F(SettingsStoreTest, FirstStartWithoutKeys)
{
    TUserSettings s;
    s.LockSearch = false;
    s.GridStyle = 1;
    EXPECT_FALSE(ReadUserSettings(s));
    EXPECT_FALSE(UserSettingsFound);
    EXPECT_TRUE(s.LockSearch);
    EXPECT_EQ(s.GridStyle, 2);
    EXPECT_TRUE(Cfg.MenuHotColor);
    EXPECT_FALSE(ReadMachineSettings());
    EXPECT_FALSE(Cfg.OpenLastDB);
}

TEST_F(SettingsStoreTest, WithoutAnySettingsTheStartIsTheFirstOne)
{
    // Without a setup program the first start is the one that finds neither
    // the machine's nor the user's settings; after it the marker is gone.
    const struct {
        bool userKey;
        bool machineKey;
        bool firstRun;
    } cases[] = {
        {false, false, true},
        {true, false, false}, // a user's layouts are never thrown away
        {false, true, false},
        {true, true, false},
    };
    for (const auto &c : cases) {
        SetRegistryFolder(dir.path() + QStringLiteral("/registry-%1%2").arg(c.userKey).arg(c.machineKey));
        for (const auto &[root, wanted] : {std::pair{HKEY_CURRENT_USER, c.userKey}, std::pair{HKEY_LOCAL_MACHINE, c.machineKey}}) {
            if (!wanted)
                continue;
            TRegistry reg;
            reg.SetRootKey(root);
            ASSERT_TRUE(reg.OpenKey(RegistrySettingsKey, true));
            reg.WriteString(QStringLiteral("Initialize"), QString());
        }
        FirstRun = false;
        TUserSettings s;
        ReadUserSettings(s);
        ReadMachineSettings();
        EXPECT_EQ(FirstRun, c.firstRun) << "user " << c.userKey << ", machine " << c.machineKey;
        if (c.firstRun) {
            ASSERT_TRUE(WriteMachineSettings());
            EXPECT_TRUE(ReadMachineSettings());
            EXPECT_FALSE(FirstRun);
        }
    }
}

TEST_F(SettingsStoreTest, UserSettingsRoundTripAndMaximisedWindowKeepsItsBounds)
{
    TUserSettings s;
    s.FormLeft = 30; s.FormTop = 40; s.FormWidth = 900; s.FormHeight = 600;
    s.PanelSearchHeight = 0; s.PanelProjectNavWidth = 120; s.LockSearch = false; s.GridStyle = 3;
    s.ToDoFormExists = true;   // without the task window its values are missing and the reading ends there
    s.ToDoFormBounds = QRect(1, 2, 300, 200);
    CurrCfg.DocDbFile = QStringLiteral("/db/document.db");
    ASSERT_TRUE(WriteUserSettings(s));
    s.FormStateNormal = false;   // maximised: the bounds stay as they were
    s.FormMaximized = true;
    s.FormWidth = 5000;
    ASSERT_TRUE(WriteUserSettings(s));

    TUserSettings r;
    EXPECT_TRUE(ReadUserSettings(r));
    EXPECT_TRUE(UserSettingsFound);
    EXPECT_EQ(QRect(r.FormLeft, r.FormTop, r.FormWidth, r.FormHeight), QRect(30, 40, 900, 600));
    EXPECT_TRUE(r.FormMaximized);
    EXPECT_EQ(r.PanelSearchHeight, 1);
    EXPECT_EQ(r.PanelProjectNavWidth, 120);
    EXPECT_FALSE(r.LockSearch);
    EXPECT_EQ(r.GridStyle, 3);
    EXPECT_EQ(Cfg.LastOpenedDocDB, QStringLiteral("/db/document.db"));

    // A value of another type ends the reading there; the rest keeps its state.
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(RegistrySettingsKey, false));
    reg.WriteString(QStringLiteral("FormHeight"), QStringLiteral("hoch"));
    TUserSettings bad;
    bad.PanelProjectNavWidth = 7;
    EXPECT_FALSE(ReadUserSettings(bad));
    EXPECT_EQ(bad.FormWidth, 900);
    EXPECT_EQ(bad.FormHeight, 700);
    EXPECT_EQ(bad.PanelProjectNavWidth, 7);
}

TEST_F(SettingsStoreTest, MachineSettingsCompleteFoldersAndClearTheFirstStartMarker)
{
    writeFile(path("docs/document.db"));
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(RegistrySettingsKey, true));
    reg.WriteString(QStringLiteral("DocDataBase"), path("docs"));
    reg.WriteString(QStringLiteral("ApplDataBase"), path("nothing"));
    reg.WriteString(QStringLiteral("CommonFilesPath"), QString());
    reg.WriteString(QStringLiteral("Initialize"), QStringLiteral("FirstRun"));
    EXPECT_TRUE(ReadMachineSettings());
    EXPECT_EQ(DefaultCfg.DocDbFile, path("docs/document.db"));
    EXPECT_EQ(DefaultCfg.ApplDbFile, path("nothing"));
    EXPECT_EQ(DefaultCfg.CommonFilesPath, path("nothing"));
    EXPECT_TRUE(Cfg.OpenLastDB);
    EXPECT_TRUE(FirstRun);
    ASSERT_TRUE(WriteMachineSettings());
    EXPECT_TRUE(ReadMachineSettings());
    EXPECT_FALSE(FirstRun);
}

TEST_F(SettingsStoreTest, ProjectNavigatorEntryFollowsAdminIni)
{
    struct Case { const char *ini; const char *entry; bool allowAll; };
    const Case cases[] = {
        {"[Optimize]\nPrjPreselect=0\nAllowAllProjects=0\n", "[alle Projekte]", true},
        {"[Optimize]\nPrjPreselect=1\nAllowAllProjects=0\n", "[ohne Projekt]", false},
        {"[Optimize]\nPrjPreselect=1\nAllowAllProjects=1\n", "[alle Projekte]", true},
    };
    for (const Case &c : cases) {
        writeFile(path("admin.ini"), c.ini);
        ApplyAdminIni(path("admin.ini"));
        EXPECT_EQ(ProjectNavFirstEntry(), QLatin1String(c.entry)) << c.ini;
        EXPECT_EQ(AdminCfg.AllowAllProjects, c.allowAll) << c.ini;
    }
}

TEST_F(SettingsStoreTest, AdminLoginTakesThePasswordInAnyCaseTheTestSuffixAndRefusesTheRest)
{
    const QString twenty = QStringLiteral("ZWANZIGZEICHENLANG20");
    const QString tab = QStringLiteral("\t");
    const struct
    {
        QString password, entry;
        bool admin, testMode;
        const char *message;   // the box shown, "" none
    } cases[] = {
        {QStringLiteral("GEHEIM"), QStringLiteral("geheim"), true, false, "Guten Tag Administrator"},
        {QStringLiteral("GEHEIM"), QStringLiteral("Geheim") + tab + QStringLiteral("probelauf"), true, true, ""},
        // 20 characters leave room for the tab and eight letters of the suffix.
        {twenty, twenty.toLower() + tab + QStringLiteral("ProbeLau"), true, true, ""},
        {twenty, twenty + tab + QStringLiteral("ProbeLauf"), false, false, "Zugriff auf die Administrator-Ebene verweigert!"},
        {QStringLiteral("GEHEIM"), QStringLiteral("geheim") + tab + QStringLiteral("Probe"), false, false,
         "Zugriff auf die Administrator-Ebene verweigert!"},
        {QStringLiteral("GEHEIM"), QStringLiteral("falsch"), false, false, "Zugriff auf die Administrator-Ebene verweigert!"},
        {QStringLiteral("GEHEIM"), tab + QStringLiteral("ProbeLauf"), false, false, "Zugriff auf die Administrator-Ebene verweigert!"},
    };
    const TCurrConfigRec savedCurr = CurrCfg;
    const auto restore = qScopeGuard([&] { CurrCfg = savedCurr; });
    const QString logFolder = dir.path() + QStringLiteral("/common/");
    QDir().mkpath(logFolder);
    DefaultCfg.CommonFilesPath = logFolder;
    CurrCfg.CommonFilesPath = logFolder;
    for (const auto &c : cases) {
        for (bool hashed : {false, true}) {
            AdminCfg.AdminPass = hashed ? QString() : c.password;
            AdminPassHash = hashed ? HashAdminPassword(c.password, 1000) : QString();
            IsAdmin = true;   // a wrong entry switches it off also when it was on
            messages.clear();
            bool testMode = !c.testMode;
            EXPECT_EQ(CheckAdminPassword(QString(), answers({c.entry}), &testMode), c.admin) << qPrintable(c.entry);
            EXPECT_EQ(IsAdmin, c.admin) << qPrintable(c.entry);
            EXPECT_EQ(testMode, c.testMode) << qPrintable(c.entry);
            if (*c.message)
                EXPECT_TRUE(messages.size() == 1 && messages.first().startsWith(QString::fromUtf8(c.message)))
                    << qPrintable(c.entry) << " " << qPrintable(messages.join(u'|'));
            else
                EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join(u'|'));
        }
    }
    // The refusal is logged; Cancel changes nothing.
    EXPECT_TRUE(ReadTextFile(CommonFilesPath() + QStringLiteral("Error.log")).contains(QStringLiteral("Zugriff auf die Administrator-Ebene verweigert!")));
    IsAdmin = true;
    EXPECT_FALSE(CheckAdminPassword(QString(), answers({})));
    EXPECT_TRUE(IsAdmin);
}

// The folder of new documents' files lies in the documents folder, or in the
// home folder when there is none: never relative to the working folder.
TEST_F(SettingsStoreTest, TheDefaultDocumentFolderIsAbsoluteWithoutADocumentsFolder)
{
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        config.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", config);
    });
    ASSERT_TRUE(QDir().mkpath(path("home")));
    qputenv("HOME", QFile::encodeName(path("home")));
    qunsetenv("XDG_CONFIG_HOME");
    ApplyAdminIni(path("missing.ini"));
    EXPECT_EQ(AdminCfg.DefaultFilePath, path("home") + QStringLiteral("/Dokumente/"));

    ASSERT_TRUE(QDir().mkpath(path("home/Documents")));
    AdminCfg = TAdminCfgRec();
    ApplyAdminIni(path("missing.ini"));
    EXPECT_EQ(AdminCfg.DefaultFilePath, path("home") + QStringLiteral("/Documents/Dokumente/"));
}

TEST(AdminPassword, TheDialogAsksInTodaysSpelling)
{
    TPasswortDlg dlg;
    EXPECT_EQ(dlg.HinweisLabel->text(), QStringLiteral("Passwort eingeben:"));
}
