#pragma once
// The record editor as the editor of the document-creation sequence
// (documents/handling/doccreation.h) and of the data module's hook.
#include "documents/handling/doccreation.h"

#include <functional>

class TFormDBEdit;
class TDataSet;

// Shows the editor modally on record in mode (DBEditMode), with the take-over
// buttons while asked for; unbound again when it closes. onOk runs after OK
// while the editor is still bound (it reads what was entered). Its modal result.
int ShowRecordEditorOn(TFormDBEdit &editor, int mode, TDataSet &record, bool takeOverButtons,
                       const std::function<void()> &onOk = {});

class TDBEditNewDocument final : public TNewDocumentEditor
{
public:
    explicit TDBEditNewDocument(TFormDBEdit &editor, bool takeOverButtons = false)
        : m_editor(editor), m_takeOverButtons(takeOverButtons)
    {
    }
    int ExecuteNewDocument(int mode, TDataSet &row) override;
    void NewDocumentStored() override;

private:
    TFormDBEdit &m_editor;
    bool m_takeOverButtons;
};
