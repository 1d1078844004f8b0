#include "platform/widgets/overlay.h"
#include "platform/widgets/uierror.h"
#include <QEvent>

TOverlay::TOverlay(QWidget *over) : QWidget(over)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(over->rect());
    over->installEventFilter(this);
    hide();
}

void TOverlay::ShowOverlay()
{
    setGeometry(parentWidget()->rect());
    show();
    raise();
    update();
}

void TOverlay::paintEvent(QPaintEvent *)
{
    if (!OnPaint)
        return;
    QPainter p(this);
    TCanvas c(&p);
    GuardedCall([&] { OnPaint(c); });
}

bool TOverlay::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}
