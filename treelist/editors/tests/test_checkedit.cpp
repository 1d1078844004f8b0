#include "treelist/editors/checkedit.h"
#include "treelist/editors/editresources.h"
#include "treelist/editors/textedit.h"
#include "treelist/editors/tests/edit_mouse.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include <QLineEdit>
#include <QShortcut>
#include <QShortcutEvent>
#include <gtest/gtest.h>

namespace {

struct CheckFixture
{
    CheckFixture()
    {
        edit = new TuxInplaceCheckEdit(w.host);
        edit->OnChange = [this](TObject *) { ++changes; };
        edit->ShowAt(TRect(10, 10, 110, 30));
        QApplication::processEvents();
    }
    TestEditWindow w;
    TuxInplaceCheckEdit *edit = nullptr;
    int changes = 0;
};

// Paints a check cell of the class into an image.
QImage paintCell(TuxCheckEditViewData &vd, int w = 40, int h = 20)
{
    vd.ViewBounds = TRect(0, 0, w, h);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas c(&img);
    TuxInplaceCheckEdit::ClassType().DrawContent(c, TRect(0, 0, w, h), false, vd);
    return img;
}

QImage systemBox(unsigned state)
{
    const TSize s = EditorResources().CheckBoxGlyphSize;
    QImage img(s.cx, s.cy, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas c(&img);
    TRect r(0, 0, s.cx, s.cy);
    c.DrawFrameControl(r, DFC_BUTTON, state);
    return img;
}

} // namespace

TEST(CheckEdit, ToggleSequences)
{
    struct Case { bool allowGrayed; int start; std::vector<int> states; };
    const Case cases[] = {
        {false, 2, {1, 0, 1, 0}},  // grayed is never reached again
        {false, 0, {1, 0, 1}},
        {true, 0, {2, 1, 0, 2}},
    };
    for (const Case &k : cases) {
        CheckFixture f;
        f.edit->SetAllowGrayed(k.allowGrayed);
        f.edit->SetEditValue(Variant(k.start));
        std::vector<int> seen;
        for (size_t i = 0; i < k.states.size(); ++i) {
            f.edit->Toggle();
            seen.push_back(f.edit->EditValue().toInt());
        }
        EXPECT_EQ(seen, k.states) << k.allowGrayed << " from " << k.start;
    }
}

TEST(CheckEdit, ValuesAreNoUserChangesToggleIs)
{
    CheckFixture f;
    int clicks = 0;
    f.edit->OnClick = [&](TObject *) { ++clicks; };
    f.edit->SetEditValue(Variant(1));
    f.edit->SetEditValue(Variant(2));
    EXPECT_EQ(f.changes, 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(f.edit->Modified());
    f.edit->Toggle();
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(f.edit->Modified());
    f.edit->SetEditValue(Variant(0));
    EXPECT_TRUE(f.edit->Modified()) << "setting a value keeps Modified as it was";
    f.w.host->canModify = false;
    f.edit->Toggle();
    EXPECT_EQ(f.edit->State(), 0) << "no toggle when the host forbids changes";
}

TEST(CheckEdit, SpaceAndMouseToggle)
{
    CheckFixture f;
    typeKey(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(f.edit->State(), 1) << "Space toggles once";
    f.edit->SendKey(0, TShiftState(), u' ');
    EXPECT_EQ(f.edit->State(), 0) << "a Space whose key-down went to the host";

    const QPoint inside(20, 10);
    clickAt(f.edit, inside);
    EXPECT_EQ(f.edit->State(), 1);
    pressAt(f.edit, inside);
    EXPECT_TRUE(f.edit->Pressed());
    moveTo(f.edit, QPoint(300, 100));
    EXPECT_FALSE(f.edit->Pressed()) << "leaving the editor lifts the box";
    releaseAt(f.edit, QPoint(300, 100));
    EXPECT_EQ(f.edit->State(), 1) << "released outside: no toggle";
    f.edit->MouseUpFromContainer();
    EXPECT_EQ(f.edit->State(), 0) << "the click that opened the editor toggles";
}

TEST(CheckEdit, DefaultStyleIsNoBorderAnd3DBoxes)
{
    CheckFixture f;
    EXPECT_EQ(f.edit->Style().BorderStyle(), xbsNone);
    EXPECT_EQ(f.edit->Style().ButtonStyle(), bts3D);
    auto *text = new TuxInplaceTextEdit(f.w.host);
    EXPECT_EQ(text->Style().BorderStyle(), xbs3D) << "other editors keep the general defaults";
    CheckEditDefaultStyleController()->SetButtonStyle(btsFlat);
    EXPECT_EQ(f.edit->Style().ButtonStyle(), btsFlat);
    EXPECT_EQ(text->Style().ButtonStyle(), btsDefault);
    CheckEditDefaultStyleController()->RestoreDefaults();
    EXPECT_EQ(f.edit->Style().ButtonStyle(), bts3D);
    EXPECT_EQ(f.edit->Style().BorderStyle(), xbsNone);
    // Painted: no border, the box is the system's 3D box.
    const QImage img = f.edit->PaintToImage();
    EXPECT_EQ(f.edit->NonClientInsets(), TRect(2, 2, 2, 2));
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(ColorToQColor(clWindow))) << "no sunken edge";
}

TEST(CheckEdit, GlyphImagesByStateAndPressed)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    auto glyph = [&](int count) {
        QImage g(10 * count, 10, QImage::Format_RGB32);
        for (int i = 0; i < count; ++i)
            for (int x = 0; x < 10; ++x)
                for (int y = 0; y < 9; ++y)
                    g.setPixel(i * 10 + x, y, colours[i].rgb());
        for (int x = 0; x < 10 * count; ++x)
            g.setPixel(x, 9, qRgb(1, 2, 3));  // the transparent colour (bottom-left)
        return g;
    };
    struct Case { int count; int state; bool pressed; int image; };
    const Case cases[] = {
        {3, 1, true, 1}, {3, 2, true, 2}, {3, 0, false, 0},
        {6, 0, true, 3}, {6, 1, true, 4}, {6, 2, true, 5}, {6, 2, false, 2},
    };
    for (const Case &k : cases) {
        TuxCheckEditViewData vd;
        vd.Glyph = glyph(k.count);
        vd.GlyphCount = k.count;
        vd.Alignment = taCenter;
        vd.Pressed = k.pressed;
        vd.Data = Variant(k.state);
        const QImage img = paintCell(vd);
        EXPECT_EQ(QColor(img.pixel(20, 9)), colours[k.image]) << k.count << "/" << k.state << "/" << k.pressed;
    }
}

TEST(CheckEdit, DisabledBoxesUseTheThreeStateLooks)
{
    const TSize s = EditorResources().CheckBoxGlyphSize;
    struct Case { int state; bool enabled; TuxShowNullFieldStyle nullStyle; unsigned flags; };
    const Case cases[] = {
        {1, false, nsGrayedChecked, DFCS_BUTTON3STATE | DFCS_PUSHED | DFCS_CHECKED},
        {0, false, nsGrayedChecked, DFCS_BUTTON3STATE | DFCS_PUSHED | DFCS_INACTIVE},
        {1, true, nsGrayedChecked, DFCS_CHECKED},
        {2, true, nsGrayedChecked, DFCS_BUTTON3STATE | DFCS_CHECKED},
        {2, true, nsInactive, DFCS_BUTTON3STATE | DFCS_INACTIVE},
        {2, true, nsUnchecked, DFCS_BUTTON3STATE},
    };
    for (const Case &k : cases) {
        TuxCheckEditViewData vd;
        vd.Alignment = taCenter;
        vd.Enabled = k.enabled;
        vd.NullStyle = k.nullStyle;
        vd.Data = Variant(k.state);
        vd.Brush.SetColor(clWhite);
        const QImage img = paintCell(vd);
        const TRect box((40 - s.cx) / 2, (20 - s.cy) / 2, (40 - s.cx) / 2 + s.cx, (20 - s.cy) / 2 + s.cy);
        const QImage got = img.copy(box.left, box.top, s.cx, s.cy);
        EXPECT_EQ(got, systemBox(DFCS_BUTTONCHECK | k.flags)) << k.state << " enabled " << k.enabled;
    }
}

TEST(CheckEdit, CaptionBesideTheBox)
{
    TuxCheckEditViewData vd;
    vd.Caption = QStringLiteral("Privat");
    vd.Alignment = taLeftJustify;
    vd.Data = Variant(1);
    vd.Brush.SetColor(clWhite);
    const QImage img = paintCell(vd, 100, 20);
    const int boxRight = 2 + EditorResources().CheckBoxGlyphSize.cx;
    int textPixels = 0;
    for (int x = boxRight + 3; x < 100; ++x)
        for (int y = 0; y < 20; ++y)
            textPixels += qGray(img.pixel(x, y)) < 100;
    EXPECT_GT(textPixels, 20);
    EXPECT_GE(TuxInplaceCheckEdit::ClassType().GetMinHeight(vd), EditorResources().CheckBoxGlyphSize.cy);
}

namespace {

class StandAloneCheckClass : public TuxInplaceCheckEditClass
{
public:
    bool IsInplace() const override { return false; }
    TuxInplaceEdit *Create(TCustomuxContainer *, QWidget *parent) const override;
};

class StandAloneCheck : public TuxInplaceCheckEdit
{
public:
    explicit StandAloneCheck(QWidget *parent) : TuxInplaceCheckEdit(cls(), nullptr, parent) {}
    static const StandAloneCheckClass &cls()
    {
        static const StandAloneCheckClass c;
        return c;
    }
};

TuxInplaceEdit *StandAloneCheckClass::Create(TCustomuxContainer *, QWidget *parent) const
{
    return new StandAloneCheck(parent);
}

} // namespace

TEST(CheckEdit, CaptionAcceleratorFocusesAndToggles)
{
    QWidget window;
    window.resize(200, 80);
    auto *other = new QLineEdit(&window);
    auto *check = new StandAloneCheck(&window);
    check->move(0, 30);
    check->SetCaption(QStringLiteral("&Privat"));
    window.show();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    QApplication::processEvents();
    QShortcutEvent shortcut(QKeySequence(Qt::ALT | Qt::Key_P), 0);
    for (QShortcut *s : check->findChildren<QShortcut *>())
        QApplication::sendEvent(s, &shortcut);
    EXPECT_TRUE(check->IsFocused());
    EXPECT_EQ(check->State(), 1);
    EXPECT_TRUE(check->Modified());
}
