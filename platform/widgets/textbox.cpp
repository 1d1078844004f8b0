#include "platform/widgets/textbox.h"
#include "platform/widgets/uierror.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The keys without Ctrl, Alt or Meta that an editable line edit keeps from
// the shortcuts.
bool keptFromShortcutsWhenEditable(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return key < Qt::Key_Escape;
    }
}

} // namespace

TTextBox::TTextBox(QWidget *parent, bool multiLine) : QObject(parent)
{
    QWidget *w;
    if (multiLine) {
        m_plain = new QPlainTextEdit(parent);
        m_plain->setFrameShape(QFrame::NoFrame);
        m_plain->document()->setDocumentMargin(0);
        m_plain->setTabChangesFocus(true);
        QObject::connect(m_plain, &QPlainTextEdit::textChanged, this, [this] { userChanged(); });
        w = m_plain;
    } else {
        m_line = new QLineEdit(parent);
        m_line->setFrame(false);
        QObject::connect(m_line, &QLineEdit::textChanged, this, [this] { userChanged(); });
        w = m_line;
    }
    w->installEventFilter(this);
    m_widget = w;
}

TTextBox::~TTextBox()
{
    // The text window belongs to the text box, whatever widget holds it: a
    // box made and let go again and again (an edit field of a bar, of each
    // page the viewer shows) would otherwise leave a hidden window each time.
    // Nothing the window does while it goes reaches the box's handlers.
    if (QWidget *w = m_widget.data()) {
        w->removeEventFilter(this);
        QObject::disconnect(w, nullptr, this, nullptr);
        delete w;
    }
}

QWidget *TTextBox::Widget() const
{
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_plain);
}

void TTextBox::userChanged()
{
    if (m_settingText)
        return;
    enforceMaxLength();
    m_modified = true;
    if (OnChange)
        GuardedCall([this] { OnChange(this); });
}

void TTextBox::enforceMaxLength()
{
    if (!m_plain || m_maxLength <= 0)
        return;
    const QString t = m_plain->toPlainText();
    if (t.size() <= m_maxLength)
        return;
    ++m_settingText;
    QTextCursor c = m_plain->textCursor();
    const int pos = c.position();
    c.setPosition(m_maxLength);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.setPosition(qMin(pos, m_maxLength));
    m_plain->setTextCursor(c);
    --m_settingText;
}

QString TTextBox::Text() const
{
    return m_line ? m_line->text() : m_plain->toPlainText();
}

void TTextBox::SetText(const QString &text)
{
    ++m_settingText;
    if (m_line) {
        const bool mod = m_line->isModified();
        m_line->setText(text);
        m_line->setModified(mod);
    } else {
        m_plain->setPlainText(text);
        SetAlignment(m_alignment);
    }
    --m_settingText;
}

int TTextBox::SelStart() const
{
    if (m_line)
        return m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
    return m_plain->textCursor().selectionStart();
}

void TTextBox::SetSelStart(int pos)
{
    SetCaretPos(pos);
}

int TTextBox::SelLength() const
{
    if (m_line)
        return m_line->hasSelectedText() ? m_line->selectionLength() : 0;
    const QTextCursor c = m_plain->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TTextBox::SetSelLength(int len)
{
    const int start = SelStart();
    const int n = qBound(0, len, qMax(0, int(Text().size()) - start));
    if (m_line) {
        m_line->setSelection(start, n);
        return;
    }
    QTextCursor c = m_plain->textCursor();
    c.setPosition(start);
    c.setPosition(start + n, QTextCursor::KeepAnchor);
    m_plain->setTextCursor(c);
}

QString TTextBox::SelText() const
{
    if (m_line)
        return m_line->selectedText();
    return m_plain->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void TTextBox::SetSelText(const QString &text)
{
    insertTyped(text);
}

void TTextBox::insertTyped(const QString &s)
{
    if (ReadOnly())
        return;
    if (m_line) {
        m_line->insert(s);   // keeps MaxLength and the undo history
    } else {
        QString t = s;
        if (m_maxLength > 0) {
            const int room = m_maxLength - int(m_plain->toPlainText().size()) + SelLength();
            t = t.left(qMax(0, room));
        }
        m_plain->textCursor().insertText(t);
    }
}

void TTextBox::SelectAll()
{
    if (m_line)
        m_line->selectAll();
    else
        m_plain->selectAll();
}

void TTextBox::ClearSelection()
{
    if (SelLength() > 0)
        insertTyped(QString());
}

int TTextBox::CaretPos() const
{
    return m_line ? m_line->cursorPosition() : m_plain->textCursor().position();
}

void TTextBox::SetCaretPos(int pos)
{
    const int p = qBound(0, pos, int(Text().size()));
    if (m_line) {
        m_line->deselect();
        m_line->setCursorPosition(p);
        return;
    }
    QTextCursor c = m_plain->textCursor();
    c.setPosition(p);
    m_plain->setTextCursor(c);
}

bool TTextBox::ReadOnly() const
{
    return m_line ? m_line->isReadOnly() : m_plain->isReadOnly();
}

void TTextBox::SetReadOnly(bool on)
{
    if (m_line)
        m_line->setReadOnly(on);
    else
        m_plain->setReadOnly(on);
}

void TTextBox::SetMaxLength(int len)
{
    m_maxLength = qMax(0, len);
    if (m_line)
        m_line->setMaxLength(m_maxLength > 0 ? m_maxLength : 32767);
}

void TTextBox::SetPasswordChar(QChar ch)
{
    m_password = ch;
    if (!m_line)
        return;
    if (ch.isNull()) {
        m_line->setEchoMode(QLineEdit::Normal);
        m_line->setStyleSheet(QString());
    } else {
        m_line->setEchoMode(QLineEdit::Password);
        m_line->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1 }").arg(ch.unicode()));
    }
}

void TTextBox::Undo()
{
    if (m_line)
        m_line->undo();
    else
        m_plain->undo();
}

bool TTextBox::CanUndo() const
{
    return m_line ? m_line->isUndoAvailable() : m_plain->document()->isUndoAvailable();
}

void TTextBox::Redo()
{
    if (m_line)
        m_line->redo();
    else
        m_plain->redo();
}

bool TTextBox::CanRedo() const
{
    return m_line ? m_line->isRedoAvailable() : m_plain->document()->isRedoAvailable();
}

void TTextBox::CutToClipboard()
{
    if (m_line)
        m_line->cut();
    else
        m_plain->cut();
}

void TTextBox::CopyToClipboard()
{
    if (m_line)
        m_line->copy();
    else
        m_plain->copy();
}

void TTextBox::PasteFromClipboard()
{
    if (m_line)
        m_line->paste();
    else
        m_plain->paste();
}

void TTextBox::SetAlignment(TAlignment a)
{
    m_alignment = a;
    const Qt::Alignment h = a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    if (m_line) {
        m_line->setAlignment(h | Qt::AlignVCenter);
        return;
    }
    QTextOption o = m_plain->document()->defaultTextOption();
    o.setAlignment(h);
    m_plain->document()->setDefaultTextOption(o);
}

void TTextBox::SetFont(const TFont &font)
{
    Widget()->setFont(font.toQFont());
}

void TTextBox::SetColors(TColor text, TColor back)
{
    QPalette pal = Widget()->palette();
    if (text != clNone && text != clDefault)
        pal.setColor(QPalette::Text, ColorToQColor(text));
    if (back != clNone && back != clDefault)
        pal.setColor(QPalette::Base, ColorToQColor(back));
    Widget()->setPalette(pal);
}

void TTextBox::SetBounds(const TRect &r)
{
    Widget()->setGeometry(r.toQRect());
}

void TTextBox::SetFocus()
{
    Widget()->setFocus(Qt::OtherFocusReason);
}

bool TTextBox::Focused() const
{
    return Widget()->hasFocus();
}

bool TTextBox::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != Widget())
        return false;
    switch (e->type()) {
    case QEvent::FocusIn:
        if (OnEnter)
            GuardedCall([this] { OnEnter(this); });
        return false;
    case QEvent::FocusOut:
        if (OnExit)
            GuardedCall([this] { OnExit(this); });
        return false;
    case QEvent::ShortcutOverride: {
        // Before every key the line edit is asked whether it keeps the key
        // from the shortcuts: it compares the key with each of its standard
        // editing keys, whose lists the platform theme makes anew each time,
        // and keeps every key without Ctrl, Alt or Meta below Esc (a
        // character), and Backspace, Delete, Home, End and the left and
        // right arrows, when it can be edited. Those are kept here without
        // that comparison; everything else is the line edit's to answer.
        auto *ke = static_cast<QKeyEvent *>(e);
        if (OnKeepFromShortcuts && OnKeepFromShortcuts(ke->key())) {
            ke->accept();
            return true;
        }
        const Qt::KeyboardModifiers mods = ke->modifiers();
        if (m_line && !m_line->isReadOnly() && keptFromShortcutsWhenEditable(ke->key())
            && (mods == Qt::NoModifier || mods == Qt::ShiftModifier || mods == Qt::KeypadModifier)) {
            ke->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto *ke = static_cast<QKeyEvent *>(e);
        Word key = TCustomControl::VirtualKeyOf(ke->key(), ke->modifiers());
        if (ke->isAutoRepeat() || !key || !OnKeyUp)
            return false;
        GuardedCall([&] { OnKeyUp(this, key, TCustomControl::ShiftStateOf(ke->modifiers())); });
        return key == 0;
    }
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(e);
        const int k = ke->key();
        const bool isTab = (k == Qt::Key_Tab || k == Qt::Key_Backtab) && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        unsigned code = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
        if (OnGetDlgCode)
            GuardedCall([&] { code = OnGetDlgCode(); });
        if (isTab && !(code & DLGC_WANTTAB))
            return false;   // focus navigation
        const Word vk = TCustomControl::VirtualKeyOf(k, ke->modifiers());
        const TShiftState shift = TCustomControl::ShiftStateOf(
            ke->modifiers() | (k == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier));
        const QChar ch = TCustomControl::KeyPressCharOf(k, ke->modifiers(), ke->text());
        Word key = vk;
        QChar typed = ch;
        GuardedCall([&] {
            if (key && OnKeyDown)
                OnKeyDown(this, key, shift);
            if (!typed.isNull() && OnKeyPress)
                OnKeyPress(this, typed);
        });
        if (ch.isNull())
            return key == 0 && vk != 0;   // a zeroed key does nothing in the text
        if (typed.isNull() || typed.unicode() == 0)
            return true;                   // the character was taken away
        if (typed == ch) {
            if (isTab) {                   // Tab wanted: it is typed as a character
                insertTyped(QStringLiteral("\t"));
                return true;
            }
            if (m_plain && m_maxLength > 0 && ch.unicode() >= 0x20) {
                insertTyped(QString(ch));  // keeps the length limit
                return true;
            }
            if (m_plain && ch.unicode() == 13) {
                insertTyped(QStringLiteral("\n"));
                return true;
            }
            return false;                  // the text window handles it as usual
        }
        if (typed.unicode() >= 0x20)
            insertTyped(QString(typed));   // a replaced character
        return true;
    }
    default:
        return false;
    }
}
