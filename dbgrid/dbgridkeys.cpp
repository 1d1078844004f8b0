// The grid's keys in front of the tree list's: deleting, cancelling and
// appending at the ends of the data, inserting, the ends of the dataset and
// shifted range selection in buffer mode, and group-row expansion.
#include "dbgrid/dbgrid.h"
#include "dbgrid/gridparts.h"
#include "dbgrid/gridfilterpopup.h"

#include "platform/db/dataset.h"
#include "platform/widgets/gdiconst.h"

namespace {

using gridparts::gridNode;

using gridparts::isEditingState;

} // namespace

void TCustomuxDBGrid::KeyDown(Word &key, TShiftState shift)
{
    if (IsFilterDropDownShown()) {
        // The keys that close the list leave no character behind.
        if (key == VK_RETURN || key == VK_ESCAPE || key == VK_F4)
            RemovePendingKeyPress();
        FilterPopup()->HandleGridKey(key, shift);
        return;
    }
    BeginSelectionUpdate();
    SuppressRepaint = true;
    struct End
    {
        TCustomuxDBGrid *g;
        ~End()
        {
            g->SuppressRepaint = false;
            g->EndSelectionUpdate();
            g->compareChangeNode();
        }
    } end{this};
    if (OnKeyDown) {
        OnKeyDown(*this, key, shift);
        if (!key)
            return;
    }
    auto handOver = [&] { TCustomuxDBTreeListControl::KeyDown(key, shift); };
    TDataSet *ds = LinkedDataSet();
    const bool ctrl = shift.Contains(ssCtrl), withShift = shift.Contains(ssShift);
    if (IsPartialLoadMode() && withShift && !SelectionAnchor() && m_dataLink->Active())
        SetSelectionAnchorNode(FocusedNode());
    if (!m_dataLink->Active() || !ds || !ds->Active()) {
        handOver();
        return;
    }
    TuxTreeListNode *focused = FocusedNode();
    if (key == VK_DELETE && ctrl && !IsNewItemRowActive() && hasOption(egoCanDelete) && hasOption(egoCanNavigation)
        && !IsReadOnly() && focused && !IsGroupNode(focused)) {
        if (ds->IsEmpty() || !ds->CanModify() || !ConfirmDelete())
            return;
        if (GetSelectedCount() == 0)
            gridNode(focused)->DeleteRecord();
        else
            DeleteSelection();
        return;
    }
    if (key == VK_ESCAPE) {
        m_dataLink->Reset();
        handOver();
        return;
    }
    const bool editable = ds->CanModify() && hasOption(egoEditing) && !hasOption(egoRowSelect);
    const bool untouchedInsert = ds->State() == dsInsert && !ds->Modified() && !m_dataLink->Modified;
    auto clearSingleSelection = [&] {
        if (GetSelectedCount() == 1)
            ClearSelection();
    };
    if (IsBufferMode()) {
        if ((key == VK_HOME || key == VK_END) && !withShift && (hasOption(egoRowSelect) || ctrl)) {
            key == VK_END ? ds->Last() : ds->First();
            if (!ctrl) {
                ClearSelection();
                SetNodeSelected(FocusedNode(), true);
            }
            return;
        }
        if (hasOption(egoMultiSelect) && withShift
            && (key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END)) {
            const int full = m_bufferFullRows;
            const int index = FocusedNode() ? FocusedNode()->GetIndex() : 0;
            int n = 0;
            if (key == VK_PRIOR)
                n = std::max(1, index == 0 ? full - 1 : index);
            else if (key == VK_NEXT)
                n = std::max(1, index == GetCount() - 1 ? full - 1 : GetCount() - 1 - index);
            BufferRangeSelect(key == VK_NEXT || key == VK_END, n);
            return;
        }
        if (key == VK_UP) {
            if (editable && untouchedInsert && ds->Eof())
                ds->Cancel();
            else
                ds->Prior();
            return;
        }
        if (key == VK_DOWN) {
            if (editable && untouchedInsert) {
                if (!ds->Eof())
                    ds->Cancel();
                return;
            }
            const bool wasEof = ds->Eof() || ds->RecNo() == ds->RecordCount();
            ds->Next();
            if (editable && hasOption(egoCanAppend) && hasOption(egoCanInsert) && wasEof) {
                clearSingleSelection();
                ds->Append();
            }
            return;
        }
        if (key == VK_PRIOR || key == VK_NEXT) {
            ds->MoveBy(key == VK_NEXT ? m_bufferFullRows : -m_bufferFullRows);
            return;
        }
        if (key == VK_INSERT && !ctrl && editable && hasOption(egoCanInsert) && hasOption(egoCanNavigation)) {
            ClearSelection();
            ds->Insert();
        }
        handOver();
        return;
    }
    if (!hasOption(egoRowSelect) && !IsNewItemRowActive() && focused && IsGroupNode(focused)) {
        if (key == VK_LEFT && focused->Expanded())
            focused->Collapse(false);
        else if (key == VK_RIGHT && !focused->Expanded())
            focused->Expand(false);
    }
    if (key == VK_INSERT && !ctrl && editable && hasOption(egoCanInsert) && hasOption(egoCanNavigation)) {
        EndEditingAndFocus();
        ClearSelection();
        ds->Insert();
        ShowEditor();
        return;
    }
    if (key == VK_UP && isEditingState(ds->State())) {
        if (untouchedInsert && ds->Eof()) {
            ds->Cancel();
            SetFocusedAbsoluteIndex(GetAbsoluteCount() - 1);
            return;
        }
        if (GetFocusedAbsoluteIndex() == 0)
            ds->Post();
    }
    if (key == VK_DOWN && focused && GetFocusedAbsoluteIndex() == GetAbsoluteCount() - 1) {
        if (untouchedInsert)
            return;
        if (hasOption(egoCanAppend) && ds->CanModify() && hasOption(egoCanInsert) && hasOption(egoCanNavigation)) {
            clearSingleSelection();
            ds->Append();
            return;
        }
        if (isEditingState(ds->State()))
            ds->Post();
    }
    if (hasOption(egoRowSelect) && (key == VK_LEFT || key == VK_RIGHT) && focused && !IsGroupNode(focused)) {
        WMHScroll(key == VK_LEFT ? SB_LINELEFT : SB_LINERIGHT, 0);
        key = 0;
        return;
    }
    handOver();
}
