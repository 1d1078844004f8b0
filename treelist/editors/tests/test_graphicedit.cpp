#include "treelist/editors/graphicedit.h"
#include "treelist/editors/picturehelpers.h"
#include "treelist/editors/popuptoolbar.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include <QBuffer>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QByteArray pngOf(QColor colour, int w = 4, int h = 3)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return data;
}

QByteArray header(quint32 length)
{
    QByteArray h(8, '\0');
    auto *p = reinterpret_cast<uchar *>(h.data());
    qToLittleEndian<quint16>(1, p);
    qToLittleEndian<quint16>(0x0100, p + 2);
    qToLittleEndian<quint32>(length, p + 4);
    return h;
}

struct GraphicFixture
{
    GraphicFixture()
    {
        edit = new TuxInplaceGraphicEdit(w.host);
        edit->OnChange = [this](TObject *) { ++changes; };
        edit->ShowAt(TRect(10, 10, 110, 90));
        QApplication::processEvents();
    }
    void load(const Variant &v)
    {
        w.host->BeginLoadEditValue();
        edit->SetEditValue(v);
        w.host->EndLoadEditValue();
    }
    TestEditWindow w;
    TuxInplaceGraphicEdit *edit = nullptr;
    int changes = 0;
};

} // namespace

TEST(PictureClipboardKeys, OnlyTheClassicCombinationsCount)
{
    EXPECT_EQ(PictureClipboardKey(VK_INSERT, TShiftState{ssShift}), pckPaste);
    EXPECT_EQ(PictureClipboardKey(VK_INSERT, TShiftState{ssCtrl}), pckCopy);
    EXPECT_EQ(PictureClipboardKey(VK_DELETE, TShiftState{ssShift}), pckCut);
    EXPECT_EQ(PictureClipboardKey(VK_INSERT, TShiftState{ssShift | ssCtrl}), pckNone);
    EXPECT_EQ(PictureClipboardKey(VK_DELETE, TShiftState{ssCtrl}), pckNone);
    EXPECT_EQ(PictureClipboardKey(VK_INSERT, TShiftState{}), pckNone);
    EXPECT_EQ(PictureClipboardKey(u'V', TShiftState{ssCtrl}), pckNone);
}

TEST(PictureString, HeaderAndShortStrings)
{
    const QByteArray png = pngOf(Qt::red);
    struct Case { const char *name; QByteArray data; bool loads; };
    const Case cases[] = {
        {"plain data", png, true},
        {"matching header", header(quint32(png.size())) + png, true},
        {"header with a wrong length", header(quint32(png.size() + 5)) + png, false},
        {"one byte", QByteArray(1, 'x'), false},
        {"seven bytes", png.left(7), false},
        {"empty", QByteArray(), false},
        {"no picture", QByteArray(40, 'z'), false},
        {"cut picture", png.left(png.size() / 2), false},
    };
    for (const Case &k : cases) {
        TuxPicture picture;
        picture.LoadFromData(pngOf(Qt::blue));
        ASSERT_FALSE(picture.IsEmpty());
        LoadPictureFromVariant(picture, Variant(k.data));
        EXPECT_EQ(!picture.IsEmpty(), k.loads) << k.name;
        if (k.loads) {
            EXPECT_EQ(QColor(picture.Graphic().pixel(1, 1)), QColor(Qt::red)) << k.name;
        }
    }
    // A header whose length does not match is data from byte 0.
    const QByteArray fake = header(3) + QByteArray(20, 'q');
    EXPECT_EQ(PictureDataOfString(fake), fake);
    EXPECT_EQ(PictureDataOfString(header(4) + "abcd"), QByteArray("abcd"));
    TuxPicture p;
    p.LoadFromData(pngOf(Qt::blue));
    LoadPictureFromVariant(p, Variant::Null());
    EXPECT_TRUE(p.IsEmpty());
}

TEST(PictureString, GraphicClassesReadOnlyTheirOwnFormat)
{
    QImage bmpImage(5, 2, QImage::Format_RGB32);
    bmpImage.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    bmpImage.save(&buffer, "BMP");
    const QByteArray png = pngOf(Qt::red);
    struct Case
    {
        const char *what;
        QByteArray data;
        TuxGraphicClass graphicClass;
        int width;   // 0: nothing read
    } cases[] = {
        {"png, no class", png, {}, 4},
        {"png as png", png, "png", 4},
        {"png as PNG", png, "PNG", 4},
        {"png with header as png", header(quint32(png.size())) + png, "png", 4},
        {"png as bmp", png, "bmp", 0},
        {"bmp as bmp", bmp, "bmp", 5},
        {"bmp, no class", bmp, {}, 5},
        {"bmp as a class nobody reads", bmp, "keinformat", 0},
    };
    for (const Case &c : cases) {
        TuxPicture picture;
        picture.Assign(QImage(9, 9, QImage::Format_RGB32));
        LoadPictureFromVariant(picture, c.graphicClass, Variant(c.data));
        EXPECT_EQ(picture.Width(), c.width) << c.what;
        EXPECT_EQ(picture.IsEmpty(), c.width == 0) << c.what;
    }
    EXPECT_TRUE(IsGraphicClassRegistered({}));
    EXPECT_TRUE(IsGraphicClassRegistered("PNG"));
    EXPECT_FALSE(IsGraphicClassRegistered("keinformat"));

    // The editor reads its value through the class its owner names.
    GraphicFixture f;
    TuxGraphicClass asked = "bmp";
    f.edit->OnGetGraphicClass = [&](TObject *, TuxGraphicClass &graphicClass) { graphicClass = asked; };
    f.load(Variant(png));
    EXPECT_TRUE(f.edit->Picture().IsEmpty());
    asked = "png";
    f.load(Variant(png));
    EXPECT_EQ(f.edit->Picture().Width(), 4);
    EXPECT_EQ(f.changes, 0);
}

TEST(PictureString, WrittenBackWithoutHeader)
{
    TuxPicture p;
    LoadPictureFromVariant(p, Variant(header(quint32(pngOf(Qt::green).size())) + pngOf(Qt::green)));
    const QByteArray saved = SavePictureToString(p);
    EXPECT_TRUE(saved.startsWith("\x89PNG"));
    TuxPicture again;
    LoadPictureFromVariant(again, Variant(saved));
    EXPECT_EQ(QColor(again.Graphic().pixel(0, 0)), QColor(Qt::green));
    EXPECT_TRUE(SavePictureToString(TuxPicture()).isEmpty());
}

TEST(GraphicEdit, TargetRectangles)
{
    struct Case { TRect content; int w, h; bool stretch, center; TRect want; };
    const Case cases[] = {
        {TRect(0, 0, 100, 80), 50, 50, true, true, TRect(0, 0, 80, 80)},
        {TRect(10, 10, 110, 90), 50, 50, true, false, TRect(10, 10, 90, 90)},
        {TRect(0, 0, 100, 100), 200, 100, false, true, TRect(-50, 0, 150, 100)},
        {TRect(0, 0, 100, 100), 40, 20, false, true, TRect(30, 40, 70, 60)},
        {TRect(0, 0, 100, 100), 40, 20, false, false, TRect(0, 0, 40, 20)},
        {TRect(0, 0, 60, 100), 30, 10, true, true, TRect(0, 0, 60, 20)},
    };
    for (const Case &k : cases)
        EXPECT_EQ(GraphicTargetRect(k.content, k.w, k.h, k.stretch, k.center), k.want) << k.w << "x" << k.h;
}

TEST(GraphicEdit, StretchedPicturePaintsAtTheTopLeft)
{
    TuxPicture picture;
    QImage red(50, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    picture.Assign(red);
    TuxGraphicEditViewData vd;
    vd.Picture = &picture;
    vd.Stretch = true;
    vd.Brush.SetColor(clWhite);
    QImage img(100, 80, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        TCanvas c(&img);
        TuxInplaceGraphicEdit::ClassType().DrawContent(c, TRect(0, 0, 100, 80), false, vd);
    }
    EXPECT_EQ(QColor(img.pixel(79, 79)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(80, 10)), QColor(Qt::white)) << "the margin is filled with the brush";
    EXPECT_EQ(QColor(img.pixel(99, 79)), QColor(Qt::white));
}

TEST(GraphicEdit, ValueIsNoChangeCommandsAre)
{
    GraphicFixture f;
    f.load(Variant(pngOf(Qt::red)));
    EXPECT_FALSE(f.edit->Picture().IsEmpty());
    EXPECT_FALSE(f.edit->Modified());
    EXPECT_EQ(f.changes, 0);

    QGuiApplication::clipboard()->setText(QStringLiteral("nur Text"));
    f.edit->PasteFromClipboard();
    EXPECT_EQ(QColor(f.edit->Picture().Graphic().pixel(0, 0)), QColor(Qt::red)) << "text is no picture";
    EXPECT_FALSE(f.edit->Modified());

    QImage blue(6, 6, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(blue);
    typeKey(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    EXPECT_EQ(f.edit->Picture().Width(), 6);
    EXPECT_TRUE(f.edit->Modified());
    EXPECT_GE(f.changes, 1);

    f.edit->SetModified(false);
    typeKey(Qt::Key_Delete, QString(), Qt::ShiftModifier);  // cut
    EXPECT_TRUE(f.edit->Picture().IsEmpty());
    EXPECT_TRUE(f.edit->Modified());
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    EXPECT_TRUE(f.edit->EditValue().isNull());
}

TEST(GraphicEdit, ReadOnlyOffersOnlyCopySaveAndCustom)
{
    GraphicFixture f;
    f.load(Variant(pngOf(Qt::red)));
    QImage blue(2, 2, QImage::Format_RGB32);
    QGuiApplication::clipboard()->setImage(blue);
    f.edit->SetReadOnly(true);
    f.edit->PopupToolBar().Buttons |= 1u << ptbCustom;
    f.edit->UpdatePopupToolBar();
    QStringList enabled;
    for (QAction *a : f.edit->ContextMenu()->actions())
        if (a->data().toInt() >= 0 && a->isEnabled())
            enabled << QString::number(a->data().toInt());
    EXPECT_EQ(enabled, (QStringList{"1", "5", "6"}));
    f.edit->SetReadOnly(false);
    f.edit->UpdatePopupToolBar();
    int count = 0;
    for (QAction *a : f.edit->ContextMenu()->actions())
        count += a->data().toInt() >= 0 && a->isEnabled();
    EXPECT_EQ(count, 7);
}

TEST(GraphicEdit, OwnMenuOfTheFormWins)
{
    GraphicFixture f;
    EXPECT_TRUE(f.edit->ShowContextMenu(TPoint(5, 5)));
    f.edit->ContextMenu()->hide();
    f.w.window.setContextMenuPolicy(Qt::CustomContextMenu);
    EXPECT_FALSE(f.edit->ShowContextMenu(TPoint(5, 5)));
}

TEST(PopupToolBar, CaptionsOnlyBesideTheEditor)
{
    GraphicFixture f;
    f.edit->PopupToolBar().IsPopupMenu = false;
    f.edit->PopupToolBar().Alignment = ptaBottom;
    f.edit->UpdatePopupToolBar();
    TuxPopupToolBar *bar = f.edit->ToolBar();
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(bar->ButtonCaption(i).isEmpty()) << i;
    EXPECT_EQ(bar->ButtonRect(0).Height(), 22);
    EXPECT_EQ(bar->width(), 6 * 23);

    f.edit->PopupToolBar().Alignment = ptaRight;
    f.edit->UpdatePopupToolBar();
    EXPECT_EQ(bar->ButtonCaption(ptbLoad), QStringLiteral("&Load..."));
    const QFontMetrics fm(bar->Font().toQFont());
    int widest = 0;
    for (int i = 0; i < 6; ++i)
        widest = qMax(widest, fm.horizontalAdvance(QString(bar->ButtonCaption(i)).remove(u'&')));
    const int h = qMax(22, fm.height() + 9);
    EXPECT_EQ(bar->width(), widest + h + 1);
    EXPECT_EQ(bar->height(), 6 * h);
}

TEST(PopupToolBar, ClosedByTheUserStaysHiddenUntilShownAgain)
{
    GraphicFixture f;
    f.edit->PopupToolBar().IsPopupMenu = false;
    f.edit->ShowPopupToolBar();
    TuxPopupToolBar *bar = f.edit->ToolBar();
    ASSERT_TRUE(bar->isVisible());
    bar->close();
    EXPECT_FALSE(bar->isVisible());
    bar->ShowToolBar();
    EXPECT_FALSE(bar->isVisible()) << "closed by the user";
    f.edit->ShowPopupToolBar();
    EXPECT_TRUE(bar->isVisible()) << "the editor shows it explicitly";
    const QRect editor(f.edit->mapToGlobal(QPoint(0, 0)), f.edit->size());
    EXPECT_EQ(bar->frameGeometry().top(), editor.bottom() + 1) << "placed below the editor";
    bar->HideToolBar();
}

TEST(PopupToolBar, ClipboardChangeEnablesPaste)
{
    GraphicFixture f;
    f.edit->PopupToolBar().IsPopupMenu = false;
    QGuiApplication::clipboard()->setText(QStringLiteral("Text"));
    f.edit->UpdatePopupToolBar();
    TuxPopupToolBar *bar = f.edit->ToolBar();
    EXPECT_FALSE(bar->ButtonEnabled(ptbPaste));
    EXPECT_FALSE(bar->ButtonEnabled(ptbCopy)) << "no picture";
    QImage img(3, 3, QImage::Format_RGB32);
    img.fill(Qt::yellow);
    QGuiApplication::clipboard()->setImage(img);
    EXPECT_TRUE(bar->ButtonEnabled(ptbPaste)) << "at once, through the clipboard's change signal";
    bool clicked = false;
    bar->OnClick = [&](TObject *, int b) {
        clicked = true;
        f.edit->RunCommand(b);
    };
    const TRect r = bar->ButtonRect(ptbPaste);
    const QPoint p = bar->ClientToWidget(TPoint(r.left + 3, r.top + 3)).toQPoint();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(bar->mapToGlobal(p)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(bar->mapToGlobal(p)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(f.edit->Picture().Width(), 3);
    EXPECT_TRUE(bar->ButtonEnabled(ptbCopy));
}

TEST(PopupToolBar, AMovedToolbarIsKeptForTheNextEditorUnlessPlacesAreNotStored)
{
    for (const bool stored : {true, false}) {
        QPoint placed, moved, told(-1, -1);
        {
            GraphicFixture f;
            f.edit->OnToolBarPosStored = [&](const QPoint &p) { told = p; };
            f.edit->SetPopupToolbarPosStored(stored);
            f.edit->PopupToolBar().IsPopupMenu = false;
            f.edit->ShowPopupToolBar();
            TuxPopupToolBar *bar = f.edit->ToolBar();
            placed = bar->pos();
            moved = placed + QPoint(37, 21);
            bar->move(moved);
            f.edit->FocusLost(nullptr);
            EXPECT_FALSE(bar->isVisible());
            EXPECT_EQ(told, stored ? moved : QPoint(-1, -1)) << stored;
            EXPECT_EQ(f.edit->StoredToolBarPos(), stored ? moved : QPoint(-10000, -10000)) << stored;
        }
        // The next editor, given the kept place, shows its toolbar there.
        GraphicFixture g;
        g.edit->SetStoredToolBarPos(moved);
        g.edit->SetPopupToolbarPosStored(stored);
        g.edit->PopupToolBar().IsPopupMenu = false;
        g.edit->ShowPopupToolBar();
        EXPECT_EQ(g.edit->ToolBar()->pos(), stored ? moved : placed) << stored;
        g.edit->ToolBar()->HideToolBar();
    }
}
