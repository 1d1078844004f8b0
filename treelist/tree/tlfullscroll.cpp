// Full-scroll mode: a press of the middle button shows a round origin mark;
// moving the pointer away from it scrolls line by line, faster the farther it
// goes, until a button, Esc or the release after a move ends it.
#include "treelist/tree/treelist.h"
#include "treelist/tree/tlcursors.h"
#include "treelist/tree/tlimpl.h"

#include "platform/widgets/gdiconst.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kFullScrollTick = 20;
constexpr int kMaxSpeed = 12;

enum TuxFullScrollDirection { fdNone = 0, fdLeft = 1, fdUp = 2, fdRight = 3, fdDown = 4 };

// The origin mark: the picture inside an ellipse one pixel larger, framed.
class TFullScrollMark : public QWidget
{
public:
    TFullScrollMark(QWidget *owner, const QImage &picture)
        : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), m_picture(picture)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(picture.width() + 1, picture.height() + 1);
        setMask(QRegion(0, 0, width(), height(), QRegion::Ellipse));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_picture);
        p.setPen(ColorToQColor(clWindowText));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(0, 0, width() - 1, height() - 1);
    }

private:
    QImage m_picture;
};

TuxFullScrollKind scrollKind(bool horz, bool vert)
{
    if (horz && vert)
        return fsBoth;
    return horz ? fsHorizontal : fsVertical;
}

} // namespace

bool TCustomuxTreeList::IsFullScrolling() const { return d->fullScrolling; }

void TCustomuxTreeList::FullScrollDirection(int dx, int dy, bool horzBar, bool vertBar, TSize picture,
                                            int &direction, int &speed)
{
    const int halfW = picture.cx / 2, halfH = picture.cy / 2;
    const bool insideX = !horzBar || std::abs(dx) <= halfW;
    const bool insideY = !vertBar || std::abs(dy) <= halfH;
    direction = fdNone;
    speed = 0;
    if (insideX && insideY)
        return;
    const bool vertical = !horzBar || (vertBar && std::abs(dy) >= std::abs(dx));
    const int distance = vertical ? std::abs(dy) : std::abs(dx);
    if (vertical)
        direction = dy < 0 ? fdUp : fdDown;
    else
        direction = dx < 0 ? fdLeft : fdRight;
    speed = std::clamp((distance - halfW) / 5 + 1, 1, kMaxSpeed);
}

void TCustomuxTreeList::FullScroll(TPoint pt)
{
    if (d->fullScrolling)
        return;
    EnsureTreeListCursors();
    const bool horz = HorzScrollInfo().Visible, vert = VertScrollInfo().Visible;
    const QImage picture = FullScrollPicture(scrollKind(horz, vert));
    d->fullScrolling = true;
    d->fullScrollMoved = false;
    d->fullScrollOrigin = pt;
    d->fullScrollDirection = fdNone;
    d->fullScrollSpeed = 0;
    d->fullScrollTicks = 0;
    if (isVisible()) {
        auto *mark = new TFullScrollMark(this, picture);
        const TPoint screen = ClientToScreen(pt);
        mark->move(screen.x - mark->width() / 2, screen.y - mark->height() / 2);
        mark->show();
        d->fullScrollWindow = mark;
    }
    const TCursor cursor = horz && vert ? crUxTLFullScroll : (horz ? crUxTLHorScroll : crUxTLVerScroll);
    setCursor(CursorOf(cursor));
    d->dragCursor = cursor;
    d->fullScrollTimer.Start(Clock(), kFullScrollTick, [this] { fullScrollTick(); });
    SetMouseCapture(true);
}

void TCustomuxTreeList::fullScrollTick()
{
    if (m_destroying || !d->fullScrolling) {
        d->fullScrollTimer.Stop();
        return;
    }
    ++d->fullScrollTicks;
    const int speed = d->fullScrollSpeed;
    if (speed <= 0 || d->fullScrollTicks % (13 - speed) != 0)
        return;
    switch (d->fullScrollDirection) {
    case fdLeft: WMHScroll(SB_LINEUP, 0); break;
    case fdUp: WMVScroll(SB_LINEUP, 0); break;
    case fdRight: WMHScroll(SB_LINEDOWN, 0); break;
    case fdDown: WMVScroll(SB_LINEDOWN, 0); break;
    default: break;
    }
}

void TCustomuxTreeList::fullScrollMove(TPoint pt)
{
    const bool horz = HorzScrollInfo().Visible, vert = VertScrollInfo().Visible;
    const QImage picture = FullScrollPicture(scrollKind(horz, vert));
    int direction = fdNone, speed = 0;
    FullScrollDirection(pt.x - d->fullScrollOrigin.x, pt.y - d->fullScrollOrigin.y, horz, vert,
                        TSize(picture.width(), picture.height()), direction, speed);
    if (direction != fdNone)
        d->fullScrollMoved = true;
    d->fullScrollDirection = direction;
    d->fullScrollSpeed = speed;
    TCursor cursor;
    switch (direction) {
    case fdLeft: cursor = crUxTLLeftScroll; break;
    case fdUp: cursor = crUxTLUpScroll; break;
    case fdRight: cursor = crUxTLRightScroll; break;
    case fdDown: cursor = crUxTLDownScroll; break;
    default: cursor = horz && vert ? crUxTLFullScroll : (horz ? crUxTLHorScroll : crUxTLVerScroll); break;
    }
    if (cursor != d->dragCursor) {
        d->dragCursor = cursor;
        setCursor(CursorOf(cursor));
    }
}

bool TCustomuxTreeList::fullScrollMouse(int kind, TMouseButton button, TPoint pt)
{
    if (!d->fullScrolling)
        return false;
    if (kind == 1)
        fullScrollMove(pt);
    else if (kind == 2 && button == mbMiddle && !d->fullScrollMoved)
        ;   // a click without movement keeps the mode
    else
        EndFullScroll();
    return true;
}

void TCustomuxTreeList::EndFullScroll()
{
    if (!d->fullScrolling)
        return;
    d->fullScrolling = false;
    d->fullScrollTimer.Stop();
    if (MouseCapture())
        SetMouseCapture(false);
    if (QWidget *mark = d->fullScrollWindow.data()) {
        d->fullScrollWindow = nullptr;
        mark->hide();
        mark->deleteLater();
    }
    d->dragCursor = Cursor();
    setCursor(CursorOf(Cursor()));
}
