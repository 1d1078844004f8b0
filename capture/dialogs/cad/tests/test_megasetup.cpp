// The MegaCAD set-up wizard: the 2D/3D identifier test against peers acting
// as the program (an edition already running, none answering with the
// user's choice, a retry), the program's plot program and converter found
// beside it, the pages' checks, and the written types.
#include "capture/dialogs/cad/megasetup.h"
#include "capture/dialogs/cad/tests/cadmenus.h"
#include "cadpeers.h"
#include "documents/handling/doccommands.h"
#include "foundation/base/config.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/db/field.h"
#include "platform/shell/conversation.h"
#include "tests/qstringprinter.h"
#include "tests/testdesktop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct MegaPauses
{
    QList<int> pauses;
    // The program's long waits for a started edition are shortened to
    // longWaitMs: long enough for a started peer to answer on a busy machine
    // where one is started, short elsewhere.
    explicit MegaPauses(int longWaitMs = 400)
    {
        CommandHooks().Pause = [this, longWaitMs](int ms) {
            pauses.append(ms);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < (ms >= 4000 ? longWaitMs : 30))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        };
    }
    ~MegaPauses() { CommandHooks().Pause = nullptr; }
};

// Starts the peers of a program as if the user had started it, and waits
// until they answer.
void startRunningEdition(const CadPeerProgram &program, const QStringList &services)
{
    ASSERT_EQ(QProcess::execute(program.path, {}), 0);
    for (const QString &service : services) {
        shell::TDdeClientConv probe;
        probe.SetLink(service, QStringLiteral("System"));
        QElapsedTimer t;
        t.start();
        while (!probe.OpenLink() && t.elapsed() < 10000)
            QThread::msleep(20);
        ASSERT_TRUE(probe.IsOpen()) << qPrintable(service);
        probe.CloseLink();
    }
}

class MegaSetup : public DocTypesTest
{
};

const QString FirstBox = QStringLiteral("Test der MegaCAD-Version und Ermittlung des Socket-Dienstes:\rStellen Sie sicher, dass keine "
                                        "MegaCAD-Version gestartet ist. Beenden Sie ggf. MegaCAD, bevor Sie auf OK klicken!");
const QString Warning2D = QStringLiteral("MegaCAD 2D ist noch gestartet, bitte beenden Sie MegaCAD");
const QString Warning3D = QStringLiteral("MegaCAD 3D ist noch gestartet, bitte beenden Sie MegaCAD");
const QString Question = QStringLiteral("Der Socket-Dienst konnte nicht ermittelt werden.\rVerwenden Sie eine 2D oder 3D-Version von MegaCAD?\r"
                                        "Klicken Sie auf JA, wenn Sie 2D-MegaCAD verwenden (auch V.6)\rklicken Sie auf NEIN, wenn Sie 3D-MegaCAD "
                                        "verwenden (ab V.13)\rOder klicken Sie auf WIEDERHOLEN, um den Test zu wiederholen");

} // namespace

TEST_P(MegaSetup, TheEditionIsFoundOutOrChosen)
{
    const struct Case {
        const char *label;
        QStringList running;    // services answering before the test
        QStringList started;    // services the program offers once started
        QList<int> answers;
        bool result;
        const char *identifier;
        QStringList texts;      // "" for the closing message
    } cases[] = {
        {"2D läuft", {QStringLiteral("MegaCAD")}, {}, {mrOk, mrOk, mrOk}, true, "MegaCAD", {FirstBox, Warning2D, QString()}},
        {"3D läuft", {QStringLiteral("MegaCAD_3D")}, {}, {mrOk, mrOk, mrOk}, true, "MegaCAD_3D", {FirstBox, Warning3D, QString()}},
        {"3D startet", {}, {QStringLiteral("MegaCAD_3D")}, {mrOk, mrOk}, true, "MegaCAD_3D", {FirstBox, QString()}},
        {"keine Antwort, Nein", {}, {}, {mrOk, mrNo, mrOk}, true, "MegaCAD_3D", {FirstBox, Question, QString()}},
        {"keine Antwort, Ja", {}, {}, {mrOk, mrYes, mrOk}, true, "MegaCAD", {FirstBox, Question, QString()}},
        {"Wiederholen, Abbrechen", {}, {}, {mrOk, mrRetry, mrCancel}, false, "MegaCAD", {FirstBox, Question, FirstBox}},
        {"keine Antwort, Abbrechen", {}, {}, {mrOk, mrCancel}, false, "MegaCAD", {FirstBox, Question}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QString dir = folder() + QString::fromUtf8(c.label).replace(u' ', u'_').replace(u',', u'_');
        const CadPeerProgram running(dir + QStringLiteral("/vorher"), QStringLiteral("megacad"), c.running);
        if (!c.running.isEmpty())
            startRunningEdition(running, c.running);
        const CadPeerProgram program(dir, QStringLiteral("megacad"), c.started);
        MegaPauses pauses(c.started.isEmpty() ? 400 : 3000);
        DialogAnswerer dialogs;
        for (int a : c.answers)
            dialogs.answer(a);
        TFormMegaCAD form(dm());
        form.EditApplExe->setText(program.path);
        EXPECT_EQ(form.TestDdeIdentifier(), c.result);
        EXPECT_EQ(form.DdeIdentifier, QLatin1String(c.identifier));
        QStringList expected = c.texts;
        for (QString &t : expected)
            if (t.isEmpty())
                t = QStringLiteral("MegaCAD-Test abgeschlossen.\rDie MegaCAD-Version ") + program.path
                    + QStringLiteral(" wird mit den Parameter:\rSocket-Dienst=\"") + QLatin1String(c.identifier)
                    + QStringLiteral("\", Socket-Thema=\"System\" eingerichtet.");
        EXPECT_EQ(dialogs.texts(), expected);
        EXPECT_EQ(dialogs.unexpected(), 0);
        EXPECT_EQ(pauses.pauses.value(0), 5000);
    }
}

TEST_P(MegaSetup, PagesFindTheProgramsAndTheFinishWritesTheTypes)
{
    TestDesktop desk;
    const QString megacad = desk.program(QStringLiteral("megacad/megacad"));
    desk.program(QStringLiteral("megacad/plot/wplot32.exe"));
    desk.program(QStringLiteral("megacad/dwg/wdwg32.exe"));
    desk.addType(QStringLiteral("application/x-megacad-prt"), QStringLiteral("MegaCAD-Zeichnung"), {QStringLiteral("*.prt")});
    desk.addProgram(QStringLiteral("megacad.desktop"), QStringLiteral("MegaCAD"), megacad, {QStringLiteral("application/x-megacad-prt")});
    desk.setDefault(QStringLiteral("application/x-megacad-prt"), QStringLiteral("megacad.desktop"));
    ASSERT_TRUE(desk.update());
    const QString megaFolder = desk.path(QStringLiteral("bin/megacad/"));
    const bool saved = Cfg.MegaCAD;
    const ShownCadMenus shownMenus;
    DialogAnswerer dialogs;
    TFormMegaCAD form(dm());
    form.FormShow();
    EXPECT_EQ(form.EditApplExe->text(), megacad);
    EXPECT_EQ(form.McadFolder, megaFolder);
    EXPECT_EQ(form.EditPlotExe->text(), megaFolder + QStringLiteral("plot/wplot32.exe"));
    EXPECT_EQ(form.EditConvExe->text(), megaFolder + QStringLiteral("dwg/wdwg32.exe"));
    EXPECT_FALSE(form.CBCreateMegaCadRegistry->isVisibleTo(&form));
    form.ShowPage(QStringLiteral("ApplName"));
    // Equal names are allowed here.
    form.ComboDoctypeMac->setCurrentText(form.ComboDoctypePrt->currentText());
    EXPECT_TRUE(form.BtnNextPage->isEnabled());
    form.ComboDoctypeMac->setCurrentText(QStringLiteral("MegaCAD Makro"));
    form.ShowPage(QStringLiteral("ApplExe"));
    EXPECT_TRUE(form.BtnNextPage->isEnabled());
    const struct { const char *viewer; bool next; } viewers[] = {{"", false}, {"{Viewer}", true}, {"/fehlt/megaview.exe", false}};
    form.CBViewerExe->setChecked(true);
    for (const auto &v : viewers) {
        form.EditViewerExe->setText(QString::fromUtf8(v.viewer));
        form.ValidateProgramPage();
        EXPECT_EQ(form.BtnNextPage->isEnabled(), v.next) << v.viewer;
    }
    form.CBViewerExe->setChecked(false);
    form.ShowPage(QStringLiteral("DocPath"));
    EXPECT_EQ(form.EditPathPrt->text(), megaFolder + QStringLiteral("prt"));
    EXPECT_FALSE(form.BtnOK->isEnabled());   // the folders do not exist yet
    QDir().mkpath(megaFolder + QStringLiteral("prt"));
    QDir().mkpath(megaFolder + QStringLiteral("mac"));
    form.ValidatePathPage();
    EXPECT_TRUE(form.BtnOK->isEnabled());
    form.DdeIdentifier = QStringLiteral("MegaCAD_3D");
    form.BtnOKClick();
    EXPECT_FALSE(form.NewVersion);   // a script has no version record
    EXPECT_TRUE(Cfg.MegaCAD);
    EXPECT_EQ(shownMenus.menus, QStringList{QStringLiteral("MainMenuMegaCAD")});
    Cfg.MegaCAD = saved;
    EXPECT_EQ(applColumn(QStringLiteral("SELECT DOCPATH FROM APPL WHERE APPLNAME = 'MegaCAD Zeichnung'")).first().toString().trimmed(),
              megaFolder + QStringLiteral("prt/"));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT CMD_APPLEXE FROM APPLCMD WHERE COMMANDNAME = 'ExecutePlot'")).first().toString().trimmed(),
              megaFolder + QStringLiteral("plot/wplot32.exe"));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT NEW_DDEAPPLICATION FROM APPL WHERE APPLNAME = 'MegaCAD Makro'")).first().toString().trimmed(),
              QStringLiteral("MegaCAD_3D"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_P(MegaSetup, AMissingProgramShowsTheRegistrationBox)
{
    TestDesktop desk;
    desk.addType(QStringLiteral("application/x-megacad-prt"), QStringLiteral("MegaCAD-Zeichnung"), {QStringLiteral("*.prt")});
    desk.addProgram(QStringLiteral("megacad.desktop"), QStringLiteral("MegaCAD"), desk.path(QStringLiteral("bin/weg/megacad")),
                    {QStringLiteral("application/x-megacad-prt")});
    desk.setDefault(QStringLiteral("application/x-megacad-prt"), QStringLiteral("megacad.desktop"));
    ASSERT_TRUE(desk.update());
    TFormMegaCAD form(dm());
    form.FormShow();
    if (form.McadExe.isEmpty())
        GTEST_SKIP() << "the desktop gives no program whose file is missing";
    EXPECT_TRUE(form.CBCreateMegaCadRegistry->isVisibleTo(&form));
    EXPECT_TRUE(form.LabelApi->text().startsWith(QStringLiteral("Auf Ihrem System wurde eine ungültige MegaCAD-Installation gefunden: \rDatei: ")));
    EXPECT_TRUE(form.EditApplExe->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Standard, MegaSetup, ::testing::Values(TTestDriver::Standard));

TEST_P(MegaSetup, TheGeneralAssistantSetsUpAFoundProgramWithoutTheWizard)
{
    // A program with its plot program and converter beside it: one question,
    // then the types; the edition follows the type the assistant stands on.
    const QString dir = folder() + QStringLiteral("mcad/");
    for (const char *file : {"megacad", "plot/wplot32.exe", "dwg/wdwg32.exe"}) {
        QDir().mkpath(QFileInfo(dir + QLatin1String(file)).path());
        QFile f(dir + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    applExec(QStringLiteral("INSERT INTO APPL (APPLNAME, APPLINTERN) VALUES ('Gefunden', 'MegaCAD 3D')"));
    reopen();
    ASSERT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), Variant(QStringLiteral("Gefunden"))));
    const bool saved = Cfg.MegaCAD;
    const ShownCadMenus shownMenus;
    DialogAnswerer dialogs({mrOk});
    TFormMegaCAD form(dm());
    form.SetupFromAssistant(dir + QStringLiteral("megacad"));
    Cfg.MegaCAD = saved;
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Der Einrichtungs-Assistent hat MegaCAD lokalisiert.\rFür die Dokumenttypen "
                                                             "\"MegaCAD Zeichnung\" und \"MegaCAD Makro\"")));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT NEW_DDEAPPLICATION FROM APPL WHERE APPLNAME = 'MegaCAD Zeichnung'")).value(0).toString().trimmed(),
              QStringLiteral("MegaCAD_3D"));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT DOCPATH FROM APPL WHERE APPLNAME = 'MegaCAD Makro'")).value(0).toString().trimmed(),
              dir + QStringLiteral("mac/"));

    // Without the converter the wizard is offered instead (cancelled here): nothing more is written.
    QFile::remove(dir + QStringLiteral("dwg/wdwg32.exe"));
    applExec(QStringLiteral("DELETE FROM APPL"));
    DialogAnswerer cancelled({mrCancel});
    TFormMegaCAD again(dm());
    again.SetupFromAssistant(dir + QStringLiteral("megacad"));
    ASSERT_EQ(cancelled.texts().size(), 1);
    EXPECT_TRUE(cancelled.texts()[0].contains(QStringLiteral("Es wird jetzt der Assistenten für die erweiterten MegaCAD-Funktionen gestartet:")));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT COUNT(*) FROM APPL")).value(0).toInt(), 0);
}
