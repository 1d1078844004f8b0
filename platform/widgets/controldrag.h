#pragma once
// TControlDrag: dragging something from one of this program's controls onto
// another one (or onto a place in the same control).
//
// The source creates the object when its drag starts and feeds it the
// pointer: Move on every mouse move, Finish at the release (or when its own
// state is cancelled). The target is the control under the pointer (the source
// itself while the pointer is inside its client area); it hears DragOver with
// dsDragEnter, then dsDragMove on every move, and dsDragLeave when the pointer
// goes elsewhere or the drag ends, and answers whether it would take a drop.
// While the drag runs the cursor is the source's drag cursor over a target that
// accepts and crNoDrop elsewhere; Esc in any window cancels the drag.
//
// Finish does not deliver the drop: the source first ends its own drag state,
// then hands the drop to the target with DragDrop.
#include "platform/widgets/control.h"
#include <QPointer>
#include <functional>
#include <memory>

struct TDropPlace
{
    QPointer<TCustomControl> Target;   // nullptr: no control of ours, or cancelled
    TPoint Point;                      // in the target's client coordinates
    bool Accepted = false;             // the target takes the drop
};

class TControlDrag
{
public:
    explicit TControlDrag(TCustomControl *source);
    // A drag still running is cancelled (without OnCancel).
    ~TControlDrag();
    TControlDrag(const TControlDrag &) = delete;
    TControlDrag &operator=(const TControlDrag &) = delete;

    TCustomControl *Source() const { return m_source; }
    // The control under the pointer at the last move (nullptr: none of ours).
    TCustomControl *Target() const { return m_target; }
    // The target's answer at the last move.
    bool Accepted() const { return m_accepted; }
    bool Active() const { return m_active; }
    // The cursor shown over a target that accepts.
    TCursor DragCursor = crDrag;
    // The cursor shown now.
    TCursor CurrentCursor() const { return m_cursor; }

    // The pointer moved to a screen point.
    void Move(TPoint screenPt);
    // Ends the drag at a screen point. With drop the pointer moves there once
    // more and the answer of the target decides; the target hears leave in any
    // case. Answers where a drop goes (Accepted) and ends the drag.
    TDropPlace Finish(TPoint screenPt, bool drop);
    // Ends the drag without a drop; runs OnCancel when it was running.
    void Cancel();
    // The drag was cancelled by Esc or Cancel: the source ends its own state.
    std::function<void()> OnCancel;

    // The running drag of the process (nullptr when none).
    static TControlDrag *Current();
    // Our control under a screen point: the innermost enabled TCustomControl of
    // the visible top-level window there. Windows that let input through (drag
    // pictures, overlays) are never targets.
    static TCustomControl *FindDragTarget(TPoint screenPt);

private:
    class EscFilter;
    TCustomControl *targetAt(TPoint screenPt) const;
    void leaveTarget();
    void setCursor(TCursor cursor);
    void end();

    TCustomControl *m_source;
    QPointer<TCustomControl> m_target;
    TPoint m_lastScreen;
    bool m_accepted = false;
    bool m_active = true;
    TCursor m_cursor = crNoDrop;
    std::unique_ptr<EscFilter> m_escFilter;
};
