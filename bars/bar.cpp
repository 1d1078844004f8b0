#include "bars/bar.h"
#include "bars/barmanager.h"
#include "bars/dockcontrol.h"
#include "bars/toolbar.h"

// ---- TuxBar -----------------------------------------------------------------------

TuxBar::TuxBar(TuxBarManager *manager) : m_manager(manager)
{
    m_font.Assign(manager->Font());
    m_links = std::make_unique<TuxBarItemLinks>(manager, this);
    m_links->OnChange = [this] { m_manager->Modified(); };
}

TuxBar::~TuxBar()
{
    if (!m_manager->Destroying()) {
        m_manager->Modified();
        if (m_manager->OnBarDelete)
            m_manager->OnBarDelete(m_manager, this);
    }
    // Hide without events: the bar is going.
    if (m_control) {
        TuxBarControl *c = m_control;
        m_control = nullptr;
        delete c;
    }
    if (m_manager->MainMenuBar() == this)
        m_manager->SetMainMenuBar(nullptr);
    m_links.reset();
}

int TuxBar::Index() const
{
    return m_manager->Bars()->IndexOf(this);
}

void TuxBar::modified()
{
    if (!m_manager->Bars()->Applying)
        m_manager->Modified();
}

void TuxBar::SetAllowClose(bool v)
{
    m_allowClose = v;
    if (m_control && m_dockingStyle == dsNone)
        m_control->RebuildBar();
}

void TuxBar::SetAllowQuickCustomizing(bool v)
{
    if (v == m_allowQuickCustomizing)
        return;
    m_allowQuickCustomizing = v;
    if (m_control && m_manager->Style() == bmsEnhanced)
        m_control->RebuildBar();
}

void TuxBar::SetCaption(const QString &v)
{
    if (v == m_caption)
        return;
    m_caption = v;
    if (m_control)
        m_control->InvalidateNC();
    if (m_name.isEmpty() && !m_manager->Loading()) {
        // The caption, or the caption followed by the first free number.
        QString name = v;
        for (int n = 1; m_manager->FindBarByName(name); ++n)
            name = v + QString::number(n);
        m_name = name;
    }
    m_manager->Modified();
}

void TuxBar::SetDockedLeft(int v)
{
    m_dockedLeft = v < 0 ? 0 : v;
    modified();
}

void TuxBar::SetDockedTop(int v)
{
    m_dockedTop = v < 0 ? 0 : v;
    modified();
}

void TuxBar::SetFloatLeft(int v) { m_floatLeft = v; modified(); }
void TuxBar::SetFloatTop(int v) { m_floatTop = v; modified(); }
void TuxBar::SetFloatClientWidth(int v) { m_floatClientWidth = v; modified(); }
void TuxBar::SetFloatClientHeight(int v) { m_floatClientHeight = v; modified(); }

void TuxBar::SetDockingStyle(TuxBarDockingStyle v)
{
    if (v > dsBottom)
        return;
    if (m_manager->Loading()) {
        LoadedDockingStyle = v;
        return;
    }
    if (m_control && m_control->DockingStyle() != v) {
        const bool wasVisible = m_visible;
        SetVisible(false);
        m_dockingStyle = v;
        m_links->SetOfferedCount(-1);
        if (wasVisible)
            SetVisible(true);
    } else {
        m_dockingStyle = v;
        m_links->SetOfferedCount(-1);
    }
    if (v != dsNone)
        DockedDockingStyle = v;
    if (!m_manager->Bars()->Applying) {
        if (m_manager->OnBarDockingStyleChange)
            m_manager->OnBarDockingStyleChange(m_manager, this);
        m_manager->Modified();
    }
}

void TuxBar::SetIsMainMenu(bool v)
{
    if (v == m_isMainMenu)
        return;
    if (v && m_manager->MainMenuBar() && m_manager->MainMenuBar() != this)
        m_manager->MainMenuBar()->SetIsMainMenu(false);
    m_isMainMenu = v;
    m_manager->SetMainMenuBar(v ? this : (m_manager->MainMenuBar() == this ? nullptr : m_manager->MainMenuBar()));
    SetWholeRow(v);
    if (!m_manager->Loading() && m_control)
        m_control->RebuildBar();
}

void TuxBar::SetRotateWhenVertical(bool v)
{
    m_rotateWhenVertical = v;
    if (m_control) {
        m_control->CalcMetrics();
        m_control->RebuildBar();
    }
}

void TuxBar::SetUseOwnFont(bool v)
{
    if (!v) {
        m_font.Assign(m_manager->Font());
        if (m_control)
            m_control->RebuildBar();
    }
    m_useOwnFont = v;
}

void TuxBar::SetUseRecentItems(bool v)
{
    m_useRecentItems = v;
    m_links->SetUseRecentItems(v);
    if (m_control)
        m_control->RebuildBar();
}

void TuxBar::SetUseRestSpace(bool v)
{
    m_useRestSpace = v;
    if (m_control)
        m_control->RebuildBar();
}

void TuxBar::SetWholeRow(bool v)
{
    if (v == m_wholeRow)
        return;
    m_wholeRow = v;
    if (m_control && m_dockingStyle != dsNone && m_visible) {
        SetVisible(false);
        SetVisible(true);
    }
    m_manager->Modified();
}

void TuxBar::SetLockUpdate(bool v)
{
    m_lockUpdate = v;
    if (!v && m_control)
        m_control->RebuildBar();
}

void TuxBar::SetVisible(bool v)
{
    if ((v && m_manager->Destroying()) || v == m_visible)
        return;
    AutoHidden = false;
    if (m_manager->Loading()) {
        LoadedVisible = v ? 1 : 0;
        return;
    }
    if (!v && m_control)
        m_control->SavePosition();
    m_visible = v;
    if (v) {
        m_control = new TuxBarControl(m_manager, this);
        if (m_dockingStyle != dsNone) {
            TuxDockControl *site = m_manager->Bars()->DockControl(m_dockingStyle);
            site->InsertBar(m_control, TPoint(m_dockedLeft, m_dockedTop), true);
            m_control->show();
        } else {
            const TSize size = m_control->GetSizeForStyle(dsNone);
            m_control->SetWindowBounds(Bounds(m_floatLeft, m_floatTop, size.cx, size.cy));
            QWidget *form = m_manager->Owner();
            if ((form && form->isVisible() && form->isActiveWindow()) || m_manager->IsCustomizing())
                m_control->show();
            else if (form && form->isVisible())
                m_control->show();
        }
    } else if (m_control) {
        TuxBarControl *c = m_control;
        m_control = nullptr;
        // A window moved by a drag is inside its own mouse handler: it goes
        // out of the site now and is freed when the handler has returned.
        if (m_manager->Bars() && m_manager->Bars()->Dragging)
            c->Retire();
        else
            delete c;
    }
    if (!m_manager->Destroying() && m_manager->OnBarVisibleChange)
        m_manager->OnBarVisibleChange(m_manager, this);
    modified();
}

void TuxBar::Assign(const TuxBar &s)
{
    SetAllowClose(s.m_allowClose);
    AllowCustomizing = s.AllowCustomizing;
    SetAllowQuickCustomizing(s.m_allowQuickCustomizing);
    AllowReset = s.AllowReset;
    SetCaption(s.m_caption);
    DockedDockingStyle = s.DockedDockingStyle;
    SetDockedLeft(s.m_dockedLeft);
    SetDockedTop(s.m_dockedTop);
    SetFloatLeft(s.m_floatLeft);
    SetFloatTop(s.m_floatTop);
    SetFloatClientWidth(s.m_floatClientWidth);
    SetFloatClientHeight(s.m_floatClientHeight);
    Hidden = s.Hidden;
    SetIsMainMenu(s.m_isMainMenu);
    m_links->Assign(*s.m_links);
    NotDocking = s.NotDocking;
    OneOnRow = s.OneOnRow;
    SetRotateWhenVertical(s.m_rotateWhenVertical);
    SetRow(s.m_row);
    SetWholeRow(s.m_wholeRow);
    SetDockingStyle(s.m_dockingStyle);
    SetUseRecentItems(s.m_useRecentItems);
    SetUseRestSpace(s.m_useRestSpace);
    m_font.Assign(s.m_font);
    m_useOwnFont = s.m_useOwnFont;
    SetVisible(s.m_visible);
}

// ---- TuxBars ----------------------------------------------------------------------

TuxBars::TuxBars(TuxBarManager *manager) : m_manager(manager)
{
    for (TuxBarDockingStyle s : {dsLeft, dsTop, dsRight, dsBottom})
        m_docks[s] = new TuxDockControl(manager->Owner(), s, manager);
}

TuxBars::~TuxBars()
{
    EndDrag();
    while (!m_bars.empty())
        m_bars.pop_back();
    for (TuxDockControl *&d : m_docks) {
        delete d;
        d = nullptr;
    }
}

TuxBar *TuxBars::GetItem(int index) const
{
    return index >= 0 && index < Count() ? m_bars[index].get() : nullptr;
}

TuxBar *TuxBars::Add()
{
    m_bars.push_back(std::make_unique<TuxBar>(m_manager));
    TuxBar *bar = m_bars.back().get();
    if (!m_manager->Loading()) {
        if (m_manager->OnBarAdd)
            m_manager->OnBarAdd(m_manager, bar);
        m_manager->Modified();
    }
    return bar;
}

void TuxBars::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_bars.erase(m_bars.begin() + index);
}

int TuxBars::IndexOf(const TuxBar *bar) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_bars[i].get() == bar)
            return i;
    return -1;
}

TuxDockControl *TuxBars::DockControl(TuxBarDockingStyle style) const
{
    return style >= dsLeft && style <= dsBottom ? m_docks[style] : nullptr;
}

bool TuxBar::DispatchShortCut(TShortCut shortCut)
{
    return shortCut != 0 && ItemLinks()->DispatchShortCut(shortCut);
}
