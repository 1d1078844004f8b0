#include "treelist/editors/popuplistbox.h"
#include "treelist/editors/textedit.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/widgets/clock.h"

#include <gtest/gtest.h>

namespace {

struct ListFixture
{
    ListFixture()
    {
        edit = new TuxInplaceTextEdit(w.host);
        list = new TCustomuxPopupPickListBox(edit);
        list->SetItems({QStringLiteral("alpha"), QStringLiteral("bar"), QStringLiteral("Beta"),
                        QStringLiteral("better"), QStringLiteral("cello")});
        list->SetClientSize(80, 5 * list->ItemHeight());
    }
    ~ListFixture() { delete list; }
    void type(QChar c) { list->SendKey(0, TShiftState(), c); }
    TFakeClockScope clock;
    TestEditWindow w;
    TuxInplaceTextEdit *edit = nullptr;
    TCustomuxPopupPickListBox *list = nullptr;
};

} // namespace

TEST(PopupPickListBox, TypedLettersWithinTwoSecondsFormAPrefix)
{
    ListFixture f;
    f.type(u'b');
    EXPECT_EQ(f.list->ItemIndex(), 1);
    f.clock.clock.Advance(1500);
    f.type(u'e');
    EXPECT_EQ(f.list->ItemIndex(), 2) << "first item starting with be, any case";
    f.clock.clock.Advance(500);
    f.type(u'x');
    EXPECT_EQ(f.list->ItemIndex(), 2) << "no item starts with bex";
    EXPECT_EQ(f.list->SearchText(), QStringLiteral("be"));
    f.clock.clock.Advance(3000);
    f.type(u'c');
    EXPECT_EQ(f.list->ItemIndex(), 4) << "after a pause the search starts anew";
    EXPECT_EQ(f.list->SearchText(), QStringLiteral("c"));
    f.type(QChar(27));
    EXPECT_EQ(f.list->SearchText(), QString());
}

TEST(PopupPickListBox, KeysAndWheelMoveSelectionAndTop)
{
    ListFixture f;
    f.list->SetClientSize(80, 2 * f.list->ItemHeight());
    struct Case { Word key; int index; int top; };
    const Case cases[] = {
        {VK_DOWN, 0, 0}, {VK_DOWN, 1, 0}, {VK_DOWN, 2, 1}, {VK_END, 4, 3}, {VK_DOWN, 4, 3},
        {VK_HOME, 0, 0}, {VK_NEXT, 1, 0}, {VK_UP, 0, 0}, {VK_UP, 0, 0},
    };
    for (const Case &k : cases) {
        f.list->SendKey(k.key, TShiftState());
        EXPECT_EQ(f.list->ItemIndex(), k.index) << k.key;
        EXPECT_EQ(f.list->TopIndex(), k.top) << k.key;
    }
    f.list->SendScroll(SB_VERT, SB_LINEDOWN);
    f.list->SendScroll(SB_VERT, SB_LINEDOWN);
    EXPECT_EQ(f.list->TopIndex(), 2);
    f.list->SendScroll(SB_VERT, SB_PAGEDOWN);
    EXPECT_EQ(f.list->TopIndex(), 3) << "no scrolling past the last page";
}

TEST(PopupImageListBox, ImageIndexBeyondTheListStillIndentsTheText)
{
    TestEditWindow w;
    auto *edit = new TuxInplaceTextEdit(w.host);
    TuxPopupImageListBox list(edit);
    TImageList images(16, 16);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    images.Add(red);
    list.SetImages(&images);
    list.SetPaintFrame(false);
    list.SetBorderKind(pbDefault);
    list.AddItem(QStringLiteral("Rot"), 0);
    list.AddItem(QStringLiteral("Fehlt"), 7);
    EXPECT_EQ(list.ItemHeight(), qMax(QFontMetrics(list.Font().toQFont()).height() + 5, 18));
    list.SetClientSize(100, 2 * list.ItemHeight());
    const QImage img = list.PaintToImage();
    const int h = list.ItemHeight();
    auto countIn = [&](int x0, int x1, int y0, int y1, auto pred) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                n += pred(QColor(img.pixel(x, y)));
        return n;
    };
    auto isRed = [](QColor c) { return c == QColor(Qt::red); };
    auto isDark = [](QColor c) { return qGray(c.rgb()) < 100; };
    EXPECT_GT(countIn(1, 17, 0, h, isRed), 200) << "the first item shows its image";
    EXPECT_EQ(countIn(0, 100, h, 2 * h, isRed), 0) << "an index beyond the list draws no image";
    EXPECT_EQ(countIn(0, 16 + 3, h, 2 * h, isDark), 0) << "the text is indented by the image width";
    EXPECT_GT(countIn(16 + 3, 60, h, 2 * h, isDark), 10);
}
