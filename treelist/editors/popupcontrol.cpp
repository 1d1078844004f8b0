#include "treelist/editors/popupcontrol.h"

#include "platform/widgets/uierror.h"
#include "treelist/editors/drawhelpers.h"
#include "treelist/editors/editcontainer.h"
#include "treelist/editors/inplaceedit.h"

#include <QApplication>
#include <QGuiApplication>

int PopupFrameWidth(TuxPopupBorder borderKind)
{
    switch (borderKind) {
    case pbSingle: return 1;
    case pbFrame3D: return 4;
    case pbFlat: return 2;
    default: return 0;
    }
}

void DrawPopupFrame(TCanvas &dc, TRect &rect, TuxPopupBorder borderKind, int shadowSize, bool shadow,
                    bool sizeGrip)
{
    TRect shadowRect;
    if (shadow) {
        rect.right -= shadowSize;
        rect.bottom -= shadowSize;
        shadowRect = rect.Offsetted(shadowSize, shadowSize);
    }
    switch (borderKind) {
    case pbSingle:
        dc.DrawEdge(rect, BDR_RAISEDOUTER, BF_RECT | BF_ADJUST | BF_MONO);
        break;
    case pbFrame3D:
        dc.DrawEdge(rect, EDGE_RAISED, BF_RECT | BF_ADJUST);
        dc.DrawEdge(rect, BDR_SUNKENINNER, BF_RECT | BF_ADJUST | BF_FLAT);
        dc.DrawEdge(rect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        break;
    case pbFlat:
        dc.DrawEdge(rect, EDGE_RAISED, BF_RECT | BF_ADJUST);
        break;
    default:
        break;
    }
    if (shadow)
        FillShadowStrips(dc, shadowRect, shadowSize, ShadowBrush());
    if (sizeGrip) {
        const int cx = GetSystemMetrics(SM_CXVSCROLL);
        const int cy = GetSystemMetrics(SM_CYHSCROLL);
        dc.FillRect(TRect(rect.right - cx, rect.bottom - cy, rect.right, rect.bottom), clBtnFace);
    }
}

QRegion PopupShadowRegion(int width, int height, bool shadow, int shadowSize)
{
    if (!shadow)
        return QRegion();
    const QRect body(0, 0, width - shadowSize, height - shadowSize);
    return QRegion(body) + QRegion(body.translated(shadowSize, shadowSize));
}

TuxInplacePopupControl::TuxInplacePopupControl(TuxInplaceEdit *editor, QWidget *owner)
    : TPopupWindow(owner ? owner : editor), m_editor(editor)
{
    if (editor) {
        AddCloseExclusion(editor);
        if (TCustomuxContainer *host = editor->Container()) {
            const TuxPopupBorder b = host->GetDefaultPopupBorder();
            if (b != pbDefault)
                m_borderKind = b;
        }
    }
    updateFrame();
}

void TuxInplacePopupControl::SetBorderKind(TuxPopupBorder value)
{
    if (m_borderKind == value)
        return;
    m_borderKind = value;
    updateFrame();
}

void TuxInplacePopupControl::SetShadow(bool value)
{
    if (m_shadow == value)
        return;
    m_shadow = value;
    updateFrame();
}

void TuxInplacePopupControl::SetPaintFrame(bool value)
{
    m_paintFrame = value;
    InvalidateNC();
}

void TuxInplacePopupControl::updateFrame()
{
    const int f = PopupFrameWidth(m_borderKind);
    const int s = m_shadow ? m_shadowSize : 0;
    SetNonClientInsets(TRect(f, f, f + s, f + s));
    const QRegion region = PopupShadowRegion(width(), height(), m_shadow, m_shadowSize);
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
    InvalidateNC();
}

void TuxInplacePopupControl::NCPaint(TCanvas &canvas)
{
    if (!m_paintFrame)
        return;
    TRect r(0, 0, width(), height());
    DrawPopupFrame(canvas, r, m_borderKind, m_shadowSize, m_shadow,
                   ScrollBarVisible(SB_HORZ) && ScrollBarVisible(SB_VERT));
}

void TuxInplacePopupControl::Resize()
{
    TPopupWindow::Resize();
    const QRegion region = PopupShadowRegion(width(), height(), m_shadow, m_shadowSize);
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
}

void TuxInplacePopupControl::ShowPopup(const TPoint &screenPos)
{
    Popup(screenPos);
}

void TuxInplacePopupControl::ClosePopup()
{
    TPopupWindow::ClosePopup();
}

void TuxInplacePopupControl::CloseUp(bool outsideClick)
{
    // Only an active application gives the focus back: a popup closed because
    // the user switched to another program leaves the focus where it is.
    const bool appActive =
        QGuiApplication::applicationState() == Qt::ApplicationActive && QApplication::activeWindow() != nullptr;
    if (m_editor && appActive && !m_editor->IsFocused())
        m_editor->SetFocus();
    TPopupWindow::CloseUp(outsideClick);
    if (m_editor && OnPopupClosed) {
        // The editor ends its dropped-down state outside the current event.
        QMetaObject::invokeMethod(m_editor, [this] { GuardedCall([this] { if (OnPopupClosed) OnPopupClosed(); }); },
                                  Qt::QueuedConnection);
    }
}
