// The document-type dialog on a real application database: which pages a type
// shows, the copy of a type, the template of the desktop, deleting, a refused
// post, the command page's verbs, the choice lists written at closing and the
// macro test.
#include "bars/barbutton.h"
#include "documents/dialogs/setup/setuphost.h"
#include "documents/dialogs/setup/fileextedit.h"
#include "documents/dialogs/views/textint.h"
#include "documents/dialogs/setup/formappl.h"
#include "documents/dialogs/setup/templateedit.h"
#include "documents/dialogs/setup/tests/setupfixture.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/infoform.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/textcodec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QtTest/QTest>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

namespace {

class DocTypeDialog : public DocTypeDialogTest
{
protected:
    void SetUp() override
    {
        DocTypeDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addType(QStringLiteral("Brief"), QStringLiteral("D"), QStringLiteral("odt"));
        addType(QStringLiteral("Rechnung"), QStringLiteral("D"), QStringLiteral("ods"));
        reopen();
    }
    QString field(const char *name) { return dm().ApplTable.FieldByName(QLatin1String(name))->AsString(); }
};
INSTANTIATE_TEST_SUITE_P(Standard, DocTypeDialog, ::testing::Values(TTestDriver::Standard));

// The pages a type shows by its kind, its program control and its name.
TEST_P(DocTypeDialog, PagesFollowTheTypeTheProgramControlAndTheName)
{
    struct Case
    {
        const char *name, *docType, *executeMode;
        QStringList pages;
    };
    const Case cases[] = {
        {"Text", "D", "OsDefault", {"Allgemein", "Datei", "Anwendung", "Vorschau"}},
        {"Eigen", "D", "CreateProcess", {"Allgemein", "Datei", "Anwendung", "Vorschau", "Befehle", "Erweitert"}},
        {"Netz", "W", "OsDefault", {"Allgemein", "Anwendung"}},
        {"NetzEigen", "W", "createprocess", {"Allgemein", "Anwendung", "Befehle", "Erweitert"}},
        {"Post", "M", "CreateProcess", {"Allgemein", "Datei"}},
        {"Notiz", "O", "CreateProcess", {"Allgemein"}},
        {"[alle]", "O", "OsDefault", {"Allgemein", "Erweitert"}},
    };
    for (const Case &c : cases) {
        addType(QLatin1String(c.name), QLatin1String(c.docType), QStringLiteral("x"));
        applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE = '%1' WHERE APPLNAME = '%2'")
                     .arg(QLatin1String(c.executeMode), QLatin1String(c.name)));
    }
    reopen();
    TFormAppl form(dm());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gotoType(QLatin1String(c.name));
        EXPECT_EQ(visiblePages(form), c.pages);
    }
}

// Clicking another kind on the first page changes the row and the pages at once.
TEST_P(DocTypeDialog, ChoosingAnotherKindHidesAndShowsPages)
{
    TFormAppl form(dm());
    gotoType(QStringLiteral("Brief"));
    form.RGDocType->button(1)->click();   // "Internetadresse"
    EXPECT_EQ(dm().ApplTable.State(), dsEdit);
    EXPECT_EQ(field("DOCTYPE"), QStringLiteral("W"));
    EXPECT_EQ(visiblePages(form), (QStringList{QStringLiteral("Allgemein"), QStringLiteral("Anwendung")}));
    form.RGDocType->button(3)->click();   // the program's own texts
    EXPECT_EQ(visiblePages(form), QStringList{QStringLiteral("Allgemein")});
    // The program edit only for a chosen program.
    form.RGDocType->button(0)->click();
    EXPECT_FALSE(form.DBEditApplExe->isEnabled());
    form.RGExecuteMode->button(1)->click();
    EXPECT_EQ(field("EXECUTEMODE"), QStringLiteral("ShellExecute"));
    EXPECT_TRUE(form.DBEditApplExe->isEnabled());
}

TEST_P(DocTypeDialog, CopyProposesTheNameAndKeepsTheOtherValuesUnposted)
{
    applExec(QStringLiteral("UPDATE APPL SET NOTE = 'Geschäftsbriefe', SHELLNEWVALUE = 'NullFile' WHERE APPLNAME = 'Brief'"));
    reopen();
    TFormAppl form(dm());
    gotoType(QStringLiteral("Brief"));
    form.RunAction(QStringLiteral("ActDoctypeNewCopy"));
    EXPECT_EQ(dm().ApplTable.State(), dsInsert);
    EXPECT_EQ(field("APPLNAME"), QStringLiteral("Kopie von Brief"));
    EXPECT_EQ(form.DBEditApplBez->text(), QStringLiteral("Kopie von Brief"));
    EXPECT_EQ(field("FILEEXT"), QStringLiteral("odt"));
    EXPECT_EQ(field("NOTE"), QStringLiteral("Geschäftsbriefe"));
    EXPECT_EQ(field("SHELLNEWVALUE"), QStringLiteral("NullFile"));
    EXPECT_EQ(applColumn(QStringLiteral("SELECT COUNT(*) FROM APPL")).value(0).toInt(), 2);
    form.RunAction(QStringLiteral("ActDataSetPost"));
    EXPECT_EQ(applValue(QStringLiteral("Kopie von Brief"), QStringLiteral("NOTE")), QStringLiteral("Geschäftsbriefe"));
}

// A name with quotes and umlauts as long as the column: the copy's proposal
// keeps to the column, the questions quote the name as it stands.
TEST_P(DocTypeDialog, LongNamesWithQuotesAndUmlauts)
{
    const QString name = QStringLiteral("Brief \"Größe\" 'A' ") + QString(82, u'ü');
    ASSERT_EQ(name.size(), 100);
    appl().execute(QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, EXECUTEMODE) VALUES (:N, 'D', 'txt', 'OsDefault')"),
                   {{QStringLiteral("N"), name}});
    reopen();
    TFormAppl form(dm());
    gotoType(name);
    form.RunAction(QStringLiteral("ActDoctypeNewCopy"));
    EXPECT_EQ(field("APPLNAME"), (QStringLiteral("Kopie von ") + name).left(100));
    form.RunAction(QStringLiteral("ActDataSetPost"));
    EXPECT_EQ(dm().ApplTable.State(), dsBrowse);
    EXPECT_EQ(applColumn(QStringLiteral("SELECT COUNT(*) FROM APPL")).value(0).toInt(), 4);
    gotoType(name);
    DialogAnswerer dialogs({mrNo});
    form.RunAction(QStringLiteral("ActDoctypeDelete"));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts().at(0), QStringLiteral("Soll der markierte Dokumenttyp \"") + name + QStringLiteral("\" gelöscht werden ?"));
}

// The set-ups this desktop lacks say so; the assistant only runs when there is one.
TEST_P(DocTypeDialog, SetUpsThatAreNotHereSaySo)
{
    TFormAppl form(dm());
    {
        DialogAnswerer dialogs({mrOk, mrOk, mrOk});
        form.RunAction(QStringLiteral("ActDoctypeNewOutlook"));
        form.RunAction(QStringLiteral("ActDoctypeNewAutoCAD"));
        form.RunAction(QStringLiteral("ActDoctypeNewMegaCAD"));
        ASSERT_EQ(dialogs.requests().size(), 3);
        EXPECT_EQ(dialogs.requests().at(0).text,
                  QStringLiteral("Outlook ist auf Ihrem System nicht installiert. Sie benötigen Outlook (nicht Outlook Express)."));
        EXPECT_EQ(dialogs.requests().at(0).type, mtError);
        EXPECT_EQ(dialogs.requests().at(0).helpContext, 14001);
        EXPECT_EQ(dialogs.requests().at(1).text, QStringLiteral("Die Einrichtung von AutoCAD ist hier nicht verfügbar."));
        EXPECT_EQ(dialogs.requests().at(2).text, QStringLiteral("Die Einrichtung von MegaCAD ist hier nicht verfügbar."));
    }
    EXPECT_FALSE(form.Action(QStringLiteral("ActDoctypeAssist"))->Enabled());
    EXPECT_FALSE(form.Action(QStringLiteral("ActHelpAbout"))->Enabled());

    // With the main window its parts run, each with the dialog as parent.
    struct Window : TDocTypeSetupHost
    {
        QStringList calls;
        void ShowSetupAssistant(QWidget *parent) override { calls << QStringLiteral("assistant ") + parent->objectName(); }
        void SetupCad(QWidget *parent, const QString &cad) override { calls << cad + u' ' + parent->objectName(); }
        void ShowAboutBox(QWidget *parent) override { calls << QStringLiteral("about ") + parent->objectName(); }
        void SaveWindowSettings() override { calls << QStringLiteral("settings"); }
    } window;
    const TDocTypeSetupHostScope installed(window);
    TFormAppl withWindow(dm());
    EXPECT_TRUE(withWindow.Action(QStringLiteral("ActDoctypeAssist"))->Enabled());
    EXPECT_TRUE(withWindow.Action(QStringLiteral("ActHelpAbout"))->Enabled());
    DialogAnswerer dialogs;
    for (const char *action : {"ActDoctypeAssist", "ActDoctypeNewAutoCAD", "ActDoctypeNewMegaCAD", "ActHelpAbout"})
        withWindow.RunAction(QLatin1String(action));
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("assistant FormAppl"), QStringLiteral("AutoCAD FormAppl"),
                                         QStringLiteral("MegaCAD FormAppl"), QStringLiteral("about FormAppl")}));
    EXPECT_TRUE(dialogs.requests().isEmpty());
}

// "Vorlage des Desktops" takes the desktop's template of the extension; without one it only informs.
TEST_P(DocTypeDialog, DesktopTemplateOfTheExtension)
{
    const QString templates = folder() + QStringLiteral("Vorlagen/");
    QDir().mkpath(templates);
    // The desktop's templates folder as the user's folders name it.
    const QString config = folder() + QStringLiteral("config/");
    QDir().mkpath(config);
    QFile dirs(config + QStringLiteral("user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_TEMPLATES_DIR=\"" + templates.toUtf8() + "\"\n");
    dirs.close();
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    const auto restore = qScopeGuard([oldConfig] {
        if (oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    TFormAppl form(dm());
    gotoType(QStringLiteral("Rechnung"));
    applExec(QStringLiteral("UPDATE APPL SET FILEEXT = 'xyz' WHERE APPLNAME = 'Rechnung'"));
    dm().ApplTable.Refresh();
    {
        DialogAnswerer dialogs({mrOk});
        form.RunAction(QStringLiteral("ActDoctypeShellnewWindows"));
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_EQ(dialogs.texts().at(0),
                  QStringLiteral("Für den Dokumenttyp \".xyz\" ist keine Vordruckdatei in der Registerdatenbank definiert"));
        EXPECT_EQ(dialogs.requests().at(0).type, mtInformation);
    }
    EXPECT_EQ(dm().ApplTable.State(), dsBrowse);
    EXPECT_EQ(field("SHELLNEWVALUE"), QString());
    EXPECT_EQ(field("SHELLNEWDATA"), QString());

    existingFile(QStringLiteral("Vorlagen/Rechnung.xyz"));
    form.RunAction(QStringLiteral("ActDoctypeShellnewWindows"));
    EXPECT_EQ(dm().ApplTable.State(), dsEdit);
    EXPECT_EQ(field("SHELLNEWVALUE"), QStringLiteral("FileName"));
    EXPECT_EQ(field("SHELLNEWDATA"), templates + QStringLiteral("Rechnung.xyz"));
}

TEST_P(DocTypeDialog, DeletingAsksAndOnlyYesDeletes)
{
    TFormAppl form(dm());
    for (const int answer : {int(mrNo), int(mrYes)}) {
        gotoType(QStringLiteral("Brief"));
        DialogAnswerer dialogs({answer});
        form.RunAction(QStringLiteral("ActDoctypeDelete"));
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_EQ(dialogs.texts().at(0), QStringLiteral("Soll der markierte Dokumenttyp \"Brief\" gelöscht werden ?"));
        EXPECT_EQ(applColumn(QStringLiteral("SELECT COUNT(*) FROM APPL WHERE APPLNAME = 'Brief'")).value(0).toInt(),
                  answer == mrYes ? 0 : 1);
    }
}

// A duplicate name is refused with the table's message; the row stays as
// typed, in its state, and closing with "Ja" keeps the window open.
TEST_P(DocTypeDialog, ARefusedPostKeepsTheRowAsTyped)
{
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "new type" : "renamed type");
        TFormAppl form(dm());
        gotoType(QStringLiteral("Rechnung"));
        if (insert) {
            form.RunAction(QStringLiteral("ActDataSetInsert"));
            form.DBEditStdExt->setText(QStringLiteral("pdf"));
        }
        form.DBEditApplBez->setText(QStringLiteral("Brief"));
        const TDataSetState state = dm().ApplTable.State();
        {
            DialogAnswerer dialogs;
            dialogs.setFallback(mrOk);
            form.RunAction(QStringLiteral("ActDataSetPost"));
            ASSERT_FALSE(dialogs.texts().isEmpty());
            EXPECT_TRUE(dialogs.texts().at(0).startsWith(QStringLiteral("Die Bezeichnung des Dokumenttypen muss eindeutig sein.")))
                << dialogs.texts().at(0).toStdString();
        }
        EXPECT_EQ(dm().ApplTable.State(), state);
        EXPECT_EQ(field("APPLNAME"), QStringLiteral("Brief"));
        EXPECT_EQ(form.DBEditApplBez->text(), QStringLiteral("Brief"));
        if (insert) {
            EXPECT_EQ(field("FILEEXT"), QStringLiteral("pdf"));
        }
        EXPECT_EQ(applColumn(QStringLiteral("SELECT APPLNAME FROM APPL ORDER BY APPLNAME")),
                  (QVariantList{QStringLiteral("Brief"), QStringLiteral("Rechnung")}));
        {
            DialogAnswerer dialogs({mrYes});
            dialogs.setFallback(mrOk);
            EXPECT_FALSE(form.CloseQuery());
            EXPECT_EQ(dialogs.texts().at(0), QStringLiteral("Änderungen speichern ?"));
        }
        EXPECT_EQ(field("APPLNAME"), QStringLiteral("Brief"));
        DialogAnswerer dialogs({mrNo});
        EXPECT_TRUE(form.CloseQuery());
        EXPECT_EQ(dm().ApplTable.State(), dsBrowse);
    }
}

// Another program holds the application database: the post fails with the
// database's message, the row keeps what was typed and is stored once the
// other program let go.
TEST_P(DocTypeDialog, ADatabaseLockedByAnotherProgramLosesNothing)
{
    TFormAppl form(dm());
    gotoType(QStringLiteral("Brief"));
    form.DBEditDocPath->setText(QStringLiteral("/srv/briefe"));
    auto other = makeTestDatabase(driver(), applFolder());
    other->Open();
    other->StartTransaction(true);
    other->execute(QStringLiteral("UPDATE APPL SET NOTE = 'fremd' WHERE APPLNAME = 'Rechnung'"));
    {
        DialogAnswerer dialogs;
        dialogs.setFallback(mrOk);
        form.RunAction(QStringLiteral("ActDataSetPost"));
        EXPECT_EQ(dialogs.requests().size(), 1) << dialogs.texts().join(u'|').toStdString();
    }
    EXPECT_EQ(dm().ApplTable.State(), dsEdit);
    EXPECT_EQ(form.DBEditDocPath->text(), QStringLiteral("/srv/briefe"));
    other->Rollback();
    other->Close();
    EXPECT_EQ(applValue(QStringLiteral("Brief"), QStringLiteral("DOCPATH")), QString());
    {
        DialogAnswerer dialogs;
        form.RunAction(QStringLiteral("ActDataSetPost"));
        EXPECT_TRUE(dialogs.requests().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    }
    EXPECT_EQ(dm().ApplTable.State(), dsBrowse);
    EXPECT_EQ(applValue(QStringLiteral("Brief"), QStringLiteral("DOCPATH")), QStringLiteral("/srv/briefe"));
}

TEST_P(DocTypeDialog, ClosingWritesTheTypeAndTemplateChoiceLists)
{
    addTemplate(QStringLiteral("Brief"), QStringLiteral("Geschäftsbrief"), existingFile(QStringLiteral("a.ott")));
    addTemplate(QStringLiteral("Brief"), QStringLiteral("Privatbrief"), existingFile(QStringLiteral("b.ott")));
    addTemplate(QStringLiteral("Rechnung"), QStringLiteral("Mahnung"), existingFile(QStringLiteral("c.ots")));
    reopen();
    {
        TFormAppl form(dm());
        gotoType(QStringLiteral("Rechnung"));
        form.DBEditApplBez->setText(QStringLiteral("Rechnung"));   // an edit left open is dropped
    }
    const auto lines = [this](const QString &name) {
        QStringList l = DecodeText(ReadBinaryFile(dm().LocateDescriptionFile(name))).split(QStringLiteral("\r\n"));
        l.removeAll(QString());
        l.sort();
        return l;
    };
    EXPECT_EQ(lines(QStringLiteral("ApplName.itm")), (QStringList{QStringLiteral("Brief"), QStringLiteral("Rechnung")}));
    EXPECT_EQ(lines(QStringLiteral("Template.itm")),
              (QStringList{QStringLiteral("Geschäftsbrief"), QStringLiteral("Mahnung"), QStringLiteral("Privatbrief")}));
    // The templates follow the current type again.
    EXPECT_EQ(dm().TemplateTable.MasterSource(), &dm().ApplDataSource);
    gotoType(QStringLiteral("Brief"));
    EXPECT_EQ(dm().TemplateTable.RecordCount(), 2);
}

// Each verb of the command page edits its own columns.
TEST_P(DocTypeDialog, TheCommandPageEditsTheChosenVerb)
{
    applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE = 'CreateProcess', PRINT_APPLEXE = '/usr/bin/lp', "
                            "OPEN_DDE = 'D' WHERE APPLNAME = 'Brief'"));
    reopen();
    TFormAppl form(dm());
    gotoType(QStringLiteral("Brief"));
    form.AnzeigenRadioGroup->button(0)->click();   // "Neu"
    form.DBEditCmdApplExe->setText(QStringLiteral("/usr/bin/neu"));
    EXPECT_EQ(field("NEW_APPLEXE"), QStringLiteral("/usr/bin/neu"));
    EXPECT_FALSE(form.DBEditDdeAppl->isEnabled());
    form.AnzeigenRadioGroup->button(2)->click();   // "Drucken"
    EXPECT_EQ(form.DBEditCmdApplExe->text(), QStringLiteral("/usr/bin/lp"));
    form.AnzeigenRadioGroup->button(1)->click();   // "Öffnen", under DDE control
    EXPECT_TRUE(form.DBCBExecDDE->isChecked());
    EXPECT_TRUE(form.DBEditDdeAppl->isEnabled());
    form.DBCBExecDDE->click();
    EXPECT_EQ(field("OPEN_DDE"), QStringLiteral("K"));
    EXPECT_FALSE(form.DBEditDdeAppl->isEnabled());
    EXPECT_FALSE(form.DBMemoMakro->isEnabled());
    form.DBCBExecMacro->click();
    EXPECT_TRUE(form.DBMemoMakro->isEnabled());
    EXPECT_EQ(field("NEW_APPLEXE"), QStringLiteral("/usr/bin/neu"));
}

TEST_P(DocTypeDialog, CopyOfOpenTakesEveryOpenValueWithACommandColumn)
{
    applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE = 'CreateProcess', OPEN_APPLEXE = '/usr/bin/oo', "
                            "OPEN_PARAM = '-o', OPEN_DDEAPPLICATION = 'WinWord', OPEN_DDE = 'D' WHERE APPLNAME = 'Brief'"));
    reopen();
    TFormAppl form(dm());
    gotoType(QStringLiteral("Brief"));
    form.RunAction(QStringLiteral("ActDoctypeCmdNewAssist"));
    TDataSet &cmd = dm().ApplCmdTable;
    ASSERT_EQ(cmd.State(), dsInsert);
    EXPECT_EQ(cmd.FieldByName(QStringLiteral("APPLNAME"))->AsString(), QStringLiteral("Brief"));
    EXPECT_EQ(cmd.FieldByName(QStringLiteral("CMD_APPLEXE"))->AsString(), QStringLiteral("/usr/bin/oo"));
    EXPECT_EQ(cmd.FieldByName(QStringLiteral("CMD_PARAM"))->AsString(), QStringLiteral("-o"));
    EXPECT_EQ(cmd.FieldByName(QStringLiteral("CMD_DDEAPPLICATION"))->AsString(), QStringLiteral("WinWord"));
    EXPECT_EQ(cmd.FieldByName(QStringLiteral("CMD_DDE"))->AsString(), QStringLiteral("D"));
    cmd.FieldByName(QStringLiteral("COMMANDNAME"))->setAsString(QStringLiteral("Öffnen 2"));
    cmd.Post();
    EXPECT_EQ(applColumn(QStringLiteral("SELECT CMD_APPLEXE FROM APPLCMD WHERE COMMANDNAME = 'Öffnen 2'")),
              QVariantList{QStringLiteral("/usr/bin/oo")});
}

// The keys of the commands: Ctrl+N a new type, Ctrl+S stores it.
TEST_P(DocTypeDialog, KeysMakeAndStoreANewType)
{
    TFormAppl form(dm());
    form.show();
    QApplication::processEvents();
    form.DBEditApplBez->setFocus();
    QTest::keyClick(form.DBEditApplBez, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(dm().ApplTable.State(), dsInsert);
    form.DBEditApplBez->setText(QStringLiteral("Angebot"));
    form.DBEditStdExt->setText(QStringLiteral("odt"));
    QTest::keyClick(form.DBEditApplBez, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dm().ApplTable.State(), dsBrowse);
    EXPECT_EQ(applValue(QStringLiteral("Angebot"), QStringLiteral("FILEEXT")), QStringLiteral("odt"));
}

// The page the user chose stays chosen while the type is stored under it.
TEST_P(DocTypeDialog, ThePageStaysWhenTheNewTypeIsStoredForATemplate)
{
    // An address type first: the table passes it while the new row finds its place.
    applExec(QStringLiteral("DELETE FROM APPL"));
    addType(QStringLiteral("Internetseite"), QStringLiteral("W"), QStringLiteral("htm"));
    addType(QStringLiteral("PDF-Dokument"), QStringLiteral("D"), QStringLiteral("pdf"));
    reopen();
    TFormAppl form(dm());
    form.RunAction(QStringLiteral("ActDataSetInsert"));
    form.DBEditApplBez->setText(QStringLiteral("Angebot"));
    form.PageControlDoctype->setCurrentWidget(form.TabFile);
    form.DBEditStdExt->setText(QStringLiteral("odt"));
    DialogAnswerer dialogs({int(QDialog::Rejected)});
    form.RunAction(QStringLiteral("ActTemplateNew"));
    EXPECT_EQ(applValue(QStringLiteral("Angebot"), QStringLiteral("FILEEXT")), QStringLiteral("odt"));
    EXPECT_EQ(form.PageControlDoctype->currentWidget(), form.TabFile);
}

// "Tabelle editieren" toggles the grid between row selection and cell
// editing, by a click on its check button as by the command.
TEST_P(DocTypeDialog, TableEditingTogglesWithItsCheckMark)
{
    TFormAppl form(dm());
    TuxBarButton *command = form.Action(QStringLiteral("ActGridEgoEditing"));
    ASSERT_TRUE(command);
    EXPECT_FALSE(form.gridCellEditing());
    command->DirectClick();
    EXPECT_TRUE(command->Down());
    EXPECT_TRUE(form.gridCellEditing());
    command->DirectClick();
    EXPECT_FALSE(command->Down());
    EXPECT_FALSE(form.gridCellEditing());
    form.RunAction(QStringLiteral("ActGridEgoEditing"));
    EXPECT_TRUE(command->Down());
    EXPECT_TRUE(form.gridCellEditing());
}

// "Makro testen": every line that expands to something, in the text window.
TEST_P(DocTypeDialog, MacroTestShowsTheExpandedLines)
{
    applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE = 'CreateProcess' WHERE APPLNAME = 'Brief'"));
    reopen();
    TFormAppl form(dm());
    gotoType(QStringLiteral("Brief"));
    form.DBMemoMakro->setPlainText(QStringLiteral("Typ {Appl:ApplName}\n\n{Appl:FileExt}\nfest"));
    QString title, shown;
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        if (auto *info = dynamic_cast<TInfoForm *>(r.dialog)) {
            title = info->windowTitle();
            shown = info->InfoMemo->toPlainText();
        }
        return int(mrOk);
    });
    form.CheckMacro();
    EXPECT_EQ(title, QStringLiteral("Test der Makro-Variablen"));
    EXPECT_EQ(shown, QStringLiteral("Typ Brief\nodt\nfest"));
}

// The macro in the text editor: plain text, the verb's macro column, and the
// memo shows what was edited there.
TEST_P(DocTypeDialog, ZoomEditsTheMacroInThePlainTextEditor)
{
    applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE = 'CreateProcess', OPEN_DDECOMMAND = '[FileOpen]' WHERE APPLNAME = 'Brief'"));
    reopen();
    TFormAppl form(dm());
    gotoType(QStringLiteral("Brief"));
    form.AnzeigenRadioGroup->button(1)->click();   // "Öffnen"
    ASSERT_EQ(form.DBMemoMakro->toPlainText(), QStringLiteral("[FileOpen]"));
    bool plain = false;
    DialogAnswerer dialogs;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *editor = dynamic_cast<TFormQvText *>(r.dialog);
        if (!editor)
            return int(mrCancel);
        plain = editor->PlainTextMode();
        EXPECT_EQ(editor->Editor()->toPlainText(), QStringLiteral("[FileOpen]"));
        editor->Editor()->setPlainText(QStringLiteral("[FileOpen]\n[FilePrint]"));
        EXPECT_TRUE(editor->SaveText());
        return int(mrOk);
    });
    form.ZoomMacro();
    EXPECT_TRUE(plain);
    EXPECT_EQ(form.DBMemoMakro->toPlainText(), QStringLiteral("[FileOpen]\n[FilePrint]"));
    EXPECT_EQ(applValue(QStringLiteral("Brief"), QStringLiteral("OPEN_DDECOMMAND")), QStringLiteral("[FileOpen]\n[FilePrint]"));
}

// One picture of each page for the folder's README.
TEST_P(DocTypeDialog, PagesLookRight)
{
    applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE = 'CreateProcess', OPEN_APPLEXE = '/usr/bin/libreoffice', "
                            "OPEN_PARAM = '--writer' WHERE APPLNAME = 'Brief'"));
    addExtension(QStringLiteral("Brief"), QStringLiteral("doc"));
    addTemplate(QStringLiteral("Brief"), QStringLiteral("Geschäftsbrief"), existingFile(QStringLiteral("a.ott")));
    addCommand(QStringLiteral("Brief"), QStringLiteral("Als PDF"));
    reopen();
    TFormAppl form(dm());
    gotoType(QStringLiteral("Brief"));
    form.ToggleOtherFileExt();
    form.ChooseImage(2);   // the first picture of the list
    form.RunAction(QStringLiteral("ActDataSetPost"));
    EXPECT_FALSE(dm().ApplTable.FieldByName(QStringLiteral("APPLIMAGE"))->Value().isEmptyOrNull());
    const char *names[] = {"allgemein", "datei", "anwendung", "vorschau", "befehle", "erweitert"};
    for (int i = 0; i < form.PageControlDoctype->count(); ++i) {
        form.PageControlDoctype->setCurrentIndex(i);
        saveScreenshot(form, QStringLiteral("formappl_") + QLatin1String(names[i]));
    }
    EXPECT_EQ(visiblePages(form).size(), 6);
}

} // namespace
