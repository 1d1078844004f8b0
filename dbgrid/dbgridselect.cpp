// The grid's selection per data mode: which nodes may be selected, ranges
// from the anchor (in buffer mode over the dataset itself), select all,
// keeping the selection across rebuilds, and deleting the selected records.
#include "dbgrid/dbgrid.h"
#include "dbgrid/gridparts.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/errorsink.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/scopeguard.h"
#include "treelist/tree/tlsort.h"

#include <algorithm>

namespace {

using gridparts::isEditingState;

using gridparts::gridNode;

// Disables the dataset's controls for its lifetime.
struct ControlsOff
{
    TDataSet *ds;
    explicit ControlsOff(TDataSet *d) : ds(d) { ds->DisableControls(); }
    ~ControlsOff() { ds->EnableControls(); }
};

} // namespace

bool TCustomuxDBGrid::CanNodeSelected(TuxTreeListNode *node)
{
    bool allow = true;
    if (OnCanNodeSelected)
        OnCanNodeSelected(*this, node, allow);
    if (allow && IsLoadAllMode() && !hasOption(egoExtMultiSelect)) {
        TuxTreeListNode *start = GetSelectedCount() > 0 ? GetSelectedNode(0) : SelectionStartNode();
        if (start)
            allow = !IsGroupNode(start) && !IsGroupNode(node);
    }
    return allow;
}

bool TCustomuxDBGrid::IsNodeSelected(const TuxTreeListNode *node) const
{
    if (m_selection.empty() || !node)
        return false;
    if (IsBufferMode() && m_dataLink->Active() && !node->Parent()) {
        auto *self = const_cast<TCustomuxDBGrid *>(this);
        auto *n = const_cast<TuxTreeListNode *>(node);
        if (n->GetIndex() >= m_dataLink->RecordCount())
            return false;
        QString bookmark;
        self->BeginBufferAccess(n);
        {
            const auto endAccess = onScopeExit([self] { self->EndBufferAccess(); });
            bookmark = LinkedDataSet()->ActiveBookmark();
        }
        int index = 0;
        return FindBookmark(bookmark, index);
    }
    return TCustomuxDBTreeListControl::IsNodeSelected(node);
}

void TCustomuxDBGrid::SetNodeSelected(TuxTreeListNode *node, bool value)
{
    TDataSet *ds = LinkedDataSet();
    if (!node || !hasOption(egoMultiSelect) || !m_dataLink->Active() || !ds)
        return;
    if (!IsBookmarkSelection()) {
        TCustomuxDBTreeListControl::SetNodeSelected(node, value);
        compareChangeNode();
        return;
    }
    auto present = [&] {
        return std::any_of(m_selection.begin(), m_selection.end(), [&](const SelectionEntry &e) { return e.node == node; });
    };
    QString bookmark;
    int index = -1;
    if (hasOption(egoExtMultiSelect) && !m_groupColumns.empty()) {
        if (value && !CanNodeSelected(node))
            return;
        bookmark = ds->GetBookmark();
        if (present() == value)
            return;
        if (value) {
            if (FindBookmark(bookmark, index))
                return;   // the record is selected already (through another of its rows)
        } else {
            for (int i = 0; i < int(m_selection.size()); ++i)
                if (m_selection[size_t(i)].node == node)
                    index = i;
        }
    } else {
        if (value && node != FocusedNode() && !IsBufferMode())
            return;
        if (node == FocusedNode() && !IsBufferMode()) {
            bookmark = ds->GetBookmark();
        } else if (IsBufferMode()) {
            if (node->Parent() || node->GetIndex() >= m_dataLink->RecordCount())
                return;
            BeginBufferAccess(node);
            bookmark = ds->ActiveBookmark();
            EndBufferAccess();
        }
        if (value && !CanNodeSelected(node))
            return;
        if (IsBufferMode() || value) {
            if (bookmark.isEmpty())
                return;
            const bool found = FindBookmark(bookmark, index);
            if (found == value)
                return;
        } else {
            for (int i = 0; i < int(m_selection.size()); ++i)
                if (m_selection[size_t(i)].node == node)
                    index = i;
            if (index < 0)
                return;
        }
    }
    if (value)
        m_selection.insert(m_selection.begin() + std::max(index, 0),
                           SelectionEntry{bookmark, IsBufferMode() ? nullptr : node});
    else if (index >= 0 && index < int(m_selection.size()))
        m_selection.erase(m_selection.begin() + index);
    selectionChanged();
    InvalidateNode(node, false);
    compareChangeNode();
}

void TCustomuxDBGrid::SelectNodes(TuxTreeListNode *node1, TuxTreeListNode *node2)
{
    TDataSet *ds = LinkedDataSet();
    if (!ds || isEditingState(ds->State()) || !hasOption(egoMultiSelect))
        return;
    if (IsPartialLoadMode() && IsBookmarkSelection()) {
        BeginSelectionUpdate();
        saveSelection();
        const auto endSelection = onScopeExit([this] {
            clearSavedSelection();
            EndSelectionUpdate();
        });
        LoadPartialWindow(0, 0, true);
        return;
    }
    TCustomuxDBTreeListControl::SelectNodes(node1, node2);
}

void TCustomuxDBGrid::SetSelectionAnchorNode(TuxTreeListNode *node)
{
    TDataSet *ds = LinkedDataSet();
    if (IsBufferMode() && m_dataLink->Active() && ds) {
        if (!node) {
            m_anchorBookmark.clear();
        } else if (!node->Parent() && node->GetIndex() < m_dataLink->RecordCount()) {
            BeginBufferAccess(node);
            m_anchorBookmark = ds->ActiveBookmark();
            EndBufferAccess();
        }
        SetSelectionAnchor(nullptr);
        return;
    }
    if (IsPartialLoadMode() && m_dataLink->Active() && ds)
        m_anchorBookmark = ds->GetBookmark();
    SetSelectionAnchor(node);
}

void TCustomuxDBGrid::BufferRangeSelect(bool forward, int steps)
{
    TDataSet *ds = LinkedDataSet();
    if (!hasOption(egoMultiSelect) || !m_dataLink->Active() || !ds || GetCount() == 0)
        return;
    BeginSelectionUpdate();
    struct EndSel { TCustomuxDBGrid *g; ~EndSel() { g->EndSelectionUpdate(); g->update(); } } endSel{this};
    ControlsOff off(ds);
    const QString current = ds->GetBookmark();
    if (m_anchorBookmark.isEmpty() || !ds->BookmarkValid(m_anchorBookmark))
        m_anchorBookmark = current;
    m_selection.clear();
    selectionChanged();
    // The new end: steps records from the current one, or the first or last.
    if (steps == 0)
        forward ? ds->Last() : ds->First();
    else
        ds->MoveBy(forward ? steps : -steps);
    const QString end = ds->GetBookmark();
    // Every record from the anchor to the end, in bookmark order.
    ds->GotoBookmark(m_anchorBookmark);
    const bool down = CompareBookmarks(end, m_anchorBookmark) >= 0;
    for (;;) {
        const QString b = ds->GetBookmark();
        if (down)
            m_selection.push_back(SelectionEntry{b, nullptr});
        else
            m_selection.insert(m_selection.begin(), SelectionEntry{b, nullptr});
        if (CompareBookmarks(b, end) == 0)
            break;
        down ? ds->Next() : ds->Prior();
        if (down ? ds->Eof() : ds->Bof())
            break;
    }
    selectionChanged();
    if (m_selection.size() == 1 && m_selection.front().bookmark.isEmpty()) {
        m_selection.clear();
        selectionChanged();
    }
}

void TCustomuxDBGrid::SelectAll()
{
    // All is every record, also those still to be loaded.
    FinishLoadingSlices();
    TDataSet *ds = LinkedDataSet();
    if (!hasOption(egoMultiSelect) || !m_dataLink->Active() || !ds || GetCount() == 0)
        return;
    BeginSelectionUpdate();
    struct EndSel { TCustomuxDBGrid *g; ~EndSel() { g->EndSelectionUpdate(); g->compareChangeNode(); } } endSel{this};
    if (IsBufferMode()) {
        {
            ControlsOff off(ds);
            const QString back = ds->GetBookmark();
            struct Back
            {
                TDataSet *ds;
                QString b;
                ~Back()
                {
                    try {
                        if (!b.isEmpty() && ds->BookmarkValid(b))
                            ds->GotoBookmark(b);
                    } catch (const std::exception &) {
                    }
                }
            } goBack{ds, back};
            m_selection.clear();
            ds->First();
            while (!ds->Eof()) {
                m_selection.push_back(SelectionEntry{ds->GetBookmark(), nullptr});
                ds->Next();
            }
            selectionChanged();
        }
        update();
        return;
    }
    if (IsPartialLoadMode()) {
        if (IsBookmarkSelection() || !(m_bofReached && m_eofReached))
            LoadPartialWindow(3, 0, IsBookmarkSelection());
        if (!IsBookmarkSelection()) {
            ClearSelection();
            TCustomuxDBTreeListControl::SelectNodes(GetItem(0), GetItem(GetCount() - 1));
        }
        return;
    }
    BeginUpdate();
    struct End { TCustomuxDBGrid *g; ~End() { g->EndUpdate(); } } end{this};
    ClearSelection();
    FullExpand();
    if (IsBookmarkSelection()) {
        m_selectAllWhileLoading = true;
        m_refreshing = true;
        struct Clear
        {
            TCustomuxDBGrid *g;
            ~Clear()
            {
                g->m_selectAllWhileLoading = false;
                g->m_refreshing = false;
            }
        } clear{this};
        RefreshNodes();
        m_selectAllWhileLoading = false;
        m_refreshing = false;
        if (!m_movingByOffset)
            FocusKeyNode();
        return;
    }
    TuxTreeListNode *first = GetFirstNode();
    if (!hasOption(egoExtMultiSelect))
        while (first && first->GetFirstChild())
            first = first->GetFirstChild();
    TuxTreeListNode *last = GetLastNode();
    while (last && last->GetLastChild())
        last = last->GetLastChild();
    TCustomuxDBTreeListControl::SelectNodes(first, last);
}

bool TCustomuxDBGrid::ConfirmDelete()
{
    if (!hasOption(egoConfirmDelete))
        return true;
    const QString text = GetSelectedCount() > 0 ? DBTreeListTexts::DeleteRecords() : DBTreeListTexts::DeleteRecord();
    return ApplicationMessageBox(text, DBTreeListTexts::Confirm(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void TCustomuxDBGrid::DeleteSelection()
{
    TDataSet *ds = LinkedDataSet();
    if (!m_dataLink->Active() || !ds)
        return;
    EndEditingSafely();
    m_internalReload = true;
    int failed = 0, total = int(m_selection.size());
    QString reason;
    {
        ControlsOff off(ds);
        QString back = ds->GetBookmark();
        if (isEditingState(ds->State())) {
            ds->Cancel();
            back = ds->GetBookmark();
        }
        struct Finally
        {
            TCustomuxDBGrid *g;
            TDataSet *ds;
            QString &back;
            ~Finally()
            {
                g->m_selection.clear();
                g->selectionChanged();
                try {
                    if (!back.isEmpty() && ds->BookmarkValid(back))
                        ds->GotoBookmark(back);
                } catch (const std::exception &) {
                }
            }
        } fin{this, ds, back};
        const bool ext = hasOption(egoExtMultiSelect);
        for (int i = int(m_selection.size()) - 1; i >= 0; --i) {
            if (i >= int(m_selection.size()))
                continue;
            const SelectionEntry entry = m_selection[size_t(i)];
            if (!IsBufferMode() && entry.node && IsGroupNode(entry.node)) {
                m_selection.erase(m_selection.begin() + i);
                --total;
                continue;
            }
            try {
                if (IsBookmarkSelection()) {
                    // A record another user removed is no reason to delete the
                    // current one in its place.
                    if (!ds->BookmarkValid(entry.bookmark))
                        throw EDatabaseError(QStringLiteral("Der markierte Datensatz existiert nicht mehr."));
                    if (CompareBookmarks(entry.bookmark, back) == 0)
                        back.clear();
                    ds->GotoBookmark(entry.bookmark);
                    ds->Delete();
                } else if (entry.node) {
                    const Variant key = gridNode(entry.node)->KeyValue;
                    if (!key.isEmpty()) {
                        if (!m_keyField || !ds->Locate(KeyField(), key))
                            throw EDatabaseError(QStringLiteral("Der markierte Datensatz existiert nicht mehr."));
                        if (ds->GetBookmark() == back)
                            back.clear();
                        ds->Delete();
                    }
                }
            } catch (const Exception &e) {
                if (!ext)
                    throw;
                if (++failed == 1)
                    reason = e.message();
            }
            if (i < int(m_selection.size()))
                m_selection.erase(m_selection.begin() + i);
        }
    }
    if (failed > 0)
        ReportError(QStringLiteral("%1 von %2 markierten Datensätzen konnten nicht gelöscht werden: %3")
                        .arg(failed)
                        .arg(total)
                        .arg(reason));
}

// ---- keeping the selection across rebuilds ---------------------------------------------------------------------

void TCustomuxDBGrid::saveSelection()
{
    if (IsBookmarkSelection()) {
        m_savedBookmarks.clear();
        for (const SelectionEntry &e : m_selection)
            if (!e.bookmark.isEmpty())
                m_savedBookmarks.push_back(e.bookmark);
        return;
    }
    m_savedBookmarks.clear();
    m_savedKeys.clear();
    if (!m_selection.empty() && m_selection.front().node) {
        for (const SelectionEntry &e : m_selection)
            if (e.node)
                m_savedKeys.push_back(gridNode(e.node)->KeyValue);
        std::sort(m_savedKeys.begin(), m_savedKeys.end(),
                  [](const Variant &a, const Variant &b) { return CompareVariants(a, b) < 0; });
    }
}

void TCustomuxDBGrid::clearSavedSelection()
{
    m_savedBookmarks.clear();
    m_savedKeys.clear();
}

bool TCustomuxDBGrid::restoreSelectionBookmark(const QString &bookmark, TuxTreeListNode *node, bool)
{
    if (bookmark.isEmpty() || m_savedBookmarks.empty())
        return false;
    unsigned low = 0, high = unsigned(m_savedBookmarks.size());
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        const int c = CompareBookmarks(m_savedBookmarks[mid], bookmark);
        if (c == 0) {
            m_savedBookmarks.erase(m_savedBookmarks.begin() + mid);
            int index = 0;
            if (FindBookmark(bookmark, index))
                m_selection[size_t(index)].node = node;
            else
                m_selection.insert(m_selection.begin() + index, SelectionEntry{bookmark, node});
            selectionChanged();
            return true;
        }
        if (c < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return false;
}

void TCustomuxDBGrid::compactSelection(bool clearNodes)
{
    for (int i = int(m_selection.size()) - 1; i >= 1; --i)
        if (m_selection[size_t(i)].bookmark == m_selection[size_t(i - 1)].bookmark)
            m_selection.erase(m_selection.begin() + i);
    if (clearNodes)
        for (SelectionEntry &e : m_selection)
            e.node = nullptr;
    selectionChanged();
}
