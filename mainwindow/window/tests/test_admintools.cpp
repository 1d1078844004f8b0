// "&Felder definieren..." of the database menu: the field dialog over the
// program's document database; a column added there is in the document
// query afterwards, in the temporary table and in the descriptions, and a
// mandatory field whose column was dropped leaves the list.
#include "mainwindowtest.h"
#include "foundation/dialogs/admin/dbfields.h"
#include "foundation/dialogs/admin/dbrepair.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/textcodec.h"
#include "platform/widgets/action.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

class AdminToolCommands : public MainWindowTest
{
};

} // namespace

TEST_F(AdminToolCommands, FieldsCommandAddsAColumnTheWindowThenKnows)
{
    start();
    TAction *command = window().Action(QStringLiteral("ActFileDBFields"));
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->Enabled());
    // A mandatory-field list naming a column that will not be there.
    WriteTextFile(RequiredFieldsFilePath(), QStringLiteral("NAME\r\nGIBTESNICHT\r\n"));
    bool shown = false;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormDBFields *>(r.dialog);
        EXPECT_TRUE(form);
        if (!form)
            return int(mrCancel);
        shown = true;
        // The record editor's pages follow "Hauptfenster".
        EXPECT_EQ(form->ComboBoxEditFormSite->itemText(0), QStringLiteral("Hauptfenster"));
        EXPECT_GT(form->ComboBoxEditFormSite->count(), 5);
        form->BtnNewClick();
        form->EditFieldName->setText(QStringLiteral("KUNDE"));
        form->EditFieldSize->setText(QStringLiteral("40"));
        form->EditFieldCaption->setText(QStringLiteral("Kunde"));
        m_dialogs->answer(mrYes);   // "Soll das Datenbankfeld "KUNDE" hinzugefügt werden?"
        form->BtnDoChangesClick();
        EXPECT_TRUE(form->StructureChanged);
        return int(mrCancel);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDBFields")));
    ASSERT_TRUE(shown);
    ASSERT_TRUE(dm().DokSQL.Active());
    EXPECT_TRUE(dm().DokSQL.FindField(QStringLiteral("KUNDE")));
    ASSERT_TRUE(dm().QvDBFields->GetDBField(QStringLiteral("KUNDE")));
    EXPECT_EQ(dm().QvDBFields->GetDBField(QStringLiteral("KUNDE"))->Caption, QStringLiteral("Kunde"));
    const QString required = ReadTextFile(RequiredFieldsFilePath());
    EXPECT_TRUE(required.contains(QStringLiteral("NAME")));
    EXPECT_FALSE(required.contains(QStringLiteral("GIBTESNICHT"))) << required.toStdString();
    EXPECT_TRUE(command->Enabled());
}

TEST_F(AdminToolCommands, RepairCommandOpensTheMaintenanceDialog)
{
    start();
    TAction *command = window().Action(QStringLiteral("ActFileDbRepair"));
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->Enabled());
    QString caption;
    m_dialogs->answerWith([&](const DialogRequest &r) {
        if (auto *form = dynamic_cast<TFormDbRepair *>(r.dialog))
            caption = form->windowTitle();
        return int(mrCancel);
    });
    ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDbRepair")));
    EXPECT_EQ(caption, QStringLiteral("Datenbankpflege"));
}

TEST_F(AdminToolCommands, EveryChangeOfTheColumnsMakesTheTemporaryTableAgain)
{
    start();
    waitForIndex();
    // Two visits of the field dialog, each adding a column.
    const auto addColumn = [&](const QString &name) {
        m_dialogs->answerWith([&, name](const DialogRequest &r) {
            auto *form = dynamic_cast<TFormDBFields *>(r.dialog);
            if (!form)
                return int(mrCancel);
            form->BtnNewClick();
            form->EditFieldName->setText(name);
            form->EditFieldSize->setText(QStringLiteral("20"));
            form->EditFieldCaption->setText(name);
            m_dialogs->answer(mrYes);   // "Soll das Datenbankfeld ... hinzugefügt werden?"
            form->BtnDoChangesClick();
            return int(mrCancel);
        });
        ASSERT_TRUE(window().ExecuteAction(QStringLiteral("ActFileDBFields")));
    };
    addColumn(QStringLiteral("KUNDE"));
    addColumn(QStringLiteral("ORT"));
    EXPECT_EQ(m_dialogs->unexpected(), 0) << qPrintable(m_dialogs->texts().join(u'\n'));
    for (const QString &text : m_dialogs->texts())
        EXPECT_FALSE(text.contains(QStringLiteral("TEMPDOC"))) << qPrintable(text);
    // The field defaults and the replacement edit TEMPDOC: it has both columns.
    dm().TableTmp.Open();
    EXPECT_TRUE(dm().TableTmp.FindField(QStringLiteral("KUNDE")));
    EXPECT_TRUE(dm().TableTmp.FindField(QStringLiteral("ORT")));
    dm().TableTmp.Close();
}
