#include "platform/widgets/control.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/runtime/exception.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Records what the base delivers.
class Probe : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    unsigned dlgCode = DLGC_WANTARROWS | DLGC_WANTCHARS;
    bool zeroKey = false, dropChar = false;
    std::vector<std::pair<Word, uint8_t>> downs, ups;
    std::vector<int> chars;
    std::vector<int> timers;
    std::vector<std::pair<int, int>> scrolls;   // code, pos
    std::vector<TPoint> mouseDowns, mouseMoves, mouseUps;
    int resizes = 0;

    using TCustomControl::NCHitTest;

protected:
    unsigned GetDlgCode() override { return dlgCode; }
    void KeyDown(Word &key, TShiftState shift) override
    {
        downs.push_back({key, shift.bits});
        if (zeroKey)
            key = 0;
        if (dropChar)
            RemovePendingKeyPress();
    }
    void KeyPress(QChar &key) override { chars.push_back(key.unicode()); }
    void KeyUp(Word &key, TShiftState shift) override { ups.push_back({key, shift.bits}); }
    void TimerEvent(int id) override
    {
        timers.push_back(id);
        if (id == 2)
            KillTimer(2);   // a one-shot
    }
    void WMVScroll(int code, int pos) override
    {
        scrolls.push_back({code, pos});
        if (code == SB_LINEDOWN)
            SetScrollPos(SB_VERT, GetScrollPos(SB_VERT) + 1);
        if (code == SB_THUMBPOSITION)
            SetScrollPos(SB_VERT, pos);
    }
    void MouseDown(TMouseButton, TShiftState, int x, int y) override { mouseDowns.push_back(TPoint(x, y)); }
    void MouseMove(TShiftState, int x, int y) override { mouseMoves.push_back(TPoint(x, y)); }
    void MouseUp(TMouseButton, TShiftState, int x, int y) override { mouseUps.push_back(TPoint(x, y)); }
    void Resize() override { ++resizes; }
};

void press(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
{
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &e);
}

void mouse(QWidget *w, QEvent::Type t, QPoint p, Qt::MouseButtons held = Qt::LeftButton)
{
    QMouseEvent e(t, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(Control, KeysAreSplitIntoKeyDownAndKeyPress)
{
    struct Case { int key; Qt::KeyboardModifiers mods; const char *text; Word vk; uint8_t shift; int ch; };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", 'A', 0, 'a'},
        {Qt::Key_A, Qt::ShiftModifier, "A", 'A', ssShift, 'A'},
        {Qt::Key_C, Qt::ControlModifier, "\x03", 'C', ssCtrl, 3},
        {Qt::Key_V, Qt::ControlModifier, "\x16", 'V', ssCtrl, 22},
        {Qt::Key_X, Qt::ControlModifier, "\x18", 'X', ssCtrl, 24},
        {Qt::Key_A, Qt::ControlModifier, "\x01", 'A', ssCtrl, -1},     // no character
        {Qt::Key_Backspace, Qt::NoModifier, "\b", VK_BACK, 0, 8},
        {Qt::Key_Return, Qt::NoModifier, "\r", VK_RETURN, 0, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", VK_RETURN, 0, 13},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", VK_ESCAPE, 0, 27},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", VK_DELETE, 0, -1},
        {Qt::Key_F2, Qt::NoModifier, "", VK_F2, 0, -1},
        {Qt::Key_X, Qt::AltModifier, "x", 'X', ssAlt, -1},             // menu key, no character
        {Qt::Key_5, Qt::KeypadModifier, "5", VK_NUMPAD5, 0, '5'},
        {Qt::Key_Adiaeresis, Qt::NoModifier, "\xc3\xa4", VK_OEM_7, 0, 0xE4},
        {Qt::Key_Down, Qt::NoModifier, "", VK_DOWN, 0, -1},
    };
    Probe p;
    for (const Case &k : cases) {
        p.downs.clear();
        p.chars.clear();
        press(&p, k.key, k.mods, QString::fromUtf8(k.text));
        ASSERT_EQ(p.downs.size(), 1u) << k.key;
        EXPECT_EQ(p.downs[0].first, k.vk) << k.key;
        EXPECT_EQ(p.downs[0].second, k.shift) << k.key;
        if (k.ch < 0)
            EXPECT_TRUE(p.chars.empty()) << k.key;
        else
            EXPECT_EQ(p.chars, std::vector<int>{k.ch}) << k.key;
    }
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&p, &up);
    ASSERT_EQ(p.ups.size(), 1u);
    EXPECT_EQ(p.ups[0].first, Word('A'));
}

TEST(Control, ZeroedKeyStillTypesItsCharacterUnlessRemoved)
{
    Probe p;
    p.zeroKey = true;
    press(&p, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(p.chars, std::vector<int>{13});
    p.chars.clear();
    p.dropChar = true;
    press(&p, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(p.chars.empty());
    p.dropChar = false;
    press(&p, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));   // the next key is not affected
    EXPECT_EQ(p.chars, std::vector<int>{'b'});
}

TEST(Control, DialogCodeDecidesWhoGetsTabArrowsAndEnter)
{
    Probe p;
    p.dlgCode = 0;
    {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&p, &e);
        EXPECT_FALSE(e.isAccepted());     // goes on to the parent
    }
    EXPECT_TRUE(p.downs.empty());
    p.dlgCode = DLGC_WANTTAB;
    press(&p, Qt::Key_Backtab, Qt::ShiftModifier, QString());
    ASSERT_EQ(p.downs.size(), 1u);
    EXPECT_EQ(p.downs[0].first, Word(VK_TAB));
    EXPECT_EQ(p.downs[0].second, uint8_t(ssShift));
    EXPECT_EQ(p.chars, std::vector<int>{9});

    // Without DLGC_WANTTAB, Tab moves the focus to the next control.
    QWidget top;
    auto *a = new Probe(&top);
    auto *b = new Probe(&top);
    a->dlgCode = 0;
    top.show();
    QApplication::setActiveWindow(&top);
    a->setFocus();
    ASSERT_TRUE(a->hasFocus());
    press(a, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_TRUE(b->hasFocus());
    EXPECT_TRUE(a->downs.empty());
}

TEST(Control, TimersRunOnTheFakeClock)
{
    TFakeClockScope scope;
    Probe p;
    p.SetTimer(1, 100);
    p.SetTimer(2, 250);
    scope.clock.Advance(99);
    EXPECT_TRUE(p.timers.empty());
    scope.clock.Advance(450);   // t = 549
    EXPECT_EQ(p.timers, (std::vector<int>{1, 1, 2, 1, 1, 1}));
    EXPECT_FALSE(p.TimerActive(2));
    p.SetTimer(1, 10);           // setting again restarts with the new interval
    p.timers.clear();
    scope.clock.Advance(30);
    EXPECT_EQ(p.timers, (std::vector<int>{1, 1, 1}));
    p.KillTimer(1);
    scope.clock.Advance(1000);
    EXPECT_EQ(p.timers.size(), 3u);
    EXPECT_EQ(scope.clock.ActiveTimers(), 0);
}

TEST(Control, ExceptionsInHandlersDoNotEscape)
{
    TCustomControl plain;
    plain.OnKeyDown = [](TObject *, Word &, TShiftState) { throw Exception(QStringLiteral("kaputt")); };
    plain.OnKeyPress = [](TObject *, QChar &) { throw EAbort(); };
    ErrorRecorder errors;
    EXPECT_NO_THROW(press(&plain, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    EXPECT_NO_THROW(plain.SendKey('A', TShiftState(), QChar('a')));
    // The error goes to the sink once per key; the silent abort not at all.
    EXPECT_EQ(errors.messages(), (QStringList{QStringLiteral("kaputt"), QStringLiteral("kaputt")}));
}

TEST(Control, ScrollBarsTakeClientSpaceAndReportCodes)
{
    TFakeClockScope scope;
    Probe p;
    p.resize(100, 200);
    p.SetNonClientInsets(TRect(2, 2, 2, 2));
    EXPECT_EQ(p.ClientRect(), TRect(0, 0, 96, 196));
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    si.nPos = 500;
    EXPECT_EQ(p.SetScrollInfo(SB_VERT, si), 90);   // clamped to max - page + 1
    EXPECT_TRUE(p.ScrollBarVisible(SB_VERT));
    EXPECT_EQ(p.ClientRect(), TRect(0, 0, 80, 196));
    EXPECT_GE(p.resizes, 1);
    EXPECT_EQ(p.ScrollBarRect(SB_VERT), TRect(82, 2, 98, 198));
    EXPECT_EQ(p.NCHitTest(TPoint(90, 100)), int(HTVSCROLL));
    EXPECT_EQ(p.NCHitTest(TPoint(0, 0)), int(HTBORDER));
    EXPECT_EQ(p.NCHitTest(TPoint(10, 10)), int(HTCLIENT));

    // The down arrow: one line at once, repeats after the delay, ends with SB_ENDSCROLL.
    p.SetScrollPos(SB_VERT, 0);
    mouse(&p, QEvent::MouseButtonPress, QPoint(90, 190));
    EXPECT_EQ(p.scrolls, (std::vector<std::pair<int, int>>{{SB_LINEDOWN, 0}}));
    scope.clock.Advance(GetKeyboardDelay() + 2 * GetKeyboardRepeatInterval());
    EXPECT_EQ(p.scrolls.size(), 4u);
    mouse(&p, QEvent::MouseButtonRelease, QPoint(90, 190), Qt::NoButton);
    EXPECT_EQ(p.scrolls.back().first, int(SB_ENDSCROLL));
    EXPECT_EQ(p.GetScrollPos(SB_VERT), 4);
    const size_t afterRelease = p.scrolls.size();
    scope.clock.Advance(1000);
    EXPECT_EQ(p.scrolls.size(), afterRelease);   // the repeat stopped

    // Dragging the thumb to the end: SB_THUMBTRACK with track positions, then
    // SB_THUMBPOSITION with the last one and SB_ENDSCROLL.
    p.scrolls.clear();
    p.SetScrollPos(SB_VERT, 0);
    mouse(&p, QEvent::MouseButtonPress, QPoint(90, 2 + 16 + 3));
    mouse(&p, QEvent::MouseMove, QPoint(90, 400));
    TScrollInfo track;
    track.fMask = SIF_TRACKPOS;
    p.GetScrollInfo(SB_VERT, track);
    EXPECT_EQ(track.nTrackPos, 90);
    mouse(&p, QEvent::MouseButtonRelease, QPoint(90, 400), Qt::NoButton);
    ASSERT_EQ(p.scrolls.size(), 3u);
    EXPECT_EQ(p.scrolls[0], (std::pair<int, int>{SB_THUMBTRACK, 90}));
    EXPECT_EQ(p.scrolls[1], (std::pair<int, int>{SB_THUMBPOSITION, 90}));
    EXPECT_EQ(p.scrolls[2].first, int(SB_ENDSCROLL));
    EXPECT_EQ(p.GetScrollPos(SB_VERT), 90);

    // Nothing to scroll: the bar goes away and the client grows back.
    si.nMax = 5;
    p.SetScrollInfo(SB_VERT, si);
    EXPECT_FALSE(p.ScrollBarVisible(SB_VERT));
    EXPECT_EQ(p.ClientWidth(), 96);

    // Mouse coordinates are client coordinates.
    mouse(&p, QEvent::MouseButtonPress, QPoint(5, 7));
    mouse(&p, QEvent::MouseButtonRelease, QPoint(5, 7), Qt::NoButton);
    ASSERT_EQ(p.mouseDowns.size(), 1u);
    EXPECT_EQ(p.mouseDowns[0], TPoint(3, 5));
    EXPECT_EQ(p.mouseUps.size(), 1u);

    // The frame: a press there reaches neither MouseDown nor MouseUp, a move over
    // it no MouseMove; a drag that started in the client follows the mouse out.
    p.mouseDowns.clear();
    p.mouseUps.clear();
    p.mouseMoves.clear();
    mouse(&p, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton);
    mouse(&p, QEvent::MouseButtonPress, QPoint(1, 1));
    mouse(&p, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::NoButton);
    EXPECT_TRUE(p.mouseDowns.empty());
    EXPECT_TRUE(p.mouseUps.empty());
    EXPECT_TRUE(p.mouseMoves.empty());
    mouse(&p, QEvent::MouseButtonPress, QPoint(10, 10));
    mouse(&p, QEvent::MouseMove, QPoint(1, 1));
    mouse(&p, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::NoButton);
    EXPECT_EQ(p.mouseMoves, std::vector<TPoint>{TPoint(-1, -1)});
    // The frame shows the arrow; the client its own cursor again.
    p.SetCursor(crHSplit);
    mouse(&p, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton);
    EXPECT_EQ(p.cursor().shape(), Qt::ArrowCursor);
    mouse(&p, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
    EXPECT_EQ(p.cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(p.mouseUps, std::vector<TPoint>{TPoint(-1, -1)});
}

namespace {
class Stripes : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    int offset = 0;

protected:
    void Paint() override
    {
        // Rows of 10 pixels, red and blue, moved up by offset.
        for (int y = -offset; y < ClientHeight(); y += 20) {
            Canvas()->FillRect(TRect(0, y, ClientWidth(), y + 10), clRed);
            Canvas()->FillRect(TRect(0, y + 10, ClientWidth(), y + 20), clBlue);
        }
    }
};
} // namespace

TEST(Control, ScrollWindowMovesTheClientPixels)
{
    Stripes s;
    s.resize(40, 60);
    s.SetNonClientInsets(TRect(2, 2, 2, 2));
    s.show();
    QApplication::processEvents();
    s.offset = 10;
    const TRect area(0, 0, 36, 56);
    s.ScrollWindowEx(0, -10, &area);
    QApplication::processEvents();
    const QImage img = s.grab().toImage();
    // The row that was blue at client y 10..19 now shows at 0..9.
    EXPECT_EQ(QColorToColor(QColor(img.pixel(5, 2 + 3))), clBlue);
    EXPECT_EQ(QColorToColor(QColor(img.pixel(5, 2 + 13))), clRed);
    EXPECT_EQ(QColorToColor(QColor(img.pixel(5, 2 + 50))), clRed);   // the uncovered strip was repainted
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}
