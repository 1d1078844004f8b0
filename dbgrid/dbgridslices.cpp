// Loading every record in slices: the first records become nodes at once,
// the rest while the application is idle, a few milliseconds at a time, so
// that a result of a million records shows its first screen at once and the
// window takes input while the rest comes. Each slice places the dataset on
// the first record not loaded yet and puts it back where it stood, with the
// controls disabled, so the focused record and the data links notice nothing.
#include "dbgrid/dbgrid.h"

#include "platform/db/dataset.h"
#include "platform/runtime/scopeguard.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

// Work per slice: short enough for a key press or a paint to wait unnoticed.
constexpr int kSliceBudgetMs = 30;
// While the dataset is being edited the slices wait this long between looks.
constexpr int kEditWaitMs = 100;

} // namespace

bool TCustomuxDBGrid::beginSlices(const std::vector<TuxTreeListNode *> *reuse) const
{
    // What the build would restore or evaluate while placing each record
    // (groups, a node filter, the saved selection and top row) needs every
    // record at once.
    return m_loadInSlices && !m_rebuildAtOnce && !reuse && m_groupColumns.empty() && !m_nodeFilterActive
           && !m_selectAllWhileLoading && m_savedKeys.empty() && m_savedBookmarks.empty();
}

int TCustomuxDBGrid::firstSliceRows()
{
    // The first screen and a few rows for the wheel: the next slice follows
    // as soon as the screen is painted. The rows the screen holds are the
    // floor, in case the grid is still to get its final height.
    const QScreen *display = screen();
    const int screenRows = display ? display->availableGeometry().height() / std::max(DefaultRowHeight(), 1) : 0;
    return std::max(EstimatedVisibleRows(), screenRows) + 8;
}

void TCustomuxDBGrid::scheduleSlice(int delayMs)
{
    if (m_sliceQueued)
        return;
    m_sliceQueued = true;
    const unsigned generation = m_sliceGeneration;
    QTimer::singleShot(delayMs, this, [this, generation] {
        m_sliceQueued = false;
        loadSlice(generation);
    });
}

void TCustomuxDBGrid::stopSlices()
{
    const bool wasLoading = m_sliceLoading;
    // A load given up leaves records without nodes.
    if (wasLoading) {
        m_nodesDataSet = nullptr;
        m_nodesPartial = true;
    }
    ++m_sliceGeneration;
    m_sliceLoading = false;
    m_sliceQueued = false;
    m_sliceTotal = -1;
    m_sliceRoots = 0;
    // A load given up (a new query, a rebuild) ends its progress too.
    if (wasLoading && OnLoadProgress)
        OnLoadProgress(*this, m_recordCount, m_recordCount, true);
}

bool TCustomuxDBGrid::loadSliceRows(TDataSet *ds, int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    m_dataChangeLock = true;
    ds->DisableControls();
    bool atEnd = false;
    {
        const auto restore = onScopeExit([&] {
            m_dataChangeLock = false;
        });
        const int recNo = ds->RecNo();
        const bool bof = ds->Bof(), eof = ds->Eof();
        const auto back = onScopeExit([&] {
            try {
                if (recNo > 0)
                    ds->setRecNo(recNo);
                if (bof && !ds->Bof())
                    ds->Prior();
                if (eof && !ds->Eof())
                    ds->Next();
            } catch (const std::exception &) {
            }
            ds->EnableControls();
        });
        // The slice's rows join the end of the row list in one bracket: the
        // scroll bars and the screen follow once, not per row.
        BeginUpdate();
        const auto endUpdate = onScopeExit([this] { EndUpdate(); });
        ds->setRecNo(m_recordCount + 1);
        // setRecNo beyond the last record stays on the last one.
        if (ds->RecNo() != m_recordCount + 1) {
            atEnd = true;
        } else {
            int accepted = 0;
            int rows = 0;
            while (!ds->Eof()) {
                addCurrentRecordNode(nullptr, accepted);
                ds->Next();
                ++m_recordCount;
                // The clock is read every few rows only.
                if (budgetMs >= 0 && (++rows & 63) == 0 && clock.elapsed() >= budgetMs)
                    break;
            }
            atEnd = ds->Eof();
        }
    }
    m_sliceRoots = GetCount();
    return atEnd;
}

void TCustomuxDBGrid::loadSlice(unsigned generation)
{
    if (generation != m_sliceGeneration || !m_sliceLoading)
        return;
    TDataSet *ds = LinkedDataSet();
    if (IsDestroying() || !IsLoadAllMode() || !m_dataLink->Active() || !ds || !ds->Active() || !m_groupColumns.empty()) {
        stopSlices();
        return;
    }
    // A record being edited, or an editor open in the grid, keeps the
    // dataset where it is; a mouse button held on the grid (sizing, a
    // pressed header) keeps its state, which a slice's update bracket would
    // end: the slices wait.
    if (ds->State() != dsBrowse || State() != tsNormal || m_dataChangeLock || UpdateLock() > 0) {
        scheduleSlice(kEditWaitMs);
        return;
    }
    // Nodes that came or went outside the load (a record inserted or
    // deleted through the grid rebuilds anyway): the load starts again.
    if (GetCount() != m_sliceRoots) {
        ClearNodes();
        LoadNodes(nullptr);
        return;
    }
    if (m_sliceTotal < 0)
        m_sliceTotal = ds->RecordCount();
    const bool atEnd = loadSliceRows(ds, kSliceBudgetMs);
    if (atEnd)
        finishSlices();
    else
        scheduleSlice(0);
    // The scroll bar follows the rows.
    UpdateScrollBars();
    if (OnLoadProgress)
        OnLoadProgress(*this, m_recordCount, std::max(m_sliceTotal, m_recordCount), atEnd);
}

void TCustomuxDBGrid::finishSlices()
{
    m_sliceLoading = false;
    ++m_sliceGeneration;
    // What a load at once does after its walk.
    BeginUpdate();
    const auto end = onScopeExit([this] { EndUpdate(); });
    finishSummaries();
    SortingChanged();
}

void TCustomuxDBGrid::FinishLoadingSlices()
{
    if (!m_sliceLoading)
        return;
    TDataSet *ds = LinkedDataSet();
    if (!ds || !ds->Active() || !IsLoadAllMode()) {
        stopSlices();
        return;
    }
    // A record being edited stays where it is: what is loaded is what there is.
    if (ds->State() != dsBrowse)
        return;
    if (GetCount() != m_sliceRoots) {
        ClearNodes();
        const bool inSlices = m_loadInSlices;
        m_loadInSlices = false;
        const auto restore = onScopeExit([&] { m_loadInSlices = inSlices; });
        LoadNodes(nullptr);
    } else {
        loadSliceRows(ds, -1);
        finishSlices();
    }
    UpdateScrollBars();
    if (OnLoadProgress)
        OnLoadProgress(*this, m_recordCount, m_recordCount, true);
}
