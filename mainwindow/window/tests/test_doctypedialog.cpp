// "Dokument&typ..." of the options menu: the document-type dialog on the
// program's application database; a type made there is stored, the choice
// list of the types is written and the window knows the type afterwards.
// The set-up assistant of the first start and of "A&ssistent...".
#include "mainwindowtest.h"
#include "documents/dialogs/setup/formappl.h"
#include "documents/dialogs/setup/setupassistent.h"
#include "foundation/base/config.h"
#include "mainwindow/common/optionen.h"
#include "platform/runtime/inifile.h"
#include "bars/barbutton.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/runtime/textcodec.h"
#include "platform/widgets/action.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

class DocTypeCommand : public MainWindowTest
{
};

} // namespace

TEST_F(DocTypeCommand, TheMenuEntryOpensTheDialogAndANewTypeIsStored)
{
    start();
    TAction *command = window().Action(QStringLiteral("ActOptionsApplication"));
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->Enabled());
    bool shown = false;
    const QString exportBase = m_dir.filePath(QStringLiteral("typen"));
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormAppl *>(r.dialog);
        EXPECT_TRUE(form);
        if (!form)
            return int(mrCancel);
        shown = true;
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Registrierte Dokument-Typen"));
        // The grid export asks for a file whose type chooses the format; the about box is the window's.
        EXPECT_TRUE(form->Action(QStringLiteral("ActGridSaveTo"))->Enabled());
        m_dialogs->answerWith([&](const DialogRequest &s) {
            auto *files = qobject_cast<QFileDialog *>(s.dialog);
            if (!files)
                return int(mrCancel);
            EXPECT_EQ(files->windowTitle(), QStringLiteral("Tabelle exportieren"));
            files->selectNameFilter(files->nameFilters().value(4));   // text with commas
            files->selectFile(exportBase);
            return int(mrOk);
        });
        form->RunAction(QStringLiteral("ActGridSaveTo"));
        EXPECT_TRUE(form->Action(QStringLiteral("ActHelpAbout"))->Enabled());
        form->RunAction(QStringLiteral("ActDataSetInsert"));
        form->DBEditApplBez->setText(QStringLiteral("Angebot"));
        form->DBEditStdExt->setText(QStringLiteral("odt"));
        form->RunAction(QStringLiteral("ActDataSetPost"));
        return int(mrOk);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsApplication")));
    {
        QFile written(exportBase + QStringLiteral(".txt"));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the format's extension added";
        const QString text = QString::fromUtf8(written.readAll());
        EXPECT_TRUE(text.contains(u',') && !text.contains(u'\t')) << qPrintable(text.left(200));
        EXPECT_GE(text.count(u'\n'), 2) << "all types";
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dm().ApplChanged);
    EXPECT_TRUE(dm().ApplTable.Locate(QStringLiteral("APPLNAME"), {Variant(QStringLiteral("Angebot"))}));
    EXPECT_EQ(dm().ApplTable.FieldByName(QStringLiteral("FILEEXT"))->AsString(), QStringLiteral("odt"));
    const QString list = DecodeText(ReadBinaryFile(dm().LocateDescriptionFile(QStringLiteral("ApplName.itm"))));
    EXPECT_TRUE(list.split(QStringLiteral("\r\n")).contains(QStringLiteral("Angebot"))) << list.toStdString();
}

TEST_F(DocTypeCommand, TheFirstStartAndTheAssistantCommandShowTheSetupAssistant)
{
    start();
    EXPECT_EQ(m_setupAssistants, 1) << "the first start sets the installation up";
    EXPECT_EQ(m_setupAssistantParts, (QStringList{"Dokument-Einstellungen", "Anwendungsprogramme einrichten", "Datenbank-Einstellungen",
                                                  "Sicherheit und Administration", "Verknüpfungen", "Hilfe anzeigen"}));
    // The command: nothing ticked outside a first start; a database page
    // passed with Weiter is in admin.ini when the assistant closes, and the
    // administrator's lock of choice lists hides the command afterwards.
    ASSERT_TRUE(window().Action(QStringLiteral("ActOptionsAssist"))->Enabled());
    bool shown = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *assistant = dynamic_cast<TFormSetupAssistent *>(r.dialog);
        EXPECT_TRUE(assistant);
        if (!assistant)
            return int(mrCancel);
        shown = true;
        EXPECT_FALSE(assistant->BtnNext->isEnabled());
        assistant->CheckDatabase->setChecked(true);
        assistant->CheckAdmin->setChecked(true);
        assistant->BtnNextClick();
        assistant->BtnDBForBigNet->click();
        assistant->BtnNextClick();
        assistant->OptionenItemsCB->setChecked(true);
        assistant->BtnNextClick();
        assistant->reject();
        return int(mrCancel);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsAssist")));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(AdminCfg.LoadAllRecords);
    TMemIniFile ini(AdminIniPath());
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("DataBase"), QStringLiteral("LoadAllRecords"), true));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Secure"), QStringLiteral("HideItemList"), false));
    EXPECT_FALSE(window().Action(QStringLiteral("ActOptionsAssist"))->Visible());

    // The second start is no first start.
    ASSERT_TRUE(stop());
    start();
    EXPECT_EQ(m_setupAssistants, 1);
}

TEST_F(DocTypeCommand, AnAccountJoiningSettingsMadeBeforeSetsUpOnlyItsProgramsAndLinks)
{
    // Another workstation set the common folder's admin.ini up; this
    // account's first start finds it: the assistant offers the parts of a
    // workstation only, and closing it leaves the office's settings as they
    // were.
    const QByteArray office = "[Install]\nFirstClient=0\nVersion=1.0\n[Document]\nDefaultFilePath=/buero/dokumente/\n"
                              "[DirWatch]\nPath=/home/anna/\n";
    const QString adminIni = dataFolder() + QStringLiteral("Gemeinsam/admin.ini");
    QDir().mkpath(QFileInfo(adminIni).path());
    {
        QFile file(adminIni);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(office), office.size());
    }
    start();
    EXPECT_EQ(m_setupAssistants, 1);
    EXPECT_EQ(m_setupAssistantParts, (QStringList{"Anwendungsprogramme einrichten", "Verknüpfungen"}));
    EXPECT_EQ(AdminIniPath(), adminIni);
    EXPECT_EQ(AdminCfg.DefaultFilePath, QStringLiteral("/buero/dokumente/"));
    ASSERT_TRUE(stop());
    QFile file(adminIni);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), office) << "the office's settings stay as they were";
}

TEST_F(DocTypeCommand, TheDialogsAssistantSetsUpProgramsOnly)
{
    start();
    QStringList ticked;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormAppl *>(r.dialog);
        EXPECT_TRUE(form);
        if (!form)
            return int(mrCancel);
        EXPECT_TRUE(form->Action(QStringLiteral("ActDoctypeAssist"))->Enabled());
        form->RunAction(QStringLiteral("ActDoctypeAssist"));
        return int(mrOk);
    });
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *assistant = dynamic_cast<TFormSetupAssistent *>(r.dialog);
        EXPECT_TRUE(assistant);
        if (!assistant)
            return int(mrCancel);
        for (QCheckBox *box : {assistant->CheckDocument, assistant->CheckAppl, assistant->CheckDatabase,
                               assistant->CheckAdmin, assistant->CheckLinks, assistant->CheckShowHelp})
            if (box->isChecked())
                ticked << box->text();
        assistant->reject();
        return int(mrCancel);
    });
    const bool hotColor = Cfg.MenuHotColor;
    Cfg.MenuHotColor = false;   // a user's setting away from its default
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActOptionsApplication")));
    EXPECT_EQ(ticked, QStringList{QStringLiteral("Anwendungsprogramme einrichten")});
    // Closing the assistant wrote the user's settings, as it does from the options menu.
    TUserSettings stored;
    ReadUserSettings(stored);
    EXPECT_TRUE(UserSettingsFound);
    EXPECT_FALSE(stored.MenuHotColor);
    Cfg.MenuHotColor = hotColor;
}
