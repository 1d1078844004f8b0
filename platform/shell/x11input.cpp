#include "platform/shell/x11input.h"

#include "platform/runtime/loadedlibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <vector>

namespace shell {

namespace {

// The entry points of libX11 and libXtst, resolved once.
struct XLib
{
    bool loaded = false;
    Display *(*OpenDisplay)(const char *) = nullptr;
    int (*CloseDisplay)(Display *) = nullptr;
    Window (*DefaultRootWindow_)(Display *) = nullptr;
    Atom (*InternAtom)(Display *, const char *, Bool) = nullptr;
    int (*GetWindowProperty)(Display *, Window, Atom, long, long, Bool, Atom, Atom *, int *, unsigned long *,
                             unsigned long *, unsigned char **) = nullptr;
    int (*Free)(void *) = nullptr;
    Status (*QueryTree)(Display *, Window, Window *, Window *, Window **, unsigned int *) = nullptr;
    Status (*GetWindowAttributes)(Display *, Window, XWindowAttributes *) = nullptr;
    Status (*SendEvent)(Display *, Window, Bool, long, XEvent *) = nullptr;
    int (*MapRaised)(Display *, Window) = nullptr;
    int (*SetInputFocus)(Display *, Window, int, Time) = nullptr;
    int (*Flush)(Display *) = nullptr;
    int (*Sync)(Display *, Bool) = nullptr;
    KeyCode (*KeysymToKeycode)(Display *, KeySym) = nullptr;
    KeySym (*StringToKeysym)(const char *) = nullptr;
    Bool (*TranslateCoordinates)(Display *, Window, Window, int, int, int *, int *, Window *) = nullptr;
    int (*DefaultScreen_)(Display *) = nullptr;
    XErrorHandler (*SetErrorHandler)(XErrorHandler) = nullptr;
    Bool (*TestQueryExtension)(Display *, int *, int *, int *, int *) = nullptr;
    int (*TestFakeKeyEvent)(Display *, unsigned int, Bool, unsigned long) = nullptr;
    int (*TestFakeButtonEvent)(Display *, unsigned int, Bool, unsigned long) = nullptr;
    int (*TestFakeMotionEvent)(Display *, int, int, int, unsigned long) = nullptr;
};

int ignoreXErrors(Display *, XErrorEvent *) { return 0; }

const XLib &xlib()
{
    static const XLib lib = [] {
        XLib l;
        TLoadedLibrary x11({"libX11.so.6"});
        if (!x11.ok())
            return l;
        TLoadedLibrary xtst({"libXtst.so.6"});
        x11.bind(l.OpenDisplay, "XOpenDisplay");
        x11.bind(l.CloseDisplay, "XCloseDisplay");
        x11.bind(l.DefaultRootWindow_, "XDefaultRootWindow");
        x11.bind(l.InternAtom, "XInternAtom");
        x11.bind(l.GetWindowProperty, "XGetWindowProperty");
        x11.bind(l.Free, "XFree");
        x11.bind(l.QueryTree, "XQueryTree");
        x11.bind(l.GetWindowAttributes, "XGetWindowAttributes");
        x11.bind(l.SendEvent, "XSendEvent");
        x11.bind(l.MapRaised, "XMapRaised");
        x11.bind(l.SetInputFocus, "XSetInputFocus");
        x11.bind(l.Flush, "XFlush");
        x11.bind(l.Sync, "XSync");
        x11.bind(l.KeysymToKeycode, "XKeysymToKeycode");
        x11.bind(l.StringToKeysym, "XStringToKeysym");
        x11.bind(l.TranslateCoordinates, "XTranslateCoordinates");
        x11.bind(l.DefaultScreen_, "XDefaultScreen");
        x11.bind(l.SetErrorHandler, "XSetErrorHandler");
        xtst.bind(l.TestQueryExtension, "XTestQueryExtension");
        xtst.bind(l.TestFakeKeyEvent, "XTestFakeKeyEvent");
        xtst.bind(l.TestFakeButtonEvent, "XTestFakeButtonEvent");
        xtst.bind(l.TestFakeMotionEvent, "XTestFakeMotionEvent");
        l.loaded = x11.ok() && xtst.ok();
        return l;
    }();
    return lib;
}

// One connection per call; closed on every way out.
class Connection
{
public:
    Connection()
    {
        if (!displayAllowed())
            return;
        const XLib &x = xlib();
        if (!x.loaded)
            return;
        m_display = x.OpenDisplay(nullptr);
        if (!m_display)
            return;
        x.SetErrorHandler(ignoreXErrors);   // a window that vanished must not end the program
        int ev, err, major, minor;
        if (!x.TestQueryExtension(m_display, &ev, &err, &major, &minor)) {
            x.CloseDisplay(m_display);
            m_display = nullptr;
        }
    }
    ~Connection()
    {
        if (m_display) {
            xlib().Flush(m_display);
            xlib().CloseDisplay(m_display);
        }
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    explicit operator bool() const { return m_display != nullptr; }
    Display *display() const { return m_display; }
    Window root() const { return xlib().DefaultRootWindow_(m_display); }
    Atom atom(const char *name) const { return xlib().InternAtom(m_display, name, False); }

    // A property of 32-bit items (windows, atoms, cardinals).
    std::vector<unsigned long> property(Window w, const char *name, Atom type) const
    {
        std::vector<unsigned long> items;
        Atom actualType;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (xlib().GetWindowProperty(m_display, w, atom(name), 0, 65536, False, type, &actualType, &format, &count,
                                     &after, &data) == Success && data) {
            if (format == 32) {
                const auto *values = reinterpret_cast<const unsigned long *>(data);
                items.assign(values, values + count);
            }
            xlib().Free(data);
        }
        return items;
    }

    // A text property (UTF-8 or Latin-1 strings), empty when the window has none.
    QString text(Window w, const char *name, Atom type) const
    {
        Atom actualType;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        QString result;
        if (xlib().GetWindowProperty(m_display, w, atom(name), 0, 4096, False, type, &actualType, &format, &count,
                                     &after, &data) == Success && data) {
            if (format == 8 && actualType == type)
                result = type == XA_STRING ? QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(count))
                                           : QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(count));
            xlib().Free(data);
        }
        return result;
    }

private:
    static bool displayAllowed()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return QGuiApplication::platformName() == QLatin1String("xcb");
        return !qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen");
    }
    Display *m_display = nullptr;
};

QString baseNameOf(const QString &path)
{
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// Program file names of a process: its executable and its first argument
// (the Windows path of a program run through a compatibility layer).
QStringList programNamesOfProcess(unsigned long pid)
{
    QStringList names;
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    const QString exe = QFileInfo(proc + QLatin1String("exe")).symLinkTarget();
    if (!exe.isEmpty())
        names << baseNameOf(exe);
    QFile cmd(proc + QLatin1String("cmdline"));
    if (cmd.open(QIODevice::ReadOnly)) {
        const QByteArray argv0 = cmd.readAll().split('\0').value(0);
        if (!argv0.isEmpty())
            names << baseNameOf(QString::fromLocal8Bit(argv0));
    }
    return names;
}

std::vector<Window> topLevelWindows(const Connection &c)
{
    const XLib &x = xlib();
    std::vector<unsigned long> list = c.property(c.root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (list.empty())
        list = c.property(c.root(), "_NET_CLIENT_LIST", XA_WINDOW);
    std::vector<Window> windows;
    if (!list.empty()) {
        windows.assign(list.rbegin(), list.rend());   // topmost first
        return windows;
    }
    // No window manager with the usual hints: the root's viewable children.
    Window rootRet, parent;
    Window *children = nullptr;
    unsigned int count = 0;
    if (x.QueryTree(c.display(), c.root(), &rootRet, &parent, &children, &count) && children) {
        for (unsigned int i = count; i-- > 0;) {
            XWindowAttributes attrs;
            if (x.GetWindowAttributes(c.display(), children[i], &attrs) && attrs.map_state == IsViewable)
                windows.push_back(children[i]);
        }
        x.Free(children);
    }
    return windows;
}

bool minimized(const Connection &c, Window w)
{
    const Atom hidden = c.atom("_NET_WM_STATE_HIDDEN");
    for (unsigned long a : c.property(w, "_NET_WM_STATE", XA_ATOM))
        if (a == hidden)
            return true;
    XWindowAttributes attrs;
    return xlib().GetWindowAttributes(c.display(), w, &attrs) && attrs.map_state != IsViewable
        && !c.property(w, "_NET_WM_STATE", XA_ATOM).empty();
}

bool activate(const Connection &c, Window w)
{
    const XLib &x = xlib();
    XWindowAttributes attrs;
    if (!x.GetWindowAttributes(c.display(), w, &attrs))
        return false;
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = c.atom("_NET_ACTIVE_WINDOW");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;   // request from a pager-like tool: honoured by window managers
    ev.xclient.data.l[1] = CurrentTime;
    x.SendEvent(c.display(), c.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    x.MapRaised(c.display(), w);
    x.Sync(c.display(), False);
    x.SetInputFocus(c.display(), w, RevertToParent, CurrentTime);
    x.Sync(c.display(), False);
    return true;
}

bool fakeKey(const Connection &c, KeySym sym, bool press, bool release)
{
    const XLib &x = xlib();
    const KeyCode code = x.KeysymToKeycode(c.display(), sym);
    if (!code)
        return false;
    if (press)
        x.TestFakeKeyEvent(c.display(), code, True, CurrentTime);
    if (release)
        x.TestFakeKeyEvent(c.display(), code, False, CurrentTime);
    x.Sync(c.display(), False);
    return true;
}

} // namespace

bool hasX11Display()
{
    return bool(Connection());
}

WindowId findWindowOfProgram(const QString &program)
{
    const QString wanted = baseNameOf(program);
    if (wanted.isEmpty())
        return 0;
    Connection c;
    if (!c)
        return 0;
    for (Window w : topLevelWindows(c)) {
        const std::vector<unsigned long> pid = c.property(w, "_NET_WM_PID", XA_CARDINAL);
        if (pid.empty())
            continue;
        for (const QString &name : programNamesOfProcess(pid.front()))
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return w;
    }
    return 0;
}

QList<TopLevelWindow> visibleTopLevelWindows()
{
    QList<TopLevelWindow> result;
    Connection c;
    if (!c)
        return result;
    const Atom utf8 = c.atom("UTF8_STRING");
    for (Window w : topLevelWindows(c)) {
        XWindowAttributes attrs;
        if (!xlib().GetWindowAttributes(c.display(), w, &attrs))
            continue;   // gone meanwhile
        if (attrs.map_state != IsViewable && !minimized(c, w))
            continue;
        TopLevelWindow window;
        window.Id = w;
        window.Title = c.text(w, "_NET_WM_NAME", utf8);
        if (window.Title.isEmpty())
            window.Title = c.text(w, "WM_NAME", XA_STRING);
        const std::vector<unsigned long> pid = c.property(w, "_NET_WM_PID", XA_CARDINAL);
        window.ProcessId = pid.empty() ? 0 : qint64(pid.front());
        result << window;
    }
    return result;
}

QImage windowIcon(WindowId window, int size)
{
    Connection c;
    if (!c || !window || size <= 0)
        return QImage();
    // Pictures one after the other: width, height, then width x height ARGB
    // pixels, each item a 32-bit value in a long.
    const std::vector<unsigned long> data = c.property(Window(window), "_NET_WM_ICON", XA_CARDINAL);
    size_t best = data.size(), pos = 0;
    unsigned long bestW = 0;
    while (pos + 2 <= data.size()) {
        const unsigned long w = data[pos], h = data[pos + 1];
        if (w == 0 || h == 0 || w > 4096 || h > 4096 || w * h > data.size() - pos - 2)
            break;   // broken: the pictures read so far count
        const bool better = best == data.size() || (bestW < unsigned(size) ? w > bestW : (w >= unsigned(size) && w < bestW));
        if (better) {
            best = pos;
            bestW = w;
        }
        pos += 2 + w * h;
    }
    if (best == data.size())
        return QImage();
    const int w = int(data[best]), h = int(data[best + 1]);
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = QRgb(data[best + 2 + size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFFFu);
    }
    return image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool isWindowMinimized(WindowId window)
{
    Connection c;
    return c && window && minimized(c, Window(window));
}

bool activateWindow(WindowId window)
{
    Connection c;
    return c && window && activate(c, Window(window));
}

QString keysymNameOfVirtualKey(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return QString(QChar(vk + 32));
    if (vk >= '0' && vk <= '9')
        return QString(QChar(vk));
    if (vk >= 0x60 && vk <= 0x69)
        return QStringLiteral("KP_%1").arg(vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87)
        return QStringLiteral("F%1").arg(vk - 0x70 + 1);
    switch (vk) {
    case 0x08: return QStringLiteral("BackSpace");
    case 0x09: return QStringLiteral("Tab");
    case 0x0D: return QStringLiteral("Return");
    case 0x10: return QStringLiteral("Shift_L");
    case 0x11: return QStringLiteral("Control_L");
    case 0x12: return QStringLiteral("Alt_L");
    case 0x13: return QStringLiteral("Pause");
    case 0x14: return QStringLiteral("Caps_Lock");
    case 0x1B: return QStringLiteral("Escape");
    case 0x20: return QStringLiteral("space");
    case 0x21: return QStringLiteral("Prior");
    case 0x22: return QStringLiteral("Next");
    case 0x23: return QStringLiteral("End");
    case 0x24: return QStringLiteral("Home");
    case 0x25: return QStringLiteral("Left");
    case 0x26: return QStringLiteral("Up");
    case 0x27: return QStringLiteral("Right");
    case 0x28: return QStringLiteral("Down");
    case 0x2C: return QStringLiteral("Print");
    case 0x2D: return QStringLiteral("Insert");
    case 0x2E: return QStringLiteral("Delete");
    case 0x5B: return QStringLiteral("Super_L");
    case 0x5D: return QStringLiteral("Menu");
    case 0x6A: return QStringLiteral("KP_Multiply");
    case 0x6B: return QStringLiteral("KP_Add");
    case 0x6D: return QStringLiteral("KP_Subtract");
    case 0x6E: return QStringLiteral("KP_Decimal");
    case 0x6F: return QStringLiteral("KP_Divide");
    case 0x90: return QStringLiteral("Num_Lock");
    case 0x91: return QStringLiteral("Scroll_Lock");
    case 0xBA: return QStringLiteral("semicolon");
    case 0xBB: return QStringLiteral("equal");
    case 0xBC: return QStringLiteral("comma");
    case 0xBD: return QStringLiteral("minus");
    case 0xBE: return QStringLiteral("period");
    case 0xBF: return QStringLiteral("slash");
    case 0xC0: return QStringLiteral("grave");
    case 0xDB: return QStringLiteral("bracketleft");
    case 0xDC: return QStringLiteral("backslash");
    case 0xDD: return QStringLiteral("bracketright");
    case 0xDE: return QStringLiteral("apostrophe");
    default: return QString();
    }
}

bool sendVirtualKey(WindowId window, int virtualKey, bool press, bool release)
{
    const QString name = keysymNameOfVirtualKey(virtualKey);
    if (name.isEmpty())
        return false;
    Connection c;
    if (!c)
        return false;
    if (window && !activate(c, Window(window)))
        return false;
    const KeySym sym = xlib().StringToKeysym(name.toLatin1().constData());
    return sym != NoSymbol && fakeKey(c, sym, press, release);
}

bool pressKeyForCharacter(QChar ch)
{
    Connection c;
    if (!c)
        return false;
    const ushort u = ch.unicode();
    // Latin-1 characters are their own keysyms; others use the Unicode range.
    const KeySym sym = (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0xFF) ? KeySym(u) : KeySym(0x01000000 + u);
    return fakeKey(c, sym, true, false);
}

bool sendMouseClick(WindowId window, QChar button, int x, int y)
{
    const QChar letter = button.toUpper();
    unsigned int xButton = 0;
    int clicks = 1;
    if (letter == QLatin1Char('D')) {
        xButton = 1;
        clicks = 2;
    } else if (letter == QLatin1Char('L')) {
        xButton = 1;
    } else if (letter == QLatin1Char('M')) {
        xButton = 2;
    } else if (letter == QLatin1Char('R')) {
        xButton = 3;
    } else {
        return false;
    }
    Connection c;
    if (!c)
        return false;
    const XLib &xl = xlib();
    const bool atCursor = x == -1 && y == -1 && clicks == 1;
    if (!atCursor) {
        if (!window)
            return false;
        int rx = 0, ry = 0;
        Window child;
        if (!xl.TranslateCoordinates(c.display(), Window(window), c.root(), x, y, &rx, &ry, &child))
            return false;
        xl.TestFakeMotionEvent(c.display(), xl.DefaultScreen_(c.display()), rx, ry, CurrentTime);
    }
    for (int i = 0; i < clicks; ++i) {
        xl.TestFakeButtonEvent(c.display(), xButton, True, CurrentTime);
        xl.TestFakeButtonEvent(c.display(), xButton, False, CurrentTime);
    }
    xl.Sync(c.display(), False);
    return true;
}

} // namespace shell
