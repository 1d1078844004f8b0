#include "platform/widgets/controldrag.h"
#include "platform/widgets/metrics.h"
#include "platform/widgets/uierror.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

TControlDrag *g_current = nullptr;

bool takesInput(const QWidget *w)
{
    return w->isVisible() && !w->testAttribute(Qt::WA_TransparentForMouseEvents)
        && !w->windowFlags().testFlag(Qt::WindowTransparentForInput);
}

} // namespace

// Esc anywhere in the program cancels the drag; the key goes no further.
class TControlDrag::EscFilter : public QObject
{
public:
    explicit EscFilter(TControlDrag *drag) : m_drag(drag) { qApp->installEventFilter(this); }
    ~EscFilter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
            return false;
        if (static_cast<QKeyEvent *>(e)->key() != Qt::Key_Escape)
            return false;
        if (e->type() == QEvent::KeyPress)
            GuardedCall([this] { m_drag->Cancel(); });
        e->accept();
        return true;
    }

private:
    TControlDrag *m_drag;
};

TControlDrag::TControlDrag(TCustomControl *source) : m_source(source)
{
    if (g_current)
        g_current->Cancel();
    g_current = this;
    m_escFilter = std::make_unique<EscFilter>(this);
    QGuiApplication::setOverrideCursor(CursorOf(crNoDrop));
}

TControlDrag::~TControlDrag()
{
    OnCancel = nullptr;
    if (m_active)
        Cancel();
}

TControlDrag *TControlDrag::Current() { return g_current; }

TCustomControl *TControlDrag::FindDragTarget(TPoint screenPt)
{
    const QPoint p(screenPt.x, screenPt.y);
    QWidget *top = QApplication::topLevelAt(p);
    if (!top || !takesInput(top)) {
        // The window system's answer can be a window that lets input through;
        // the windows of the program are searched then, the active one first.
        top = nullptr;
        QWidget *active = QApplication::activeWindow();
        if (active && takesInput(active) && active->frameGeometry().contains(p))
            top = active;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!top && takesInput(w) && w->frameGeometry().contains(p))
                top = w;
    }
    if (!top)
        return nullptr;
    QWidget *w = top->childAt(top->mapFromGlobal(p));
    for (w = w ? w : top; w; w = w->parentWidget())
        if (auto *control = dynamic_cast<TCustomControl *>(w))
            return control->isEnabled() ? control : nullptr;
    return nullptr;
}

TCustomControl *TControlDrag::targetAt(TPoint screenPt) const
{
    // Inside its own client area the source is the target, also where it is not
    // shown on a screen.
    if (m_source->ClientRect().Contains(m_source->ScreenToClient(screenPt)))
        return m_source;
    return FindDragTarget(screenPt);
}

void TControlDrag::Move(TPoint screenPt)
{
    if (!m_active)
        return;
    m_lastScreen = screenPt;
    TCustomControl *target = targetAt(screenPt);
    if (target != m_target)
        leaveTarget();
    m_accepted = false;
    if (target) {
        const bool entering = m_target != target;
        m_target = target;
        const QPointer<TCustomControl> alive(target);
        const TPoint pt = target->ScreenToClient(screenPt);
        GuardedCall([&] { m_accepted = target->DragOver(m_source, pt, entering ? dsDragEnter : dsDragMove); });
        if (!alive)
            m_accepted = false;
    }
    setCursor(m_accepted ? DragCursor : crNoDrop);
}

TDropPlace TControlDrag::Finish(TPoint screenPt, bool drop)
{
    TDropPlace place;
    if (!m_active)
        return place;
    if (drop) {
        Move(screenPt);
        if (m_target) {
            place.Target = m_target;
            place.Point = m_target->ScreenToClient(screenPt);
            place.Accepted = m_accepted;
        }
    }
    leaveTarget();
    end();
    if (!place.Target)
        place.Accepted = false;
    return place;
}

void TControlDrag::Cancel()
{
    if (!m_active)
        return;
    leaveTarget();
    end();
    if (OnCancel) {
        const std::function<void()> cancel = OnCancel;
        cancel();
    }
}

void TControlDrag::leaveTarget()
{
    if (!m_target)
        return;
    TCustomControl *target = m_target;
    m_target = nullptr;
    m_accepted = false;
    const TPoint pt = target->ScreenToClient(m_lastScreen);
    GuardedCall([&] { target->DragOver(m_source, pt, dsDragLeave); });
}

void TControlDrag::setCursor(TCursor cursor)
{
    if (cursor == m_cursor || !m_active)
        return;
    m_cursor = cursor;
    QGuiApplication::changeOverrideCursor(CursorOf(cursor));
}

void TControlDrag::end()
{
    m_active = false;
    m_escFilter.reset();
    QGuiApplication::restoreOverrideCursor();
    if (g_current == this)
        g_current = nullptr;
}
