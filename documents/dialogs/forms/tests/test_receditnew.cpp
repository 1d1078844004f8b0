// A new document through the creation sequence with the real record editor
// and no main window: OK is refused while no type is chosen, a chosen type
// and a typed name are stored; a cancel leaves no row and the rows as before.
#include "receditfixture.h"
#include "documents/dialogs/forms/dbeditnewdoc.h"
#include "foundation/base/config.h"
#include "foundation/base/globals.h"
#include "platform/db/field.h"
#include "platform/dialogs/dialogtesting.h"

#include <QComboBox>
#include <QPushButton>

namespace {

class RecordEditorNew : public RecordEditorTest
{
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The types make no files here: their program does nothing.
        applExec(QStringLiteral("UPDATE APPL SET EXECUTEMODE='ShellExecute', SW_SHOW=1, APPLEXE='/bin/true'"));
        reopen();
        ASSERT_TRUE(dm().SetNextId(QStringLiteral("DOCID"), 6));
        AdminCfg.DefaultFilePath = folder() + QStringLiteral("docs/");
    }
    int documents() { return column(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).value(0).toInt(); }
};
QV_DB_TEST_WITH_POSTGRES(RecordEditorNew);

TEST_P(RecordEditorNew, OkNeedsATypeThenStoresWhatWasTyped)
{
    DialogAnswerer dialogs;
    dialogs.setFallback(mrOk);
    QString title;
    QStringList refused;
    int refusedResult = -1;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
        if (!form)
            return int(mrCancel);
        title = form->windowTitle();
        form->setResult(0);
        form->ComboboxApplName->setCurrentIndex(-1);
        const qsizetype asked = dialogs.requests().size();
        form->BtnOk->click();
        refusedResult = form->result();
        refused = dialogs.texts().mid(asked);
        form->ComboboxApplName->setCurrentIndex(form->ComboboxApplName->findText(QStringLiteral("Fax")));
        emit form->ComboboxApplName->activated(form->ComboboxApplName->currentIndex());
        form->SetFieldValue(QStringLiteral("NAME"), QStringLiteral("Angebot Müller"));
        form->BtnOk->click();
        return form->result();
    });
    TDBEditNewDocument recordEditor(editor());
    TDocumentCreation creation(dm(), &recordEditor);
    ASSERT_TRUE(creation.Run(TDocumentCreation::NewDocument(false))) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(title, QStringLiteral("Neues Dokument"));
    EXPECT_EQ(refused, QStringList{QStringLiteral("Der Dokumenttyp muss zugewiesen werden!\n") + AdminCfg.ErrorMessage});
    EXPECT_NE(refusedResult, mrOk);
    const int id = dm().NewDocId;
    EXPECT_EQ(id, 6);
    EXPECT_EQ(column(QStringLiteral("SELECT NAME FROM DOCUMENT WHERE DOCID = 6")).value(0).toString().trimmed(),
              QStringLiteral("Angebot Müller"));
    EXPECT_EQ(column(QStringLiteral("SELECT APPLNAME FROM DOCUMENT WHERE DOCID = 6")).value(0).toString().trimmed(),
              QStringLiteral("Fax"));
    // The editor is unbound again.
    EXPECT_EQ(editor().DBEditDataSource.DataSet(), nullptr);
}

TEST_P(RecordEditorNew, CancelLeavesNoRowAndTheCurrentRecord)
{
    ASSERT_TRUE(dm().LocateDocId(3));
    DialogAnswerer dialogs;
    dialogs.answerWith([](const DialogRequest &r) {
        auto *form = dynamic_cast<TFormDBEdit *>(r.dialog);
        if (form)
            form->SetFieldValue(QStringLiteral("NAME"), QStringLiteral("verworfen"));
        return int(mrCancel);
    });
    const int before = documents();
    TDBEditNewDocument recordEditor(editor());
    TDocumentCreation creation(dm(), &recordEditor);
    EXPECT_FALSE(creation.Run(TDocumentCreation::NewDocument(false)));
    EXPECT_EQ(documents(), before);
    EXPECT_EQ(dm().DokSQL.State(), dsBrowse);
    EXPECT_EQ(dm().GetCurrentDocId(), 3);
    EXPECT_EQ(editor().DBEditDataSource.DataSet(), nullptr);
}

} // namespace
