// The columns' side of editing and cell painting: which editor kind edits a
// column, how an editor is prepared and loaded, how its value is stored, and
// how a cell description becomes the view data that the editor kind paints.
#include "treelist/tree/tlcolumnedit.h"

#include "platform/widgets/graphics.h"
#include "treelist/tree/tlcolumn.h"
#include "treelist/tree/tlcontrol.h"

// ---- editor kinds of the columns ---------------------------------------------------------

TuxInplaceEdit *TuxInplaceTreeListTextEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceTreeListTextEdit(host, parent);
}

TuxInplaceTreeListTextEdit::TuxInplaceTreeListTextEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceTextEdit(ClassType(), host, parent)
{
}

const TuxInplaceEditClass &TuxInplaceTreeListTextEdit::ClassType()
{
    static const TuxInplaceTreeListTextEditClass cls;
    return cls;
}

TuxInplaceEdit *TuxInplaceTreeListMaskEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceTreeListMaskEdit(host, parent);
}

TuxInplaceTreeListMaskEdit::TuxInplaceTreeListMaskEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceMaskEdit(ClassType(), host, parent)
{
}

const TuxInplaceEditClass &TuxInplaceTreeListMaskEdit::ClassType()
{
    static const TuxInplaceTreeListMaskEditClass cls;
    return cls;
}

// ---- edit style ------------------------------------------------------------------------------

TuxEditButtonViewStyle TreeListButtonStyle(TuxLookAndFeel look)
{
    switch (look) {
    case lfFlat: return btsFlat;
    case lfUltraFlat: return btsHotFlat;
    default: return bts3D;
    }
}

TuxTreeListEditStyle::TuxTreeListEditStyle(TuxStyleListener *edit, TCustomuxTreeList *treeList)
    : TuxEditStyle(edit), m_treeList(treeList)
{
}

TColor TuxTreeListEditStyle::GetDefaultBorderColor() const { return clWindowFrame; }

TuxEditBorderStyle TuxTreeListEditStyle::GetDefaultBorderStyle() const
{
    return m_treeList && m_treeList->ShowGrid() ? xbsNone : xbsSingle;
}

TuxEditButtonViewStyle TuxTreeListEditStyle::GetDefaultButtonStyle() const
{
    return TreeListButtonStyle(m_treeList ? m_treeList->LookAndFeel() : lfStandard);
}

TuxEditButtonTransparence TuxTreeListEditStyle::GetDefaultButtonTransparence() const { return ebtNone; }
TuxEditEdges TuxTreeListEditStyle::GetDefaultEdges() const { return edgAll; }
bool TuxTreeListEditStyle::GetDefaultHotTrack() const { return false; }
bool TuxTreeListEditStyle::GetDefaultShadow() const { return false; }

// ---- the column's editor hooks ----------------------------------------------------------------

const TuxInplaceEditClass &TuxTreeListColumn::GetEditorClass() const
{
    return TuxInplaceTreeListTextEdit::ClassType();
}

TuxEditViewData *TuxTreeListColumn::GetViewData()
{
    if (!m_viewData)
        m_viewData = GetEditorClass().CreateViewDataObject();
    return m_viewData.get();
}

void TuxTreeListColumn::InitEditor(TuxInplaceEdit *editor)
{
    if (!editor)
        return;
    editor->SetReadOnly(ReadOnly());
    editor->OnChange = [this](TObject *) { DoChange(); };
    editor->OnValidate = [this](TObject *, QString &errorText, bool &accept) { DoValidate(errorText, accept); };
    if (auto *text = dynamic_cast<TuxInplaceTextEdit *>(editor)) {
        text->SetCharCase(m_charCase);
        text->SetMaxLength(MaxLength());
        text->SetOEMConvert(m_oemConvert);
        text->SetPasswordChar(m_passwordChar);
    }
}

void TuxTreeListColumn::InitEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, Variant &value)
{
    if (!editor || !m_treeList || !node)
        return;
    editor->SetText(m_treeList->GetNodeString(node, GetIndex()));
    value = Variant(editor->GetText());
}

void TuxTreeListColumn::StoreEditValue(TuxTreeListNode *node, TuxInplaceEdit *editor, const Variant &value)
{
    if (!m_treeList || !node)
        return;
    const int index = GetIndex();
    if (auto *text = dynamic_cast<TuxInplaceTextEdit *>(editor))
        m_treeList->SetNodeString(node, index, text->GetText());
    m_treeList->SetNodeValue(node, index, value);
}

void TuxTreeListColumn::PrepareViewData(TuxEditViewData &vd, const TuxTreeListCellViewData &cell)
{
    vd.Enabled = true;
    vd.Focused = false;
    vd.Selected = cell.Selected;
    vd.BorderColor = clNone;
    vd.BorderStyle = xbsNone;
    vd.ButtonStyle = TreeListButtonStyle(m_treeList ? m_treeList->LookAndFeel() : lfStandard);
    vd.ButtonsTransparent = false;
    vd.Edges = edgAll;
    vd.Shadow = false;

    vd.Transparent = false;
    vd.OpaqueText = false;
    if (cell.Transparent) {
        vd.Transparent = true;
        vd.OpaqueText = true;
    }
    vd.StandAloneText = false;
    vd.Offsets = TRect(1, 0, 0, 0);
    vd.ViewBounds = cell.CellRect;

    if (cell.CenterVertically) {
        vd.DrawAlignment = daCenter;
    } else {
        switch (m_vertAlignment) {
        case tlCenter: vd.DrawAlignment = daCenter; break;
        case tlBottom: vd.DrawAlignment = daBottom; break;
        default: vd.DrawAlignment = daTop; break;
        }
    }

    vd.Font.Assign(cell.Font);
    vd.Brush = cell.Brush;
    vd.BkColor = TColor(ColorToRGB(cell.BkColor));
    vd.TextColor = TColor(ColorToRGB(cell.TextColor));
    vd.Alignment = cell.Alignment;
    vd.Data = Variant(cell.Text);
    vd.DataLength = int(cell.Text.size());
    vd.EditWindow = false;
    vd.CalcHeight = false;

    if (auto *text = dynamic_cast<TuxTextEditViewData *>(&vd)) {
        text->CharCase = m_charCase;
        text->EndEllipsis = cell.EndEllipsis;
        text->PasswordChar = m_passwordChar;
    }
}

// "Locked": inside an update bracket or while the control loads the editor's value.
void TuxTreeListColumn::DoChange()
{
    if (!m_treeList || m_treeList->UpdateLock() > 0 || m_treeList->IsLoadingEditValue())
        return;
    m_treeList->DoEditChange(m_treeList->InplaceEditor());
    if (OnChange)
        OnChange(*this);
}

void TuxTreeListColumn::DoValidate(QString &errorText, bool &accept)
{
    if (!m_treeList || m_treeList->UpdateLock() > 0 || m_treeList->IsLoadingEditValue())
        return;
    m_treeList->DoEditValidate(m_treeList->InplaceEditor(), errorText, accept);
    if (OnValidate)
        OnValidate(*this, errorText, accept);
}

void TuxTreeListColumn::DoCustomDrawCell(TCanvas &canvas, const TRect &rect, TuxTreeListNode *node, bool selected,
                                         bool focused, bool newItemRow, bool, bool, TBrush &, QString &text,
                                         TColor &color, TFont &font, TAlignment &alignment, bool &done)
{
    if (OnCustomDrawCell && m_treeList)
        OnCustomDrawCell(*m_treeList, canvas, rect, node, this, selected, focused, newItemRow, text, color, font,
                         alignment, done);
}

bool TuxTreeListColumn::IsHeaderHotTrack(QPoint, int &) const
{
    return !m_disableFilter;
}

// ---- mask column ----------------------------------------------------------------------------

const TuxInplaceEditClass &TuxTreeListMaskColumn::GetEditorClass() const
{
    return TuxInplaceTreeListMaskEdit::ClassType();
}

void TuxTreeListMaskColumn::InitEditor(TuxInplaceEdit *editor)
{
    TuxTreeListColumn::InitEditor(editor);
    if (auto *mask = dynamic_cast<TuxInplaceMaskEdit *>(editor)) {
        mask->SetEditMaskValue(EditMask);
        mask->SetIgnoreMaskBlank(IgnoreMaskBlank);
    }
}
