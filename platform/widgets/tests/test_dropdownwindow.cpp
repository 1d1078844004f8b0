#include "platform/widgets/dropdownwindow.h"
#include "platform/widgets/metrics.h"
#include "platform/widgets/tests/pixeltesting.h"
#include <gtest/gtest.h>

TEST(DropDownWindow, GripBarHeightFollowsTheMetrics)
{
    // Scroll bars of 16 and caption buttons of 18: 16 + 2 is not below 18.
    EXPECT_EQ(GetDropDownGripBarHeight(), GetSystemMetrics(SM_CYHSCROLL) + 3);
}

TEST(DropDownWindow, GripCornerFacesAwayFromTheOwner)
{
    const TRect owner(100, 100, 200, 120);
    struct Case { TRect popup; int corner; int hit; };
    const Case cases[] = {
        {TRect(100, 120, 250, 300), dcBottomRight, HTBOTTOMRIGHT},  // below, right
        {TRect(20, 120, 90, 300), dcBottomLeft, HTBOTTOMLEFT},      // below, moved left past the owner
        {TRect(100, 0, 250, 100), dcTopRight, HTTOPRIGHT},          // above, right
        {TRect(0, 0, 90, 100), dcTopLeft, HTTOPLEFT},               // above and left
    };
    for (const Case &k : cases) {
        const int corner = FindGripCorner(owner, k.popup);
        EXPECT_EQ(corner, k.corner) << k.popup.left << "," << k.popup.top;
        EXPECT_EQ(GetGripCornerHitCode(corner), k.hit);
    }
}

TEST(DropDownWindow, CloseButtonSitsAwayFromTheGrip)
{
    const int size = GetSystemMetrics(SM_CXSIZE);
    QImage img = blank(200, 24);
    TCanvas c(&img);
    const TRect bar(0, 0, 200, 22);
    struct Case { int corner; bool atRight; int top; };
    const Case cases[] = {
        {dcBottomRight, false, (22 - size - 1) / 2 + 1},
        {dcTopRight, false, (22 - size - 1) / 2},
        {dcBottomLeft, true, (22 - size - 1) / 2 + 1},
        {dcTopLeft, true, (22 - size - 1) / 2},
    };
    for (const Case &k : cases) {
        TRect r = bar;
        DrawDropDownCloseButton(c, r, false, k.corner, false);
        EXPECT_EQ(r.Width(), size - 2) << k.corner;
        EXPECT_EQ(r.Height(), size + 1 - 4) << k.corner;
        EXPECT_EQ(r.top, k.top + 2) << k.corner;
        if (k.atRight)
            EXPECT_EQ(r.right, bar.right - 1) << k.corner;
        else
            EXPECT_EQ(r.left, bar.left + 1) << k.corner;
    }
}

TEST(DropDownWindow, HotCloseButtonIsRaisedAndPressedOneSunken)
{
    auto draw = [](bool hot, bool pressed) {
        QImage img = blank(40, 24, Qt::black);
        TCanvas c(&img);
        TRect r(0, 0, 40, 22);
        DrawDropDownCloseButton(c, r, hot, dcBottomLeft, pressed);
        return std::make_pair(img, r);
    };
    const auto [plain, r] = draw(false, false);
    const auto [hot, r2] = draw(true, false);
    const auto [pressed, r3] = draw(true, true);
    EXPECT_EQ(px(plain, r.left, r.top), TColor(ColorToRGB(clBtnFace)));
    EXPECT_EQ(px(hot, r.left, r.top), TColor(ColorToRGB(clBtnHighlight)));
    EXPECT_EQ(px(hot, r.right - 1, r.bottom - 1), TColor(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(px(pressed, r.left, r.top), TColor(ColorToRGB(clBtnShadow)));
    EXPECT_EQ(px(pressed, r.right - 1, r.bottom - 1), TColor(ColorToRGB(clBtnHighlight)));
}

TEST(DropDownWindow, SizeGripIsMirroredIntoItsCorner)
{
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    const int cy = GetSystemMetrics(SM_CYHSCROLL);
    // The system grip drawn as it is: it points to the bottom-right corner.
    QImage sys = blank(cx - 2, cy - 2);
    {
        TCanvas c(&sys);
        TRect r(0, 0, cx - 2, cy - 2);
        c.FillRect(r, clBtnFace);
        c.DrawFrameControl(r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    struct Case { int corner; bool mirrorH, mirrorV; };
    const Case cases[] = {
        {dcBottomRight, false, false}, {dcBottomLeft, true, false}, {dcTopRight, false, true}, {dcTopLeft, true, true},
    };
    for (const Case &k : cases) {
        QImage img = blank(60, 50, Qt::black);
        TRect r(5, 5, 55, 45);
        {
            TCanvas c(&img);
            PaintSizeGripCorner(c, r, k.corner);
        }
        const bool left = k.corner == dcTopLeft || k.corner == dcBottomLeft;
        const bool top = k.corner == dcTopLeft || k.corner == dcTopRight;
        EXPECT_EQ(r, TRect(left ? 5 : 55 - cx, top ? 5 : 45 - cy, left ? 5 + cx : 55, top ? 5 + cy : 45));
        // The two outer strips are face colour.
        const TColor face = TColor(ColorToRGB(clBtnFace));
        EXPECT_EQ(px(img, left ? r.left : r.right - 1, top ? r.bottom - 1 : r.top), face);
        EXPECT_EQ(px(img, left ? r.right - 1 : r.left, top ? r.top : r.bottom - 1), face);
        const QImage want = sys.mirrored(k.mirrorH, k.mirrorV);
        const QImage got = img.copy(r.left + (left ? 2 : 0), r.top + (top ? 2 : 0), cx - 2, cy - 2);
        EXPECT_EQ(got.convertToFormat(QImage::Format_RGB32), want.convertToFormat(QImage::Format_RGB32))
            << "corner " << k.corner;
        // Outside the cell nothing was painted.
        EXPECT_EQ(px(img, 30, 25), clBlack);
    }
}
