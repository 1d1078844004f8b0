#include "treelist/editors/buttonedit.h"
#include "treelist/editors/tests/edit_mouse.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"

#include <gtest/gtest.h>

namespace {

class MovingHost : public TestEditHost
{
public:
    using TestEditHost::TestEditHost;
    std::vector<bool> moves;  // backward?
    void MoveEditorFocus(bool backward) override { moves.push_back(backward); }
};

struct ButtonFixture
{
    ButtonFixture()
    {
        window.resize(320, 200);
        host = new MovingHost(&window);
        host->setGeometry(0, 0, 300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        edit = new TuxInplaceButtonEdit(host);
        edit->OnButtonClick = [this](TObject *, int index) { clicks.push_back(index); };
    }
    void show(int width = 100)
    {
        edit->ShowAt(TRect(10, 10, 10 + width, 30));
        QApplication::processEvents();
    }
    QWidget window;
    MovingHost *host = nullptr;
    TuxInplaceButtonEdit *edit = nullptr;
    std::vector<int> clicks;
};

std::vector<TRect> buttonRects(TuxInplaceButtonEdit *edit)
{
    auto vd = edit->CreateViewData(false);
    TuxEditViewInfo vi;
    edit->EditClass().CalcViewInfo(*vd, false, vi);
    return TuxInplaceDropDownEditClass::ButtonRects(vi, static_cast<TuxDropDownEditViewData &>(*vd));
}

} // namespace

TEST(EditButtons, OneButtonIsDefaultTwoAreNot)
{
    TuxEditButtons buttons(nullptr);
    TuxEditButton *first = buttons.Add();
    EXPECT_TRUE(first->Default()) << "a single button becomes default";
    first->SetDefault(false);
    buttons.Changed();
    EXPECT_TRUE(first->Default()) << "after any update";
    TuxEditButton *second = buttons.Add();
    first->SetDefault(false);
    EXPECT_FALSE(first->Default());
    EXPECT_FALSE(second->Default()) << "with two buttons none is made default";
    second->SetDefault(true);
    first->SetDefault(true);
    EXPECT_FALSE(second->Default()) << "at most one default";
}

TEST(EditButtons, NinthButtonRaisesAndEightStay)
{
    TuxEditButtons buttons(nullptr);
    for (int i = 0; i < 8; ++i)
        buttons.Add();
    try {
        buttons.Add();
        FAIL() << "a ninth button was added";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Too many buttons ( >= 8)"));
    }
    EXPECT_EQ(buttons.Count(), 8);
}

TEST(EditButtons, VisibleIndexSkipsHiddenButtons)
{
    TuxEditButtons buttons(nullptr);
    for (int i = 0; i < 4; ++i)
        buttons.Add();
    buttons.GetItem(0)->SetVisible(false);
    buttons.GetItem(2)->SetVisible(false);
    EXPECT_EQ(buttons.GetVisibleCount(), 2);
    const int want[] = {1, 3, -1, -1};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(buttons.VisibleIndexToIndex(n), want[n]) << n;
    EXPECT_EQ(buttons.VisibleIndexToIndex(-1), -1);
    EXPECT_EQ(buttons.GetVisibleItem(1), buttons.GetItem(3));
}

TEST(EditButtons, AssignCopiesEveryProperty)
{
    TuxEditButtons source(nullptr), target(nullptr);
    TuxEditButton *a = source.Add();
    TuxEditButton *b = source.Add();
    QImage glyph(6, 5, QImage::Format_RGB32);
    glyph.fill(Qt::red);
    b->SetGlyph(&glyph);
    b->SetKind(bkGlyph);
    b->SetLeftAlignment(true);
    b->SetWidth(30);
    b->SetVisible(false);
    b->SetDefault(true);
    a->SetKind(bkDown);
    target.Assign(source);
    ASSERT_EQ(target.Count(), 2);
    const TuxEditButton *t = target.GetItem(1);
    EXPECT_EQ(t->Kind(), bkGlyph);
    EXPECT_TRUE(t->LeftAlignment());
    EXPECT_EQ(t->Width(), 30);
    EXPECT_FALSE(t->Visible());
    EXPECT_TRUE(t->Default());
    EXPECT_FALSE(target.GetItem(0)->Default());
    EXPECT_EQ(target.GetItem(1)->HasGlyph(), true);
    EXPECT_EQ(target.GetItem(0)->Kind(), bkDown);
}

TEST(ButtonEdit, SecondVisibleButtonReportsItsAbsoluteIndex)
{
    ButtonFixture f;
    f.edit->Buttons().Add();
    f.edit->Buttons().Add();
    f.edit->Buttons().GetItem(0)->SetVisible(false);
    f.show(120);
    const std::vector<TRect> rects = buttonRects(f.edit);
    ASSERT_EQ(rects.size(), 2u);
    clickAt(f.edit, QPoint((rects[1].left + rects[1].right) / 2, (rects[1].top + rects[1].bottom) / 2));
    EXPECT_EQ(f.clicks, std::vector<int>{2});
    clickAt(f.edit, QPoint((rects[0].left + rects[0].right) / 2, (rects[0].top + rects[0].bottom) / 2));
    EXPECT_EQ(f.clicks, (std::vector<int>{2, 1}));
}

TEST(ButtonEdit, ClickKeyPressesTheDefaultButton)
{
    ButtonFixture f;
    f.show();
    int editButtonClicks = 0;
    f.edit->OnEditButtonClick = [&](TObject *) { ++editButtonClicks; };
    typeKey(Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier);
    EXPECT_EQ(f.clicks, std::vector<int>{0}) << "the constructor's button is the default";
    EXPECT_EQ(editButtonClicks, 1);
    EXPECT_TRUE(f.host->keys.empty()) << "the click key does not navigate";

    f.edit->Buttons().Add();
    f.edit->Buttons().GetItem(0)->SetDefault(false);
    typeKey(Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier);
    EXPECT_EQ(f.clicks, std::vector<int>{0}) << "two buttons, none default: nothing";
    f.edit->Buttons().GetItem(1)->SetDefault(true);
    typeKey(Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier);
    EXPECT_EQ(f.clicks, (std::vector<int>{0, 1}));
}

TEST(ButtonEdit, ButtonsOnlyFillTheCell)
{
    ButtonFixture f;
    f.edit->Buttons().GetItem(0)->SetWidth(20);
    f.edit->Buttons().Add()->SetWidth(20);
    f.edit->SetTextMode(tmButtonsOnly);
    f.show(100);
    const std::vector<TRect> rects = buttonRects(f.edit);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].Width(), 20);
    EXPECT_EQ(rects[1].Width(), 80);
    EXPECT_EQ(f.edit->ClientWidth(), 0) << "no text area";
    EXPECT_FALSE(f.edit->HasTextWindow());
}

TEST(ButtonEdit, HiddenEditCursorMovesToTheNeighbouringCells)
{
    ButtonFixture f;
    f.edit->SetTextMode(tmHideEditCursor);
    f.edit->SetEditValue(Variant(QStringLiteral("Text")));
    f.show();
    EXPECT_FALSE(f.edit->HasTextWindow());
    f.edit->SendKey(VK_LEFT, TShiftState());
    f.edit->SendKey(VK_RIGHT, TShiftState());
    EXPECT_EQ(f.host->moves, (std::vector<bool>{true, false}));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("Text"));
    // The text is painted by the class inside the live editor.
    const QImage img = f.edit->PaintToImage();
    int dark = 0;
    for (int x = 4; x < 40; ++x)
        for (int y = 4; y < 18; ++y)
            dark += qGray(img.pixel(x, y)) < 100;
    EXPECT_GT(dark, 10);
}

TEST(ButtonEdit, StoredFormWithoutButtonsReloadsWithoutButtons)
{
    struct Case { bool existButtons; int count; };
    for (const Case &k : {Case{false, 0}, Case{true, 1}}) {
        ButtonFixture f;
        EXPECT_TRUE(f.edit->ExistButtonsStored());
        f.edit->BeginLoading();
        if (k.existButtons)
            f.edit->ReadExistButtons(true);
        f.edit->Loaded();
        EXPECT_EQ(f.edit->Buttons().Count(), k.count) << k.existButtons;
        EXPECT_EQ(f.edit->ExistButtonsStored(), k.count > 0);
    }
}
