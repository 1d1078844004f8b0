// The image combo box and list box: the item entries follow adding,
// inserting, deleting and replacing items and survive re-creating the window;
// image indexes and values are read from the entries; item heights; the
// image list going away; painting an item's image.
#include "dbgrid/imagecontrols.h"
#include "tests/qstringprinter.h"

#include <QPainter>
#include <gtest/gtest.h>

TEST(ImageItemData, EntriesReadAsImageAndValue)
{
    TuxImageItemData data;
    data.SetEntries({"0,", "-1,Load", "", "x,Wert", ",leer", "12,a,b", "7"});
    struct Case
    {
        int index;
        int image;
        const char *value;
    } cases[] = {{0, 0, ""},   {1, -1, "Load"}, {2, -1, ""},   {3, -1, "Wert"},
                 {4, -1, "leer"}, {5, 12, "a,b"}, {6, -1, ""}, {7, -1, ""}, {-1, -1, ""}};
    for (const Case &c : cases) {
        EXPECT_EQ(data.GetImageIndex(c.index), c.image) << c.index;
        EXPECT_EQ(data.GetItemValue(c.index), QString::fromUtf8(c.value)) << c.index;
    }
    EXPECT_TRUE(data.SetImageIndex(1, 3));
    EXPECT_EQ(data.Entries()[1], "3,Load");
    EXPECT_FALSE(data.SetImageIndex(1, 3));
    EXPECT_FALSE(data.SetImageIndex(9, 3));
    data.SetEntries({QStringLiteral("1,") + QString(1200, u'v')});
    EXPECT_EQ(data.GetItemValue(0).size(), 1000);
}

TEST(ImageComboBox, EntriesFollowTheItemsAndSurviveRecreation)
{
    TuxImageComboBox combo;
    for (const char *text : {"Programmsymbol verwenden", "Andere Grafik laden", "A", "B"})
        combo.AddItem(QString::fromUtf8(text));
    combo.SetImageIndex(2, 2);
    EXPECT_EQ(combo.SaveStrings(), (QStringList{"", "", "2,", ""}));
    combo.RecreateWnd();
    combo.RecreateWnd();
    EXPECT_EQ(combo.SaveStrings(), (QStringList{"", "", "2,", ""}));
    EXPECT_EQ(combo.count(), 4);

    // Replacing a text keeps image and value.
    combo.SetSaveStrings({"", "-1,Load", "2,X", ""});
    combo.SetItemText(2, "C");
    EXPECT_EQ(combo.GetImageIndex(2), 2);
    EXPECT_EQ(combo.GetItemValue(2), "X");
    EXPECT_EQ(combo.itemText(2), "C");

    // Deleting and inserting elsewhere gives the new item an empty entry;
    // inserting at -1 appends.
    combo.DeleteItem(0);
    combo.InsertItem(1, "Neu");
    EXPECT_EQ(combo.SaveStrings(), (QStringList{"-1,Load", "", "2,X", ""}));
    combo.InsertItem(-1, "Ende");
    EXPECT_EQ(combo.Items().last(), "Ende");
    EXPECT_EQ(combo.SaveStrings().size(), 5);

    // Entries beyond the items stay and are never shown.
    combo.SetSaveStrings({"", "", "", "", "", "9,zuviel"});
    EXPECT_EQ(combo.GetItemValue(5), "zuviel");
    EXPECT_EQ(combo.count(), 5);

    TuxImageComboBox copy;
    copy.Assign(combo);
    EXPECT_EQ(copy.Items(), combo.Items());
    EXPECT_EQ(copy.SaveStrings(), combo.SaveStrings());
}

TEST(ImageComboBox, ItemHeightFollowsImagesAndLetsGoOfAFreedList)
{
    TuxImageComboBox combo;
    combo.SetItemHeight(5);
    EXPECT_EQ(combo.ItemHeight(), 0);
    combo.SetItemHeight(10);
    EXPECT_EQ(combo.ItemHeight(), 10);
    EXPECT_EQ(combo.CurrentItemHeight(), 10);
    combo.SetItemHeight(0);

    auto images = std::make_unique<TImageList>(40, 40);
    combo.SetImageList(images.get());
    EXPECT_EQ(combo.CurrentItemHeight(), 42);
    images->SetSize(16, 16);   // the list tells the combo
    EXPECT_EQ(combo.CurrentItemHeight(), std::max(16, QFontMetrics(combo.font()).height()) + 2);

    images.reset();
    EXPECT_EQ(combo.ImageList(), nullptr);
    EXPECT_EQ(combo.CurrentItemHeight(), QFontMetrics(combo.font()).height() + 2);
}

TEST(ImageListBox, PaintsTheImageOfItsItemsOnly)
{
    TImageList images(8, 8);
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    images.Add(red);

    TuxCustomImageListBox box;
    box.resize(120, 100);
    box.SetImageList(&images);
    box.SetItemHeight(20);
    for (const char *text : {"eins", "zwei", "drei"})
        box.AddItem(QString::fromUtf8(text));
    box.SetImageIndex(1, 0);
    box.SetImageIndex(2, 5);   // beyond the list: no image
    box.RecreateWnd();
    EXPECT_EQ(box.SaveStrings(), (QStringList{"", "0,", "5,"}));

    QImage shot = box.viewport()->grab().toImage();
    auto redAt = [&](int row) {
        const QRect r = box.visualItemRect(box.item(row));
        return shot.pixelColor(r.left() + 5, r.center().y()) == QColor(Qt::red);
    };
    EXPECT_FALSE(redAt(0));
    EXPECT_TRUE(redAt(1));
    EXPECT_FALSE(redAt(2));
}
