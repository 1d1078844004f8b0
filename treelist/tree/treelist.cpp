#include "treelist/tree/treelist.h"
#include "treelist/tree/tlimpl.h"
#include "platform/runtime/scopeguard.h"
#include "platform/widgets/updatebracket.h"

#include <QApplication>
#include <algorithm>

TCustomuxTreeList::TCustomuxTreeList(QWidget *parent)
    : TCustomuxContainer(parent), d(std::make_unique<Impl>())
{
    resize(250, 150);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_previewFont.SetColor(clBlue);
    SetColor(clWindow);
    applyWindowFrame();
}

TCustomuxTreeList::~TCustomuxTreeList()
{
    PrepareForDestroy();
    ResetCaches();
    ClearNodes();
}

void TCustomuxTreeList::PrepareForDestroy()
{
    m_destroying = true;
    // A drag of this control's nodes ends; the control it is over hears that
    // it left.
    d->controlDrag.reset();
    d->dragPicture.reset();
    // No timer of this control may fire once it is gone.
    KillEditorTimer();
    if (d->mouseScrollTimer > 0) {
        Clock().StopTimer(d->mouseScrollTimer);
        d->mouseScrollTimer = -1;
    }
    d->autoScroll.Stop();
    d->nodeScroll.Stop();
    d->expandOnDrag.Stop();
    EndFullScroll();
    HideStatusHint();
    destroyCustomizeBox();
    ForgetEditPosition();
}

// ---- root nodes -------------------------------------------------------------

TuxTreeListNode *TCustomuxTreeList::Add()
{
    return Insert(nullptr);
}

TuxTreeListNode *TCustomuxTreeList::Insert(TuxTreeListNode *before)
{
    TuxTreeListNode *node = CreateNode();
    auto it = before ? std::find(m_roots.begin(), m_roots.end(), before) : m_roots.end();
    m_roots.insert(it, node);
    NodeAdded(node);
    return node;
}

void TCustomuxTreeList::rootLeft(TuxTreeListNode *node)
{
    // From the end: roots mostly leave the end of the list.
    auto it = std::find(m_roots.rbegin(), m_roots.rend(), node);
    if (it != m_roots.rend())
        m_roots.erase(std::next(it).base());
}

TuxTreeListNode *TCustomuxTreeList::GetItem(int index) const
{
    if (index < 0 || index >= int(m_roots.size()))
        return nullptr;
    return m_roots[size_t(index)];
}

TuxTreeListNode *TCustomuxTreeList::GetLastNode() const
{
    if (m_roots.empty())
        return nullptr;
    TuxTreeListNode *node = m_roots.back();
    while (node->Expanded() && node->GetLastChild())
        node = node->GetLastChild();
    return node;
}

void TCustomuxTreeList::ClearNodes()
{
    const bool destroying = m_destroying;
    if (!destroying)
        BeginUpdate();
    const auto finish = onScopeExit([&] {
        m_clearingAll = false;
        d->clearing = false;
        if (!destroying)
            EndUpdate();
    });
    m_clearingAll = true;
    ResetCaches();
    d->clearing = true;
    ClearSelection();
    ResetNodeReferences();
    TuxTreeListNodeList roots;
    roots.swap(m_roots);
    if (!destroying && mayReleaseLater(roots)) {
        takeOffCleared(roots);
    } else {
        for (TuxTreeListNode *node : roots)
            delete node;
    }
    // The control goes: what earlier clearings left is freed now.
    if (destroying)
        releaseCleared(-1);
    TuxTreeListNodeList extra;
    extra.swap(ExtraNodes);
    for (TuxTreeListNode *node : extra)
        delete node;
    if (d->clearedNodes.empty())
        d->rows.ReleaseDropped();
}

// ---- update brackets ----------------------------------------------------------

void TCustomuxTreeList::BeginUpdate()
{
    if (m_state == tsEditing)
        HideEditor();           // may raise: the value could not be stored, nothing is locked yet
    ++m_updateLock;
    if (m_state == tsNodeDown)
        d->mouseSelect3 = true;
    ForgetEditPosition();
    // A drag outlives node changes (a node opened under a dragged node, a
    // view scrolled by the drag); every other state ends.
    if (m_state != tsNormal && m_state != tsNodeDragging && m_state != tsColumnDragging && m_state != tsBandDragging)
        SetState(tsNormal);
    HideEditor();
    // The rows stay while they still match the tree; changes inside the
    // bracket mark them stale.
    d->keepRows = true;
    ResetCaches();
    d->keepRows = false;
    BeginSelectionUpdate();
}

void TCustomuxTreeList::EndUpdate()
{
    if (m_updateLock > 0)
        --m_updateLock;
    LayoutChanged();
    EndSelectionUpdate();
}

void TCustomuxTreeList::UnlockUpdate()
{
    if (m_updateLock > 0)
        --m_updateLock;
    EndSelectionUpdate();
}

void TCustomuxTreeList::LayoutChanged()
{
    if (m_updateLock > 0)
        return;
    ++m_updateLock;
    const auto unlock = onScopeExit([this] { --m_updateLock; });
    RecalcMetrics();
}

int TCustomuxTreeList::CompareSelectionItems(const TuxTreeListNode *a, const TuxTreeListNode *b) const
{
    std::less<const TuxTreeListNode *> less;
    if (less(a, b))
        return -1;
    return less(b, a) ? 1 : 0;
}

// ---- focus and top node -----------------------------------------------------------

void TCustomuxTreeList::SetFocusedColumn(int visibleIndex)
{
    if (visibleIndex == d->focusedColumn || visibleIndex < 0 || visibleIndex >= GetVisibleColumnCount())
        return;
    SetFocusedNodeColumn(m_focusedNode, visibleIndex, true);
}

int TCustomuxTreeList::GetFocusedColumn() const
{
    if (IsRowSelect())
        return 0;
    if (d->focusedColumn >= 0 && d->focusedColumn < GetVisibleColumnCount())
        return d->focusedColumn;
    return 0;
}

int TCustomuxTreeList::GetFocusedAbsoluteColumn()
{
    if (d->focusedAbsoluteColumnCache < 0)
        d->focusedAbsoluteColumnCache = GetVisibleColumn(GetFocusedColumn());
    return d->focusedAbsoluteColumnCache;
}

void TCustomuxTreeList::ChangeTopVisibleNode(TuxTreeListNode *node)
{
    m_topVisibleNode = node;
    if (OnChangeTopVisibleNode)
        OnChangeTopVisibleNode(*this, node);
}

void TCustomuxTreeList::MakeNodeVisible(TuxTreeListNode *node)
{
    if (!node)
        return;
    bool opened = false;
    if (!node->IsVisible()) {
        BeginUpdate();
        opened = true;
    }
    auto body = [&] {
        if (opened)
            for (TuxTreeListNode *p = node->Parent(); p; p = p->Parent())
                if (!p->Expanded())
                    p->SetExpanded(true);
        const int index = GetAbsoluteIndex(node);
        const int top = GetTopIndex();
        if (index >= top && index <= top + m_fullVisibleRowCount - 1 && !opened)
            return;
        if (index < top)
            SetTopIndex(index);
        else if (index > top + m_fullVisibleRowCount - 1)
            SetTopIndex(GetTopIndexForLastRow(index));
    };
    const auto endUpdate = onScopeExit([this, opened] {
        if (opened)
            EndUpdate();
    });
    body();
}

void TCustomuxTreeList::InitFocusedAndTopNode()
{
    m_focusedNode = GetFirstNode();
    ChangeTopVisibleNode(GetFirstNode());
}

void TCustomuxTreeList::ResetNodeReferences()
{
    ChangeTopVisibleNode(nullptr);
    m_focusedNode = nullptr;
    ForgetEditPosition();
    m_selectionAnchor = nullptr;
    m_selectionStartNode = nullptr;
    m_dragNode = nullptr;
    m_hotTrackNode = nullptr;
    if (d->hotTrack.Node)
        d->hotTrack = TuxTreeListHotTrackInfo();
    d->expandNode = nullptr;
    d->dragTargetNode = nullptr;
    d->sizingNode = nullptr;
}

// ---- relative navigation -------------------------------------------------------------

TuxTreeListNode *TCustomuxTreeList::GetRelativeNode(TuxTreeListNode *node, int kind, bool flag)
{
    if (!node)
        return nullptr;
    switch (kind) {
    case rnFirst:
        return GetFirstNode();
    case rnPrev:
        return node->GetPrevVisible();
    case rnNext:
        return flag ? node->GetNext() : GetNextVisibleNode(node);
    case rnLast: {
        TuxTreeListNode *last = GetLastNode();
        if (flag)
            while (last && last->GetLastChild())
                last = last->GetLastChild();
        return last;
    }
    default:
        return nullptr;
    }
}

TuxTreeListNode *TCustomuxTreeList::GotoRelativeNode(int kind, bool flag)
{
    if (!m_focusedNode)
        return nullptr;
    const bool singleFollows = IsMultiSelect() && GetSelectedCount() == 1 && IsNodeSelected(m_focusedNode);
    TuxTreeListNode *node = GetRelativeNode(m_focusedNode, kind, flag);
    if (node) {
        node->SetFocused(true);
        if (singleFollows) {
            ClearSelection();
            node->SetSelected(true);
        }
    }
    return node;
}

bool TCustomuxTreeList::IsBOF() const
{
    return m_roots.empty() || m_focusedNode == m_roots.front();
}

bool TCustomuxTreeList::IsEOF() const
{
    return m_roots.empty() || m_focusedNode == GetLastNode();
}

bool TCustomuxTreeList::IsFirstNode(const TuxTreeListNode *node) const
{
    return node && node == GetFirstNode();
}

bool TCustomuxTreeList::IsLastNode(const TuxTreeListNode *node) const
{
    return node && node == GetLastNode();
}

bool TCustomuxTreeList::IsFocusedOrEditing() const
{
    return IsControlFocused();
}

bool TCustomuxTreeList::IsControlFocused() const
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

void TCustomuxTreeList::FullExpand()
{
    if (m_roots.empty())
        return;
    const TUpdateBracket<TCustomuxTreeList> update(*this);
    const TuxTreeListNodeList roots = m_roots;
    for (TuxTreeListNode *node : roots)
        node->Expand(true);
}

void TCustomuxTreeList::FullCollapse()
{
    if (m_roots.empty())
        return;
    const TUpdateBracket<TCustomuxTreeList> update(*this);
    const TuxTreeListNodeList roots = m_roots;
    for (TuxTreeListNode *node : roots)
        node->Collapse(true);
}

// ---- node block ------------------------------------------------------------------------

bool TCustomuxTreeList::FocusCollapsingNode(TuxTreeListNode *node)
{
    SetFocusedNodeColumn(node, GetFocusedColumn(), false);
    return true;
}

bool TCustomuxTreeList::CanClickActivateEditor() const
{
    return m_optionsEx.contains(aoShowButtonAlways);
}

Variant TCustomuxTreeList::GetSortValue(TuxTreeListNode *, int)
{
    return Variant(QString());
}

void TCustomuxTreeList::NodeAdded(TuxTreeListNode *node)
{
    if (!d->clearedNodes.empty())
        releaseClearedForAdded();
    ForgetEditPosition();
    if (!m_topVisibleNode)
        ChangeTopVisibleNode(node);
    if (!m_focusedNode)
        m_focusedNode = m_topVisibleNode;
    if (m_updateLock == 0) {
        if (!m_loading && !m_destroying)
            MarkFlatListChanged(node, false);
        InvalidateNode(node->Parent() ? node->Parent() : node, true);
    } else if (!d->rowsStale) {
        // A root appended at the end inside a bracket (records loaded into a
        // shown list arrive so, a slice of them per bracket): its rows join
        // the end of a row list that still matches the tree, instead of the
        // whole list being rebuilt for each slice, which would make a load
        // grow with the square of its rows. The list must end with the row
        // shown just above the new root (a node moved without a bracket's
        // notice would show here); otherwise it is rebuilt.
        const auto appended = [&] {
            if (node->Parent() || m_roots.empty() || m_roots.back() != node || !d->flatBuilt || d->flatLock > 0
                || m_loading || m_destroying)
                return false;
            TuxTreeListNode *above = m_roots.size() > 1 ? m_roots[m_roots.size() - 2] : nullptr;
            while (above && above->Expanded() && above->GetLastChild())
                above = above->GetLastChild();
            if (above ? d->rows.Empty() || d->rows.At(d->rows.Count() - 1) != above : !d->rows.Empty())
                return false;
            std::vector<TuxTreeListNode *> run;
            std::vector<TuxTreeListNode *> stack{node};
            while (!stack.empty()) {
                TuxTreeListNode *n = stack.back();
                stack.pop_back();
                run.push_back(n);
                if (n->Expanded() && n->Children())
                    stack.insert(stack.end(), n->Children()->rbegin(), n->Children()->rend());
            }
            d->rows.Insert(d->rows.Count(), run);
            return true;
        };
        if (!appended())
            d->rowsStale = true;
    }
}

void TCustomuxTreeList::NodeDeleted(TuxTreeListNode *node, TuxTreeListNode *prevSiblingOrParent,
                                    TuxTreeListNode *nextVisible, bool wasLast, bool wasDisplayed)
{
    if (OnDeletion)
        OnDeletion(*this, node);
    if (node == d->boundNode)
        DropEditor();
    if (m_clearingAll)
        return;
    if (IsNodeSelected(node))
        SetNodeSelected(node, false);
    if (m_roots.empty()) {
        if (!m_destroying && !d->clearing)
            ResetCaches();
        ResetNodeReferences();
        if (m_updateLock == 0 && !m_destroying) {
            UpdateScrollBars();
            update();
        }
        return;
    }
    TuxTreeListNode *repaint = nullptr;
    if (node == m_topVisibleNode) {
        ChangeTopVisibleNode(prevSiblingOrParent);
        if (!m_topVisibleNode)
            ChangeTopVisibleNode(nextVisible);
        repaint = m_topVisibleNode;
    }
    if (node == m_focusedNode) {
        m_focusedNode = prevSiblingOrParent ? prevSiblingOrParent : nextVisible;
        if (!repaint)
            repaint = m_focusedNode;
    }
    if (node == m_selectionStartNode)
        m_selectionStartNode = nullptr;
    if (node == m_selectionAnchor)
        m_selectionAnchor = prevSiblingOrParent ? prevSiblingOrParent : nextVisible;
    if (node == m_dragNode)
        m_dragNode = nullptr;
    if (node == d->expandNode)
        d->expandNode = nullptr;
    if (node == d->sizingNode)
        d->sizingNode = nullptr;
    if (node == d->dragTargetNode)
        d->dragTargetNode = nullptr;
    if (node == m_hotTrackNode)
        m_hotTrackNode = nullptr;
    if (node == d->hotTrack.Node)
        d->hotTrack = TuxTreeListHotTrackInfo();
    ForgetEditPosition();
    if (wasDisplayed && m_updateLock == 0 && !m_destroying)
        MarkFlatListChanged(node, true);
    else if (m_updateLock > 0)
        d->rowsStale = true;
    if (wasDisplayed) {
        TuxTreeListNode *target = repaint ? repaint : (prevSiblingOrParent ? prevSiblingOrParent : nextVisible);
        if (target)
            InvalidateNode(target, true);
    }
}

void TCustomuxTreeList::DeleteNodeColumnData(TuxTreeListNode *node, int index)
{
    // Text storage belongs to the descendants; the base class keeps none.
}

// ---- events ---------------------------------------------------------------------------------

void TCustomuxTreeList::DoExpanding(TuxTreeListNode *node, bool &allow)
{
    if (OnExpanding)
        OnExpanding(*this, node, allow);
}

void TCustomuxTreeList::DoCollapsing(TuxTreeListNode *node, bool &allow)
{
    if (OnCollapsing)
        OnCollapsing(*this, node, allow);
}

void TCustomuxTreeList::DoExpanded(TuxTreeListNode *node)
{
    if (OnExpanded)
        OnExpanded(*this, node);
}

void TCustomuxTreeList::DoCollapsed(TuxTreeListNode *node)
{
    if (OnCollapsed)
        OnCollapsed(*this, node);
}

void TCustomuxTreeList::DoChangeNode(TuxTreeListNode *oldNode, TuxTreeListNode *newNode)
{
    if (OnChangeNode)
        OnChangeNode(*this, oldNode, newNode);
}

void TCustomuxTreeList::DoChangeColumn(TuxTreeListNode *node, int column)
{
    if (OnChangeColumn)
        OnChangeColumn(*this, node, column);
}

void TCustomuxTreeList::DoChangeLeftCoord()
{
    if (OnChangeLeftCoord)
        OnChangeLeftCoord(*this);
}

void TCustomuxTreeList::DoEditing(TuxTreeListNode *node, bool &allow)
{
    if (OnEditing)
        OnEditing(*this, node, allow);
}

void TCustomuxTreeList::DoEdited(TuxTreeListNode *node)
{
    if (OnEdited)
        OnEdited(*this, node);
}

// ---- visible columns --------------------------------------------------------------------

int TCustomuxTreeList::GetVisibleColumnCount() const
{
    int count = 0;
    const int bands = GetVisibleBandCount();
    for (int b = 0; b < bands; ++b)
        for (int r = 0, rows = GetBandRowCount(b); r < rows; ++r)
            count += GetRowColumnCount(b, r);
    return count;
}

int TCustomuxTreeList::GetVisibleColumn(int visibleIndex) const
{
    if (visibleIndex < 0)
        return -1;
    const int bands = GetVisibleBandCount();
    const int panelRows = GetHeaderPanelRowCount();
    int n = 0;
    for (int r = 0; r < panelRows; ++r)
        for (int b = 0; b < bands; ++b) {
            if (r >= GetBandRowCount(b))
                continue;
            const int count = GetRowColumnCount(b, r);
            if (visibleIndex < n + count)
                return GetColumnAt(b, r, visibleIndex - n);
            n += count;
        }
    return -1;
}

int TCustomuxTreeList::GetColumnVisibleIndex(int column) const
{
    const int bands = GetVisibleBandCount();
    const int panelRows = GetHeaderPanelRowCount();
    int n = 0;
    for (int r = 0; r < panelRows; ++r)
        for (int b = 0; b < bands; ++b) {
            if (r >= GetBandRowCount(b))
                continue;
            const int count = GetRowColumnCount(b, r);
            for (int i = 0; i < count; ++i, ++n)
                if (GetColumnAt(b, r, i) == column)
                    return n;
        }
    return 0;
}

void TCustomuxTreeList::KeepDisplayWidths()
{
    if (IsBandHeaderWidth() && GetVisibleColumnCount() > 0 && GetVisibleBandCount() == 1) {
        const int column = GetVisibleColumn(0);
        SetColumnWidth(column, GetColumnDisplayWidth(column));
    } else if (GetVisibleBandCount() > 0) {
        SetVisibleBandWidth(0, GetBandDisplayWidth(0) + GetIndentAreaWidth());
    }
}

// ---- row counting ---------------------------------------------------------------------

void TCustomuxTreeList::CalcRowsInHeight(TuxTreeListNode *start, int height, int &visibleCount, int &fullVisibleCount)
{
    visibleCount = 0;
    fullVisibleCount = 0;
    int y = 0;
    TuxTreeListNode *node = start;
    while (node && y < height) {
        const int h = GetRowHeight(node, m_rowLineHeight, false);
        ++visibleCount;
        if (y + h <= height)
            ++fullVisibleCount;
        y += h;
        node = GetNextVisibleNode(node);
    }
    if (!node && y < height && start) {
        // Rows that would scroll in from above at the end of the list.
        for (TuxTreeListNode *up = start->GetPrevVisible(); up; up = up->GetPrevVisible()) {
            const int h = GetRowHeight(up, m_rowLineHeight, false);
            if (y + h > height)
                break;
            y += h;
            ++visibleCount;
            ++fullVisibleCount;
        }
    }
    visibleCount = std::max(visibleCount, 1);
    fullVisibleCount = std::max(fullVisibleCount, 1);
}

void TCustomuxTreeList::UpdateRowCount()
{
    TuxTreeListDrawInfo info;
    CalcRectInfo(info);
    CalcRowsInHeight(m_topVisibleNode, info.RowsRect.Height(), m_visibleRowCount, m_fullVisibleRowCount);
}

void TCustomuxTreeList::GetVertScrollInfo(int &min, int &max, int &page, int &pos)
{
    const int count = GetAbsoluteCount();
    min = 0;
    max = count <= m_fullVisibleRowCount ? 0 : count - 1;
    page = m_fullVisibleRowCount;
    pos = std::max(GetTopIndex(), 0);
}

int TCustomuxTreeList::GetRowsHeight(int n)
{
    int height = 0;
    TuxTreeListNode *node = m_topVisibleNode;
    if (n < 0) {
        for (int i = 0; i < -n && node; ++i) {
            height += GetRowHeight(node, m_rowLineHeight, false);
            node = GetNextVisibleNode(node);
        }
    } else {
        for (int i = 0; i < n && node; ++i) {
            node = node->GetPrevVisible();
            if (node)
                height += GetRowHeight(node, m_rowLineHeight, false);
        }
    }
    return height;
}

int TCustomuxTreeList::GetTopIndexForLastRow(int index)
{
    TuxTreeListDrawInfo info;
    CalcRectInfo(info);
    const int area = info.RowsRect.Height();
    TuxTreeListNode *node = GetAbsoluteNode(index);
    if (!node)
        return std::max(index, 0);
    int height = GetRowHeight(node, m_rowLineHeight, false);
    int top = index;
    for (TuxTreeListNode *up = node->GetPrevVisible(); up; up = up->GetPrevVisible()) {
        const int h = GetRowHeight(up, m_rowLineHeight, false);
        if (height + h > area)
            break;
        height += h;
        --top;
    }
    return top;
}

void TCustomuxTreeList::Loaded()
{
    m_loading = false;
    LayoutChanged();
}

void TCustomuxTreeList::FontChanged()
{
    TCustomControl::FontChanged();
    LayoutChanged();
}

void TCustomuxTreeList::Resize()
{
    TCustomControl::Resize();
    ResetRowHeights();
    EndEditing();
    if (m_updateLock == 0 && !m_destroying) {
        UpdateScrollBars();
        FitScrollPositions();
    }
}
