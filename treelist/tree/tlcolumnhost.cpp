// The column-owning control as editor host: each column's editor kind edits
// its cells, the column prepares the editor and moves values in and out.
#include "treelist/tree/tlcolumnedit.h"
#include "treelist/tree/tlcontrol.h"

TuxTreeListColumn *TCustomuxTreeListControl::FocusedColumnItem() const
{
    const int focused = GetFocusedColumn();
    if (focused < 0 || focused >= GetVisibleColumnCount())
        return nullptr;
    return GetVisibleColumnItem(focused);
}

bool TCustomuxTreeListControl::CanEditModify()
{
    const TuxTreeListColumn *column = FocusedColumnItem();
    return column && !column->ReadOnly();
}

const TFont &TCustomuxTreeListControl::GetEditFont()
{
    const int focused = GetFocusedColumn();
    const int column = focused >= 0 && focused < GetVisibleColumnCount() ? GetVisibleColumn(focused) : -1;
    if (column < 0 || !HasColumnFont(column))
        return Font();
    m_editFont = TFont::fromQFont(GetColumnFont(column), Font().Color());
    return m_editFont;
}

void TCustomuxTreeListControl::PrepareEditor(TuxInplaceEdit *editor)
{
    TCustomuxTreeList::PrepareEditor(editor);
    if (TuxTreeListColumn *column = FocusedColumnItem())
        column->InitEditor(editor);
}

void TCustomuxTreeListControl::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    if (TuxTreeListColumn *column = FocusedColumnItem())
        column->InitEditValue(node, editor, value);
    else
        TCustomuxTreeList::InitEditValue(node, editor, value);
}

void TCustomuxTreeListControl::StoreEditValue(TuxTreeListNode *node, int visibleColumn, TuxInplaceEdit *editor,
                                              Variant &value)
{
    const int index = GetVisibleColumn(visibleColumn);
    if (index >= 0 && index < GetColumnCount()) {
        TuxTreeListColumn *column = GetColumn(index);
        column->StoreEditValue(node, editor, value);
        SetNodeString(node, index, column->GetDisplayText(node));
    } else {
        value = Variant();
    }
    TCustomuxTreeList::StoreEditValue(node, visibleColumn, editor, value);
}

TuxInplaceEdit *TCustomuxTreeListControl::CreateInplaceEditor(int visibleColumn)
{
    TuxTreeListColumn *column = GetVisibleColumnItem(visibleColumn);
    if (!column)
        return nullptr;
    TuxInplaceEdit *editor = column->GetEditorClass().Create(this, this);
    editor->hide();
    m_editors.push_back(editor);
    return editor;
}

TuxInplaceEdit *TCustomuxTreeListControl::GetInplaceEditor(int visibleColumn)
{
    const TuxTreeListColumn *column = GetVisibleColumnItem(visibleColumn);
    if (!column)
        return nullptr;
    const TuxInplaceEditClass &cls = column->GetEditorClass();
    for (TuxInplaceEdit *editor : m_editors)
        if (&editor->EditClass() == &cls)
            return editor;
    return nullptr;
}
