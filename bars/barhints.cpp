#include "bars/barhints.h"
#include "bars/barcontrol.h"
#include "bars/barhelpers.h"
#include "bars/baritem.h"
#include "bars/barmanager.h"
#include "bars/itemcontrols.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/gdiconst.h"
#include "platform/widgets/sysfonts.h"
#include <QCursor>
#include <QPointer>
#include <memory>

namespace {

struct HintState
{
    std::unique_ptr<TuxBarHintWindow> window;
    int hintTimer = 0;
    int quickTimer = 0;
    TClock *hintClock = nullptr;
    TClock *quickClock = nullptr;
    bool quick = false;
    bool shown = false;
    TuxBarManager *manager = nullptr;
    QString explicitText;
};

HintState &state()
{
    static HintState s;
    return s;
}

void stopHintTimer()
{
    HintState &s = state();
    if (s.hintTimer && s.hintClock)
        s.hintClock->StopTimer(s.hintTimer);
    s.hintTimer = 0;
}

void stopQuickTimer()
{
    HintState &s = state();
    if (s.quickTimer && s.quickClock)
        s.quickClock->StopTimer(s.quickTimer);
    s.quickTimer = 0;
}

void startHintTimer(int ms, std::function<void()> fire)
{
    stopHintTimer();
    HintState &s = state();
    s.hintClock = &TClock::Default();
    s.hintTimer = s.hintClock->StartTimer(ms, [fire] {
        stopHintTimer();
        fire();
    });
}

bool hintVisible()
{
    return state().window && state().window->isVisible();
}

void hideHint()
{
    if (state().window)
        state().window->hide();
}

// The selected item control of a bar window that is not in menu mode.
TuxBarItemControl *hintControl(TuxBarManager *m)
{
    TuxBarItemControl *c = m->SelectedItem();
    if (!c || !c->Parent() || !TCustomuxBarControl::IsLive(c->Parent()) || c->Parent()->Active())
        return nullptr;
    return c;
}

TPoint cursorPos(TuxBarItemControl *c)
{
    if (c && c->Parent() && !(c->Parent()->LastCursorPos == TPoint(-1, -1)))
        return c->Parent()->LastCursorPos;
    return TPoint::fromQPoint(QCursor::pos());
}

} // namespace

TuxBarHintWindow *BarHintWindow()
{
    return state().window.get();
}

void FreeBarHints()
{
    stopHintTimer();
    stopQuickTimer();
    HintState &s = state();
    s.window.reset();
    s.quick = s.shown = false;
    s.manager = nullptr;
    s.explicitText.clear();
}

TuxBarHintWindow::TuxBarHintWindow() : TCustomControl(nullptr)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    SetColor(clInfoBk);
    SetNonClientInsets(TRect(1, 1, 1, 1));
}

void TuxBarHintWindow::ActivateHint(const TPoint &point, const QString &text, TuxBarManager *manager)
{
    m_text = text;
    Font().Assign(manager && !manager->UseSystemFont() ? manager->Font() : GetStatusFont());
    Font().SetColor(clInfoText);
    const TRect wa = GetWorkArea(point);
    QImage scratch(1, 1, QImage::Format_RGB32);
    TCanvas c(&scratch);
    c.Font.Assign(Font());
    TRect r(0, 0, wa.Width(), 0);
    c.DrawText(text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    const int w = r.Width() + 6, h = r.Height() + 6;
    int left = point.x, top = point.y;
    if (left + w > wa.right)
        left = wa.right - w;
    if (top + h > wa.bottom)
        top = point.y - 50;
    left = std::max(left, wa.left);
    top = std::max(top, wa.top);
    setGeometry(left, top, w, h);
    Invalidate();
    show();
    raise();
}

void TuxBarHintWindow::Paint()
{
    TCanvas &c = *Canvas();
    TRect r = ClientRect().Inflated(-1, -1);
    r.left += 2;
    r.top += 2;
    c.SetBkMode(TRANSPARENT);
    c.SetTextColor(clInfoText);
    c.DrawText(m_text, r, DT_WORDBREAK | DT_NOPREFIX);
}

void TuxBarManager::RequestHint(bool show, const QString &text)
{
    if (IsCustomizingOrDesigning() || !ShowHint())
        return;
    HintState &s = state();
    s.explicitText = text;
    s.shown = false;
    const bool effective = show && (hintControl(this) || !text.isEmpty());
    stopHintTimer();
    if (effective) {
        if (hintVisible() || s.quick) {
            ShowHintNow();
        } else {
            s.manager = this;
            startHintTimer(1000, [] {
                TuxBarManager *m = state().manager;
                if (m && !m->Destroying())
                    m->ShowHintNow();
            });
        }
        return;
    }
    if (hintVisible())
        hideHint();
    if (show) {
        stopQuickTimer();
        s.quick = true;
        s.quickClock = &TClock::Default();
        s.quickTimer = s.quickClock->StartTimer(400, [] {
            stopQuickTimer();
            state().quick = false;
        });
    }
}

void TuxBarManager::ShowHintNow()
{
    HintState &s = state();
    TuxBarItemControl *c = hintControl(this);
    if (!c && s.explicitText.isEmpty())
        return;
    const TPoint cursor = cursorPos(c);
    QString text = s.explicitText;
    if (text.isEmpty()) {
        TCustomuxBarControl *bar = c->Parent();
        if (bar->ItemControlAtPos(bar->ScreenToClient(cursor)) != c) {
            hideHint();
            return;
        }
        text = c->GetHint().section(QLatin1Char('|'), 0, 0);
        if (text.isEmpty() || !(c->GetEnabled() || ShowHintForDisabledItems)) {
            hideHint();
            return;
        }
        if (ShowShortCutInHint() && c->Item() && c->Item()->ShortCut()) {
            const QString sc = ShortCutToText(c->Item()->ShortCut());
            if (!sc.isEmpty())
                text += QStringLiteral(" (") + sc + QLatin1Char(')');
        }
    }
    if (text.isEmpty()) {
        hideHint();
        return;
    }
    if (!s.window)
        s.window = std::make_unique<TuxBarHintWindow>();
    s.window->ActivateHint(TPoint(cursor.x, cursor.y + 20), text, this);
    s.shown = true;
    s.manager = this;
    startHintTimer(10000, [] {
        TuxBarManager *m = state().manager;
        if (m && !m->Destroying())
            m->RequestHint(false, QString());
        else
            hideHint();
    });
}

void ForgetHintManager(TuxBarManager *manager)
{
    HintState &s = state();
    if (s.manager == manager) {
        stopHintTimer();
        s.manager = nullptr;
        hideHint();
    }
}
