// The administrator, developer and help commands of the window: login and
// test mode, the API command, the macro monitor, the about box and the
// system information with every report.
#include "mainwindowtest.h"
#include "answeredprompts.h"
#include "mainwindow/window/adminpart.h"
#include "mainwindow/window/aboutform.h"
#include "mainwindow/window/sysinfo.h"
#include "mainwindow/window/commandimages.h"
#include "platform/icons/tests/iconthemescope.h"
#include "bars/barmanager.h"
#include "platform/widgets/imagelist.h"
#include "mainwindow/common/adminpass.h"
#include "mainwindow/common/infoform.h"
#include "bars/barbutton.h"
#include "documents/placeholders/macroexpand.h"
#include "documents/placeholders/macrofile.h"
#include "documents/placeholders/macrohost.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/inifile.h"
#include "foundation/dmodul/dmodul.h"
#include "bars/bartypes.h"
#include "bars/baritem.h"
#include "platform/runtime/textcodec.h"
#include "platform/widgets/action.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QUrl>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

class AdminHelp : public MainWindowTest
{
protected:
    QString errorLog() const
    {
        const QString file = CommonFilesPath() + QStringLiteral("Error.log");
        return QFile::exists(file) ? ReadTextFile(file) : QString();
    }
    void shot(QWidget &w, const QString &name)
    {
        QDir().mkpath(QStringLiteral("screenshots"));
        w.grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png"));
    }
};

} // namespace

TEST_F(AdminHelp, LoginWithoutPasswordTellsAndLogsAndNoToLeavingKeepsBothModes)
{
    start();
    AdminCfg.AdminPass.clear();
    AdminPassHash.clear();
    IsAdmin = false;
    const auto reset = qScopeGuard([] {
        IsAdmin = false;
        TestMode = false;
    });
    m_dialogs->answer(mrOk);
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActAdminLogin")));
    EXPECT_TRUE(IsAdmin);
    ASSERT_FALSE(m_dialogs->requests().isEmpty());
    EXPECT_TRUE(m_dialogs->requests().last().text.startsWith(QStringLiteral("Administrator-Zugriff aktiviert.")));
    EXPECT_EQ(m_dialogs->requests().last().helpContext, 21);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Administratorebene aktiviert. Es ist kein Passwort definiert!")));
    EXPECT_TRUE(window().windowTitle().contains(QStringLiteral("(Admin)"))) << qPrintable(window().windowTitle());

    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActAdminTestMode")));
    EXPECT_TRUE(TestMode);
    EXPECT_TRUE(window().Action(QStringLiteral("ActAdminTestMode"))->Checked());
    // No keeps both modes, Yes leaves both.
    m_dialogs->answer(mrNo);
    window().ExecuteAction(QStringLiteral("ActAdminLogin"));
    EXPECT_EQ(m_dialogs->requests().last().text, QStringLiteral("Administratorebene verlassen?"));
    EXPECT_TRUE(IsAdmin);
    EXPECT_TRUE(TestMode);
    m_dialogs->answer(mrYes);
    window().ExecuteAction(QStringLiteral("ActAdminLogin"));
    EXPECT_FALSE(IsAdmin);
    EXPECT_FALSE(TestMode);
    EXPECT_FALSE(window().Action(QStringLiteral("ActAdminTestMode"))->Checked());
    EXPECT_FALSE(window().windowTitle().contains(QStringLiteral("(Admin)")));
}

TEST_F(AdminHelp, ThePasswordWithTheTestSuffixSwitchesTestModeOnAndAWrongOneBothOff)
{
    start();
    AdminPassHash = HashAdminPassword(QStringLiteral("GEHEIM"), 1000);
    const auto reset = qScopeGuard([] {
        AdminPassHash.clear();
        IsAdmin = false;
        TestMode = false;
    });
    QString typed;
    window().Admin().AdminPasswordPrompt = [&](const QString &, QString &entry) {
        entry = typed;
        return true;
    };
    typed = QStringLiteral("geheim\tProbeLauf");
    window().ExecuteAction(QStringLiteral("ActAdminLogin"));
    EXPECT_TRUE(IsAdmin);
    EXPECT_TRUE(TestMode);
    EXPECT_TRUE(window().Action(QStringLiteral("ActAdminTestMode"))->Checked());
    // Leaving and coming back with a wrong password: refused and logged.
    m_dialogs->answer(mrYes);
    window().ExecuteAction(QStringLiteral("ActAdminLogin"));
    typed = QStringLiteral("falsch");
    m_dialogs->answer(mrOk);
    window().ExecuteAction(QStringLiteral("ActAdminLogin"));
    EXPECT_FALSE(IsAdmin);
    EXPECT_FALSE(TestMode);
    EXPECT_TRUE(m_dialogs->requests().last().text.startsWith(QStringLiteral("Zugriff auf die Administrator-Ebene verweigert!")));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Zugriff auf die Administrator-Ebene verweigert!")));
}

TEST_F(AdminHelp, TheApiCommandRunsWhileTheWindowIsOpenAndListsTheCommands)
{
    start();
    // The administrator menu's command.
    IsAdmin = true;
    window().ApplyAdminSecure();
    const auto reset = qScopeGuard([] { IsAdmin = false; });
    // The window's commands are there while it is open.
    EXPECT_TRUE(MacroApiHost().HasMainActions());
    QStringList prompts;
    QString typed;
    AnsweredPrompts answers;
    answers.inputQuery = [&](const QString &caption, const QString &prompt, QString &value) {
        prompts << caption + u'|' + prompt + u'|' + value;
        value = typed;
        return true;
    };
    QString listed;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        if (auto *info = dynamic_cast<TInfoForm *>(r.dialog)) {
            listed = info->windowTitle() + u'\n' + info->InfoMemo->toPlainText();
            shot(*info, QStringLiteral("api_commands"));
        }
        return int(mrOk);
    });
    typed = QStringLiteral("QvAPI:ListMainMenuEntries");
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActAdminQvAPI")));
    EXPECT_EQ(prompts.value(0), ProductName + QStringLiteral(" API|Geben Sie einen Befehl ein|QvAPI:ListMainMenuEntries"));
    const QStringList lines = listed.split(u'\n');
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines.at(0), ProductName + QStringLiteral(" Menüeinträge"));
    EXPECT_EQ(lines.at(1), QStringLiteral("ACHTUNG: Führen Sie die API-Befehle nicht unüberlegt aus!"));
    // The category, the caption without "&", blanks to 37 characters, the name.
    EXPECT_TRUE(lines.contains(QStringLiteral("Standard.Alle suchen").leftJustified(37) + QStringLiteral(": ActSearchAll")))
        << qPrintable(listed);
    EXPECT_TRUE(std::is_sorted(lines.begin() + 5, lines.end()));

    // A command typed with its braces runs a window command by its name in any case.
    selectDocs({docIds().first()});
    window().Status().SetTableTitle(QStringLiteral("vorher"));
    typed = QStringLiteral("{QvAPI:actsearchall}");
    window().ExecuteAction(QStringLiteral("ActAdminQvAPI"));
    EXPECT_TRUE(window().Status().TableCaption().startsWith(QStringLiteral("Tabelle: Alle Dokumente"))) << qPrintable(window().Status().TableCaption());
    EXPECT_FALSE(ExecuteMainAction(QStringLiteral("ActGibtEsNicht")));
    stop();
    EXPECT_FALSE(MacroApiHost().HasMainActions());
}

TEST_F(AdminHelp, TheMacroMonitorShowsWhatMacrosDo)
{
    start();
    EXPECT_FALSE(MacroMonitorOpen());
    auto *item = static_cast<TuxBarButton *>(window().MainMenu(QStringLiteral("MDevMacroMonitor")));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->Enabled());
    item->DirectClick();
    TInfoForm *monitor = window().Admin().MacroMonitorForm();
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_TRUE(MacroMonitorOpen());
    const QString macro = m_dir.filePath(QStringLiteral("probe.qvm"));
    WriteTextFile(macro, QStringLiteral("eins\n"));
    ExecuteMacroFile(macro);
    EXPECT_TRUE(monitor->InfoMemo->toPlainText().contains(QStringLiteral("ExecuteMacroFile: ") + macro))
        << qPrintable(monitor->InfoMemo->toPlainText());
    // Closed, it is kept and shown again.
    monitor->close();
    item->DirectClick();
    EXPECT_EQ(window().Admin().MacroMonitorForm(), monitor);
    EXPECT_TRUE(monitor->isVisible());
}

TEST_F(AdminHelp, TheAboutBoxShowsTheVersionAndOpensTheSystemInformation)
{
    start();
    const QString version = VersionString;
    const auto restore = qScopeGuard([&] { VersionString = version; });
    VersionString = QStringLiteral("5.2.1.407");
    bool sysInfoShown = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *about = dynamic_cast<TAboutForm *>(r.dialog);
        EXPECT_TRUE(about);
        if (!about)
            return int(mrCancel);
        EXPECT_EQ(about->windowTitle(), QStringLiteral("Info über ") + ProductTitle + QStringLiteral(" 5.2.1.407"));
        EXPECT_EQ(about->LabelFileVersion->text(), QStringLiteral("Version: 5.2.1.407"));
        EXPECT_EQ(about->LabelVersion->text(), QStringLiteral("5.2"));
        EXPECT_EQ(about->LabelShortName->text(), ProductName);
        about->adjustSize();
        shot(*about, QStringLiteral("about_box"));
        m_dialogs->answerWith([&](const DialogRequest &inner) {
            sysInfoShown = dynamic_cast<TFormQvSysInfo *>(inner.dialog) != nullptr;
            return int(mrOk);
        });
        about->SysInfoBtn->click();
        return int(mrOk);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActHelpAbout")));
    EXPECT_TRUE(sysInfoShown);
}

TEST(SupportMail, TheMailtoAddressIsEncoded)
{
    const struct
    {
        const char *address, *subject, *url;
    } cases[] = {
        {"support@quarvo.example", "Quarvo Pro Support-Anfrage", "mailto:support@quarvo.example?subject=Quarvo%20Pro%20Support-Anfrage"},
        {"support@quarvo.example", "Fragen & Antworten?", "mailto:support@quarvo.example?subject=Fragen%20%26%20Antworten%3F"},
        {"support@quarvo.example", "Größe=1#2", "mailto:support@quarvo.example?subject=Gr%C3%B6%C3%9Fe%3D1%232"},
        {"a b@quarvo.example", "x", "mailto:a%20b@quarvo.example?subject=x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MailtoUrl(QString::fromUtf8(c.address), QString::fromUtf8(c.subject)), QString::fromUtf8(c.url)) << c.subject;
    EXPECT_EQ(SupportMailUrl(), QStringLiteral("mailto:support@quarvo.example?subject=")
                                    + QString::fromLatin1(QUrl::toPercentEncoding(ProductTitle + QStringLiteral(" Support-Anfrage"))));
}

TEST_F(AdminHelp, EveryNodeOfTheSystemInformationHasItsReport)
{
    start();
    IsAdmin = true;
    const auto reset = qScopeGuard([] { IsAdmin = false; });
    TSysInfoWindowFacts facts;
    TFormQvSysInfo info(dm(), facts, &window());
    info.show();
    QApplication::processEvents();
    EXPECT_EQ(info.windowTitle(), QStringLiteral("System-Informationen"));
    EXPECT_TRUE(info.InfoMemo->toPlainText().contains(QStringLiteral(" Programm-Name:         ") + ProductTitle));
    // Ctrl+Q twice adds the developer node once.
    info.TreeViewCategory->setFocus();
    QTest::keyClick(info.TreeViewCategory, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(info.TreeViewCategory, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(info.TreeViewCategory->topLevelItemCount(), 7);   // six, and "ENTWICKLER" once
    const char *titles[] = {" Allgemein:", " Informationen über die geöffneten Datenbanken", " Geöffnetes Archiv (Dokument-Datenbank)",
                            " Volltextindex", nullptr, " Geöffnete Anwendungs-Datenbank (Dokumenttypen)", " Auswahllisten:",
                            " Verzeichnisüberwachung", " Einstellungen der Datenbankmaschine", " Betriebssystem",
                            " Erweiterte Infos (für Entwickler)"};
    int index = 0;
    for (QTreeWidgetItemIterator it(info.TreeViewCategory); *it; ++it, ++index) {
        info.TreeViewCategory->setCurrentItem(*it);
        EXPECT_EQ(info.AbsoluteIndex(*it), index);
        const QStringList lines = info.InfoMemo->toPlainText().split(u'\n');
        ASSERT_GT(lines.size(), 2) << index;
        if (titles[index])
            EXPECT_EQ(lines.at(1), QString::fromUtf8(titles[index])) << index;
        else
            EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral(" Aufzählungsvariablen:  "))) << qPrintable(lines.join(u'\n'));
        EXPECT_TRUE(info.InfoMemo->isVisible());
        shot(info, QStringLiteral("sysinfo_%1").arg(index, 2, 10, QLatin1Char('0')));
    }
    EXPECT_EQ(index, 11);
    // The document database's report names its parts and its query.
    const QString archive = BuildSysInfoReport(dm(), 2, facts).join(u'\n');
    EXPECT_TRUE(archive.contains(QStringLiteral(" Dokument-Tabelle:      DOCUMENT"))) << qPrintable(archive);
    EXPECT_TRUE(archive.contains(QStringLiteral(" SQL-Abfrage:           SELECT"))) << qPrintable(archive);
}

TEST_F(AdminHelp, ReportsHidePasswordsPadLabelsAndFollowTheSettings)
{
    start();
    const TAdminCfgRec savedAdmin = AdminCfg;
    const TCurrConfigRec savedCurr = CurrCfg;
    const QStringList savedParams = dm().DatabaseDoc.Params;
    const auto restore = qScopeGuard([&] {
        AdminCfg = savedAdmin;
        CurrCfg = savedCurr;
        dm().DatabaseDoc.Params = savedParams;
    });
    // Passwords of the database parameters.
    const struct { const char *line, *shown; } params[] = {
        {"PASSWORD=masterkey", "PASSWORD=****"},
        {"password = geheim", "password = ****"},
        {"ODBC DSN=x;UID=y;PWD=z;HOST=h", "ODBC DSN=x;UID=y;PWD=****;HOST=h"},
        {"USER NAME=SYSDBA", "USER NAME=SYSDBA"},
        {"PASSWORDHINT=x", "PASSWORDHINT=x"},
    };
    for (const auto &p : params)
        EXPECT_EQ(HidePasswordValues(QString::fromUtf8(p.line)), QString::fromUtf8(p.shown)) << p.line;
    dm().DatabaseDoc.Params << QStringLiteral("PASSWORD=masterkey");
    const QString archive = BuildSysInfoReport(dm(), 2, {}).join(u'\n');
    EXPECT_FALSE(archive.contains(QStringLiteral("masterkey")));
    EXPECT_TRUE(archive.contains(QStringLiteral("PASSWORD=****")));

    // A label is padded to 24 characters; a missing tested file is marked.
    EXPECT_EQ(SysInfoFileLine(QStringLiteral(" Ignorierte Wörter:"), QStringLiteral("/x/stopword.lst"), false),
              QStringLiteral(" Ignorierte Wörter:     /x/stopword.lst"));
    bool missing = false;
    EXPECT_TRUE(SysInfoFileLine(QStringLiteral(" L:"), QStringLiteral("/gibt/es/nicht"), true, &missing).endsWith(QStringLiteral(" ** NICHT VORHANDEN **")));
    EXPECT_TRUE(missing);

    // The full-text report lists the extension list only in mode 2.
    for (int mode : {0, 1, 2}) {
        CurrCfg.FtiCreateMode = quint8(mode);
        const QString report = BuildSysInfoReport(dm(), 3, {}).join(u'\n');
        EXPECT_EQ(report.contains(QStringLiteral(" Liste Dateiendungen:")), mode == 2) << mode;
        EXPECT_EQ(report.contains(QStringLiteral("(deaktiviert)")), mode == 0) << mode;
        EXPECT_EQ(report.contains(QStringLiteral(" Ignorierte Wörter:     ")), mode != 0) << mode;
    }

    // Folder watching: the working hours as times of day.
    AdminCfg.Watch = true;
    AdminCfg.WorkTime = 480.75;
    AdminCfg.Path = QStringLiteral("/daten/eingang");
    AdminCfg.DirWatchFilter.Clear();
    const QStringList watching = BuildSysInfoReport(dm(), 7, {true, QString(), false});
    EXPECT_TRUE(watching.contains(QStringLiteral(" Zeitgesteuerte Ausf.:  08:00:00 bis 18:00:00"))) << qPrintable(watching.join(u'\n'));
    EXPECT_TRUE(watching.contains(QStringLiteral(" Filter für Dateinamen: (leer)")));
    EXPECT_FALSE(watching.join(u'\n').contains(QStringLiteral("konnte nicht gestartet")));
    AdminCfg.Watch = false;
    EXPECT_EQ(BuildSysInfoReport(dm(), 7, {}).value(3), QStringLiteral(" deaktiviert"));

    // A missing choice-list file adds the hint at the end of that report only.
    dm().FieldItemListNames.Add(QStringLiteral("FEHLTLISTE"));
    const auto dropName = qScopeGuard([&] { dm().FieldItemListNames.Delete(dm().FieldItemListNames.IndexOf(QStringLiteral("FEHLTLISTE"))); });
    const QStringList lists = BuildSysInfoReport(dm(), 6, {});
    EXPECT_TRUE(lists.join(u'\n').contains(QStringLiteral(" Liste FEHLTLISTE:      ")));
    ASSERT_GE(lists.size(), 4);
    EXPECT_EQ(lists.mid(lists.size() - 4),
              (QStringList{QString(), QString(), QStringLiteral(" Hinweis: nicht vorhandene itm-Dateien stellen kein Problem dar."),
                           QStringLiteral("          Die Dateien werden bei Bedarf erstellt.")}));
    EXPECT_FALSE(BuildSysInfoReport(dm(), 5, {}).join(u'\n').contains(QStringLiteral("Hinweis: nicht vorhandene")));
}

TEST_F(AdminHelp, TheToolbarsShowPicturesColouredOrSubdued)
{
    if (!QDir(QStringLiteral("/usr/share/icons/") + FallbackIconThemeName()).exists())
        GTEST_SKIP() << "the shipped icon theme is not installed (scripts/install-deps.sh)";
    start();
    const TCommandImages *images = window().Commands().CommandImages();
    ASSERT_TRUE(images);
    for (const char *name : {"ActDocOpen", "ActDocPrint", "ActDocDelete", "ActSearchExecute", "ActFileDbOpen"})
        EXPECT_GE(window().Action(QLatin1String(name))->ImageIndex(), 0) << name;
    EXPECT_EQ(images->HotImages->Count(), images->EnabledImages->Count());
    // The subdued copy is grey: no picture of it has a coloured pixel.
    const int open = window().Action(QStringLiteral("ActDocOpen"))->ImageIndex();
    const QImage hot = images->HotImages->Image(open), subdued = images->EnabledImages->Image(open);
    bool coloured = false, greyOnly = true;
    for (int y = 0; y < hot.height(); ++y)
        for (int x = 0; x < hot.width(); ++x) {
            const QRgb h = hot.pixel(x, y), s = subdued.pixel(x, y);
            coloured = coloured || (qAlpha(h) > 0 && (qRed(h) != qGreen(h) || qGreen(h) != qBlue(h)));
            greyOnly = greyOnly && (qRed(s) == qGreen(s) && qGreen(s) == qBlue(s));
            EXPECT_EQ(qAlpha(h), qAlpha(s));
        }
    EXPECT_TRUE(coloured);
    EXPECT_TRUE(greyOnly);
    // "Farbige Symbole" switches the bars between the two lists and is remembered.
    TAction *colours = window().Action(QStringLiteral("ActOptionsExBarColorBtn"));
    const bool was = colours->Checked();
    EXPECT_EQ(window().BarManager()->Images(), was ? images->HotImages.get() : images->EnabledImages.get());
    window().ExecuteAction(QStringLiteral("ActOptionsExBarColorBtn"));
    EXPECT_EQ(colours->Checked(), !was);
    EXPECT_EQ(Cfg.MenuHotColor, !was);
    EXPECT_EQ(window().BarManager()->Images(), !was ? images->HotImages.get() : images->EnabledImages.get());
    saveScreenshot(was ? QStringLiteral("toolbars_subdued") : QStringLiteral("toolbars_coloured"));
    window().ExecuteAction(QStringLiteral("ActOptionsExBarColorBtn"));
    saveScreenshot(was ? QStringLiteral("toolbars_coloured") : QStringLiteral("toolbars_subdued"));
}

// "Farbige Symbole" switched off is remembered: the next start shows the
// subdued pictures, although the bars are first built with the coloured
// ones; switched on again, the start after shows the coloured ones.
TEST_F(AdminHelp, TheNextStartShowsThePicturesAsFarbigeSymboleWasLeft)
{
    start();
    for (const bool coloured : {false, true}) {
        if (window().Action(QStringLiteral("ActOptionsExBarColorBtn"))->Checked() != coloured)
            window().ExecuteAction(QStringLiteral("ActOptionsExBarColorBtn"));
        ASSERT_TRUE(stop());
        start();
        const TCommandImages *images = window().Commands().CommandImages();
        ASSERT_TRUE(images);
        EXPECT_EQ(window().Action(QStringLiteral("ActOptionsExBarColorBtn"))->Checked(), coloured);
        EXPECT_EQ(window().BarManager()->Images(), coloured ? images->HotImages.get() : images->EnabledImages.get())
            << (coloured ? "coloured" : "subdued");
    }
}

TEST(CommandPictures, WithoutAnyIconThemeTheCommandsKeepTheirCaptions)
{
    // No icon folder anywhere: neither the desktop's data folders nor the home's.
    const IconThemeScope themes;
    IconThemeScope::HideMachineThemes();
    QIcon::setThemeSearchPaths({QStringLiteral("/gibt/es/nicht")});
    const auto images = BuildCommandImages({QStringLiteral("ActDocOpen"), QStringLiteral("ActDocPrint")});
    EXPECT_TRUE(images->Index.isEmpty());
    EXPECT_EQ(images->HotImages->Count(), 0);
    EXPECT_TRUE(CommandIconName(QStringLiteral("ActGibtEsNicht")).isEmpty());
}

TEST_F(AdminHelp, AnAdminIniWithTheDeveloperSwitchLogsTheAdministratorIn)
{
    start();
    const auto reset = qScopeGuard([] {
        IsAdmin = false;
        DeveloperMode = false;
        AdminPassHash.clear();
    });
    const QString ini = AdminIniPath();
    {
        TMemIniFile file(ini);
        file.WriteBool(QStringLiteral("Developer"), QStringLiteral("Active"), true);
        file.UpdateFile();
    }
    IsAdmin = false;
    const qsizetype asked = m_dialogs->requests().size();
    dm().Host().AdminIniChanged();
    EXPECT_TRUE(DeveloperMode);
    EXPECT_TRUE(IsAdmin);
    EXPECT_EQ(m_dialogs->requests().size(), asked) << "no password: no box";
    EXPECT_EQ(window().MainMenu(QStringLiteral("MMainMenuDev"))->Visible(), ivAlways);
    // With a password it is asked for; Cancel leaves the mode off.
    IsAdmin = false;
    {
        TMemIniFile file(ini);
        file.WriteString(QStringLiteral("Secure"), QStringLiteral("AdminPass"), HashAdminPassword(QStringLiteral("GEHEIM"), 1000));
        file.UpdateFile();
    }
    QStringList prompts;
    window().Admin().AdminPasswordPrompt = [&](const QString &prompt, QString &) {
        prompts << prompt;
        return false;
    };
    ApplyAdminIni(ini);   // the settings store alone does not ask
    EXPECT_TRUE(prompts.isEmpty());
    dm().Host().AdminIniChanged();
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_FALSE(IsAdmin);
}
