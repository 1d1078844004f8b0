#include "treelist/editors/blobpopup.h"

#include "platform/runtime/exception.h"
#include "platform/widgets/dropdownwindow.h"
#include "platform/widgets/textbox.h"
#include "platform/widgets/uierror.h"
#include "treelist/editors/drawhelpers.h"
#include "treelist/editors/editresources.h"
#include "treelist/editors/inplaceedit.h"

#include "platform/dialogs/dialoghook.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QClipboard>
#include <QKeyEvent>
#include <QScreen>

TCustomuxBlobPopup::TCustomuxBlobPopup(TuxInplaceEdit *editor) : TuxInplacePopupControl(editor)
{
    SetColor(clWindow);
    resize(185, 89);
    m_picture.OnChange = [this] {
        m_savedModified = true;
        modifiedChanged();
        updateScrollBars();
        Invalidate();
    };
    SetKind(bpkMemo);
}

TCustomuxBlobPopup::~TCustomuxBlobPopup()
{
    m_picture.OnChange = nullptr;
    if (m_memo) {
        m_memo->OnChange = nullptr;
        m_memo->OnKeyDown = nullptr;
        m_memo->OnKeyPress = nullptr;
    }
}

// ---- settings ----

void TCustomuxBlobPopup::SetKind(TuxBlobPopupKind kind)
{
    m_kind = kind;
    if (kind == bpkMemo && !m_memo) {
        m_memo = new TTextBox(this, true);
        m_memo->Widget()->setContextMenuPolicy(Qt::NoContextMenu);  // the popup's menu
        m_memo->SetReadOnly(m_readOnly);
        m_memo->SetMaxLength(m_maxLength);
        m_memo->OnChange = [this](TObject *) {
            if (!m_caseGuard)
                applyCharCase();
            modifiedChanged();
        };
        m_memo->OnKeyDown = [this](TObject *, Word &key, TShiftState shift) {
            if (handleKey(key, shift))
                key = 0;
        };
        m_memo->OnKeyPress = [this](TObject *, QChar &key) {
            if ((key.unicode() == 10 && !m_readOnly) || (key == u'\t' && !m_wantTabs))
                key = QChar();
            else if (key.unicode() == 13 && !m_wantReturns)
                key = QChar();
            else if (m_charCase == ecUpperCase)
                key = key.toUpper();
            else if (m_charCase == ecLowerCase)
                key = key.toLower();
        };
    }
    if (m_memo)
        m_memo->Widget()->setVisible(kind == bpkMemo);
    updateLayout();
}

void TCustomuxBlobPopup::SetReadOnly(bool value)
{
    m_readOnly = value;
    if (m_memo)
        m_memo->SetReadOnly(value);
    updateLayout();
}

void TCustomuxBlobPopup::SetCharCase(TEditCharCase value)
{
    m_charCase = value;
    applyCharCase();
}

void TCustomuxBlobPopup::SetMaxLength(int value)
{
    m_maxLength = value;
    if (m_memo)
        m_memo->SetMaxLength(value);
}

void TCustomuxBlobPopup::applyCharCase()
{
    if (!m_memo || m_charCase == ecNormal)
        return;
    const QString text = m_memo->Text();
    const QString converted = m_charCase == ecUpperCase ? text.toUpper() : text.toLower();
    if (converted == text)
        return;
    m_caseGuard = true;
    const int start = m_memo->SelStart(), length = m_memo->SelLength();
    const bool modified = m_memo->Modified();
    m_memo->SetText(converted);
    m_memo->SetModified(modified);
    m_memo->SetSelStart(start);
    m_memo->SetSelLength(length);
    m_caseGuard = false;
}

// ---- content ----

QString TCustomuxBlobPopup::Text() const
{
    return m_memo ? m_memo->Text() : QString();
}

void TCustomuxBlobPopup::SetText(const QString &text)
{
    if (!m_memo)
        return;
    m_memo->SetText(text);
    applyCharCase();
}

bool TCustomuxBlobPopup::Modified() const
{
    return m_kind == bpkMemo && m_memo ? m_memo->Modified() : m_savedModified;
}

void TCustomuxBlobPopup::SetModified(bool value)
{
    m_savedModified = value;
    if (m_memo)
        m_memo->SetModified(value);
    modifiedChanged();
}

void TCustomuxBlobPopup::modifiedChanged()
{
    if (OnModifiedChanged)
        OnModifiedChanged();
    const bool now = Modified();
    if (now != m_modifiedMirror) {
        m_modifiedMirror = now;
        InvalidateNC();
    }
}

// ---- bar geometry ----

std::vector<int> TCustomuxBlobPopup::ShownButtons() const
{
    if (m_readOnly)
        return {bpbClose};
    return {bpbCancel, bpbOK};
}

namespace {

QString captionOf(int button)
{
    const TuxEditorResources &r = EditorResources();
    switch (button) {
    case bpbOK: return r.PopupOKCaption;
    case bpbCancel: return r.PopupCancelCaption;
    default: return r.PopupCloseCaption;
    }
}

QString plain(const QString &caption)
{
    QString s = caption;
    return s.remove(u'&');
}

} // namespace

int TCustomuxBlobPopup::FrameWidth() const
{
    return qMax(1, PopupFrameWidth(BorderKind()));
}

int TCustomuxBlobPopup::BarHeight() const
{
    const QFontMetrics fm(Font().toQFont());
    const int b = BorderKind() == pbSingle || BorderKind() == pbFlat ? 2 : 4;
    const int v = fm.height() / 3;
    return 2 * v + b + MulDiv(fm.height(), 20, 13);
}

TRect TCustomuxBlobPopup::ButtonRect(int button) const
{
    const QFontMetrics fm(Font().toQFont());
    const std::vector<int> shown = ShownButtons();
    const int f = FrameWidth();
    const int s = Shadow() ? ShadowSize() : 0;
    const int bar = BarHeight();
    const bool top = m_gripCorner == 0 || m_gripCorner == 1;
    const int barTop = top ? f : height() - s - f - bar;
    const int barRight = width() - s - f;
    const int b = BorderKind() == pbSingle || BorderKind() == pbFlat ? 2 : 4;
    const int v = fm.height() / 3;
    const int g = m_sizeable ? GetSystemMetrics(SM_CXVSCROLL) : fm.horizontalAdvance(u'0');
    const int gap = fm.horizontalAdvance(u'0');
    const int bh = MulDiv(fm.height(), 20, 13);
    int bw = 0;
    for (int i : shown)
        bw = qMax(bw, fm.horizontalAdvance(plain(captionOf(i)) + QStringLiteral("00")));
    int right = barRight - g;
    for (int i : shown) {
        if (i == button)
            return TRect(right - bw, barTop + b + v, right, barTop + b + v + bh);
        right -= bw + gap;
    }
    return TRect();
}

TSize TCustomuxBlobPopup::MinimumSize() const
{
    const QFontMetrics fm(Font().toQFont());
    const int g = m_sizeable ? GetSystemMetrics(SM_CXVSCROLL) : fm.horizontalAdvance(u'0');
    const int gap = fm.horizontalAdvance(u'0');
    int bw = 0;
    for (int i : ShownButtons())
        bw = qMax(bw, fm.horizontalAdvance(plain(captionOf(i)) + QStringLiteral("00")));
    const int n = int(ShownButtons().size());
    const int f = FrameWidth();
    return TSize(2 * g + (bw + gap) * n + 2 * f - gap + 2, 3 * GetSystemMetrics(SM_CYHSCROLL) + BarHeight());
}

void TCustomuxBlobPopup::updateLayout()
{
    const int f = PopupFrameWidth(BorderKind());
    const int s = Shadow() ? ShadowSize() : 0;
    const int bar = BarHeight();
    const bool top = m_gripCorner == 0 || m_gripCorner == 1;
    SetNonClientInsets(TRect(f, f + (top ? bar : 0), f + s, f + s + (top ? 0 : bar)));
    if (m_memo) {
        const TPoint o = ClientOrigin();
        m_memo->SetBounds(TRect(o.x, o.y, o.x + ClientWidth(), o.y + ClientHeight()));
    }
    InvalidateNC();
}

void TCustomuxBlobPopup::Resize()
{
    TuxInplacePopupControl::Resize();
    updateLayout();
    updateScrollBars();
}

void TCustomuxBlobPopup::updateScrollBars()
{
    const bool scrolling = m_kind == bpkPicture && !m_pictureAutoSize && !m_picture.IsEmpty();
    for (int bar : {SB_HORZ, SB_VERT}) {
        const int size = bar == SB_HORZ ? m_picture.Width() : m_picture.Height();
        const int client = bar == SB_HORZ ? ClientWidth() : ClientHeight();
        const bool needed = scrolling && size > client;
        TScrollInfo si;
        si.nMin = 0;
        si.nMax = needed ? size - 1 : 0;
        si.nPage = unsigned(qMax(0, client));
        int &pos = bar == SB_HORZ ? m_hPos : m_vPos;
        pos = needed ? qBound(0, pos, size - client) : 0;
        si.nPos = pos;
        SetScrollInfo(bar, si);
        ShowScrollBar(bar, needed);
    }
}

void TCustomuxBlobPopup::scrollTo(int bar, int pos)
{
    const int size = bar == SB_HORZ ? m_picture.Width() : m_picture.Height();
    const int client = bar == SB_HORZ ? ClientWidth() : ClientHeight();
    pos = qBound(0, pos, qMax(0, size - client));
    int &current = bar == SB_HORZ ? m_hPos : m_vPos;
    if (pos == current)
        return;
    current = pos;
    SetScrollPos(bar, pos);
    Invalidate();
}

namespace {

// The new position of a scroll code (lines of one scroll-bar size).
int scrolledPosition(int code, int pos, int current, int line, int page, int size, int client)
{
    switch (code) {
    case SB_LINEUP: return current - line;
    case SB_LINEDOWN: return current + line;
    case SB_PAGEUP: return current - page;
    case SB_PAGEDOWN: return current + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return size;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        if (pos <= 0)
            return 0;
        int p = pos + 1;
        if (p + client < size)
            p -= p % 4;
        return p;
    }
    default: return current;
    }
}

} // namespace

void TCustomuxBlobPopup::WMHScroll(int code, int pos)
{
    scrollTo(SB_HORZ, scrolledPosition(code, pos, m_hPos, GetSystemMetrics(SM_CXHSCROLL), ClientWidth(),
                                       m_picture.Width(), ClientWidth()));
}

void TCustomuxBlobPopup::WMVScroll(int code, int pos)
{
    scrollTo(SB_VERT, scrolledPosition(code, pos, m_vPos, GetSystemMetrics(SM_CYVSCROLL), ClientHeight(),
                                       m_picture.Height(), ClientHeight()));
    if (code == SB_ENDSCROLL && MouseCapture())
        SetMouseCapture(false);
}

void TCustomuxBlobPopup::SetPopupBounds(const TPoint &p, int w, int h)
{
    m_hPos = m_vPos = 0;
    m_gripCorner = 3;
    bool below = true, right = true;
    const TRect work = GetWorkAreaAtPoint(p);
    const int maxWidth = work.Width();
    TRect editorRect(p.x, p.y, p.x, p.y);
    if (TuxInplaceEdit *e = Editor()) {
        const QPoint tl = e->mapToGlobal(QPoint(0, 0));
        editorRect = TRect(tl.x(), tl.y(), tl.x() + e->width(), tl.y() + e->height());
    }
    const int available = qMax(work.bottom - p.y, editorRect.top - work.top);
    const int f = FrameWidth();
    const int bar = BarHeight();
    int cw = w - 2 * f;
    int ch = h - (bar + 2 * f);
    if (m_kind == bpkPicture && m_pictureAutoSize && !m_picture.IsEmpty()) {
        cw = m_picture.Width();
        ch = m_picture.Height();
        if (cw > maxWidth - 2 * f) {
            ch = int(qint64(ch) * (maxWidth - 2 * f) / cw);
            cw = maxWidth - 2 * f;
        }
        const int maxContent = available - bar - 2 * f;
        if (ch > maxContent && ch > 0) {
            cw = int(qint64(cw) * maxContent / ch);
            ch = maxContent;
        }
    }
    const TSize minimum = MinimumSize();
    const int outerW = qMin(qMax(cw + 2 * f, minimum.cx), maxWidth);
    const int outerH = qMin(qMax(ch + bar + 2 * f, minimum.cy), available);
    int x = p.x, y = p.y;
    if (outerW > editorRect.Width() && x + outerW > work.right
        && work.right - editorRect.left < editorRect.right - work.left) {
        x = editorRect.right - outerW;
        right = false;
    }
    if (y + outerH > work.bottom && work.bottom - editorRect.bottom < editorRect.top - work.top) {
        y = editorRect.top - outerH;
        below = false;
    }
    m_gripCorner = below && right ? 3 : right ? 1 : below ? 2 : 0;
    setGeometry(x, y, outerW, outerH);
    updateLayout();
}

// ---- closing and accepting ----

void TCustomuxBlobPopup::ShowPopup(const TPoint &screenPos)
{
    TuxInplacePopupControl::ShowPopup(screenPos);
    m_accepted = false;
    updateLayout();
}

void TCustomuxBlobPopup::ClosePopup()
{
    if (m_memo)
        m_savedText = m_memo->Text();
    const bool visible = isVisible();
    if (visible)
        DoSizeChanged();
    TuxInplacePopupControl::ClosePopup();
    if (m_alwaysSaveText && visible)
        DoAccept();
}

void TCustomuxBlobPopup::CloseWithButton(int button)
{
    if (button == bpbCancel || button == bpbClose)
        m_accepted = true;
    ClosePopup();
    if (button == bpbOK)
        DoAccept();
}

void TCustomuxBlobPopup::DoAccept()
{
    if (!m_accepted && Modified() && OnAccept)
        OnAccept();
    m_accepted = true;
}

void TCustomuxBlobPopup::DoSizeChanged()
{
    if (OnSizeChanged)
        OnSizeChanged(width(), height());
}

// ---- keys ----

bool TCustomuxBlobPopup::handleKey(Word key, TShiftState shift)
{
    const bool alt = shift.Contains(ssAlt);
    const bool ctrl = shift.Contains(ssCtrl);
    if (key == VK_TAB && !m_wantTabs && Editor() && Editor()->IsInplace()) {
        ClosePopup();
        Editor()->FocusAdjacentCell(shift.Contains(ssShift));
        return true;
    }
    if (((key == VK_UP || key == VK_DOWN) && alt) || (key == VK_F4 && !alt)) {
        ClosePopup();
        SetModified(false);
        return true;
    }
    if (key == VK_ESCAPE) {
        SetModified(false);
        CloseWithButton(bpbCancel);
        return true;
    }
    if (key == VK_RETURN && (ctrl || !m_wantReturns || m_kind == bpkPicture) && !m_readOnly) {
        CloseWithButton(bpbOK);
        return true;
    }
    return false;
}

void TCustomuxBlobPopup::KeyDown(Word &key, TShiftState shift)
{
    if (handleKey(key, shift)) {
        key = 0;
        RemovePendingKeyPress();
        return;
    }
    if (m_kind == bpkPicture) {
        switch (PictureClipboardKey(key, shift)) {
        case pckPaste: PastePicture(); break;
        case pckCopy: CopyPicture(); break;
        case pckCut: CutPicture(); break;
        case pckNone: break;
        }
    }
    TuxInplacePopupControl::KeyDown(key, shift);
}

void TCustomuxBlobPopup::KeyPress(QChar &key)
{
    if (m_kind == bpkPicture) {
        switch (key.unicode()) {
        case 3: CopyPicture(); break;
        case 22: PastePicture(); break;
        case 24: CutPicture(); break;
        default: break;
        }
    }
    TuxInplacePopupControl::KeyPress(key);
}

void TCustomuxBlobPopup::ForwardKey(QKeyEvent *e)
{
    if (m_kind == bpkMemo && m_memo) {
        QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat());
        QApplication::sendEvent(m_memo->Widget(), &copy);
        return;
    }
    if (e->type() == QEvent::KeyPress) {
        const Word vk = VirtualKeyOf(e->key(), e->modifiers());
        SendKey(vk, ShiftStateOf(e->modifiers()), KeyPressCharOf(e->key(), e->modifiers(), e->text()));
    }
}

// ---- picture commands ----

void TCustomuxBlobPopup::CopyPicture()
{
    CopyPictureToClipboard(m_picture);
}

void TCustomuxBlobPopup::DeletePicture()
{
    if (!m_readOnly && !m_picture.IsEmpty() && (!Editor() || Editor()->CanModify()))
        m_picture.Clear();
}

void TCustomuxBlobPopup::CutPicture()
{
    CopyPicture();
    DeletePicture();
}

void TCustomuxBlobPopup::PastePicture()
{
    if (m_readOnly || (Editor() && !Editor()->CanModify()))
        return;
    PastePictureFromClipboard(m_picture);
}

void TCustomuxBlobPopup::LoadPicture()
{
    if (m_readOnly || (Editor() && !Editor()->CanModify()))
        return;
    LoadPictureFromChosenFile(this, m_picture, PictureFileFilter());
}

void TCustomuxBlobPopup::SavePicture()
{
    if (m_picture.IsEmpty())
        return;
    SavePictureToChosenFile(this, m_picture, QStringLiteral("png"), QString());
}

// ---- context menu ----

void TCustomuxBlobPopup::UpdateContextMenu()
{
    if (!m_menu)
        m_menu = new QMenu(this);
    m_menu->clear();
    const TuxEditorResources &r = EditorResources();
    auto add = [this](const QString &caption, bool enabled, std::function<void()> action) {
        QAction *a = m_menu->addAction(caption);
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, this, [action] { GuardedCall(action); });
        return a;
    };
    if (m_kind == bpkPicture) {
        const bool has = !m_picture.IsEmpty();
        add(r.CommandCaptions[pcCut], has && !m_readOnly, [this] { CutPicture(); });
        add(r.CommandCaptions[pcCopy], has, [this] { CopyPicture(); });
        add(r.CommandCaptions[pcPaste], !m_readOnly && ClipboardHasPicture(), [this] { PastePicture(); });
        add(r.CommandCaptions[pcDelete], has && !m_readOnly, [this] { DeletePicture(); });
        if (m_showExItems) {
            m_menu->addSeparator();
            add(r.CommandCaptions[pcLoad], !m_readOnly, [this] { LoadPicture(); });
            add(r.CommandCaptions[pcSave], has, [this] { SavePicture(); });
        }
        return;
    }
    TTextBox *m = m_memo;
    const bool selected = m && m->SelLength() > 0;
    add(QStringLiteral("&Undo"), m && m->CanUndo(), [m] { m->Undo(); });
    add(QStringLiteral("&Redo"), m && m->CanRedo(), [m] { m->Redo(); });
    m_menu->addSeparator();
    add(QStringLiteral("Cu&t"), selected && !m_readOnly, [m] { m->CutToClipboard(); });
    add(QStringLiteral("&Copy"), selected, [m] { m->CopyToClipboard(); });
    add(QStringLiteral("&Paste"), m && !m_readOnly && !QGuiApplication::clipboard()->text().isEmpty(),
        [m] { m->PasteFromClipboard(); });
    add(QStringLiteral("&Delete"), selected && !m_readOnly, [m] { m->ClearSelection(); });
    m_menu->addSeparator();
    add(QStringLiteral("Select &All"), m && m->SelLength() != m->Text().size(), [m] { m->SelectAll(); });
}

bool TCustomuxBlobPopup::ShowContextMenu(const TPoint &clientPoint)
{
    if (m_kind == bpkPicture && !m_showPictureMenu)
        return false;
    UpdateContextMenu();
    const TPoint p = clientPoint.x == -1 && clientPoint.y == -1 ? TPoint(0, 0) : clientPoint;
    m_menu->popup(mapToGlobal(ClientToWidget(p).toQPoint()));
    return true;
}

void TCustomuxBlobPopup::contextMenuEvent(QContextMenuEvent *e)
{
    const TPoint p = e->reason() == QContextMenuEvent::Keyboard ? TPoint(-1, -1)
                                                                : WidgetToClient(TPoint::fromQPoint(e->pos()));
    bool shown = false;
    GuardedCall([&] { shown = ShowContextMenu(p); });
    if (shown)
        e->accept();
    else
        e->ignore();
}

// ---- painting ----

void TCustomuxBlobPopup::Paint()
{
    if (m_kind != bpkPicture)
        return;
    TCanvas &c = *Canvas();
    const TRect client(0, 0, ClientWidth(), ClientHeight());
    if (m_picture.IsEmpty()) {
        c.FillRect(client, Color());
        return;
    }
    const TRect target = m_pictureAutoSize
        ? GraphicTargetRect(client, m_picture.Width(), m_picture.Height(), true, false)
        : TRect(-m_hPos, -m_vPos, m_picture.Width() - m_hPos, m_picture.Height() - m_vPos);
    c.FillRect(client, Color());
    c.StretchDraw(target, m_picture.Graphic());
}

void TCustomuxBlobPopup::NCPaint(TCanvas &canvas)
{
    TuxInplacePopupControl::NCPaint(canvas);
    const int f = FrameWidth();
    const int s = Shadow() ? ShadowSize() : 0;
    const int bar = BarHeight();
    const bool top = m_gripCorner == 0 || m_gripCorner == 1;
    const int barTop = top ? f : height() - s - f - bar;
    TRect barRect(f, barTop, width() - s - f, barTop + bar);
    canvas.FillRect(barRect, clBtnFace);
    // The separator between the content and the bar.
    const int sepY = top ? barRect.bottom - 1 : barRect.top;
    canvas.FillRect(TRect(barRect.left, sepY, barRect.right, sepY + 1), clBtnShadow);
    const QFontMetrics fm(Font().toQFont());
    for (int button : ShownButtons()) {
        TRect r = ButtonRect(button);
        const bool pressed = button == m_pressedButton && m_pressedOver;
        if (BorderKind() == pbSingle || BorderKind() == pbFlat) {
            canvas.DrawEdge(r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        } else if (pressed) {
            canvas.DrawFrameControl(r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
            r.Inflate(-2, -2);
        } else {
            canvas.DrawEdge(r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        }
        canvas.FillRect(r, clBtnFace);
        const bool enabled = button != bpbOK || Modified();
        canvas.Font.Assign(Font());
        canvas.SetTextColor(enabled ? clBtnText : clBtnShadow);
        canvas.SetBkMode(TRANSPARENT);
        canvas.DrawText(captionOf(button), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (m_sizeable) {
        TRect grip(f, f, width() - s - f, height() - s - f);
        PaintSizeGripCorner(canvas, grip, m_gripCorner);
    }
}

int TCustomuxBlobPopup::NCHitTest(const TPoint &wp)
{
    if (m_sizeable && m_pressedButton == -1) {
        const int s = Shadow() ? ShadowSize() : 0;
        const int w = width() - s, h = height() - s;
        const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
        const bool left = m_gripCorner == 0 || m_gripCorner == 2;
        const bool top = m_gripCorner == 0 || m_gripCorner == 1;
        const TRect grip(left ? 0 : w - cx, top ? 0 : h - cy, left ? cx : w, top ? cy : h);
        if (grip.Contains(wp))
            return GetGripCornerHitCode(m_gripCorner);
        const int dy = GetSystemMetrics(SM_CYDLGFRAME), dx = GetSystemMetrics(SM_CXDLGFRAME);
        if (top ? wp.y < dy : wp.y >= h - dy)
            return top ? HTTOP : HTBOTTOM;
        if (left ? wp.x < dx : wp.x >= w - dx)
            return left ? HTLEFT : HTRIGHT;
    }
    for (int button : ShownButtons())
        if (ButtonRect(button).Contains(wp))
            return HTBORDER;
    return TuxInplacePopupControl::NCHitTest(wp);
}

void TCustomuxBlobPopup::NCMouseDown(int hit, TMouseButton button, TShiftState shift, const TPoint &wp)
{
    if (button != mbLeft)
        return;
    if (hit == HTTOPLEFT || hit == HTTOPRIGHT || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT || hit == HTTOP
        || hit == HTBOTTOM || hit == HTLEFT || hit == HTRIGHT) {
        m_sizingHit = hit;
        m_sizingStart = mapToGlobal(wp.toQPoint());
        m_sizingGeometry = geometry();
        SetMouseCapture(true);
        return;
    }
    for (int b : ShownButtons())
        if (ButtonRect(b).Contains(wp)) {
            if (b == bpbOK && !Modified())
                return;
            m_pressedButton = b;
            m_pressedOver = true;
            SetMouseCapture(true);
            InvalidateNC();
            return;
        }
}

void TCustomuxBlobPopup::MouseMove(TShiftState shift, int x, int y)
{
    const QPoint global = mapToGlobal(ClientToWidget(TPoint(x, y)).toQPoint());
    if (m_sizingHit != 0) {
        const QPoint d = global - m_sizingStart;
        QRect g = m_sizingGeometry;
        const TSize minimum = MinimumSize();
        if (m_sizingHit == HTRIGHT || m_sizingHit == HTTOPRIGHT || m_sizingHit == HTBOTTOMRIGHT)
            g.setRight(qMax(g.left() + minimum.cx - 1, g.right() + d.x()));
        if (m_sizingHit == HTLEFT || m_sizingHit == HTTOPLEFT || m_sizingHit == HTBOTTOMLEFT)
            g.setLeft(qMin(g.right() - minimum.cx + 1, g.left() + d.x()));
        if (m_sizingHit == HTBOTTOM || m_sizingHit == HTBOTTOMLEFT || m_sizingHit == HTBOTTOMRIGHT)
            g.setBottom(qMax(g.top() + minimum.cy - 1, g.bottom() + d.y()));
        if (m_sizingHit == HTTOP || m_sizingHit == HTTOPLEFT || m_sizingHit == HTTOPRIGHT)
            g.setTop(qMin(g.bottom() - minimum.cy + 1, g.top() + d.y()));
        setGeometry(g);
        return;
    }
    if (m_pressedButton != -1) {
        const bool over = ButtonRect(m_pressedButton).Contains(TPoint::fromQPoint(mapFromGlobal(global)));
        if (over != m_pressedOver) {
            m_pressedOver = over;
            InvalidateNC();
        }
        return;
    }
    TuxInplacePopupControl::MouseMove(shift, x, y);
}

void TCustomuxBlobPopup::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (m_sizingHit != 0) {
        m_sizingHit = 0;
        SetMouseCapture(false);
        DoSizeChanged();
        return;
    }
    if (m_pressedButton != -1) {
        const int pressed = m_pressedButton;
        const bool over = m_pressedOver;
        m_pressedButton = -1;
        m_pressedOver = false;
        SetMouseCapture(false);
        InvalidateNC();
        if (over)
            CloseWithButton(pressed);
        return;
    }
    TuxInplacePopupControl::MouseUp(button, shift, x, y);
}
