// The template and file-type editors as the document-type dialog shows them:
// when OK may be pressed, what browsing and leaving the extension fill in,
// the command panel by the type's program control, and what the dialog
// stores after OK or a refused post.
#include "documents/dialogs/setup/fileextedit.h"
#include "documents/dialogs/setup/formappl.h"
#include "documents/dialogs/setup/templateedit.h"
#include "documents/dialogs/setup/tests/setupfixture.h"
#include "foundation/dmodul/dmodul.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogtesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

class DocTypeEditors : public DocTypeDialogTest
{
protected:
    void SetUp() override
    {
        DocTypeDialogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addType(QStringLiteral("Angebot"), QStringLiteral("D"), QStringLiteral("odt"));
        addCommand(QStringLiteral("Angebot"), QStringLiteral("Import"));
        addCommand(QStringLiteral("Angebot"), QStringLiteral("Export"));
        reopen();
    }
    void setExecuteMode(const QString &mode)
    {
        applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE = '") + mode + QStringLiteral("'"));
        reopen();
    }
    // Shows the editor as the dialog would (the row in insert state) and looks at it through check.
    template <typename Editor, typename Check>
    void showNew(TFormAppl &form, Editor &editor, TDataSet &table, const Check &check)
    {
        table.Append();
        table.FieldByName(QStringLiteral("APPLNAME"))->setAsString(QStringLiteral("Angebot"));
        editor.show();
        check();
        editor.hide();
        table.Cancel();
    }
};
INSTANTIATE_TEST_SUITE_P(Standard, DocTypeEditors, ::testing::Values(TTestDriver::Standard));

TEST_P(DocTypeEditors, ATemplateNeedsANameAndAnExistingFile)
{
    const QString file = existingFile(QStringLiteral("Angebot.ott"));
    struct Case
    {
        const char *name;
        QString file;
        bool ok;
    };
    const Case cases[] = {
        {"Angebot", file, true},
        {"   ", file, false},
        {"", file, false},
        {"Angebot", folder() + QStringLiteral("fehlt.ott"), false},
        {"Angebot", folder(), false},   // a folder is no template file
        {"Angebot", QString(), false},
    };
    TFormAppl form(dm());
    TFormTemplateEdit &editor = form.TemplateEditor();
    showNew(form, editor, dm().TemplateTable, [&] {
        EXPECT_EQ(editor.LabelDoctype->text(), QStringLiteral("Dokumenttyp: Angebot"));
        EXPECT_EQ(editor.DialogFilter(), QStringLiteral("Angebot|*.odt|Alle Dateien|*.*"));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + c.file.toStdString());
            editor.DBEditTemplateName->setText(QLatin1String(c.name));
            editor.DBEditFileName->setText(c.file);
            EXPECT_EQ(editor.BtnOk->isEnabled(), c.ok);
        }
        // The file vanishes while the editor is open: OK no longer confirms.
        editor.DBEditTemplateName->setText(QStringLiteral("Angebot"));
        editor.DBEditFileName->setText(file);
        ASSERT_TRUE(editor.BtnOk->isEnabled());
        QFile::remove(file);
        editor.BtnOk->click();
        EXPECT_FALSE(editor.BtnOk->isEnabled());
        EXPECT_EQ(editor.result(), 0);
    });
}

TEST_P(DocTypeEditors, BrowsingFillsAnEmptyNameFromTheFile)
{
    const QString file = existingFile(QStringLiteral("Angebot.dot"));
    TFormAppl form(dm());
    TFormTemplateEdit &editor = form.TemplateEditor();
    showNew(form, editor, dm().TemplateTable, [&] {
        DialogAnswerer dialogs;
        dialogs.answerWith([&](const DialogRequest &r) {
            auto *d = qobject_cast<QFileDialog *>(r.dialog);
            EXPECT_EQ(d ? d->windowTitle() : QString(), QStringLiteral("Vorlagedatei öffnen"));
            if (d)
                d->selectFile(file);
            return int(QDialog::Accepted);
        });
        editor.SearchFile();
        EXPECT_EQ(dm().TemplateTable.FieldByName(QStringLiteral("TEMPLATENAME"))->AsString(), QStringLiteral("Angebot"));
        EXPECT_EQ(dm().TemplateTable.FieldByName(QStringLiteral("TEMPLATEFILE"))->AsString(), file);
        EXPECT_TRUE(editor.BtnOk->isEnabled());
    });
}

// The command panel only for a type under user-defined control (any letter
// case); hidden, both switches are stored as false.
TEST_P(DocTypeEditors, TheCommandPanelFollowsTheProgramControl)
{
    for (const char *mode : {"CreateProcess", "createprocess", "ShellExecute", "OsDefault"}) {
        SCOPED_TRACE(mode);
        setExecuteMode(QLatin1String(mode));
        const bool shown = QByteArray(mode).toLower() == "createprocess";
        TFormAppl form(dm());
        TFormFileExtEdit &editor = form.FileExtEditor();
        TDataSet &ext = dm().FileExtTable;
        ext.Append();
        ext.FieldByName(QStringLiteral("APPLNAME"))->setAsString(QStringLiteral("Angebot"));
        ext.FieldByName(QStringLiteral("CMDIMPORTACTIVE"))->setAsString(QStringLiteral("T"));
        ext.FieldByName(QStringLiteral("CMDEXPORTACTIVE"))->setAsString(QStringLiteral("T"));
        editor.show();
        EXPECT_EQ(editor.PanelCmd->isVisible(), shown);
        EXPECT_EQ(ext.FieldByName(QStringLiteral("CMDIMPORTACTIVE"))->AsBoolean(), shown);
        EXPECT_EQ(ext.FieldByName(QStringLiteral("CMDEXPORTACTIVE"))->AsBoolean(), shown);
        editor.hide();
        ext.Cancel();
    }
}

// OK needs an extension and a chosen command for each ticked box.
TEST_P(DocTypeEditors, OkNeedsACommandForEachTickedBox)
{
    setExecuteMode(QStringLiteral("CreateProcess"));
    struct Case
    {
        const char *ext;
        bool importOn;
        const char *importCmd;
        bool exportOn;
        const char *exportCmd;
        bool ok;
    };
    const Case cases[] = {
        {"pdf", false, "", false, "", true},
        {"  ", false, "", false, "", false},
        {"pdf", true, "", false, "", false},
        {"pdf", true, "Import", false, "", true},
        {"pdf", true, "Import", true, "", false},
        {"pdf", true, "Import", true, "Export", true},
        {"pdf", false, "Import", true, "Export", true},
    };
    TFormAppl form(dm());
    TFormFileExtEdit &editor = form.FileExtEditor();
    showNew(form, editor, dm().FileExtTable, [&] {
        ASSERT_EQ(editor.LookupImportCmd->count(), 2);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.ext) + (c.importOn ? " import " : " - ") + c.importCmd
                         + (c.exportOn ? " export " : " - ") + c.exportCmd);
            editor.DBEditFileExt->setText(QLatin1String(c.ext));
            editor.LookupImportCmd->setCurrentIndex(editor.LookupImportCmd->findText(QLatin1String(c.importCmd)));
            editor.LookupExportCmd->setCurrentIndex(editor.LookupExportCmd->findText(QLatin1String(c.exportCmd)));
            if (editor.DBCBImportCmd->isChecked() != c.importOn)
                editor.DBCBImportCmd->click();
            if (editor.DBCBExportCmd->isChecked() != c.exportOn)
                editor.DBCBExportCmd->click();
            EXPECT_EQ(editor.BtnOk->isEnabled(), c.ok);
            EXPECT_EQ(editor.LookupImportCmd->isEnabled(), c.importOn);
            EXPECT_EQ(editor.LookupExportCmd->isEnabled(), c.exportOn);
        }
    });
}

TEST_P(DocTypeEditors, LeavingTheExtensionProposesAFilterName)
{
    TFormAppl form(dm());
    TFormFileExtEdit &editor = form.FileExtEditor();
    showNew(form, editor, dm().FileExtTable, [&] {
        editor.DBEditFileExt->setText(QStringLiteral("pdf"));
        editor.ProposeFilterName();
        EXPECT_EQ(editor.DBEditFilterName->text(), QStringLiteral("PDF-Datei"));
        editor.DBEditFilterName->setText(QStringLiteral("Acrobat"));
        editor.DBEditFileExt->setText(QStringLiteral("pdfa"));
        editor.ProposeFilterName();
        EXPECT_EQ(editor.DBEditFilterName->text(), QStringLiteral("Acrobat"));
    });
}

// "Neu..." of the templates: OK posts the row for the current type; a
// refused post (a name the type has already) shows the table's message and
// the editor again with the row as typed, Cancel then drops it.
TEST_P(DocTypeEditors, TheDialogPostsOnOkAndShowsARefusedRowAgain)
{
    const QString file = existingFile(QStringLiteral("Angebot.ott"));
    addTemplate(QStringLiteral("Angebot"), QStringLiteral("Standard"), file);
    reopen();
    TFormAppl form(dm());
    const auto fill = [&](const QString &name) {
        return [&, name](const DialogRequest &r) {
            auto *editor = dynamic_cast<TFormTemplateEdit *>(r.dialog);
            if (!editor)
                return int(QDialog::Rejected);
            editor->show();
            editor->DBEditTemplateName->setText(name);
            editor->DBEditFileName->setText(file);
            return int(editor->BtnOk->isEnabled() ? QDialog::Accepted : QDialog::Rejected);
        };
    };
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(fill(QStringLiteral("Kurz")));
        form.RunAction(QStringLiteral("ActTemplateNew"));
    }
    EXPECT_EQ(applColumn(QStringLiteral("SELECT TEMPLATENAME FROM TEMPLATE WHERE APPLNAME = 'Angebot' ORDER BY 1")),
              (QVariantList{QStringLiteral("Kurz"), QStringLiteral("Standard")}));

    QString shownAgain;
    {
        DialogAnswerer dialogs;
        dialogs.answerWith(fill(QStringLiteral("Standard")));
        dialogs.answerWith([](const DialogRequest &) { return int(mrOk); });   // the table's message
        dialogs.answerWith([&](const DialogRequest &r) {
            if (auto *editor = dynamic_cast<TFormTemplateEdit *>(r.dialog))
                shownAgain = editor->DBEditTemplateName->text();
            return int(QDialog::Rejected);
        });
        form.RunAction(QStringLiteral("ActTemplateNew"));
        ASSERT_GE(dialogs.requests().size(), 3);
        EXPECT_TRUE(dialogs.requests().at(1).text.startsWith(QStringLiteral("Die Bezeichnung der Rubrik muss eindeutig sein.")))
            << dialogs.requests().at(1).text.toStdString();
    }
    EXPECT_EQ(shownAgain, QStringLiteral("Standard"));
    EXPECT_EQ(dm().TemplateTable.State(), dsBrowse);
    EXPECT_EQ(applColumn(QStringLiteral("SELECT COUNT(*) FROM TEMPLATE")).value(0).toInt(), 2);
}

// One picture of each editor for the folder's README.
TEST_P(DocTypeEditors, EditorsLookRight)
{
    setExecuteMode(QStringLiteral("CreateProcess"));
    TFormAppl form(dm());
    showNew(form, form.TemplateEditor(), dm().TemplateTable, [&] {
        form.TemplateEditor().DBEditTemplateName->setText(QStringLiteral("Angebot"));
        saveScreenshot(form.TemplateEditor(), QStringLiteral("templateedit"));
    });
    showNew(form, form.FileExtEditor(), dm().FileExtTable, [&] {
        form.FileExtEditor().DBEditFileExt->setText(QStringLiteral("pdf"));
        form.FileExtEditor().ProposeFilterName();
        saveScreenshot(form.FileExtEditor(), QStringLiteral("fileextedit"));
        EXPECT_TRUE(form.FileExtEditor().PanelCmd->isVisible());
    });
}

} // namespace
