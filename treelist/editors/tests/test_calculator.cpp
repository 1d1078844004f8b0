#include "treelist/editors/calcedit.h"
#include "treelist/editors/calculator.h"
#include "treelist/editors/tests/edit_mouse.h"
#include "treelist/editors/tests/edit_printers.h"
#include "treelist/editors/tests/edit_test_host.h"

#include "platform/dialogs/dialogtesting.h"

#include <gtest/gtest.h>

namespace {

class TextCalculator : public TCustomuxCalculator
{
public:
    QString GetDisplayText() const override { return display; }
    void SetDisplayText(const QString &text) override { display = text; }
    QString display = QStringLiteral("0");
};

// Types characters as the keyboard would (key presses of the calculator).
void type(TextCalculator &c, const QString &keys)
{
    for (QChar ch : keys)
        c.SendKey(0, TShiftState(), ch);
}

} // namespace

TEST(Calculator, Sequences)
{
    struct Case { const char *keys; const char *display; int beeps; };
    const Case cases[] = {
        {"1+2=", "3", 0},
        {"1+2==", "3", 0},          // "=" does not repeat the last operation
        {"100+5%", "105", 0},       // 5 % of 100 added
        {"200*5%", "10", 0},
        {"8/0=", "Error", 1},
        {"8/0=5", "Error", 2},      // a digit in the error state beeps again
        {"9@", "3", 0},             // square root
        {"3-5=", "-2", 0},
        {"2+*3=", "6", 0},          // a second operator only changes the pending one
        {"7,5*2=", "15", 0},
        {"1/3=", "0,3333333333333", 0},   // 13 digits
    };
    for (const Case &k : cases) {
        DialogAnswerer dialogs;
        TextCalculator c;
        type(c, QString::fromLatin1(k.keys));
        EXPECT_EQ(c.display, QString::fromLatin1(k.display)) << k.keys;
        EXPECT_EQ(dialogs.beeps(), k.beeps) << k.keys;
    }
}

TEST(Calculator, ErrorClearsOnlyWithCAndCE)
{
    DialogAnswerer dialogs;
    TextCalculator c;
    type(c, QStringLiteral("8/0="));
    EXPECT_EQ(c.EntryState(), csError);
    c.SendKey(VK_ESCAPE, TShiftState());
    EXPECT_EQ(c.display, QStringLiteral("0"));
    EXPECT_EQ(c.EntryState(), csValue);
    type(c, QStringLiteral("0r"));
    c.SendKey(u'R', TShiftState());
    EXPECT_EQ(c.display, QStringLiteral("Error")) << "1/x of 0";
    c.SendKey(VK_DELETE, TShiftState());
    EXPECT_EQ(c.display, QStringLiteral("0"));
}

TEST(Calculator, DigitsBackAndSign)
{
    DialogAnswerer dialogs;
    TextCalculator c;
    type(c, QStringLiteral("12345678901234"));
    EXPECT_EQ(c.display, QStringLiteral("1234567890123")) << "precision 13";
    EXPECT_EQ(dialogs.beeps(), 1);
    c.ButtonClick(cbClear);
    type(c, QStringLiteral("7"));
    c.ButtonClick(cbSign);
    EXPECT_EQ(c.display, QStringLiteral("-7"));
    c.ButtonClick(cbBack);
    EXPECT_EQ(c.display, QStringLiteral("0"));
    type(c, QStringLiteral("12\b"));
    EXPECT_EQ(c.display, QStringLiteral("1"));
    type(c, QStringLiteral(",,5"));
    EXPECT_EQ(c.display, QStringLiteral("1,5")) << "one decimal separator";
}

TEST(Calculator, MemoryGreysItsButtons)
{
    TextCalculator c;
    EXPECT_TRUE(c.Button(cbMC).Grayed);
    c.ButtonClick(cbMS);
    EXPECT_TRUE(c.Button(cbMC).Grayed) << "MS with 0";
    EXPECT_TRUE(c.Button(cbMR).Grayed);
    type(c, QStringLiteral("5"));
    c.ButtonClick(cbMPlus);
    EXPECT_FALSE(c.Button(cbMC).Grayed);
    EXPECT_FALSE(c.Button(cbMR).Grayed);
    EXPECT_EQ(c.Memory(), 5.0);
    c.ButtonClick(cbClear);
    c.ButtonClick(cbMR);
    EXPECT_EQ(c.display, QStringLiteral("5"));
    c.ButtonClick(cbMC);
    EXPECT_TRUE(c.Button(cbMR).Grayed);
}

TEST(Calculator, LayoutAndSizing)
{
    TextCalculator c;
    c.resize(50, 30);
    c.FitToSize();
    EXPECT_EQ(c.ButtonHeight(), 22) << "never lower than 22";
    EXPECT_EQ(c.Button(cbClear).Rect.right, c.Button(cbEqual).Rect.right);
    EXPECT_EQ(c.ButtonAt(c.Button(cbDigit0 + 5).Rect.left + 2, c.Button(cbDigit0 + 5).Rect.top + 2), cbDigit0 + 5);
    EXPECT_EQ(c.ButtonAt(0, 0), int(cbNone));
    c.resize(414, 274);
    c.FitToSize();
    EXPECT_GT(c.ButtonHeight(), 40);
    const TRect r = c.Button(cbDigit0 + 7).Rect;
    clickAt(&c, c.ClientToWidget(TPoint(r.left + 3, r.top + 3)).toQPoint());
    EXPECT_EQ(c.display, QStringLiteral("7"));
}

namespace {

struct CalcFixture
{
    CalcFixture()
    {
        edit = new TuxInplaceCalcEdit(w.host);
        w.host->BeginLoadEditValue();
        edit->SetEditValue(Variant(QStringLiteral("12")));
        w.host->EndLoadEditValue();
        edit->ShowAt(TRect(10, 10, 110, 30));
        QApplication::processEvents();
    }
    TestEditWindow w;
    TuxInplaceCalcEdit *edit = nullptr;
};

} // namespace

TEST(CalcEdit, ComputesInTheEditorsText)
{
    CalcFixture f;
    typeKey(Qt::Key_F4);
    ASSERT_TRUE(f.edit->DroppedDown());
    typeText(QStringLiteral("+3"));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("3"));
    typeKey(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("15"));
    EXPECT_TRUE(f.edit->Modified());
    EXPECT_FALSE(f.edit->DroppedDown());
    EXPECT_FALSE(f.edit->Calculator()->isVisible());
    EXPECT_TRUE(f.w.host->keys.empty());
}

TEST(CalcEdit, ErrorLeavesZeroAndQuickCloseClosesOnEqual)
{
    DialogAnswerer dialogs;
    CalcFixture f;
    typeKey(Qt::Key_F4);
    typeText(QStringLiteral("/0="));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("Error"));
    typeKey(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("0"));

    for (bool quick : {false, true}) {
        f.edit->SetQuickClose(quick);
        typeKey(Qt::Key_F4);
        typeText(QStringLiteral("2*4="));
        EXPECT_EQ(f.edit->GetText(), QStringLiteral("8"));
        EXPECT_EQ(f.edit->Calculator()->isVisible(), !quick) << quick;
        if (!quick)
            typeKey(Qt::Key_Escape, QStringLiteral("\x1b"));
        QApplication::processEvents();
    }
}

TEST(CalcEdit, ReadOnlyEditorDoesNotDropDown)
{
    CalcFixture f;
    f.edit->SetReadOnly(true);
    typeKey(Qt::Key_F4);
    EXPECT_FALSE(f.edit->DroppedDown());
    EXPECT_EQ(f.edit->Calculator(), nullptr);
}
