#pragma once
// The state of a command drag while customizing: where a drop would go and
// the insertion mark shown there (TuxBarManager::DragCommand).
#include "bars/barmanager.h"
#include "platform/widgets/overlay.h"
#include <QPointer>

class TuxBarItemControl;

// Where a drop would go, and the insertion mark shown there.
class TCommandDrop
{
public:
    TPoint start;
    TPoint last;
    bool moved = false;
    bool ctrl = false;
    bool cursorSet = false;
    TCustomuxBarControl *target = nullptr;
    TuxBarItemControl *control = nullptr;
    bool inGap = false, before = false, vertical = false;
    QPointer<TOverlay> mark;
    TRect markRect;

    void hideMark()
    {
        if (mark)
            mark->HideOverlay();
    }
    ~TCommandDrop() { delete mark.data(); }
};

