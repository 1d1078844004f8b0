#pragma once
// The tree list's internal state: what the control keeps for itself and no
// descendant or user of the class needs to see. Included only by the
// control's own source files.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlflatrows.h"

#include "platform/widgets/wintypes.h"

#include <QString>
#include <utility>
#include <vector>

class TOverlay;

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
    bool flatWanted = false;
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
    int scrollBarsUpdating = 0;
    int scrollBarWrites = 0;
    int dragArrowsHeight = 0;
    TPoint dragImageHotSpot, dragImagePos;
    TOverlay *feedbackLayer = nullptr;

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
    bool hadFocusAtPress = false;
    // The control's own timers on its clock; -1 when not running.
    int clickEditTimer = -1;
    int mouseScrollTimer = -1;
    bool mouseScrollUp = false;
    TCustomuxTreeList::TuxTreeListHotTrackInfo hotTrack;
};
