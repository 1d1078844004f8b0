#include "bars/customizinglists.h"
#include "bars/bar.h"
#include "bars/barbutton.h"
#include "bars/barcombo.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/subitems.h"
#include <QFontMetrics>
#include <QPainter>

namespace {

// Caption (highlighted when selected), a 4-pixel gap, then a field framed
// like a control; a combo adds its 12-pixel button with the down arrow.
void drawEditSample(TCanvas &dc, const TRect &rect, const QString &caption, bool combo, bool selected)
{
    const TRect text(rect.left, rect.top, rect.left + dc.TextWidth(caption) + 4, rect.bottom);
    if (selected)
        dc.FillRect(text, clHighlight);
    dc.SetTextColor(selected ? clHighlightText : clBtnText);
    TRect t(text.left + 2, text.top, text.right, text.bottom);
    dc.DrawText(caption, t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    TRect box(text.right + 4, rect.top + 1, rect.right - 2, rect.bottom - 1);
    if (box.right <= box.left)
        return;
    if (selected) {
        dc.DrawEdge(box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    } else {
        dc.FillRect(TRect(box.left, box.top, box.right, box.top + 1), clBtnShadow);
        dc.FillRect(TRect(box.left, box.top, box.left + 1, box.bottom), clBtnShadow);
        dc.FillRect(TRect(box.left, box.bottom - 1, box.right, box.bottom), clBtnHighlight);
        dc.FillRect(TRect(box.right - 1, box.top, box.right, box.bottom), clBtnHighlight);
        box.Inflate(-1, -1);
        TRect inner = box;
        dc.DrawEdge(inner, BDR_SUNKENINNER, BF_RECT);
        box.Inflate(-1, -1);
    }
    dc.FillRect(box, clWindow);
    if (combo && box.Width() > 12) {
        TRect button(box.right - 12, box.top, box.right, box.bottom);
        dc.FillRect(button, clBtnFace);
        TRect edge = button;
        dc.DrawEdge(edge, EDGE_RAISED, BF_RECT);
        DrawScrollArrow(dc, button, 3, true);
    }
}

// A small filled triangle pointing right, 3 pixels wide and 6 high.
void drawRightTriangle(TCanvas &dc, int x, int midY, TColor color)
{
    for (int i = 0; i < 3; ++i)
        dc.FillRect(TRect(x + i, midY - 3 + i, x + i + 1, midY + 3 - i), color);
}

void drawButtonSample(TCanvas &dc, const TRect &rect, TuxBarItem *item, const TuxBarManager *m, bool selected)
{
    constexpr int kGlyphColumn = 23, kArrowPart = 13;
    const TRect column(rect.left, rect.top, rect.left + kGlyphColumn, rect.bottom);
    const TImageList *images = m ? m->Images() : nullptr;
    const bool hasImage = images && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count();
    const bool hasGlyph = item->HasGlyph() || hasImage;
    if (hasGlyph) {
        const QImage &glyph = item->Glyph();
        const int w = glyph.isNull() ? images->Width() : glyph.width();
        const int h = glyph.isNull() ? images->Height() : glyph.height();
        const TRect dest = Bounds(column.left + (column.Width() - w) / 2, column.top + (column.Height() - h) / 2, w, h);
        TBrush none;
        none.SetStyle(bsClear);
        DrawGlyph(dc, none, TRect(), m ? m->ImageListBkColor : TColor(0xFF00FF), false, true,
                  glyph.isNull() ? item->ImageIndex() : -1, glyph.isNull() ? images : nullptr, glyph, dest);
        if (selected) {
            TRect edge = column;
            dc.DrawEdge(edge, BDR_RAISEDINNER, BF_RECT);
        }
    } else if (selected) {
        dc.FillRect(column, clHighlight);
    }
    auto *button = dynamic_cast<TuxBarButton *>(item);
    const bool dropDown = button && button->ButtonStyle() == bsDropDown;
    const bool subMenu = dynamic_cast<TCustomuxBarSubItem *>(item) != nullptr;
    const bool container = dynamic_cast<TCustomuxBarContainerItem *>(item) != nullptr;
    TRect text(column.right, rect.top, dropDown ? rect.right - kArrowPart : rect.right, rect.bottom);
    if (selected)
        dc.FillRect(text, clHighlight);
    if (dropDown) {
        TRect arrow(text.right, rect.top, rect.right, rect.bottom);
        if (selected) {
            dc.DrawEdge(arrow, BDR_RAISEDINNER, BF_RECT);
        } else {
            TRect line(arrow.left, arrow.top + 2, arrow.left + 2, arrow.bottom - 2);
            dc.DrawEdge(line, EDGE_ETCHED, BF_LEFT);
        }
    }
    QString caption = item->GetPlainCaption();
    if (container)
        caption = QLatin1Char('(') + caption + QLatin1Char(')');
    dc.SetTextColor(selected ? clHighlightText : clBtnText);
    TRect t(text.left + 2, text.top, text.right - (dropDown || subMenu ? 12 : 2), text.bottom);
    dc.DrawText(caption, t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (dropDown || subMenu) {
        const bool onHighlight = selected && !dropDown;
        drawRightTriangle(dc, rect.right - 9, (rect.top + rect.bottom) / 2, onHighlight ? clHighlightText : clBtnText);
    }
}

QString plain(const QString &text)
{
    return StripAccelerators(text);
}

} // namespace

void DrawCommandSample(TCanvas &dc, const TRect &rect, TuxBarItem *item, const TuxBarManager *manager, bool selected)
{
    dc.FillRect(rect, clBtnFace);
    if (!item)
        return;
    dc.SetBkMode(TRANSPARENT);
    if (dynamic_cast<TuxBarEdit *>(item))
        drawEditSample(dc, rect, plain(item->Caption()), dynamic_cast<TCustomuxBarCombo *>(item) != nullptr, selected);
    else
        drawButtonSample(dc, rect, item, manager, selected);
}

// ---- the bar list -----------------------------------------------------------------

int TuxBarCheckListDelegate::EntryHeight(const QFont &font)
{
    return QFontMetrics(font).height() + 2;
}

QSize TuxBarCheckListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int h = EntryHeight(option.font);
    return QSize(h + QFontMetrics(option.font).horizontalAdvance(index.data().toString()) + 4, h);
}

void TuxBarCheckListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    auto *bar = EntryObject<TuxBar>(index);
    TCanvas dc(painter);
    dc.Font.Assign(TFont::fromQFont(option.font));
    const TRect all = TRect::fromQRect(option.rect);
    const bool selected = option.state & QStyle::State_Selected;
    const TRect square = TRect::fromQRect(CheckRect(option.rect));
    dc.FillRect(square, clWindow);
    // The check box is inactive when the user may not hide the bar.
    TRect box = square;
    box.Inflate(-2, -2);
    unsigned state = DFCS_BUTTONCHECK;
    if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
        state |= DFCS_CHECKED;
    if (bar && !bar->CanClose())
        state |= DFCS_INACTIVE;
    dc.DrawFrameControl(box, DFC_BUTTON, state);
    const TRect text(square.right, all.top, all.right, all.bottom);
    dc.FillRect(text, selected ? clHighlight : clWindow);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(selected ? clHighlightText : clWindowText);
    TRect t(text.left + 2, text.top, text.right, text.bottom);
    dc.DrawText(index.data().toString(), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (option.state & QStyle::State_HasFocus)
        dc.DrawFocusRect(text);
}

// ---- the command list ---------------------------------------------------------------

QSize TuxBarCommandsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width() > 0 ? option.rect.width() : 100, kEntryHeight);
}

void TuxBarCommandsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    TCanvas dc(painter);
    dc.Font.Assign(TFont::fromQFont(option.font));
    const TRect r = TRect::fromQRect(option.rect);
    DrawCommandSample(dc, r, EntryObject<TuxBarItem>(index), m_manager, option.state & QStyle::State_Selected);
    if (option.state & QStyle::State_HasFocus) {
        TRect focus = r;
        focus.Inflate(-2, -2);
        dc.DrawFocusRect(focus);
    }
}
