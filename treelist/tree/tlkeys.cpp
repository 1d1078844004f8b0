// Keys of the tree list: focus moves, selection by keys, expanding and
// collapsing, editor activation and the auto search.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"

#include "platform/widgets/metrics.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>

namespace {

bool isSizingOrDragging(TuxTreeListState s)
{
    switch (s) {
    case tsColumnSizing: case tsColumnDragging: case tsBandSizing: case tsBandDragging:
    case tsBandPanelSizing: case tsHeaderPanelSizing: case tsRowSizing: case tsNodeDragging:
        return true;
    default:
        return false;
    }
}

bool isNavigationKey(Word key)
{
    return key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_UP || key == VK_DOWN;
}

// Texts compared as the search does: the first n characters, without regard to case.
bool startsLike(const QString &text, const QString &prefix)
{
    return text.left(prefix.size()).toUpper() == prefix.toUpper();
}

} // namespace

// ---- KeyDown --------------------------------------------------------------------------

void TCustomuxTreeList::KeyDown(Word &key, TShiftState shift)
{
    d->keyShift = shift;
    if (d->fullScrolling) {
        // Esc ends full scrolling; other keys are swallowed.
        if (key == VK_ESCAPE)
            EndFullScroll();
        key = 0;
        RemovePendingKeyPress();
        return;
    }
    TCustomuxContainer::KeyDown(key, shift);
    if (key && !FilterKey(key, shift))
        key = 0;
    if (!key)
        return;
    // The control wants Tab only while Ctrl is up: Ctrl+Tab goes on to the
    // next control (Ctrl+Shift+Tab to the previous one).
    if (key == VK_TAB && shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && m_state != tsEditing) {
        key = 0;
        focusNextPrevChild(!shift.Contains(ssShift));
        return;
    }
    BeginSelectionUpdate();
    struct End
    {
        TCustomuxTreeList *tree;
        ~End() { tree->EndSelectionUpdate(); }
    } end{this};

    if (isSizingOrDragging(m_state)) {
        if (key == VK_ESCAPE)
            CancelState();
        else if (m_state == tsNodeDragging && d->dragSourceOver == this && (key == VK_ADD || key == VK_SUBTRACT)) {
            // The numeric-pad plus and minus open and close the node under the
            // pointer while it is over this control.
            TuxTreeListNode *node = GetNodeAt(d->lastDragPoint.x, d->lastDragPoint.y);
            if (node && node->HasChildren() && node->Expanded() != (key == VK_ADD))
                node->SetExpanded(key == VK_ADD);
        }
        return;
    }
    if (m_roots.empty())
        return;
    if (m_state == tsEditing) {
        switch (key) {
        case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_UP: case VK_DOWN:
            EndEditingAndFocus();     // a rejected value raises here: the focus stays
            if (key == VK_ESCAPE)
                return;
            break;
        default:
            break;
        }
    }
    const bool ctrl = shift.Contains(ssCtrl), shifted = shift.Contains(ssShift);
    if (IsNewItemRowActive() && (key == VK_NEXT || key == VK_DOWN)) {
        SetNewItemRowActive(false);
        if (m_topVisibleNode)
            SetFocusedNodeColumn(m_topVisibleNode, GetFocusedColumn(), true);
        if (!shifted && !ctrl) {
            ClearSelection();
            m_selectionAnchor = nullptr;
            if (m_focusedNode)
                SetNodeSelected(m_focusedNode, true);
        }
        return;
    }
    if (d->searching && (key == VK_BACK || key == VK_DELETE || key == VK_ESCAPE || (key == VK_RETURN && (shifted || ctrl)))) {
        CheckSearchColumn();
        if (key == VK_ESCAPE) {
            FlushFocusedRowRepaint();
            return;
        }
        int direction = sdFromFocused;
        if (key == VK_BACK)
            d->searchText.chop(1);
        else if (key == VK_DELETE)
            d->searchText.clear();
        else
            direction = ctrl ? sdForward : sdBackward;
        DoAutoSearch(direction, false);
        return;
    }

    if (ctrl && !(shifted && isNavigationKey(key) && CanRangeSelect())) {
        d->rangeExtending = false;
        switch (key) {
        case VK_SPACE:
            if (m_focusedNode && (IsRowSelect() || !IsEditingAllowed())) {
                SetNodeSelected(m_focusedNode, !IsNodeSelected(m_focusedNode));
                m_selectionAnchor = m_focusedNode;
            }
            break;
        case VK_PRIOR:
        case VK_NEXT:
            MovePage(key == VK_PRIOR, TShiftState());
            break;
        case VK_HOME:
            SetFocusedAbsoluteIndex(0);
            break;
        case VK_END:
            SetFocusedAbsoluteIndex(GetAbsoluteCount() - 1);
            break;
        case VK_LEFT:
            SetFocusedColumn(0);
            break;
        case VK_RIGHT:
            SetFocusedColumn(GetVisibleColumnCount() - 1);
            break;
        case VK_UP:
            if (m_focusedNode && GetAbsoluteIndex(m_focusedNode) == 0 && IsNewItemRowVisible())
                SetNewItemRowActive(true);
            else
                SetFocusedAbsoluteIndex(GetFocusedAbsoluteIndex() - 1);
            break;
        case VK_DOWN:
            SetFocusedAbsoluteIndex(GetFocusedAbsoluteIndex() + 1);
            break;
        case VK_INSERT:
            CopySelectedToClipboard();
            break;
        default:
            break;
        }
    } else {
        if (ctrl)
            shift = TShiftState(ssShift);           // Ctrl+Shift with a navigation key: as Shift
        const bool withShift = shift.Contains(ssShift);
        switch (key) {
        case VK_TAB:
            if (shift.Contains(ssAlt))
                break;
            if (IsRowSelect()) {
                ClearSelection();
                MoveFocusVertically(withShift, TShiftState());
            } else {
                const int next = FindTabColumn(GetFocusedColumn(), withShift);
                if (next >= 0)
                    SetFocusedColumn(next);
                else if (IsTabThrough()) {
                    ClearSelection();
                    if (withShift)
                        GotoPrevRowLastColumn();
                    else
                        GotoNextRowFirstColumn();
                }
            }
            break;
        case VK_RETURN:
            if (IsEnterThrough()) {
                const int next = FindTabColumn(GetFocusedColumn(), false);
                if (next >= 0)
                    SetFocusedColumn(next);
                else
                    GotoNextRowFirstColumn();
                ShowEditor();
            }
            break;
        case VK_ESCAPE:
            ClearSelection();
            RefreshEditor();
            if (m_inplaceEditor)
                m_inplaceEditor->CaretToEnd();
            EndEditingAndFocus();
            break;
        case VK_PRIOR:
        case VK_NEXT: {
            const bool up = key == VK_PRIOR;
            if (up && m_focusedNode && GetAbsoluteIndex(m_focusedNode) == 0 && IsNewItemRowVisible()) {
                ClearSelection();
                SetNewItemRowActive(true);
                break;
            }
            MovePage(up, shift);
            break;
        }
        case VK_HOME:
        case VK_END: {
            const bool home = key == VK_HOME;
            if (IsRowSelect() || withShift) {
                if (withShift && CanRangeSelect() && IsMultiSelect()) {
                    BeginSelectionUpdate();
                    struct EndInner
                    {
                        TCustomuxTreeList *tree;
                        ~EndInner() { tree->EndSelectionUpdate(); }
                    } endInner{this};
                    ClearSelection();
                    if (!m_selectionAnchor)
                        m_selectionAnchor = m_focusedNode;
                    SetFocusedAbsoluteIndex(home ? 0 : GetAbsoluteCount() - 1);
                    SelectNodes(m_selectionAnchor, m_focusedNode);
                } else {
                    ClearSelection();
                    m_selectionAnchor = nullptr;
                    SetFocusedAbsoluteIndex(home ? 0 : GetAbsoluteCount() - 1);
                }
            } else {
                SetFocusedColumn(home ? 0 : GetVisibleColumnCount() - 1);
            }
            break;
        }
        case VK_LEFT:
            if (IsRowSelect()) {
                if (!m_focusedNode || IsNewItemRowActive())
                    break;
                m_focusedNode->MakeVisible();
                if (m_focusedNode->Expanded() && m_focusedNode->HasChildren()) {
                    m_focusedNode->Collapse(false);
                } else if (m_focusedNode->Parent() && m_focusedNode->Parent()->GetFirstChild() == m_focusedNode) {
                    TuxTreeListNode *parent = m_focusedNode->Parent();
                    ClearSelection();
                    SetFocusedNodeColumn(parent, GetFocusedColumn(), true);
                    SetNodeSelected(parent, true);
                } else {
                    ClearSelection();
                    SetFocusedAbsoluteIndex(GetFocusedAbsoluteIndex() - 1);
                }
            } else if (GetFocusedColumn() > 0) {
                SetFocusedColumn(GetFocusedColumn() - 1);
            } else if (IsHorzThrough()) {
                GotoPrevRowLastColumn();
            }
            break;
        case VK_RIGHT:
            if (IsRowSelect()) {
                if (!m_focusedNode || IsNewItemRowActive())
                    break;
                m_focusedNode->MakeVisible();
                if (m_focusedNode->HasChildren()) {
                    if (!m_focusedNode->Expanded())
                        m_focusedNode->Expand(false);
                    else if (TuxTreeListNode *child = m_focusedNode->GetFirstChild()) {
                        ClearSelection();
                        SetFocusedNodeColumn(child, GetFocusedColumn(), true);
                        SetNodeSelected(child, true);
                    }
                } else {
                    ClearSelection();
                    SetFocusedAbsoluteIndex(GetFocusedAbsoluteIndex() + 1);
                }
            } else if (GetFocusedColumn() < GetVisibleColumnCount() - 1) {
                SetFocusedColumn(GetFocusedColumn() + 1);
            } else if (IsHorzThrough()) {
                GotoNextRowFirstColumn();
            }
            break;
        case VK_UP:
        case VK_DOWN: {
            const bool up = key == VK_UP;
            if (IsVertThrough() && MoveInBandRows(up))
                break;
            if (up && m_focusedNode && GetAbsoluteIndex(m_focusedNode) == 0 && IsNewItemRowVisible()) {
                SetNewItemRowActive(true);
                break;
            }
            MoveFocusVertically(up, shift);
            break;
        }
        case VK_F2:
            ShowEditor();
            break;
        default:
            break;
        }
    }
    if (GetSelectedCount() == 0 && m_focusedNode)
        SetNodeSelected(m_focusedNode, true);
}

// ---- helpers of KeyDown ------------------------------------------------------------------

void TCustomuxTreeList::MoveFocusVertically(bool up, TShiftState shift)
{
    const int index = GetFocusedAbsoluteIndex();
    const int count = GetAbsoluteCount();
    const int target = std::clamp(index + (up ? -1 : 1), 0, std::max(count - 1, 0));
    if (!IsMultiSelect()) {
        SetFocusedAbsoluteIndex(target);
        return;
    }
    auto clearUnlessAtEdge = [&] {
        const bool atEdge = (!up && index >= count - 1) || (up && index == 0 && GetSelectedCount() == 1);
        if (!atEdge)
            ClearSelection();
    };
    if (!shift.Contains(ssShift) || !CanRangeSelect()) {
        clearUnlessAtEdge();
        m_selectionAnchor = nullptr;
        SetFocusedAbsoluteIndex(target);
        return;
    }
    if (!d->rangeExtending) {
        clearUnlessAtEdge();
        if (m_selectionAnchor) {
            SelectNodes(m_selectionAnchor, m_focusedNode);
            const bool towardsAnchor = CompareWithSelectionAnchor(m_focusedNode) == (up ? 1 : -1);
            if (towardsAnchor && m_focusedNode != m_selectionAnchor)
                SetNodeSelected(m_focusedNode, false);
        } else {
            // The range starts at the focused node and includes it (a range
            // of Shift+Down from a fresh row is two rows, not one).
            m_selectionAnchor = m_focusedNode;
            if (m_focusedNode)
                SetNodeSelected(m_focusedNode, true);
        }
        d->rangeExtending = true;
        SetFocusedAbsoluteIndex(target);
        if (m_focusedNode)
            SetNodeSelected(m_focusedNode, true);
        return;
    }
    const int side = CompareWithSelectionAnchor(m_focusedNode);
    const bool towardsAnchor = side == (up ? 1 : -1);
    if (towardsAnchor && m_focusedNode)
        SetNodeSelected(m_focusedNode, false);
    SetFocusedAbsoluteIndex(target);
    if (!towardsAnchor && m_focusedNode)
        SetNodeSelected(m_focusedNode, true);
}

void TCustomuxTreeList::MovePage(bool up, TShiftState shift)
{
    const int count = GetAbsoluteCount();
    if (count == 0)
        return;
    const int index = GetFocusedAbsoluteIndex();
    int target;
    if (count < 2) {
        target = std::clamp(index + (up ? -1 : 1), 0, count - 1);
    } else {
        const int top = std::max(GetTopIndex(), 0);
        const int lastFull = top + std::max(m_fullVisibleRowCount, 1) - 1;
        if (index > top && index < lastFull)
            target = up ? top : lastFull;
        else
            target = index + (up ? -1 : 1) * std::max(m_fullVisibleRowCount - 1, 1);
        target = std::clamp(target, 0, count - 1);
    }
    const bool select = shift.Contains(ssShift) && IsMultiSelect() && CanRangeSelect();
    if (select) {
        ClearSelection();
        if (!m_selectionAnchor)
            m_selectionAnchor = m_focusedNode;
    } else if (!shift.Contains(ssCtrl) && shift != TShiftState()) {
        ClearSelection();
    }
    SetFocusedAbsoluteIndex(target);
    if (select)
        SelectNodes(m_selectionAnchor, m_focusedNode);
}

int TCustomuxTreeList::FindTabColumn(int from, bool backward) const
{
    const int count = GetVisibleColumnCount();
    for (int i = from + (backward ? -1 : 1); i >= 0 && i < count; i += backward ? -1 : 1)
        if (IsColumnTabStop(GetVisibleColumn(i)))
            return i;
    return -1;
}

bool TCustomuxTreeList::GotoPrevRowLastColumn()
{
    const int index = GetFocusedAbsoluteIndex();
    if (index <= 0)
        return false;
    const int column = FindTabColumn(GetVisibleColumnCount(), true);
    SetFocusedNodeColumn(GetAbsoluteNode(index - 1), std::max(column, 0), true);
    return true;
}

bool TCustomuxTreeList::GotoNextRowFirstColumn()
{
    const int index = GetFocusedAbsoluteIndex();
    if (index + 1 >= GetAbsoluteCount())
        return false;
    const int column = FindTabColumn(-1, false);
    SetFocusedNodeColumn(GetAbsoluteNode(index + 1), std::max(column, 0), true);
    return true;
}

bool TCustomuxTreeList::MoveInBandRows(bool up)
{
    const int column = GetFocusedAbsoluteColumn();
    if (column < 0)
        return false;
    const int band = AbsoluteToVisibleBandIndex(GetColumnBandIndex(column));
    const int rows = GetBandRowCount(band);
    if (rows < 2)
        return false;
    const int row = GetColumnRowIndex(column) + (up ? -1 : 1);
    const int position = GetColumnColIndex(column);
    auto columnIn = [&](int r) {
        const int n = GetRowColumnCount(band, r);
        return n > 0 ? GetColumnAt(band, r, std::min(position, n - 1)) : -1;
    };
    if (row >= 0 && row < rows) {
        const int target = columnIn(row);
        if (target < 0)
            return false;
        SetFocusedColumn(GetColumnVisibleIndex(target));
        return true;
    }
    // Past the band's edge: the next row's band row on the other side.
    const int index = GetFocusedAbsoluteIndex() + (up ? -1 : 1);
    TuxTreeListNode *node = GetAbsoluteNode(index);
    if (index < 0 || !node)
        return false;
    const int target = columnIn(up ? rows - 1 : 0);
    SetFocusedNodeColumn(node, target >= 0 ? GetColumnVisibleIndex(target) : GetFocusedColumn(), true);
    return true;
}

bool TCustomuxTreeList::IsCtrlOnlyDown() const
{
    return d->keyShift.Contains(ssCtrl) && !d->keyShift.Contains(ssAlt);
}

void TCustomuxTreeList::CancelState()
{
    EndFullScroll();
    HideStatusHint();
    if (d->pressedBand >= 0 || d->pressedColumn >= 0) {
        d->pressedBand = d->pressedColumn = -1;
        update();
    }
    if (!isSizingOrDragging(m_state)) {
        if (m_state != tsNormal && m_state != tsEditing)
            SetState(tsNormal);
        return;
    }
    if (m_state == tsBandDragging) {
        EndBandDrag(false);
        return;
    }
    if (m_state == tsColumnDragging) {
        EndHeaderDrag(false);
        return;
    }
    if (m_state == tsNodeDragging) {
        DoEndDrag(TPoint(-1, -1), false);
        return;
    }
    if (IsSizingLineShown())
        ToggleSizingLine();
    if (IsDragArrowsShown())
        ToggleDragArrows();
    EndDragImage();
    SetState(tsNormal);
    setCursor(CursorOf(Cursor()));
}

bool TCustomuxTreeList::ShowEditorWithChar(QChar ch)
{
    if (!ShowEditor())
        return false;
    if (!m_inplaceEditor)
        return true;
    QWidget *target = m_inplaceEditor->focusWidget() ? m_inplaceEditor->focusWidget() : m_inplaceEditor;
    int qtKey = 0;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    QString text(ch);
    if (ch.unicode() == 22 || ch.unicode() == 24) {
        qtKey = ch.unicode() == 22 ? Qt::Key_V : Qt::Key_X;
        mods = Qt::ControlModifier;
        text.clear();
    } else if (ch.unicode() == 8) {
        qtKey = Qt::Key_Backspace;
    }
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::sendEvent(target, &press);
    return true;
}

// ---- KeyPress ----------------------------------------------------------------------------

void TCustomuxTreeList::KeyPress(QChar &key)
{
    const ushort c = key.unicode();
    if (m_state == tsNormal && !d->searching && IsAutoSearch() && c != 8 && c != 9 && c != 13 && c != 27
        && !IsCtrlOnlyDown() && c >= 32)
        StartSearch(-1, QString());
    if (!d->searching && IsEnterShowEditor() && m_state != tsEditing) {
        if (c == 13) {
            ShowEditor();
            return;
        }
        if (c == 8 || c == 22 || c == 24 || (c >= 32 && !IsCtrlOnlyDown())) {
            if (ShowEditorWithChar(key)) {
                key = QChar();
                return;
            }
        }
    }
    TCustomuxContainer::KeyPress(key);
    if (key.isNull())
        return;
    if (m_state != tsEditing && m_focusedNode) {
        // Ctrl+C copies on request only: a copy on every selection change
        // would overwrite the user's clipboard while they click.
        if (c == 3 && m_optionsEx.contains(aoAutoCopySelectedToClipboard)) {
            CopySelectedToClipboard();
            return;
        }
        if (!d->searching) {
            if (c == '*') {
                m_focusedNode->Expand(true);
                return;
            }
            if (c == '+') {
                m_focusedNode->MakeVisible();
                m_focusedNode->Expand(false);
                return;
            }
            if (c == '-') {
                m_focusedNode->MakeVisible();
                m_focusedNode->Collapse(false);
                return;
            }
        }
    }
    if (d->searching && c >= 32 && !IsCtrlOnlyDown()) {
        CheckSearchColumn();
        d->searchText += key;
        DoAutoSearch(sdFromFocused, false);
    }
}

// ---- auto search -----------------------------------------------------------------------------

bool TCustomuxTreeList::Searching() const
{
    return d->searching;
}

int TCustomuxTreeList::SearchColumn() const
{
    return d->searchColumn;
}

QString TCustomuxTreeList::SearchText() const
{
    return d->searchText;
}

bool TCustomuxTreeList::StartSearch(int column, const QString &text)
{
    EndEditing();
    if (IsNewItemRowActive())
        SetNewItemRowActive(false);
    d->searchColumn = column < 0 ? GetFocusedColumn() : column;
    if (d->searchColumn != GetFocusedColumn())
        SetFocusedColumn(d->searchColumn);
    d->searching = true;
    d->searchText = text;
    DoAutoSearch(sdFromFocused, true);
    return !d->searchText.isEmpty();
}

void TCustomuxTreeList::DoAutoSearch(int direction, bool clearOnFailure)
{
    if (d->searchColumn < 0 || m_roots.empty()) {
        d->searchText.clear();
        return;
    }
    TuxTreeListNode *found = nullptr;
    if (!d->searchText.isEmpty() && FindNodeByText(GetVisibleColumn(d->searchColumn), d->searchText, found, direction)) {
        SetFocusedNodeColumn(found, GetFocusedColumn(), true);
    } else if (!d->searchText.isEmpty()) {
        // A typed character that matches nothing is dropped again.
        if (clearOnFailure)
            d->searchText.clear();
        else if (direction == sdFromFocused)
            d->searchText.chop(1);
    }
    if (m_focusedNode) {
        if (IsMultiSelect() && !(GetSelectedCount() == 1 && IsNodeSelected(m_focusedNode))) {
            ClearSelection();
            SetNodeSelected(m_focusedNode, true);
        }
        MakeNodeVisible(m_focusedNode);
        InvalidateNode(m_focusedNode, false);
    }
}

bool TCustomuxTreeList::FindNodeByText(int column, const QString &text, TuxTreeListNode *&node, int direction)
{
    node = nullptr;
    TuxTreeListNode *start = m_focusedNode ? m_focusedNode : GetFirstNode();
    if (!start || column < 0)
        return false;
    const bool inTree = AutoExpandOnSearch;
    auto step = [&](TuxTreeListNode *n) -> TuxTreeListNode * {
        TuxTreeListNode *next;
        if (direction == sdBackward)
            next = inTree ? n->GetPrev() : n->GetPrevVisible();
        else
            next = inTree ? n->GetNext() : GetNextVisibleNode(n);
        if (next)
            return next;
        // Past the end the walk wraps around.
        if (direction == sdBackward) {
            if (!inTree)
                return GetAbsoluteNode(GetAbsoluteCount() - 1);
            TuxTreeListNode *last = GetLastNode();
            while (last && last->GetLastChild())
                last = last->GetLastChild();
            return last;
        }
        return GetFirstNode();
    };
    TuxTreeListNode *n = direction == sdFromFocused ? start : step(start);
    for (;;) {
        if (!n)
            return false;
        if (startsLike(GetCellText(n, column), text)) {
            node = n;
            return true;
        }
        n = step(n);
        if (n == start)
            return direction != sdFromFocused && startsLike(GetCellText(n, column), text) ? (node = n, true) : false;
    }
}

void TCustomuxTreeList::FlushFocusedRowRepaint()
{
    d->searching = false;
    if (m_updateLock == 0 && !m_destroying)
        InvalidateNode(m_focusedNode, false);
}

void TCustomuxTreeList::CheckSearchColumn()
{
    if (!IsRowSelect() && GetFocusedColumn() != d->searchColumn) {
        d->searchColumn = GetFocusedColumn();
        d->searchText.clear();
    }
}
