#include "treelist/editors/memoedit.h"

#include "platform/widgets/textbox.h"
#include "treelist/editors/editcontainer.h"

#include <QApplication>
#include <QKeyEvent>

QString SMemoTooLarge()
{
    return QString::fromUtf8("Text überschreitet Memo-Kapazität");
}

namespace {

// The text window keeps its lines apart with "\n".
QString toWindowBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

// ---- TuxMemoStrings -----------------------------------------------------------------

int TuxMemoStrings::Count() const
{
    if (!m_memo->HasTextWindow())
        return 0;
    int count = m_memo->LineCount();
    if (count > 0 && m_memo->LineLength(count - 1) == 0)
        --count;
    return count;
}

QString TuxMemoStrings::Get(int index) const
{
    if (index < 0 || index >= m_memo->LineCount())
        return QString();
    return m_memo->WindowText().mid(m_memo->LineIndex(index), m_memo->LineLength(index));
}

void TuxMemoStrings::Put(int index, const QString &text)
{
    if (index < 0 || index >= m_memo->LineCount())
        return;
    const int start = m_memo->LineIndex(index);
    m_memo->SetSel(start, start + m_memo->LineLength(index));
    m_memo->ReplaceSel(toWindowBreaks(text));
}

void TuxMemoStrings::Insert(int index, const QString &text)
{
    if (index < 0)
        return;
    const QString line = toWindowBreaks(text);
    if (index < m_memo->LineCount()) {
        const int start = m_memo->LineIndex(index);
        m_memo->SetSel(start, start);
        m_memo->ReplaceSel(line + u'\n');
        return;
    }
    // After the last line: behind the end of the previous line, unless that
    // line is missing or empty.
    const int previous = index - 1;
    if (previous < 0 || previous >= m_memo->LineCount() || m_memo->LineLength(previous) == 0)
        return;
    const int end = m_memo->LineIndex(previous) + m_memo->LineLength(previous);
    m_memo->SetSel(end, end);
    m_memo->ReplaceSel(u'\n' + line);
}

void TuxMemoStrings::Delete(int index)
{
    if (index < 0 || index >= m_memo->LineCount())
        return;
    const int start = m_memo->LineIndex(index);
    const int end = index + 1 < m_memo->LineCount() ? m_memo->LineIndex(index + 1)
                                                    : start + m_memo->LineLength(index);
    m_memo->SetSel(start, end);
    m_memo->ReplaceSel(QString());
}

void TuxMemoStrings::Clear()
{
    m_memo->SetWindowText(QString());
}

void TuxMemoStrings::BeginUpdate()
{
    if (m_updateCount++ == 0 && m_memo->isVisible())
        m_memo->setUpdatesEnabled(false);
}

void TuxMemoStrings::EndUpdate()
{
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    if (m_memo->isVisible()) {
        m_memo->setUpdatesEnabled(true);
        m_memo->Invalidate();
    }
    m_memo->Changed();
}

QString TuxMemoStrings::Text() const
{
    QString text = m_memo->WindowText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void TuxMemoStrings::SetText(const QString &value)
{
    const QString text = toWindowBreaks(value);
    if (m_memo->WindowText() == text)
        return;
    if (m_memo->MaxLength() > 0 && text.size() > m_memo->MaxLength())
        throw EInvalidOperation(SMemoTooLarge());
    const bool was = m_memo->m_settingText;
    m_memo->m_settingText = true;
    m_memo->SetWindowText(text);
    m_memo->m_settingText = was;
    m_memo->Changed();
}

// ---- the memo editor ------------------------------------------------------------------

TuxInplaceEdit *TuxInplaceMemoEditClass::Create(TCustomuxContainer *host, QWidget *parent) const
{
    return new TuxInplaceMemoEdit(host, parent);
}

const TuxInplaceEditClass &TuxInplaceMemoEdit::ClassType()
{
    static const TuxInplaceMemoEditClass cls;
    return cls;
}

TuxInplaceMemoEdit::TuxInplaceMemoEdit(TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceMemoEdit(ClassType(), host, parent)
{
}

TuxInplaceMemoEdit::TuxInplaceMemoEdit(const TuxInplaceEditClass &cls, TCustomuxContainer *host, QWidget *parent)
    : TuxInplaceTextEdit(cls, host, parent), m_lines(this)
{
    SetAutoSize(false);
    SetSelectionBar(true);
    if (!IsInplace()) {
        SetBounds(0, 0, 185, 89);
        SetAutoSelect(false);
    }
    RecreateTextWindow();
}

void TuxInplaceMemoEdit::RecreateTextWindow()
{
    TuxInplaceTextEdit::RecreateTextWindow();
    TTextBox *box = TextWindow();
    if (!box)
        return;
    QWidget *w = box->Widget();
    // QPlainTextEdit: lineWrapMode NoWrap 0 / WidgetWidth 1; scroll bar
    // policies AsNeeded 0, AlwaysOff 1, AlwaysOn 2.
    w->setProperty("lineWrapMode", m_wordWrap ? 1 : 0);
    const bool horz = m_scrollBars == ssHorizontal || m_scrollBars == ssBoth;
    const bool vert = m_scrollBars == ssVertical || m_scrollBars == ssBoth;
    const int shown = m_hideScrollBars ? int(Qt::ScrollBarAsNeeded) : int(Qt::ScrollBarAlwaysOn);
    w->setProperty("horizontalScrollBarPolicy", horz ? shown : int(Qt::ScrollBarAlwaysOff));
    w->setProperty("verticalScrollBarPolicy", vert ? shown : int(Qt::ScrollBarAlwaysOff));
}

void TuxInplaceMemoEdit::SetHideScrollBars(bool value)
{
    if (m_hideScrollBars == value)
        return;
    m_hideScrollBars = value;
    RecreateTextWindow();
}

void TuxInplaceMemoEdit::SetScrollBars(TScrollStyle value)
{
    if (m_scrollBars == value)
        return;
    m_scrollBars = value;
    RecreateTextWindow();
}

void TuxInplaceMemoEdit::SetWordWrap(bool value)
{
    if (m_wordWrap == value)
        return;
    m_wordWrap = value;
    RecreateTextWindow();
}

void TuxInplaceMemoEdit::SelectAll()
{
    TuxInplaceTextEdit::SelectAll();
}

std::unique_ptr<TuxEditViewData> TuxInplaceMemoEdit::CreateViewData(bool forPaint)
{
    std::unique_ptr<TuxEditViewData> vd = TuxInplaceTextEdit::CreateViewData(forPaint);
    vd->DrawAlignment = daWordWrap;
    return vd;
}

void TuxInplaceMemoEdit::GetDisplayValue(Variant &value, bool forPaint)
{
    if (DataDefinition() && forPaint) {
        value = DataDefinition()->StoredValue();
        return;
    }
    TuxInplaceTextEdit::GetDisplayValue(value, forPaint);
}

void TuxInplaceMemoEdit::SetWindowText(const QString &text)
{
    if (m_settingMemoText)
        return;
    m_settingMemoText = true;
    struct Leave
    {
        bool &flag;
        ~Leave() { flag = false; }
    } leave{m_settingMemoText};
    TuxInplaceTextEdit::SetWindowText(toWindowBreaks(text));
}

int TuxInplaceMemoEdit::LineCount()
{
    return int(WindowText().count(u'\n')) + 1;
}

int TuxInplaceMemoEdit::LineIndex(int line)
{
    const QString text = WindowText();
    int pos = 0;
    for (int i = 0; i < line; ++i) {
        const int nl = int(text.indexOf(u'\n', pos));
        if (nl < 0)
            return -1;
        pos = nl + 1;
    }
    return pos;
}

int TuxInplaceMemoEdit::LineLength(int line)
{
    const int start = LineIndex(line);
    if (start < 0)
        return 0;
    const QString text = WindowText();
    const int nl = int(text.indexOf(u'\n', start));
    return (nl < 0 ? int(text.size()) : nl) - start;
}

bool TuxInplaceMemoEdit::WholeTextSelected()
{
    return GetSelStart() == 0 && GetSelLength() == GetTextLength();
}

unsigned TuxInplaceMemoEdit::GetDlgCode()
{
    unsigned code = TuxInplaceTextEdit::GetDlgCode();
    if (m_wantTabs)
        code |= DLGC_WANTTAB;
    if (!m_wantReturns)
        code &= ~unsigned(DLGC_WANTALLKEYS);
    return code;
}

void TuxInplaceMemoEdit::KeyDown(Word &key, TShiftState shift)
{
    const bool ctrl = shift.Contains(ssCtrl);
    if (key == VK_RETURN && !ctrl) {
        if (!m_wantReturns) {
            // The parent (a dialog's default button, the host) reacts instead.
            key = 0;
            DropPendingKeyPress();
            if (QWidget *p = parentWidget()) {
                QKeyEvent ev(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QApplication::sendEvent(p, &ev);
            }
            return;
        }
        if (CanEdit()) {
            if (CanModify())
                ReplaceSel(QStringLiteral("\n"));
            key = 0;
            DropPendingKeyPress();
            return;
        }
    }
    const bool noShiftKeys = !(shift.bits & (ssShift | ssAlt | ssCtrl));
    if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) {
        if (!(WholeTextSelected() && noShiftKeys)) {
            // The memo moves its caret; the host only hears of the key.
            if (TCustomuxContainer *host = Container())
                host->EditKeyDown(key, shift);
            return;
        }
    }
    if (key == VK_TAB && m_wantTabs) {
        if (TCustomuxContainer *host = Container())
            host->EditKeyDown(key, shift);
        return;
    }
    TuxInplaceTextEdit::KeyDown(key, shift);
}
