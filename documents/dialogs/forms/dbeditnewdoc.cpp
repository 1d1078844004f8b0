#include "documents/dialogs/forms/dbeditnewdoc.h"
#include "documents/dialogs/forms/dbedit.h"
#include "foundation/base/globals.h"
#include "platform/runtime/scopeguard.h"

int ShowRecordEditorOn(TFormDBEdit &editor, int mode, TDataSet &record, bool takeOverButtons,
                       const std::function<void()> &onOk)
{
    editor.DBEditDataSource.setDataSet(&record);
    DBEditMode = quint8(mode);
    editor.ShowTakeOverButtons(takeOverButtons);
    const auto unbind = onScopeExit([&editor] {
        editor.ShowTakeOverButtons(false);
        editor.DBEditDataSource.setDataSet(nullptr);
    });
    const int result = editor.Execute();
    if (result == mrOk && onOk)
        onOk();
    return result;
}

int TDBEditNewDocument::ExecuteNewDocument(int mode, TDataSet &row)
{
    return ShowRecordEditorOn(m_editor, mode, row, m_takeOverButtons);
}

void TDBEditNewDocument::NewDocumentStored() { m_editor.FinishAfterPost(); }
