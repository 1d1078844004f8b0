#include "treelist/editors/editcontainer.h"

#include "treelist/editors/inplaceedit.h"

const TBrush &ShadowBrush()
{
    static const TBrush brush = [] {
        TBrush b;
        b.SetColor(clBtnShadow);
        return b;
    }();
    return brush;
}

// ---- TCustomuxContainer -------------------------------------------------------------

TCustomuxContainer::TCustomuxContainer(QWidget *parent) : TCustomControl(parent)
{
}

std::unique_ptr<TuxEditStyle> TCustomuxContainer::CreateEditStyle(TuxInplaceEdit *edit)
{
    return edit->EditClass().CreateEditStyle(edit);
}

void TCustomuxContainer::MouseWheelScroll(bool up, int lines)
{
    for (int i = 0; i < lines; ++i)
        SendScroll(SB_VERT, up ? SB_LINEUP : SB_LINEDOWN);
}

void TCustomuxContainer::EditKeyDown(Word &key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

bool TCustomuxContainer::DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos)
{
    TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos);
    MouseWheelScroll(wheelDelta > 0, GetWheelScrollLines());
    return true;
}

// ---- TuxContainerHintWindow -------------------------------------------------------------

TuxContainerHintWindow::TuxContainerHintWindow() : TCustomControl(nullptr)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    SetColor(clInfoBk);
}

void TuxContainerHintWindow::ShowHint(const TPoint &point, const QString &text, const TFont &font)
{
    ShowHintEx(point, GetSystemMetrics(SM_CXSCREEN), false, font, text);
}

void TuxContainerHintWindow::ShowHintEx(const TPoint &point, int maxWidth, bool useFontSize, const TFont &font,
                                        const QString &text)
{
    m_text = text;
    // The status font of the system, in the given font's face.
    TFont hintFont;
    hintFont.SetSize(8);
    hintFont.SetName(font.Name());
    if (useFontSize)
        hintFont.SetSize(font.Size());
    hintFont.SetColor(clInfoText);
    Font().Assign(hintFont);

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (maxWidth <= 0)
        maxWidth = screenWidth;
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    TCanvas measure(&scratch);
    measure.Font.Assign(hintFont);
    TRect r(0, 0, maxWidth, 0);
    measure.DrawText(text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    const int w = r.Width() + 6;
    const int h = r.Height() + 6;

    int x = point.x;
    int y = point.y;
    if (y + h > screenHeight)
        y = screenHeight - h;
    if (x + w > screenWidth)
        x = screenWidth - w;
    x = qMax(0, x);
    y = qMax(0, y);
    setGeometry(x, y, w, h);
    show();
    raise();
    Invalidate();
}

void TuxContainerHintWindow::Paint()
{
    TCanvas &c = *Canvas();
    TRect r = ClientRect();
    c.DrawEdge(r, BDR_RAISEDOUTER, BF_RECT);
    TRect t = ClientRect();
    t.Inflate(-1, -1);
    t.left += 2;
    t.top += 2;
    c.Font.Assign(Font());
    c.SetBkMode(TRANSPARENT);
    c.DrawText(m_text, t, DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
}

int TuxContainerHintWindow::NCHitTest(const TPoint &)
{
    return HTTRANSPARENT;
}
