// A stand-in for a file manager or a web browser that tests start as a second
// program: a plain X window (no toolkit of ours, so nothing converts the
// formats on the way) that starts an XDND drag when the mouse is pressed on
// it and carries it wherever the pointer goes until the button is released,
// offering what the program it stands for offers (the left or the right
// button drags):
//
//   qv_test_xdndsource "<window title>" files <path>...
//       a file manager: text/uri-list (file URIs, each line ended by CR LF),
//       the paths as text/plain;charset=utf-8, UTF8_STRING and text/plain
//   qv_test_xdndsource "<window title>" link <address> <title>
//       a browser's link: text/x-moz-url (UTF-16, address, line feed, title),
//       _NETSCAPE_URL (the same in UTF-8), text/x-moz-url-data and -desc,
//       text/uri-list, text/html (an anchor), UTF8_STRING and text/plain
//
// It prints "shown" once its window is up, "over <window id>" for each drop
// target it enters (0 for none), "requested <type>" for each format the
// target reads and "dragged <action atom name or none>" after each drag.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstring>
#include <poll.h>

namespace {

struct TOffer
{
    QByteArray type;
    QByteArray bytes;
};

QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QList<TOffer> fileOffers(const QStringList &paths)
{
    QByteArray uris, plain;
    for (const QString &path : paths) {
        uris += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
        plain += (plain.isEmpty() ? "" : "\n") + path.toUtf8();
    }
    return {{"text/uri-list", uris}, {"text/plain;charset=utf-8", plain}, {"UTF8_STRING", plain}, {"text/plain", plain}};
}

QList<TOffer> linkOffers(const QString &address, const QString &title)
{
    const QByteArray a = address.toUtf8();
    return {{"text/x-moz-url", utf16(address + u'\n' + title)},
            {"_NETSCAPE_URL", a + '\n' + title.toUtf8()},
            {"text/x-moz-url-data", utf16(address)},
            {"text/x-moz-url-desc", utf16(title)},
            {"text/uri-list", a},
            {"text/html", "<a href=\"" + a + "\">" + title.toHtmlEscaped().toUtf8() + "</a>"},
            {"UTF8_STRING", a},
            {"text/plain", a}};
}

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

class TXdndSource
{
public:
    TXdndSource(Display *dpy, const QString &title, const QStringList &lines, QList<TOffer> offers)
        : m_dpy(dpy), m_lines(lines), m_offers(std::move(offers))
    {
        const auto atom = [dpy](const char *name) { return XInternAtom(dpy, name, False); };
        m_aware = atom("XdndAware");
        m_enter = atom("XdndEnter");
        m_position = atom("XdndPosition");
        m_status = atom("XdndStatus");
        m_leave = atom("XdndLeave");
        m_drop = atom("XdndDrop");
        m_finished = atom("XdndFinished");
        m_selection = atom("XdndSelection");
        m_typeList = atom("XdndTypeList");
        m_copy = atom("XdndActionCopy");
        m_targets = atom("TARGETS");
        for (TOffer &o : m_offers)
            m_types.push_back(atom(o.type.constData()));

        const int screen = DefaultScreen(dpy);
        m_root = RootWindow(dpy, screen);
        m_window = XCreateSimpleWindow(dpy, m_root, 0, 0, 320, 40 + 16 * int(lines.size()), 0, BlackPixel(dpy, screen),
                                       WhitePixel(dpy, screen));
        const QByteArray name = title.toUtf8();
        XStoreName(dpy, m_window, title.toLatin1().constData());
        XChangeProperty(dpy, m_window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(name.constData()), int(name.size()));
        XSelectInput(dpy, m_window, ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask);
        // The whole type list on the window: the drop target reads it there.
        XChangeProperty(dpy, m_window, m_typeList, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(m_types.data()), int(m_types.size()));
        XMapWindow(dpy, m_window);
    }

    int run()
    {
        for (;;) {
            if (!XPending(m_dpy)) {
                pollfd fd{ConnectionNumber(m_dpy), POLLIN, 0};
                ::poll(&fd, 1, 1000);
                if (m_state == Dropped && ++m_waitedSeconds > 120)
                    endDrag("timeout");
                continue;
            }
            XEvent e;
            XNextEvent(m_dpy, &e);
            handle(e);
        }
    }

private:
    enum TState { Idle, Dragging, Dropped };

    void handle(XEvent &e)
    {
        switch (e.type) {
        case MapNotify:
            if (!m_shown) {
                m_shown = true;
                say("shown");
            }
            break;
        case Expose:
            paint();
            break;
        case ButtonPress:
            // The left button drags, and the right one as file managers let it.
            if (m_state == Idle && (e.xbutton.button == Button1 || e.xbutton.button == Button3)) {
                m_button = e.xbutton.button;
                startDrag(e.xbutton.time);
            }
            break;
        case MotionNotify:
            if (m_state == Dragging)
                moveTo(e.xmotion.x_root, e.xmotion.y_root, e.xmotion.time);
            break;
        case ButtonRelease:
            if (m_state == Dragging && e.xbutton.button == m_button)
                release(e.xbutton.time);
            break;
        case SelectionRequest:
            answer(e.xselectionrequest);
            break;
        case ClientMessage:
            message(e.xclient);
            break;
        default:
            break;
        }
    }

    void paint()
    {
        GC gc = DefaultGC(m_dpy, DefaultScreen(m_dpy));
        int y = 20;
        for (const QString &line : std::as_const(m_lines)) {
            const QByteArray text = line.toLatin1();
            XDrawString(m_dpy, m_window, gc, 10, y, text.constData(), int(text.size()));
            y += 16;
        }
    }

    void startDrag(Time time)
    {
        m_state = Dragging;
        m_target = None;
        m_accepted = false;
        m_action = None;
        m_awaitingStatus = false;
        m_pending = false;
        XSetSelectionOwner(m_dpy, m_selection, m_window, time);
        XGrabPointer(m_dpy, m_window, False, PointerMotionMask | ButtonMotionMask | ButtonReleaseMask, GrabModeAsync,
                     GrabModeAsync, None, None, time);
    }

    // The top-level window under a point of the screen that takes XDND drops
    // (the program's own window inside the window manager's frame), its version.
    Window awareWindowAt(int x, int y, int &version) const
    {
        Window w = m_root;
        for (int depth = 0; depth < 16; ++depth) {
            int cx = 0, cy = 0;
            Window child = None;
            if (!XTranslateCoordinates(m_dpy, m_root, w, x, y, &cx, &cy, &child) || child == None)
                return None;
            w = child;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(m_dpy, w, m_aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) == Success
                && type == XA_ATOM && count == 1 && data) {
                version = int(*reinterpret_cast<unsigned long *>(data));
                XFree(data);
                return w;
            }
            if (data)
                XFree(data);
        }
        return None;
    }

    void send(Window to, Atom type, long l1, long l2, long l3, long l4)
    {
        XEvent e;
        std::memset(&e, 0, sizeof e);
        e.xclient.type = ClientMessage;
        e.xclient.display = m_dpy;
        e.xclient.window = to;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(m_window);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(m_dpy, to, False, NoEventMask, &e);
        XFlush(m_dpy);
    }

    void moveTo(int x, int y, Time time)
    {
        int version = 0;
        const Window target = awareWindowAt(x, y, version);
        if (target != m_target) {
            if (m_target != None)
                send(m_target, m_leave, 0, 0, 0, 0);
            m_target = target;
            m_accepted = false;
            m_awaitingStatus = false;
            say("over " + QByteArray::number(qulonglong(target)));
            if (target != None) {
                const long v = version < 5 ? version : 5;
                m_version = int(v);
                const long more = m_types.size() > 3 ? 1 : 0;
                send(target, m_enter, (v << 24) | more, m_types.size() > 0 ? long(m_types[0]) : 0,
                     m_types.size() > 1 ? long(m_types[1]) : 0, m_types.size() > 2 ? long(m_types[2]) : 0);
            }
        }
        if (m_target == None)
            return;
        m_x = x;
        m_y = y;
        m_time = time;
        // One position at a time: the next waits for the target's status.
        if (m_awaitingStatus) {
            m_pending = true;
            return;
        }
        sendPosition();
    }

    void sendPosition()
    {
        m_awaitingStatus = true;
        m_pending = false;
        send(m_target, m_position, 0, (long(m_x) << 16) | long(m_y), long(m_time), long(m_copy));
    }

    void release(Time time)
    {
        XUngrabPointer(m_dpy, time);
        if (m_target != None && m_accepted) {
            m_state = Dropped;
            m_waitedSeconds = 0;
            send(m_target, m_drop, 0, long(time), 0, 0);
            return;
        }
        if (m_target != None)
            send(m_target, m_leave, 0, 0, 0, 0);
        endDrag("none");
    }

    void endDrag(const QByteArray &result)
    {
        m_state = Idle;
        m_target = None;
        say("dragged " + result);
    }

    void message(const XClientMessageEvent &e)
    {
        if (e.message_type == m_status && m_state == Dragging && Window(e.data.l[0]) == m_target) {
            m_awaitingStatus = false;
            m_accepted = e.data.l[1] & 1;
            m_action = Atom(e.data.l[4]);
            if (m_pending)
                sendPosition();
        } else if (e.message_type == m_finished && m_state == Dropped) {
            // What the target did with the drop: XDND 5 tells whether it took
            // it and the action it performed, older targets only finish.
            const bool told = m_version >= 5;
            const Atom done = !told ? m_action : (e.data.l[1] & 1) ? Atom(e.data.l[2]) : None;
            char *name = done != None ? XGetAtomName(m_dpy, done) : nullptr;
            endDrag(name ? QByteArray(name) : QByteArray("none"));
            if (name)
                XFree(name);
        }
    }

    void answer(const XSelectionRequestEvent &r)
    {
        XEvent reply;
        std::memset(&reply, 0, sizeof reply);
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = r.display;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        const Atom property = r.property != None ? r.property : r.target;
        if (r.selection == m_selection) {
            if (r.target == m_targets) {
                QList<Atom> targets = m_types;
                targets.prepend(m_targets);
                XChangeProperty(m_dpy, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(targets.data()), int(targets.size()));
                reply.xselection.property = property;
            } else {
                for (qsizetype i = 0; i < m_types.size(); ++i) {
                    if (m_types[i] != r.target)
                        continue;
                    const QByteArray &bytes = m_offers[i].bytes;
                    XChangeProperty(m_dpy, r.requestor, property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
                    reply.xselection.property = property;
                    say("requested " + m_offers[i].type);
                    break;
                }
            }
        }
        XSendEvent(m_dpy, r.requestor, False, NoEventMask, &reply);
        XFlush(m_dpy);
    }

    Display *m_dpy;
    QStringList m_lines;
    QList<TOffer> m_offers;
    QList<Atom> m_types;
    Window m_root = None;
    Window m_window = None;
    Atom m_aware, m_enter, m_position, m_status, m_leave, m_drop, m_finished, m_selection, m_typeList, m_copy, m_targets;
    TState m_state = Idle;
    bool m_shown = false;
    Window m_target = None;
    bool m_accepted = false;
    Atom m_action = None;
    unsigned m_button = Button1;   // the button that drags
    bool m_awaitingStatus = false;
    bool m_pending = false;
    int m_x = 0, m_y = 0;
    Time m_time = CurrentTime;
    int m_waitedSeconds = 0;
    int m_version = 0;   // the XDND version spoken with the target
};

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString mode = args.value(1);
    QList<TOffer> offers;
    QStringList lines;
    if (mode == QLatin1String("files") && args.size() > 2) {
        const QStringList paths = args.mid(2);
        offers = fileOffers(paths);
        lines << (paths.size() == 1 ? QStringLiteral("1 Datei:") : QStringLiteral("%1 Dateien:").arg(paths.size()));
        for (const QString &path : paths)
            lines << path.section(u'/', -1);
    } else if (mode == QLatin1String("link") && args.size() == 4) {
        offers = linkOffers(args.value(2), args.value(3));
        lines << args.value(3) << args.value(2);
    } else {
        std::fprintf(stderr, "usage: %s TITLE files PATH... | TITLE link ADDRESS TITLE\n", argv[0]);
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 3;
    TXdndSource source(dpy, args.value(0), lines, std::move(offers));
    return source.run();
}
