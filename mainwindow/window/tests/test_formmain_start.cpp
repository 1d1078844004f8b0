// The user check of the start (the login dialog, the administrator's lock for
// users without a system name, the user list) and the error log view.
#include "mainwindowtest.h"
#include "mainwindow/window/windowhosts.h"
#include "mainwindow/window/adminpart.h"
#include "mainwindow/window/statuspart.h"
#include "mainwindow/common/adminpass.h"
#include "mainwindow/common/appexception.h"
#include "mainwindow/common/loginform.h"
#include "mainwindow/common/optionen.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/textcodec.h"
#include "platform/runtime/inifile.h"
#include "documents/handling/docexec.h"
#include "dbgrid/dbgrid.h"
#include "foundation/dmodul/dmodul.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Replaces the system's user name for one test.
class SystemUserNameScope
{
public:
    explicit SystemUserNameScope(const QString &name) : m_saved(SystemUserName)
    {
        SystemUserName = [name] { return name; };
    }
    ~SystemUserNameScope() { SystemUserName = m_saved; }

private:
    std::function<QString()> m_saved;
};

QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return DecodeText(f.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
}

} // namespace

class StartCheck : public MainWindowTest
{
};

TEST_F(StartCheck, LoginDialogTakesTheListsSpellingAndANewNameJoinsTheListOnce)
{
    start();
    const QString users = dm().UsersListPath();
    const QStringList before = fileLines(users);
    ASSERT_TRUE(before.contains(CurrentUserName)) << "the system's user joined the list at start";
    AdminCfg.OnlyWinUser = false;
    SystemUserNameScope noName{QString()};

    struct Case
    {
        QString typed;
        QString user;
        bool added;
    };
    const Case cases[] = {
        {QStringLiteral("  Maria Meier "), QStringLiteral("Maria Meier"), true},
        {QStringLiteral("maria meier"), QStringLiteral("Maria Meier"), false},   // the list's spelling
        {QStringLiteral("MARIA MEIER"), QStringLiteral("Maria Meier"), false},
    };
    for (const Case &c : cases) {
        bool blankRefused = false, typedTaken = false;
        DialogAnswerer dialogs;
        dialogs.answerWith([&](const DialogRequest &r) {
            auto *login = dynamic_cast<TLoginForm *>(r.dialog);
            if (!login)
                return int(mrCancel);
            EXPECT_EQ(login->windowTitle(), "Anmeldung");
            login->UserNameCoBox->setEditText(QStringLiteral("   "));
            blankRefused = !login->OkBtn->isEnabled();
            login->UserNameCoBox->setEditText(c.typed);
            typedTaken = login->OkBtn->isEnabled();
            login->adjustSize();
            QDir().mkpath(QStringLiteral("screenshots"));
            login->grab().save(QStringLiteral("screenshots/login_dialog.png"));
            return int(mrOk);
        });
        ASSERT_TRUE(window().CheckUserLogin()) << c.typed.toStdString();
        EXPECT_TRUE(blankRefused) << "a name of blanks leaves OK disabled";
        EXPECT_TRUE(typedTaken);
        EXPECT_EQ(CurrentUserName, c.user);
        EXPECT_EQ(fileLines(users).count(c.user), 1) << c.typed.toStdString();
        EXPECT_EQ(fileLines(users).size(), before.size() + 1);
        EXPECT_TRUE(window().windowTitle().contains(QStringLiteral(" - ") + c.user));
    }
}

TEST_F(StartCheck, EndingTheLoginEndsTheStartBeforeAnyDatabaseOpens)
{
    SystemUserNameScope noName{QString()};
    // A first start: admin.ini does not exist yet, so the lock for users
    // without a system name holds (its default).
    DialogAnswerer dialogs({mrOk});
    start();
    ASSERT_GE(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(QStringLiteral("Ihr Anmeldename am System ist nicht verfügbar.")));
    EXPECT_EQ(dialogs.requests().at(0).buttons, (TMsgDlgButtons{mbOK, mbIgnore, mbHelp}));
    EXPECT_EQ(dialogs.requests().at(0).helpContext, 1940);
    EXPECT_TRUE(window().Terminated());
    EXPECT_FALSE(dm().DokSQL.Active());
    EXPECT_FALSE(window().isVisible());
}

TEST_F(StartCheck, IgnoreLetsTheAdministratorInWithThePassword)
{
    start();
    SystemUserNameScope noName{QString()};
    AdminCfg.OnlyWinUser = true;
    AdminPassHash = HashAdminPassword(QStringLiteral("GEHEIM"), 1000);
    IsAdmin = false;
    struct Case
    {
        QString password;
        bool in;
    };
    for (const Case &c : {Case{QStringLiteral("geheim"), true}, Case{QStringLiteral("falsch"), false}}) {
        IsAdmin = false;
        DialogAnswerer dialogs({mrIgnore});
        dialogs.setFallback(mrOk);
        window().Admin().AdminPasswordPrompt = [&](const QString &, QString &entry) {
            entry = c.password;
            return true;
        };
        EXPECT_EQ(window().CheckUserLogin(), c.in) << c.password.toStdString();
        EXPECT_EQ(IsAdmin, c.in);
        if (c.in) {
            EXPECT_EQ(CurrentUserName, "Administrator");
        }
        EXPECT_EQ(window().Terminated(), !c.in);
    }
    IsAdmin = false;
}

TEST_F(StartCheck, ErrorLogIsShownAndOnlyAnAdministratorMayDeleteIt)
{
    start();
    const QString log = CommonFilesPath() + QStringLiteral("Error.log");
    QFile::remove(log);
    EXPECT_EQ(ShowErrorLog(), 0) << "no log, nothing shown";
    writeErrorLogQuietly(QStringLiteral("Zeile für die Anzeige"));
    ASSERT_TRUE(QFile::exists(log));
    for (bool admin : {false, true}) {
        IsAdmin = admin;
        QString shown, caption;
        DialogAnswerer dialogs;
        dialogs.answerWith([&](const DialogRequest &r) {
            caption = r.dialog->windowTitle();
            shown = r.dialog->findChild<QPlainTextEdit *>()->toPlainText();
            r.dialog->resize(640, 240);
            QDir().mkpath(QStringLiteral("screenshots"));
            r.dialog->grab().save(QStringLiteral("screenshots/error_log.png"));
            return int(mrOk);
        });
        dialogs.answer(mrYes);
        window().UpdateActions();
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActAdminShowErrorLog")));
        EXPECT_EQ(caption, QStringLiteral("Logdatei ") + log);
        EXPECT_TRUE(shown.contains(QStringLiteral("Zeile für die Anzeige")));
        EXPECT_EQ(QFile::exists(log), !admin);
        if (admin) {
            EXPECT_EQ(dialogs.requests().last().text, "Soll die Logdatei gelöscht werden?");
        }
    }
    window().UpdateActions();
    EXPECT_FALSE(window().ExecuteAction(QStringLiteral("ActAdminShowErrorLog"))) << "disabled without a log";
    IsAdmin = false;
}

TEST_F(StartCheck, AWrongPrivateFolderIsReportedAndTheStartGoesOn)
{
    start();
    ASSERT_TRUE(stop());
    {
        TMemIniFile ini(AdminIniPath());
        ini.WriteString(QStringLiteral("DataBase"), QStringLiteral("PrivateDir"), QStringLiteral("/proc/quarvo/privat"));
        ini.UpdateFile();
    }
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    start();
    ASSERT_GE(dialogs.requests().size(), 1);
    EXPECT_TRUE(dialogs.requests().at(0).text.startsWith(
        QStringLiteral("ACHTUNG: Fehlerhafte Angabe für \"[Database]: PrivatDir\" in admin.ini")));
    EXPECT_EQ(dialogs.requests().at(0).helpContext, 1984);
    EXPECT_TRUE(dm().DokSQL.Active()) << "the start goes on";
    EXPECT_TRUE(window().ActivationHandlerInstalled());

    // A folder that can be made is made and taken.
    const QString folder = m_dir.filePath(QStringLiteral("privat/neu"));
    AdminCfg.PrivateDir = folder;
    ASSERT_TRUE(stop());
    {
        TMemIniFile ini(AdminIniPath());
        ini.WriteString(QStringLiteral("DataBase"), QStringLiteral("PrivateDir"), folder);
        ini.UpdateFile();
    }
    DialogAnswerer quiet;
    start();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(quiet.texts().filter(QStringLiteral("PrivatDir")).isEmpty());
}

TEST_F(StartCheck, ActivationClearsThePendingIndexRefresh)
{
    start();
    TuxDBGrid &grid = *window().DokDBGrid();
    grid.ClearSelection();
    FtiRefreshPending = true;
    window().UpdateFtiOnActivate();
    EXPECT_TRUE(FtiRefreshPending) << "nothing selected: the next activation tries again";
    grid.SetNodeSelected(grid.FocusedNode(), true);
    FtiCfg.UpdateOnActivate = false;
    window().UpdateFtiOnActivate();
    EXPECT_TRUE(FtiRefreshPending) << "switched off";
    FtiCfg.UpdateOnActivate = true;
    window().UpdateFtiOnActivate();
    EXPECT_FALSE(FtiRefreshPending);
}

TEST_F(StartCheck, AnErrorThatReachesTheEventLoopIsLoggedAndShownAndTheProgramGoesOn)
{
    start();
    const QString log = CommonFilesPath() + QStringLiteral("Error.log");
    QFile::remove(log);
    DialogAnswerer dialogs({mrOk});
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw Exception(QStringLiteral("Fehler im Ereignis")); }));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().at(0).text, "Fehler im Ereignis");
    EXPECT_EQ(dialogs.requests().at(0).type, mtError);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(DecodeText(f.readAll()).contains(QStringLiteral("Fehler im Ereignis")));
    EXPECT_TRUE(DeliverGuarded([] { return true; })) << "an event without error is delivered as it is";
    EXPECT_TRUE(dm().DokSQL.Active());
}

// The libraries below the window reach it through their hosts while it
// lives and not once it is gone; an error of an event then takes the
// standard way (Error.log and the error box).
TEST_F(StartCheck, TheWindowsHostsComeAndGoWithIt)
{
    const auto installed = [] {
        return QList<bool>{TExecutorHostScope::Current() != nullptr,     TMacroApiHostScope::Current() != nullptr,
                           TFtiHostScope::Current() != nullptr,          TCadHostScope::Current() != nullptr,
                           TAppExceptionHostScope::Current() != nullptr, TDocTypeSetupHostScope::Current() != nullptr,
                           TDocFormsHostScope::Current() != nullptr,     TOptionsHostScope::Current() != nullptr,
                           TAdminToolsHostScope::Current() != nullptr,   TExchangeHostScope::Current() != nullptr};
    };
    EXPECT_EQ(installed(), QList<bool>(10, false));
    start();
    EXPECT_EQ(installed(), QList<bool>(10, true));
    // What the document commands write for the status bar arrives there.
    TExecutorHostScope::Current()->SetStatusText(QStringLiteral(" * Socket-Zeitüberschreitung *"));
    EXPECT_EQ(window().Status().StatusText(), QStringLiteral(" * Socket-Zeitüberschreitung *"));
    ASSERT_TRUE(stop());
    EXPECT_EQ(installed(), QList<bool>(10, false));

    const QString log = CommonFilesPath() + QStringLiteral("Error.log");
    QFile::remove(log);
    DialogAnswerer dialogs({mrOk});
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw Exception(QStringLiteral("Fehler ohne Fenster")); }));
    ASSERT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(dialogs.requests().at(0).text, "Fehler ohne Fenster");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(DecodeText(f.readAll()).contains(QStringLiteral("Fehler ohne Fenster")));
}
