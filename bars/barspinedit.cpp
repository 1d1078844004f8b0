#include "bars/barspinedit.h"
#include "bars/barcontrol.h"
#include "bars/barhelpers.h"
#include "bars/barmanager.h"
#include "bars/itemlinks.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/widgets/metrics.h"
#include "platform/widgets/textbox.h"
#include "platform/widgets/uierror.h"
#include <QMouseEvent>
#include <QPointer>
#include <cmath>

// ---- TuxBarSpinEdit -----------------------------------------------------------------

TuxBarSpinEdit::TuxBarSpinEdit(TuxBarManager *manager) : TuxBarEdit(manager)
{
    SetText(QStringLiteral("0"));
}

QString TuxBarSpinEdit::withoutPrefix(const QString &text) const
{
    QString rest = text;
    if (!m_prefix.isEmpty()) {
        const int at = rest.indexOf(m_prefix);
        if (at >= 0)
            rest.remove(at, m_prefix.size());
    }
    return rest.trimmed();
}

bool TuxBarSpinEdit::parseNumber(const QString &text, double &value) const
{
    if (m_valueType == svtFloat)
        return TryStrToFloat(text, value) && std::isfinite(value);
    qint64 i = 0;
    if (!TryStrToInt64(text, i))
        return false;
    value = double(i);
    return true;
}

double TuxBarSpinEdit::ParseSpinText(const QString &text) const
{
    double v = 0;
    return parseNumber(withoutPrefix(text), v) ? v : m_minValue;
}

QString TuxBarSpinEdit::FormatSpinValue(double x) const
{
    const QString number = m_valueType == svtFloat ? FloatToStr(x) : QString::number(qint64(std::trunc(x)));
    return m_prefixPlace == ppEnd ? number + m_prefix : m_prefix + number;
}

double TuxBarSpinEdit::CheckValue(double x) const
{
    if (m_valueType == svtInteger)
        x = std::trunc(x);
    if (RangeActive())
        x = std::clamp(x, m_minValue, m_maxValue);
    return x;
}

void TuxBarSpinEdit::SetText(const QString &v)
{
    double x = 0;
    if (!parseNumber(withoutPrefix(v), x))
        return;
    TuxBarEdit::SetText(FormatSpinValue(CheckValue(x)));
}

void TuxBarSpinEdit::SetValue(double x)
{
    const double v = CheckValue(x);
    if (v != Value() || Text() != FormatSpinValue(v))
        TuxBarEdit::SetText(FormatSpinValue(v));
}

void TuxBarSpinEdit::SetCurValue(double x)
{
    const double v = CheckValue(x);
    if (v != GetCurValue())
        SetCurText(FormatSpinValue(v));
}

void TuxBarSpinEdit::SetIncrement(double v)
{
    if (m_valueType == svtInteger) {
        v = std::trunc(v);
        if (v < 1)
            v = 1;
    } else if (v <= 0) {
        v = 1;
    }
    m_increment = v;
}

void TuxBarSpinEdit::SetMaxValue(double v)
{
    if (m_valueType == svtInteger)
        v = std::trunc(v);
    if (v == m_maxValue)
        return;
    m_maxValue = v;
    if (m_minValue > m_maxValue)
        m_minValue = m_maxValue;
    SetValue(Value());
    SetCurValue(GetCurValue());
}

void TuxBarSpinEdit::SetMinValue(double v)
{
    if (m_valueType == svtInteger)
        v = std::trunc(v);
    if (v == m_minValue)
        return;
    m_minValue = v;
    if (m_maxValue < m_minValue)
        m_maxValue = m_minValue;
    SetValue(Value());
    SetCurValue(GetCurValue());
}

void TuxBarSpinEdit::SetValueType(TuxBarSpinEditValueType v)
{
    if (v == m_valueType)
        return;
    const double value = Value(), cur = GetCurValue();
    m_valueType = v;
    if (v == svtInteger) {
        SetIncrement(m_increment);
        const double lo = std::trunc(m_minValue), hi = std::trunc(m_maxValue);
        m_minValue = lo;
        m_maxValue = std::max(lo, hi);
        SetValue(value);
        SetCurValue(cur);
    }
}

void TuxBarSpinEdit::SetPrefix(const QString &v)
{
    if (v == m_prefix)
        return;
    const double value = Value();
    m_prefix = v;
    TuxBarEdit::SetText(FormatSpinValue(value));
}

void TuxBarSpinEdit::SetPrefixPlace(TuxBarSpinEditPrefixPlace v)
{
    if (v == m_prefixPlace)
        return;
    const double value = Value();
    m_prefixPlace = v;
    TuxBarEdit::SetText(FormatSpinValue(value));
}

void TuxBarSpinEdit::ButtonClick(TuxBarSpinEditButton button)
{
    if (button == 1)
        SetCurValue(GetCurValue() + m_increment);
    else if (button == 2)
        SetCurValue(GetCurValue() - m_increment);
    if (OnButtonClick)
        OnButtonClick(this, button);
}

bool TuxBarSpinEdit::AcceptsChar(QChar ch) const
{
    if (ch == QChar(8) || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
        return true;
    if (ch == QLatin1Char('-'))
        return m_minValue < 0;
    return m_valueType == svtFloat && ch == FormatSettings.DecimalSeparator;
}

// ---- TuxBarSpinEditControl ------------------------------------------------------------

// Follows the mouse over the bar window while a button is held.
class TuxBarSpinEditControl::MouseWatch : public QObject
{
public:
    MouseWatch(TuxBarSpinEditControl *control, QWidget *bar) : m_control(control), m_bar(bar)
    {
        bar->installEventFilter(this);
    }
    ~MouseWatch() override
    {
        if (m_bar)
            m_bar->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseMove) {
            const QPoint wp = static_cast<QMouseEvent *>(e)->position().toPoint();
            GuardedCall([&] {
                m_control->trackMouse(m_control->Parent()->WidgetToClient(TPoint::fromQPoint(wp)));
            });
        } else if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::UngrabMouse) {
            // The release itself goes on to the bar, which ends the press.
            GuardedCall([&] { m_control->releaseButton(); });
        }
        return false;
    }

private:
    TuxBarSpinEditControl *m_control;
    QPointer<QWidget> m_bar;
};

TuxBarSpinEditControl::TuxBarSpinEditControl(TuxBarItemLink *link) : TuxBarEditControl(link) {}

TuxBarSpinEditControl::~TuxBarSpinEditControl()
{
    stopTimer();
}

TuxBarSpinEdit *TuxBarSpinEditControl::spin() const
{
    return dynamic_cast<TuxBarSpinEdit *>(Item());
}

TRect TuxBarSpinEditControl::ButtonsRect() const
{
    const TRect r = m_link->ItemRect;
    const int h = r.Height();
    const int s = std::max(0, (h / 2 - 2) / 2);
    const int width = 4 * s + 3;
    if (s <= 0 || width >= r.Width() / 2)
        return TRect();
    return TRect(r.right - width, r.top, r.right, r.bottom);
}

int TuxBarSpinEditControl::HitTest(const TPoint &p) const
{
    const TRect col = ButtonsRect();
    TuxBarSpinEdit *item = spin();
    if (col.IsEmpty() || !item || item->ReadOnly)
        return 0;
    const TRect inner(col.left + 1, col.top, col.right - 1, col.bottom);
    if (!inner.Contains(p))
        return 0;
    const int half = col.Height() / 2;
    if (p.y < col.top + half)
        return 1;
    return p.y < col.top + 2 * half ? 2 : 0;
}

void TuxBarSpinEditControl::stopTimer()
{
    if (m_timer && m_parent)
        m_parent->Clock().StopTimer(m_timer);
    m_timer = 0;
}

void TuxBarSpinEditControl::pressButton(int button)
{
    if (m_pressed || !button)
        return;
    m_pressed = button;
    m_pushed = true;
    m_watch = std::make_unique<MouseWatch>(this, m_parent);
    Repaint();
    TCustomuxBarControl *parent = m_parent;
    TuxBarItemLink *link = m_link;
    if (TuxBarSpinEdit *item = spin())
        item->ButtonClick(button);
    if (!TCustomuxBarControl::IsLive(parent) || link->Control() != this || !m_pressed)
        return;
    TClock &clock = m_parent->Clock();
    m_timer = clock.StartTimer(std::max(10, GetDoubleClickTime() - 100), [this] {
        stopTimer();
        m_timer = m_parent->Clock().StartTimer(100, [this] {
            if (m_pushed)
                if (TuxBarSpinEdit *item = spin())
                    item->ButtonClick(m_pressed);
        });
    });
}

void TuxBarSpinEditControl::trackMouse(const TPoint &p)
{
    if (!m_pressed)
        return;
    const bool over = HitTest(p) == m_pressed;
    if (over != m_pushed) {
        m_pushed = over;
        Repaint();
    }
}

void TuxBarSpinEditControl::releaseButton()
{
    stopTimer();
    if (!m_pressed)
        return;
    m_pressed = 0;
    m_pushed = false;
    // The watch may be the caller: it goes after this turn.
    if (m_watch)
        m_watch.release()->deleteLater();
    Repaint();
}

void TuxBarSpinEditControl::ControlActivate(bool byMouse)
{
    TuxBarEditControl::ControlActivate(byMouse);
    if (byMouse && m_editing)
        pressButton(HitTest(m_parent->PressPoint));
}

void TuxBarSpinEditControl::PressWhileEditing()
{
    pressButton(HitTest(m_parent->PressPoint));
}

void TuxBarSpinEditControl::ControlClick(bool byMouse)
{
    // The release of a button ends its press; the editor stays open.
    if (byMouse && HitTest(m_parent->ReleasePoint)) {
        releaseButton();
        return;
    }
    TuxBarEditControl::ControlClick(byMouse);
}

void TuxBarSpinEditControl::SetFocused(bool value)
{
    if (!value)
        releaseButton();
    TuxBarEditControl::SetFocused(value);
}

void TuxBarSpinEditControl::CreateEditorWindow()
{
    TuxBarEditControl::CreateEditorWindow();
    if (!m_editor)
        return;
    auto keyPress = m_editor->OnKeyPress;
    m_editor->OnKeyPress = [this, keyPress](TObject *sender, QChar &ch) {
        if (keyPress)
            keyPress(sender, ch);
        if (TuxBarSpinEdit *item = spin(); item && !ch.isNull() && !item->AcceptsChar(ch))
            ch = QChar();
    };
    m_editor->OnKeyUp = [this](TObject *, Word &key, TShiftState) {
        if ((key == VK_UP || key == VK_DOWN) && !m_timer && m_pressed) {
            m_pressed = 0;
            m_pushed = false;
            Repaint();
        }
    };
}

bool TuxBarSpinEditControl::EditorKeyDown(Word &key, TShiftState shift)
{
    if (key == VK_UP || key == VK_DOWN) {
        TuxBarSpinEdit *item = spin();
        const int button = key == VK_UP ? 1 : 2;
        key = 0;
        if (m_editing && item && !item->ReadOnly && !m_timer) {
            m_pressed = button;
            m_pushed = true;
            Repaint();
            item->ButtonClick(button);
        }
        return true;
    }
    return TuxBarEditControl::EditorKeyDown(key, shift);
}

void TuxBarSpinEditControl::Draw(TCanvas &c, const TRect &rect, int kind)
{
    const TRect col = ButtonsRect();
    TRect editPart = rect;
    if (!col.IsEmpty())
        editPart.right -= col.Width();
    TuxBarEditControl::Draw(c, editPart, kind);
    if (col.IsEmpty())
        return;
    const TColor bg = m_parent->BackgroundColor();
    c.FillRect(TRect(col.left, col.top, col.left + 1, col.bottom), bg);
    c.FillRect(TRect(col.right - 1, col.top, col.right, col.bottom), bg);
    const int h = col.Height();
    const int s = (h / 2 - 2) / 2;
    const bool hot = IsSelected() && GetEnabled();
    for (int button = 1; button <= 2; ++button) {
        const int top = col.top + (button - 1) * (h / 2);
        TRect half(col.left + 1, top, col.right - 1, top + h / 2);
        const bool down = m_pressed == button && m_pushed;
        if (hot) {
            TRect e = half;
            c.DrawEdge(e, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            c.FillRect(half.Inflated(-1, -1), bg);
        } else {
            c.FillRect(half, bg);
        }
        const int aw = 2 * s - 1;
        int x = half.left + s, y = half.top + (half.Height() - s) / 2;
        if (down) {
            ++x;
            ++y;
        }
        auto triangle = [&](int dx, int dy, TColor color) {
            for (int i = 0; i < s; ++i) {
                const int row = button == 1 ? s - 1 - i : i;
                c.FillRect(TRect(x + dx + i, y + dy + row, x + dx + aw - i, y + dy + row + 1), color);
            }
        };
        if (GetEnabled()) {
            triangle(0, 0, clBtnText);
        } else {
            triangle(1, 1, clBtnHighlight);
            triangle(0, 0, clBtnShadow);
        }
    }
}
