#include "treelist/editors/blobedit.h"
#include "treelist/editors/tests/edit_mouse.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/widgets/dropdownwindow.h"
#include "platform/widgets/textbox.h"

#include <QClipboard>
#include <QMenu>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

struct BlobFixture
{
    explicit BlobFixture(TuxBlobEditKind kind = bekMemo)
    {
        edit = new TuxInplaceBlobEdit(w.host);
        edit->SetBlobEditKind(kind);
        edit->OnEditButtonClick = [this](TObject *) { ++buttonClicks; };
        edit->ShowAt(TRect(10, 10, 110, 30));
        QApplication::processEvents();
    }
    void load(const Variant &v)
    {
        w.host->BeginLoadEditValue();
        edit->SetEditValue(v);
        w.host->EndLoadEditValue();
    }
    bool empty()
    {
        auto vd = edit->CreateViewData(false);
        return static_cast<TuxBlobEditViewData &>(*vd).Empty;
    }
    TestEditWindow w;
    TuxInplaceBlobEdit *edit = nullptr;
    int buttonClicks = 0;
};

} // namespace

TEST(BlobEdit, MemoIconFollowsTheAcceptedText)
{
    BlobFixture f;
    EXPECT_TRUE(f.empty());
    EXPECT_EQ(TuxInplaceBlobEditClass::IconIndex(bekMemo, true), 2);
    typeKey(Qt::Key_F4);
    ASSERT_TRUE(f.edit->DroppedDown());
    TCustomuxBlobPopup *popup = f.edit->BlobPopup();
    EXPECT_EQ(popup->ShownButtons(), (std::vector<int>{bpbCancel, bpbOK}));
    typeText(QStringLiteral("Notiz"));
    EXPECT_EQ(popup->Text(), QStringLiteral("Notiz")) << "typing in the cell goes to the open memo";
    typeKey(Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(f.edit->EditValue().toString(), QStringLiteral("Notiz"));
    EXPECT_TRUE(f.edit->Modified());
    EXPECT_FALSE(f.empty());
    EXPECT_EQ(TuxInplaceBlobEditClass::IconIndex(bekMemo, false), 3);
    EXPECT_TRUE(f.w.host->keys.empty());
}

TEST(BlobEdit, OKNeedsAChangeEscapeNeverTakesOver)
{
    BlobFixture f;
    f.edit->SetAlwaysSaveText(false);
    f.load(Variant(QStringLiteral("alt")));
    f.edit->DropDown();
    TCustomuxBlobPopup *popup = f.edit->BlobPopup();
    popup->CloseWithButton(bpbOK);
    EXPECT_FALSE(f.edit->Modified()) << "nothing changed: OK takes nothing";

    f.edit->DropDown();
    typeText(QStringLiteral("x"));
    typeKey(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(f.edit->EditValue().toString(), QStringLiteral("alt"));
    EXPECT_FALSE(f.edit->Modified());

    f.edit->SetAlwaysSaveText(true);
    f.edit->DropDown();
    typeText(QStringLiteral("y"));
    popup->ClosePopup();  // as a click outside does
    EXPECT_NE(f.edit->EditValue().toString(), QStringLiteral("alt"));
    EXPECT_TRUE(f.edit->EditValue().toString().contains(u'y'));
}

TEST(BlobEdit, OleButtonOnlyFiresTheEvent)
{
    BlobFixture f(bekOle);
    auto vd = f.edit->CreateViewData(false);
    EXPECT_EQ(static_cast<TuxDropDownEditViewData &>(*vd).Buttons[0].Kind, bkEllipsis);
    clickAt(f.edit, QPoint(f.edit->width() - 8, f.edit->height() / 2));
    QApplication::processEvents();
    EXPECT_GE(f.buttonClicks, 1);
    EXPECT_EQ(f.edit->BlobPopup(), nullptr);
}

TEST(BlobEdit, ReadOnlyPopupHasOnlyClose)
{
    BlobFixture f;
    f.w.host->canModify = false;
    f.load(Variant(QStringLiteral("Text")));
    f.edit->DropDown();
    EXPECT_EQ(f.edit->BlobPopup()->ShownButtons(), std::vector<int>{bpbClose});
    EXPECT_TRUE(f.edit->BlobPopup()->Memo()->ReadOnly());
}

TEST(BlobEdit, UpperCaseMemo)
{
    BlobFixture f;
    f.edit->SetMemoCharCase(ecUpperCase);
    f.edit->DropDown();
    typeText(QStringLiteral("abc"));
    EXPECT_EQ(f.edit->BlobPopup()->Text(), QStringLiteral("ABC"));
}

TEST(BlobEdit, PopupAtTheScreenBottomOpensAboveWithItsGripTopRight)
{
    BlobFixture f;
    const QRect avail = f.edit->screen()->availableGeometry();
    f.w.window.move(avail.left() + 10, avail.bottom() - 80);
    QApplication::processEvents();
    f.edit->DropDown();
    TCustomuxBlobPopup *popup = f.edit->BlobPopup();
    const QRect editor(f.edit->mapToGlobal(QPoint(0, 0)), f.edit->size());
    EXPECT_EQ(popup->geometry().bottom(), editor.top() - 1);
    EXPECT_EQ(popup->GripCorner(), 1);
    // Resizing at the grip, away from the editor: up and right.
    const QRect before = popup->geometry();
    const QPoint grip(popup->width() - 3, 3);
    pressAt(popup, grip);
    moveTo(popup, grip + QPoint(20, -15));
    releaseAt(popup, grip + QPoint(20, -15));
    EXPECT_EQ(popup->geometry().bottom(), before.bottom()) << "the side at the editor stays";
    EXPECT_EQ(popup->width(), before.width() + 20);
    EXPECT_EQ(popup->height(), before.height() + 15);
    EXPECT_EQ(f.edit->PopupWidth(), popup->width()) << "the editor remembers the size";
    popup->ClosePopup();
}

TEST(BlobEdit, AcceptedEmptyPictureStoresNothing)
{
    BlobFixture f(bekPict);
    QImage img(5, 5, QImage::Format_RGB32);
    img.fill(Qt::red);
    TuxPicture p;
    p.Assign(img);
    f.load(Variant(SavePictureToString(p)));
    f.edit->DropDown();
    TCustomuxBlobPopup *popup = f.edit->BlobPopup();
    EXPECT_EQ(popup->Picture().Width(), 5);
    popup->DeletePicture();
    popup->CloseWithButton(bpbOK);
    EXPECT_TRUE(f.edit->EditValue().isNull());
    EXPECT_TRUE(f.edit->Modified());
}

TEST(BlobEdit, ReadOnlyPictureMenuOffersCopyAndSave)
{
    BlobFixture f(bekPict);
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    TuxPicture p;
    p.Assign(img);
    f.load(Variant(SavePictureToString(p)));
    QGuiApplication::clipboard()->setImage(img);
    f.w.host->canModify = false;
    f.edit->DropDown();
    TCustomuxBlobPopup *popup = f.edit->BlobPopup();
    popup->UpdateContextMenu();
    QStringList enabled;
    for (QAction *a : popup->ContextMenu()->actions())
        if (!a->isSeparator() && a->isEnabled())
            enabled << QString(a->text()).remove(u'&');
    EXPECT_EQ(enabled, (QStringList{"Copy", "Save To..."}));
    f.edit->SetShowPicturePopup(false);
    popup->ClosePopup();
    QApplication::processEvents();
    f.edit->DropDown();
    EXPECT_FALSE(popup->ShowContextMenu(TPoint(2, 2)));
}

TEST(BlobEdit, PastedMemoTextFollowsTheCharCaseAndTheMenuOffersIt)
{
    BlobFixture f;
    f.edit->SetMemoCharCase(ecUpperCase);
    f.edit->DropDown();
    QGuiApplication::clipboard()->setText(QStringLiteral("eingefügt"));
    TCustomuxBlobPopup *popup = f.edit->BlobPopup();
    popup->UpdateContextMenu();
    QAction *paste = popup->ContextMenu()->actions().at(5);
    EXPECT_EQ(paste->text(), QStringLiteral("&Paste"));
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    EXPECT_EQ(popup->Text(), QStringLiteral("EINGEFÜGT"));
}

TEST(BlobEdit, LargePictureIsFittedToTheScreen)
{
    BlobFixture f(bekPict);
    const QRect avail = f.edit->screen()->availableGeometry();
    QImage big(avail.width() * 2, avail.height(), QImage::Format_RGB32);
    big.fill(Qt::green);
    TuxPicture p;
    p.Assign(big);
    f.load(Variant(SavePictureToString(p)));
    f.edit->DropDown();
    TCustomuxBlobPopup *popup = f.edit->BlobPopup();
    EXPECT_LE(popup->width(), avail.width());
    const int f2 = 2 * popup->FrameWidth();
    const double shown = double(popup->width() - f2) / double(popup->height() - f2 - popup->BarHeight());
    EXPECT_NEAR(shown, 2.0, 0.1) << "the proportions are kept";
    EXPECT_TRUE(avail.contains(popup->geometry()));
}

TEST(BlobEdit, PictureScrollsWithoutAutoSize)
{
    BlobFixture f(bekPict);
    f.edit->SetPictureAutoSize(false);
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int x = 0; x < 400; ++x)
        img.setPixel(x, 299, qRgb(255, 0, 0));  // a red bottom line
    TuxPicture p;
    p.Assign(img);
    f.load(Variant(SavePictureToString(p)));
    f.edit->DropDown();
    TCustomuxBlobPopup *popup = f.edit->BlobPopup();
    ASSERT_LT(popup->ClientHeight(), 300);
    popup->SendScroll(SB_VERT, SB_LINEDOWN);
    EXPECT_EQ(popup->ScrollPos().y, GetSystemMetrics(SM_CYVSCROLL));
    popup->SendScroll(SB_VERT, SB_BOTTOM);
    EXPECT_EQ(popup->ScrollPos().y, 300 - popup->ClientHeight());
    popup->SendScroll(SB_HORZ, SB_PAGEDOWN);
    EXPECT_EQ(popup->ScrollPos().x, qMin(popup->ClientWidth(), 400 - popup->ClientWidth()));
    const QImage shown = popup->PaintToImage();
    const TPoint bottom = popup->ClientToWidget(TPoint(5, popup->ClientHeight() - 1));
    EXPECT_EQ(QColor(shown.pixel(bottom.x, bottom.y)), QColor(Qt::red)) << "scrolled to the picture's end";
    popup->SendScroll(SB_VERT, SB_TOP);
    EXPECT_EQ(popup->ScrollPos().y, 0);
}

TEST(BlobEdit, PicturePopupReadsThroughTheOwnersGraphicClass)
{
    QImage img(7, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    TuxPicture p;
    p.Assign(img, "png");
    const Variant data(SavePictureToString(p));
    struct Case
    {
        TuxGraphicClass graphicClass;
        int width;   // 0: not read
    } cases[] = {{{}, 7}, {"png", 7}, {"bmp", 0}};
    for (const Case &c : cases) {
        BlobFixture f(bekPict);
        f.edit->OnGetGraphicClass = [&](TObject *, TuxGraphicClass &graphicClass) { graphicClass = c.graphicClass; };
        f.load(data);
        f.edit->DropDown();
        EXPECT_EQ(f.edit->BlobPopup()->Picture().Width(), c.width) << c.graphicClass.constData();
        f.edit->BlobPopup()->CloseWithButton(bpbCancel);
    }
}
