// Offscreen renders of bar windows against reference images. A missing
// reference is written (and the test fails, so that it is looked at); set
// QV_UPDATE_REFERENCES=1 to write all of them again.
#include "barreference.h"
#include "bartestutil.h"
#include "bars/barcombo.h"
#include "bars/barspinedit.h"
#include "bars/barcolorcombos.h"
#include "bars/bardatecombo.h"
#include "bars/datenavigator.h"
#include "bars/combocontrols.h"
#include "bars/customizepopups.h"
#include "bars/dropdownlistbox.h"
#include "bars/submenu.h"
#include "bars/subitems.h"
#include <QDir>
#include <QPainter>

class RenderTest : public BarTest
{
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        form->show();
    }
    // A bar of glyph buttons with a group, a caption button and a check button.
    TuxBar *sampleBar(TuxBarDockingStyle style)
    {
        TuxBar *bar = barOf(QStringLiteral("Dokument"), 3, style);
        bar->ItemLinks()->GetItem(1)->SetBeginGroup(true);
        TuxBarButton *save = button(QStringLiteral("btnSpeichern"), true, QStringLiteral("&Speichern"));
        save->SetPaintStyle(psCaptionGlyph);
        bar->ItemLinks()->Add()->SetItem(save);
        TuxBarButton *check = button(QStringLiteral("btnFilter"), true, QStringLiteral("Filter"));
        check->SetButtonStyle(bsChecked);
        check->SetDown(true);
        TuxBarItemLink *l = bar->ItemLinks()->Add();
        l->SetItem(check);
        l->SetBeginGroup(true);
        return bar;
    }
};

TEST_F(RenderTest, StandardStyleDockedTop)
{
    manager->SetStyle(bmsStandard);
    TuxBar *bar = sampleBar(dsTop);
    bar->SetVisible(true);
    compareWithReference(bar->Control()->PaintToImage(), QStringLiteral("toolbar_standard"));
}

TEST_F(RenderTest, EnhancedStyleWithHiddenLinks)
{
    TuxBar *a = barOf(QStringLiteral("Links"), 12);
    TuxBar *b = sampleBar(dsTop);
    a->SetVisible(true);
    b->SetDockedLeft(150);
    b->SetVisible(true);
    EXPECT_TRUE(a->Control()->HasHiddenLinks);
    compareWithReference(a->Control()->PaintToImage(), QStringLiteral("toolbar_enhanced_chevrons"));
    compareWithReference(b->Control()->PaintToImage(), QStringLiteral("toolbar_enhanced"));
}

TEST_F(RenderTest, FloatingWithCaption)
{
    TuxBar *bar = sampleBar(dsNone);
    bar->SetFloatClientWidth(90);
    bar->SetVisible(true);
    compareWithReference(bar->Control()->PaintToImage(), QStringLiteral("toolbar_floating"));
}

TEST_F(RenderTest, RotatedOnTheLeft)
{
    TuxBar *bar = sampleBar(dsLeft);
    auto *label = new TuxBarStatic(manager.get());
    label->SetCaption(QStringLiteral("Status"));
    bar->ItemLinks()->Add()->SetItem(label);
    bar->SetVisible(true);
    compareWithReference(bar->Control()->PaintToImage(), QStringLiteral("toolbar_rotated"));
}

TEST_F(RenderTest, DisabledAndSelected)
{
    manager->SetStyle(bmsStandard);
    TuxBar *bar = sampleBar(dsTop);
    bar->SetVisible(true);
    bar->ItemLinks()->GetItem(0)->Item()->SetEnabled(false);
    bar->ItemLinks()->GetItem(3)->Item()->SetEnabled(false);
    TuxBarControl *c = bar->Control();
    c->Activate(bar->ItemLinks()->GetItem(1)->Control());
    compareWithReference(c->PaintToImage(), QStringLiteral("toolbar_disabled_selected"));
    c->Deactivate();
}

TEST_F(RenderTest, EditLabelAndLargeButton)
{
    manager->SetStyle(bmsStandard);
    TuxBar *bar = barOf(QStringLiteral("Filter"), 0);
    auto *label = new TuxBarStatic(manager.get());
    label->SetCaption(QStringLiteral("Nummer:"));
    bar->ItemLinks()->Add()->SetItem(label);
    auto *edit = new TuxBarEdit(manager.get());
    edit->SetWidth(60);
    edit->SetText(QStringLiteral("4711"));
    bar->ItemLinks()->Add()->SetItem(edit);
    auto *large = new TuxBarLargeButton(manager.get());
    large->SetCaption(QStringLiteral("Groß"));
    QImage img(24, 24, QImage::Format_RGB32);
    img.fill(qRgb(255, 0, 255));
    QPainter p(&img);
    p.fillRect(4, 4, 16, 16, QColor(0, 0, 160));
    p.end();
    large->SetLargeGlyph(img);
    large->SetAutoGrayScale(false);
    bar->ItemLinks()->Add()->SetItem(large);
    bar->SetVisible(true);
    compareWithReference(bar->Control()->PaintToImage(), QStringLiteral("toolbar_edit_label_large"));
}

TEST_F(RenderTest, DropDownMenuAndMenuBar)
{
    manager->SetMenusShowRecentItemsFirst(false);
    TuxBar *bar = manager->Bars()->Add();
    bar->SetIsMainMenu(true);
    bar->SetDockingStyle(dsTop);
    auto *datei = new TuxBarSubItem(manager.get());
    datei->SetCaption(QStringLiteral("&Datei"));
    auto *ansicht = new TuxBarSubItem(manager.get());
    ansicht->SetCaption(QStringLiteral("&Ansicht"));
    bar->ItemLinks()->Add()->SetItem(datei);
    bar->ItemLinks()->Add()->SetItem(ansicht);
    TuxBarButton *open = button(QStringLiteral("btnOeffnen"), true, QStringLiteral("Ö&ffnen..."));
    TuxBarButton *save = button(QStringLiteral("btnSpeichern"), true, QStringLiteral("&Speichern"));
    save->SetShortCut(16384 + 'S');
    TuxBarButton *filter = button(QStringLiteral("btnFilter"), false, QStringLiteral("&Filter"));
    filter->SetButtonStyle(bsChecked);
    filter->SetDown(true);
    TuxBarButton *off = button(QStringLiteral("btnDrucken"), false, QStringLiteral("&Drucken"));
    off->SetEnabled(false);
    auto *exp = new TuxBarSubItem(manager.get());
    exp->SetCaption(QStringLiteral("&Exportieren"));
    exp->ItemLinks()->Add()->SetItem(button(QStringLiteral("btnPdf"), false, QStringLiteral("PDF")));
    for (TuxBarItem *i : {static_cast<TuxBarItem *>(open), static_cast<TuxBarItem *>(save),
                          static_cast<TuxBarItem *>(filter), static_cast<TuxBarItem *>(off),
                          static_cast<TuxBarItem *>(exp)})
        datei->ItemLinks()->Add()->SetItem(i);
    datei->ItemLinks()->GetItem(2)->SetBeginGroup(true);
    datei->ItemLinks()->GetItem(4)->SetBeginGroup(true);
    bar->SetVisible(true);
    manager->AlignDockSites();
    TuxBarControl *c = bar->Control();
    c->Activate(nullptr);
    Word down = VK_DOWN;
    c->SendKeyDown(down, 0);
    auto *menu = dynamic_cast<TuxBarSubMenuControl *>(datei->ItemLinks()->BarControl());
    ASSERT_NE(menu, nullptr);
    Word next = VK_DOWN;
    menu->SendKeyDown(next, 0);
    compareWithReference(c->PaintToImage(), QStringLiteral("menubar_open"));
    compareWithReference(menu->PaintToImage(), QStringLiteral("menu_dropdown"));
    c->DeactivateChain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RenderTest, QuickCustomizeWindowAndPersonalizedMenu)
{
    form->setGeometry(0, 0, 300, 200);
    TuxBar *bar = barOf(QStringLiteral("Lang"), 14, dsTop);
    bar->SetAllowQuickCustomizing(true);
    bar->SetVisible(true);
    manager->AlignDockSites();
    TuxBarControl *c = bar->Control();
    c->CalcLayout();
    c->SetMarkState(2);
    TuxBarQuickControl *q = TuxBarQuickControl::Current();
    ASSERT_NE(q, nullptr);
    compareWithReference(c->PaintToImage(), QStringLiteral("toolbar_marker_open"));
    compareWithReference(q->PaintToImage(), QStringLiteral("quick_customize"));
    q->CloseMenu();

    // An expanded personalized menu: rarely used links on the lighter background.
    auto *sub = new TuxBarSubItem(manager.get());
    for (int i = 0; i < 5; ++i)
        sub->ItemLinks()->Add()->SetItem(button(QStringLiteral("Befehl%1").arg(i), i % 2 == 0));
    sub->ItemLinks()->GetItem(3)->SetBeginGroup(true);
    sub->ItemLinks()->GetItem(0)->SetUseCount(60);
    sub->ItemLinks()->GetItem(3)->SetUseCount(60);
    sub->ItemLinks()->MoveInRecentOrder(sub->ItemLinks()->GetItem(3), 0);
    auto *menu = new TuxBarSubMenuControl(manager.get(), sub->ItemLinks());
    menu->SetRequestedPos(TPoint(20, 20));
    menu->Show();
    ASSERT_TRUE(menu->HasExpandRow());
    compareWithReference(menu->PaintToImage(), QStringLiteral("menu_personalized"));
    menu->Expand();
    compareWithReference(menu->PaintToImage(), QStringLiteral("menu_personalized_expanded"));
    menu->CloseMenu();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RenderTest, StringComboAndItsList)
{
    TuxBar *bar = barOf(QStringLiteral("Filter"), 1);
    auto *combo = new TuxBarCombo(manager.get());
    combo->SetName(QStringLiteral("cmbStatus"));
    combo->SetWidth(120);
    combo->SetItems({QStringLiteral("Offen"), QStringLiteral("In Arbeit"), QStringLiteral("Erledigt"),
                     QStringLiteral("Zurückgestellt")});
    combo->SetItemIndex(1);
    auto *disabled = new TuxBarCombo(manager.get());
    disabled->SetName(QStringLiteral("cmbGruppe"));
    disabled->SetWidth(90);
    disabled->SetText(QStringLiteral("Alle Gruppen"));
    disabled->SetEnabled(false);
    bar->ItemLinks()->Add()->SetItem(combo);
    bar->ItemLinks()->Add()->SetItem(disabled);
    bar->SetVisible(true);
    manager->AlignDockSites();
    compareWithReference(bar->Control()->PaintToImage(), QStringLiteral("combo_toolbar"));

    auto *c = dynamic_cast<TuxBarComboControl *>(bar->ItemLinks()->GetItem(1)->Control());
    ASSERT_TRUE(c);
    c->ControlActivate(false);
    c->SetDroppedDown(true);
    TuxBarDropDownListBox *list = combo->ListBox();
    ASSERT_TRUE(list->isVisible());
    compareWithReference(list->PaintToImage(), QStringLiteral("combo_list"));
    c->SetDroppedDown(false);
    bar->Control()->DeactivateChain();
}

TEST_F(RenderTest, SpinEditWithPrefix)
{
    TuxBar *bar = barOf(QStringLiteral("Menge"), 1);
    auto *spin = new TuxBarSpinEdit(manager.get());
    spin->SetName(QStringLiteral("spnBetrag"));
    spin->SetPrefix(QStringLiteral("€ "));
    spin->SetPrefixPlace(ppStart);
    spin->SetValue(12);
    spin->SetWidth(80);
    bar->ItemLinks()->Add()->SetItem(spin);
    bar->SetVisible(true);
    manager->AlignDockSites();
    compareWithReference(bar->Control()->PaintToImage(), QStringLiteral("spinedit_toolbar"));
}

TEST_F(RenderTest, DateComboAndItsCalendar)
{
    SetClock([] { return EncodeDate(2024, 9, 10); });
    TuxBar *bar = barOf(QStringLiteral("Termine"), 1);
    auto *date = new TuxBarDateCombo(manager.get());
    date->SetName(QStringLiteral("datFaellig"));
    date->SetWidth(110);
    date->SetText(QStringLiteral("19.09.2024"));
    bar->ItemLinks()->Add()->SetItem(date);
    bar->SetVisible(true);
    manager->AlignDockSites();
    compareWithReference(bar->Control()->PaintToImage(), QStringLiteral("datecombo_toolbar"));
    auto *c = dynamic_cast<TCustomuxBarComboControl *>(bar->ItemLinks()->GetItem(1)->Control());
    ASSERT_TRUE(c);
    c->ControlActivate(false);
    c->SetDroppedDown(true);
    ASSERT_TRUE(date->PopupNavigator()->isVisible());
    compareWithReference(date->PopupNavigator()->PaintToImage(), QStringLiteral("datecombo_calendar"));
    c->SetDroppedDown(false);
    bar->Control()->DeactivateChain();
    SetClock(nullptr);
}

TEST_F(RenderTest, ColourComboWithButtonAndItsList)
{
    TuxBar *bar = barOf(QStringLiteral("Format"), 1);
    auto *colour = new TuxBarColorCombo(manager.get());
    colour->SetName(QStringLiteral("clrSchrift"));
    colour->SetWidth(130);
    colour->SetShowCustomColorButton(true);
    colour->SetShowAutoColor(true);
    colour->SetColor(TColor(0x808000));
    auto *custom = new TuxBarColorCombo(manager.get());
    custom->SetName(QStringLiteral("clrHintergrund"));
    custom->SetWidth(110);
    custom->SetColor(TColor(0x3366CC));
    bar->ItemLinks()->Add()->SetItem(colour);
    bar->ItemLinks()->Add()->SetItem(custom);
    bar->SetVisible(true);
    manager->AlignDockSites();
    compareWithReference(bar->Control()->PaintToImage(), QStringLiteral("colorcombo_toolbar"));
    auto *c = dynamic_cast<TuxBarComboControl *>(bar->ItemLinks()->GetItem(1)->Control());
    ASSERT_TRUE(c);
    c->ControlActivate(false);
    c->SetDroppedDown(true);
    compareWithReference(colour->ListBox()->PaintToImage(), QStringLiteral("colorcombo_list"));
    c->SetDroppedDown(false);
    bar->Control()->DeactivateChain();
}
