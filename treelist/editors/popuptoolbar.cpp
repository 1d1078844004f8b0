#include "treelist/editors/popuptoolbar.h"

#include "platform/widgets/uierror.h"
#include "treelist/editors/drawhelpers.h"
#include "treelist/editors/editresources.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMimeData>

TuxPopupToolBar::TuxPopupToolBar(QWidget *owner) : TCustomControl(owner ? owner->window() : nullptr)
{
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setWindowTitle(LoadEditorStr(uxSToolbox));
    SetColor(clBtnFace);
    // The clipboard's change signal stands for the clipboard viewer chain.
    m_clipboardLink = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                                       [this] { GuardedCall([this] { UpdateButtonStates(); }); });
    Layout();
}

TuxPopupToolBar::~TuxPopupToolBar()
{
    QObject::disconnect(m_clipboardLink);
}

void TuxPopupToolBar::SetCustomCaption(const QString &text)
{
    m_customCaption = text;
    Layout();
}

void TuxPopupToolBar::SetCustomGlyph(const QImage &glyph)
{
    m_customGlyph = glyph;
    Invalidate();
}

void TuxPopupToolBar::SetAlignment(TuxPopupToolBarAlignment value)
{
    if (m_alignment == value)
        return;
    m_alignment = value;
    Layout();
}

void TuxPopupToolBar::SetButtons(TuxPopupToolBarButtons value)
{
    if (m_buttons == value)
        return;
    m_buttons = value;
    Layout();
}

void TuxPopupToolBar::SetShowCaptions(bool value)
{
    if (m_showCaptions == value)
        return;
    m_showCaptions = value;
    Layout();
}

void TuxPopupToolBar::Layout()
{
    const QFontMetrics fm(Font().toQFont());
    const bool side = m_alignment == ptaLeft || m_alignment == ptaRight;
    int h = 22;
    if (m_showCaptions && side)
        h = qMax(22, fm.height() + 9);
    int widest = 0;
    int count = 0;
    for (int i = 0; i < 7; ++i) {
        if (!ButtonShown(i)) {
            m_captions[size_t(i)].clear();
            continue;
        }
        ++count;
        if (!m_showCaptions || !side)
            m_captions[size_t(i)].clear();
        else
            m_captions[size_t(i)] = i == ptbCustom ? m_customCaption : EditorResources().CommandCaptions[size_t(i)];
        QString plain = m_captions[size_t(i)];
        widest = qMax(widest, fm.horizontalAdvance(plain.remove(u'&')));
    }
    const int w = h + 1 + (side ? widest : 0);
    int n = 0;
    for (int i = 0; i < 7; ++i) {
        if (!ButtonShown(i)) {
            m_rects[size_t(i)] = TRect();
            continue;
        }
        m_rects[size_t(i)] = side ? TRect(0, n * h, w, (n + 1) * h) : TRect(n * w, 0, (n + 1) * w, h);
        ++n;
    }
    const TRect in = NonClientInsets();
    if (side)
        resize(w + in.left + in.right, h * count + in.top + in.bottom);
    else
        resize(w * count + in.left + in.right, h + in.top + in.bottom);
    UpdateButtonStates();
}

void TuxPopupToolBar::UpdateButtonStates()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const bool picture = data && data->hasImage();
    m_enabled[ptbCut] = !m_pictureEmpty && !m_readOnly;
    m_enabled[ptbCopy] = !m_pictureEmpty;
    m_enabled[ptbPaste] = !m_readOnly && picture;
    m_enabled[ptbDelete] = m_enabled[ptbCut];
    m_enabled[ptbLoad] = !m_readOnly;
    m_enabled[ptbSave] = !m_pictureEmpty;
    m_enabled[ptbCustom] = true;
    Invalidate();
}

void TuxPopupToolBar::ShowToolBar()
{
    if (!m_showAllowed || m_closedByUser)
        return;
    show();
    raise();
}

void TuxPopupToolBar::HideToolBar()
{
    hide();
}

void TuxPopupToolBar::PlaceNearEditor(const TPoint &p, const TSize &editorSize)
{
    const TRect work = GetWorkAreaAtPoint(p);
    const int tw = width(), th = height();
    int x = p.x, y = p.y;
    switch (m_alignment) {
    case ptaLeft:
        x = p.x - tw;
        if (x < work.left)
            x = p.x + editorSize.cx;
        break;
    case ptaRight:
        x = p.x + editorSize.cx;
        if (x + tw > work.right)
            x = p.x - tw;
        break;
    case ptaTop:
        y = p.y - th;
        if (y < work.top)
            y = p.y + editorSize.cy;
        break;
    case ptaBottom:
        y = p.y + editorSize.cy;
        if (y + th > work.bottom)
            y = p.y - th;
        break;
    }
    x = qMin(x, work.right - tw);
    y = qMin(y, work.bottom - th);
    x = qMax(x, work.left);
    y = qMax(y, work.top);
    move(x, y);
}

int TuxPopupToolBar::buttonAt(const TPoint &p) const
{
    for (int i = 0; i < 7; ++i)
        if (ButtonShown(i) && m_rects[size_t(i)].Contains(p))
            return i;
    return -1;
}

void TuxPopupToolBar::Paint()
{
    TCanvas &c = *Canvas();
    const TImageList &images = EditorResources().ToolbarImages;
    for (int i = 0; i < 7; ++i) {
        if (!ButtonShown(i))
            continue;
        TRect r = m_rects[size_t(i)];
        c.FillRect(r, clBtnFace);
        const bool pressed = i == m_pressed && i == m_hot;
        if (m_enabled[size_t(i)] && (i == m_hot || pressed)) {
            TRect e = r;
            c.DrawEdge(e, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        const int shift = pressed ? 1 : 0;
        const int gx = r.left + 4 + shift;
        const int gy = r.top + (r.Height() - images.Height()) / 2 + shift;
        if (i == ptbCustom) {
            if (!m_customGlyph.isNull())
                c.Draw(gx, r.top + (r.Height() - m_customGlyph.height()) / 2 + shift, m_customGlyph);
        } else {
            images.Draw(c, gx, gy, i, m_enabled[size_t(i)]);
        }
        if (!m_captions[size_t(i)].isEmpty()) {
            TRect t(r.left + r.Height() + shift, r.top + shift, r.right, r.bottom + shift);
            c.Font.Assign(Font());
            c.SetTextColor(m_enabled[size_t(i)] ? clBtnText : clGrayText);
            c.SetBkMode(TRANSPARENT);
            c.DrawText(m_captions[size_t(i)], t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
    }
}

void TuxPopupToolBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        m_pressed = buttonAt(TPoint(x, y));
        m_hot = m_pressed;
        Invalidate();
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TuxPopupToolBar::MouseMove(TShiftState shift, int x, int y)
{
    const int hot = buttonAt(TPoint(x, y));
    if (hot != m_hot) {
        m_hot = hot;
        Invalidate();
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TuxPopupToolBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    const int pressed = m_pressed;
    m_pressed = -1;
    Invalidate();
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && pressed != -1 && buttonAt(TPoint(x, y)) == pressed && m_enabled[size_t(pressed)]
        && OnClick)
        OnClick(this, pressed);
}

void TuxPopupToolBar::MouseLeave()
{
    m_hot = -1;
    Invalidate();
    TCustomControl::MouseLeave();
}

void TuxPopupToolBar::closeEvent(QCloseEvent *e)
{
    m_closedByUser = true;
    hide();
    e->ignore();
}
