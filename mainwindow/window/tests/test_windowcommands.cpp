// The window's commands beyond the menus: every command of the table runs or
// says that it is not available yet, the developer menu, "Öffnen mit", the
// reset of the menus at closing and the "SYNCHRONIZE=" arguments.
#include "mainwindowtest.h"
#include "answeredprompts.h"
#include "mainwindow/window/dropimportpart.h"
#include "mainwindow/window/databasetoolspart.h"
#include "mainwindow/common/openwithform.h"
#include "bars/bar.h"
#include "barmenutest.h"
#include "bars/itemcontrols.h"
#include "bars/toolbar.h"
#include "bars/popupmenu.h"
#include "bars/barcontrol.h"
#include "bars/barbutton.h"
#include "bars/barformtext.h"
#include "bars/barmanager.h"
#include "bars/designcopy.h"
#include "bars/dockcontrol.h"
#include "bars/itemlinks.h"
#include "documents/handling/doccommands.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/stringlist.h"
#include "platform/widgets/action.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QFileInfo>

namespace {

class WindowCommands : public MainWindowTest
{
protected:
    bool componentSettingsExist()
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        return registry.KeyExists(ComponentSettingsKey.chopped(1));
    }
    // An executable script in the test's bin folder that records its arguments.
    QString recordingProgram(const QString &name)
    {
        const QString path = m_dir.filePath(QStringLiteral("bin/") + name);
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '" + name.toUtf8() + " %s\\n' \"$*\" >> \""
                     + QFile::encodeName(m_dir.filePath(QStringLiteral("opened.txt"))) + "\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // A script in the test's bin folder, first on the PATH.
    void tool(const QString &name, const QByteArray &body)
    {
        QFile script(m_dir.filePath(QStringLiteral("bin/") + name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n" + body);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Selects a sample document that is an internet page; its address.
    QString selectAnAddress()
    {
        for (int id : docIds()) {
            selectDocs({id});
            if (dm().GetDocFileName().startsWith(QStringLiteral("http")))
                return dm().GetDocFileName();
        }
        return QString();
    }
};

const QString notAvailable = QStringLiteral("(noch nicht verfügbar)");

} // namespace

TEST_F(WindowCommands, ACommandThatIsNotBuiltStaysDisabledInEveryStateAndSaysSo)
{
    start();
    QStringList notBuilt;
    const auto check = [&](const char *state) {
        window().UpdateActions();
        window().Documents().UpdateDocTypeActions();
        for (const QString &name : window().ActionNames()) {
            const TAction *a = window().Action(name);
            if (!a->Hint().endsWith(notAvailable))
                continue;
            if (!notBuilt.contains(name))
                notBuilt << name;
            EXPECT_FALSE(a->Enabled()) << qPrintable(name) << " in state " << state;
            EXPECT_FALSE(window().ExecuteAction(name)) << qPrintable(name);
        }
    };
    check("nothing selected");
    selectDocs({1});
    window().Documents().UpdateCurrentDocInfo();
    check("one document");
    IsAdmin = true;
    window().ApplyAdminSecure();
    check("administrator");
    IsAdmin = false;
    window().ApplyAdminSecure();

    // The commands that are built run; a few of each menu stand for the rest.
    for (const char *built : {"ActFileExit", "ActDocOpen", "ActDocOpenWith", "ActDocPrint", "ActDocPreview", "ActSearchAll",
                              "ActViewGridFree", "ActAdminShowErrorLog", "ActOptionsUpdateLayoutFile", "ActAdminLogin",
                              "ActAdminTestMode", "ActAdminQvAPI", "ActAdminInfoFTI", "ActFileDbInfo", "ActHelpAbout",
                              "ActHelpContents", "ActHelpWebHome", "ActOptionsExBarColorBtn", "ActOptionsExBarReset",
                              "ActOptionsExBarCustomizing", "ActOptionsAssist", "ActDocNewCaptureURL", "ActEditCut", "ActEditCopy", "ActDocSendTo", "ActDocSendToEMail", "ActFileDbExportHtml",
                              "ActAutoCadExecuteCadPrg", "ActMegaCadExecuteCadPrg", "ActMegaCadExecutePlotPrg",
                              "ActMegaCadExecuteConverter", "ActMegaCadExport", "ActMegaCadImport", "ActMegaCadSelectVersion",
                              "ActAdminPreferences", "ActAdminCorvane", "ActFileDBNew", "ActMegaCadNewDrawing",
                              "ActAutoCadNewDrawing", "ActAutoCadExecuteAssist", "ActMegaCadExecuteAssist", "ActDocNewScan",
                              "ActDocNewScanSelect"})
        EXPECT_FALSE(notBuilt.contains(QLatin1String(built))) << built;
    // The home page is named in caption and hint.
    EXPECT_EQ(window().Action(QStringLiteral("ActHelpWebHome"))->Caption(), ProductTitle + QStringLiteral("-Homepage"));
    EXPECT_TRUE(window().Action(QStringLiteral("ActHelpWebHome"))->Hint().startsWith(QStringLiteral("https://")));
    // Layouts without a designer here are not offered.
    for (const char *hidden : {"ActOptionsLayout_DocGridFree", "ActOptionsLayout_DBEditEditing"})
        EXPECT_FALSE(window().Action(QLatin1String(hidden))->Visible()) << hidden;
}

TEST_F(WindowCommands, PrintAndDatabasePropertiesFollowTheCurrentDocumentAndTheOpeningFile)
{
    start();
    TAction *properties = window().Action(QStringLiteral("ActFileDbProperties"));
    const QString docDb = CurrCfg.DocDbFile, applDb = CurrCfg.ApplDbFile;
    const auto restore = qScopeGuard([&] {
        CurrCfg.DocDbFile = docDb;
        CurrCfg.ApplDbFile = applDb;
    });
    const struct
    {
        const char *doc, *appl;
        bool enabled;
    } openings[] = {
        {"/daten/document.db", "/daten/appl.db", false},
        {"/daten/Archiv.QVP", "/daten/appl.db", true},
        {"/daten/document.db", "/daten/zugriff.qvp", true},
        {"/daten/qvp", "/daten/appl.qvp.db", false},
    };
    for (const auto &o : openings) {
        CurrCfg.DocDbFile = QString::fromUtf8(o.doc);
        CurrCfg.ApplDbFile = QString::fromUtf8(o.appl);
        window().UpdateActions();
        EXPECT_EQ(properties->Enabled(), o.enabled) << o.doc << " " << o.appl;
    }

    // A mail the internal viewer shows is not printed; the same document as a file type is.
    const int id = docIds().first();
    selectDocs({id});
    TQuery &doc = dm().DokSQL;
    const auto setType = [&](const QString &type, const QString &file) {
        doc.Edit();
        doc.FieldByName(QStringLiteral("DOCTYPE"))->setAsString(type);
        doc.FieldByName(QStringLiteral("FILENAME"))->setAsString(file);
        doc.Post();
        window().UpdateActions();
    };
    TAction *print = window().Action(QStringLiteral("ActDocPrint"));
    setType(QStringLiteral("M"), QStringLiteral("/daten/post.txt"));
    EXPECT_FALSE(print->Enabled());
    setType(QStringLiteral("M"), QStringLiteral("/daten/post.msg"));
    EXPECT_TRUE(print->Enabled());
    setType(QStringLiteral("F"), QStringLiteral("/daten/post.txt"));
    EXPECT_TRUE(print->Enabled());
}

TEST_F(WindowCommands, TheDeveloperMenuFollowsTheSettingAndItsSwitchesWork)
{
    start();
    TuxBarItem *developer = window().MainMenu(QStringLiteral("MMainMenuDev"));
    ASSERT_TRUE(developer);
    EXPECT_EQ(developer->Visible(), ivNever);
    DeveloperMode = true;
    window().ApplyAdminSecure();
    EXPECT_EQ(developer->Visible(), ivAlways);
    DeveloperMode = false;
    window().ApplyAdminSecure();
    EXPECT_EQ(developer->Visible(), ivNever);

    // The macro prompt is switched by its check button.
    auto *step = static_cast<TuxBarButton *>(window().MainMenu(QStringLiteral("MDevStepMacro")));
    ASSERT_TRUE(step);
    EXPECT_FALSE(step->Down());
    step->DirectClick();
    EXPECT_TRUE(MacroStepMode);
    step->DirectClick();
    EXPECT_FALSE(MacroStepMode);
    // The folder watching switch is down at start (taking files over runs).
    EXPECT_FALSE(window().Commands().DirWatchPaused());
    // The macro monitor is there (its window: test_adminhelp.cpp).
    TuxBarItem *monitor = window().MainMenu(QStringLiteral("MDevMacroMonitor"));
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(monitor->Enabled());
    // Logging folder watching is asked first; No leaves it off.
    auto *log = static_cast<TuxBarButton *>(window().MainMenu(QStringLiteral("DevDirWatchLog")));
    ASSERT_TRUE(log);
    m_dialogs->answer(mrNo);
    log->DirectClick();
    EXPECT_FALSE(log->Down());
    EXPECT_FALSE(window().Commands().DirWatchLogging());
    EXPECT_TRUE(m_dialogs->requests().last().text.startsWith(QStringLiteral("Verzeichnisüberwachung in Logdatei aufzeichnen?")));
}

TEST_F(WindowCommands, OpenWithRunsTheNamedProgramForEachSelectedDocument)
{
    // A desktop application for PDF files (found through the desktop entries).
    const QString viewer = recordingProgram(QStringLiteral("betrachter"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("data/applications")));
    QFile entry(m_dir.filePath(QStringLiteral("data/applications/qvtest-betrachter.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Testbetrachter\nExec=" + viewer.toUtf8()
                + " %f\nMimeType=application/pdf;\n");
    entry.close();
    start();
    AdminCfg.ShowPropDlg = false;   // the files are taken without the record editor
    // Two PDF documents (the sample documents are web pages).
    QStringList files;
    for (const char *name : {"Plan A.pdf", "Plan B.pdf"}) {
        files << m_dir.filePath(QLatin1String(name));
        QFile pdf(files.last());
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
    }
    ASSERT_EQ(window().DropImport().ImportFilesAsDocuments(files, TStringList()), 2);
    const int last = dm().NewDocId;
    selectDocs({last - 1, last});
    window().Documents().UpdateCurrentDocInfo();

    QStringList offered;
    int tries = 0;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TOeffnenMitForm *>(r.dialog);
        if (!form)
            return int(mrCancel);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Öffnen mit"));
        form->adjustSize();
        QDir().mkpath(QStringLiteral("screenshots"));
        form->grab().save(QStringLiteral("screenshots/open_with.png"));
        for (int i = 0; i < form->ProgrammEdit->count(); ++i)
            offered << form->ProgrammEdit->itemText(i);
        // "Anwendung wählen..." lists the desktop's applications for PDF files.
        form->ChooseApplication();
        EXPECT_EQ(form->Program(), viewer);
        // A program that is not there: the dialog says so and stays.
        form->ProgrammEdit->setEditText(QStringLiteral("/nicht/da/programm"));
        form->OeffneBtnClick();
        ++tries;
        EXPECT_EQ(form->result(), 0);
        form->ProgrammEdit->setEditText(QStringLiteral("betrachter"));   // found on the PATH
        form->OeffneBtnClick();
        return form->result();
    });
    QStringList choices;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *chooser = dynamic_cast<QInputDialog *>(r.dialog);
        if (!chooser)
            return int(mrCancel);
        choices = chooser->comboBoxItems();
        chooser->setTextValue(QStringLiteral("Testbetrachter"));
        chooser->adjustSize();
        chooser->grab().save(QStringLiteral("screenshots/choose_application.png"));
        return int(QDialog::Accepted);
    });
    m_dialogs->answer(mrOk);   // the message about the missing program
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocOpenWith")));
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(offered.contains(viewer)) << qPrintable(offered.join(u','));
    EXPECT_TRUE(choices.contains(QStringLiteral("Testbetrachter"))) << qPrintable(choices.join(u','));
    EXPECT_TRUE(m_dialogs->texts().join(u'\n').contains(QStringLiteral("Programmdatei nicht gefunden.")));
    // The two programs run side by side and note their files in either order.
    QStringList ran = openedAfter(2);
    ran.sort();
    QStringList expected{QStringLiteral("betrachter ") + files.at(0), QStringLiteral("betrachter ") + files.at(1)};
    expected.sort();
    EXPECT_EQ(ran, expected);

    // Cancel runs nothing.
    m_dialogs->answer(mrCancel);
    window().ExecuteAction(QStringLiteral("ActDocOpenWith"));
    QThread::msleep(100);
    EXPECT_EQ(opened().size(), 2);
}

TEST_F(WindowCommands, RunAProgramNamedInTheDialogsRunMode)
{
    const QString program = recordingProgram(QStringLiteral("werkzeug"));
    start();
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TOeffnenMitForm *>(r.dialog);
        if (!form)
            return int(mrCancel);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Anwendung ausführen"));
        EXPECT_EQ(form->OeffneBtn->text(), QStringLiteral("&Ausführen"));
        // A placeholder is expanded and taken as it is.
        form->ProgrammEdit->setEditText(QStringLiteral("{Self:ExePath}gibt-es-nicht"));
        form->OeffneBtnClick();
        EXPECT_EQ(form->result(), int(QDialog::Accepted));
        EXPECT_FALSE(form->Program().contains(u'{')) << qPrintable(form->Program());
        form->ProgrammEdit->setEditText(program);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileExecute")));
    EXPECT_EQ(openedAfter(1), QStringList{QStringLiteral("werkzeug ")});
}

TEST_F(WindowCommands, AResetOfTheMenusDeletesTheLayoutsAtClosing)
{
    start();
    ASSERT_TRUE(stop());
    ASSERT_TRUE(componentSettingsExist()) << "closing saves the layouts";
    start();
    {
        // "Alles", then the notice cancelled: nothing happens; confirmed: the reset is requested.
        DialogAnswerer dialogs({mrAll, mrCancel, mrAll, mrOk});
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsExBarReset")));
        EXPECT_FALSE(window().Commands().MenuResetRequested());
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsExBarReset")));
        EXPECT_TRUE(window().Commands().MenuResetRequested());
        ASSERT_EQ(dialogs.requests().size(), 4);
        EXPECT_TRUE(dialogs.requests()[0].text.endsWith(QStringLiteral("\r       (wird erst nach einem Neustart ausgeführt).")));
        EXPECT_EQ(dialogs.requests()[1].text, QStringLiteral("Die Einstellungen werden beim Beenden des Programmes aus der "
                                                             "Registerdatenbank entfernt. Starten Sie den ")
                                                  + ProductTitle + QStringLiteral(" neu."));
    }
    ASSERT_TRUE(stop());
    EXPECT_FALSE(componentSettingsExist());
    start();   // starts with the layouts as shipped
    EXPECT_TRUE(window().BarManager()->Bars()->GetItem(0)->Visible());
    EXPECT_FALSE(window().Commands().MenuResetRequested());
}

// "Ja" brings the bars' commands back as shipped at once, whatever the stored
// layout changed (each bar keeps whether it is shown); "Menüs anpassen..."
// starts customizing.
TEST_F(WindowCommands, AResetOfTheMenusNowRestoresTheBarsAsShipped)
{
    start();
    TuxBars *bars = window().BarManager()->Bars();
    const auto linkNames = [&](int bar) {
        QStringList names;
        for (int i = 0; i < bars->GetItem(bar)->ItemLinks()->Count(); ++i)
            names << bars->GetItem(bar)->ItemLinks()->GetItem(i)->Item()->Name();
        return names;
    };
    QList<QStringList> shipped;
    for (int b = 0; b < bars->Count(); ++b)
        shipped << linkNames(b);
    // Everything of the bars, their menus and items, as the window's form
    // text holds it, but for the rows: where a bar lies follows the layout of
    // the dock sites.
    const auto barsText = [this] {
        QStringList lines = FormatFormText(WriteBarManagerForm(*window().BarManager())).split(QLatin1Char('\n'));
        lines.removeIf([](const QString &l) {
            const QString t = l.trimmed();
            return t.startsWith(QLatin1String("Row = ")) || t.startsWith(QLatin1String("OneOnRow = "));
        });
        return lines;
    };
    const QStringList shippedText = barsText();
    ASSERT_GT(bars->Count(), 1);
    ASSERT_GT(shipped[0].size(), 2);
    ASSERT_TRUE(stop());
    // The user took a menu off the menu bar and a command off a toolbar; both stay stored.
    start();
    bars = window().BarManager()->Bars();
    bars->GetItem(0)->ItemLinks()->Delete(1);
    bars->GetItem(1)->ItemLinks()->Delete(0);
    ASSERT_TRUE(stop());
    start();
    bars = window().BarManager()->Bars();
    ASSERT_EQ(linkNames(0).size(), shipped[0].size() - 1);
    {
        DialogAnswerer dialogs({mrCancel, mrYes});
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsExBarReset")));
        EXPECT_EQ(linkNames(0).size(), shipped[0].size() - 1) << "cancelled";
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsExBarReset")));
    }
    for (int b = 0; b < bars->Count(); ++b)
        EXPECT_EQ(linkNames(b), shipped[b]) << "bar " << b;
    EXPECT_EQ(barsText(), shippedText);
    EXPECT_FALSE(window().Commands().MenuResetRequested());
    EXPECT_FALSE(window().BarManager()->UseFullReset);

    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsExBarCustomizing")));
    EXPECT_TRUE(window().BarManager()->IsCustomizing());
    window().BarManager()->SetCustomizingMode(false);
}

// A start with a stored bar layout makes the window of each bar it shows
// once, from the layout: the bars as the code makes them are not shown first
// (their windows would only be taken away by the layout and made anew). The
// design that "Menüs zurücksetzen" brings back stays what a start without a
// stored layout takes, whichever bars the layout shows.
TEST_F(WindowCommands, AStoredBarLayoutMakesEachShownBarsWindowOnce)
{
    // Bar windows made while the window starts (each joins its dock site,
    // or the window when floating, as it is made).
    class TBarWindows : public QObject
    {
    public:
        int Made = 0;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::ChildAdded && dynamic_cast<TuxBarControl *>(static_cast<QChildEvent *>(event)->child()))
                ++Made;
            return false;
        }
    };
    const auto startCounting = [this] {
        TBarWindows windows;
        qApp->installEventFilter(&windows);
        start();
        qApp->removeEventFilter(&windows);
        return windows.Made;
    };
    const auto shownBars = [this] {
        QStringList shown;
        TuxBars *bars = window().BarManager()->Bars();
        for (int i = 0; i < bars->Count(); ++i)
            if (bars->GetItem(i)->Visible())
                shown << bars->GetItem(i)->Caption();
        return shown;
    };
    const int firstStart = startCounting();
    const QString design = FormDesignText(&window());
    const QStringList shipped = shownBars();
    ASSERT_EQ(firstStart, shipped.size()) << "no stored layout: the bars as made";
    ASSERT_TRUE(shipped.contains(QStringLiteral("Ansicht")));
    ASSERT_FALSE(shipped.contains(QStringLiteral("Bearbeiten")));
    ASSERT_TRUE(stop());
    EXPECT_EQ(startCounting(), shipped.size()) << "the stored layout as the bars were made";
    EXPECT_EQ(shownBars(), shipped);
    EXPECT_EQ(FormDesignText(&window()), design);
    // The user hides one bar and shows another.
    window().BarManager()->FindBarByName(QStringLiteral("Ansicht"))->SetVisible(false);
    window().BarManager()->FindBarByName(QStringLiteral("Bearbeiten"))->SetVisible(true);
    const QStringList stored = shownBars();
    ASSERT_TRUE(stop());
    EXPECT_EQ(startCounting(), stored.size());
    EXPECT_EQ(shownBars(), stored);
    EXPECT_EQ(FormDesignText(&window()), design);
    ASSERT_TRUE(stop());
}

// A resize and a show lay out the dock sites once, with the client area
// between them, and the bars follow the window's new width.
TEST_F(WindowCommands, AResizeLaysOutTheDockSitesOnce)
{
    start();
    TuxBarManager &bars = *window().BarManager();
    const TuxDockControl *top = bars.Bars()->DockControl(dsTop);
    const QWidget *client = window().findChild<QWidget *>(QStringLiteral("PanelMain"));
    ASSERT_TRUE(client);
    struct Case { int width, height; };
    for (const Case c : {Case{600, 400}, Case{900, 700}, Case{900, 500}}) {
        const int before = bars.DockAlignments();
        window().resize(c.width, c.height);
        QApplication::processEvents();
        EXPECT_EQ(bars.DockAlignments() - before, 1) << c.width << " x " << c.height;
        EXPECT_EQ(top->width(), c.width);
        EXPECT_EQ(client->geometry().top(), bars.DockMargins().top());
    }
    window().hide();
    int before = bars.DockAlignments();
    window().show();
    QApplication::processEvents();
    EXPECT_EQ(bars.DockAlignments() - before, 1) << "shown again";
    // The placard instead of the documents and back changes only what fills
    // the client area: it takes the room between the dock sites as they are.
    before = bars.DockAlignments();
    for (const bool documents : {false, true}) {
        window().ShowDatabaseView(documents);
        const QWidget *shown = documents ? client : window().findChild<QWidget *>(QStringLiteral("Placard"));
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->geometry().top(), bars.DockMargins().top());
        EXPECT_EQ(shown->width(), 900 - bars.DockMargins().left() - bars.DockMargins().right());
    }
    EXPECT_EQ(bars.DockAlignments(), before);
    ASSERT_TRUE(stop());
}

TEST_F(WindowCommands, SynchronizeArgumentsRunInTheirOrderInAnyLetterCase)
{
    start();
    QStringList synchronized;
    window().DatabaseTools().SynchronizeFromCommandLine = [&](const QString &file) { synchronized << file; };
    window().DatabaseTools().SynchronizeFromArguments({QStringLiteral("synchronize=/a/eins.qvp"), QStringLiteral("/b/dokument.qvp"),
                                       QStringLiteral("SYNCHRONIZE=/c/zwei.qvp"), QStringLiteral("Synchronize=")});
    EXPECT_EQ(synchronized, (QStringList{"/a/eins.qvp", "/c/zwei.qvp", ""}));

    // Without the synchronisation the user learns that nothing happened.
    window().DatabaseTools().SynchronizeFromCommandLine = nullptr;
    ErrorRecorder errors;
    window().DatabaseTools().SynchronizeFromArguments({QStringLiteral("SYNCHRONIZE=/c/zwei.qvp")});
    const QStringList shown = errors.messages() + m_dialogs->texts();
    EXPECT_TRUE(shown.join(u'\n').contains(QStringLiteral("\"/c/zwei.qvp\" ist in dieser Version noch nicht verfügbar.")))
        << qPrintable(shown.join(u'\n'));
}

namespace {

QStringList linkCaptions(const TuxBarItemLinks *links)
{
    QStringList captions;
    for (int i = 0; i < links->Count(); ++i)
        captions << (links->GetItem(i)->BeginGroup() ? QStringLiteral("— ") : QString()) + links->GetItem(i)->Caption();
    return captions;
}

void sendMouse(QWidget *w, QEvent::Type type, const QPoint &at)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(WindowCommands, TheDocumentBarsDropDownsOfferTheirCommands)
{
    start();
    const auto caption = [this](const char *action) { return window().Action(QLatin1String(action))->Caption(); };
    const struct { const char *command, *popup; QStringList entries; } cases[] = {
        {"ActDocNewDefault", "PopupNewDoc",
         {caption("ActDocNewDefault"), caption("ActDocNewEmpty"), caption("ActDocNewCopy"), caption("ActDocNewScan"),
          QStringLiteral("— ") + caption("ActDocExplorer"), caption("ActFileDbSearchFiles")}},
        {"ActDocOpen", "PopupOpenDoc",
         {caption("ActDocOpen"), caption("ActDocOpenWith"), QStringLiteral("— Zuletzt geöffnete Dokumente")}},
        {"ActDocPrint", "PopupPrint", {caption("ActDocPrint"), caption("ActFileDbExportHtml")}},
        {"ActDocSendTo", "PopupSendTo", {caption("ActDocSendToDisk"), caption("ActDocSendTo"), caption("ActDocSendToEMail")}},
        {"ActDocNewScan", "PopupScan",
         {caption("ActDocNewScan"), caption("ActDocNewScanSelect"), QStringLiteral("— Scan-Software öffnen")}},
        {"ActDocNewCaptureURL", "PopupBrowserURL", {}},
    };
    for (const auto &c : cases) {
        TuxBarButton *button = window().Commands().DropDownButton(QLatin1String(c.command));
        ASSERT_TRUE(button) << c.command;
        EXPECT_EQ(button->ButtonStyle(), bsDropDown) << c.command;
        EXPECT_EQ(button->Action(), window().Action(QLatin1String(c.command))) << "the button is the command's";
        ASSERT_EQ(button->DropDownMenu, window().Commands().DropDownPopup(QLatin1String(c.popup))) << c.command;
        EXPECT_EQ(linkCaptions(button->DropDownMenu->ItemLinks()), c.entries) << c.popup;
    }
    // The browsers' pages are listed when the drop-down opens; without a
    // display of browsers it says that none was found.
    EXPECT_TRUE(window().Commands().DropDownButton(QStringLiteral("ActDocNewCaptureURL"))->DropDownEnabled());
    window().WebCapture().PopupBrowserURLPopup();
    EXPECT_EQ(linkCaptions(window().Commands().DropDownPopup(QStringLiteral("PopupBrowserURL"))->ItemLinks()),
              QStringList{QStringLiteral("(kein Browser-Fenster gefunden)")});

    // A click on the open button's arrow in the document bar opens its menu.
    selectDocs({1});
    window().UpdateActions();
    TuxBar *documentBar = window().BarManager()->Bars()->GetItem(1);
    ASSERT_EQ(documentBar->Caption(), QStringLiteral("Dokument"));
    window().BarManager()->AlignDockSites();
    TuxBarControl *bar = documentBar->Control();
    ASSERT_TRUE(bar);
    bar->CalcLayout();
    TuxBarButtonControl *open = nullptr;
    for (int i = 0; i < documentBar->ItemLinks()->Count(); ++i)
        if (documentBar->ItemLinks()->GetItem(i)->Item() == window().Commands().DropDownButton(QStringLiteral("ActDocOpen")))
            open = static_cast<TuxBarButtonControl *>(documentBar->ItemLinks()->GetItem(i)->Control());
    ASSERT_TRUE(open);
    const TRect arrow = open->ArrowRect();
    ASSERT_FALSE(arrow.IsEmpty());
    const TPoint a = bar->ClientToWidget(TPoint((arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2));
    sendMouse(bar, QEvent::MouseMove, QPoint(a.x, a.y));
    sendMouse(bar, QEvent::MouseButtonPress, QPoint(a.x, a.y));
    TuxBarPopupMenu *menu = window().Commands().DropDownPopup(QStringLiteral("PopupOpenDoc"));
    ASSERT_TRUE(PopupMenuOpen(menu));
    QDir().mkpath(QStringLiteral("screenshots"));
    SavePopupMenuPicture(menu, QStringLiteral("screenshots/dropdown_open.png"));
    sendMouse(bar, QEvent::MouseButtonRelease, QPoint(a.x, a.y));
    EXPECT_TRUE(ClosePopupMenu(menu));
}

TEST_F(WindowCommands, TheFilterBarFloatsHiddenAndCannotBeClosed)
{
    start();
    TuxBars *bars = window().BarManager()->Bars();
    QStringList captions;
    for (int i = 0; i < bars->Count(); ++i)
        captions << bars->GetItem(i)->Caption();
    EXPECT_EQ(captions, (QStringList{"Hauptmenü", "Dokument", "Datenbank-Navigation", "Suche", "Ansicht", "Bearbeiten",
                                     "Datenbank-Filter", "Hilfe"}));
    TuxBar *filter = bars->GetItem(6);
    EXPECT_FALSE(filter->Visible());
    EXPECT_FALSE(filter->AllowClose());
    EXPECT_EQ(filter->DockingStyle(), dsNone);
    EXPECT_EQ(linkCaptions(filter->ItemLinks()),
              (QStringList{"Pr&ivat", "Do&kument", "&Vorlage", "— Stat&us", "", "— Numme&r", "", "— &Name", "",
                           "— &Projekt", "", "— &Gruppe", "", "— Dok.-T&yp", "", "— Datu&m", ""}));
    // The help bar offers the internet menu too.
    EXPECT_TRUE(linkCaptions(bars->GetItem(7)->ItemLinks()).contains(QStringLiteral("&Internet")));

    filter->SetVisible(true);
    window().BarManager()->AlignDockSites();
    QApplication::processEvents();
    ASSERT_TRUE(filter->Control());
    QDir().mkpath(QStringLiteral("screenshots"));
    filter->Control()->window()->grab().save(QStringLiteral("screenshots/filter_bar.png"));
    filter->SetVisible(false);
}

TEST_F(WindowCommands, AnAddressWithoutABrowserOrAPrinterIsSaidNotHandedToTheOpener)
{
    start();
    const QString address = selectAnAddress();
    ASSERT_FALSE(address.isEmpty());
    // No browser: only the test's tools on the PATH, none of them a browser.
    const QByteArray path = qgetenv("PATH"), browser = qgetenv("BROWSER");
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        browser.isNull() ? qunsetenv("BROWSER") : qputenv("BROWSER", browser);
    });
    ASSERT_TRUE(QFile::remove(m_dir.filePath(QStringLiteral("bin/x-www-browser"))));
    qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))));
    qunsetenv("BROWSER");
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocOpen")));
    EXPECT_TRUE(m_dialogs->texts().join(u'\n').contains(QStringLiteral("Für die Internetadresse ") + address
                                                        + QStringLiteral(" ist kein Programm (Internetbrowser) eingerichtet.")))
        << qPrintable(m_dialogs->texts().join(u'\n'));

    // Printing without any printer: said before anything else happens.
    tool(QStringLiteral("lpstat"), "exit 1\n");
    const qsizetype before = m_dialogs->requests().size();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocPrint")));
    ASSERT_EQ(m_dialogs->requests().size(), before + 1);
    EXPECT_TRUE(m_dialogs->requests().last().text.startsWith(QStringLiteral("Es ist kein Drucker eingerichtet")))
        << qPrintable(m_dialogs->requests().last().text);
    // A printer chosen, an address to print: it cannot be, and the opener gets nothing.
    AnsweredPrompts answers;
    answers.choosePrinter = [](QString &) { return true; };
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocPrint")));
    EXPECT_TRUE(m_dialogs->requests().last().text.startsWith(QStringLiteral("Die Internetadresse ") + address
                                                             + QStringLiteral(" kann nicht gedruckt werden.")))
        << qPrintable(m_dialogs->requests().last().text);
    QThread::msleep(200);
    EXPECT_TRUE(opened().isEmpty()) << qPrintable(opened().join(u'|'));
}

TEST_F(WindowCommands, RunTakesACommandLineWithArguments)
{
    recordingProgram(QStringLiteral("werkzeug"));
    start();
    struct Case
    {
        const char *line;
        bool accepted;
        const char *message;   // part of the message when not accepted
    } cases[] = {
        {"werkzeug Hallo \"schöne Welt\"", true, nullptr},
        {"gibt-es-nicht Hallo", false, "Programmdatei nicht gefunden.\n\"gibt-es-nicht\""},
        {"/nicht/da/werkzeug", false, "Programmdatei nicht gefunden.\n\"/nicht/da/werkzeug\""},
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        int result = -1;
        m_dialogs->answerWith([&](const DialogRequest &r) {
            auto *form = dynamic_cast<TOeffnenMitForm *>(r.dialog);
            if (!form)
                return int(mrCancel);
            form->ProgrammEdit->setEditText(QString::fromUtf8(c.line));
            form->OeffneBtnClick();
            result = form->result();
            return c.accepted ? result : int(QDialog::Rejected);
        });
        const qsizetype before = m_dialogs->requests().size();
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileExecute")));
        EXPECT_EQ(result == int(QDialog::Accepted), c.accepted);
        if (c.accepted) {
            ++ran;
            EXPECT_EQ(m_dialogs->requests().size(), before + 1) << qPrintable(m_dialogs->texts().join(u'\n'));
        } else {
            ASSERT_EQ(m_dialogs->requests().size(), before + 2);
            EXPECT_TRUE(m_dialogs->requests().last().text.startsWith(QString::fromUtf8(c.message)))
                << qPrintable(m_dialogs->requests().last().text);
        }
    }
    EXPECT_EQ(openedAfter(ran), QStringList{QStringLiteral("werkzeug Hallo schöne Welt")});
}

TEST_F(WindowCommands, DragAndDropShowsTheDocumentsFolderOfANewHome)
{
    // A new home: the desktop names a documents folder that is not there yet.
    const QString documents = m_dir.filePath(QStringLiteral("home/Dokumente"));
    const QString userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs");
    {
        QFile f(userDirs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents) + "\"\n");
    }
    const auto removeUserDirs = qScopeGuard([&] { QFile::remove(userDirs); });
    // The desktop's file manager, as xdg-mime names it (none while the file is empty).
    const QString manager = recordingProgram(QStringLiteral("dateien"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("data/applications")));
    QFile entry(m_dir.filePath(QStringLiteral("data/applications/qvtest-dateien.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Dateien\nExec=" + manager.toUtf8()
                + " %U\nMimeType=inode/directory;\n");
    entry.close();
    const QString named = m_dir.filePath(QStringLiteral("filemanager.txt"));
    tool(QStringLiteral("xdg-mime"), "cat \"" + QFile::encodeName(named) + "\" 2>/dev/null\n");
    start();

    // Without a file manager: the folder is made, and the user learns why it is not shown.
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocExplorer")));
    EXPECT_TRUE(QFileInfo(documents).isDir());
    ASSERT_FALSE(m_dialogs->requests().isEmpty());
    EXPECT_EQ(m_dialogs->requests().last().text,
              QStringLiteral("Der Ordner \"") + documents
                  + QStringLiteral("\" kann nicht angezeigt werden: es ist kein Dateimanager eingerichtet.\n"
                                   "Ziehen Sie die Dateien aus einem anderen Programm in das Fenster."));
    QThread::msleep(200);
    EXPECT_TRUE(opened().isEmpty());

    // With one: the opener shows the folder.
    ASSERT_TRUE(QDir().rmdir(documents));
    {
        QFile f(named);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("qvtest-dateien.desktop\n");
    }
    const qsizetype before = m_dialogs->requests().size();
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActDocExplorer")));
    EXPECT_EQ(openedAfter(1), QStringList{documents});
    EXPECT_EQ(m_dialogs->requests().size(), before) << qPrintable(m_dialogs->texts().join(u'\n'));
}
