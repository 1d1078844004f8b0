#pragma once
// TuxBarSubMenuControl: the drop-down window of every menu (a sub-item's menu
// opened from a toolbar or another menu, a popup menu opened at a point). It
// lays its links out in a column with separators, scrolls when taller than the
// work area, places itself on the monitor (flipping beside or above its
// opener), shows personalized menus with an expand row, expands container items
// in place, handles the menu keys and opens with an animation that runs in
// frames on the control's clock.
#include "bars/barcontrol.h"
#include <QPixmap>
#include <memory>
#include <vector>

class TuxBarButtonControl;

class TuxBarSubMenuControl : public TCustomuxBarControl
{
public:
    TuxBarSubMenuControl(TuxBarManager *manager, TuxBarItemLinks *links, QWidget *parentWindow = nullptr);
    ~TuxBarSubMenuControl() override;

    // ---- set by the opener before Show ----
    int OwnerWidth = 0;
    int OwnerHeight = 0;
    TuxBarItemControl *OwnerItemControl = nullptr;
    TuxBarButtonControl *OwnerButton = nullptr;
    bool Animate = false;
    // A container item's own menu (opened from a toolbar): the item's links
    // are generated while the menu is open.
    class TCustomuxBarContainerItem *OwnContainer = nullptr;
    TuxBarItemLink *OwnContainerLink = nullptr;
    // A popup menu's own font (empty name: none).
    TFont OwnFont;
    bool HasOwnFont = false;
    void SetParentBar(TCustomuxBarControl *parent);
    // The requested top-left corner in screen coordinates.
    void SetRequestedPos(const TPoint &screenPos);
    TPoint RequestedPos() const { return TPoint(m_requestedLeft, m_requestedTop); }

    // Builds, places and shows the menu (animated when asked).
    void Show();
    // Closes and frees the menu (once; the object goes at the next event turn).
    void CloseMenu() override;
    TNotifyEvent OnCloseUp, OnPopup;

    // ---- the protocol ----
    bool IsMenuControl() const override { return true; }
    void CreateItemControls() override;
    void DestroyItemControls() override;
    void CalcMetrics() override;
    bool AllowsCustomizing() const override;
    TFont MenuFont() const override;
    void GetItemRect(TuxBarItemControl *control, TRect &rect) const override;
    TuxBarItemControl *ItemControlAtPos(const TPoint &p) const override;
    void RepaintItem(TuxBarItemControl *control) override;
    void SetActive(bool value) override;
    void SetMarkState(int state) override;
    void SetSelectedItem(TuxBarItemControl *control) override;
    void DeactivateChain() override;
    void RebuildBar() override;

    // ---- layout and state ----
    // Lays the links out; measuring gives the size the menu wants.
    TSize CalcLayout(bool measure);
    bool HasExpandRow() const;
    TRect ExpandRowRect() const;
    int ExpandRowHeight() const { return m_expandRowHeight; }
    bool ShowsAllLinks() const;
    void Expand();
    int TopIndex() const { return m_topIndex; }
    bool CanScrollUp() const { return m_topIndex > 0; }
    bool CanScrollDown() const;
    TuxBarMenuAnimations AnimationKind() const { return m_animationKind; }
    bool Animating() const { return m_animating; }
    void StopAnimation();
    // The client sizes of the animation frames of the current menu.
    std::vector<TSize> AnimationFrames() const { return m_frames; }
    // The client sizes of the frames of an animation kind for a client size.
    static std::vector<TSize> AnimationFramesFor(TuxBarMenuAnimations kind, int clientWidth, int clientHeight);
    // The number of frames shown so far while animating, else -1.
    int AnimationFrame() const;
    // The hint shown for the expand row (empty when none).
    QString ExpandHint() const { return m_expandHint; }

    // The open menus (for checks and the closing of a manager).
    static std::vector<TuxBarSubMenuControl *> OpenMenus();
    static void CloseMenusOf(TuxBarManager *manager);

protected:
    void paintEvent(QPaintEvent *e) override;
    void Paint() override;
    void MouseLeave() override;
    void NCPaint(TCanvas &canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void KeyDown(Word &key, TShiftState shift) override;
    void TimerEvent(int id) override;

private:
    void placeMenu(const TSize &size, bool &flippedH, bool &flippedV);
    void build();
    void startAnimation(bool flippedH, bool flippedV);
    void animationStep();
    void scrollTo(int topIndex);
    void scrollIntoView(TuxBarItemLink *link);
    void stopExpandTimer();
    void startExpandTimer(int id, int ms);
    void paintExpandRow(TCanvas &c);
    void paintLink(TCanvas &c, TuxBarItemControl *control, bool firstInView);
    void closeSteps();
    bool isDroppedDownChild() const;

    // Container links taken out while their generated links are shown.
    struct ContainerLink { int index; std::unique_ptr<TuxBarItemLink> link; };
    std::vector<ContainerLink> m_containerLinks;
    bool m_expandingContainers = false;
    bool m_ownContainerPrepared = false;
    bool m_recreatingForExpand = false;
    bool m_closed = false;
    bool m_built = false;
    int m_expandTimer = 0;
    int m_expandRowHeight = 0;
    TuxBarMenuAnimations m_animationKind = maNone;
    int m_requestedLeft = 0, m_requestedTop = 0;
    int m_topIndex = -1;
    bool m_scrollTimer = false;
    bool m_cursorInExpandRow = false;
    QString m_expandHint;

    // The animation: frames of client sizes, the full image and geometry.
    bool m_animating = false;
    std::vector<TSize> m_frames;
    int m_frame = 0;
    QPixmap m_fullImage;
    TRect m_fullRect;   // window rectangle of the full menu (screen)
    bool m_growFromRight = false, m_growFromBottom = false;
};
