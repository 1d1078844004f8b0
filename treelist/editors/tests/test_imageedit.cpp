#include "treelist/editors/imageedit.h"
#include "treelist/editors/popuplistbox.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/widgets/imagelist.h"

#include <gtest/gtest.h>

namespace {

// Images 0..5 in distinct solid colours.
const QColor imageColours[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};

std::unique_ptr<TImageList> colourImages()
{
    auto list = std::make_unique<TImageList>(16, 16);
    for (const QColor &c : imageColours) {
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(c);
        list->Add(img);
    }
    return list;
}

struct ImageFixture
{
    ImageFixture()
    {
        images = colourImages();
        edit = new TuxInplaceImageEdit(w.host);
        edit->SetValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        edit->SetDescriptions({QStringLiteral("eins"), QStringLiteral("zwei")});
        edit->SetImages(images.get());
        edit->ShowAt(TRect(10, 10, 130, 30));
        QApplication::processEvents();
    }
    void load(const QString &v)
    {
        w.host->BeginLoadEditValue();
        edit->SetEditValue(Variant(v));
        w.host->EndLoadEditValue();
    }
    // Paints a cell of the class with the editor's settings and the value.
    QImage paint(const QString &value)
    {
        auto vd = edit->CreateViewData(false);
        vd->Data = Variant(value);
        vd->ViewBounds = TRect(0, 0, 120, 20);
        QImage img(120, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        TCanvas c(&img);
        edit->EditClass().DrawContent(c, TRect(0, 0, 120, 20), false, *vd);
        return img;
    }
    std::unique_ptr<TImageList> images;
    TestEditWindow w;
    TuxInplaceImageEdit *edit = nullptr;
};

int darkPixels(const QImage &img, int x0)
{
    int n = 0;
    for (int x = x0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            n += qGray(img.pixel(x, y)) < 80;
    return n;
}

} // namespace

TEST(ImageEdit, FindsDescriptionAndImage)
{
    const QStringList values{"1", "2", "3"}, descriptions{"one", "two"};
    struct Case { const char *value; bool defaultImages; QStringList indexes; int description, image; };
    const Case cases[] = {
        {"3", true, {}, -1, 2},
        {"1", true, {}, 0, 0},
        {"9", true, {}, -1, -1},
        {"1", false, {"5", "x"}, 0, 5},
        {"2", false, {"5", "x"}, 1, -1},
        {"3", false, {"5", "x"}, -1, 2},
    };
    for (const Case &k : cases) {
        int d = -9, i = -9;
        FindImageEditItem(QString::fromLatin1(k.value), descriptions, k.indexes, k.defaultImages, values, d, i);
        EXPECT_EQ(d, k.description) << k.value << " " << k.defaultImages;
        EXPECT_EQ(i, k.image) << k.value << " " << k.defaultImages;
    }
}

TEST(ImageEdit, CellShowsImageAndDescription)
{
    ImageFixture f;
    const QImage known = f.paint(QStringLiteral("2"));
    EXPECT_EQ(QColor(known.pixel(8, 10)), imageColours[1]);
    EXPECT_GT(darkPixels(known, 17), 10) << "the description beside the image";
    const QImage raw = f.paint(QStringLiteral("3"));
    EXPECT_EQ(QColor(raw.pixel(8, 10)), imageColours[2]) << "value 3: image 2, raw text";
    const QImage unknown = f.paint(QStringLiteral("7"));
    EXPECT_NE(QColor(unknown.pixel(8, 10)), imageColours[0]);
    EXPECT_GT(darkPixels(unknown, 17), 3) << "a value outside the list shows as its text";
    f.edit->SetShowDescription(false);
    const QImage imageOnly = f.paint(QStringLiteral("1"));
    EXPECT_EQ(QColor(imageOnly.pixel(60, 10)), imageColours[0]) << "the image centred, no text";
    EXPECT_EQ(darkPixels(imageOnly, 0), 0);
}

TEST(ImageEdit, SteppingAndIncremental)
{
    ImageFixture f;
    f.load(QStringLiteral("1"));
    typeKey(Qt::Key_Up);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("1"));
    EXPECT_EQ(f.w.host->keys, std::vector<Word>{VK_UP}) << "in place without Incremental: row navigation";
    f.edit->SetIncremental(true);
    typeKey(Qt::Key_Up);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("1")) << "the first value stays";
    typeKey(Qt::Key_End);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("3"));
    typeKey(Qt::Key_Down);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("3")) << "the last value stays";
    EXPECT_TRUE(f.edit->Modified());
    EXPECT_EQ(f.w.host->keys.size(), 1u);
}

TEST(ImageEdit, FirstLetterSearchWraps)
{
    ImageFixture f;
    f.edit->SetValues({"a", "b", "c", "d"});
    f.edit->SetDescriptions({"Zahl", "Wort", "Zeichen", "Ziffer"});
    f.load(QStringLiteral("b"));
    const char *const expected[] = {"c", "d", "a", "c"};
    for (const char *want : expected) {
        typeText(QStringLiteral("z"));
        EXPECT_EQ(f.edit->GetText(), QString::fromLatin1(want));
    }
}

TEST(ImageEdit, ListShowsEveryChoiceAndEnterTakesOne)
{
    ImageFixture f;
    f.edit->SetDefaultImages(false);
    f.edit->SetImageIndexes({"5", "x"});
    f.load(QStringLiteral("1"));
    typeKey(Qt::Key_F4);
    ASSERT_TRUE(f.edit->DroppedDown());
    TuxPopupImageListBox *list = f.edit->PopupList();
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Object(0), 5);
    EXPECT_EQ(list->Object(1), -2);
    EXPECT_EQ(list->Object(2), -2) << "beyond ImageIndexes: no image in the list";
    EXPECT_EQ(list->ItemIndex(), 0);
    typeKey(Qt::Key_Down);
    typeKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("2"));
    EXPECT_FALSE(f.edit->DroppedDown());
    const QImage cell = f.paint(QStringLiteral("3"));
    EXPECT_EQ(QColor(cell.pixel(8, 10)), imageColours[2]) << "the cell uses the position as image index";
}
