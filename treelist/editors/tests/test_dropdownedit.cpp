#include "treelist/editors/dropdownedit.h"
#include "treelist/editors/popupcontrol.h"
#include "treelist/editors/tests/edit_mouse.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/textbox.h"

#include <QScreen>
#include <gtest/gtest.h>

namespace {

// A drop-down editor with a plain popup that records what the base asks of it.
class RecordingDropDown : public TuxInplaceDropDownEdit
{
public:
    explicit RecordingDropDown(TCustomuxContainer *host) : TuxInplaceDropDownEdit(host)
    {
        popup = new TuxInplacePopupControl(this);
        popup->resize(120, 90);
        popup->OnPopupClosed = [this] { SetDroppedDown(false); };
        popup->OnKeyDown = [this](TObject *, Word &key, TShiftState) { popupKeys.push_back(key); };
        SetPopup(popup);
    }
    ~RecordingDropDown() override { delete popup; }

    void DropDown() override
    {
        ++dropDowns;
        PositionPopup(popup, true);
        popup->ShowPopup(TPoint(popup->x(), popup->y()));
        SetDroppedDown(true);
    }
    void CloseUp(bool accept) override
    {
        if (!DroppedDown())
            return;
        closeUps.push_back(accept);
        popup->ClosePopup();
        SetDroppedDown(false);
    }
    void ButtonClick(int index) override { clicks.push_back(index); }
    void StepItem(int delta, bool) override { steps.push_back(delta); }

    TuxInplacePopupControl *popup = nullptr;
    int dropDowns = 0;
    std::vector<bool> closeUps;
    std::vector<int> clicks;
    std::vector<int> steps;
    std::vector<Word> popupKeys;
};

struct DropDownFixture
{
    DropDownFixture()
    {
        edit = new RecordingDropDown(w.host);
        edit->ShowAt(TRect(10, 10, 110, 30));
        QApplication::processEvents();
    }
    // The middle of the drop-down button in widget coordinates.
    QPoint buttonCentre() const { return QPoint(edit->width() - 2 - 8, edit->height() / 2); }
    TestEditWindow w;
    RecordingDropDown *edit = nullptr;
};

} // namespace

TEST(DropDownEdit, KeysOpenAcceptAndCancel)
{
    struct Case { const char *name; std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys; int opened;
                  std::vector<bool> closeUps; bool open; };
    const Case cases[] = {
        {"F4 opens", {{Qt::Key_F4, Qt::NoModifier}}, 1, {}, true},
        {"F4 twice accepts", {{Qt::Key_F4, Qt::NoModifier}, {Qt::Key_F4, Qt::NoModifier}}, 1, {true}, false},
        {"Esc cancels", {{Qt::Key_F4, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier}}, 1, {false}, false},
        {"Enter accepts", {{Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Return, Qt::NoModifier}}, 1, {true}, false},
        {"Alt+Up toggles", {{Qt::Key_Up, Qt::AltModifier}, {Qt::Key_Up, Qt::AltModifier}}, 1, {true}, false},
        {"Alt+F4 does not open", {{Qt::Key_F4, Qt::AltModifier}}, 0, {}, false},
    };
    for (const Case &k : cases) {
        DropDownFixture f;
        for (const auto &[key, mods] : k.keys)
            typeKey(key, key == Qt::Key_Return ? QStringLiteral("\r") : key == Qt::Key_Escape ? QStringLiteral("\x1b") : QString(), mods);
        EXPECT_EQ(f.edit->dropDowns, k.opened) << k.name;
        EXPECT_EQ(f.edit->closeUps, k.closeUps) << k.name;
        EXPECT_EQ(f.edit->DroppedDown(), k.open) << k.name;
        EXPECT_EQ(f.edit->popup->isVisible(), k.open) << k.name;
        EXPECT_TRUE(f.w.host->keys.empty()) << k.name << ": keys of the popup stay away from the host";
    }
}

TEST(DropDownEdit, OpenPopupTakesTheOtherKeys)
{
    DropDownFixture f;
    typeKey(Qt::Key_F4);
    typeKey(Qt::Key_Down);
    typeKey(Qt::Key_PageUp);
    EXPECT_EQ(f.edit->popupKeys, (std::vector<Word>{VK_DOWN, VK_PRIOR}));
    EXPECT_TRUE(f.w.host->keys.empty());
    typeKey(Qt::Key_Escape, QStringLiteral("\x1b"));
    typeKey(Qt::Key_Down);
    EXPECT_EQ(f.w.host->keys, std::vector<Word>{VK_DOWN}) << "closed, the host navigates again";
}

TEST(DropDownEdit, ButtonPressOpensAndASecondPressCloses)
{
    DropDownFixture f;
    pressAt(f.edit, f.buttonCentre());
    EXPECT_EQ(f.edit->PressedButton(), 0);
    QApplication::processEvents();  // the open goes through the event queue
    EXPECT_EQ(f.edit->dropDowns, 1);
    releaseAt(f.edit, f.buttonCentre());
    EXPECT_EQ(f.edit->PressedButton(), -1);
    EXPECT_EQ(f.edit->clicks, std::vector<int>{0});

    pressAt(f.edit, f.buttonCentre());
    QApplication::processEvents();
    EXPECT_EQ(f.edit->closeUps, std::vector<bool>{false});
    EXPECT_EQ(f.edit->dropDowns, 1) << "the press closed the popup instead of reopening it";
    EXPECT_FALSE(f.edit->popup->isVisible());
}

TEST(DropDownEdit, ReleaseOutsideTheButtonIsNoClick)
{
    DropDownFixture f;
    f.edit->CloseUp(false);
    pressAt(f.edit, f.buttonCentre());
    QApplication::processEvents();
    f.edit->CloseUp(false);
    moveTo(f.edit, QPoint(10, 10));
    releaseAt(f.edit, QPoint(10, 10));
    EXPECT_TRUE(f.edit->clicks.empty());
    EXPECT_EQ(f.edit->PressedButton(), -1);
    EXPECT_FALSE(f.edit->MouseCapture());
}

TEST(DropDownEdit, PopupNearTheScreenBottomOpensAbove)
{
    DropDownFixture f;
    const QRect avail = f.edit->screen()->availableGeometry();
    struct Case { const char *name; QPoint windowPos; bool above; bool movedLeft; };
    const Case cases[] = {
        {"room below", QPoint(avail.left() + 20, avail.top() + 20), false, false},
        {"bottom edge", QPoint(avail.left() + 20, avail.bottom() - 120), true, false},
        {"right edge", QPoint(avail.right() - 60, avail.top() + 20), false, true},
    };
    for (const Case &k : cases) {
        f.w.window.move(k.windowPos);
        QApplication::processEvents();
        f.edit->DropDown();
        const QRect editor(f.edit->mapToGlobal(QPoint(0, 0)), f.edit->size());
        const QRect popup = f.edit->popup->geometry();
        if (k.above)
            EXPECT_EQ(popup.bottom(), editor.top() - 1) << k.name;  // directly above
        else
            EXPECT_EQ(popup.top(), editor.bottom() + 1) << k.name;
        if (k.movedLeft)
            EXPECT_EQ(popup.right(), avail.right()) << k.name;
        else
            EXPECT_EQ(popup.left(), editor.left()) << k.name;
        EXPECT_TRUE(avail.contains(popup)) << k.name;
        f.edit->CloseUp(false);
    }
}

TEST(DropDownEdit, WheelStepsWhenClosedAndScrollsWhenOpen)
{
    DropDownFixture f;
    const QPoint c(20, 10);
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(c), QPointF(f.edit->mapToGlobal(c)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.edit, &e);
    };
    wheel(120);
    wheel(-120);
    EXPECT_EQ(f.edit->steps, (std::vector<int>{-1, 1}));
    EXPECT_TRUE(f.w.host->keys.empty());
    f.edit->DropDown();
    wheel(-120);
    EXPECT_EQ(f.edit->steps.size(), 2u) << "an open popup takes the wheel";
}

TEST(DropDownEdit, HiddenInactiveButtonsGiveTheTextTheWholeWidth)
{
    DropDownFixture f;
    const int withButton = f.edit->ClientWidth();
    f.edit->Style().SetButtonTransparence(ebtHideInactive);
    EXPECT_EQ(f.edit->ClientWidth(), withButton) << "focused, the button stays";
    f.w.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.edit->ClientWidth(), withButton + GetSystemMetrics(SM_CXVSCROLL));
    auto vd = f.edit->CreateViewData(true);
    EXPECT_EQ(static_cast<TuxDropDownEditViewData &>(*vd).ButtonCount, 0);
}

TEST(DropDownEdit, ButtonWidthByStyleAndGlyph)
{
    TuxDropDownEditViewData vd;
    TuxEditButtonViewInfo arrow;
    TuxEditButtonViewInfo glyph;
    glyph.Kind = bkGlyph;
    glyph.Glyph = QImage(10, 8, QImage::Format_RGB32);
    struct Case { TuxEditButtonViewStyle style; int arrow; int glyph; };
    const Case cases[] = {{bts3D, 16, 14}, {btsFlat, 15, 13}, {btsSimple, 15, 13}, {btsHotFlat, 16, 12}};
    for (const Case &k : cases) {
        vd.ButtonStyle = k.style;
        EXPECT_EQ(TuxInplaceDropDownEditClass::GetButtonWidth(vd, arrow), k.arrow) << int(k.style);
        EXPECT_EQ(TuxInplaceDropDownEditClass::GetButtonWidth(vd, glyph), k.glyph) << int(k.style);
    }
}

TEST(DropDownEdit, ClassPaintsACellWithItsArrowButton)
{
    const auto &cls = static_cast<const TuxInplaceDropDownEditClass &>(TuxInplaceDropDownEdit::ClassType());
    auto vd = cls.CreateViewDataObject();
    vd->ViewBounds = TRect(0, 0, 80, 22);
    vd->Data = Variant(QStringLiteral("Wert"));
    vd->ButtonStyle = bts3D;
    QImage img(80, 22, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    {
        TCanvas c(&img);
        cls.ExcludeFromRegion(c, *vd, nullptr);
    }
    // The arrow's tip row is black in the middle of the button (x 62..78).
    const int mid = 2 + 60 + 8;
    bool arrow = false;
    for (int y = 6; y < 16; ++y)
        arrow = arrow || QColor(img.pixel(mid, y)) == QColor(Qt::black);
    EXPECT_TRUE(arrow);
    EXPECT_EQ(QColor(img.pixel(64, 3)), QColor(ColorToQColor(clBtnHighlight))) << "raised edge of the button";
    EXPECT_EQ(QColor(img.pixel(77, 12)), QColor(ColorToQColor(cl3DDkShadow))) << "dark outer edge at the right";
    EXPECT_NE(QColor(img.pixel(40, 11)), QColor(Qt::magenta)) << "the text area is painted";
}
