// The setup assistant: which pages the ticked parts show and how they are
// titled, the boxes a first start ticks, what "Weiter" stores and what a
// cancel keeps, the presets, the desktop's association of access files and
// the automatic start checked with the desktop's own tools, admin.ini on a
// full disk and written by two programs at once, and a picture of every page.
#include "documents/dialogs/setup/setupassistent.h"
#include "documents/dialogs/setup/registrationpage.h"
#include "documents/dialogs/setup/setuphost.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "mainwindow/common/helpform.h"
#include "platform/db/tests/smalldisk.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/scopeguard.h"
#include "platform/runtime/textcodec.h"
#include "tests/testfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

QString runTool(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll()).trimmed();
}

class SetupAssistant : public DocTypesTest
{
protected:
    void SetUp() override
    {
        DocTypesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP"})
            m_savedEnv.push_back({var, qgetenv(var)});
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder() + QStringLiteral("xdg-data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder() + QStringLiteral("xdg-config")));
        qunsetenv("XDG_CURRENT_DESKTOP");
        m_saved = {AdminCfg, FirstRun, IsAdmin, ProductTitle};
        AdminCfg = TAdminCfgRec();
        FirstRun = false;
        IsAdmin = false;
        ProductTitle = QStringLiteral("Quarvo");
        // No question may wait for a user; a test asks its own answerer first.
        m_dialogs = std::make_unique<DialogAnswerer>();
    }
    void TearDown() override
    {
        m_dialogs.reset();
        if (!m_savedEnv.empty()) {
            AdminCfg = m_saved.admin;
            FirstRun = m_saved.firstRun;
            IsAdmin = m_saved.isAdmin;
            ProductTitle = m_saved.productTitle;
            for (const auto &[var, value] : m_savedEnv)
                value.isNull() ? qunsetenv(var) : qputenv(var, value);
        }
        DocTypesTest::TearDown();
    }
    std::unique_ptr<TFormSetupAssistent> assistant()
    {
        auto a = std::make_unique<TFormSetupAssistent>(dm());
        a->AdminIniFile = adminIni();
        return a;
    }
    QString adminIni() const { return folder() + QStringLiteral("admin.ini"); }
    static QString pageName(int page)
    {
        static const char *const names[] = {"Start", "Dokument", "Programme", "Datenbank", "Sicherheit",
                                            "Benutzer", "Verknüpfungen", "Ende"};
        return page >= 0 && page < TFormSetupAssistent::PageCount ? QLatin1String(names[page]) : QStringLiteral("?");
    }

    struct Saved
    {
        TAdminCfgRec admin;
        bool firstRun = false;
        bool isAdmin = false;
        QString productTitle;
    } m_saved;
    std::vector<std::pair<const char *, QByteArray>> m_savedEnv;
    std::unique_ptr<DialogAnswerer> m_dialogs;
};
INSTANTIATE_TEST_SUITE_P(Drivers, SetupAssistant, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

} // namespace

TEST_P(SetupAssistant, TheTickedPartsDecideThePagesTheirTitlesAndButtons)
{
    using A = TFormSetupAssistent;
    struct Case
    {
        QList<QCheckBox *A::*> parts;
        QList<int> pages;   // after the start page, up to the end page
    };
    const Case cases[] = {
        {{&A::CheckLinks}, {A::PageLinks, A::PageEnd}},
        {{&A::CheckDocument, &A::CheckAdmin}, {A::PageDocument, A::PageSecurity, A::PageUser, A::PageEnd}},
        {{&A::CheckDatabase, &A::CheckLinks}, {A::PageDatabase, A::PageLinks, A::PageEnd}},
        {{&A::CheckDocument, &A::CheckDatabase, &A::CheckAdmin, &A::CheckLinks},
         {A::PageDocument, A::PageDatabase, A::PageSecurity, A::PageUser, A::PageLinks, A::PageEnd}},
    };
    for (const Case &c : cases) {
        auto a = assistant();
        QStringList parts;
        for (QCheckBox *A::*box : c.parts) {
            (a.get()->*box)->setChecked(true);
            parts << (a.get()->*box)->text();
        }
        SCOPED_TRACE(parts.join(u',').toStdString());
        a->show();
        EXPECT_EQ(a->windowTitle(), QStringLiteral("Einrichtungsassistent"));
        EXPECT_FALSE(a->BtnPrev->isEnabled());
        EXPECT_TRUE(a->BtnNext->isEnabled());
        QList<int> forward;
        while (a->CurrentPage() != A::PageEnd && forward.size() < 10) {
            a->BtnNextClick();
            const int page = a->CurrentPage();
            forward << page;
            const QString title = page == A::PageEnd ? QStringLiteral("Einrichtungsassistent")
                                                     : QStringLiteral("Einrichtungsassistent: ") + a->PartBoxOfPage(page)->text();
            EXPECT_EQ(a->windowTitle(), title) << qPrintable(pageName(page));
            EXPECT_TRUE(a->BtnPrev->isEnabled());
            EXPECT_EQ(a->BtnFinish->isVisible(), page == A::PageEnd);
            EXPECT_EQ(a->BtnNext->isVisible(), page != A::PageEnd);
            EXPECT_EQ(a->BtnHelp->isEnabled(), page != A::PageEnd);
        }
        EXPECT_EQ(forward, c.pages);
        // Back walks the same pages in reverse, to the start page.
        QList<int> back;
        while (a->CurrentPage() != A::PageStart && back.size() < 10) {
            a->BtnPrevClick();
            back << a->CurrentPage();
        }
        QList<int> expected(c.pages.rbegin() + 1, c.pages.rend());
        expected << A::PageStart;
        EXPECT_EQ(back, expected);
        EXPECT_FALSE(a->BtnPrev->isEnabled());
        a->reject();
    }
    EXPECT_EQ(m_dialogs->requests().size(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));
}

TEST_P(SetupAssistant, WeiterNeedsATickedPartAndTheMenuTicksEveryBox)
{
    auto a = assistant();
    a->show();
    EXPECT_FALSE(a->BtnNext->isEnabled());
    a->BtnNextClick();
    EXPECT_EQ(a->CurrentPage(), TFormSetupAssistent::PageStart);
    // The help box alone is no part to work through.
    a->CheckShowHelp->setChecked(true);
    EXPECT_FALSE(a->BtnNext->isEnabled());
    a->CheckDatabase->click();
    EXPECT_TRUE(a->BtnNext->isEnabled());
    a->CheckDatabase->click();
    EXPECT_FALSE(a->BtnNext->isEnabled());

    a->ActCheckAll->trigger();
    for (QCheckBox *box : {a->CheckDocument, a->CheckAppl, a->CheckDatabase, a->CheckAdmin, a->CheckLinks, a->CheckShowHelp})
        EXPECT_TRUE(box->isChecked()) << qPrintable(box->text());
    EXPECT_TRUE(a->BtnNext->isEnabled());
    a->ActCheckNone->trigger();
    for (QCheckBox *box : {a->CheckDocument, a->CheckAppl, a->CheckDatabase, a->CheckAdmin, a->CheckLinks, a->CheckShowHelp})
        EXPECT_FALSE(box->isChecked()) << qPrintable(box->text());
    EXPECT_FALSE(a->BtnNext->isEnabled());
    a->reject();
}

TEST_P(SetupAssistant, AFirstStartTicksThePartsOfItsWorkstation)
{
    struct Case
    {
        bool firstRun, firstClient;
        QStringList ticked;
    };
    const QStringList everything{QStringLiteral("Dokument-Einstellungen"), QStringLiteral("Anwendungsprogramme einrichten"),
                                 QStringLiteral("Datenbank-Einstellungen"), QStringLiteral("Sicherheit und Administration"),
                                 QStringLiteral("Verknüpfungen"), QStringLiteral("Hilfe anzeigen")};
    const Case cases[] = {
        {true, true, everything},
        {true, false, {QStringLiteral("Anwendungsprogramme einrichten"), QStringLiteral("Verknüpfungen")}},
        {false, true, {}},
        {false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.firstRun) + "/" + std::to_string(c.firstClient));
        FirstRun = c.firstRun;
        AdminCfg.FirstClient = c.firstClient;
        auto a = assistant();
        QStringList ticked;
        for (QCheckBox *box : {a->CheckDocument, a->CheckAppl, a->CheckDatabase, a->CheckAdmin, a->CheckLinks, a->CheckShowHelp})
            if (box->isChecked())
                ticked << box->text();
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_EQ(a->BtnNext->isEnabled(), !c.ticked.isEmpty());
    }
}

TEST_P(SetupAssistant, CancellingKeepsWhatThePagesPassedWithWeiterStored)
{
    // The documents folder of the desktop replaces an empty folder.
    const QString documents = folder() + QStringLiteral("Meine Dokumente");
    QDir().mkpath(documents);
    writeFile(folder() + QStringLiteral("xdg-config/user-dirs.dirs"),
              "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents) + "\"\n");
    AdminCfg.DefaultFilePath.clear();
    AdminCfg.DefaultFileName.clear();
    struct Window : TDocTypeSetupHost
    {
        int saved = 0;
        void ShowSetupAssistant(QWidget *) override {}
        void SetupCad(QWidget *, const QString &) override {}
        void ShowAboutBox(QWidget *) override {}
        void SaveWindowSettings() override { ++saved; }
    } window;
    const TDocTypeSetupHostScope installed(window);
    const int &saved = window.saved;
    {
        auto a = assistant();
        a->CheckDocument->setChecked(true);
        a->CheckDatabase->setChecked(true);
        a->show();
        a->BtnNextClick();
        ASSERT_EQ(a->CurrentPage(), TFormSetupAssistent::PageDocument);
        EXPECT_EQ(a->EditDefaultFilePath->text(), documents + u'/');
        EXPECT_EQ(a->EditDefaultFileName->text(), QStringLiteral("{Doc:DocID}"));
        EXPECT_TRUE(a->EditDocNumber->isEnabled());
        a->CheckBoxCreateDocNumber->click();
        EXPECT_FALSE(a->EditDocNumber->isEnabled());
        EXPECT_FALSE(a->CheckBoxAllowEditNumber->isEnabled());
        a->EditDocNumber->setText(QStringLiteral("R-{Doc:DocID}"));
        a->ActDocPathMyFiles->trigger();
        a->BtnNextClick();
        ASSERT_EQ(a->CurrentPage(), TFormSetupAssistent::PageDatabase);
        // The page says where the settings go and how workstations share them.
        EXPECT_TRUE(a->LabelCommonFiles->isVisible());
        EXPECT_TRUE(a->LabelCommonFiles->text().contains(QStringLiteral("\"") + CommonFilesPath() + u'"'))
            << a->LabelCommonFiles->text().toStdString();
        EXPECT_TRUE(a->LabelCommonFiles->text().contains(QStringLiteral("[CommonFiles]")));
        // The administrator logs in meanwhile; closing restores the mode of the start.
        IsAdmin = true;
        a->BtnDBForBigNet->click();
        EXPECT_FALSE(a->CBLoadAllRecords->isChecked());
        a->reject();
        EXPECT_FALSE(IsAdmin);
        EXPECT_EQ(saved, 1);
    }
    EXPECT_EQ(saved, 1) << "closed once";
    TMemIniFile ini(adminIni());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Document"), QStringLiteral("DefaultFilePath"), QString()),
              QStringLiteral("{OS:MyFiles}/Dokumente/{Doc:Project}/"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Document"), QStringLiteral("DefaultFileName"), QString()), QStringLiteral("{Doc:DocID}"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Document"), QStringLiteral("DefaultDocNumber"), QString()),
              QStringLiteral("R-{Doc:DocID}"));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Document"), QStringLiteral("CreateDocNumber"), true));
    // The database page was left with the cancel: its preset is not stored.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("DataBase"), QStringLiteral("LoadAllRecords")));
    EXPECT_TRUE(AdminCfg.LoadAllRecords);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Install"), QStringLiteral("FirstClient"), true));
}

TEST_P(SetupAssistant, ClosingWritesOnlyWhatThePagesStoredIntoTheSharedFile)
{
    // The office's admin.ini as the first workstation made it; this
    // workstation's settings hold its own account's folders, as the start
    // fills them in.
    const QByteArray office = "[Install]\nFirstClient=0\n[Document]\nDefaultFilePath=/buero/dokumente/\n"
                              "DefaultFileName=B-{Doc:DocID}\n[DirWatch]\nPath=/home/anna/\n[DataBase]\nProtocol=0\n"
                              "[Eigenes]\nNotiz=bleibt\n";
    using A = TFormSetupAssistent;
    struct Case
    {
        const char *what;
        bool fileExists;
        QCheckBox *A::*part;    // nullptr: none ticked
        bool finish;            // "Fertigstellen", else cancel on the page reached
        bool protocolStored;    // the database page was passed with the protocol ticked
    };
    const Case cases[] = {
        {"cancel on the start page", true, nullptr, false, false},
        {"cancel without a file", false, nullptr, false, false},
        {"database page, then cancel", true, &A::CheckDatabase, false, true},
        {"links only, Fertigstellen", true, &A::CheckLinks, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(adminIni());
        if (c.fileExists)
            writeFile(adminIni(), office);
        AdminCfg.DefaultFilePath = QStringLiteral("/home/bernd/Dokumente/");
        AdminCfg.DefaultFileName = QStringLiteral("{Doc:Name,Validate}");
        AdminCfg.Path = QStringLiteral("/home/bernd/");
        AdminCfg.Protocol = false;
        {
            auto a = assistant();
            a->show();
            if (c.part) {
                (a.get()->*c.part)->setChecked(true);
                a->BtnNextClick();
                a->AutoProtokollCB->setChecked(true);
                a->CBRegisterQVP->setChecked(false);
                a->CBAutoStart->setChecked(false);
                a->BtnNextClick();
                ASSERT_EQ(a->CurrentPage(), A::PageEnd);
            }
            c.finish ? a->accept() : a->reject();
        }
        if (!c.part) {
            EXPECT_EQ(QFile::exists(adminIni()), c.fileExists);
            if (c.fileExists) {
                EXPECT_EQ(readFile(adminIni()), office) << "a cancel before any page writes nothing";
            }
            continue;
        }
        const TMemIniFile ini(adminIni());
        const auto value = [&ini](const char *section, const char *key) {
            return ini.ReadString(QLatin1String(section), QLatin1String(key), QStringLiteral("(fehlt)"));
        };
        // What no page stored keeps the office's value.
        EXPECT_EQ(value("Document", "DefaultFilePath"), QStringLiteral("/buero/dokumente/"));
        EXPECT_EQ(value("Document", "DefaultFileName"), QStringLiteral("B-{Doc:DocID}"));
        EXPECT_EQ(value("DirWatch", "Path"), QStringLiteral("/home/anna/"));
        EXPECT_EQ(value("Eigenes", "Notiz"), QStringLiteral("bleibt"));
        EXPECT_EQ(value("DataBase", "Protocol"), c.protocolStored ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(ini.ValueExists(QStringLiteral("DataBase"), QStringLiteral("LoadAllRecords")), c.protocolStored)
            << "a key of the database page only with the page";
        EXPECT_EQ(value("Install", "FirstClient"), QStringLiteral("0"));
    }
}

TEST_P(SetupAssistant, PresetsTickTheirBoxesAndWeiterStoresThem)
{
    struct DbCase
    {
        QPushButton *TFormSetupAssistent::*button;
        bool protocol, upper, loadAll, count;
    };
    const DbCase dbCases[] = {
        {&TFormSetupAssistent::BtnDBForSingle, true, false, true, true},
        {&TFormSetupAssistent::BtnDBForNet, true, true, false, true},
        {&TFormSetupAssistent::BtnDBForBigNet, true, true, false, false},
    };
    for (const DbCase &c : dbCases) {
        AdminCfg = TAdminCfgRec();
        AdminCfg.Protocol = !c.protocol;
        AdminCfg.NoUppercase = !c.upper;
        AdminCfg.LoadAllRecords = !c.loadAll;
        AdminCfg.ShowDocCount = !c.count;
        AdminCfg.EnableAct = false;
        AdminCfg.ShowIcon = false;
        auto a = assistant();
        SCOPED_TRACE((a.get()->*c.button)->text().toStdString());
        a->CheckDatabase->setChecked(true);
        a->BtnNextClick();
        (a.get()->*c.button)->click();
        a->BtnNextClick();
        EXPECT_EQ(AdminCfg.Protocol, c.protocol);
        EXPECT_EQ(AdminCfg.NoUppercase, c.upper);
        EXPECT_EQ(AdminCfg.LoadAllRecords, c.loadAll);
        EXPECT_EQ(AdminCfg.ShowDocCount, c.count);
        EXPECT_TRUE(AdminCfg.EnableAct);
        EXPECT_TRUE(AdminCfg.ShowIcon);
        a->reject();
    }

    struct SecureCase
    {
        QPushButton *TFormSetupAssistent::*button;
        bool locked;   // field defaults, SQL, document types, admin settings
    };
    for (const SecureCase &c : {SecureCase{&TFormSetupAssistent::BtnAdminForNet, true},
                                SecureCase{&TFormSetupAssistent::BtnAdminForSingle, false}}) {
        AdminCfg = TAdminCfgRec();
        for (bool *lock : {&AdminCfg.HideDBTools, &AdminCfg.HideDocDelete, &AdminCfg.HideLayoutCustomize,
                           &AdminCfg.HideItemList, &AdminCfg.HideDocDefaults, &AdminCfg.HideSQL, &AdminCfg.HideDoctype,
                           &AdminCfg.HideOptions})
            *lock = true;
        AdminCfg.DefaultForExistingFile = !c.locked;
        auto a = assistant();
        SCOPED_TRACE((a.get()->*c.button)->text().toStdString());
        a->CheckAdmin->setChecked(true);
        a->BtnNextClick();
        ASSERT_EQ(a->CurrentPage(), TFormSetupAssistent::PageSecurity);
        EXPECT_TRUE(a->DBToolsCB->isChecked()) << "loaded from the settings";
        (a.get()->*c.button)->click();
        // The existing-file default changes with the click, the locks with Weiter.
        EXPECT_EQ(AdminCfg.DefaultForExistingFile, c.locked);
        EXPECT_TRUE(AdminCfg.HideDBTools);
        a->BtnNextClick();
        EXPECT_FALSE(AdminCfg.HideDBTools);
        EXPECT_FALSE(AdminCfg.HideDocDelete);
        EXPECT_FALSE(AdminCfg.HideLayoutCustomize);
        EXPECT_FALSE(AdminCfg.HideItemList);
        EXPECT_EQ(AdminCfg.HideDocDefaults, c.locked);
        EXPECT_EQ(AdminCfg.HideSQL, c.locked);
        EXPECT_EQ(AdminCfg.HideDoctype, c.locked);
        EXPECT_EQ(AdminCfg.HideOptions, c.locked);
        a->reject();
    }
}

TEST_P(SetupAssistant, UserPageStoresTheAdmissionAndAnErrorTextOfAtMost150Characters)
{
    AdminCfg.OnlyWinUser = true;
    AdminCfg.ErrorMessage = QStringLiteral("alt");
    auto a = assistant();
    a->CheckAdmin->setChecked(true);
    a->BtnNextClick();
    a->BtnNextClick();
    ASSERT_EQ(a->CurrentPage(), TFormSetupAssistent::PageUser);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Einrichtungsassistent: Sicherheit und Administration"));
    EXPECT_TRUE(a->RadioOnlyWinUser->isChecked());
    EXPECT_EQ(a->EditErrorMessage->text(), QStringLiteral("alt"));
    a->RadioAllUsers->click();
    a->EditErrorMessage->setText(QString(200, u'ä'));
    a->BtnNextClick();
    EXPECT_FALSE(AdminCfg.OnlyWinUser);
    EXPECT_EQ(AdminCfg.ErrorMessage, QString(150, u'ä'));
    a->reject();
    TMemIniFile ini(adminIni());
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Secure"), QStringLiteral("OnlyWinUser"), true));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Admin"), QStringLiteral("ErrorMessage"), QString()), QString(150, u'ä'));
}

TEST_P(SetupAssistant, HelpFollowsThePagesWhileItsBoxIsTicked)
{
    DialogAnswerer dialogs;
    auto a = assistant();
    a->CheckLinks->setChecked(true);
    a->CheckDatabase->setChecked(true);
    a->BtnHelp->click();
    a->BtnNextClick();   // no help box: no help
    a->CheckShowHelp->setChecked(true);
    a->BtnNextClick();
    a->BtnPrevClick();
    a->BtnNextClick();
    a->BtnNextClick();   // the end page closes the help
    EXPECT_EQ(dialogs.helpTopics(), (QList<int>{11100, 11900, 11600, 11900}));
    a->reject();
}

TEST_P(SetupAssistant, LinkPageAssociatesAccessFilesAndWritesTheAutomaticStart)
{
    const QString data = folder() + QStringLiteral("xdg-data/");
    const QString autostart = folder() + QStringLiteral("xdg-config/autostart/quarvo.desktop");
    {
        auto a = assistant();
        a->CheckLinks->setChecked(true);
        a->BtnNextClick();
        ASSERT_EQ(a->CurrentPage(), TFormSetupAssistent::PageLinks);
        EXPECT_TRUE(a->CBRegisterQVP->isChecked());
        EXPECT_EQ(a->CBRegisterQVP->text(), QStringLiteral("Dateityp \".qvp\" mit Quarvo verknüpfen"));
        EXPECT_FALSE(a->CBAutoStart->isChecked());
        a->CBAutoStart->setChecked(true);
        a->BtnNextClick();
        EXPECT_EQ(a->CurrentPage(), TFormSetupAssistent::PageEnd);
        a->accept();
    }
    // The desktop's own tools accept and find what was written.
    for (const QString &entry : {data + QStringLiteral("applications/quarvopro.desktop"), autostart}) {
        int code = -1;
        const QString said = runTool(QStringLiteral("desktop-file-validate"), {entry}, &code);
        EXPECT_EQ(code, 0) << qPrintable(entry) << ": " << qPrintable(said);
    }
    EXPECT_EQ(runTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                   QStringLiteral("application/x-quarvopro")}),
              QStringLiteral("quarvopro.desktop"));
    const QString access = folder() + QStringLiteral("Archiv.qvp");
    writeFile(access, "[DocDB]\n");
    EXPECT_TRUE(runTool(QStringLiteral("gio"), {QStringLiteral("info"), QStringLiteral("-a"),
                                                QStringLiteral("standard::content-type"), access})
                    .contains(QStringLiteral("application/x-quarvopro")));
    EXPECT_TRUE(ReadTextFile(autostart).contains(QStringLiteral("Exec=") + QCoreApplication::applicationFilePath()));
    // Nothing is left under a temporary name.
    for (const QString &dir : {data + QStringLiteral("applications"), data + QStringLiteral("mime/packages"),
                               folder() + QStringLiteral("xdg-config/autostart")})
        EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1) << qPrintable(QDir(dir).entryList(QDir::Files).join(u' '));

    // Shown again, the page knows the automatic start; unticked, it is removed.
    {
        auto a = assistant();
        a->CheckLinks->setChecked(true);
        a->BtnNextClick();
        EXPECT_TRUE(a->CBAutoStart->isChecked());
        a->CBAutoStart->setChecked(false);
        a->CBRegisterQVP->setChecked(false);
        a->BtnNextClick();
        a->reject();
    }
    EXPECT_FALSE(QFile::exists(autostart));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("applications/quarvopro.desktop")));
}

TEST_P(SetupAssistant, DesktopFoldersThatCannotBeWrittenAreReportedAndTheAssistantGoesOn)
{
    // A file where the desktop's folders should be: not even root makes a folder there.
    writeFile(folder() + QStringLiteral("blocked"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder() + QStringLiteral("blocked/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder() + QStringLiteral("blocked/config")));
    DialogAnswerer dialogs;
    auto a = assistant();
    a->CheckLinks->setChecked(true);
    a->BtnNextClick();
    a->CBAutoStart->setChecked(true);
    a->BtnNextClick();
    EXPECT_EQ(a->CurrentPage(), TFormSetupAssistent::PageEnd);
    const QString said = dialogs.texts().join(u'\n');
    EXPECT_TRUE(said.contains(QStringLiteral("Der Dateityp \".qvp\" konnte nicht mit Quarvo verknüpft werden."))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("Der automatische Start von Quarvo konnte nicht eingetragen werden."))) << qPrintable(said);
    a->reject();
}

TEST_P(SetupAssistant, AFullDiskKeepsTheOldAdminIniAndSaysSo)
{
    TSmallDisk disk(256);
    if (!disk.ok())
        GTEST_SKIP() << qPrintable(disk.skipReason());
    const QString ini = disk.path() + QStringLiteral("/admin.ini");
    const QByteArray old = "[DataBase]\nProtocol=0\n";
    writeFile(ini, old);
    disk.fill(QStringLiteral("fill"));
    DialogAnswerer dialogs;
    {
        auto a = std::make_unique<TFormSetupAssistent>(dm());
        a->AdminIniFile = ini;
        a->CheckDatabase->setChecked(true);
        a->BtnNextClick();
        a->AutoProtokollCB->setChecked(true);
        a->BtnNextClick();
        a->accept();
    }
    EXPECT_TRUE(AdminCfg.Protocol);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    const QString said = dialogs.texts().join(u'\n');
    EXPECT_TRUE(said.contains(QStringLiteral("Die Einstellungen konnten nicht in \"") + ini)) << qPrintable(said);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";
}

TEST_P(SetupAssistant, EveryPageAsItLooks)
{
    DialogAnswerer dialogs;
    dialogs.setFallback(mrNo);   // mrNo: no browser or mail type is offered here
    auto a = assistant();
    a->ActCheckAll->trigger();
    a->CheckShowHelp->setChecked(false);
    a->show();
    const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    while (true) {
        const int page = a->CurrentPage();
        QApplication::processEvents();
        const QString file = dir + QStringLiteral("/setup-assistant-%1.png").arg(page);
        EXPECT_TRUE(a->grab().save(file)) << qPrintable(file);
        if (page == TFormSetupAssistent::PageEnd)
            break;
        a->BtnNextClick();
        ASSERT_NE(a->CurrentPage(), page) << qPrintable(pageName(page));
    }
    a->reject();
}

namespace {

// A second workstation's assistant in a program of its own: passes the
// document page with its own values and closes, again and again, on the
// admin.ini the parent names.
class SetupAssistantChild : public SetupAssistant
{
};
INSTANTIATE_TEST_SUITE_P(Drivers, SetupAssistantChild, ::testing::Values(TTestDriver::Standard),
                         [](const ::testing::TestParamInfo<TTestDriver> &i) { return testDriverLabel(i.param); });

// The value pair one close writes: both keys name the same program and round.
std::pair<QString, QString> writtenPair(const QString &ini)
{
    TMemIniFile file(ini);
    return {file.ReadString(QStringLiteral("Document"), QStringLiteral("DefaultFileName"), QString()),
            file.ReadString(QStringLiteral("Document"), QStringLiteral("DefaultDocNumber"), QString())};
}

} // namespace

TEST_P(SetupAssistantChild, ClosesAgainAndAgainForTheParent)
{
    const QStringList job = qEnvironmentVariable("QV_SETUP_ASSISTANT_CHILD").split(u'|');
    if (job.size() != 3)
        GTEST_SKIP() << "runs only as a child of TwoWorkstationsClosingAtOnceLeaveOneWholeFile";
    for (int round = 0, rounds = job[2].toInt(); round < rounds; ++round) {
        auto a = std::make_unique<TFormSetupAssistent>(dm());
        a->AdminIniFile = job[0];
        a->CheckDocument->setChecked(true);
        a->BtnNextClick();
        const QString value = job[1] + QString::number(round);
        a->EditDefaultFileName->setText(value + QStringLiteral("_{Doc:DocID}"));
        a->EditDocNumber->setText(value);
        a->BtnNextClick();
        a->accept();
    }
}

TEST_P(SetupAssistant, TwoWorkstationsClosingAtOnceLeaveOneWholeFile)
{
    const QString ini = adminIni();
    writeFile(ini, "[Document]\nDefaultFileName=alt_{Doc:DocID}\nDefaultDocNumber=alt\n");
    constexpr int rounds = 40;
    std::vector<std::unique_ptr<QProcess>> children;
    for (const char *tag : {"A", "B"}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_SETUP_ASSISTANT_CHILD"),
                   QStringList{ini, QLatin1String(tag), QString::number(rounds)}.join(u'|'));
        children.push_back(std::make_unique<QProcess>());
        children.back()->setProcessEnvironment(env);
        children.back()->setProcessChannelMode(QProcess::MergedChannels);
        children.back()->start(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--gtest_filter=Drivers/SetupAssistantChild.*")});
    }
    // Whenever the parent looks, the file is one close's whole file.
    int looks = 0;
    const auto whole = [](const std::pair<QString, QString> &p) { return p.first == p.second + QStringLiteral("_{Doc:DocID}"); };
    const auto running = [&children] {
        bool any = false;
        for (const auto &c : children)
            if (c->state() != QProcess::NotRunning && !c->waitForFinished(1))
                any = true;
        return any;
    };
    while (running()) {
        const auto pair = writtenPair(ini);
        ASSERT_TRUE(whole(pair)) << qPrintable(pair.first) << " / " << qPrintable(pair.second) << " after " << looks << " looks";
        ++looks;
    }
    for (const auto &c : children) {
        ASSERT_TRUE(c->state() == QProcess::NotRunning || c->waitForFinished(120000));
        const QString output = QString::fromUtf8(c->readAll());
        EXPECT_EQ(c->exitCode(), 0) << qPrintable(output);
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(output);
    }
    const auto last = writtenPair(ini);
    EXPECT_TRUE(whole(last));
    EXPECT_TRUE(last.second == QStringLiteral("A%1").arg(rounds - 1) || last.second == QStringLiteral("B%1").arg(rounds - 1))
        << qPrintable(last.second);
    EXPECT_GT(looks, 10);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("admin.ini*")}, QDir::Files), QStringList{QStringLiteral("admin.ini")});
}

TEST_P(SetupAssistant, TheHelpWindowCanBeUsedBesideTheAssistantAndOutlivesIt)
{
    // The real help viewer instead of the recorder, on the shipped help pages.
    m_dialogs.reset();
    const QByteArray share = qgetenv("QUARVO_SHARE_DIR");
    qputenv("QUARVO_SHARE_DIR", QFile::encodeName(qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/share")));
    QWidget owner;
    ASSERT_TRUE(InstallHelpViewer(&owner));
    const auto restore = onScopeExit([&share] {
        RemoveHelpViewer();
        share.isNull() ? qunsetenv("QUARVO_SHARE_DIR") : qputenv("QUARVO_SHARE_DIR", share);
    });
    {
        auto a = assistant();
        a->CheckDatabase->setChecked(true);
        a->CheckShowHelp->setChecked(true);
        a->show();
        a->BtnNextClick();
        THelpForm *help = HelpWindow();
        ASSERT_TRUE(help);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->CurrentContext(), 11600);
        // A window of the modal assistant's own takes input while it is open.
        EXPECT_EQ(help->parentWidget(), a.get());
        EXPECT_TRUE(help->isWindow());
        a->reject();
        EXPECT_FALSE(help->isVisible());
    }
    ASSERT_TRUE(HelpWindow()) << "the help window lives on with its owner";
    EXPECT_EQ(HelpWindow()->parentWidget(), &owner);
    EXPECT_TRUE(HelpWindow()->isWindow());
}
