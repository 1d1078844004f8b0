#include "platform/widgets/metrics.h"
#include <QGuiApplication>
#include <QScreen>
#include <map>

namespace {

QRect screenRect()
{
    if (QScreen *s = QGuiApplication::primaryScreen())
        return s->geometry();
    return QRect(0, 0, 1024, 768);
}

std::map<int, QCursor> &customCursors()
{
    static std::map<int, QCursor> m;
    return m;
}

} // namespace

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return screenRect().width();
    case SM_CYSCREEN: return screenRect().height();
    case SM_CXFULLSCREEN:
        if (QScreen *s = QGuiApplication::primaryScreen())
            return s->availableGeometry().width();
        return 1024;
    case SM_CYFULLSCREEN:
        if (QScreen *s = QGuiApplication::primaryScreen())
            return s->availableGeometry().height() - 19;
        return 768 - 19;
    case SM_CXVIRTUALSCREEN:
        if (QScreen *s = QGuiApplication::primaryScreen())
            return s->virtualGeometry().width();
        return 1024;
    case SM_CYVIRTUALSCREEN:
        if (QScreen *s = QGuiApplication::primaryScreen())
            return s->virtualGeometry().height();
        return 768;
    case SM_CMONITORS: return qMax(1, int(QGuiApplication::screens().size()));
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 16;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE: return 15;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEWHEELPRESENT: return 1;
    default: return 0;
    }
}

int GetDoubleClickTime() { return 500; }
int GetCaretBlinkTime() { return 530; }
int GetWheelScrollLines() { return 3; }
int GetKeyboardDelay() { return 250; }
int GetKeyboardRepeatInterval() { return 33; }

QCursor CursorOf(TCursor id)
{
    auto &m = customCursors();
    if (auto it = m.find(id); it != m.end())
        return it->second;
    switch (id) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass:
    case crSQLWait: return QCursor(Qt::WaitCursor);
    case crDrag:
    case crMultiDrag: return QCursor(Qt::DragCopyCursor);
    case crNoDrop:
    case crNo: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHelp: return QCursor(Qt::WhatsThisCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}

void SetScreenCursor(TCursor id, const QCursor &cursor) { customCursors()[id] = cursor; }
void RemoveScreenCursor(TCursor id) { customCursors().erase(id); }
bool HasScreenCursor(TCursor id) { return customCursors().count(id) != 0; }
