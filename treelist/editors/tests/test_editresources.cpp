#include "treelist/editors/editresources.h"
#include <gtest/gtest.h>
#include <thread>

TEST(EditorResources, TextsTimesAndCaptionsAfterStart)
{
    InitEditorResources();
    const TuxEditorResources &r = EditorResources();
    EXPECT_EQ(r.InvalidDateText, QStringLiteral("Invalid Date"));
    EXPECT_DOUBLE_EQ(r.OneSecond * SecsPerDay, 1.0);
    EXPECT_DOUBLE_EQ(r.OneMinute * MinsPerDay, 1.0);
    EXPECT_DOUBLE_EQ(r.OneHour * HoursPerDay, 1.0);
    EXPECT_DOUBLE_EQ(r.MinTime, 0.0);
    EXPECT_DOUBLE_EQ(r.MaxTime, 1.0 - r.OneSecond);
    const std::array<QString, 7> captions = {QStringLiteral("Cu&t"), QStringLiteral("&Copy"), QStringLiteral("&Paste"),
                                             QStringLiteral("&Delete"), QStringLiteral("&Load..."),
                                             QStringLiteral("&Save To..."), QString()};
    const std::array<QString, 7> hints = {QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"),
                                          QStringLiteral("Delete"), QStringLiteral("Load from file..."),
                                          QStringLiteral("Save to file..."), QString()};
    EXPECT_EQ(r.CommandCaptions, captions);
    EXPECT_EQ(r.CommandHints, hints);
    EXPECT_EQ(r.CheckBoxGlyphSize, TSize(13, 13));
    // The image lists: six toolbar pictures and eight blob icons, with transparent corners.
    ASSERT_EQ(r.ToolbarImages.Count(), 6);
    ASSERT_EQ(r.BlobImages.Count(), 8);
    EXPECT_EQ(qAlpha(r.ToolbarImages.Image(pcSave).pixel(0, 15)), 0);
    EXPECT_EQ(qAlpha(r.ToolbarImages.Image(pcSave).pixel(5, 5)), 255);
    EXPECT_EQ(qAlpha(r.BlobImages.Image(biMemo).pixel(0, 0)), 0);
    for (int i = 0; i < 8; i += 2)   // an empty icon differs from the one with content
        EXPECT_NE(r.BlobImages.Image(i), r.BlobImages.Image(i + 1)) << i;
    EXPECT_EQ(r.PopupOKCaption + r.PopupCancelCaption + r.PopupCloseCaption, QStringLiteral("&OK&Cancel&Close"));

    struct Case { int id; const char *text; };
    const Case table[] = {
        {uxSInvalidInput, "Invalid input value. Use escape key to abandon changes"}, {uxSError, "Error"},
        {uxSToday, "Today"}, {uxSToolbox, "Toolbox"}, {38928, "TODAY"}, {38947, "NOW"}, {38950, ""}, {12345, ""},
    };
    for (const Case &k : table)
        EXPECT_EQ(LoadEditorStr(k.id), QString::fromUtf8(k.text)) << k.id;
}

TEST(EditorResources, HandCursorLivesFromStartToEnd)
{
    FinalizeEditorResources();
    EXPECT_FALSE(HasScreenCursor(crUxHandPoint));
    InitEditorResources();
    ASSERT_TRUE(HasScreenCursor(crUxHandPoint));
    const QCursor hand = CursorOf(crUxHandPoint);
    EXPECT_EQ(hand.shape(), Qt::BitmapCursor);
    EXPECT_EQ(hand.hotSpot(), QPoint(7, 0));
    EXPECT_EQ(hand.pixmap().size(), QSize(32, 32));
    FinalizeEditorResources();
    EXPECT_FALSE(HasScreenCursor(crUxHandPoint));
    EXPECT_EQ(CursorOf(crUxHandPoint).shape(), Qt::ArrowCursor);
    EXPECT_EQ(HandPointCursor().shape(), Qt::BitmapCursor);   // used again: created again
}

TEST(EditorResources, SharedCanvasServesOnePaintingAtATime)
{
    TuxSharedCanvas &shared = EditorResources().SharedCanvas;
    {
        TuxSharedCanvasLock lock(shared, 30, 20);
        EXPECT_TRUE(shared.Locked());
        EXPECT_GE(shared.Bitmap().width(), 30);
        EXPECT_GE(shared.Bitmap().height(), 20);
        lock.Canvas().FillRect(TRect(0, 0, 2, 2), clRed);
        bool otherGotIt = true;
        std::thread other([&] {
            otherGotIt = shared.TryLock();
            if (otherGotIt)
                shared.Unlock();
        });
        other.join();
        EXPECT_FALSE(otherGotIt);
        TuxSharedCanvasLock again(shared, 10, 10);   // the same thread may take it again
        EXPECT_TRUE(shared.Locked());
    }
    EXPECT_FALSE(shared.Locked());
    EXPECT_EQ(QColorToColor(QColor(shared.Bitmap().pixel(1, 1))), clRed);
    TCanvas &bigger = shared.Lock(64, 8);   // grows, never shrinks
    EXPECT_GE(shared.Bitmap().width(), 64);
    EXPECT_GE(shared.Bitmap().height(), 20);
    bigger.FillRect(TRect(60, 0, 64, 1), clBlue);
    shared.Unlock();
}
