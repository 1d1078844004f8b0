#pragma once
// The controls of sub-menu items: TuxBarSubItemControl opens the item's links
// as a drop-down menu (at once from a toolbar in menu mode or on a press,
// after a hover delay of 400 ms inside menus); TuxBarContainerItemControl
// shows a container item on a toolbar as an entry whose menu holds the
// item's generated links.
#include "bars/itemcontrols.h"

class TuxBarSubMenuControl;

class TuxBarSubItemControl : public TuxBarItemControl
{
public:
    using TuxBarItemControl::TuxBarItemControl;
    ~TuxBarSubItemControl() override;

    // The next menu opened by this control animates.
    bool AnimateSubMenu = false;

    TuxBarSubMenuControl *GetSubMenuControl() const;
    virtual TuxBarSubMenuControl *CreateSubMenuControl();
    virtual int CalcHeight();
    virtual int CalcWidth();

    bool CanClick() const override { return false; }
    bool ClosesMenuOnClick() const override { return false; }
    void DropDown(bool byMouse) override;
    void CloseUp(bool byMouse) override;
    void ControlActivate(bool byMouse) override;
    void GlyphChanged() override { SizeChanged(); }
    int GetHeight() override;
    int GetWidth() override;
    void Draw(TCanvas &c, const TRect &rect, int kind) override;
    // The menu of this control closed by itself.
    void MenuClosed(TuxBarSubMenuControl *menu);

    // The sub-item whose hover timer runs (nullptr when none).
    static TuxBarSubItemControl *HoverSubItem();

protected:
    bool ownsOpenMenu() const;
    QString captionText() const;
};

class TuxBarContainerItemControl : public TuxBarSubItemControl
{
public:
    using TuxBarSubItemControl::TuxBarSubItemControl;
    TuxBarSubMenuControl *CreateSubMenuControl() override;
    int CalcWidth() override;
    void Draw(TCanvas &c, const TRect &rect, int kind) override;
};
