#include "platform/widgets/dragpicture.h"

#include <QPainter>
#include <QWidget>

class TDragPicture::PictureWindow : public QWidget
{
public:
    PictureWindow()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                               | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);   // see-through pixels of the picture
        setFocusPolicy(Qt::NoFocus);
    }
    QImage image;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, image);
    }
};

TDragPicture::TDragPicture() = default;
TDragPicture::~TDragPicture() = default;

void TDragPicture::Show(const QImage &image, TPoint screenTopLeft)
{
    if (image.isNull()) {
        Hide();
        return;
    }
    if (!m_window)
        m_window = std::make_unique<PictureWindow>();
    const bool changed = image.cacheKey() != m_image.cacheKey();
    m_image = image;
    m_window->image = image;
    m_window->setGeometry(screenTopLeft.x, screenTopLeft.y, image.width(), image.height());
    if (m_window->isHidden())
        m_window->show();   // a tool-tip window stands above the others
    if (changed)
        m_window->update();
}

void TDragPicture::Hide()
{
    if (m_window)
        m_window->hide();
}

bool TDragPicture::Shown() const { return m_window && m_window->isVisible(); }

TRect TDragPicture::ScreenRect() const
{
    if (!Shown())
        return TRect();
    const QRect g = m_window->geometry();
    return Bounds(g.x(), g.y(), g.width(), g.height());
}

QWidget *TDragPicture::Window() const { return m_window.get(); }
