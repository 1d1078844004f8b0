// The AutoCAD set-up wizard: the release of an identifier, the name page's
// check, the finish page with its pop-up entries, the identifier test
// against peers acting as the program, the program found through the
// desktop, and the written types.
#include "capture/dialogs/cad/acadsetup.h"
#include "capture/dialogs/cad/tests/cadmenus.h"
#include "cadpeers.h"
#include "documents/handling/doccommands.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "foundation/dmodul/tests/doctypesfixture.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/exception.h"
#include "tests/qstringprinter.h"
#include "tests/testdesktop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

// Records the wizard's waits and lets only a short real time pass, so that
// a starting peer gets its chance.
struct RecordedPauses
{
    QList<int> pauses;
    RecordedPauses()
    {
        CommandHooks().Pause = [this](int ms) {
            pauses.append(ms);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 30)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        };
    }
    ~RecordedPauses() { CommandHooks().Pause = nullptr; }
};

class AcadSetup : public DocTypesTest
{
};

} // namespace

TEST_P(AcadSetup, ReleaseOfTheIdentifierAndTheFinishPage)
{
    TFormAutoCAD form(dm());
    const struct { const char *identifier; int release; const char *shown, *hint; } cases[] = {
        {"AutoCAD.r15.DDE", 15, "15", "r15=AutoCAD 2000"},
        {"autocad.R14.dde", 14, "14", ""},
        {"ACAD", 0, "(keine Angabe)", "Drücken Sie die rechte Maustaste"},
        {"acad", 0, "(keine Angabe)", "Drücken Sie die rechte Maustaste"},
        {"AutoCAD.rX.DDE", 0, "(keine Angabe)", "Drücken Sie die rechte Maustaste"},
        {"AutoCAD.r25.DDE", 25, "25", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identifier);
        form.DdeIdentifier = QLatin1String(c.identifier);
        EXPECT_EQ(form.ParseRelease(), c.release);
        EXPECT_EQ(form.AcadRelease, c.release);
        form.UpdateFinishPage();
        EXPECT_EQ(form.LabelFinishRelease->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(form.LabelFinishRelease->toolTip(), QString::fromUtf8(c.hint));
        EXPECT_EQ(form.LabelFinishDde->text(), QLatin1String(c.identifier));
    }
    // Typed releases: "2000" is 15; a text that is no number is refused and
    // the page shows the release as before.
    const struct { const char *typed; int release; bool refused; } typed[] = {{"2000", 15, false}, {"14", 14, false}, {"vierzehn", 14, true}};
    for (const auto &t : typed) {
        SCOPED_TRACE(t.typed);
        QString prompt;
        form.InputQuery = [&](const QString &, const QString &p, QString &value) {
            prompt = p;
            value = QLatin1String(t.typed);
            return true;
        };
        if (t.refused)
            EXPECT_THROW(form.PopupFinishEditReleaseClick(), EConvertError);
        else
            form.PopupFinishEditReleaseClick();
        EXPECT_EQ(prompt, QStringLiteral("Geben Sie die Release-Nummer ein:"));
        EXPECT_EQ(form.AcadRelease, t.release);
        EXPECT_EQ(form.LabelFinishRelease->text(), QString::number(t.release));
    }
}

TEST_P(AcadSetup, EqualNamesKeepNextDisabledAlsoAfterGoingBack)
{
    // Drawings are a known type, but no program opens them.
    TestDesktop desk;
    desk.addType(QStringLiteral("image/vnd.dwg"), QStringLiteral("AutoCAD-Zeichnung (Desktop)"), {QStringLiteral("*.dwg")});
    ASSERT_TRUE(desk.update());
    DialogAnswerer dialogs;
    TFormAutoCAD form(dm());
    form.FormShow();
    // Without an association the info page says so and the program stays empty.
    EXPECT_EQ(form.LabelApi->text(), QStringLiteral("Auf Ihrem System ist kein AutoCAD registriert."));
    EXPECT_TRUE(form.EditApplExe->text().isEmpty());
    EXPECT_EQ(form.ComboDoctypeDwg->currentText(), QStringLiteral("AutoCAD-Zeichnung"));
    EXPECT_EQ(form.ComboDoctypeBlock->currentText(), QStringLiteral("AutoCAD-Zeichnungsbauteil"));
    EXPECT_FALSE(form.BtnPrevPage->isVisible() && form.BtnPrevPage->isEnabled());
    form.BtnNextPageClick();
    ASSERT_EQ(form.PageName(), QStringLiteral("ApplName"));
    EXPECT_TRUE(form.BtnNextPage->isEnabled());
    form.ComboDoctypeBlock->setCurrentText(QStringLiteral("AutoCAD-Zeichnung"));
    EXPECT_FALSE(form.BtnNextPage->isEnabled());
    form.BtnPrevPageClick();
    ASSERT_EQ(form.PageName(), QStringLiteral("Info"));
    EXPECT_TRUE(form.BtnNextPage->isEnabled());
    form.BtnNextPageClick();
    ASSERT_EQ(form.PageName(), QStringLiteral("ApplName"));
    EXPECT_FALSE(form.BtnNextPage->isEnabled());
    // Names that differ only in case are different names.
    form.ComboDoctypeBlock->setCurrentText(QStringLiteral("autocad-zeichnung"));
    EXPECT_TRUE(form.BtnNextPage->isEnabled());
    const struct { bool dwg, block; const char *dwgName, *blockName; bool next; } states[] = {
        {true, false, "Plan", "Plan", true},   // the unticked name does not count
        {false, false, "Plan", "Bauteil", false},
        {true, true, "", "Bauteil", false},
        {false, true, "", "Bauteil", true},
    };
    for (const auto &s : states) {
        form.CBDoctypeDwg->setChecked(s.dwg);
        form.CBDoctypeBlock->setChecked(s.block);
        form.ComboDoctypeDwg->setCurrentText(QString::fromUtf8(s.dwgName));
        form.ComboDoctypeBlock->setCurrentText(QString::fromUtf8(s.blockName));
        EXPECT_EQ(form.BtnNextPage->isEnabled(), s.next) << s.dwg << s.block << s.dwgName << '|' << s.blockName;
    }
    EXPECT_EQ(dialogs.requests().size(), 0);
}

TEST_P(AcadSetup, TheIdentifierIsFoundAfterTheNewerReleasesWereTried)
{
    const CadPeerProgram program(folder() + QStringLiteral("acad"), QStringLiteral("acad"),
                                 {QStringLiteral("acad"), QStringLiteral("AutoCAD.r15.DDE")});
    RecordedPauses pauses;
    DialogAnswerer dialogs({mrOk, mrOk});
    TFormAutoCAD form(dm());
    form.EditApplExe->setText(program.path);
    EXPECT_TRUE(form.TestDdeIdentifier());
    EXPECT_EQ(form.DdeIdentifier, QStringLiteral("AutoCAD.r15.DDE"));
    EXPECT_EQ(form.ParseRelease(), 15);
    // The start, the connection attempts on "acad", then r25 down to r15.
    ASSERT_GE(pauses.pauses.size(), 14);
    EXPECT_EQ(pauses.pauses.first(), 3000);
    const QList<int> lastWaits = pauses.pauses.mid(pauses.pauses.size() - 13);
    EXPECT_EQ(lastWaits, (QList<int>{1500, 1500, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}));
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Test der AutoCAD-Version und Ermittlung des Socket-Dienstes:\r")));
    EXPECT_EQ(texts[1], QStringLiteral("AutoCAD-Test abgeschlossen.\rDie AutoCAD-Version ") + program.path
                            + QStringLiteral(" wird mit den Parameter:\rSocket-Dienst=\"AutoCAD.r15.DDE\", Socket-Thema=\"System\" eingerichtet."));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_P(AcadSetup, AProgramAnsweringOnlyOnTheGeneralServiceKeepsIt)
{
    const CadPeerProgram program(folder() + QStringLiteral("acad"), QStringLiteral("acad"), {QStringLiteral("acad")});
    RecordedPauses pauses;
    DialogAnswerer dialogs({mrOk, mrOk, mrOk});
    TFormAutoCAD form(dm());
    form.EditApplExe->setText(program.path);
    EXPECT_FALSE(form.TestDdeIdentifier());
    EXPECT_EQ(form.DdeIdentifier, QStringLiteral("acad"));
    ASSERT_EQ(dialogs.texts().size(), 3);
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Der Socket-Dienst der AutoCAD-Version konnte nicht ermittelt werden. Der Quarvo "
                                                 "benutzt jetzt den allgemeinen Dienst \"acad\"."));
    // Cancel in the first box tests nothing.
    DialogAnswerer cancelled({mrCancel});
    form.DdeIdentifier = QStringLiteral("ACAD");
    EXPECT_FALSE(form.TestDdeIdentifier());
    EXPECT_EQ(form.DdeIdentifier, QStringLiteral("ACAD"));
    EXPECT_EQ(cancelled.texts().size(), 1);
}

TEST_P(AcadSetup, TheDesktopsProgramIsFoundAndTheWizardWritesTheTypes)
{
    TestDesktop desk;
    const QString acad = desk.program(QStringLiteral("acad"));
    desk.addType(QStringLiteral("image/vnd.dwg"), QStringLiteral("AutoCAD-Zeichnung (Desktop)"), {QStringLiteral("*.dwg")});
    desk.addProgram(QStringLiteral("acad.desktop"), QStringLiteral("AutoCAD"), acad, {QStringLiteral("image/vnd.dwg")});
    desk.setDefault(QStringLiteral("image/vnd.dwg"), QStringLiteral("acad.desktop"));
    ASSERT_TRUE(desk.update());
    QDir().mkpath(folder() + QStringLiteral("TEMPLATE"));
    QFile(folder() + QStringLiteral("TEMPLATE/template.dwg")).open(QIODevice::WriteOnly);
    const bool saved = Cfg.AutoCAD;
    Cfg.AutoCAD = false;
    const ShownCadMenus shownMenus;
    DialogAnswerer dialogs;
    TFormAutoCAD form(dm());
    form.FormShow();
    EXPECT_EQ(form.EditApplExe->text(), acad);
    EXPECT_EQ(form.LabelApi->text(), QStringLiteral("Auf Ihrem System wurde eine gültige AutoCAD-Installation gefunden: \r") + acad);
    EXPECT_TRUE(form.AcadRegistryData.Found);
    EXPECT_EQ(form.AcadRegistryData.DdeApplication, QStringLiteral("acad"));
    form.ShowPage(QStringLiteral("DocPath"));
    EXPECT_EQ(form.EditPathDwg->text(), QStringLiteral("[automatisch]"));
    EXPECT_EQ(form.EditTemplate->text(), folder() + QStringLiteral("TEMPLATE/template.dwg"));
    EXPECT_TRUE(form.BtnNextPage->isEnabled());
    form.EditTemplate->setText(folder() + QStringLiteral("TEMPLATE/fehlt.dwg"));
    form.ValidatePathPage();
    EXPECT_FALSE(form.BtnNextPage->isEnabled());
    form.EditTemplate->setText(folder() + QStringLiteral("TEMPLATE/template.dwg"));
    form.DdeIdentifier = QStringLiteral("AutoCAD.r16.DDE");
    form.ParseRelease();
    form.ShowPage(QStringLiteral("Finish"));
    EXPECT_TRUE(form.BtnOK->isVisible() || !form.isVisible());
    EXPECT_EQ(form.LabelFinishExe->text(), acad);
    form.BtnOKClick();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_TRUE(Cfg.AutoCAD);
    EXPECT_EQ(shownMenus.menus, QStringList{QStringLiteral("MainMenuAutoCAD")});
    Cfg.AutoCAD = saved;
    EXPECT_EQ(applColumn(QStringLiteral("SELECT APPLNAME FROM APPL ORDER BY APPLNAME")),
              (QVariantList{QStringLiteral("AutoCAD-Zeichnung"), QStringLiteral("AutoCAD-Zeichnungsbauteil")}));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT OPEN_DDEAPPLICATION FROM APPL WHERE APPLNAME = 'AutoCAD-Zeichnung'")).first().toString().trimmed(),
              QStringLiteral("AutoCAD.r16.DDE"));

    // A second showing lists the written types and takes the program of
    // the drawing type.
    TFormAutoCAD again(dm());
    again.FormShow();
    EXPECT_EQ(again.ComboDoctypeDwg->count(), 1);
    again.EditApplExe->clear();
    again.ShowPage(QStringLiteral("ApplExe"));
    EXPECT_EQ(again.EditApplExe->text(), acad);
    EXPECT_EQ(again.DdeIdentifier, QStringLiteral("AutoCAD.r16.DDE"));
    EXPECT_TRUE(again.BtnNextPage->isEnabled());
    EXPECT_EQ(dialogs.unexpected(), 0);
}

TEST_P(AcadSetup, FoldersWithPlaceholdersPassAndMissingOnesAreOffered)
{
    DialogAnswerer dialogs({mrNo, mrYes});
    TFormAutoCAD form(dm());
    EXPECT_TRUE(form.CheckFolder(QStringLiteral("[automatisch]"), false));
    EXPECT_TRUE(form.CheckFolder(QStringLiteral("{Doc:Project}/dwg"), false));
    const QString missing = folder() + QStringLiteral("neu/zeichnungen");
    EXPECT_FALSE(form.CheckFolder(missing, false));
    EXPECT_FALSE(form.CheckFolder(missing, true));   // No
    EXPECT_FALSE(QDir(missing).exists());
    EXPECT_TRUE(form.CheckFolder(missing, true));    // Yes
    EXPECT_TRUE(QDir(missing).exists());
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[0], QStringLiteral("Verzeichnis: ") + missing + QStringLiteral(" existiert nicht.\rSoll das Verzeichnis erstellt werden?"));
    // A folder that cannot be made says so.
    QFile(folder() + QStringLiteral("datei")).open(QIODevice::WriteOnly);
    DialogAnswerer yes({mrYes});
    EXPECT_THROW(form.CheckFolder(folder() + QStringLiteral("datei/unter"), true), Exception);
}

INSTANTIATE_TEST_SUITE_P(Standard, AcadSetup, ::testing::Values(TTestDriver::Standard));

TEST_P(AcadSetup, TheGeneralAssistantSetsUpTheDesktopsProgramWithoutTheWizard)
{
    TestDesktop desk;
    const QString acad = desk.program(QStringLiteral("acad"));
    desk.addType(QStringLiteral("image/vnd.dwg"), QStringLiteral("AutoCAD-Zeichnung (Desktop)"), {QStringLiteral("*.dwg")});
    desk.addProgram(QStringLiteral("acad.desktop"), QStringLiteral("AutoCAD"), acad, {QStringLiteral("image/vnd.dwg")});
    desk.setDefault(QStringLiteral("image/vnd.dwg"), QStringLiteral("acad.desktop"));
    ASSERT_TRUE(desk.update());
    const QString savedDocPath = ProgramDocPath;
    const auto restoreDocPath = qScopeGuard([&] { ProgramDocPath = savedDocPath; });
    ProgramDocPath = folder() + QStringLiteral("dokumente/");
    const bool saved = Cfg.AutoCAD;
    const ShownCadMenus shownMenus;
    DialogAnswerer dialogs({mrOk});
    TFormAutoCAD form(dm());
    form.SetupFromAssistant(acad);
    Cfg.AutoCAD = saved;
    // The drawing folder is made; the types carry the desktop's name and the general service.
    EXPECT_TRUE(QDir(folder() + QStringLiteral("dokumente/dwg")).exists());
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Der Einrichtungs-Assistent hat AutoCAD lokalisiert.\rFür die Dokumenttypen \"")
                                              + form.AcadRegistryData.Description + QStringLiteral("\" und \"AutoCAD-Zeichnungsbauteil\"")));
    EXPECT_EQ(form.AcadRelease, 0);
    EXPECT_EQ(applColumn(QStringLiteral("SELECT COUNT(*) FROM APPL WHERE NEW_DDEAPPLICATION = 'acad' AND NEW_DDE = 'K'")).value(0).toInt(), 2);
    EXPECT_EQ(applColumn(QStringLiteral("SELECT DOCPATH FROM APPL WHERE APPLNAME = 'AutoCAD-Zeichnungsbauteil'")).value(0).toString().trimmed(),
              folder() + QStringLiteral("dokumente/dwg/"));
}
