#include "treelist/editors/textedit.h"

#include "platform/widgets/textbox.h"
#include "platform/widgets/uierror.h"
#include "treelist/editors/drawhelpers.h"
#include "treelist/editors/editcontainer.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

// ---- class ----------------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceTextEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceTextEdit(host, parent);
}

std::unique_ptr<TuxEditViewData> TuxInplaceTextEditClass::CreateViewDataObject() const
{
    return std::make_unique<TuxTextEditViewData>();
}

bool TuxInplaceTextEditClass::DrawContent(TCanvas &canvas, const TRect &rect, bool inWindow,
                                          TuxEditViewData &vd) const
{
    // The text window draws its own text.
    if (vd.EditWindow && inWindow)
        return false;
    const auto *t = dynamic_cast<const TuxTextEditViewData *>(&vd);
    QString text = vd.Data.isEmptyOrNull() ? QString() : vd.Data.toString();
    if (t && t->CharCase == ecUpperCase)
        text = text.toUpper();
    else if (t && t->CharCase == ecLowerCase)
        text = text.toLower();
    if (t && !t->PasswordChar.isNull())
        text = QString(text.size(), t->PasswordChar);
    const int length = vd.DataLength == 0 ? int(text.size()) : vd.DataLength;

    TRect textRect = rect;
    if (t && t->SelectionBar)
        textRect.left += 8;
    if (vd.StandAloneText) {
        textRect.Inflate(-2, -2);
    } else {
        textRect.Inflate(-1, -1);
        textRect.left += vd.Offsets.left;
        textRect.top += vd.Offsets.top;
        textRect.right -= vd.Offsets.right;
        if (vd.Alignment == taRightJustify)
            textRect.right -= 1;
    }

    unsigned flags = vd.Alignment == taRightJustify ? CTF_RIGHT : vd.Alignment == taCenter ? CTF_CENTER : CTF_LEFT;
    switch (vd.DrawAlignment) {
    case daCenter: flags |= CTF_VCENTER; break;
    case daBottom: flags |= CTF_BOTTOM; break;
    case daWordWrap: flags |= CTF_WORDWRAP; break;
    default: break;
    }
    if (vd.StandAloneText && vd.Focused)
        flags |= CTF_FOCUSRECT;
    if (vd.Transparent)
        flags |= CTF_TRANSPARENT;
    if (vd.OpaqueText)
        flags |= CTF_KEEPBKMODE;
    if (t && t->EndEllipsis)
        flags |= CTF_END_ELLIPSIS;

    if (vd.CalcHeight) {
        int lineHeight = 0;
        const int height = DrawCellText(canvas, text, length, &lineHeight, vd.TextColor, vd.BkColor, vd.Font,
                                        vd.Brush, flags | CTF_MEASURE, textRect, rect);
        vd.LineHeight = lineHeight;
        vd.TextHeight = vd.StandAloneText ? height - 2 : height - vd.Offsets.top - 2;
        vd.LineCount = lineHeight != 0 ? vd.TextHeight / lineHeight : 0;
        return true;
    }
    DrawCellText(canvas, text, length, nullptr, vd.TextColor, vd.BkColor, vd.Font, vd.Brush, flags, textRect, rect);
    return true;
}

const TuxInplaceEditClass &TuxInplaceTextEdit::ClassType()
{
    static const TuxInplaceTextEditClass cls;
    return cls;
}

// ---- the editor -----------------------------------------------------------------------

TuxInplaceTextEdit::TuxInplaceTextEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceTextEdit(ClassType(), host, parent)
{
}

TuxInplaceTextEdit::TuxInplaceTextEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceEdit(cls, host, parent)
{
    CreateTextWindow();
}

TuxInplaceTextEdit::~TuxInplaceTextEdit()
{
    if (m_textBox) {
        m_textBox->OnKeyDown = nullptr;
        m_textBox->OnKeyPress = nullptr;
        m_textBox->OnKeyUp = nullptr;
        m_textBox->OnChange = nullptr;
        m_textBox->OnGetDlgCode = nullptr;
    }
}

TTextBox *TuxInplaceTextEdit::TextWindow()
{
    return m_textBox;
}

void TuxInplaceTextEdit::CreateTextWindow()
{
    if (m_textBox)
        return;
    m_creatingWindow = true;
    const QString text = TuxInplaceEdit::WindowText();
    const auto *textClass = dynamic_cast<const TuxInplaceTextEditClass *>(&EditClass());
    m_textBox = new TTextBox(this, textClass && textClass->MultiLineText());
    QWidget *w = m_textBox->Widget();
    setFocusProxy(w);
    w->setContextMenuPolicy(Qt::NoContextMenu);
    w->installEventFilter(this);
    m_textBox->OnGetDlgCode = [this] { return GetDlgCode(); };
    m_textBox->OnKeyDown = [this](TObject *, Word &key, TShiftState shift) {
        m_dropKeyPress = false;
        KeyDown(key, shift);
    };
    m_textBox->OnKeyPress = [this](TObject *, QChar &key) {
        if (m_dropKeyPress) {
            m_dropKeyPress = false;
            key = QChar();
            return;
        }
        KeyPress(key);
    };
    m_textBox->OnKeyUp = [this](TObject *, Word &key, TShiftState shift) { KeyUp(key, shift); };
    m_textBox->OnChange = [this](TObject *) {
        if (!m_convertingCase && !m_settingText)
            TextWindowChanged();
    };
    m_textBox->SetText(text);
    m_textBox->SetModified(m_savedModified);
    RecreateTextWindow();
    m_creatingWindow = false;
}

void TuxInplaceTextEdit::UpdateTextWindow()
{
    if (IsTextEditable()) {
        if (!m_textBox) {
            CreateTextWindow();
            update();
        }
        return;
    }
    if (!m_textBox)
        return;
    const QString text = m_textBox->Text();
    m_savedModified = m_textBox->Modified();
    QWidget *w = m_textBox->Widget();
    const bool hadFocus = w->hasFocus();
    w->removeEventFilter(this);
    setFocusProxy(nullptr);
    delete m_textBox;   // and its window with it
    m_textBox = nullptr;
    TuxInplaceEdit::SetWindowText(text);
    if (hadFocus)
        setFocus();
    update();
}

QString TuxInplaceTextEdit::WindowClassName() const
{
    return m_textBox ? QStringLiteral("RichEdit20A") : EditClass().ClassName() + QStringLiteral("NoEdit");
}

void TuxInplaceTextEdit::RecreateTextWindow()
{
    if (!m_textBox)
        return;
    m_textBox->SetReadOnly(!CanEdit());
    m_textBox->SetMaxLength(m_maxLength);
    m_textBox->SetPasswordChar(m_passwordChar);
    m_textBox->SetAlignment(Alignment());
    m_textBox->SetFont(Font());
    applyColors();
    UpdateTextRect();
}

void TuxInplaceTextEdit::applyColors()
{
    if (!m_textBox)
        return;
    const TColor text = Font().Color() == clWindowText ? clDefault : Font().Color();
    m_textBox->SetColors(text, isEnabled() ? Color() : clBtnFace);
}

void TuxInplaceTextEdit::UpdateTextRect()
{
    if (!m_textBox)
        return;
    const TPoint origin = ClientOrigin();
    TRect r(origin.x, origin.y, origin.x + ClientWidth(), origin.y + ClientHeight());
    r.Inflate(-1, -1);
    if (m_selectionBar)
        r.left += 8;
    if (Alignment() == taRightJustify)
        r.right -= 1;
    const TRect off = Offsets();
    r.left += off.left;
    r.top += off.top;
    r.right -= off.right;
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    m_textBox->SetBounds(r);
}

QString TuxInplaceTextEdit::WindowText() const
{
    return m_textBox ? m_textBox->Text() : TuxInplaceEdit::WindowText();
}

void TuxInplaceTextEdit::SetWindowText(const QString &text)
{
    if (!m_textBox) {
        TuxInplaceEdit::SetWindowText(text);
        return;
    }
    if (m_textBox->Text() == text)
        return;
    m_textBox->SetText(text);
    // A text set from code while no value is loaded still tells the listeners.
    if (!m_creatingWindow && !m_settingValue && !m_convertingCase && !m_settingText) {
        ApplyCharCase();
        Changed();
    }
}

void TuxInplaceTextEdit::TextWindowChanged()
{
    ApplyCharCase();
    if (!m_creatingWindow && !m_settingValue)
        Changed();
}

// ---- operations ----

void TuxInplaceTextEdit::ApplyCharCase()
{
    if (m_charCase == ecNormal || !m_textBox)
        return;
    const QString text = m_textBox->Text();
    const QString converted = m_charCase == ecUpperCase ? text.toUpper() : text.toLower();
    if (converted == text)
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    const bool modified = GetModified();
    m_convertingCase = true;
    struct Restore
    {
        TuxInplaceTextEdit *e;
        bool modified;
        ~Restore()
        {
            e->m_convertingCase = false;
            e->SetModified(modified);
        }
    } restore{this, modified};
    m_textBox->SetText(converted);
    SetSel(start, end);
}

void TuxInplaceTextEdit::SetWindowMaxLength(int length)
{
    if (m_textBox)
        m_textBox->SetMaxLength(length);
}

int TuxInplaceTextEdit::GetSelLength()
{
    return m_textBox ? m_textBox->SelLength() : 0;
}

int TuxInplaceTextEdit::GetSelStart()
{
    return m_textBox ? m_textBox->SelStart() : 0;
}

void TuxInplaceTextEdit::GetSelText(QString &text)
{
    text = m_textBox ? m_textBox->SelText() : QString();
}

void TuxInplaceTextEdit::DoSelectionChange()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TuxInplaceTextEdit::SetMaxLengthValue(int length)
{
    if (length < 0)
        length = 0;
    if (length == m_maxLength)
        return;
    m_maxLength = length;
    SetWindowMaxLength(length);
}

void TuxInplaceTextEdit::SetSelLength(int length)
{
    if (m_textBox)
        m_textBox->SetSelLength(length);
}

void TuxInplaceTextEdit::SetSelStart(int position)
{
    if (m_textBox)
        m_textBox->SetSelStart(position);
}

int TuxInplaceTextEdit::GetDefaultMaxLength()
{
    return DataDefinition() ? DataDefinition()->MaxLength() : 0;
}

int TuxInplaceTextEdit::GetSelTextBuf(QChar *buffer, int size)
{
    QString text;
    GetSelText(text);
    const int n = qMax(0, qMin(size, int(text.size())));
    for (int i = 0; i < n; ++i)
        buffer[i] = text.at(i);
    return n;
}

void TuxInplaceTextEdit::SetEditValue(const Variant &value)
{
    const bool was = m_settingValue;
    m_settingValue = true;
    struct Reset
    {
        bool &flag;
        bool value;
        ~Reset() { flag = value; }
    } reset{m_settingValue, was};
    TuxInplaceEdit::SetEditValue(value);
    ClearUndo();
}

void TuxInplaceTextEdit::RefreshDefaults()
{
    TuxInplaceEdit::RefreshDefaults();
    if (!(StoredValues() & svMaxLength))
        SetMaxLengthValue(GetDefaultMaxLength());
    if (m_textBox)
        m_textBox->SetReadOnly(!CanEdit());
}

std::unique_ptr<TuxEditViewData> TuxInplaceTextEdit::CreateViewData(bool forPaint)
{
    std::unique_ptr<TuxEditViewData> vd = TuxInplaceEdit::CreateViewData(forPaint);
    if (auto *t = dynamic_cast<TuxTextEditViewData *>(vd.get())) {
        t->CharCase = m_charCase;
        t->PasswordChar = m_passwordChar;
        t->SelectionBar = m_selectionBar;
        if (!IsInplace() && !IsTextEditable())
            t->StandAloneText = true;
    }
    return vd;
}

bool TuxInplaceTextEdit::GetModified() const
{
    return m_textBox ? m_textBox->Modified() : m_savedModified;
}

void TuxInplaceTextEdit::SetModified(bool value)
{
    if (m_textBox)
        m_textBox->SetModified(value);
    else
        m_savedModified = value;
    TuxInplaceEdit::SetModified(value);
}

void TuxInplaceTextEdit::SetReadOnlyValue(bool value)
{
    TuxInplaceEdit::SetReadOnlyValue(value);
    if (m_textBox)
        m_textBox->SetReadOnly(!CanEdit());
}

void TuxInplaceTextEdit::SetAlignmentValue(TAlignment value)
{
    TuxInplaceEdit::SetAlignmentValue(value);
    RecreateTextWindow();
}

void TuxInplaceTextEdit::CaretToEnd()
{
    if (m_textBox)
        m_textBox->SetSelStart(int(m_textBox->Text().size()));
}

void TuxInplaceTextEdit::RestoreDefaults()
{
    TuxInplaceEdit::RestoreDefaults();
    SetMaxLengthValue(GetDefaultMaxLength());
}

void TuxInplaceTextEdit::SelectAll()
{
    if (m_textBox)
        m_textBox->SelectAll();
}

// ---- edit commands ----

void TuxInplaceTextEdit::Clear()
{
    SetWindowText(QString());
}

void TuxInplaceTextEdit::ClearSelection()
{
    if (m_textBox && CanModify() && CanEdit())
        m_textBox->ClearSelection();
}

void TuxInplaceTextEdit::ClearUndo()
{
    // Text set from code starts a new undo history in the text window.
}

void TuxInplaceTextEdit::CopyToClipboard()
{
    if (m_textBox && m_passwordChar.isNull())
        m_textBox->CopyToClipboard();
}

void TuxInplaceTextEdit::CutToClipboard()
{
    if (m_textBox && CanModify() && CanEdit() && m_passwordChar.isNull())
        m_textBox->CutToClipboard();
}

void TuxInplaceTextEdit::PasteFromClipboard()
{
    if (m_textBox && CanModify() && CanEdit())
        m_textBox->PasteFromClipboard();
}

void TuxInplaceTextEdit::Undo()
{
    if (m_textBox)
        m_textBox->Undo();
}

void TuxInplaceTextEdit::Redo()
{
    if (m_textBox)
        m_textBox->Redo();
}

bool TuxInplaceTextEdit::CanUndo()
{
    return m_textBox && m_textBox->CanUndo();
}

bool TuxInplaceTextEdit::CanRedo()
{
    return m_textBox && m_textBox->CanRedo();
}

bool TuxInplaceTextEdit::CanPaste()
{
    return CanEdit() && !QGuiApplication::clipboard()->text().isEmpty();
}

int TuxInplaceTextEdit::GetTextLength()
{
    return int(WindowText().size());
}

void TuxInplaceTextEdit::GetSel(int &start, int &end)
{
    start = GetSelStart();
    end = start + GetSelLength();
}

void TuxInplaceTextEdit::SetSel(int start, int end)
{
    if (!m_textBox)
        return;
    const int len = int(m_textBox->Text().size());
    if (end < 0)
        end = len;
    start = qBound(0, start, len);
    end = qBound(0, end, len);
    m_textBox->SetSelStart(qMin(start, end));
    m_textBox->SetSelLength(qAbs(end - start));
}

void TuxInplaceTextEdit::ReplaceSel(const QString &text)
{
    if (m_textBox)
        m_textBox->SetSelText(text);
}

// ---- properties ----

void TuxInplaceTextEdit::SetCharCase(TEditCharCase value)
{
    m_charCase = value;
    ApplyCharCase();
}

void TuxInplaceTextEdit::SetHideSelection(bool value)
{
    m_hideSelection = value;
}

void TuxInplaceTextEdit::SetMaxLength(int value)
{
    SetStoredValues(StoredValues() | svMaxLength);
    SetMaxLengthValue(value);
}

void TuxInplaceTextEdit::SetPasswordChar(QChar value)
{
    if (m_passwordChar == value)
        return;
    m_passwordChar = value;
    if (m_textBox)
        m_textBox->SetPasswordChar(value);
    Invalidate();
}

void TuxInplaceTextEdit::SetSelectionBar(bool value)
{
    if (m_selectionBar == value)
        return;
    m_selectionBar = value;
    RecreateTextWindow();
}

// ---- context menu ----

QMenu *TuxInplaceTextEdit::ContextMenu()
{
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(this);
    auto add = [this](const QString &caption, std::function<void()> action) {
        QAction *a = m_menu->addAction(caption);
        QObject::connect(a, &QAction::triggered, this, [action] { GuardedCall(action); });
        return a;
    };
    add(QStringLiteral("&Undo"), [this] { Undo(); });
    add(QStringLiteral("&Redo"), [this] { Redo(); });
    m_menu->addSeparator();
    add(QStringLiteral("Cu&t"), [this] { CutToClipboard(); });
    add(QStringLiteral("&Copy"), [this] { CopyToClipboard(); });
    add(QStringLiteral("&Paste"), [this] { PasteFromClipboard(); });
    add(QStringLiteral("&Delete"), [this] { ClearSelection(); });
    m_menu->addSeparator();
    add(QStringLiteral("Select &All"), [this] { SelectAll(); });
    return m_menu;
}

void TuxInplaceTextEdit::UpdateContextMenu()
{
    const QList<QAction *> items = ContextMenu()->actions();
    // Undo, Redo, -, Cut, Copy, Paste, Delete, -, Select All
    const bool selected = GetSelLength() > 0;
    const bool noPassword = m_passwordChar.isNull();
    items[0]->setEnabled(CanUndo());
    items[1]->setEnabled(CanRedo());
    items[3]->setEnabled(selected && CanEdit() && noPassword);
    items[4]->setEnabled(selected && noPassword);
    items[5]->setEnabled(CanPaste());
    items[6]->setEnabled(selected && CanEdit());
    items[8]->setEnabled(GetSelLength() != GetTextLength());
}

// A widget "has a popup menu" when it shows one of its own on a right click:
// a custom menu or a menu of its actions.
static bool hasPopupMenuInChain(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        const Qt::ContextMenuPolicy policy = w->contextMenuPolicy();
        if (policy == Qt::CustomContextMenu || (policy == Qt::ActionsContextMenu && !w->actions().isEmpty()))
            return true;
    }
    return false;
}

bool TuxInplaceTextEdit::ShowContextMenu(const TPoint &clientPoint)
{
    // The editor's own menu only when neither it nor a parent has a menu.
    if (!IsTextEditable() || !m_textBox || hasPopupMenuInChain(this))
        return false;
    QPoint at;
    QWidget *w = m_textBox->Widget();
    if (clientPoint.x == -1 && clientPoint.y == -1) {
        const QFontMetrics fm(w->font());
        const int x = qMin(fm.horizontalAdvance(WindowText().left(GetSelStart())), w->width());
        at = w->mapToGlobal(QPoint(x, w->height() / 2));
    } else {
        if (!TRect(0, 0, ClientWidth(), ClientHeight()).Contains(clientPoint))
            return false;
        at = mapToGlobal(ClientToWidget(clientPoint).toQPoint());
    }
    UpdateContextMenu();
    ContextMenu()->popup(at);
    return true;
}

// ---- events ----

void TuxInplaceTextEdit::Resize()
{
    TuxInplaceEdit::Resize();
    UpdateTextRect();
}

void TuxInplaceTextEdit::FontChanged()
{
    TuxInplaceEdit::FontChanged();
    if (m_textBox)
        m_textBox->SetFont(Font());
    applyColors();
}

void TuxInplaceTextEdit::DoEnter()
{
    if (m_autoSelect && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        SelectAll();
    TuxInplaceEdit::DoEnter();
}

void TuxInplaceTextEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TuxInplaceEdit::MouseUp(button, shift, x, y);
}

void TuxInplaceTextEdit::keyPressEvent(QKeyEvent *e)
{
    // A key the text window left alone was already handled through KeyDown;
    // only Enter and Escape of a stand-alone editor go on to the dialog.
    if (m_textBox && QApplication::focusWidget() == m_textBox->Widget()) {
        const bool toDialog = !IsInplace() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter
                                               || e->key() == Qt::Key_Escape);
        if (toDialog)
            e->ignore();
        else
            e->accept();
        return;
    }
    TuxInplaceEdit::keyPressEvent(e);
}

void TuxInplaceTextEdit::keyReleaseEvent(QKeyEvent *e)
{
    if (m_textBox && QApplication::focusWidget() == m_textBox->Widget()) {
        e->accept();
        return;
    }
    TuxInplaceEdit::keyReleaseEvent(e);
}

void TuxInplaceTextEdit::KeyPress(QChar &key)
{
    if (m_charCase == ecUpperCase)
        key = key.toUpper();
    else if (m_charCase == ecLowerCase)
        key = key.toLower();
    TuxInplaceEdit::KeyPress(key);
}

bool TuxInplaceTextEdit::eventFilter(QObject *watched, QEvent *e)
{
    if (!m_textBox || watched != m_textBox->Widget())
        return TuxInplaceEdit::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::FocusIn:
        // The text window is the editor's window: its focus is the editor's.
        focusInEvent(static_cast<QFocusEvent *>(e));
        break;
    case QEvent::FocusOut:
        focusOutEvent(static_cast<QFocusEvent *>(e));
        // A refused exit took the focus back: the text window keeps its
        // selection (the caret on the refused position).
        if (IsFocused())
            return true;
        break;
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::LeftButton && IsInplace() && Container() && ActivatingClickTime() != 0) {
            const qint64 now = Clock().Now();
            const bool asDouble = Container()->IsImmediateEditor()
                && now - ActivatingClickTime() < GetDoubleClickTime();
            SetActivatingClickTime(0);
            if (asDouble) {
                GuardedCall([&] { DblClick(); });
                return true;
            }
        }
        GuardedCall([&] { TextWindowMouseDown(me->position().toPoint().x()); });
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (IsInplace() && Container()) {
            GuardedCall([&] { DblClick(); });
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(e);
        const int x = me->position().toPoint().x();
        if (me->button() == Qt::RightButton) {
            const QPoint p = mapFromGlobal(me->globalPosition().toPoint());
            GuardedCall([&] { ShowContextMenu(WidgetToClient(TPoint::fromQPoint(p))); });
            return true;
        }
        // After the text window moved its caret.
        QMetaObject::invokeMethod(this, [this, x] { GuardedCall([&] { TextWindowMouseUp(x); }); },
                                  Qt::QueuedConnection);
        break;
    }
    case QEvent::Wheel:
        if (!HandlesMouseWheel() && Container()) {
            QApplication::sendEvent(this, e);
            return true;
        }
        break;
    default:
        break;
    }
    return TuxInplaceEdit::eventFilter(watched, e);
}
