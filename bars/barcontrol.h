#pragma once
// TCustomuxBarControl: the window behind every toolbar (and, later, every
// drop-down menu). It shows one link collection as item controls, keeps the
// metrics derived from its font, hit-tests links, holds the selection and the
// mouse and keyboard state machine and the chain of active bar windows.
#include "bars/itemlinks.h"
#include "platform/widgets/control.h"
#include <vector>

class TuxBarItemControl;

class TCustomuxBarControl : public TCustomControl
{
public:
    TCustomuxBarControl(TuxBarManager *manager, QWidget *parent);
    ~TCustomuxBarControl() override;

    TuxBarManager *Manager() const { return m_manager; }
    TuxBarItemLinks *ItemLinks() const { return m_itemLinks; }
    void SetItemLinks(TuxBarItemLinks *links);

    // ---- the protocol ----
    virtual void CreateItemControls();
    virtual void DestroyItemControls();
    virtual void CalcMetrics();
    virtual bool AllowsCustomizing() const;
    virtual TFont MenuFont() const;
    virtual void GetItemRect(TuxBarItemControl *control, TRect &rect) const;
    virtual bool IsCustomizing() const;
    virtual bool IsMenuControl() const { return false; }
    bool IsParentOf(const TCustomuxBarControl *control) const;
    virtual TuxBarItemControl *ItemControlAtPos(const TPoint &p) const;
    // Where a dragged command would go: the control at the point, whether the
    // point is in the gap before it, nearer its start, and whether the window
    // stacks its links vertically.
    virtual TuxBarItemControl *ItemControlAtPosForDrop(const TPoint &p, bool &inGap, bool &before,
                                                       bool &vertical) const;
    // The gap before a link that begins a group (the separator's room).
    virtual int GroupGap() const { return IsMenuControl() ? 10 : 6; }
    virtual void RepaintItem(TuxBarItemControl *control);
    virtual void RepaintSelection(TuxBarItemControl *oldSelected);
    virtual TuxBarDockingStyle DockingStyle() const { return m_dockingStyle; }
    virtual void SetDockingStyle(TuxBarDockingStyle style);
    virtual bool RotateWhenVertical() const { return false; }
    virtual void SetActive(bool value);
    virtual void SelectItem(TuxBarItemControl *control);
    virtual void SetMarkState(int state) { m_markState = state; }
    void SelectAndDropDown(TuxBarItemControl *control);
    virtual void SetSelectedItem(TuxBarItemControl *control);
    virtual void DeactivateChain();
    virtual void RebuildBar() {}
    // Menus close and free themselves; toolbars have no use for it.
    virtual void CloseMenu() {}
    // Runs the key handling of the window (the hooks and menus pass keys on).
    void SendKeyDown(Word &key, TShiftState shift) { KeyDown(key, shift); }

    // ---- state ----
    TuxBarItemControl *SelectedItem() const { return m_selectedItem; }
    TuxBarItemControl *CapturedItem() const { return m_capturedItem; }
    bool CapturedItemPressed() const { return m_capturedItemPressed; }
    bool Active() const { return m_active; }
    bool Locked() const { return m_locked; }
    bool Destroying() const { return m_destroying; }
    int MarkState() const { return m_markState; }
    TCustomuxBarControl *ParentBar() const { return m_parentBar; }
    int TextItemHeight() const { return m_textItemHeight; }
    int EditItemHeight() const { return m_editItemHeight; }
    int MenuArrowWidth() const { return m_menuArrowWidth; }
    int ComboButtonWidth() const { return m_comboButtonWidth; }
    TColor BackgroundColor() const { return m_backgroundColor; }
    // The long part of the selected control's hint (for a status line).
    const QString &WindowHint() const { return m_windowHint; }
    TPoint LastCursorPos = TPoint(-1, -1);
    bool IgnoreMouseUp = false;
    // Where the last left press went (client coordinates).
    TPoint PressPoint;
    // Where the left button was released last (client coordinates).
    TPoint ReleasePoint;
    // The drop-down menu open from this window (nullptr when none).
    TCustomuxBarControl *ChildBar = nullptr;

    // ---- the process-wide state ----
    static bool IsLive(const TCustomuxBarControl *control);
    static TCustomuxBarControl *ActiveBarControl();
    // The current chain shows every link of personalized menus.
    static bool FullMenus();
    static void SetFullMenus(bool value);
    // Every bar window alive (toolbars and menus).
    static std::vector<TCustomuxBarControl *> BarControlList();
    // Whether the control is on the active chain.
    bool InActiveChain() const;

protected:
    // Mouse input is dropped while a chain is active that this window is not on.
    bool event(QEvent *e) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseLeave() override;
    void KeyDown(Word &key, TShiftState shift) override;
    unsigned GetDlgCode() override;
    // Toolbars first give the press to their menu-mode handling.
    virtual bool IsToolbar() const { return false; }
    void releaseCapture();
    bool usable(TuxBarItemControl *c) const;
    // A closed window waiting to be freed is no longer in BarControlList.
    void leaveBarControlList();

    TuxBarManager *m_manager;
    TuxBarItemLinks *m_itemLinks = nullptr;
    TuxBarItemControl *m_selectedItem = nullptr;
    TuxBarItemControl *m_capturedItem = nullptr;
    bool m_capturedItemPressed = false;
    bool m_active = false;
    bool m_locked = false;
    bool m_destroying = false;
    // Closed menus skip the steps of the destructor (they ran at closing).
    bool m_closedDown = false;
    // A press on a link while customizing, waiting to become a drag.
    bool m_dragPending = false;
    TPoint m_downPoint;
    int m_markState = 0;
    TuxBarDockingStyle m_dockingStyle = dsNone;
    TCustomuxBarControl *m_parentBar = nullptr;
    TCustomuxBarControl *m_prevActiveBar = nullptr;
    int m_textItemHeight = 0;
    int m_editItemHeight = 0;
    int m_menuArrowWidth = 0;
    int m_comboButtonWidth = 0;
    TColor m_backgroundColor = clBtnFace;
    QString m_windowHint;
};
