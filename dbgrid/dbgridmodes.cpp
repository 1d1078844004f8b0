// The data modes: buffer rows (the nodes are the data link's record buffer)
// and the partial window of records around the current one.
#include "dbgrid/dbgrid.h"
#include "dbgrid/gridparts.h"

#include "platform/db/dataset.h"
#include "platform/runtime/scopeguard.h"
#include "platform/widgets/gdiconst.h"

#include <QTimer>
#include <algorithm>

namespace {

using gridparts::isEditingState;

// Runs a step and then a closing action, also when the step raises.
template <typename Step, typename Close> void withClose(Step step, Close close)
{
    const auto closer = onScopeExit(close);
    step();
}

} // namespace

// ---- row counts and buffer rows ----------------------------------------------------------------------------------

int TCustomuxDBGrid::EstimatedVisibleRows()
{
    return GetRowsAreaRect().Height() / std::max(DefaultRowHeight(), 1) + 1;
}

void TCustomuxDBGrid::UpdateRowCount()
{
    TCustomuxDBTreeListControl::UpdateRowCount();
    if (!m_dataLink->Active())
        return;
    const int height = GetRowsAreaRect().Height();
    int rowHeight = RowLineHeight();
    if (TuxTreeListNode *n = FocusedNode() ? FocusedNode() : GetFirstNode())
        rowHeight = GetRowHeight(n, RowLineHeight(), false);
    rowHeight = std::max(rowHeight, 1);
    m_bufferFullRows = std::max(1, height / rowHeight);
    m_bufferRows = std::max(1, (height + rowHeight - 1) / rowHeight);
    SyncBufferRows();
}

void TCustomuxDBGrid::Resize()
{
    TCustomuxDBTreeListControl::Resize();
    if (IsBufferMode() && m_dataLink->Active())
        UpdateRowCount();
}

void TCustomuxDBGrid::SyncBufferRows()
{
    if (!IsBufferMode() || m_scrollGuard || IsDestroying())
        return;
    m_scrollGuard = true;
    struct Guard { bool &g; ~Guard() { g = false; } } guard{m_scrollGuard};
    TDataSet *ds = LinkedDataSet();
    const bool active = m_dataLink->Active() && ds && ds->Active();
    if (active && m_dataLink->BufferCount() != m_bufferFullRows)
        m_dataLink->setBufferCount(m_bufferFullRows);
    // Without records (or without a dataset) one empty row stays.
    const int wanted = active ? std::max(1, m_dataLink->RecordCount()) : 1;
    if (GetCount() != wanted) {
        BeginUpdate();
        withClose(
            [&] {
                while (GetCount() < wanted)
                    Add();
                while (GetCount() > wanted)
                    delete GetItem(GetCount() - 1);
            },
            [&] { UnlockUpdate(); });
        update();
    }
    if (active) {
        SyncFocusToRecord();
        // The thumb follows the rows shown (their place changes with every move).
        UpdateScrollBars();
    }
}

void TCustomuxDBGrid::BeginBufferAccess(TuxTreeListNode *node)
{
    if (m_bufferAccessDepth++ == 0) {
        m_savedActiveRecord = m_dataLink->ActiveRecord();
        const int index = node ? node->GetIndex() : 0;
        if (index >= 0 && index < m_dataLink->RecordCount())
            m_dataLink->setActiveRecord(index);
    }
}

void TCustomuxDBGrid::EndBufferAccess()
{
    if (m_bufferAccessDepth > 0 && --m_bufferAccessDepth == 0 && m_dataLink->RecordCount() > m_savedActiveRecord)
        m_dataLink->setActiveRecord(m_savedActiveRecord);
}

QString TCustomuxDBGrid::GetNodeString(TuxTreeListNode *node, int column)
{
    if (IsBufferMode() && m_dataLink->Active() && node && !node->Parent()) {
        if (node->GetIndex() >= m_dataLink->RecordCount())
            return QString();
        TuxDBTreeListColumn *c = DBColumn(column);
        QString text;
        BeginBufferAccess(node);
        withClose(
            [&] {
                if (c && c->Field())
                    text = c->ValueToText(Variant(c->Field()->DisplayText()));
                if (c && c->OnGetText)
                    c->OnGetText(*c, node, text);
            },
            [&] { EndBufferAccess(); });
        return text;
    }
    if (IsGroupNode(node) && !IsBufferMode())
        return GroupRowText(node);
    QString text = TCustomuxDBTreeListControl::GetNodeString(node, column);
    if (TuxDBTreeListColumn *c = DBColumn(column); c && c->OnGetText)
        c->OnGetText(*c, node, text);
    return text;
}

Variant TCustomuxDBGrid::GetNodeValue(TuxTreeListNode *node, int column)
{
    if (IsBufferMode()) {
        TuxDBTreeListColumn *c = DBColumn(column);
        if (!m_dataLink->Active() || !c || !c->Field() || !node || node->GetIndex() >= m_dataLink->RecordCount())
            return Variant::Null();
        Variant v;
        BeginBufferAccess(node);
        withClose([&] { v = c->Field()->Value(); }, [&] { EndBufferAccess(); });
        return v;
    }
    if (auto *n = dynamic_cast<TuxDBGridNode *>(node); n && IsGroupNode(node))
        return n->GroupValue();
    if (auto *n = dynamic_cast<TuxDBTreeListControlNode *>(node)) {
        const TNodeVariantData d = n->GetVariantData(column);
        if (d.AssignedValues & nvdValue)
            return d.Value;
    }
    return Variant(TCustomuxDBTreeListControl::GetNodeString(node, column));
}

QString TCustomuxDBGrid::GetPreviewText(TuxTreeListNode *node)
{
    if (!IsBufferMode() || !m_dataLink->Active() || !node || node->GetIndex() >= m_dataLink->RecordCount())
        return TCustomuxDBTreeListControl::GetPreviewText(node);
    QString text;
    if (PreviewField()) {
        BeginBufferAccess(node);
        withClose(
            [&] {
                try {
                    text = previewTextOf(PreviewField());
                } catch (const std::exception &) {
                }
            },
            [&] { EndBufferAccess(); });
    }
    if (OnGetPreviewText)
        OnGetPreviewText(*this, node, text);
    return text;
}

bool TCustomuxDBGrid::KeepScrollBars() const
{
    return TCustomuxDBTreeListControl::KeepScrollBars() || (HasVertScrollBar() && IsBufferMode());
}

void TCustomuxDBGrid::GetVertScrollInfo(int &min, int &max, int &page, int &pos)
{
    if (!IsBufferMode()) {
        TCustomuxDBTreeListControl::GetVertScrollInfo(min, max, page, pos);
        return;
    }
    min = 0;
    max = 4;
    page = 0;
    pos = 0;
    TDataSet *ds = LinkedDataSet();
    if (!m_dataLink->Active() || !ds || !ds->Active())
        return;
    if (!ds->IsSequenced()) {
        pos = ds->Bof() ? 0 : (ds->Eof() ? 4 : 2);
        return;
    }
    min = 1;
    page = m_bufferFullRows;
    if (ds->State() < dsInsert) {
        try {
            const int recNo = ds->RecNo();
            if (recNo != -1)
                pos = recNo;
        } catch (const std::exception &) {
        }
    }
    if (m_recordCountReady && isRecordCountCurrent()) {
        max = ds->RecordCount() + page - 1;
        return;
    }
    // Until the count is in: the records up to the end of the buffer, and a
    // page more while the dataset has not shown its end.
    const int buffered = std::max(pos, 1) - m_dataLink->ActiveRecord() - 1 + m_dataLink->RecordCount();
    max = std::max(buffered, pos) + (ds->Eof() ? 0 : page) + page - 1;
    queueRecordCount();
}

bool TCustomuxDBGrid::isRecordCountCurrent() const
{
    // Moving through the rows leaves the version; posts, deletes and new
    // statements change it. A change of rows after the count asks for a new
    // one, made when the program is idle.
    const TDataSet *ds = LinkedDataSet();
    return ds && ds->DataVersion() == m_recordCountVersion;
}

void TCustomuxDBGrid::queueRecordCount()
{
    if (m_recordCountQueued)
        return;
    m_recordCountQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_recordCountQueued = false;
        TDataSet *ds = LinkedDataSet();
        if (IsDestroying() || !IsBufferMode() || !m_dataLink->Active() || !ds || !ds->Active())
            return;
        ds->RecordCount();   // the one count that may take its time
        m_recordCountReady = true;
        m_recordCountVersion = ds->DataVersion();
        UpdateScrollBars();
    });
}

void TCustomuxDBGrid::WMVScroll(int code, int pos)
{
    if (!IsBufferMode()) {
        TCustomuxDBTreeListControl::WMVScroll(code, pos);
        return;
    }
    TDataSet *ds = LinkedDataSet();
    if (!isEnabled() || !m_dataLink->Active() || !ds)
        return;
    EndEditingSafely();
    const int n = m_bufferFullRows;
    switch (code) {
    case SB_LINEUP: ds->MoveBy(-(m_dataLink->ActiveRecord() + 1)); break;
    case SB_LINEDOWN: ds->MoveBy(m_dataLink->RecordCount() - m_dataLink->ActiveRecord()); break;
    case SB_PAGEUP: ds->MoveBy(-n); break;
    case SB_PAGEDOWN: ds->MoveBy(n); break;
    case SB_THUMBPOSITION:
        if (!ds->IsSequenced()) {
            if (pos == 0)
                ds->First();
            else if (pos == 1)
                ds->MoveBy(-n);
            else if (pos == 3)
                ds->MoveBy(n);
            else if (pos == 4)
                ds->Last();
        } else if (pos <= 1) {
            ds->First();
        } else if (pos >= ds->RecordCount()) {
            ds->Last();
        } else {
            ds->setRecNo(pos);
        }
        break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    default: break;
    }
}

void TCustomuxDBGrid::MouseWheelScroll(bool up, int lines)
{
    if (!IsBufferMode()) {
        TCustomuxDBTreeListControl::MouseWheelScroll(up, lines);
        return;
    }
    ScrollBufferRows(up ? -lines : lines);
}

void TCustomuxDBGrid::ScrollBufferRows(int lines)
{
    TDataSet *ds = LinkedDataSet();
    if (!ds || !m_dataLink->Active() || !ds->Active() || lines == 0)
        return;
    EndEditingSafely();
    // The rows scroll as far as the data goes: the current record moves to the
    // row that comes into view at the far edge, which scrolls the buffer, and
    // back to where it was while that is still in view (else it stays at the
    // near edge).
    const int rows = m_dataLink->RecordCount();
    const int row = m_dataLink->ActiveRecord();
    if (lines > 0) {
        const int moved = ds->MoveBy(rows - 1 - row + lines);
        const int now = m_dataLink->ActiveRecord();
        ds->MoveBy(-std::min(moved, now));
    } else {
        const int moved = -ds->MoveBy(lines - row);
        const int now = m_dataLink->ActiveRecord();
        ds->MoveBy(std::min(moved, m_dataLink->RecordCount() - 1 - now));
    }
}

// ---- position queries ------------------------------------------------------------------------------------------

bool TCustomuxDBGrid::GridIsBOF() const
{
    TDataSet *ds = LinkedDataSet();
    if (IsBufferMode() && m_dataLink->Active())
        return !ds || ds->Bof();
    if (IsPartialLoadMode())
        return m_bofReached && IsBOF();
    return IsBOF();
}

bool TCustomuxDBGrid::GridIsEOF() const
{
    TDataSet *ds = LinkedDataSet();
    if (IsBufferMode() && m_dataLink->Active())
        return !ds || ds->Eof();
    if (IsPartialLoadMode())
        return m_eofReached && IsEOF();
    return IsEOF();
}

bool TCustomuxDBGrid::IsFirstNode(const TuxTreeListNode *node) const
{
    if (IsBufferMode() && m_dataLink->Active())
        return LinkedDataSet()->Bof();
    const bool answer = TCustomuxDBTreeListControl::IsFirstNode(node);
    return IsPartialLoadMode() ? answer && m_bofReached : answer;
}

bool TCustomuxDBGrid::IsLastNode(const TuxTreeListNode *node) const
{
    if (IsBufferMode() && m_dataLink->Active())
        return LinkedDataSet()->Eof();
    const bool answer = TCustomuxDBTreeListControl::IsLastNode(node);
    return IsPartialLoadMode() ? answer && m_eofReached : answer;
}

TuxTreeListNode *TCustomuxDBGrid::GetRelativeNode(TuxTreeListNode *node, int kind, bool flag)
{
    if (IsAllRecordsLoaded())
        return TCustomuxDBTreeListControl::GetRelativeNode(node, kind, flag);
    TDataSet *ds = LinkedDataSet();
    if (!ds)
        return nullptr;
    switch (kind) {
    case 0: ds->First(); break;
    case 1:
        ds->Prior();
        if (ds->Bof())
            return nullptr;
        break;
    case 2:
        ds->Next();
        if (ds->Eof())
            return nullptr;
        break;
    case 3: ds->Last(); break;
    default: return nullptr;
    }
    return FocusedNode();
}

void TCustomuxDBGrid::ChangeTopVisibleNode(TuxTreeListNode *node)
{
    TCustomuxDBTreeListControl::ChangeTopVisibleNode(node);
    if (!IsPartialLoadMode() || m_partialDepth > 0 || !node || UpdateLock() > 0)
        return;
    const int e = EstimatedVisibleRows();
    const int c = GetAbsoluteCount();
    const int index = GetAbsoluteIndex(node);
    if (!m_bofReached && index <= e)
        LoadPartialWindow(2, 0, false);
    else if (!m_eofReached && index >= c - 2 * e)
        LoadPartialWindow(1, 0, false);
}

void TCustomuxDBGrid::Scroll(int distance)
{
    // The platform's data link counts a move towards EOF as a positive
    // distance: distance is the number of records the dataset moved forward.
    if (IsBufferMode()) {
        SyncBufferRows();
        update();
    } else if (IsPartialLoadMode() && distance != 0 && GetCount() > 0 && !m_dataChangeLock) {
        const int focused = std::max(GetFocusedAbsoluteIndex(), 0);
        const int last = GetAbsoluteCount() - 1;
        saveSelection();
        withClose(
            [&] {
                if (last - focused < distance)
                    LoadPartialWindow(0, 2, false);
                else if (0 - focused > distance)
                    LoadPartialWindow(0, 1, false);
            },
            [&] { clearSavedSelection(); });
    }
    if (!IsBufferMode())
        SyncFocusToRecord();
    if (hasOption(egoSyncSelection))
        SyncSelectionToFocusedNode();
    compareChangeNode();
}

// ---- the partial window -----------------------------------------------------------------------------------------

void TCustomuxDBGrid::restoreBufferPosition(TDataSet *ds, int remembered)
{
    const int current = ds->ActiveRecord();
    const int count = ds->BufferRecordCount();
    if (remembered < current) {
        ds->MoveBy(count - remembered - 1);
        ds->MoveBy(remembered - count + 1);
    } else if (remembered > current) {
        ds->MoveBy(-remembered);
        ds->MoveBy(remembered);
    }
}

void TCustomuxDBGrid::fillPartialNode(TuxDBGridNode *node, int counter, bool atFront, int mode, bool keepSelection,
                                      const QString &low, const QString &high)
{
    TDataSet *ds = LinkedDataSet();
    node->SetGroupValue(Variant::Null());
    RefreshNodeData(node);
    node->RecordIndex = counter;
    const QString bookmark = ds->GetBookmark();
    if (!m_savedBookmarks.empty())
        restoreSelectionBookmark(bookmark, node, atFront);
    if (keepSelection && IsBookmarkSelection()) {
        bool select = false;
        if (mode == 3)
            select = true;
        else if (!low.isEmpty() && !high.isEmpty())
            select = CompareBookmarks(bookmark, low) >= 0 && CompareBookmarks(bookmark, high) <= 0;
        bool allow = true;
        if (select && OnCanNodeSelected)
            OnCanNodeSelected(*this, node, allow);
        int index = 0;
        if (select && allow && !FindBookmark(bookmark, index)) {
            m_selection.insert(m_selection.begin() + index, SelectionEntry{bookmark, node});
            selectionChanged();
        }
    }
    if (!m_anchorBookmark.isEmpty() && bookmark == m_anchorBookmark)
        SetSelectionAnchor(node);
    DoRefreshNodeData(node);
}

void TCustomuxDBGrid::LoadPartialWindow(int mode, int scrollMode, bool keepSelection)
{
    TDataSet *ds = LinkedDataSet();
    if (!ds || !ds->Active())
        return;
    m_dataChangeLock = true;
    ++m_partialDepth;
    resolveKeyField();
    const int w = std::max(5 * EstimatedVisibleRows(), PartialLoadBufferCount);
    BeginUpdate();
    ds->DisableControls();
    QString bookmark;
    bool bof = false, eof = false;
    int activeRecord = 0;
    auto close = [&] {
        try {
            if (!bookmark.isEmpty() && ds->BookmarkValid(bookmark))
                ds->GotoBookmark(bookmark);
            restoreBufferPosition(ds, activeRecord);
            if (bof && !ds->Bof())
                ds->Prior();
            if (eof && !ds->Eof())
                ds->Next();
        } catch (const std::exception &) {
        }
        ds->EnableControls();
        EndUpdate();
    };
    int distance = 0;
    withClose(
        [&] {
            if (isEditingState(ds->State()))
                ds->Cancel();
            bookmark = ds->GetBookmark();
            bof = ds->Bof();
            eof = ds->Eof();
            activeRecord = ds->ActiveRecord();
            m_dataLink->setBufferCount(1);
            auto newNode = [&](bool atFront) {
                TuxTreeListNode *n = atFront && GetCount() > 0 ? Insert(GetItem(0)) : Add();
                return static_cast<TuxDBGridNode *>(n);
            };
            auto recordIndexOf = [](TuxTreeListNode *n) { return n ? static_cast<TuxDBGridNode *>(n)->RecordIndex : 0; };
            if (mode == 1) {
                if (GetCount() == 0)
                    return;
                const int focused = recordIndexOf(FocusedNode());
                const int last = recordIndexOf(GetItem(GetCount() - 1));
                ds->MoveBy(last + 1 - focused);
                int counter = last + 1;
                for (int added = 0; added < w && !ds->Eof(); ++added) {
                    fillPartialNode(newNode(false), counter++, false, mode, keepSelection, {}, {});
                    ds->Next();
                }
                m_eofReached = ds->Eof();
                return;
            }
            if (mode == 2) {
                if (GetCount() == 0)
                    return;
                const int focused = recordIndexOf(FocusedNode());
                int counter = recordIndexOf(GetItem(0)) - 1;
                ds->MoveBy(counter - focused);
                for (int added = 0; added < w && !ds->Bof(); ++added) {
                    fillPartialNode(newNode(true), counter--, true, mode, keepSelection, {}, {});
                    ds->Prior();
                }
                m_bofReached = ds->Bof();
                return;
            }
            // Rebuild (modes 0 and 3).
            if (FocusedNode() && TopVisibleNode())
                distance = std::max(0, GetFocusedAbsoluteIndex() - GetTopIndex());
            ClearNodes();
            if (ds->Bof() && ds->Eof()) {
                m_bofReached = m_eofReached = true;
                return;
            }
            if (mode == 3) {
                m_savedBookmarks.clear();
                int counter = 0;
                ds->First();
                while (!ds->Eof()) {
                    fillPartialNode(newNode(false), counter++, false, mode, keepSelection, {}, {});
                    ds->Next();
                }
                m_bofReached = m_eofReached = true;
            } else {
                const QString current = ds->GetBookmark();
                QString low, high;
                if (!m_savedBookmarks.empty()) {
                    low = m_savedBookmarks.front();
                    high = m_savedBookmarks.back();
                }
                auto widen = [&](const QString &b) {
                    if (b.isEmpty())
                        return;
                    if (low.isEmpty() || CompareBookmarks(b, low) < 0)
                        low = b;
                    if (high.isEmpty() || CompareBookmarks(b, high) > 0)
                        high = b;
                };
                widen(current);
                QString selLow, selHigh;
                if (keepSelection) {
                    selLow = m_anchorBookmark.isEmpty() ? current : m_anchorBookmark;
                    selHigh = current;
                    if (CompareBookmarks(selLow, selHigh) > 0)
                        std::swap(selLow, selHigh);
                    widen(selLow);
                    widen(selHigh);
                }
                const int h = w / 2;
                int counter = h - 1;
                for (;;) {
                    if (counter < 0 && (low.isEmpty() || CompareBookmarks(ds->GetBookmark(), low) < 0))
                        break;
                    fillPartialNode(newNode(true), counter, true, mode, keepSelection, selLow, selHigh);
                    ds->Prior();
                    if (ds->Bof())
                        break;
                    --counter;
                }
                m_bofReached = ds->Bof();
                ds->MoveBy(h - counter);
                counter = h;
                int e = std::max(w, w + h - GetCount());
                while (!ds->Eof()) {
                    if (counter >= e) {
                        const QString b = ds->GetBookmark();
                        if (high.isEmpty() || CompareBookmarks(b, high) > 0)
                            break;
                        if (CompareBookmarks(b, high) == 0)
                            e = counter + w / 2;
                    }
                    fillPartialNode(newNode(false), counter++, false, mode, keepSelection, selLow, selHigh);
                    ds->Next();
                }
                m_eofReached = ds->Eof();
                if (IsBookmarkSelection())
                    compactSelection(false);
            }
        },
        [&] {
            close();
            --m_partialDepth;
            m_dataChangeLock = false;
        });
    // The first node made (the current record in mode 0) is the focused and
    // top row; the top row then moves by the scroll mode.
    if ((mode == 0 || mode == 3) && FocusedNode()) {
        ++m_partialDepth;
        withClose(
            [&] {
                const int index = GetAbsoluteIndex(FocusedNode());
                const int offset = scrollMode == 0 ? distance : (scrollMode == 1 ? 0 : FullVisibleRowCount() - 1);
                SetTopIndex(std::max(index - offset, 0));
            },
            [&] { --m_partialDepth; });
    }
    if (mode == 3)
        SyncFocusToRecord();
}
