#include "platform/widgets/imagelist.h"
#include <gtest/gtest.h>

namespace {

// Two 4 x 4 images side by side: a blue square on a fuchsia (mask) background.
QImage strip()
{
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    for (int i = 0; i < 2; ++i)
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 3; ++x)
                img.setPixel(i * 4 + x, y, qRgb(0, 0, 255));
    return img;
}

TColor at(const QImage &img, int x, int y)
{
    return QColorToColor(QColor(img.pixel(x, y)));
}

} // namespace

TEST(ImageList, MaskColourBecomesTransparentAndStylesApply)
{
    TImageList list(4, 4);
    EXPECT_EQ(list.AddMasked(strip(), clFuchsia), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.AddMasked(strip(), clDefault), 2);   // bottom-left pixel's colour
    EXPECT_EQ(qAlpha(list.Image(3).pixel(0, 0)), 0);

    QImage target(20, 4, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        TCanvas c(&target);
        list.DrawEx(c, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_NORMAL);        // transparent
        list.DrawEx(c, 4, 0, 1, RGB(0, 255, 0), CLR_NONE, ILD_NORMAL);  // green background
        list.DrawEx(c, 8, 0, 0, CLR_NONE, RGB(255, 0, 0), ILD_BLEND50); // half red
        list.DrawEx(c, 12, 0, 0, CLR_NONE, CLR_NONE, ILD_MASK);
        list.DrawEx(c, 16, 0, 9, CLR_NONE, CLR_NONE, ILD_NORMAL);       // bad index: nothing
    }
    struct Case { int x, y; TColor want; };
    const Case cases[] = {
        {0, 0, clWhite}, {1, 1, clBlue},
        {4, 0, clLime}, {5, 1, clBlue},
        {8, 0, clWhite}, {9, 1, TColor(RGB(127, 0, 127))},
        {12, 0, clWhite}, {13, 1, clBlack},
        {17, 1, clWhite},
    };
    for (const Case &k : cases)
        EXPECT_EQ(at(target, k.x, k.y), k.want) << k.x;
}

TEST(ImageList, ChangeLinksHearChangesAndTheListGoingAway)
{
    int changes = 0, frees = 0;
    TChangeLink link, other;
    link.OnChange = [&](TImageList &) { ++changes; };
    link.OnFree = [&](TImageList &) { ++frees; };
    {
        TImageList list(4, 4);
        list.RegisterChanges(&link);
        list.RegisterChanges(&link);                     // once only
        EXPECT_EQ(link.Sender(), &list);
        list.AddMasked(strip(), clFuchsia);
        list.Replace(0, strip());
        list.Delete(1);
        list.Delete(5);                                  // nothing changes
        EXPECT_EQ(changes, 3);
        list.BeginUpdate();
        list.Clear();
        list.SetSize(8, 8);
        EXPECT_EQ(changes, 3);
        list.EndUpdate();
        EXPECT_EQ(changes, 4);                           // once for the bracket

        {
            TChangeLink gone;                            // destroyed before the list
            list.RegisterChanges(&gone);
        }
        list.Clear();
        EXPECT_EQ(changes, 5);

        TImageList second(4, 4);
        second.RegisterChanges(&link);                   // moves to the second list
        list.Clear();
        EXPECT_EQ(changes, 5);
        second.RegisterChanges(&other);
        EXPECT_EQ(frees, 0);
    }
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(link.Sender(), nullptr);
    EXPECT_EQ(other.Sender(), nullptr);
}

// Images added for later are made once, on their first use, each alone; the
// indexes of the list stay as they were given out.
TEST(ImageList, ImagesAddedForLaterAreMadeOnceOnFirstUse)
{
    TImageList list(4, 4);
    int made[3] = {};
    const auto square = [](QRgb colour, int width) {
        QImage img(width, 4, QImage::Format_ARGB32);
        img.fill(colour);
        return img;
    };
    EXPECT_EQ(list.AddLater([&] { ++made[0]; return square(qRgb(0, 0, 255), 8); }), 0);   // wider: its first part
    EXPECT_EQ(list.AddMasked(strip(), clFuchsia), 1);
    EXPECT_EQ(list.AddLater([&] { ++made[1]; return QImage(); }), 3);   // none: transparent
    EXPECT_EQ(list.AddLater([&] { ++made[2]; return square(qRgb(255, 0, 0), 4); }), 4);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(made[0] + made[1] + made[2], 0);

    QImage target(12, 4, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        TCanvas c(&target);
        list.Draw(c, 0, 0, 0);
        list.Draw(c, 4, 0, 3);
        list.Draw(c, 8, 0, 0);
    }
    EXPECT_EQ(made[0], 1);
    EXPECT_EQ(made[1], 1);
    EXPECT_EQ(made[2], 0);
    EXPECT_EQ(at(target, 1, 1), clBlue);
    EXPECT_EQ(at(target, 5, 1), clWhite);
    EXPECT_EQ(list.Image(0).size(), QSize(4, 4));
    EXPECT_EQ(qAlpha(list.Image(3).pixel(1, 1)), 0);

    // Deleting before it shifts the maker with its image; Mask makes it too.
    list.Delete(1);
    EXPECT_EQ(list.Mask(3).pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(at(list.Image(3), 1, 1), clRed);
    EXPECT_EQ(made[2], 1);
    list.Image(3);
    EXPECT_EQ(made[0] + made[1] + made[2], 3);

    // Replacing an image not made yet drops its maker.
    int replaced = 0;
    list.AddLater([&] { ++replaced; return square(qRgb(0, 255, 0), 4); });
    list.Replace(4, square(qRgb(255, 255, 0), 4));
    EXPECT_EQ(at(list.Image(4), 0, 0), clYellow);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(TImageList(0, 0).AddLater([] { return QImage(); }), -1);
}
