// The image combo: row images, stored indexes, sizes by the image list and
// what a row without a valid image shows.
#include "barreference.h"
#include "bartestutil.h"
#include "platform/dialogs/dialogtesting.h"
#include <QDialog>
#include <QListWidget>
#include "bars/barimagecombo.h"
#include <QPainter>

class ImageComboTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        for (QRgb c : {qRgb(200, 0, 0), qRgb(0, 160, 0)}) {
            QImage img(20, 20, QImage::Format_RGB32);
            img.fill(c);
            images.Add(img);
        }
        combo = new TuxBarImageCombo(manager.get());
        combo->SetName(QStringLiteral("imgPrioritaet"));
        combo->SetItems({QStringLiteral("Hoch"), QStringLiteral("Normal"), QStringLiteral("Niedrig")});
        combo->SetImages(&images);
    }
    // Renders a row into an image with the list's font.
    QImage row(int index, bool showText)
    {
        combo->SetShowText(showText);
        QImage img(120, 24, QImage::Format_RGB32);
        img.fill(Qt::white);
        TCanvas canvas(&img);
        canvas.Brush.SetColor(clWindow);
        combo->DrawingCanvas = &canvas;
        combo->DrawItem(index, TRect(0, 0, 120, 24), 0);
        combo->DrawingCanvas = nullptr;
        return img;
    }
    static int count(const QImage &img, QRgb c)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == c;
        return n;
    }
    TImageList images{20, 20};
    TuxBarImageCombo *combo = nullptr;
};

TEST_F(ImageComboTest, RowImagesAndTheirIndexes)
{
    combo->SetImageIndexes({0, 7});   // shorter than the rows; 7 is beyond the list
    struct Case { int row; int index; int red, green; };
    for (const Case &c : {Case{0, 0, 400, 0}, Case{1, 7, 0, 0}, Case{2, -1, 0, 0}}) {
        EXPECT_EQ(combo->GetRowImageIndex(c.row), c.index) << c.row;
        const QImage img = row(c.row, true);
        EXPECT_EQ(count(img, qRgb(200, 0, 0)), c.red) << c.row;
        EXPECT_EQ(count(img, qRgb(0, 160, 0)), c.green) << c.row;
    }
    combo->SetRowImageIndex(2, 1);
    EXPECT_EQ(count(row(2, true), qRgb(0, 160, 0)), 400);
    // Without text and without a valid image a row shows nothing.
    const QImage empty = row(1, false);
    EXPECT_EQ(count(empty, qRgb(255, 255, 255)), 120 * 24);
    // Rows added later have no image; removed rows take theirs along.
    combo->AddItem(QStringLiteral("Sofort"));
    EXPECT_EQ(combo->GetRowImageIndex(3), -1);
    // Heights and widths follow the images.
    EXPECT_GE(combo->GetItemHeight(0), 22);
    combo->SetShowText(false);
    int w = -1;
    combo->MeasureItemWidth(0, w);
    EXPECT_EQ(w, 22);
}

TEST_F(ImageComboTest, RowImagesMoveWithTheirRowsWhenSorted)
{
    // Hoch 0, Normal 1, Niedrig none.
    combo->SetImageIndexes({0, 1});
    auto rows = [&] {
        QStringList out;
        for (int i = 0; i < combo->Items().size(); ++i)
            out << combo->Items()[i] + QLatin1Char(':') + QString::number(combo->GetRowImageIndex(i));
        return out;
    };
    combo->SetSorted(true);
    EXPECT_EQ(rows(), (QStringList{"Hoch:0", "Niedrig:-1", "Normal:1"}));
    // A row added to a sorted combo goes to its place without an image; the others keep theirs.
    combo->AddItem(QStringLiteral("Dringend"));
    EXPECT_EQ(rows(), (QStringList{"Dringend:-1", "Hoch:0", "Niedrig:-1", "Normal:1"}));
    combo->SetRowImageIndex(0, 1);
    combo->AddItem(QStringLiteral("Am Rande"));
    EXPECT_EQ(rows(), (QStringList{"Am Rande:-1", "Dringend:1", "Hoch:0", "Niedrig:-1", "Normal:1"}));
}

TEST_F(ImageComboTest, TheControlIsAsHighAsTheImages)
{
    form->show();
    TImageList big(32, 32);
    TuxBar *bar = manager->Bars()->Add();
    bar->SetCaption(QStringLiteral("Aufgaben"));
    bar->SetDockingStyle(dsTop);
    bar->ItemLinks()->Add()->SetItem(combo);
    bar->SetVisible(true);
    manager->AlignDockSites();
    auto *c = dynamic_cast<TuxBarImageComboControl *>(bar->ItemLinks()->GetItem(0)->Control());
    ASSERT_TRUE(c);
    EXPECT_GE(c->GetHeight(), 26);
    combo->SetImages(&big);
    bar->Control()->Update();
    c = dynamic_cast<TuxBarImageComboControl *>(bar->ItemLinks()->GetItem(0)->Control());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetHeight(), 38);
    combo->SetImages(nullptr);
}

TEST_F(ImageComboTest, ChooserDialogListsTheRowsAndOkTakesTheRow)
{
    combo->SetImageIndexes({1, 0});
    combo->SetItemIndex(1);
    DialogAnswerer dialogs;
    int start = -2, rows = 0;
    dialogs.answerWith([&](const DialogRequest &r) {
        EXPECT_EQ(r.caption, QStringLiteral("Select item"));
        auto *list = r.dialog->findChild<QListWidget *>();
        if (!list)
            return int(mrCancel);
        start = list->currentRow();
        rows = list->count();
        // Rows as high as the images + 2; the list shows every row.
        EXPECT_GE(list->visualItemRect(list->item(0)).height(), 22);
        compareWithReference(r.dialog->grab().toImage(), QStringLiteral("imagecombo_dialog"));
        list->setCurrentRow(2);
        return int(mrOk);
    });
    combo->Click();
    EXPECT_EQ(start, 1);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(combo->ItemIndex(), 2);
    // Cancel keeps the row; a double-click takes it.
    dialogs.answerWith([&](const DialogRequest &r) {
        r.dialog->findChild<QListWidget *>()->setCurrentRow(0);
        return int(mrCancel);
    });
    combo->Click();
    EXPECT_EQ(combo->ItemIndex(), 2);
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *list = r.dialog->findChild<QListWidget *>();
        list->setCurrentRow(0);
        emit list->itemDoubleClicked(list->item(0));
        return r.dialog->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    combo->Click();
    EXPECT_EQ(combo->ItemIndex(), 0);
}
