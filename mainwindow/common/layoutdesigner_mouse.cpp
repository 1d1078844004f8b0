// The designer's hold on the mouse: an application event filter takes the
// mouse events of the container and of every widget inside it (composite
// controls have children of their own) and treats them as events of the
// container's direct child they belong to.
#include "mainwindow/common/layoutdesigner.h"
#include "mainwindow/common/layoutdesign.h"
#include "mainwindow/common/layoutfile.h"
#include "foundation/base/globals.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/widgets/metrics.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPixmap>

namespace {

TCursor zoneCursor(int zone)
{
    switch (zone) {
    case 1:
    case 5: return crSizeNWSE;
    case 2:
    case 6: return crSizeNS;
    case 3:
    case 7: return crSizeNESW;
    case 4:
    case 8: return crSizeWE;
    default: return crArrow;
    }
}

void setControlCursor(QWidget *control, const QCursor *cursor)
{
    if (!control)
        return;
    const auto apply = [cursor](QWidget *w) {
        if (cursor)
            w->setCursor(*cursor);
        else
            w->unsetCursor();
    };
    apply(control);
    for (QWidget *inner : control->findChildren<QWidget *>())
        apply(inner);
}

QString controlLabel(const QWidget *control)
{
    return QStringLiteral(" : ") + control->objectName() + QStringLiteral(" (Typ ") + QString::number(LayoutType(control))
           + QLatin1Char(')');
}

} // namespace

QWidget *TFormLayoutDesigner::directChildOf(QWidget *widget) const
{
    QWidget *container = DesignContainer;
    if (!container)
        return nullptr;
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == container)
            return container;
        if (w->parentWidget() == container)
            return w->isWindow() ? nullptr : w;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

void TFormLayoutDesigner::setHoverControl(QWidget *control, int zone)
{
    if (m_hover && m_hover != control)
        setControlCursor(m_hover, nullptr);
    m_hover = control;
    if (control) {
        const QCursor cursor = CursorOf(zoneCursor(zone));
        setControlCursor(control, &cursor);
    }
}

bool TFormLayoutDesigner::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                       || type == QEvent::MouseButtonDblClick || type == QEvent::Wheel;
    if (!mouse || !m_designing || !watched->isWidgetType())
        return false;
    QWidget *direct = directChildOf(static_cast<QWidget *>(watched));
    if (!direct) {
        // A move the design area did not take goes on to the container's
        // parents: that one is still over the design area.
        if (type == QEvent::MouseMove) {
            const QPoint point = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            if (!QRect(DesignContainer->mapToGlobal(QPoint(0, 0)), DesignContainer->size()).contains(point))
                setStatus(QStringLiteral("(außerhalb Designbereich)"));
        }
        return false;
    }
    return containerMouseEvent(direct, event);
}

bool TFormLayoutDesigner::containerMouseEvent(QWidget *, QEvent *event)
{
    QWidget *container = DesignContainer;
    if (event->type() == QEvent::Wheel)
        return true;   // no control of the design changes its value
    auto *me = static_cast<QMouseEvent *>(event);
    const QPoint point = me->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseMove: {
        QString status = QStringLiteral("%1 , %2").arg(point.x()).arg(point.y());
        if (m_insertMode == 0 && m_dragged) {
            status += controlLabel(m_dragged);
            const QRect bounds = LayoutDragBounds(m_dragZone, m_dragStartBounds, m_dragged->geometry(),
                                                  point.x() - m_dragStart.x(), point.y() - m_dragStart.y(), m_gridStep);
            if (bounds != m_dragged->geometry())
                m_dragged->setGeometry(bounds);
            if (m_selected)
                UpdateProperties();
            setStatus(status);
            return true;
        }
        if (m_insertMode == 0) {
            int zone = 0;
            QWidget *hit = LayoutHitTest(*container, point, zone);
            if (hit)
                status += controlLabel(hit);
            setHoverControl(hit, zone);
        }
        setStatus(status);
        return false;
    }
    case QEvent::MouseButtonPress:
        if (me->button() != Qt::LeftButton || m_insertMode != 0)
            return true;
        {
            int zone = 0;
            QWidget *hit = LayoutHitTest(*container, point, zone);
            m_dragZone = zone;
            m_dragged = hit;
            SelectControl(hit);
            if (!hit)
                return false;
            m_dragStart = point;
            m_dragStartBounds = hit->geometry();
            return true;
        }
    case QEvent::MouseButtonRelease:
        if (me->button() != Qt::LeftButton)
            return true;
        try {
            if (m_insertMode != 0) {
                // The position in the container, also when the click lands on one of its controls.
                const QPoint at = container->mapFromGlobal(point);
                InsertComponent(at.x(), at.y());
                return true;
            }
            if (m_dragged) {
                setControlCursor(m_dragged, nullptr);
                m_dragged = nullptr;
                return true;
            }
        } catch (const Exception &e) {
            writeErrorLogQuietly(QStringLiteral("Layoutdesigner Msg WM_LBUTTONUP: ") + e.message());
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

void TFormLayoutDesigner::InsertComponent(int x, int y)
{
    QWidget *container = DesignContainer;
    if (!container)
        return;
    struct TInsertKind
    {
        const char *ClassName;
        int Width, Height;
        QString Text, Field;
    };
    const QString chooseField = QStringLiteral("bitte Datenfeld auswählen");
    TInsertKind kind{"TLabel", 150, 19, QString(), QString()};
    switch (m_insertMode) {
    case 1: kind = {"TLabel", 150, 19, QString(), chooseField}; break;
    case 10: kind = {"TEdit", 150, 19, QString(), chooseField}; break;
    case 501: kind = {"TLabel", 70, 19, QStringLiteral("Text"), QString()}; break;
    case 520:
        kind = {"TBevel", 100, 100, QString(), QString()};
        ComboBoxBevelShape->setCurrentIndex(0);
        break;
    case 540: kind = {"TGroupBox", 150, 50, QStringLiteral("Überschrift"), QString()}; break;
    case 550: {
        kind = {"TImage", 150, 50, choosePicture(QString()), QString()};
        if (!kind.Text.isEmpty() && QPixmap(kind.Text).isNull()) {
            MessageDlg(QStringLiteral("Die Datei \"") + kind.Text + QStringLiteral("\" enthält keine lesbare Grafik."), mtError,
                       TMsgDlgButtons{mbOK}, 0);
            kind.Text.clear();
        }
        break;
    }
    default: return;
    }
    QWidget *created = nullptr;
    if (m_insertMode != 550 || !kind.Text.isEmpty()) {
        const QString value = BuildLayoutValue({QLatin1String(kind.ClassName), QString::number(m_insertMode), QString::number(x),
                                                QString::number(y), QString::number(kind.Width), QString::number(kind.Height),
                                                kind.Text, QString(), kind.Field});
        TQvLayCompo scratch;
        created = CreateLayoutDesignControl(scratch, value, *container, true, QStringList());
        if (created) {
            takeOverControl(created);
            colourControl(created, false);
        }
    }
    SetInsertMode(0);
    SelectControl(created);
}
