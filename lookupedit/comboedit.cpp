#include "lookupedit/comboedit.h"
#include "treelist/editors/editmask.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

// ---------------------------------------------------------------- TEditButton

TEditButton::TEditButton(TCustomComboEdit *combo, QWidget *parent) : TCeSpeedButton(parent), m_combo(combo) {}

void TEditButton::Paint()
{
    TCeSpeedButton::Paint();
    if (State() == bsDown)
        return;
    TCanvas *c = Canvas();
    c->FillRect(TRect(0, 0, 1, Height()), clBtnFace);
    if (Height() > 2)
        c->FillRect(TRect(1, 1, 2, Height() - 2), clBtnHighlight);
}

void TEditButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        m_noAction = m_combo->PopupVisible();
        if (m_noAction)
            m_combo->FinishPopup(true);
        else if (m_combo->TabStop() && m_combo->isEnabled() && !m_combo->TextWindow()->Focused())
            m_combo->TextWindow()->SetFocus();
    }
    TCeSpeedButton::MouseDown(button, shift, x, y);
}

void TEditButton::DoClick()
{
    if (m_noAction) {
        m_noAction = false;
        return;
    }
    TCeSpeedButton::DoClick();
    m_combo->ButtonClicked();
}

// ---------------------------------------------------------------- TCustomComboEdit

TCustomComboEdit::TCustomComboEdit(QWidget *parent) : TCustomControl(parent)
{
    SetNonClientInsets(TRect(2, 2, 2, 2));
    SetColor(clWindow);
    SetTabStop(true);
    m_edit = new TTextBox(this, false);
    m_container = new QWidget(this);
    m_button = new TEditButton(this, m_container);
    setFocusProxy(m_edit->Widget());
    m_edit->OnKeyDown = [this](TObject *, Word &key, TShiftState shift) { KeyDown(key, shift); };
    m_edit->OnKeyPress = [this](TObject *, QChar &key) { KeyPress(key); };
    // While the list is open, Enter takes its entry and Esc closes it.
    m_edit->OnKeepFromShortcuts = [this](int key) {
        return m_popup && m_popup->IsPopupVisible() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape);
    };
    m_edit->OnChange = [this](TObject *) { TextChanged(); };
    m_edit->OnEnter = [this](TObject *) { DoEnter(); };
    m_edit->OnExit = [this](TObject *) { DoExit(); };
    resize(121, 21);
    m_creating = false;
    UpdateButtonBounds();
}

TCustomComboEdit::~TCustomComboEdit()
{
    m_edit->OnKeyDown = nullptr;
    m_edit->OnKeyPress = nullptr;
    m_edit->OnKeepFromShortcuts = nullptr;
    m_edit->OnChange = nullptr;
    m_edit->OnEnter = nullptr;
    m_edit->OnExit = nullptr;
    if (m_popup)
        m_popup->OnCloseUp = nullptr;
}

void TCustomComboEdit::SetPopup(TPopupWindow *popup)
{
    m_popup = popup;
    if (!popup)
        return;
    popup->AddCloseExclusion(m_container);
    // A press outside the popup (not on the button), or the application
    // losing activation, closes it unchanged.
    popup->OnCloseUp = [this](TObject *, bool) {
        if (m_popupVisible)
            FinishPopup(false);
    };
}

void TCustomComboEdit::SetText(const QString &text)
{
    const QString shown = m_editMask.isEmpty() ? text : MaskValueToText(m_editMask, text);
    if (shown == m_edit->Text())
        return;
    m_edit->SetText(shown);
    TextChanged();
}

void TCustomComboEdit::SetEditMask(const QString &mask)
{
    if (mask == m_editMask)
        return;
    const QString value = m_editMask.isEmpty() ? Text() : MaskTextToValue(m_editMask, Text());
    m_editMask = mask;
    m_edit->SetText(mask.isEmpty() ? value : MaskValueToText(mask, value));
}

void TCustomComboEdit::PasteFromClipboard()
{
    if (m_directInput && !m_readOnly)
        m_edit->PasteFromClipboard();
}

void TCustomComboEdit::CutToClipboard()
{
    if (m_directInput && !m_readOnly)
        m_edit->CutToClipboard();
}

void TCustomComboEdit::SetAlignment(TAlignment a)
{
    if (a == m_alignment)
        return;
    m_alignment = a;
    m_edit->SetAlignment(a);
}

void TCustomComboEdit::applyEditReadOnly() { m_edit->SetReadOnly(!m_directInput || m_readOnly); }

void TCustomComboEdit::SetDirectInput(bool on)
{
    m_directInput = on;
    applyEditReadOnly();
}

void TCustomComboEdit::SetReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    applyEditReadOnly();
}

// ---------------------------------------------------------------- button and glyph

QImage TCustomComboEdit::EllipsisGlyph(int buttonWidth)
{
    const int w = std::max(1, buttonWidth - 6);
    QImage img(w, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    const int g = std::clamp((w - 6) / 2, 1, 3);
    const int x0 = (w - 6 - 2 * g) / 2;
    for (int x : {x0, x0 + g + 2, x0 + 2 * g + 4})
        for (int dx = 0; dx < 2; ++dx)
            for (int dy = 1; dy < 3; ++dy)
                if (x + dx >= 0 && x + dx < w)
                    img.setPixel(x + dx, dy, qRgb(0, 0, 0));
    return img;
}

QImage TCustomComboEdit::DropDownArrowGlyph()
{
    QImage img(11, 6, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    for (int row = 0; row < 4; ++row)
        for (int x = 2 + row; x <= 8 - row; ++x)
            img.setPixel(x, 1 + row, qRgb(0, 0, 0));
    return img;
}

int TCustomComboEdit::ButtonGlyphCount() const
{
    return (m_glyphKind == 2 || m_glyphKind == 3 || m_glyphKind == 1) ? 1 : m_button->NumGlyphs();
}

void TCustomComboEdit::SetButtonGlyph(const QImage &glyph)
{
    m_button->SetGlyph(glyph);
    m_glyphKind = 0;
}

void TCustomComboEdit::RebuildGlyph()
{
    switch (m_glyphKind) {
    case 1:
        m_button->SetGlyph(DefaultButtonGlyph());
        m_button->SetNumGlyphs(1);
        break;
    case 2:
        m_button->SetGlyph(DropDownArrowGlyph());
        m_button->SetNumGlyphs(1);
        break;
    case 3:
        m_button->SetGlyph(EllipsisGlyph(m_buttonWidth));
        m_button->SetNumGlyphs(1);
        break;
    default:
        break;
    }
}

void TCustomComboEdit::SetButtonGlyphKind(int kind)
{
    if (kind == m_glyphKind)
        return;
    m_glyphKind = kind;
    RebuildGlyph();
    if (kind == 1 && !m_button->Glyph().isNull())
        SetEditButtonWidth(std::max(m_button->Glyph().width() / std::max(1, m_button->NumGlyphs()) + 6, m_buttonWidth));
    else if (kind == 2)
        SetEditButtonWidth(GetSystemMetrics(SM_CXVSCROLL));
}

void TCustomComboEdit::SetEditButtonWidth(int w)
{
    if (w == m_buttonWidth)
        return;
    if (!m_creating && w >= ClientWidth())
        return;
    m_buttonWidth = w;
    RebuildGlyph();
    UpdateButtonBounds();
}

void TCustomComboEdit::ButtonClicked()
{
    if (!ReadOnlyState())
        DoButtonClick();
}

void TCustomComboEdit::DoButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
    if (!m_popup)
        return;
    if (m_popupVisible)
        FinishPopup(true);
    else
        OpenPopup(true);
}

// ---------------------------------------------------------------- popup

TPoint TCustomComboEdit::PopupPosition(const TRect &available, const TRect &editRect, TSize popup, TPopupAlign align)
{
    int y = editRect.bottom;
    if (y + popup.cy > available.bottom)
        y = editRect.top - popup.cy;
    int x;
    if (align == epaRight) {
        x = editRect.right - popup.cx;
        if (x < available.left)
            x = editRect.left;
    } else {
        x = editRect.left;
        if (x + popup.cx > available.right)
            x = editRect.right - popup.cx;
    }
    if (x < available.left)
        x = available.left;
    if (x + popup.cx > available.right)
        x = available.right - popup.cx;
    return TPoint(x, y);
}

void TCustomComboEdit::OpenPopup(bool disableEdit)
{
    if (!m_popup || ReadOnlyState() || m_popupVisible)
        return;
    const QPoint p = mapToGlobal(QPoint(0, 0));
    QScreen *screen = QGuiApplication::screenAt(mapToGlobal(rect().center()));
    if (!screen)
        screen = this->screen();
    const TRect available = screen ? TRect::fromQRect(screen->availableGeometry()) : TRect(0, 0, 1 << 20, 1 << 20);
    const TPoint origin = PopupPosition(available, Bounds(p.x(), p.y(), width(), height()),
                                        TSize(m_popup->width(), m_popup->height()), PopupAlign);
    PassValueToPopup(Text().isEmpty() ? Variant::Null() : Variant(Text()));
    if (isEnabled() && isVisible())
        m_edit->SetFocus();
    PlacePopup(origin);
    m_popupVisible = true;
    if (disableEdit)
        m_edit->SetReadOnly(true);
}

void TCustomComboEdit::PlacePopup(const TPoint &origin) { m_popup->Popup(origin); }

void TCustomComboEdit::HidePopupWindow()
{
    if (m_popup && m_popup->IsPopupVisible()) {
        auto handler = std::move(m_popup->OnCloseUp);
        m_popup->OnCloseUp = nullptr;
        m_popup->ClosePopup();
        m_popup->OnCloseUp = std::move(handler);
    }
}

void TCustomComboEdit::FinishPopup(bool accept)
{
    if (!m_popup || !m_popupVisible)
        return;
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    Variant value;
    TakeValueFromPopup(value);
    HidePopupWindow();
    if (isEnabled() && isVisible())
        m_edit->SetFocus();
    m_popupVisible = false;
    SetDirectInput(m_directInput);
    Invalidate();
    if (accept && CanAcceptPopup(value) && !ReadOnlyState()) {
        AcceptPopupValue(value);
        if (m_edit->Focused())
            m_edit->SelectAll();
    }
}

void TCustomComboEdit::AcceptPopupValue(const Variant &value)
{
    const QString s = value.isEmptyOrNull() ? QString() : value.toString();
    if (s == Text())
        return;
    m_edit->SetText(s);
    m_edit->SetModified(true);
    m_popupVisible = m_popup && m_popup->IsPopupVisible();
    fireChange();
}

void TCustomComboEdit::TextChanged()
{
    if (m_popupVisible)
        PopupTextChanged();
    else
        fireChange();
}

// ---------------------------------------------------------------- keys

bool TCustomComboEdit::sendDialogKey(int key)
{
    auto *dialog = qobject_cast<QDialog *>(window());
    if (!dialog)
        return false;
    if (key == 13) {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->isDefault() && b->isEnabled()) {
                b->click();
                return true;
            }
        return false;
    }
    dialog->reject();
    return true;
}

void TCustomComboEdit::KeyDown(Word &key, TShiftState shift)
{
    if (!m_editMask.isEmpty() && (key == VK_BACK || key == VK_DELETE) && !m_edit->ReadOnly()) {
        TuxMaskText t{m_edit->Text(), m_edit->SelStart(), m_edit->SelStart() + m_edit->SelLength()};
        if (MaskDeleteKey(m_editMask, t, key == VK_BACK)) {
            m_edit->SetText(t.text);
            m_edit->SetSelStart(t.selStart);
            m_edit->SetSelLength(t.selEnd - t.selStart);
            m_edit->SetModified(true);
            TextChanged();
        }
        key = 0;
        return;
    }
    if (key && ShortCut(key, shift) == ClickKey && m_buttonWidth > 0) {
        ButtonClicked();
        key = 0;
    }
}

void TCustomComboEdit::KeyPress(QChar &key)
{
    const ushort k = key.unicode();
    if (k == 13 || k == 27) {
        if (m_popupVisible) {
            FinishPopup(k == 13);
            key = QChar();
            return;
        }
        sendDialogKey(k);
        if (k == 13)
            key = QChar();
        return;
    }
    if (!m_editMask.isEmpty() && k >= 32 && !m_edit->ReadOnly()) {
        TuxMaskText t{m_edit->Text(), m_edit->SelStart(), m_edit->SelStart() + m_edit->SelLength()};
        MaskCheckCursor(m_editMask, t);
        if (MaskTypeChar(m_editMask, t, key)) {
            m_edit->SetText(t.text);
            m_edit->SetSelStart(t.selStart);
            m_edit->SetSelLength(t.selEnd - t.selStart);
            m_edit->SetModified(true);
            TextChanged();
        }
        key = QChar();
    }
}

// ---------------------------------------------------------------- layout and focus

int TCustomComboEdit::MinEditHeight() const
{
    TFont system;
    const int textHeight = std::min(QFontMetrics(system.toQFont()).height(), QFontMetrics(Font().toQFont()).height());
    return textHeight + 4 * GetSystemMetrics(SM_CYBORDER) + 1;
}

void TCustomComboEdit::Resize()
{
    if (!m_creating && height() < MinEditHeight()) {
        resize(width(), MinEditHeight());
        return;
    }
    UpdateButtonBounds();
}

void TCustomComboEdit::UpdateButtonBounds()
{
    const TRect client = ClientRect();
    const int bw = m_buttonWidth;
    const TPoint o = ClientToWidget(TPoint(client.Width() - bw, 0));
    m_container->setGeometry(o.x, o.y, std::max(0, bw), client.Height());
    m_container->setVisible(bw > 1);
    m_button->setGeometry(0, 0, std::max(0, bw), client.Height());
    SetEditRect();
}

void TCustomComboEdit::SetEditRect()
{
    const TRect client = ClientRect();
    const int containerWidth = m_container->isVisibleTo(this) ? m_container->width() : 0;
    const TPoint o = ClientToWidget(TPoint(0, 0));
    m_edit->Widget()->setGeometry(o.x, o.y, std::max(0, client.Width() - containerWidth), client.Height());
}

void TCustomComboEdit::NCPaint(TCanvas &canvas)
{
    TRect r(0, 0, width(), height());
    canvas.DrawEdge(r, EDGE_SUNKEN, BF_RECT);
}

void TCustomComboEdit::DoEnter()
{
    TCustomControl::DoEnter();
    if (AutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton) && m_directInput)
        m_edit->SelectAll();
}

void TCustomComboEdit::DoExit()
{
    TCustomControl::DoExit();
    FinishPopup(false);
}

void TCustomComboEdit::changeEvent(QEvent *e)
{
    TCustomControl::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        m_button->SetEnabled(isEnabled());
    else if (e->type() == QEvent::FontChange)
        SetEditRect();
}
