#include "treelist/editors/maskedit.h"

#include "platform/widgets/uierror.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>

QString SMaskEditErr()
{
    return QString::fromUtf8("Ungültiger Eingabewert. Benutzen Sie die ESC-Taste, um die Änderungen "
                             "rückgängig zu machen.");
}

TuxInplaceEdit *TuxInplaceMaskEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceMaskEdit(host, parent);
}

const TuxInplaceEditClass &TuxInplaceMaskEdit::ClassType()
{
    static const TuxInplaceMaskEditClass cls;
    return cls;
}

TuxInplaceMaskEdit::TuxInplaceMaskEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceTextEdit(ClassType(), host, parent)
{
}

TuxInplaceMaskEdit::TuxInplaceMaskEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceTextEdit(cls, host, parent)
{
}

void TuxInplaceMaskEdit::GetMaskSel(int &start, int &end)
{
    if (!HasTextWindow()) {
        start = end = 0;
        return;
    }
    GetSel(start, end);
}

QString TuxInplaceMaskEdit::GetDefaultEditMask()
{
    return DataDefinition() ? DataDefinition()->EditMask() : QString();
}

void TuxInplaceMaskEdit::SetEditMask(const QString &mask)
{
    SetStoredValues(StoredValues() | svEditMask);
    SetEditMaskValue(mask);
}

void TuxInplaceMaskEdit::SetEditMaskValue(const QString &mask)
{
    if (mask == m_editMask)
        return;
    int start = 0, end = 0;
    GetMaskSel(start, end);
    const QString oldValue = IsMasked() ? MaskRawValue(m_editMask, WindowText()) : WindowText();

    m_editMask = mask;
    m_maskLength = MaskTextLength(mask);
    m_saveLiterals = MaskGetMaskSave(mask);
    m_blank = MaskGetMaskBlank(mask);
    if (mask.isEmpty())
        m_flags &= ~0x01;
    else
        m_flags |= 0x01;

    TuxInplaceTextEdit::SetMaxLengthValue(0);
    const bool wasSetting = m_settingValue;
    m_settingValue = true;
    const bool modified = GetModified();
    SetWindowText(IsMasked() ? MaskDoFormatText(mask, oldValue, m_blank) : oldValue);
    SetModified(modified);
    m_settingValue = wasSetting;

    if (IsMasked() && m_maskLength > 0)
        TuxInplaceTextEdit::SetMaxLengthValue(m_maskLength);
    if (IsMasked() && IsFocused())
        SetCursorPos(start);
    RecreateTextWindow();
}

QString TuxInplaceMaskEdit::GetText() const
{
    if (!IsMasked())
        return WindowText();
    return MaskTextToValue(m_editMask, WindowText());
}

void TuxInplaceMaskEdit::SetText(const QString &value)
{
    if (!IsMasked()) {
        SetWindowText(value);
        return;
    }
    const QString text = MaskValueToText(m_editMask, value);
    if (text != WindowText()) {
        SetWindowText(text);
        CheckCursor();
    }
}

void TuxInplaceMaskEdit::SetEditValue(const Variant &value)
{
    if (!IsMasked()) {
        TuxInplaceTextEdit::SetEditValue(value);
        return;
    }
    const bool wasSetting = m_settingValue;
    m_settingValue = true;
    SetText(value.isEmptyOrNull() ? QString() : value.toString());
    m_settingValue = wasSetting;
    ClearUndo();
}

void TuxInplaceMaskEdit::GetEditValue(Variant &value)
{
    value = Variant(GetText());
}

void TuxInplaceMaskEdit::GetDisplayText(QString &text)
{
    if (m_ignoreMaskBlank) {
        text = WindowText();
        return;
    }
    if (IsMasked() && WindowText() == MaskEmptyText(m_editMask)) {
        text.clear();
        return;
    }
    text = GetText();
}

void TuxInplaceMaskEdit::RefreshDefaults()
{
    TuxInplaceTextEdit::RefreshDefaults();
    if (!(StoredValues() & svEditMask))
        SetEditMaskValue(GetDefaultEditMask());
}

void TuxInplaceMaskEdit::SetMaxLengthValue(int length)
{
    TuxInplaceTextEdit::SetMaxLengthValue(IsMasked() ? m_maskLength : length);
}

int TuxInplaceMaskEdit::GetDefaultMaxLength()
{
    return IsMasked() ? m_maskLength : TuxInplaceTextEdit::GetDefaultMaxLength();
}

// ---- caret ----

void TuxInplaceMaskEdit::SetCursorPos(int offset)
{
    if (!HasTextWindow())
        return;
    offset = qMax(0, offset);
    m_caretPos = qMin(offset, m_maskLength);
    if (offset >= m_maskLength)
        SetSel(m_maskLength, m_maskLength);
    else
        SetSel(offset + 1, offset);  // selected from behind: the caret sits on the left end
}

void TuxInplaceMaskEdit::CheckCursor()
{
    if (!IsMasked() || !HasTextWindow())
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    if (start == end)
        SetCursorPos(start);
}

TuxMaskText TuxInplaceMaskEdit::currentMaskText()
{
    TuxMaskText t;
    t.text = WindowText();
    if (t.text.size() < m_maskLength)
        t.text = MaskValueToText(m_editMask, GetText());
    GetMaskSel(t.selStart, t.selEnd);
    return t;
}

void TuxInplaceMaskEdit::applyEdit(const TuxMaskText &t)
{
    const bool changed = t.text != WindowText();
    if (changed) {
        const bool wasSetting = m_settingText;
        m_settingText = true;
        SetWindowText(t.text);
        m_settingText = wasSetting;
        SetModified(true);
    }
    if (t.selEnd - t.selStart == 1)
        SetCursorPos(t.selStart);
    else
        SetSel(t.selStart, t.selEnd);
    if (changed)
        Changed();
}

// ---- validation ----

void TuxInplaceMaskEdit::ValidateEdit()
{
    if (!IsMasked()) {
        TuxInplaceTextEdit::ValidateEdit();
        return;
    }
    if (ValidationLock() > 0)
        return;
    const int missing = GetModified() ? MaskFindIncomplete(m_editMask, WindowText(), m_blank, m_ignoreMaskBlank) : -1;
    if (missing < 0) {
        CheckCursor();
        TuxInplaceTextEdit::ValidateEdit();
        return;
    }
    if (QuietValidation()) {
        // The host is hiding the editor: the entry is undone instead of reported.
        if (DataDefinition())
            DataDefinition()->Reset();
        else
            RestoreText();
        return;
    }
    m_flags |= 0x02;
    if (QWidget::isVisible())
        SetFocus();
    SetCursorPos(missing);
    Beep();
    throw EDBEditError(SMaskEditErr());
}

// ---- clipboard ----

void TuxInplaceMaskEdit::MaskClear()
{
    if (!CanModify() || !CanEdit())
        return;
    TuxMaskText t = currentMaskText();
    if (t.selStart == t.selEnd)
        return;
    MaskClearSelection(m_editMask, t);
    applyEdit(t);
}

void TuxInplaceMaskEdit::MaskCut()
{
    if (!CanModify())
        return;
    int start = 0, end = 0;
    GetMaskSel(start, end);
    if (end > start && PasswordChar().isNull())
        QGuiApplication::clipboard()->setText(WindowText().mid(start, end - start));
    MaskClear();
}

void TuxInplaceMaskEdit::MaskPaste(const QString &clip)
{
    if (!CanModify() || !CanEdit())
        return;
    TuxMaskText t = currentMaskText();
    QString text = clip;
    text.remove(u'\r');
    text.replace(u'\n', u' ');
    ::MaskPaste(m_editMask, t, text);
    applyEdit(t);
    SetModified(true);
    ValidateEdit();
}

// ---- keys ----

bool TuxInplaceMaskEdit::maskKeyDown(Word &key, TShiftState shift)
{
    const bool shiftDown = shift.Contains(ssShift);
    const bool ctrlDown = shift.Contains(ssCtrl);
    int start = 0, end = 0;
    GetMaskSel(start, end);
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        if (shiftDown || ctrlDown) {
            // The text window extends the selection or moves by words itself.
            m_caretPos = qBound(0, key == VK_LEFT ? m_caretPos - 1 : m_caretPos + 1, m_maskLength);
            return false;
        }
        if (key == VK_LEFT)
            SetCursorPos(end - start > 1 ? start : MaskPrevPosition(m_editMask, start));
        else if (start == end)
            SetCursorPos(start);
        else if (end - start > 1)
            SetCursorPos(MaskPositionAtOrAfter(m_editMask, end - 1));
        else
            SetCursorPos(MaskNextPosition(m_editMask, start));
        key = 0;
        return true;
    case VK_UP:
    case VK_DOWN:
        key = 0;
        return true;
    case VK_HOME:
    case VK_END: {
        const int target = key == VK_HOME ? MaskFirstPosition(m_editMask) : m_maskLength;
        if (shiftDown)
            SetSel(m_caretPos, target);
        else
            SetCursorPos(target);
        key = 0;
        return true;
    }
    case VK_DELETE:
    case VK_BACK:
        if (key == VK_DELETE && (shiftDown || ctrlDown))
            break;
        if (CanModify() && CanEdit()) {
            TuxMaskText t = currentMaskText();
            if (MaskDeleteKey(m_editMask, t, key == VK_BACK))
                applyEdit(t);
        }
        key = 0;
        DropPendingKeyPress();
        return true;
    case u'A':
        if (ctrlDown && !shiftDown && !shift.Contains(ssAlt)) {
            SetSel(0, m_maskLength);
            DropPendingKeyPress();
            key = 0;
            return true;
        }
        break;
    case u'X':
        if (ctrlDown && !shiftDown) {
            MaskCut();
            DropPendingKeyPress();
            key = 0;
            return true;
        }
        break;
    default:
        break;
    }
    CheckCursor();
    return false;
}

void TuxInplaceMaskEdit::KeyDown(Word &key, TShiftState shift)
{
    if (!IsMasked()) {
        TuxInplaceTextEdit::KeyDown(key, shift);
        return;
    }
    m_keyHandled = false;
    if (key == VK_ESCAPE)
        RestoreText();
    switch (key) {
    case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_UP: case VK_DOWN:
    case VK_INSERT:
        if (IsInplace())
            ValidateEdit();
        break;
    default:
        break;
    }
    BeginValidationLock();
    struct Unlock { TuxInplaceMaskEdit *e; ~Unlock() { e->EndValidationLock(); } } unlock{this};

    const bool onlyShift = (shift.bits & (ssShift | ssAlt | ssCtrl)) == ssShift;
    const bool onlyCtrl = (shift.bits & (ssShift | ssAlt | ssCtrl)) == ssCtrl;
    if ((key == u'V' && onlyCtrl) || (key == VK_INSERT && onlyShift)) {
        // Pasted after the key, outside the validation lock, so that the
        // pasted value is checked at once.
        key = 0;
        DropPendingKeyPress();
        QTimer::singleShot(0, this, [this] {
            GuardedCall([this] { MaskPaste(QGuiApplication::clipboard()->text()); });
        });
        return;
    }
    TuxInplaceTextEdit::KeyDown(key, shift);
    if (key && !shift.Contains(ssAlt))
        m_keyHandled = maskKeyDown(key, shift);
}

void TuxInplaceMaskEdit::KeyPress(QChar &key)
{
    TuxInplaceTextEdit::KeyPress(key);
    if (!IsMasked() || key.isNull())
        return;
    const ushort code = key.unicode();
    if (code == 3 || code == 22 || code == 24)
        return;
    const QChar ch = key;
    key = QChar();
    if (code == 27) {
        RestoreText();
        return;
    }
    if (code == 13) {
        if (!IsInplace())
            ValidateEdit();
        return;
    }
    if (code == 8 || code < 32 || !CanModify() || !CanEdit())
        return;
    TuxMaskText t = currentMaskText();
    if (MaskTypeChar(m_editMask, t, ch))
        applyEdit(t);
    else
        Beep();
}

void TuxInplaceMaskEdit::DoEnter()
{
    if (!IsMasked()) {
        TuxInplaceTextEdit::DoEnter();
        return;
    }
    const bool keepCaret = m_flags & 0x02;
    m_flags &= ~0x02;
    if (keepCaret)
        TuxInplaceEdit::DoEnter();
    else
        TuxInplaceTextEdit::DoEnter();
    CheckCursor();
}

void TuxInplaceMaskEdit::TextWindowMouseDown(int x)
{
    m_mouseDownX = x;
}

void TuxInplaceMaskEdit::TextWindowMouseUp(int x)
{
    if (!IsMasked())
        return;
    int start = 0, end = 0;
    GetMaskSel(start, end);
    if (end - start > 1)
        m_caretPos = x < m_mouseDownX ? start : end;
    else
        CheckCursor();
}

void TuxInplaceMaskEdit::TextWindowChanged()
{
    if (IsMasked() && !m_creatingWindow && !m_settingText && WindowText().size() != m_maskLength) {
        const bool wasSetting = m_settingText;
        m_settingText = true;
        SetText(MaskRawValue(m_editMask, WindowText()));
        m_settingText = wasSetting;
        SetModified(true);
    }
    TuxInplaceTextEdit::TextWindowChanged();
}
