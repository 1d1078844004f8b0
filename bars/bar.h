#pragma once
// A bar (toolbar or menu bar) of a manager, and the manager's collection of
// bars, which also owns the four dock sites along the form's edges.
#include "bars/itemlinks.h"
#include "platform/widgets/graphics.h"
#include <array>

class TuxBarControl;
class TuxDockControl;
class TClock;

class TuxBar : public TObject
{
public:
    explicit TuxBar(TuxBarManager *manager);
    ~TuxBar() override;

    TuxBarManager *Manager() const { return m_manager; }
    int Index() const;
    TuxBarItemLinks *ItemLinks() const { return m_links.get(); }
    TuxBarControl *Control() const { return m_control; }

    bool AllowClose() const { return m_allowClose; }
    void SetAllowClose(bool v);
    bool AllowCustomizing = true;
    bool AllowQuickCustomizing() const { return m_allowQuickCustomizing; }
    void SetAllowQuickCustomizing(bool v);
    bool AllowReset = true;
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &v);
    TuxBarDockingStyle DockedDockingStyle = dsTop;
    int DockedLeft() const { return m_dockedLeft; }
    void SetDockedLeft(int v);
    int DockedTop() const { return m_dockedTop; }
    void SetDockedTop(int v);
    TuxBarDockingStyle DockingStyle() const { return m_dockingStyle; }
    void SetDockingStyle(TuxBarDockingStyle v);
    int FloatLeft() const { return m_floatLeft; }
    void SetFloatLeft(int v);
    int FloatTop() const { return m_floatTop; }
    void SetFloatTop(int v);
    int FloatClientWidth() const { return m_floatClientWidth; }
    void SetFloatClientWidth(int v);
    int FloatClientHeight() const { return m_floatClientHeight; }
    void SetFloatClientHeight(int v);
    TFont &Font() { return m_font; }
    bool Hidden = false;
    bool IsMainMenu() const { return m_isMainMenu; }
    // Clicks the item of the bar (or of its sub-menus) that has the shortcut.
    bool DispatchShortCut(TShortCut shortCut);
    void SetIsMainMenu(bool v);
    const QString &Name() const { return m_name; }
    void SetName(const QString &v) { m_name = v; }
    TuxBarDockingStyles NotDocking = 0;
    bool OneOnRow = false;
    bool RotateWhenVertical() const { return m_rotateWhenVertical; }
    void SetRotateWhenVertical(bool v);
    int Row() const { return m_row; }
    void SetRow(int v) { m_row = v < 0 ? 0 : v; }
    bool UseOwnFont() const { return m_useOwnFont; }
    void SetUseOwnFont(bool v);
    bool UseRecentItems() const { return m_useRecentItems; }
    void SetUseRecentItems(bool v);
    bool UseRestSpace() const { return m_useRestSpace; }
    void SetUseRestSpace(bool v);
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    bool WholeRow() const { return m_wholeRow; }
    void SetWholeRow(bool v);

    bool LockUpdate() const { return m_lockUpdate; }
    void SetLockUpdate(bool v);
    // The docked bar's update-lock field alone (the manager's lock pass).
    void SetLockUpdateField(bool v) { m_lockUpdate = v; }
    bool CanClose() const { return m_allowClose && !m_isMainMenu; }
    void Assign(const TuxBar &source);
    // Back to the stored design (the whole bar with the manager's
    // UseFullReset, else its links); nothing without a design or beyond its bars.
    void ResetToDesignLayout();
    bool ConfirmReset();

    // Values parked while the manager loads, applied by its after-loading step.
    int LoadedVisible = -1;
    int LoadedDockingStyle = -1;
    bool FromDesign = false;
    bool AutoHidden = false;

    // The window's side changed: store without side effects.
    void WindowDockingStyleChanged(TuxBarDockingStyle s) { m_dockingStyle = s; }
    void ControlDestroyed() { m_control = nullptr; }

private:
    void modified();

    TuxBarManager *m_manager;
    std::unique_ptr<TuxBarItemLinks> m_links;
    TuxBarControl *m_control = nullptr;
    bool m_allowClose = true;
    bool m_allowQuickCustomizing = true;
    QString m_caption;
    int m_dockedLeft = 0;
    int m_dockedTop = 0;
    TuxBarDockingStyle m_dockingStyle = dsNone;
    int m_floatLeft = 0, m_floatTop = 0, m_floatClientWidth = 0, m_floatClientHeight = 0;
    TFont m_font;
    bool m_isMainMenu = false;
    QString m_name;
    bool m_rotateWhenVertical = true;
    int m_row = 0;
    bool m_useOwnFont = false;
    bool m_useRecentItems = true;
    bool m_useRestSpace = false;
    bool m_visible = false;
    bool m_wholeRow = false;
    bool m_lockUpdate = false;
};

class TuxBars : public TObject
{
public:
    explicit TuxBars(TuxBarManager *manager);
    ~TuxBars() override;

    TuxBarManager *Manager() const { return m_manager; }
    int Count() const { return int(m_bars.size()); }
    TuxBar *GetItem(int index) const;
    TuxBar *operator[](int index) const { return GetItem(index); }
    TuxBar *Add();
    void Delete(int index);
    int IndexOf(const TuxBar *bar) const;

    TuxDockControl *DockControl(TuxBarDockingStyle style) const;
    int DockZoneSize = 23;
    // Set while stored values apply a bar's visibility (suppresses Modified).
    bool Applying = false;
    // Set while the manager applies a stored design or layout.
    bool Loading = false;
    // Set when a stored layout decided which bars are visible (it hides
    // every bar first): the design's own visibility is then not applied.
    bool VisibilityLoaded = false;
    // Set while a bar is dragged with the mouse.
    bool Dragging = false;

    // ---- dragging and docking by mouse ----
    // The side whose docking zone holds the screen point (dsNone for none).
    TuxBarDockingStyle DockingStyleAt(TuxBar *bar, const TPoint &screenPoint) const;
    // Moves a bar to a screen point: along its site, into another site or floating.
    void MoveBarTo(TuxBar *bar, const TPoint &screenPoint);
    // The drag: a press on a bar's grip or caption starts it, the moves of the
    // captured mouse move the bar, a release ends it, Escape cancels it where it is.
    void BeginDrag(TuxBarControl *window, const TPoint &screenCursor);
    void DragTo(const TPoint &screenCursor);
    void EndDrag();
    TuxBar *DraggedBar() const { return m_dragBar; }
    // The zone around a dock site in which a dragged bar docks (screen).
    TRect GetDockZoneRect(TuxBarDockingStyle side) const;
    // Where a floating window is held while dragged (window coordinates).
    static TPoint FloatingGrabPoint();

private:
    void stopDockingTimer();
    void grabDragWindow();

    TuxBarManager *m_manager;
    std::vector<std::unique_ptr<TuxBar>> m_bars;
    TuxBar *m_dragBar = nullptr;
    TPoint m_dragOffset;
    TPoint m_lastDragPoint = TPoint(-1000000, -1000000);
    TPoint m_lastCursor = TPoint(-1000000, -1000000);
    bool m_fromDockingTimer = false;
    int m_dockingTimer = 0;
    TClock *m_dockingClock = nullptr;
    std::array<TuxDockControl *, 5> m_docks{};
};
