#pragma once
// The tree list's internal state: what the control keeps for itself and no
// descendant or user of the class needs to see. Included only by the
// control's own source files.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlflatrows.h"

#include "platform/widgets/clock.h"
#include "platform/widgets/controldrag.h"
#include "platform/widgets/dragpicture.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/wintypes.h"

#include <functional>
#include <memory>
#include <QPointer>

#include <QString>
#include <utility>
#include <vector>

class TOverlay;
class TCustomizeForm;
class TuxContainerHintWindow;
class QWidget;

// A timer of one control on the control's clock: stopped when restarted,
// when stopped and when the owner goes away.
struct TuxControlTimer
{
    TClock *clock = nullptr;
    int handle = -1;
    void Start(TClock &c, int ms, std::function<void()> fire)
    {
        Stop();
        clock = &c;
        handle = c.StartTimer(ms, std::move(fire));
    }
    void Stop()
    {
        if (handle > 0 && clock)
            clock->StopTimer(handle);
        handle = -1;
    }
    bool Running() const { return handle > 0; }
    ~TuxControlTimer() { Stop(); }
};

struct TCustomuxTreeList::Impl
{
    // The layout record of the areas, bands and headers, kept until the
    // layout changes, the view scrolls sideways or the client is resized; the
    // rows are filled in on each use from the top visible node.
    TuxTreeListDrawInfo layout;
    bool layoutValid = false;
    int layoutLeftCoord = 0;
    TRect layoutClient;
    TRect layoutIndRect;

    bool mouseSelect1 = false, mouseSelect2 = false, mouseSelect3 = false;
    // The flat list of displayed rows. It is filled on first use after
    // BuildFlatLists asked for it, and then kept up to date by the changed
    // range when nodes are added, deleted, expanded or collapsed.
    TuxFlatRows rows;
    // Nodes were added, deleted, expanded or collapsed inside an update
    // bracket: the row list no longer matches the tree.
    bool rowsStale = false;
    // A relayout that keeps a row list still matching the tree.
    bool keepRows = false;
    // Nodes a clearing took off, not freed yet, and whether their release is
    // queued on the event loop (tlcleared.cpp).
    std::vector<TuxTreeListNode *> clearedNodes;
    bool clearedQueued = false;
    bool flatWanted = false;
    // Generation of the cached row heights (TuxTreeListNode::CachedRowGeneration).
    uint32_t rowGeneration = 1;
    // The relayout at the end of an update bracket fills a rebuilt row list at once.
    bool fillRowsNow = false;
    bool flatBuilt = false;
    bool flatValid = false;
    TuxTreeListNode *pendingNode = nullptr;
    bool pendingRemoved = false;
    bool pendingDisplayed = false;
    int flatLock = 0;
    int selectionUpdate = 0;
    int selectionCountAtStart = 0;
    bool clearing = false;
    int focusedColumn = -1;
    int focusedAbsoluteColumnCache = -1;
    TuxTreeListNode *boundNode = nullptr;
    int boundColumn = -1;
    int editBeganColumn = -1;
    bool hidingEditor = false;
    int digitWidth = 7;
    // What RecalcMetrics measured of its fonts, kept while they stay the
    // same: it runs on every layout change.
    struct FontMetricsMemo
    {
        TFontFace band, header, font, preview;
        int bandHeight = 0, headerHeight = 0, textHeight = 0, digitWidth = 0, previewHeight = 0;
        bool valid = false;
        int measures = 0;
    } fontMetrics;
    int scrollBarsUpdating = 0;
    int scrollBarWrites = 0;
    int dragArrowsHeight = 0;
    TPoint dragImageHotSpot, dragImagePos;
    TOverlay *feedbackLayer = nullptr;
    // The drag image is drawn on the overlay while the pointer is inside the
    // client area, and in a picture window following it outside.
    bool dragImageInside = true;
    std::unique_ptr<TDragPicture> dragPicture;

    // Selection: a Shift+arrow extension is under way.
    bool rangeExtending = false;
    // Auto search.
    bool searching = false;
    int searchColumn = -1;
    QString searchText;
    // The shift state of the last KeyDown, for the KeyPress that follows it.
    TShiftState keyShift;

    // Mouse: what is pressed, where the press began and the sizing start.
    int pressedBand = -1;
    int pressedColumn = -1;
    TPoint mouseDownPoint;
    int sizingStart = 0;
    int sizingLimitLow = 0, sizingLimitHigh = 0;
    int sizingItemLeft = 0;
    TuxTreeListNode *sizingNode = nullptr;
    bool hadFocusAtPress = false;
    // The control's own timers on its clock; -1 when not running.
    int clickEditTimer = -1;
    int mouseScrollTimer = -1;
    bool mouseScrollUp = false;
    TCustomuxTreeList::TuxTreeListHotTrackInfo hotTrack;

    // Header and band dragging: what is dragged (a column, a band by its
    // absolute index), whether it came from the customize box, the drop
    // place found last and the cursor shown.
    int dragBand = -1;
    int dragColumn = -1;
    bool dragFromCustomize = false;
    TCustomuxTreeList::TuxHeaderPosInfo dropInfo;
    TCursor dragCursor = 0;
    TPoint lastDragPoint;
    // Scrolling sideways near the edges while dragging (100 ms, 32 pixels).
    TuxControlTimer autoScroll;
    bool autoScrollLeft = false;
    // Node dragging: scrolling near the rows' edges and opening a node the
    // pointer rests on.
    TuxControlTimer nodeScroll;
    int nodeScrollDirection = 0;     // 1 up, 2 down, 3 left, 4 right
    TuxControlTimer expandOnDrag;
    TuxTreeListNode *expandNode = nullptr;
    TuxTreeListNode *dragTargetNode = nullptr;
    bool nodeDragPending = false;
    QImage nodeDragImage;
    // The drag of this control's nodes to a control of the program, and the
    // source of a drag now over this control (this control or another).
    std::unique_ptr<TControlDrag> controlDrag;
    TObject *dragSourceOver = nullptr;
    // The customize box and what it remembers between openings.
    QPointer<TCustomizeForm> customizeForm;
    TPoint customizePos{-1000, -1000};
    int customizeBandItem = -1, customizeHeaderItem = -1;
    // Full-scroll mode.
    bool fullScrolling = false;
    bool fullScrollMoved = false;
    TPoint fullScrollOrigin;
    int fullScrollDirection = 0, fullScrollSpeed = 0, fullScrollTicks = 0;
    TuxControlTimer fullScrollTimer;
    QPointer<QWidget> fullScrollWindow;
    // The cursor last shown by the mouse handling.
    TCursor shownCursor = 0;
    // The status button's hint: delay and duration timers, the window.
    TuxControlTimer statusHintDelay, statusHintDuration;
    QPointer<TuxContainerHintWindow> statusHint;
    // The node images and the state images, and the links that watch them.
    TImageList *images = nullptr;
    TImageList *stateImages = nullptr;
    TChangeLink imagesLink, stateImagesLink;
};
