#include "bars/barextitems.h"
#include "bars/barcontrol.h"
#include "bars/itemcontrols.h"

void TuxBarLargeButton::layoutChanged()
{
    forEachControl([](TuxBarItemLink *, TuxBarItemControl *c) {
        if (c->InToolbar())
            c->SizeChanged();
    });
}

void TuxBarLargeButton::SetAutoGrayScale(bool v)
{
    if (v == m_autoGrayScale)
        return;
    m_autoGrayScale = v;
    ContentChanged();
}

void TuxBarLargeButton::SetGlyphLayout(TuxBarGlyphLayout v)
{
    if (v == m_glyphLayout || v > glBottom)
        return;
    m_glyphLayout = v;
    layoutChanged();
}

void TuxBarLargeButton::SetHeight(int v)
{
    if (v < 0 || v == m_height)
        return;
    m_height = v;
    layoutChanged();
}

void TuxBarLargeButton::SetWidth(int v)
{
    if (v < 0 || v == m_width)
        return;
    m_width = v;
    layoutChanged();
}

void TuxBarLargeButton::SetHotImageIndex(int v)
{
    if (v == m_hotImageIndex)
        return;
    m_hotImageIndex = v;
    HotGlyphChanged();
}

void TuxBarLargeButton::SetLargeImageIndex(int v)
{
    if (v == m_largeImageIndex)
        return;
    m_largeImageIndex = v;
    LargeGlyphChanged();
}

void TuxBarLargeButton::SetLargeGlyph(const QImage &v)
{
    m_largeGlyph = v;
    LargeGlyphChanged();
}

void TuxBarLargeButton::SetHotGlyph(const QImage &v)
{
    m_hotGlyph = v;
    HotGlyphChanged();
}

void TuxBarLargeButton::SetShowCaption(bool v)
{
    if (v == m_showCaption)
        return;
    m_showCaption = v;
    layoutChanged();
}

bool TuxBarLargeButton::AcceptsAccelerator(const TuxBarItemLink *link) const
{
    if (!TuxBarButton::AcceptsAccelerator(link))
        return false;
    TCustomuxBarControl *bc = link ? link->Collection()->BarControl() : nullptr;
    if (bc && !bc->IsMenuControl())
        return m_showCaption;
    return true;
}
