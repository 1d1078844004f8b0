#include "treelist/editors/editcontainer.h"
#include "treelist/editors/popupcontrol.h"
#include "treelist/editors/textedit.h"
#include "treelist/editors/tests/edit_test_host.h"

#include <gtest/gtest.h>

namespace {

TEST(ContainerHintWindow, StaysOnTheScreen)
{
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    TuxContainerHintWindow hint;
    TFont font;
    hint.ShowHint(TPoint(sw - 5, sh - 5), QStringLiteral("Ein langer Zellinhalt"), font);
    const QRect g = hint.geometry();
    EXPECT_EQ(g.right() + 1, sw) << "moved left to end at the screen's edge";
    EXPECT_EQ(g.bottom() + 1, sh) << "moved up to end at the screen's bottom";
    EXPECT_TRUE(hint.isVisible());
    EXPECT_FALSE(hint.hasFocus());

    hint.ShowHint(TPoint(20, -40), QStringLiteral("oben"), font);
    EXPECT_EQ(hint.geometry().top(), 0);
    EXPECT_EQ(hint.geometry().left(), 20);

    // "&" is shown as it is, not as an accelerator prefix.
    hint.ShowHint(TPoint(0, 0), QStringLiteral("ab"), font);
    const int plain = hint.width();
    hint.ShowHint(TPoint(0, 0), QStringLiteral("a&b"), font);
    EXPECT_GT(hint.width(), plain);
    EXPECT_EQ(hint.Text(), QStringLiteral("a&b"));

    // A narrow maximum width wraps the text into more lines.
    const int oneLine = hint.height();
    hint.ShowHintEx(TPoint(0, 0), 40, false, font, QStringLiteral("viele kurze Worte hier"));
    EXPECT_LE(hint.width(), 46);
    EXPECT_GT(hint.height(), oneLine);
}

class ScrollCountingHost : public TestEditHost
{
public:
    using TestEditHost::TestEditHost;
    std::vector<int> codes;

protected:
    void WMVScroll(int code, int) override { codes.push_back(code); }
};

TEST(EditContainer, WheelScrollsByLinesAndLoadFlagBrackets)
{
    ScrollCountingHost host;
    host.MouseWheelScroll(true, 2);
    host.MouseWheelScroll(false, 1);
    EXPECT_EQ(host.codes, (std::vector<int>{SB_LINEUP, SB_LINEUP, SB_LINEDOWN}));

    EXPECT_FALSE(host.IsLoadingEditValue());
    host.BeginLoadEditValue();
    EXPECT_TRUE(host.IsLoadingEditValue());
    host.EndLoadEditValue();
    EXPECT_FALSE(host.IsLoadingEditValue());
    EXPECT_EQ(host.GetDefaultPopupBorder(), pbFrame3D);
}

TEST(EditContainer, ScrollBarStyleChangeKeepsTheData)
{
    TestEditWindow w;
    auto *edit = new TuxInplaceTextEdit(w.host);
    edit->SetEditValue(Variant(QStringLiteral("Wert")));
    edit->ShowAt(TRect(10, 10, 110, 30));
    TScrollInfo info;
    info.nMax = 99;
    info.nPage = 10;
    info.nPos = 40;
    w.host->SetScrollInfo(SB_VERT, info);
    w.host->ShowScrollBar(SB_VERT, true);
    for (TScrollBarStyle style : {ssFlat, ssHotTrack, ssRegular}) {
        w.host->SetScrollBarStyle(style);
        EXPECT_EQ(w.host->ScrollBarStyle(), style);
        TScrollInfo now;
        ASSERT_TRUE(w.host->GetScrollInfo(SB_VERT, now));
        EXPECT_EQ(now.nMax, 99) << int(style);
        EXPECT_EQ(now.nPos, 40) << int(style);
        EXPECT_TRUE(w.host->ScrollBarVisible(SB_VERT));
        EXPECT_EQ(edit->WindowText(), QStringLiteral("Wert")) << "the hosted editor is kept";
        EXPECT_TRUE(edit->IsVisible());
    }
}

TEST(PopupControl, FrameAndShadowGeometry)
{
    struct Case
    {
        TuxPopupBorder kind;
        bool shadow;
        TRect inside;
    };
    const Case cases[] = {
        {pbSingle, false, TRect(1, 1, 59, 39)},
        {pbFrame3D, false, TRect(4, 4, 56, 36)},
        {pbFlat, false, TRect(2, 2, 58, 38)},
        {pbFlat, true, TRect(2, 2, 56, 36)},
    };
    for (const auto &c : cases) {
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        TCanvas canvas(&img);
        TRect r(0, 0, 60, 40);
        DrawPopupFrame(canvas, r, c.kind, 2, c.shadow, false);
        EXPECT_EQ(r, c.inside) << int(c.kind) << " shadow " << c.shadow;
        if (c.shadow) {
            EXPECT_EQ(img.pixelColor(59, 20), ColorToQColor(clBtnShadow)) << "right shadow strip";
            EXPECT_EQ(img.pixelColor(59, 0), QColor(Qt::white)) << "the corner beside the shadow stays";
        }
    }
    const QRegion region = PopupShadowRegion(60, 40, true, 2);
    EXPECT_FALSE(region.contains(QPoint(59, 0)));
    EXPECT_TRUE(region.contains(QPoint(59, 20)));
    EXPECT_TRUE(PopupShadowRegion(60, 40, false, 2).isEmpty());
}

TEST(PopupControl, ClosingGivesTheFocusBackAndTellsTheEditorLater)
{
    TestEditWindow w;
    auto *edit = new TuxInplaceTextEdit(w.host);
    edit->ShowAt(TRect(10, 10, 110, 30));
    TuxInplacePopupControl popup(edit);
    int closed = 0;
    popup.OnPopupClosed = [&] { ++closed; };
    popup.SetShadow(true);
    popup.ShowPopup(TPoint(50, 50));
    EXPECT_TRUE(popup.IsPopupVisible());
    EXPECT_TRUE(edit->IsFocused()) << "the popup does not take the focus";
    w.other->setFocus();
    QApplication::processEvents();

    popup.ClosePopup();
    EXPECT_FALSE(popup.IsPopupVisible());
    EXPECT_TRUE(edit->IsFocused()) << "the editor has the focus again";
    EXPECT_EQ(closed, 0) << "the editor hears of it after the current event";
    QApplication::processEvents();
    EXPECT_EQ(closed, 1);
}

TEST(PopupControl, ClosingWhileTheApplicationIsInactiveLeavesTheFocus)
{
    TestEditWindow w;
    auto *edit = new TuxInplaceTextEdit(w.host);
    edit->ShowAt(TRect(10, 10, 110, 30));
    TuxInplacePopupControl popup(edit);
    popup.ShowPopup(TPoint(50, 50));
    w.other->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w.other->hasFocus());

    QApplication::setActiveWindow(nullptr);   // the user went to another program
    QApplication::processEvents();
    popup.ClosePopup();
    QApplication::processEvents();
    EXPECT_FALSE(popup.IsPopupVisible());
    EXPECT_EQ(w.window.focusWidget(), w.other) << "the window's focus did not move to the editor";

    QApplication::setActiveWindow(&w.window);
    QApplication::processEvents();
    EXPECT_TRUE(w.other->hasFocus());
    EXPECT_FALSE(edit->IsFocused());
}

} // namespace
