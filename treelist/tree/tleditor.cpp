// The tree list as the host of its in-place editor: opening the editor on the
// focused cell, loading its value, ending the edit with validation, storing a
// modified value, and the keys that move the focus while editing.
#include "treelist/tree/tlcolumnedit.h"
#include "treelist/tree/tlimpl.h"
#include "treelist/tree/treelist.h"

#include "platform/widgets/uierror.h"
#include "platform/runtime/scopeguard.h"

#include <QApplication>
#include <QPointer>

// ---- state -----------------------------------------------------------------------------------

bool TCustomuxTreeList::IsEditorActive() const
{
    return State() == tsEditing && m_updateLock == 0 && !m_destroying;
}

bool TCustomuxTreeList::ShowEditor()
{
    if (!IsEditingAllowed() || IsRowSelect() || !m_focusedNode)
        return false;
    bool allow = true;
    DoEditing(m_focusedNode, allow);
    if (!allow)
        return false;
    if (State() == tsEditing)
        return true;
    const int column = GetFocusedColumn();
    if (State() != tsNormal || column < 0 || GetVisibleColumnCount() == 0)
        return false;
    MakeColumnVisible(column);
    MakeNodeVisible(m_focusedNode);
    SetState(tsEditing);
    m_editNode = m_focusedNode;
    m_editColumn = column;
    d->editBeganColumn = column;
    UpdateEditor(true);
    return State() == tsEditing;
}

void TCustomuxTreeList::EndEditing()
{
    if (State() != tsEditing)
        return;
    if (!m_destroying && m_inplaceEditor)
        m_inplaceEditor->ValidateEdit();     // a rejected value raises and keeps the editor open
    SetState(tsNormal);
    HideEditor(false);
}

void TCustomuxTreeList::EndEditingAndFocus()
{
    if (State() != tsEditing) {
        if (!m_destroying && isVisible() && !hasFocus())
            SetFocus();
        return;
    }
    if (!m_destroying && m_inplaceEditor)
        m_inplaceEditor->ValidateEdit();
    SetState(tsNormal);
    HideEditor(true);
}

void TCustomuxTreeList::RefreshEditor()
{
    ForgetEditPosition();
    UpdateEditor(false);
}

// ---- binding and hiding --------------------------------------------------------------------

void TCustomuxTreeList::UpdateEditor(bool activate)
{
    if (!IsEditorActive() || !m_focusedNode)
        return;
    const int column = GetFocusedColumn();
    TuxInplaceEdit *editor = GetInplaceEditor(column);
    if (m_inplaceEditor && d->boundNode && (m_inplaceEditor != editor || d->boundNode != m_focusedNode || d->boundColumn != column)) {
        HideEditor(false);
        SetState(tsEditing);
    }
    if (!editor)
        editor = CreateInplaceEditor(column);
    if (!editor) {
        SetState(tsNormal);
        return;
    }
    m_inplaceEditor = editor;
    if (d->boundNode != m_focusedNode || d->boundColumn != column)
        bindEditor();
    const TRect r = GetEditorRect(m_focusedNode, column);
    if (r.IsEmpty() || r.left < 0) {
        d->boundNode = nullptr;
        d->boundColumn = -1;
        return;
    }
    if (!activate)
        editor->BeginShowLock();
    editor->ShowAt(r);
    if (!activate)
        editor->EndShowLock();
}

void TCustomuxTreeList::bindEditor()
{
    TuxInplaceEdit *editor = m_inplaceEditor;
    d->boundNode = m_focusedNode;
    d->boundColumn = GetFocusedColumn();
    editor->SetActive(false);
    PrepareEditor(editor);
    // Loading is no change: the column's change callback stays silent meanwhile.
    BeginLoadEditValue();
    {
        const auto endLoad = onScopeExit([this] { EndLoadEditValue(); });
        Variant value;
        InitEditValue(d->boundNode, editor, value);
        editor->SetEditValue(value);
    }
    editor->SetModified(false);
    editor->SetActive(true);
}

void TCustomuxTreeList::postEditValue()
{
    TuxInplaceEdit *editor = m_inplaceEditor;
    if (!editor || !d->boundNode || !editor->GetModified())
        return;
    Variant value;
    editor->GetEditValue(value);
    TuxTreeListNode *node = d->boundNode;
    StoreEditValue(node, d->boundColumn, editor, value);
    editor->SetModified(false);
    DoEdited(node);
}

void TCustomuxTreeList::HideEditor(bool giveFocus)
{
    TuxInplaceEdit *editor = m_inplaceEditor;
    if (State() == tsEditing)
        SetState(tsNormal);
    if (!editor || d->hidingEditor || (!d->boundNode && !editor->IsVisible()))
        return;
    d->hidingEditor = true;
    const bool hadFocus = editor->IsFocused();
    auto finish = [&] {
        d->boundNode = nullptr;
        d->boundColumn = -1;
        // The value was validated (or is being dropped): leaving the editor
        // must not validate it a second time.
        editor->BeginValidationLock();
        if ((giveFocus || hadFocus) && !m_destroying && isVisible())
            SetFocus();
        editor->Hide();
        editor->EndValidationLock();
        editor->OnChange = nullptr;
        editor->OnValidate = nullptr;
        d->hidingEditor = false;
    };
    {
        // When the value cannot be stored, the editor stays open with what the
        // user typed, and the error goes to the caller to be reported.
        const auto keepOpen = onScopeFailure([this] {
            d->hidingEditor = false;
            SetState(tsEditing);
        });
        if (!m_destroying)
            postEditValue();
    }
    finish();
}

void TCustomuxTreeList::DropEditor()
{
    TuxInplaceEdit *editor = m_inplaceEditor;
    if (State() == tsEditing)
        SetState(tsNormal);
    d->boundNode = nullptr;
    d->boundColumn = -1;
    if (!editor || d->hidingEditor)
        return;
    d->hidingEditor = true;
    editor->OnChange = nullptr;
    editor->OnValidate = nullptr;
    editor->BeginValidationLock();
    if (editor->IsFocused() && !m_destroying && isVisible())
        SetFocus();
    editor->Hide();
    editor->SetModified(false);
    editor->EndValidationLock();
    d->hidingEditor = false;
}

// ---- editors --------------------------------------------------------------------------------

TuxInplaceEdit *TCustomuxTreeList::CreateInplaceEditor(int)
{
    TuxInplaceEdit *editor = TuxInplaceTreeListTextEdit::ClassType().Create(this, this);
    editor->hide();
    m_editors.push_back(editor);
    return editor;
}

TuxInplaceEdit *TCustomuxTreeList::GetInplaceEditor(int)
{
    return m_editors.empty() ? nullptr : m_editors.front();
}

void TCustomuxTreeList::PrepareEditor(TuxInplaceEdit *editor)
{
    editor->SetColor(TColor(ColorToRGB(GetEditColor())));
    editor->Font().Assign(GetEditFont());
    editor->SetOffsets(TRect(1, 0, 0, 0));
}

void TCustomuxTreeList::InitEditValue(TuxTreeListNode *, TuxInplaceEdit *, Variant &value)
{
    value = Variant(QString());
}

void TCustomuxTreeList::StoreEditValue(TuxTreeListNode *, int, TuxInplaceEdit *, Variant &value)
{
    value = Variant(QString());
}

TRect TCustomuxTreeList::GetEditorRect(TuxTreeListNode *node, int visibleColumn)
{
    TRect r = GetCellRect(node, visibleColumn);
    if (r.left < 0)
        return r;
    if (m_showGrid)
        r.right -= 1;
    if (m_optionsEx.contains(aoInvertSelect)) {
        r.top += 1;
        r.bottom -= 1;
    }
    return r;
}

QString TCustomuxTreeList::GetEditorText()
{
    if (State() != tsEditing || !m_inplaceEditor)
        return QString();
    QString text;
    m_inplaceEditor->GetDisplayText(text);
    return text;
}

void TCustomuxTreeList::SetEditorText(const QString &text)
{
    if (State() == tsEditing && m_inplaceEditor)
        m_inplaceEditor->SetTextModified(text);
}

void TCustomuxTreeList::DoEditChange(TObject *editor)
{
    if (OnEditChange)
        OnEditChange(editor);
}

void TCustomuxTreeList::DoEditValidate(TObject *editor, QString &errorText, bool &accept)
{
    if (OnEditValidate)
        OnEditValidate(editor, errorText, accept);
}

// ---- answers to the editors ------------------------------------------------------------------

std::unique_ptr<TuxEditStyle> TCustomuxTreeList::CreateEditStyle(TuxInplaceEdit *edit)
{
    return std::make_unique<TuxTreeListEditStyle>(edit, this);
}

TColor TCustomuxTreeList::GetEditColor()
{
    TColor color = Color();
    const int focused = GetFocusedColumn();
    const int column = focused >= 0 && focused < GetVisibleColumnCount() ? GetVisibleColumn(focused) : -1;
    if (column >= 0)
        color = GetColumnColor(column);
    if (OnGetEditColor)
        OnGetEditColor(*this, color);
    return color;
}

bool TCustomuxTreeList::IgnoreEditorKeys()
{
    return State() == tsEditing && GetFocusedColumn() != d->editBeganColumn;
}

bool TCustomuxTreeList::IsTabNavigation()
{
    return m_options.contains(aoTabs) && !(GetKeyState(VK_CONTROL) < 0);
}

void TCustomuxTreeList::MoveEditorFocus(bool backward)
{
    EndEditingAndFocus();
    const int count = GetVisibleColumnCount();
    const int column = GetFocusedColumn() + (backward ? -1 : 1);
    if (column >= 0 && column < count)
        SetFocusedColumn(column);
}

void TCustomuxTreeList::EditorFocusChanged()
{
    update();
    // Leaving the editor for a control outside the tree list ends editing, once
    // the editor has had its say: it keeps the focus when it rejects its value.
    QPointer<TCustomuxTreeList> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || self->State() != tsEditing || self->m_destroying)
                return;
            const QWidget *focus = QApplication::focusWidget();
            if (focus && (focus == self.data() || self->isAncestorOf(focus)))
                return;
            GuardedCall([&] { self->EndEditing(); });
        },
        Qt::QueuedConnection);
}

void TCustomuxTreeList::DoExit()
{
    TCustomuxContainer::DoExit();
    EndFullScroll();
    // Moving into the own editor is no exit from editing.
    QWidget *focus = QApplication::focusWidget();
    if (m_inplaceEditor && focus && (focus == m_inplaceEditor || m_inplaceEditor->isAncestorOf(focus)))
        return;
    EndEditing();
}
