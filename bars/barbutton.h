#pragma once
// TuxBarButton: a command button on toolbars and in menus, also a check button
// in a group of mutually exclusive buttons or a split button. TuxBarEdit: the
// text-edit item.
#include "bars/baritem.h"

class TuxBarPopupMenu;
class TuxBarButtonControl;

class TuxBarButton : public TuxBarItem
{
public:
    explicit TuxBarButton(TuxBarManager *manager);
    QString ClassName() const override { return QStringLiteral("TuxBarButton"); }

    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool v);
    TuxBarButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(TuxBarButtonStyle v);
    bool CloseSubMenuOnClick = true;
    // The menu of a bsDropDown button's arrow part (not owned).
    TuxBarPopupMenu *DropDownMenu = nullptr;
    // Opens the drop-down menu at a screen point beside (ownerWidth) or below
    // (ownerHeight) the control that asks.
    virtual void DropDown(int x, int y, int ownerHeight, int ownerWidth, TuxBarButtonControl *control);
    bool Down() const { return m_down; }
    void SetDown(bool v);
    bool DropDownEnabled() const { return m_dropDownEnabled; }
    void SetDropDownEnabled(bool v);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int v);
    TuxBarPaintStyle PaintStyle() const { return m_paintStyle; }
    void SetPaintStyle(TuxBarPaintStyle v);
    // Reading a stored design: values without group handling.
    void SetDownRaw(bool v) { m_down = v; }
    void SetGroupIndexRaw(int v) { m_groupIndex = v; }

    TuxBarButton *FindDownInGroup() const;
    TuxBarButton *FindFirstInGroup() const;

    void DirectClick() override;
    bool AcceptsAccelerator(const TuxBarItemLink *link) const override;
    void ActionChange(TAction *action, bool checkDefaults) override;
    virtual bool SupportsPaintStyle() const { return true; }

    virtual void ButtonStyleChanged();
    virtual void DownChanged();
    virtual void DropDownEnabledChanged();
    virtual void PaintStyleChanged();

private:
    bool m_allowAllUp = false;
    TuxBarButtonStyle m_buttonStyle = bsDefault;
    bool m_down = false;
    bool m_dropDownEnabled = true;
    int m_groupIndex = 0;
    TuxBarPaintStyle m_paintStyle = psStandard;
};

class TuxBarEdit : public TuxBarWindowItem
{
public:
    using TuxBarWindowItem::TuxBarWindowItem;
    QString ClassName() const override { return QStringLiteral("TuxBarEdit"); }

    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int v) { m_maxLength = v > 0 ? v : 0; }
    bool ReadOnly = false;
    int Width() const { return m_width; }
    void SetWidth(int v);
    bool AcceptsAccelerator(const TuxBarItemLink *link) const override;
    virtual void WidthChanged();

private:
    int m_maxLength = 0;
    int m_width = 100;
};
