#include "treelist/editors/inplaceedit.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// A stand-alone editor kind (as the grid's filter edits are).
class StandAloneClass : public TuxInplaceEditClass
{
public:
    bool IsInplace() const override { return false; }
};

class StandAloneEdit : public TuxInplaceEdit
{
public:
    StandAloneEdit() : TuxInplaceEdit(cls(), nullptr, nullptr) {}
    static const StandAloneClass &cls()
    {
        static const StandAloneClass c;
        return c;
    }
};

TEST(InplaceEdit, ViewInfoGeometry)
{
    struct Case
    {
        TuxEditBorderStyle style;
        bool shadow;
        TuxEditEdges edges;
        int borderWidth;
        TRect client, border, shadowRect;
        bool wholeWindow;  // no window region needed
    };
    const Case cases[] = {
        {xbs3D, false, edgAll, 2, TRect(2, 2, 98, 18), TRect(0, 0, 100, 20), TRect(), true},
        {xbsFlat, false, edgAll, 2, TRect(2, 2, 98, 18), TRect(0, 0, 100, 20), TRect(), true},
        {xbsSingle, false, edgAll, 1, TRect(2, 2, 98, 18), TRect(1, 1, 99, 19), TRect(), false},
        {xbsNone, false, edgAll, 0, TRect(2, 2, 98, 18), TRect(2, 2, 98, 18), TRect(), false},
        {xbs3D, true, edgAll, 2, TRect(2, 2, 96, 16), TRect(0, 0, 98, 18), TRect(2, 2, 100, 20), false},
        {xbsThick, false, edgLeft | edgBottom, 2, TRect(2, 2, 98, 18), TRect(0, 2, 98, 20), TRect(), false},
    };
    const TuxInplaceEditClass &cls = TuxInplaceEdit::ClassType();
    for (const auto &c : cases) {
        TuxEditViewData vd;
        vd.ViewBounds = TRect(0, 0, 100, 20);
        vd.BorderStyle = c.style;
        vd.Shadow = c.shadow;
        vd.Edges = c.edges;
        TuxEditViewInfo vi;
        cls.CalcViewInfo(vd, false, vi);
        SCOPED_TRACE(int(c.style));
        EXPECT_EQ(vi.BorderWidth, c.borderWidth);
        EXPECT_EQ(vi.ClientRect, c.client);
        EXPECT_EQ(vi.BorderRect, c.border);
        EXPECT_EQ(vi.ShadowRect, c.shadowRect);
        EXPECT_EQ(TuxInplaceEditClass::EditorRegion(vi).isEmpty(), c.wholeWindow);
    }
}

TEST(InplaceEdit, StandAloneAutoSizeFollowsTheFont)
{
    StandAloneEdit edit;
    EXPECT_EQ(edit.Width(), 121);
    EXPECT_TRUE(edit.TabStop());
    const int fontHeight = QFontMetrics(edit.Font().toQFont()).height();
    edit.UpdateBounds();
    EXPECT_EQ(edit.Height(), fontHeight + 2 * GetSystemMetrics(SM_CYBORDER) + 2 + 4);
    edit.Style().SetShadow(true);
    EXPECT_EQ(edit.Height(), fontHeight + 2 * GetSystemMetrics(SM_CYBORDER) + 2 + 4 + 2);
    EXPECT_FALSE(edit.IsHeightStored());
    edit.SetAutoSize(false);
    EXPECT_TRUE(edit.IsHeightStored());
}

TEST(InplaceEdit, HotTrackingStepsUpTheBorderAndResolvesTheButtonStyle)
{
    struct Case
    {
        TuxEditBorderStyle style;
        bool hot;
        TuxEditBorderStyle shown;
        TuxEditButtonViewStyle buttons;
    };
    const Case cases[] = {
        {xbsNone, false, xbsNone, btsSimple},   {xbsNone, true, xbsFlat, btsFlat},
        {xbsSingle, false, xbsSingle, btsHotFlat}, {xbsSingle, true, xbsThick, bts3D},
        {xbsFlat, true, xbs3D, bts3D},          {xbsThick, true, xbsThick, bts3D},
        {xbs3D, true, xbs3D, bts3D},
    };
    TestEditWindow w;
    TuxInplaceEdit edit(w.host);
    edit.Style().SetHotTrack(true);
    for (const auto &c : cases) {
        edit.Style().SetBorderStyle(c.style);
        edit.SetSelected(c.hot);
        const auto vd = edit.CreateViewData(true);
        EXPECT_EQ(vd->BorderStyle, c.shown) << int(c.style) << " hot " << c.hot;
        EXPECT_EQ(vd->ButtonStyle, c.buttons) << int(c.style) << " hot " << c.hot;
    }
    edit.Style().SetButtonTransparence(ebtInactive);
    edit.SetSelected(false);
    EXPECT_TRUE(edit.CreateViewData(true)->ButtonsTransparent);
    edit.SetSelected(true);
    EXPECT_FALSE(edit.CreateViewData(true)->ButtonsTransparent);
}

// Paints a cell the way the tree list does: from view data, without a window.
QImage paintCell(TuxEditViewData &vd, QRegion *region = nullptr)
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas canvas(&img);
    TuxInplaceEdit::ClassType().ExcludeFromRegion(canvas, vd, region);
    return img;
}

TEST(InplaceEdit, ClassPaintsCellsWithoutAWindow)
{
    TuxEditViewData vd;
    vd.ViewBounds = TRect(0, 0, 40, 20);
    vd.BorderStyle = xbsSingle;
    vd.BorderColor = clRed;
    vd.Edges = edgLeft | edgBottom;
    vd.Brush.SetColor(clLime);
    QRegion region(0, 0, 40, 20);
    const QImage img = paintCell(vd, &region);
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::green)) << "the content is filled with the brush";
    EXPECT_EQ(img.pixelColor(1, 10), QColor(Qt::red)) << "left edge";
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::red)) << "without a top edge the left strip reaches up";
    EXPECT_EQ(img.pixelColor(10, 18), QColor(Qt::red)) << "bottom edge";
    EXPECT_EQ(img.pixelColor(37, 10), QColor(Qt::green)) << "no right edge";
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white)) << "outside the border nothing is painted";
    EXPECT_TRUE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(10, 10))) << "the painted editor leaves the region";

    vd.BorderStyle = xbsThick;
    const QImage thick = paintCell(vd);
    EXPECT_EQ(thick.pixelColor(0, 0), QColor(Qt::red)) << "a thick left strip reaches the top of the bounds";
}

TEST(InplaceEdit, StoredValuesAreStoredByTheirLowByte)
{
    TestEditWindow w;
    TuxInplaceEdit edit(w.host);
    EXPECT_FALSE(edit.IsStoredValuesStored());
    edit.SetStoredValues(svDisplayFormat);
    EXPECT_TRUE(edit.IsStoredValuesStored());
    EXPECT_EQ(edit.StoredValuesForStore(), 0);
    edit.SetReadOnly(true);
    EXPECT_EQ(edit.StoredValues(), TuxEditStoredValues(svDisplayFormat | svReadOnly));
    EXPECT_TRUE(edit.ReadOnly());
    EXPECT_FALSE(edit.CanModify());
    edit.RestoreDefaults();
    EXPECT_EQ(edit.StoredValues(), 0);
    EXPECT_FALSE(edit.ReadOnly());
}

TEST(InplaceEdit, NavigationKeysGoToTheHost)
{
    TestEditWindow w;
    TuxInplaceEdit edit(w.host);
    std::vector<Word> editorKeys;
    std::vector<QChar> editorChars;
    edit.OnKeyDown = [&](TObject *, Word &key, TShiftState) { editorKeys.push_back(key); };
    edit.OnKeyPress = [&](TObject *, QChar &key) { editorChars.push_back(key); };
    int hostHook = 0;
    w.host->OnKeyDown = [&](TObject *, Word &, TShiftState) { ++hostHook; };

    const Word navigation[] = {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN, VK_INSERT};
    for (Word key : navigation)
        edit.SendKey(key, TShiftState(), key == VK_RETURN ? QChar(13) : QChar());
    EXPECT_EQ(w.host->keys, std::vector<Word>(std::begin(navigation), std::end(navigation)));
    EXPECT_TRUE(editorKeys.empty());
    EXPECT_TRUE(editorChars.empty()) << "Enter gives no character in the editor";
    EXPECT_EQ(hostHook, 0);

    edit.SendKey(u'A', TShiftState(), u'a');
    EXPECT_EQ(hostHook, 1) << "other keys pass the host's hook first";
    EXPECT_EQ(editorKeys, std::vector<Word>{u'A'});
    EXPECT_EQ(editorChars, std::vector<QChar>{QChar(u'a')});

    w.host->canModify = false;
    edit.SendKey(VK_DELETE, TShiftState());
    edit.SendKey(VK_INSERT, TShiftState(ssShift));
    edit.SendKey(VK_BACK, TShiftState());
    EXPECT_EQ(editorKeys.size(), 1u) << "modifying keys are swallowed when the host refuses";

    w.host->ignoreKeys = true;
    edit.SendKey(VK_DOWN, TShiftState());
    EXPECT_EQ(w.host->keys.size(), 8u) << "keys are dropped while the host ignores the editor";
}

TEST(InplaceEdit, RejectedValueBeepsRaisesAndKeepsTheKey)
{
    TestEditWindow w;
    ErrorRecorder errors;
    DialogAnswerer dialogs;
    TuxInplaceEdit edit(w.host);
    bool accept = false;
    edit.OnValidate = [&](TObject *, QString &, bool &a) { a = accept; };
    edit.SetModified(true);

    edit.SendKey(VK_DOWN, TShiftState());
    EXPECT_TRUE(w.host->keys.empty()) << "the host did not move";
    ASSERT_EQ(errors.messages().size(), 1);
    EXPECT_EQ(errors.messages().at(0), QStringLiteral("Invalid input value. Use escape key to abandon changes"));
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_THROW(edit.ValidateEdit(), EuxEditInvalidInput);

    // A handler may word the message itself.
    edit.OnValidate = [&](TObject *, QString &text, bool &a) {
        text = QStringLiteral("Zu groß");
        a = false;
    };
    try {
        edit.ValidateEdit();
        FAIL() << "no exception";
    } catch (const EuxEditInvalidInput &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Zu groß"));
    }

    edit.BeginValidationLock();
    EXPECT_NO_THROW(edit.ValidateEdit());
    edit.EndValidationLock();
    edit.SetModified(false);
    edit.SendKey(VK_DOWN, TShiftState());
    EXPECT_EQ(w.host->keys, std::vector<Word>{VK_DOWN});
}

TEST(InplaceEdit, ShowAtCoversTheCellAndHideLeavesIt)
{
    TestEditWindow w;
    TuxInplaceEdit edit(w.host);
    int shows = 0;
    struct Counting : TuxInplaceEdit
    {
        using TuxInplaceEdit::TuxInplaceEdit;
        int *count = nullptr;
        void AfterShow() override { ++*count; }
    } counting(w.host);
    counting.count = &shows;
    EXPECT_FALSE(counting.IsVisible());
    counting.ShowAt(TRect());
    EXPECT_FALSE(counting.IsVisible()) << "an empty cell shows nothing";
    counting.ShowAt(TRect(10, 20, 110, 38));
    EXPECT_TRUE(counting.IsVisible());
    EXPECT_EQ(counting.BoundsRect(), TRect(8, 18, 112, 40));
    EXPECT_EQ(shows, 1);
    counting.BeginShowLock();
    counting.Hide();
    counting.ShowAt(TRect(10, 40, 110, 58));
    counting.EndShowLock();
    EXPECT_EQ(shows, 1) << "moving under the show lock is no new showing";
    counting.Hide();
    EXPECT_FALSE(counting.IsVisible());
}

TEST(InplaceEdit, SecondClickOfAnImmediateEditorIsADoubleClick)
{
    TFakeClockScope clock;
    TestEditWindow w;
    w.host->immediate = true;
    TuxInplaceEdit edit(w.host);
    edit.ShowAt(TRect(10, 10, 100, 30));
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), edit.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), edit.mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &release);
    };
    edit.SetActivatingClickTime(clock.clock.Now());
    clock.clock.Advance(GetDoubleClickTime() - 1);
    click();
    EXPECT_EQ(w.host->dblClicks, 1);
    EXPECT_EQ(edit.ActivatingClickTime(), 0);
    click();
    EXPECT_EQ(w.host->dblClicks, 1) << "only the click right after the activating one";

    edit.SetActivatingClickTime(clock.clock.Now());
    clock.clock.Advance(GetDoubleClickTime());
    click();
    EXPECT_EQ(w.host->dblClicks, 1);
}

} // namespace
