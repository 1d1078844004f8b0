#include "treelist/editors/spinedit.h"
#include "treelist/editors/tests/edit_mouse.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/clock.h"

#include <QClipboard>
#include <gtest/gtest.h>

namespace {

struct SpinFixture : EditFixture<TuxInplaceSpinEdit>
{
    SpinFixture() : EditFixture(TRect(10, 10, 110, 30)) {}
    QPoint upButton() const { return QPoint(edit->width() - 2 - 7, 6); }
    QPoint downButton() const { return QPoint(edit->width() - 2 - 7, edit->height() - 6); }
};

} // namespace

TEST(SpinEdit, SpinsWithinTheLimits)
{
    struct Case { double min, max; const char *text; Qt::Key key; const char *want; };
    const Case cases[] = {
        {0, 0, "0", Qt::Key_Down, "-1"},     // no limits: below 0
        {1, 10, "10", Qt::Key_Up, "10"},     // stays at the limit
        {5, 10, "", Qt::Key_Up, "6"},        // empty counts as MinValue
        {-3, 3, "-3", Qt::Key_Down, "-3"},
        {0, 0, "41", Qt::Key_Up, "42"},
    };
    for (const Case &k : cases) {
        SpinFixture f;
        f.edit->SetMinMax(k.min, k.max);
        f.load(QString::fromLatin1(k.text));
        EXPECT_FALSE(f.edit->Modified());
        typeKey(k.key);
        EXPECT_EQ(f.edit->GetText(), QString::fromLatin1(k.want)) << k.min << ".." << k.max << " " << k.text;
        EXPECT_TRUE(f.edit->Modified()) << "a spin is a user change even at the limit";
        EXPECT_TRUE(f.w.host->keys.empty()) << "Up and Down spin instead of navigating";
    }
}

TEST(SpinEdit, ValueTypesReadAndRound)
{
    SpinFixture f;
    f.edit->SetMinMax(1, 100);
    f.load(QStringLiteral("2,5"));
    EXPECT_EQ(f.edit->GetValue(), 1.0) << "an integer editor cannot read 2,5";
    f.edit->SetValueType(vtFloat);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("2,5")) << "the text is read with the new type";
    f.load(QStringLiteral("2,5"));
    EXPECT_EQ(f.edit->GetValue(), 2.5);
    f.edit->SetValueType(vtInt);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("1")) << "read with the new type: MinValue";
    struct Case { double value; const char *text; };
    for (const Case &k : {Case{2.5, "2"}, Case{3.5, "4"}, Case{7.49, "7"}}) {
        f.edit->SetValue(k.value);
        EXPECT_EQ(f.edit->GetText(), QString::fromLatin1(k.text)) << k.value;
    }
    f.edit->SetValueType(vtFloat);
    f.edit->SetValue(2.25);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("2,25"));
    EXPECT_FALSE(f.edit->Modified()) << "setting a value is no user change";
}

TEST(SpinEdit, CtrlIncrementLeavesUpAndDownToTheHost)
{
    SpinFixture f;
    f.edit->SetUseCtrlIncrement(true);
    f.load(QStringLiteral("3"));
    typeKey(Qt::Key_Down);
    EXPECT_EQ(f.w.host->keys, std::vector<Word>{VK_DOWN});
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("3"));
    typeKey(Qt::Key_Down, QString(), Qt::ControlModifier);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("2"));
}

TEST(SpinEdit, DisabledEditorOnlySpins)
{
    DialogAnswerer dialogs;
    SpinFixture f;
    f.edit->SetEditorEnabled(false);
    f.load(QStringLiteral("5"));
    f.edit->SelectAll();
    typeText(QStringLiteral("7"));
    typeKey(Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("5"));
    EXPECT_EQ(dialogs.beeps(), 2) << "the digit and Backspace beep";
    clickAt(f.edit, f.upButton());
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("6"));
    QWheelEvent wheel(QPointF(10, 10), QPointF(f.edit->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.edit, &wheel);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("5"));
    EXPECT_EQ(f.edit->HeldButton(), sbnNone);
}

TEST(SpinEdit, TypedCharactersAreFiltered)
{
    DialogAnswerer dialogs;
    SpinFixture f;
    f.load(QString());
    typeText(QStringLiteral("-1a2"));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("-12"));
    EXPECT_EQ(dialogs.beeps(), 1);
    typeText(QStringLiteral(","));
    EXPECT_EQ(dialogs.beeps(), 2) << "no decimal separator in an integer editor";
    f.edit->SetValueType(vtFloat);
    typeText(QStringLiteral("."));
    typeText(QStringLiteral("5"));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("-12,5")) << "the point becomes the decimal separator";
}

TEST(SpinEdit, HeldButtonRepeatsAndPausesOffTheButton)
{
    TFakeClockScope clock;
    SpinFixture f;
    f.load(QStringLiteral("0"));
    pressAt(f.edit, f.upButton());
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("1")) << "once at once";
    clock.clock.Advance(399);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("1"));
    clock.clock.Advance(1);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("2")) << "again after 400 ms";
    clock.clock.Advance(200);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("4")) << "then every 100 ms";
    moveTo(f.edit, f.downButton());
    clock.clock.Advance(300);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("4")) << "off the button the repetition pauses";
    moveTo(f.edit, f.upButton());
    clock.clock.Advance(100);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("5"));
    releaseAt(f.edit, f.upButton());
    clock.clock.Advance(1000);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("5"));
    EXPECT_EQ(f.edit->HeldButton(), sbnNone);

    clickAt(f.edit, f.downButton());
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("4"));
}

TEST(SpinEdit, ButtonsPaintedInTheCellAndGiveRoomToTheText)
{
    const auto &cls = static_cast<const TuxInplaceSpinEditClass &>(TuxInplaceSpinEdit::ClassType());
    auto vd = cls.CreateViewDataObject();
    vd->ViewBounds = TRect(0, 0, 60, 24);
    vd->Data = Variant(QStringLiteral("12"));
    vd->ButtonStyle = bts3D;
    TuxEditViewInfo vi;
    cls.CalcViewInfo(*vd, false, vi);
    EXPECT_EQ(vi.ClientRect.right, 58 - 15);
    vd->ButtonStyle = btsFlat;
    EXPECT_EQ(TuxInplaceSpinEditClass::GetSpinButtonWidth(*vd), 14);
    vd->ButtonStyle = bts3D;
    QImage img(60, 24, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    {
        TCanvas c(&img);
        cls.ExcludeFromRegion(c, *vd, nullptr);
    }
    auto blackIn = [&](int y0, int y1) {
        int n = 0;
        for (int x = 43; x < 58; ++x)
            for (int y = y0; y < y1; ++y)
                n += QColor(img.pixel(x, y)) == QColor(Qt::black);
        return n;
    };
    EXPECT_GT(blackIn(2, 12), 2) << "the up arrow";
    EXPECT_GT(blackIn(12, 22), 2) << "the down arrow";
    EXPECT_EQ(QColor(img.pixel(44, 6)), QColor(ColorToQColor(clBtnHighlight))) << "raised up button";
}

TEST(SpinEdit, MenuPasteOnlyWhileTheTextMayBeTyped)
{
    SpinFixture f;
    f.load(QStringLiteral("5"));
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
    f.edit->SetEditorEnabled(false);
    f.edit->SelectAll();
    f.edit->PasteFromClipboard();
    f.edit->ClearSelection();
    f.edit->CutToClipboard();
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("5"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("5")) << "cut only copies";
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
    f.edit->SetEditorEnabled(true);
    f.edit->SelectAll();
    f.edit->PasteFromClipboard();
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("99"));
}
