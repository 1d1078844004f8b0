// The colour and font-name combos: rows and colours, the automatic row, the
// three-dot button with the colour dialog, and completing typed font names.
#include "bartestutil.h"
#include "bars/barcolorcombos.h"
#include "platform/dialogs/dialogtesting.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/textbox.h"
#include <QColorDialog>

class ColorComboTest : public BarTest
{
protected:
    TuxBar *barWith(TuxBarItem *item)
    {
        TuxBar *bar = manager->Bars()->Add();
        bar->SetCaption(QStringLiteral("Format"));
        bar->SetDockingStyle(dsTop);
        bar->ItemLinks()->Add()->SetItem(item);
        bar->SetVisible(true);
        manager->AlignDockSites();
        bar->Control()->Update();
        return bar;
    }
};

TEST_F(ColorComboTest, RowsAndColours)
{
    form->show();
    TuxBarColorCombo combo(manager.get());
    EXPECT_EQ(combo.Items().size(), 16);
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(combo.Color(), TColor(0));
    struct Case { bool autoRow; TColor color; int index; };
    const Case cases[] = {
        {false, TColor(0x808000), 6},    // Teal
        {true, TColor(0x808000), 7},
        {false, TColor(0x123456), -1},
        {false, TColor(0xFFFFFF), 15},
        {true, clWindowText, 0},         // the automatic colour itself
        {false, TColor(0x0000FF), 9},
    };
    for (const Case &c : cases) {
        combo.SetShowAutoColor(c.autoRow);
        combo.SetColor(c.color);
        EXPECT_EQ(combo.ItemIndex(), c.index) << std::hex << unsigned(c.color) << " auto " << c.autoRow;
        EXPECT_EQ(combo.Color(), c.color);
    }
    // The window colour is compared by its RGB value.
    combo.SetShowAutoColor(false);
    if (ColorToRGB(clWindow) == 0xFFFFFF) {
        combo.SetColor(clWindow);
        EXPECT_EQ(combo.ItemIndex(), 15);
        EXPECT_EQ(combo.Text(), QStringLiteral("White"));
    }
    combo.SetColor(TColor(0x123456));
    EXPECT_EQ(combo.ItemIndex(), -1);
    // Choosing a row sets the colour; the automatic row gives the automatic colour.
    combo.SetShowAutoColor(true);
    combo.SetItemIndex(3);
    EXPECT_EQ(combo.Color(), TColor(0x008000));
    combo.SetItemIndex(0);
    EXPECT_EQ(combo.Color(), combo.AutoColor());
    EXPECT_EQ(combo.Items().first(), QStringLiteral("(automatic)"));
}

TEST_F(ColorComboTest, DropDownCountFollowsTheAutomaticRowOnlyWhenAutomatic)
{
    TuxBarColorCombo combo(manager.get());
    EXPECT_EQ(combo.DropDownCount, 16);
    combo.SetShowAutoColor(true);
    EXPECT_EQ(combo.DropDownCount, 17);
    combo.SetShowAutoColor(false);
    EXPECT_EQ(combo.DropDownCount, 16);
    combo.DropDownCount = 10;
    combo.SetShowAutoColor(true);
    EXPECT_EQ(combo.DropDownCount, 10);
}

TEST_F(ColorComboTest, ThreeDotButtonOpensTheColourDialog)
{
    form->show();
    auto *combo = new TuxBarColorCombo(manager.get());
    combo->SetName(QStringLiteral("clrSchrift"));
    combo->SetShowCustomColorButton(true);
    combo->SetWidth(120);
    TuxBar *bar = barWith(combo);
    auto *c = dynamic_cast<TuxBarColorComboControl *>(bar->ItemLinks()->GetItem(0)->Control());
    ASSERT_TRUE(c);
    const TRect link = bar->ItemLinks()->GetItem(0)->ItemRect;
    const TRect b = c->CustomButtonRect();
    EXPECT_EQ(b.Width(), (link.Height() - 4) / 7 * 7 + 4);
    EXPECT_EQ(b.right, link.right);
    combo->SetColor(TColor(0x800000));
    DialogAnswerer dialogs;
    QColor offered;
    dialogs.answerWith([&](const DialogRequest &r) {
        auto *d = qobject_cast<QColorDialog *>(r.dialog);
        offered = d ? d->currentColor() : QColor();
        if (d)
            d->setCurrentColor(QColor(0x12, 0x34, 0x56));
        return int(mrOk);
    });
    c->ControlActivate(false);
    Word ctrlEnter = VK_RETURN;
    c->Editor()->OnKeyDown(nullptr, ctrlEnter, ssCtrl);
    EXPECT_EQ(offered, QColor(0, 0, 0x80));          // the row's colour (Navy)
    EXPECT_EQ(combo->Color(), TColor(0x563412));
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(dialogs.unexpected(), 0);
    // Cancelled: the colour stays.
    dialogs.answer(mrCancel);
    combo->Click();
    EXPECT_EQ(combo->Color(), TColor(0x563412));
}

TEST_F(ColorComboTest, NoThreeDotButtonOnANarrowItem)
{
    auto *combo = new TuxBarColorCombo(manager.get());
    combo->SetName(QStringLiteral("clrSchmal"));
    combo->SetShowCustomColorButton(true);
    combo->SetWidth(30);
    TuxBar *bar = barWith(combo);
    auto *c = dynamic_cast<TuxBarColorComboControl *>(bar->ItemLinks()->GetItem(0)->Control());
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->CustomButtonRect().IsEmpty());
}

TEST_F(ColorComboTest, FontNamesCompleteOnlyToANameBeginningWithTheText)
{
    form->show();
    auto *fonts = new TuxBarFontNameCombo(manager.get());
    fonts->SetName(QStringLiteral("fntName"));
    ASSERT_TRUE(fonts->Items().contains(QStringLiteral("Liberation Sans"))) << fonts->Items().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(fonts->Items().contains(QStringLiteral("Liberation Mono")));
    EXPECT_TRUE(fonts->IsTrueType(fonts->Items().indexOf(QStringLiteral("Liberation Sans"))));
    QStringList sorted = fonts->Items();
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    EXPECT_EQ(fonts->Items(), sorted);
    fonts->SetShowEditor(true);
    TuxBar *bar = barWith(fonts);
    auto *c = dynamic_cast<TuxBarComboControl *>(bar->ItemLinks()->GetItem(0)->Control());
    ASSERT_TRUE(c);
    fonts->SetText(QStringLiteral("Liberation Serif"));
    struct Case { const char *typed; const char *text; };
    const Case cases[] = {
        {"liberation s", "Liberation Sans"},
        {"Liberation X", "Liberation Sans"},   // no name begins so: unchanged
        {"liberation se", "Liberation Serif"},
        {"LIBERATION MONO", "Liberation Mono"},
    };
    for (const Case &k : cases) {
        c->ControlActivate(false);
        ASSERT_TRUE(c->Editing());
        c->Editor()->SetText(QString::fromUtf8(k.typed));
        Word enter = VK_RETURN;
        c->Editor()->OnKeyDown(nullptr, enter, 0);
        EXPECT_EQ(fonts->Text(), QString::fromUtf8(k.text)) << k.typed;
    }
    // Set by the program (no open editor) the text is taken as it stands.
    fonts->SetText(QStringLiteral("Nicht installiert"));
    EXPECT_EQ(fonts->Text(), QStringLiteral("Nicht installiert"));
    EXPECT_EQ(fonts->ItemIndex(), -1);
}
